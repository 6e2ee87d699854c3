/*
 * Holds the project's settings record and its smaller element records, and reads, writes and
 * defaults them across many file versions. The constructor fills in the defaults. A load reads the
 * plain members first, then the counted lists in a fixed order, and brings an older file up to
 * date only when every read succeeded. ReadVersion is the shared state that decides which lists
 * are read and which upgrade steps run. Loading, saving and registration must agree on one order,
 * because position alone tells the lists apart. Stored numbers are kept unbounded, and the small
 * getters at the end bound them for use as an index or count.
 */
#include "records/system_data.h"

#include <algorithm>

#include "records/database.h"

// Constructed during static initialisation, so SetDefaults runs before main. It reads
// kMessageDefaults, defined further down, which works because a table of string literal pointers
// is constant-initialised.
SystemDataRecord SystemData;

// ---------------------------------------------------------------------------
// Element records

void MenuItemRecord::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&enabled);
  AddStringField(&label);
}

void StatusItemRecord::RegisterFields(DataVersion version) {
  ClearFieldTables();
  AddField32(&shown);
  AddField32(&icon);
  AddStringField(&label);
  AddField32(&digitCells);
  if (version >= 204) AddField32(&numberSwitch);
  if (version >= 587) {
    AddField32(&warningThreshold);
    AddField32(&thresholdInPercent);
  }
}

void StatusItemRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  // Files before 204 have no such field, so the value is set after the base load. It is 1 here
  // although a new item starts with 0.
  if (ReadVersion < 204) numberSwitch = 1;
}

void RankingSettings::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&rankingsOn);
}

void RankingSettings::Load(RecordFile& file) {
  DataRecord::Load(file);
  // The list follows the plain field in the file, so after a damaged read its position means
  // nothing; categories then stays as it was.
  if (file.Damaged()) return;
  LoadValueList(file, categories);
}

void RankingSettings::Save(RecordFile& file) {
  DataRecord::Save(file);
  SaveValueList(file, categories);
}

// Leaves text untouched, so a key that held a text keeps it beside the new number; kind alone
// tells which of the two counts.
void IniKeyRecord::SetNumber(const std::string& key, int32_t value) {
  keyName = key;
  kind = 0;
  number = value;
}

void IniKeyRecord::SetText(const std::string& key, const std::string& value) {
  keyName = key;
  text = value;
  kind = 1;
}

// Both number and text are stored whatever kind says, so each key has the same layout in the file.
void IniKeyRecord::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&kind);
  AddStringField(&keyName);
  AddField32(&number);
  AddStringField(&text);
}

// ---------------------------------------------------------------------------
// SystemData

static const char* const kMessageDefaults[28] = {
    "ワールド",     "ステージ",     "スコア",
    "ハイスコア",   "トータルスコア", "スコア",
    "残り時間",     "クリア時間",   "残りHP",
    "残りSP",       "ステージに挑む", "やっぱりやめる",
    "セーブする",   "やっぱりやめる", "オートセーブＯＮ",
    "オートセーブＯＦＦ", "保存先が不明です！一度は「セーブ」して下さい！", "タイトルへ戻る",
    "やっぱりやめる", "しゅうりょう", "つづける",
    "リトライ",     "リトライ",     "マップへ戻る",
    "Vキーでジャンルの切り替え", "スペースキーでタイトルへ戻る", "スペースキーで終了",
    "F3キーでランキングへ登録",
};

SystemDataRecord::SystemDataRecord() { SetDefaults(); }

