// One stage: its settings, out-of-area rules, palette, placed objects and background layers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/definitions.h"
#include "records/record_base.h"

constexpr int32_t StageEndMarker = 123456789;

// One out-of-area rule: the sides on which an object beyond the view (plus a margin) is deleted.
class StageSettingGroup : public DataRecord {
 public:
  StageSettingGroup();
  void RegisterFields(DataVersion version) override;
  void Set(int32_t l, int32_t r, int32_t t, int32_t b, int32_t ml, int32_t mr, int32_t mt, int32_t mb);

  int32_t left = 0;
  int32_t right = 0;   // stored from version 125 on, like top and bottom
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t leftMargin = 0;  // margins in 32-pixel tiles
  int32_t rightMargin = 0;
  int32_t topMargin = 0;
  int32_t bottomMargin = 0;
};

class BackgroundLayer : public DataRecord {
 public:
  BackgroundLayer();
  void RegisterFields(DataVersion version) override;
  void SetDefaults();

  int32_t shown = 1;       // the play code's "visible flag"
  int32_t colourFill = 0;  // "fill flag"
  int32_t fillColour = 16;
  int32_t front = 0;
  double factorX = 0.1;
  double factorY = 0.1;
  int32_t autoScrollX = 0;
  int32_t autoScrollY = 0;
  std::string pictureFile;
  double positionX = 0;  // "auto-scroll offset", changed while the stage runs
  double positionY = 0;

 private:
  int32_t scratch_ = 0;  // receives values of old files that are dropped
};

// A text the stage keeps and saves but never shows.
class StageTextEntry : public DataRecord {
 public:
  StageTextEntry();
  void RegisterFields(DataVersion version) override;

  std::string text;
};

// The registered settings of a stage, in file order.
struct StageSettingValues {
  int32_t width = 0;
  int32_t unused12 = 0;
  int32_t unused16 = 0;
  int32_t height = 0;
  int32_t scrollLimitStartX = 0;
  int32_t scrollLimitEndX = 0;
  int32_t scrollLimitStartY = 0;
  int32_t scrollLimitEndY = 0;
  int32_t scrollFirstColumn = 0;
  int32_t scrollColumnCount = 0;
  int32_t scrollFirstRow = 0;
  int32_t scrollRowCount = 0;
  int32_t frameRate = 60;
  int32_t timeLimitOn = 0;
  int32_t timeLimit = 200;
  int32_t timeWarning = 20;
  int32_t autoScrollXOn = 0;
  int32_t autoScrollYOn = 0;
  int32_t autoScrollXSpeed = 0;  // tenths of a pixel per frame
  int32_t autoScrollYSpeed = 0;
  double gravity = 0.4;
  int32_t hitCheckLevel = 10;  // 1..19 from the editor; other values are kept and played bounded
  int32_t groupHitsPerFrame = 0;  // the play code's "hits per frame"
  int32_t music = 0;
  int32_t musicLoops = 0;
  int32_t keepMusic = 0;    // "continue-music switch"
  int32_t depthLayers = 1;  // "depth-layer switch": eight passes by z
  int32_t restoreCarried = 0;
  int32_t storeCarried = 0;
  int32_t showStatusBar = 1;
  int32_t resultWithoutRankings = 0;  // "result-by-itself switch"
  int32_t showStageBanner = 0;
  int32_t showSecondBanner = 1;
  int32_t showClearBanner = 1;
  int32_t showGameOverBanner = 1;


