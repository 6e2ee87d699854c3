// The sample project is written by parts, each in its own file under tools/sample/, that
// register themselves; the builder runs them in the order of their rank.
#pragma once
#include <string>
#include <vector>

// Runs with the working directory at the game folder; returns false on failure (after
// printing why).
using SamplePartWriter = bool (*)();

struct SamplePart {
  SamplePart(int rank, const char* name, SamplePartWriter writer);
};

// Creates the folder (and its parents) below the game folder; "\" or "/" separators.
bool MakeSampleFolder(const std::string& relative);

// Challenges of the challenge select: the first is a series of three stages ("c01-1" ..
// "c01-3"), the other two are single stages ("c02-1", "c03-1").
inline constexpr int kSampleChallengeStages = 3;

// The system sounds of the sample: "wav\system00.wav" .. "wav\system16.wav".
constexpr int kSampleSystemSounds = 17;
std::string SampleSystemSoundFile(int i);

// What the parts share: entries of the database tables, the common palette and the picture
// sheets that one part writes and another names.

// Sound table entries (system slot = entry + 16).
enum SampleSound {
  kSampleSoundJump = 1,
  kSampleSoundCoin = 2,
  kSampleSoundShot = 3,
  kSampleSoundEnemyShot = 4,
  kSampleSoundHeal = 5,
  kSampleSoundCount = 6
};
// Bgm table entries.
enum SampleBgm {
  kSampleBgmTitle = 1,
  kSampleBgmWorldMap = 2,
  kSampleBgmMeadow = 3,
  kSampleBgmChallenge = 4,
  kSampleBgmOptions = 5,
  kSampleBgmCave = 6,
  kSampleBgmCastle = 7,
  kSampleBgmCount = 8
};
// AnimeSet entry of every walking or flying character: four frames of a walk, a flap.
inline constexpr int kSampleAnimeWalker = 1;

// Common palette characters.
enum SampleCharacter {
  kSampleCharaHero = 1,
  kSampleCharaSlime = 2,
  kSampleCharaBat = 3,
  kSampleCharaCannon = 4,
  kSampleCharaGolem = 5,
  kSampleCharaPlatform = 6
};
// Rows of the first character sheet (bmp\Character1.bmp); columns 0..3 are the frames of
// a walk, 4..7 the same while invincible (the AnimeSet's offset).
enum SampleCharacterRow {
  kSampleRowHero = 1,
  kSampleRowSlime = 2,
  kSampleRowBat = 3,
  kSampleRowCannon = 4,
  kSampleRowGolem = 5,
  kSampleRowPlatform = 6
};
// Chips of the block sheet.
enum SampleChip {
  kSampleChipGrass = 1,
  kSampleChipDirt = 2,
  kSampleChipBrick = 3,
  kSampleChipPlatform = 4,
  kSampleChipSpikes = 5,
  kSampleChipRock = 6,
  kSampleChipStone = 7
};
// Pictures of the item sheet (two frames each) and of the shot sheet.
enum SampleItemPicture { kSampleItemCoin = 1, kSampleItemHeart = 2, kSampleItemGoal = 3, kSampleItemLifeUp = 4 };
enum SampleShotPicture { kSampleShotHero = 1, kSampleShotEnemy = 2, kSampleShotBoss = 3 };

// Chip kinds of the world map, each drawn by the picture of its number; kinds 0..4 cannot be
// walked, 5..9 can.
enum SampleWorldChip {
  kWorldWater = 0,
  kWorldGrass = 1,
  kWorldTrees = 2,
  kWorldMountain = 3,
  kWorldWall = 4,
  kWorldPath = 5,
  kWorldBridge = 6
};
// Marker rows of the world map's stage nodes.
enum SampleWorldMarker { kMarkerFlag = 0, kMarkerCave = 1, kMarkerTower = 2 };

// A stage drawn as text rows (the letters are listed in stages.cpp).
struct SampleStageLayout {
  std::string file;  // "default\stg4\....stg4_000"
  const char* name;
  int music;
  int timeLimit;
  std::vector<std::string> rows;
};
const std::vector<SampleStageLayout>& SampleStoryLayouts();
const std::vector<SampleStageLayout>& SampleChallengeLayouts();

// Reads the written database tables into the live ProjectDatabase (the record writers check
// sound, music and animation numbers against it); false after printing why.
bool LoadSampleDatabase();