// The list positions set here are the ones Upgrade works towards, so a change of order in the
// messages, map menu or key table needs matching indexes there. Values for new projects differ on
// purpose of use from those for old files: extraLifeSwitch is 0 here but 1 for a file before 185.
void SystemDataRecord::SetDefaults() {
  ClearFields();
  title.clear();
  extraLifeSwitch = 0;
  extraLifeScore = 100;
  hideStageWhilePaused = 1;
  fastText = 0;
  fontFaceNumber = 60;
  centredCharacters = 0;
  keepRemovedFlows = 0;
  recordReplays = 1;
  pictureTitleMenu = 1;
  mapLivesCarryOver = 1;
  continueMenuStory = 1;
  livesOnWorldMap = 1;
  challengeStageCount = 40;
  allChallengeStagesOpen = 1;
  bestScoreOnWorldMap = 1;
  totalScoreOnMapMenu = 1;
  restoreVariablesStory = 1;
  pauseExitStory = 1;
  challengeHighScores = 1;
  challengeTotalScore = 1;
  restoreVariablesChallenge = 1;
  pauseExitChallenge = 1;
  restoreVariablesFree = 1;
  restoreVariablesTestPlay = 0;
  fullColour = 0;
  colourKeyRed = colourKeyGreen = colourKeyBlue = 0;
  scrollSwitch = 0;
  scaleStandingRule = 0;
  deathTestSwitch = 0;
  direct3DGraphicLookup = 0;
  colourAnimationSpeed = 16;
  paletteRotationSwitch = 0;
  MultiFireFlag = 0;
  launchSwitch = 0;
  blockChangeSwitch = 0;
  KeySequenceLooseFlag = 0;
  mapCollisionSwitch = 0;
  direct3DFullScreenDepth = 0;
  directDrawFullScreenDepth = 2;

  carryOverSwitches.assign(25, 0);
  for (int i : {0, 1, 13, 14, 16, 17, 19, 20, 21}) carryOverSwitches[static_cast<size_t>(i)] = 1;
  missClearedSwitches.assign(25, 0);
  missClearedSwitches[11] = missClearedSwitches[12] = 1;

  static const char* const kStatusLabels[5] = {"スコア", "スコア", "HP", "SP", "人"};
  static const int32_t kStatusDigits[5] = {4, 3, 0, 0, 2};
  statusItems.assign(5, StatusItemRecord());
  for (size_t i = 0; i < 5; ++i) {
    statusItems[i].shown = 1;
    statusItems[i].icon = 1;
    statusItems[i].label = kStatusLabels[i];
    statusItems[i].digitCells = kStatusDigits[i];
  }

  startLives = {5, 5, 5, 99};
  infiniteLives = {1, 1, 1, 1};
  rankingSettings.assign(4, RankingSettings());
  // The first three game kinds rank in all five categories; the fourth has rankings off and every
  // category at 0.
  for (size_t k = 0; k < 3; ++k) {
    rankingSettings[k].rankingsOn = 1;
    rankingSettings[k].categories.assign(5, 1);
  }
  rankingSettings[3].rankingsOn = 0;
  rankingSettings[3].categories.assign(5, 0);

  MessageTable.assign(kMessageDefaults, kMessageDefaults + 28);
  systemSoundFiles.assign(17, std::string());
  screenMusic = {0, 0, 0, 0};
  screenMusicLoop = {1, 1, 1, 1};

  titleMenu.clear();
  for (const char* label : {"はじめから", "つづきから", "チャレンジ", "フリー", "リプレイ", "オプション", "しゅうりょう"}) {
    titleMenu.emplace_back(1, label);
  }
  mapMenu.clear();
  for (const char* label : {"セーブ", "オートセーブ", "もどる", "タイトルへ"}) mapMenu.emplace_back(1, label);
  optionsMenu.clear();
  for (const char* label : {"BGM", "SE", "ランキング登録", "ランキング登録名", "もどる", ""}) {
    optionsMenu.emplace_back(1, label);
  }
  rankingEntryModeNames = {"手動登録（登録名入力）", "手動登録（登録名固定）", "自動登録（登録名入力）",
                           "自動登録（登録名固定）"};

  iniKeys.assign(10, IniKeyRecord());
  static const char* const kKeys[10] = {"Direct3D",      "WindowMode",      "Bpp",     "VSync",     "D3D_FontCache",
                                        "DD_FontCache",  "DD_VideoStretch", "ShowFps", "FreeStage", "English"};
  static const int32_t kValues[10] = {2, 0, 0, 2, 0, 1, 0, 1, 0, 0};
  for (size_t i = 0; i < 10; ++i) {
    // FreeStage is the one text key, so its entry in kValues is not used and its number stays 0.
    if (i == 8) {
      iniKeys[i].SetText(kKeys[i], "");
    } else {
      iniKeys[i].SetNumber(kKeys[i], kValues[i]);
    }
  }
}