  int32_t heroBodyW = 16, heroBodyH = 24, heroBodyFlyW = 16, heroBodyFlyH = 16;
  int32_t heroCharaW = 16, heroCharaH = 24, heroCharaFlyW = 16, heroCharaFlyH = 16;
  int32_t heroShotW = 12, heroShotH = 8;
  int32_t heroItemW = 16, heroItemH = 16;
  int32_t heroBodyBottom = 1, heroBodyFlyBottom = 0, heroCharaBottom = 1, heroCharaFlyBottom = 0;
  // display modes (0 hidden, 1 filled, 2 outline) and colours (0..7) of the hero's four boxes
  int32_t heroBodyDisplay = 0, heroCharaDisplay = 0, heroShotDisplay = 0, heroItemDisplay = 0;
  int32_t heroBodyColour = 0, heroCharaColour = 0, heroShotColour = 0, heroItemColour = 0;
  int32_t otherBodyW = 16, otherBodyH = 24, otherBodyFlyW = 16, otherBodyFlyH = 16;
  int32_t otherCharaW = 12, otherCharaH = 24, otherCharaFlyW = 12, otherCharaFlyH = 16;
  int32_t otherShotW = 30, otherShotH = 30;
  int32_t otherBodyBottom = 1, otherBodyFlyBottom = 0, otherCharaBottom = 1, otherCharaFlyBottom = 0;
  int32_t itemW = 28, itemH = 28;
  // The shot-against-character ranges of the two sides' shots, by the firer's operated-by. They
  // are also "size 2" of the characters' hit-box kind 2: the player's pair the hero's, the
  // computer's pair that of the other characters. ("Size 1" is heroShotW/H and otherShotW/H.)
  int32_t playerShotW = 16, playerShotH = 16;
  int32_t unused320 = 16, unused324 = 16;
  int32_t computerShotW = 16, computerShotH = 16;
  int32_t unused336 = 16, unused340 = 16, unused344 = 1;

  int32_t outerBoundX = 0;  // "outer extent": pixels beyond 640 that objects may move
  int32_t outerBoundY = 0;

  // Derived by ApplyHitCheckLevel; stored but recomputed after every load.
  int32_t subSteps = 0;
  double subStepsD = 0;
  double subStepsSquared = 0;
  double terminalSpeedPerFrame = 0;
  double gravityPerSubStep = 0;
  double terminalSpeedPerSubStep = 0;
  int32_t fallingThreshold = 0;  // "air-step limit", 8 frames of sub-steps

  int32_t onScreenOnly = 1;  // also the "on-screen-targets switch"
  int32_t playerHitHold = 30;  // "same-attacker frames"
  int32_t playerInvincibleFrames = 0;
  int32_t computerHitHold = 30;
  int32_t computerInvincibleFrames = 0;
};

// Hit ranges come in the play code under other names:
//   "picture box"               -> body*      (the box that moves against blocks)
//   "body box"                  -> chara*     (character-against-character range)
//   "size 1 (also the shot box)"-> shot*      (character-against-shot range)
//   "item box"                  -> heroItem*  (item pick-up range)
// The play code's "size 2" has no place in the stage file. Its hit-box display names the
// boxes "collision" (body*), "body" (chara*), "item" and "shot" (shot*).
class StageData : public RecordOf<StageData>, public StageSettingValues {
 public:
  StageData();
  void RegisterFields(DataVersion version) override;
  // The stage body after the version. Definitions read meanwhile link to this stage's palette.
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;

  void SetDefaults();
  void Normalize();
  // Stores the level and derives the sub-step members from it, bounded to 1..19.
  void ApplyHitCheckLevel(int32_t level);
  // Writes a stage body whose palette and placed objects come from this stage and whose
  // settings come from the settings source.
  void SaveStageForReplay(RecordFile& file, StageData& settingsSource);
  // The settings part: registered members, background layers, texts, groups, ranking switches.
  void CopySettingsFrom(const StageData& source);
  int FindHeroPlacement() const;

  std::string stageName;
  std::vector<BlockDefinition> placedBlocks;
  std::vector<CharacterDefinition> placedCharacters;
  std::vector<ItemDefinition> placedItems;
  std::vector<BlockDefinition> paletteBlocks;
  std::vector<CharacterDefinition> paletteCharacters;
  std::vector<ItemDefinition> paletteItems;
  std::vector<BackgroundLayer> backgrounds;
  std::vector<StageTextEntry> texts;

  std::vector<int32_t> rankingSwitches;
  // 0 characters, 1 block characters, 2 items, 3 player shots, 4 computer shots
  StageSettingGroup groups[5];

  // Run-time members, never written.
  std::string stagePath;
  int32_t nameFlag = 0;
  int32_t loaded = 0;  // set by the loader thread, read after it has ended

  int32_t subStepsPerTenth = 0;  // derived
};

bool HasHeroPlacement(const StageData& stage);
bool LoadBackgroundList(std::vector<BackgroundLayer>& list, RecordFile& file);
bool LoadStageTextList(std::vector<StageTextEntry>& list, RecordFile& file);

extern StageData CurrentStage;
extern StageData StageOriginal;
