// The project's settings, "data\System.dat": one record with the title and
// the numbered members, then fifteen counted lists.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "records/record_base.h"

// An item of the title, world-map or options menu.
class MenuItemRecord : public RecordOf<MenuItemRecord> {
 public:
  MenuItemRecord() = default;
  MenuItemRecord(int32_t enabledFlag, std::string text) : enabled(enabledFlag), label(std::move(text)) {}
  int32_t enabled = 1;
  std::string label;

  void RegisterFields(DataVersion version) override;
};

// An item of the status bar: 0 total score, 1 stage score, 2 HP, 3 SP, 4 lives.
class StatusItemRecord : public RecordOf<StatusItemRecord> {
 public:
  int32_t shown = 0;
  int32_t icon = 0;  // draw the 16x16 icon instead of the label
  std::string label;
  int32_t numberSwitch = 0;  // write the value on a gauge
  int32_t digitCells = 0;    // reserved digit cells
  int32_t warningThreshold = 0;
  int32_t thresholdInPercent = 0;

  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
};

// Rankings of one GameKind. The same one-member registration also serves as
// the save-slot header.
class RankingSettings : public RecordOf<RankingSettings> {
 public:
  int32_t rankingsOn = 0;
  // 0 score, 1 remaining time, 2 clear time, 3 remaining HP, 4 remaining SP.
  std::vector<uint8_t> categories = std::vector<uint8_t>(5, 0);

  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;
};

// A key of "System.ini" with its default.
class IniKeyRecord : public RecordOf<IniKeyRecord> {
 public:
  int32_t kind = 0;  // 0 number, 1 text
  std::string keyName;
  int32_t number = 0;
  std::string text;

  void SetNumber(const std::string& key, int32_t value);
  void SetText(const std::string& key, const std::string& value);
  void RegisterFields(DataVersion version) override;
};

// The most challenge stages a project's count can open (results, file names).
constexpr int32_t kMaxChallengeStages = 9999;

// The class of the global `SystemData` (named apart so both can be spelled).
// Members are in file order; the number after each is its position in the
// file's member table.
class SystemDataRecord : public RecordOf<SystemDataRecord> {
 public:
  SystemDataRecord();

  std::string title;  // caption of the main window and the start dialog