// The order of the calls is the order of the members in the file, not that of the versions that
// brought them in. A file of 672 has the two screen depths straight after KeySequenceLooseFlag,
// while one of 677 has mapCollisionSwitch between them. A new member therefore needs its version
// test at its place in the file.
void SystemDataRecord::RegisterFields(DataVersion v) {
  ClearFieldTables();
  AddStringField(&title);
  if (v >= 185) AddField32(&extraLifeSwitch);
  AddField32(&extraLifeScore);
  AddField32(&hideStageWhilePaused);
  AddField32(&fastText);
  if (v >= 205) AddField32(&fontFaceNumber);
  if (v >= 170) AddField32(&centredCharacters);
  if (v >= 113) AddField32(&keepRemovedFlows);
  if (v >= 184) AddField32(&recordReplays);
  if (v >= 157) AddField32(&pictureTitleMenu);
  AddField32(&mapLivesCarryOver);
  if (v >= 191) {
    AddField32(&continueMenuStory);
    AddField32(&livesOnWorldMap);
  }
  AddField32(&challengeStageCount);
  AddField32(&allChallengeStagesOpen);
  if (v >= 167) {
    AddField32(&bestScoreOnWorldMap);
    AddField32(&totalScoreOnMapMenu);
  }
  if (v >= 188) AddField32(&restoreVariablesStory);
  if (v >= 224) AddField32(&pauseExitStory);
  if (v >= 167) {
    AddField32(&challengeHighScores);
    AddField32(&challengeTotalScore);
  }
  if (v >= 188) AddField32(&restoreVariablesChallenge);
  if (v >= 224) AddField32(&pauseExitChallenge);
  if (v >= 188) AddField32(&restoreVariablesFree);
  if (v >= 192) AddField32(&restoreVariablesTestPlay);
  if (v >= 187) {
    AddField32(&fullColour);
    AddField8(&colourKeyRed);
    AddField8(&colourKeyGreen);
    AddField8(&colourKeyBlue);
  }
  if (v >= 214) AddField32(&scrollSwitch);
  // Both ends are inclusive. In versions 221 to 259 this is the last member registered, as the
  // later tests begin at 261; version 260 registers neither this nor scaleStandingRule.
  if (v >= 221 && v <= 259) AddField32(&withdrawnValue_);
  if (v >= 261) AddField32(&scaleStandingRule);
  if (v >= 272) AddField32(&deathTestSwitch);
  if (v >= 287) AddField32(&direct3DGraphicLookup);
  if (v >= 515) AddField32(&colourAnimationSpeed);
  if (v >= 289) AddField32(&paletteRotationSwitch);
  if (v >= 525) AddField32(&MultiFireFlag);
  if (v >= 555) AddField32(&launchSwitch);
  if (v >= 637) AddField32(&blockChangeSwitch);
  if (v >= 669) AddField32(&KeySequenceLooseFlag);
  if (v >= 677) AddField32(&mapCollisionSwitch);
  if (v >= 670) {
    AddField32(&direct3DFullScreenDepth);
    AddField32(&directDrawFullScreenDepth);
  }
}

// Lists of strings in this file keep their carriage returns.
template <class T>
static bool LoadList(RecordFile& file, std::vector<T>& list) {
  return LoadRecordList(file, list, T());
}

void SystemDataRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  const DataVersion v = ReadVersion;
  // Each && stops the chain at the first failed read, so no list is read from a wrong position. A
  // version test that holds skips a list the file lacks and leaves its contents alone: a file of
  // 200 skips missClearedSwitches, screenMusicLoop and rankingEntryModeNames. Upgrade has no step
  // for the last of these, so those names stay as they were before the load.
  bool ok = !file.Damaged() && LoadValueList(file, carryOverSwitches) &&
            (v < 501 || LoadValueList(file, missClearedSwitches)) && LoadList(file, statusItems) &&
            LoadValueList(file, startLives) && (v < 191 || LoadValueList(file, infiniteLives)) &&
            (v < 186 || LoadList(file, rankingSettings)) && LoadStringList(file, MessageTable) &&
            LoadStringList(file, systemSoundFiles) && LoadValueList(file, screenMusic) &&
            (v < 202 || LoadValueList(file, screenMusicLoop)) && LoadList(file, titleMenu) &&
            LoadList(file, mapMenu) && LoadList(file, optionsMenu) &&
            (v < 674 || LoadStringList(file, rankingEntryModeNames)) && LoadList(file, iniKeys);
  // A partly read record is not upgraded, since the steps would shift lists that may not come from
  // this file.
  if (!ok) return;
  if (v < kCurrentDataVersion) Upgrade();
}

