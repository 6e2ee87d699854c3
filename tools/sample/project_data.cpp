// System data and the ten database tables of the sample project.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "records/database.h"
#include "records/system_data.h"
#include "sample/sample_parts.h"

namespace {

// Entry 0 stands for none; the defaults hold one more empty entry that the sample fills.
template <class T>
void SetEntry(std::vector<T>& table, size_t index, const char* name, const char* file) {
  if (table.size() <= index) table.resize(index + 1);
  table[index].name = name;
  table[index].fileName = file;
}

bool WriteSystemData() {
  // Saving checks the screens' music against the live Bgm table, so read the written one.
  if (!LoadDatabaseTable(ProjectDatabase, kTableBgm, "default\\database\\Bgm.dat")) {
    std::fprintf(stderr, "cannot read back default/database/Bgm.dat\n");
    return false;
  }
  SystemDataRecord system;
  system.SetDefaults();
  system.title = "ベルマロスの冒険";
  system.challengeStageCount = kSampleChallengeStages;
  // The story is played on three lives (the one in play and two more), and every 1000 points a
  // stage scores give one more, so a miss counts and a game can end; challenges and free play
  // keep unlimited lives.
  system.startLives[0] = 3;
  system.infiniteLives[0] = 0;
  system.extraLifeSwitch = 1;
  system.extraLifeScore = 1000;
  // Title, world map, challenge and options screens: entries of the Bgm table below.
  system.screenMusic = {kSampleBgmTitle, kSampleBgmWorldMap, kSampleBgmChallenge, kSampleBgmOptions};
  system.screenMusicLoop = {1, 1, 1, 1};
  system.systemSoundFiles.clear();
  for (int i = 0; i < kSampleSystemSounds; ++i) system.systemSoundFiles.push_back(SampleSystemSoundFile(i));
  if (!system.SaveFile("default\\System.dat")) {
    std::fprintf(stderr, "cannot write default/System.dat\n");
    return false;
  }
  return true;
}

// The walk of every character: four frames on the ground, the same four as a flap in the air.
AnimeSetRecord WalkerAnimeSet() {
  AnimeSetRecord set;
  set.SetDefaults();
  set.name = "歩く";
  set.invincibleOffset = 4;  // the blinking frames follow the plain ones
  set.blockCharaOffset = 0;
  auto frames = [](std::initializer_list<int> images) {
    std::vector<AnimeFrameRecord> list;
    for (int image : images) {
      AnimeFrameRecord f;
      f.image = image;
      f.duration = 1;
      list.push_back(f);
    }
    return list;
  };
  set.animations[0].frames = frames({0, 0, 0, 0, 1, 1});
  set.animations[1].frames = frames({0, 1, 2, 3});
  set.animations[2].frames = frames({0, 1, 2, 3});
  set.animations[3].frames = frames({0, 1, 2, 3});
  return set;
}

bool WriteDatabase() {
  MakeSampleFolder("default\\database");
  ProjectDatabaseTables db;
  db.SetDefaults();
  // Music of the menu screens and the stages; the files come with the sound part.
  SetEntry(db.Bgm, kSampleBgmTitle, "タイトル", "bgm\\Title.mid");
  SetEntry(db.Bgm, kSampleBgmWorldMap, "ワールドマップ", "bgm\\WorldMap.mid");
  SetEntry(db.Bgm, kSampleBgmMeadow, "草原", "bgm\\Stage.mid");
  SetEntry(db.Bgm, kSampleBgmChallenge, "チャレンジ", "bgm\\Challenge.mid");
  SetEntry(db.Bgm, kSampleBgmOptions, "オプション", "bgm\\Option.ogg");
  SetEntry(db.Bgm, kSampleBgmCave, "洞窟", "bgm\\Cave.mid");
  SetEntry(db.Bgm, kSampleBgmCastle, "城", "bgm\\Castle.mid");
  SetEntry(db.Sound, kSampleSoundJump, "ジャンプ", "wav\\jump.wav");
  SetEntry(db.Sound, kSampleSoundCoin, "コイン", "wav\\coin.wav");
  SetEntry(db.Sound, kSampleSoundShot, "ショット", "wav\\shot.wav");
  SetEntry(db.Sound, kSampleSoundEnemyShot, "敵の弾", "wav\\enemy_shot.wav");
  SetEntry(db.Sound, kSampleSoundHeal, "回復", "wav\\heal.wav");
  SetEntry(db.Picture, 1, "看板", "bmp\\picture\\sky.bmp");
  db.AnimeSet.resize(kSampleAnimeWalker + 1);
  db.AnimeSet[kSampleAnimeWalker] = WalkerAnimeSet();
  if (!SaveDatabase(db, "default\\database")) {
    std::fprintf(stderr, "cannot write the database tables\n");
    return false;
  }
  return true;
}

const SamplePart databasePart(10, "database tables", &WriteDatabase);
const SamplePart systemPart(20, "system data", &WriteSystemData);

}  // namespace

bool LoadSampleDatabase() {
  for (int t = 0; t < kDatabaseTableCount; ++t) {
    std::string path = DatabaseTablePath(t);
    path.replace(0, 4, "default");
    if (!LoadDatabaseTable(ProjectDatabase, t, path)) {
      std::fprintf(stderr, "cannot read back %s\n", path.c_str());
      return false;
    }
  }
  return true;
}