  int32_t extraLifeSwitch = 0;          // 1
  int32_t extraLifeScore = 100;         // 2
  int32_t hideStageWhilePaused = 1;     // 3
  int32_t fastText = 0;                 // 4: glyph-atlas switch of font 1
  int32_t fontFaceNumber = 60;          // 5: index into FontFaceNames
  int32_t centredCharacters = 0;        // 6
  int32_t keepRemovedFlows = 0;         // 7
  int32_t recordReplays = 1;            // 8
  int32_t pictureTitleMenu = 1;         // 9
  int32_t mapLivesCarryOver = 1;        // 10
  int32_t continueMenuStory = 1;        // 11 (the continue-question switch)
  int32_t livesOnWorldMap = 1;          // 12
  int32_t challengeStageCount = 40;     // 13: kept as stored; read it through ChallengeStages()
  int32_t allChallengeStagesOpen = 1;   // 14
  int32_t bestScoreOnWorldMap = 1;      // 15
  int32_t totalScoreOnMapMenu = 1;      // 16
  int32_t restoreVariablesStory = 1;    // 17
  int32_t pauseExitStory = 1;           // 18
  int32_t challengeHighScores = 1;      // 19
  int32_t challengeTotalScore = 1;      // 20
  int32_t restoreVariablesChallenge = 1;  // 21
  int32_t pauseExitChallenge = 1;       // 22
  int32_t restoreVariablesFree = 1;     // 23
  int32_t restoreVariablesTestPlay = 0;  // 24
  int32_t fullColour = 0;               // 25: 0 palette, 1 24-bit with key colour
  uint8_t colourKeyRed = 0;             // 26
  uint8_t colourKeyGreen = 0;           // 27
  uint8_t colourKeyBlue = 0;            // 28
  // 29; elsewhere called the scroll-follow switch.
  int32_t scrollSwitch = 0;
  // 30 is a value only files of versions 221 to 259 hold; it is read into a
  // scratch value and dropped.
  // 31; elsewhere called the foot-anchor switch (CharaAdjustAfterScale).
  int32_t scaleStandingRule = 0;
  // 32; the HP death tests of the play scene.
  int32_t deathTestSwitch = 0;
  // 33; elsewhere called the invincible-flash switch.
  int32_t direct3DGraphicLookup = 0;
  int32_t colourAnimationSpeed = 16;  // 34
  // 35; elsewhere called the fixed-colour switch: in 8 bits the colour groups 208..239 rotate in
  // the palette, so the hero's hit-box display keeps its colour numbers instead of stepping them.
  int32_t paletteRotationSwitch = 0;
  // 36, the start rule of flow triggers.
  int32_t MultiFireFlag = 0;
  // 37, the aim and speed set-up of launched objects; elsewhere called the
  // lightning-spacing switch.
  int32_t launchSwitch = 0;
  // 38, the tile rule of the block change command; elsewhere called the
  // fixed-block switch.
  int32_t blockChangeSwitch = 0;
  // 39, the key-sequence matching of flows.
  int32_t KeySequenceLooseFlag = 0;
  // 40, the mover-against-map collision tests.
  int32_t mapCollisionSwitch = 0;
  int32_t direct3DFullScreenDepth = 0;    // 41: 0 32 bits, 1 16 bits
  int32_t directDrawFullScreenDepth = 2;  // 42: 0 32, 1 16, 2 8 bits

  // Lists, in file order.
  std::vector<uint8_t> carryOverSwitches;          // 1: 25 carry-over categories
  std::vector<uint8_t> missClearedSwitches;        // 2 (from 501)
  std::vector<StatusItemRecord> statusItems;       // 3
  std::vector<int32_t> startLives;                 // 4: per GameKind
  std::vector<int32_t> infiniteLives;              // 5: per GameKind (from 191)
  std::vector<RankingSettings> rankingSettings;    // 6: per GameKind (from 186)
  std::vector<std::string> MessageTable;           // 7
  std::vector<std::string> systemSoundFiles;       // 8: sound slots 0 to 16
  std::vector<int32_t> screenMusic;                // 9: Bgm entry per screen slot
  std::vector<uint8_t> screenMusicLoop;            // 10 (from 202)
  std::vector<MenuItemRecord> titleMenu;           // 11: by TitleItem
  std::vector<MenuItemRecord> mapMenu;             // 12
  std::vector<MenuItemRecord> optionsMenu;         // 13
  std::vector<std::string> rankingEntryModeNames;  // 14 (from 674)
  std::vector<IniKeyRecord> iniKeys;               // 15: "System.ini" keys

  void SetDefaults();
  // The challenge stage count as far as it can index: 0..kMaxChallengeStages (the stage file
  // names take more digits past 99).
  int32_t ChallengeStages() const;
  // The font face number as far as it names a face: 60 outside the faces 0..121.
  int32_t FontFace() const;
  // The Bgm entry of a screen's music; 0 (none) when the stored number names no entry.
  int32_t ScreenMusicNumber(int screen) const;
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;

 private:
  void Upgrade();
  int32_t withdrawnValue_ = 0;  // scratch for member 30
};

extern SystemDataRecord SystemData;

// Opening a slot at index i of a list of n entries: entries i to n-2 move up
// by one, the last entry is lost, entry i keeps its value until overwritten;
// nothing moves when i is at or beyond n-1.
template <class T>
void OpenSlot(std::vector<T>& list, size_t i) {
  size_t n = list.size();
  if (n == 0 || i >= n - 1) return;
  for (size_t k = n - 1; k > i; --k) list[k] = list[k - 1];
}