// Opens a slot at i in a list brought to n entries and writes value there.
template <class T>
static void InsertAt(std::vector<T>& list, size_t n, size_t i, const T& value) {
  // Resizing first lets a short list grow without losing an entry: 24 switches become 25 with a 0
  // at the end, and the shift then drops only that 0. A list already at n entries loses its real
  // last one.
  list.resize(n);
  OpenSlot(list, i);
  list[i] = value;
}

// Opens a slot at i in the key table (brought to ten keys) and sets the key
// there; its text value stays that of the entry the slot was opened on.
static void InsertKey(std::vector<IniKeyRecord>& keys, size_t i, const char* key, int32_t value) {
  keys.resize(10);
  OpenSlot(keys, i);
  keys[i].SetNumber(key, value);
}

// Steps run in rising version order, and a file takes each one whose number is above its own
// version. Indexes refer to the layout left by the steps before, so a step cannot be moved, and a
// new one belongs at its version's place.
void SystemDataRecord::Upgrade() {
  const DataVersion v = ReadVersion;
  if (v < 113) keepRemovedFlows = 0;
  if (v < 157) pictureTitleMenu = 0;
  if (v < 167) bestScoreOnWorldMap = totalScoreOnMapMenu = challengeHighScores = challengeTotalScore = 1;
  if (v < 168) InsertAt<uint8_t>(carryOverSwitches, 25, 16, 1);
  if (v < 169) {
    mapMenu.resize(4, MenuItemRecord());
    OpenSlot(mapMenu, 1);
    mapMenu[1] = MenuItemRecord(1, "オートセーブ");
    MessageTable.resize(28);
    // Inserting three times at 12 in reverse leaves ON at 12, OFF at 13 and the
    // unknown-destination message at 14. The two inserts at 8 and 9 for files before 181 then move
    // them to 14, 15 and 16, their places in kMessageDefaults.
    InsertAt<std::string>(MessageTable, 28, 12, "保存先が不明です！一度は「セーブ」して下さい！");
    InsertAt<std::string>(MessageTable, 28, 12, "オートセーブＯＦＦ");
    InsertAt<std::string>(MessageTable, 28, 12, "オートセーブＯＮ");
  }
  if (v < 170) centredCharacters = 0;
  if (v < 181) {
    // Files this old carry no ranking list, which starts at 186, so the loop changes the settings
    // the record already held: the remaining HP and SP categories go off and the other three stay.
    for (RankingSettings& r : rankingSettings) {
      r.categories.resize(5, 0);
      r.categories[3] = r.categories[4] = 0;
    }
    InsertAt<std::string>(MessageTable, 28, 8, "残りHP");
    InsertAt<std::string>(MessageTable, 28, 9, "残りSP");
  }
  if (v < 184) recordReplays = 1;
  if (v < 185) extraLifeSwitch = 1;
  if (v < 187) {
    fullColour = 0;
    colourKeyRed = 0;
    colourKeyGreen = 177;
    colourKeyBlue = 0;
  }
  if (v < 188) restoreVariablesStory = restoreVariablesChallenge = restoreVariablesFree = 1;
  if (v < 191) {
    infiniteLives = {0, 0, 0, 1};
    continueMenuStory = 0;
    livesOnWorldMap = 0;
  }
  if (v < 192) restoreVariablesTestPlay = 1;
  if (v < 193) {
    InsertAt<std::string>(MessageTable, 28, 22, "リトライ");
    InsertAt<std::string>(MessageTable, 28, 23, "マップへ戻る");
  }
  // Moves the entries from 14 up. The 1 put at 16 for a file before 168 goes to 17 here, and to 18
  // with the insert at 9 for files before 210.
  if (v < 201) InsertAt<uint8_t>(carryOverSwitches, 25, 14, 0);
  if (v < 202) screenMusicLoop.assign(4, 1);
  if (v < 205) fontFaceNumber = 60;
  if (v < 210) InsertAt<uint8_t>(carryOverSwitches, 25, 9, 0);
  if (v < 214) scrollSwitch = 1;
  if (v < 224) pauseExitStory = pauseExitChallenge = 0;
  if (v < 261) scaleStandingRule = 1;
  if (v < 272) deathTestSwitch = 0;
  if (v < 286) {
    InsertKey(iniKeys, 0, "Direct3D", 1);
    // Index 3 is VSync only because Direct3D has just been put in at 0. The resize in InsertKey
    // also makes sure the entry exists.
    if (iniKeys[3].number >= 3) iniKeys[3].number = 2;  // VSync
  }
  if (v < 287) direct3DGraphicLookup = 0;
  // Depends on fullColour, so it must follow the step for 187. A file before 187 has just had
  // fullColour set to 0 and gets 1; a file of 200 stored with full colour gets 0.
  if (v < 289) paletteRotationSwitch = fullColour == 0 ? 1 : 0;
  if (v < 501) missClearedSwitches.assign(25, 0);
  if (v < 515) colourAnimationSpeed = 16;
  if (v < 525) MultiFireFlag = 1;
  if (v < 555) launchSwitch = 1;
  if (v < 567) InsertKey(iniKeys, 4, "DD_VideoStretch", 0);
  if (v < 568) {
    // DD_VideoStretch stands at 4 at this point; these two inserts push it to 5 and then to 6, the
    // place it has in the default key table.
    InsertKey(iniKeys, 4, "D3D_FontCache", 0);
    InsertKey(iniKeys, 5, "DD_FontCache", 1);
  }
  if (v < 587) {
    statusItems.resize(5, StatusItemRecord());
    for (size_t i : {size_t{2}, size_t{3}}) {
      statusItems[i].warningThreshold = 33;
      statusItems[i].thresholdInPercent = 1;
    }
  }
  // Files up to 616 get 1, and those of 617 to 636 get 0.
  if (v < 637) blockChangeSwitch = v <= 616 ? 1 : 0;
  if (v < 669) KeySequenceLooseFlag = 1;
  if (v < 670) {
    direct3DFullScreenDepth = 0;
    directDrawFullScreenDepth = 2;
  }
  if (v < 672) {
    iniKeys.resize(10);
    iniKeys[9].SetNumber("English", 0);  // no slot is opened
  }
  if (v < 677) mapCollisionSwitch = 1;
}

// What the editor wrote is kept as it is (a load and a save give the same file); values are
// bounded where they index, through these.
int32_t SystemDataRecord::ChallengeStages() const {
  // A stored 12000 counts as 9999 and a negative count as 0, while the member itself keeps what
  // was read.
  return std::clamp(challengeStageCount, 0, kMaxChallengeStages);
}

int32_t SystemDataRecord::FontFace() const { return fontFaceNumber >= 0 && fontFaceNumber <= 121 ? fontFaceNumber : 60; }

// A screen outside the list also gives 0. The bound is the size of the Bgm list at the time of the
// call, so with an empty list every screen gives 0.
int32_t SystemDataRecord::ScreenMusicNumber(int screen) const {
  if (screen < 0 || static_cast<size_t>(screen) >= screenMusic.size()) return 0;
  const int32_t n = screenMusic[static_cast<size_t>(screen)];
  return n >= 0 && static_cast<size_t>(n) < ProjectDatabase.Bgm.size() ? n : 0;
}

// The lists are written in Load's order with no version tests, so the result can only be read back
// as version 674 or later, where Load skips none of them.
void SystemDataRecord::Save(RecordFile& file) {
  DataRecord::Save(file);
  SaveValueList(file, carryOverSwitches);
  SaveValueList(file, missClearedSwitches);
  SaveRecordList(file, statusItems);
  SaveValueList(file, startLives);
  SaveValueList(file, infiniteLives);
  SaveRecordList(file, rankingSettings);
  SaveStringList(file, MessageTable);
  SaveStringList(file, systemSoundFiles);
  SaveValueList(file, screenMusic);
  SaveValueList(file, screenMusicLoop);
  SaveRecordList(file, titleMenu);
  SaveRecordList(file, mapMenu);
  SaveRecordList(file, optionsMenu);
  SaveStringList(file, rankingEntryModeNames);
  SaveRecordList(file, iniKeys);
}
