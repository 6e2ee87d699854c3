/*
 * Checks how the system settings record is read, upgraded from older file versions, bounded and
 * saved. SystemFile assembles a file byte by byte from its own member table, so the expected
 * layout does not depend on the record's own save code. Most tests set a few values in it, pass it
 * through the fixture's Load and compare fields; two also save the record and compare the bytes.
 * The layout has no tags, so the order of the writes in Build is the format itself. The globals
 * WriteVersion and StripCR influence the results and are set before each test.
 */
#include "records/system_data.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "records/database.h"
#include "records/record_bytes.h"
#include "support/test_support.h"

namespace {

using records_test::Append;
using records_test::Bytes;
using records_test::Cat;
using records_test::I32;
using records_test::ReadAll;
using records_test::Str;
using records_test::U8;
using records_test::WriteAll;

// The members of "data\System.dat" as the file format lists them: number,
// first version holding it (last version too for the withdrawn 30), width.
struct MemberGate {
  int number;
  uint32_t from;
  // Inclusive: member 30 is still written at version 259 and is gone at 260. The value ~0u stands
  // for no upper limit.
  uint32_t until;
  int width;
};
// The rows must stay in file order, because Build writes the values in the order of this table. At
// version 693 only number 30 drops out, which leaves 41 members.
const MemberGate kMembers[] = {
    {1, 185, ~0u, 4},  {2, 0, ~0u, 4},    {3, 0, ~0u, 4},    {4, 0, ~0u, 4},    {5, 205, ~0u, 4},  {6, 170, ~0u, 4},
    {7, 113, ~0u, 4},  {8, 184, ~0u, 4},  {9, 157, ~0u, 4},  {10, 0, ~0u, 4},   {11, 191, ~0u, 4}, {12, 191, ~0u, 4},
    {13, 0, ~0u, 4},   {14, 0, ~0u, 4},   {15, 167, ~0u, 4}, {16, 167, ~0u, 4}, {17, 188, ~0u, 4}, {18, 224, ~0u, 4},
    {19, 167, ~0u, 4}, {20, 167, ~0u, 4}, {21, 188, ~0u, 4}, {22, 224, ~0u, 4}, {23, 188, ~0u, 4}, {24, 192, ~0u, 4},
    {25, 187, ~0u, 4}, {26, 187, ~0u, 1}, {27, 187, ~0u, 1}, {28, 187, ~0u, 1}, {29, 214, ~0u, 4}, {30, 221, 259, 4},
    {31, 261, ~0u, 4}, {32, 272, ~0u, 4}, {33, 287, ~0u, 4}, {34, 515, ~0u, 4}, {35, 289, ~0u, 4}, {36, 525, ~0u, 4},
    {37, 555, ~0u, 4}, {38, 637, ~0u, 4}, {39, 669, ~0u, 4}, {40, 677, ~0u, 4}, {41, 670, ~0u, 4}, {42, 670, ~0u, 4},
};

// The file does not follow this field order: Build puts the two integers, kind and number, before
// the two strings.
struct Key {
  int32_t kind;
  std::string name;
  int32_t number;
  std::string text;
};

struct Status {
  // digits, number, threshold and percent follow the label here, but in the file the integers come
  // first and the label last. number is written from version 204, threshold and percent from 587.
  int32_t shown, icon;
  std::string label;
  int32_t digits, number, threshold, percent;
};

struct Ranking {
  int32_t on;
  std::vector<uint8_t> categories;
};

struct Item {
  int32_t enabled;
  std::string label;
};

// Makes menu entries that are all enabled, one for each label and in the same order.
std::vector<Item> Items(const std::vector<std::string>& labels) {
  std::vector<Item> out;
  for (const std::string& l : labels) out.push_back({1, l});
  return out;
}

// Builds a System.dat of any version byte by byte.
struct SystemFile {
  // The version decides which parts Build writes, but not how long the lists are. The default
  // lengths below are those of a current file, so a test of an old version has to shorten a list
  // itself, for example messages to 21 entries for version 150.
  uint32_t version = 693;
  std::string title;
  std::map<int, int32_t> members;  // by number; missing ones are 0
  std::vector<uint8_t> carry = std::vector<uint8_t>(25, 0);
  std::vector<uint8_t> missCleared = std::vector<uint8_t>(25, 0);
  std::vector<Status> statusItems = std::vector<Status>(5, Status{1, 1, "s", 2, 0, 0, 0});
  std::vector<int32_t> startLives = {5, 5, 5, 99};
  std::vector<int32_t> infinite = {1, 1, 1, 1};
  std::vector<Ranking> rankings = std::vector<Ranking>(4, Ranking{1, std::vector<uint8_t>(5, 1)});
  std::vector<std::string> messages = std::vector<std::string>(28, "m");
  std::vector<std::string> sounds = std::vector<std::string>(17, "");
  std::vector<int32_t> music = {0, 0, 0, 0};
  std::vector<uint8_t> musicLoop = {1, 1, 1, 1};
  std::vector<Item> titleMenu = Items(std::vector<std::string>(7, "t"));
  std::vector<Item> mapMenu = Items(std::vector<std::string>(4, "w"));
  std::vector<Item> optionsMenu = Items(std::vector<std::string>(6, "o"));
  std::vector<std::string> entryModes = std::vector<std::string>(4, "e");
  // Only two keys, fewer than the ten of a fresh record, so a test can tell a loaded list from the
  // defaults.
  std::vector<Key> keys = {{0, "Direct3D", 2, ""}, {0, "WindowMode", 0, ""}};

  bool Has(uint32_t from) const { return version >= from; }

  Bytes Build() const {
    // The members are collected apart because their count stands before them in the file and is
    // known only after the loop.
    Bytes plain;
    int count = 0;
    for (const MemberGate& m : kMembers) {
      // A value set for a member outside its version range is dropped without notice. Member 30
      // set to 12345 reaches the file at version 230 but not at 554.
      if (version < m.from || version > m.until) continue;
      auto it = members.find(m.number);
      int32_t v = it == members.end() ? 0 : it->second;
      Append(plain, m.width == 1 ? U8(static_cast<uint8_t>(v)) : I32(v));
      ++count;
    }
    // The 1 after the members is the number of strings in the record part, which is the title
    // alone.
    Bytes b = Cat({I32(static_cast<int32_t>(version)), I32(count), plain, I32(1), Str(title)});
    auto bytes = [&b](const std::vector<uint8_t>& list) {
      Append(b, I32(static_cast<int32_t>(list.size())));
      Append(b, Bytes(list.begin(), list.end()));
    };
    auto ints = [&b](const std::vector<int32_t>& list) {
      Append(b, I32(static_cast<int32_t>(list.size())));
      for (int32_t v : list) Append(b, I32(v));
    };
    auto strings = [&b](const std::vector<std::string>& list) {
      Append(b, I32(static_cast<int32_t>(list.size())));
      for (const std::string& s : list) Append(b, Str(s));
    };
    auto menu = [&b](const std::vector<Item>& list) {
      Append(b, I32(static_cast<int32_t>(list.size())));
      // Each entry is one integer and one string, and each of the two groups is led by its count.
      for (const Item& it : list) Append(b, Cat({I32(1), I32(it.enabled), I32(1), Str(it.label)}));
    };
    bytes(carry);
    if (Has(501)) bytes(missCleared);
    Append(b, I32(static_cast<int32_t>(statusItems.size())));
    for (const Status& st : statusItems) {
      // The count has to match the integers that follow: 3 at version 200, 4 from version 204 and
      // 6 from version 587.
      int plainCount = 3 + (Has(204) ? 1 : 0) + (Has(587) ? 2 : 0);
      Append(b, Cat({I32(plainCount), I32(st.shown), I32(st.icon), I32(st.digits)}));
      if (Has(204)) Append(b, I32(st.number));
      if (Has(587)) Append(b, Cat({I32(st.threshold), I32(st.percent)}));
      Append(b, Cat({I32(1), Str(st.label)}));
    }
    ints(startLives);
    if (Has(191)) ints(infinite);
    if (Has(186)) {
      Append(b, I32(static_cast<int32_t>(rankings.size())));
      for (const Ranking& r : rankings) {
        // One integer, then a 0 where the other entries give their string count, then the length
        // of the category bytes.
        Append(b, Cat({I32(1), I32(r.on), I32(0), I32(static_cast<int32_t>(r.categories.size()))}));
        Append(b, Bytes(r.categories.begin(), r.categories.end()));
      }
    }
    strings(messages);
    strings(sounds);
    ints(music);
    // When a list is too new for the version, its count is left out as well. An empty list would
    // still write a count of 0, and the reader would take that for the start of the next list.
    if (Has(202)) bytes(musicLoop);
    menu(titleMenu);
    menu(mapMenu);
    menu(optionsMenu);
    if (Has(674)) strings(entryModes);
    Append(b, I32(static_cast<int32_t>(keys.size())));
    // Two integers, then two strings; an empty text is still written as a string, so the second
    // count stays 2.
    for (const Key& k : keys) Append(b, Cat({I32(2), I32(k.kind), I32(k.number), I32(2), Str(k.name), Str(k.text)}));
    return b;
  }
};

class SystemDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteVersion = 693;
    // With this switch on, the title loses its CR while loading. It is global, so TearDown sets it
    // back to 0 for tests elsewhere.
    StripCR = 1;
    ProjectDatabase.SetDefaults();
  }
  void TearDown() override { StripCR = 0; }
  SystemDataRecord Load(const SystemFile& f) {
    WriteAll("System.dat", f.Build());
    SystemDataRecord r;
    // A failed load is recorded but does not stop the test, so the checks after it then run on
    // whatever the record holds.
    EXPECT_EQ(r.LoadFile("System.dat"), 1);
    return r;
  }
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

TEST_F(SystemDataTest, DefaultFileIsTheDocumentedLayout) {
  SystemFile f;
  // Only the members that are not zero by default are listed. Build writes 0 for the others, so
  // the comparison also proves that those defaults are zero.
  f.members = {{2, 100}, {3, 1},  {5, 60}, {8, 1},  {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 40}, {14, 1},
               {15, 1},  {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1},  {34, 16}, {42, 2}};
  f.carry = std::vector<uint8_t>(25, 0);
  // The positions that are 1 by default; the remaining 16 of the 25 stay 0.
  for (int i : {0, 1, 13, 14, 16, 17, 19, 20, 21}) f.carry[static_cast<size_t>(i)] = 1;
  f.missCleared[11] = f.missCleared[12] = 1;
  f.statusItems = {{1, 1, "スコア", 4, 0, 0, 0}, {1, 1, "スコア", 3, 0, 0, 0}, {1, 1, "HP", 0, 0, 0, 0},
                   {1, 1, "SP", 0, 0, 0, 0},     {1, 1, "人", 2, 0, 0, 0}};
  f.rankings = {{1, {1, 1, 1, 1, 1}}, {1, {1, 1, 1, 1, 1}}, {1, {1, 1, 1, 1, 1}}, {0, {0, 0, 0, 0, 0}}};
  f.messages = {"ワールド", "ステージ", "スコア", "ハイスコア", "トータルスコア", "スコア", "残り時間",
                "クリア時間", "残りHP", "残りSP", "ステージに挑む", "やっぱりやめる", "セーブする",
                "やっぱりやめる", "オートセーブＯＮ", "オートセーブＯＦＦ",
                "保存先が不明です！一度は「セーブ」して下さい！", "タイトルへ戻る", "やっぱりやめる", "しゅうりょう",
                "つづける", "リトライ", "リトライ", "マップへ戻る", "Vキーでジャンルの切り替え",
                "スペースキーでタイトルへ戻る", "スペースキーで終了", "F3キーでランキングへ登録"};
  f.titleMenu = Items({"はじめから", "つづきから", "チャレンジ", "フリー", "リプレイ", "オプション", "しゅうりょう"});
  f.mapMenu = Items({"セーブ", "オートセーブ", "もどる", "タイトルへ"});
  f.optionsMenu = Items({"BGM", "SE", "ランキング登録", "ランキング登録名", "もどる", ""});
  f.entryModes = {"手動登録（登録名入力）", "手動登録（登録名固定）", "自動登録（登録名入力）", "自動登録（登録名固定）"};
  f.keys = {{0, "Direct3D", 2, ""},     {0, "WindowMode", 0, ""},      {0, "Bpp", 0, ""},     {0, "VSync", 2, ""},
            {0, "D3D_FontCache", 0, ""}, {0, "DD_FontCache", 1, ""},   {0, "DD_VideoStretch", 0, ""},
            {0, "ShowFps", 1, ""},       {1, "FreeStage", 0, ""},      {0, "English", 0, ""}};
  const Bytes expected = f.Build();

  SystemDataRecord r;
  ASSERT_EQ(r.SaveFile("System.dat"), 1);
  const Bytes saved = ReadAll("System.dat");
  // The record part: version, 41 members in 155 bytes, the empty title.
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 8), Cat({I32(693), I32(41)}));
  // Of the 41 members 38 take four bytes and 3 take one, 155 in total, and the version and count
  // add 8, so the title part starts at 163. It holds a string count of 1 and then a length of 1,
  // which is what even an empty string stores.
  EXPECT_EQ(Bytes(saved.begin() + 163, saved.begin() + 171), Cat({I32(1), I32(1)}));
  EXPECT_EQ(saved, expected);

  // Reading it back and saving again gives the same bytes.
  SystemDataRecord back;
  // A fresh record already has an empty title. Changing it first shows that the load really writes
  // the field.
  back.title = "changed";
  ASSERT_EQ(back.LoadFile("System.dat"), 1);
  EXPECT_EQ(back.title, "");
  ASSERT_EQ(back.SaveFile("System2.dat"), 1);
  EXPECT_EQ(ReadAll("System2.dat"), saved);
}

TEST_F(SystemDataTest, ListsAndStringsOfACurrentFile) {
  SystemFile f;
  f.title = "Game\r\nTitle";
  f.messages[3] = "line\r\nbreak";
  f.members[13] = 12;
  f.keys = {{0, "Direct3D", 1, ""}, {1, "FreeStage", 0, "stage.stg4"}};
  SystemDataRecord r = Load(f);
  EXPECT_EQ(r.title, "Game\nTitle");
  EXPECT_EQ(r.MessageTable[3], "line\r\nbreak");  // list strings keep CR
  EXPECT_EQ(r.challengeStageCount, 12);
  // A file of the current version keeps just the keys it has; the missing ones are added only when
  // an older file is upgraded.
  ASSERT_EQ(r.iniKeys.size(), 2u);
  EXPECT_EQ(r.iniKeys[1].text, "stage.stg4");
  EXPECT_EQ(r.titleMenu[6].label, "t");
  ASSERT_EQ(r.rankingSettings.size(), 4u);
  EXPECT_EQ(r.rankingSettings[2].categories, std::vector<uint8_t>(5, 1));
}

// What the editor wrote survives a load and a save byte for byte; the values are bounded only
// where they index something.
TEST_F(SystemDataTest, StoredValuesSurviveALoadAndASaveAndAreBoundedWhereTheyIndex) {
  // The music checks below rest on this size: numbers 0 and 1 name an entry, and 2 is the first
  // one past the end.
  ASSERT_EQ(ProjectDatabase.Bgm.size(), 2u);
  struct Case {
    // count is what the file stores, stages what ChallengeStages returns for it. Of the values
    // here only -4 and 20000 are changed, to 0 and to the maximum.
    int32_t count, stages;
  } counts[] = {{150, 150}, {5000, 5000}, {99, 99}, {0, 0}, {-4, 0}, {20000, kMaxChallengeStages}};
  for (Case c : counts) {
    SystemFile f;
    f.music = {1, 2, -1, 0};
    f.members[5] = 122;  // the closing empty face name
    f.members[13] = c.count;
    SystemDataRecord r = Load(f);
    // The field keeps the raw number even when it is out of range. Bounding it during the load
    // would change the saved file and fail the byte comparison below.
    EXPECT_EQ(r.challengeStageCount, c.count);
    EXPECT_EQ(r.ChallengeStages(), c.stages) << c.count;
    EXPECT_EQ(r.screenMusic, (std::vector<int32_t>{1, 2, -1, 0}));
    EXPECT_EQ(r.fontFaceNumber, 122);
    ASSERT_EQ(r.SaveFile("Saved.dat"), 1);
    EXPECT_EQ(ReadAll("Saved.dat"), f.Build()) << c.count;
  }
  SystemFile f;
  f.music = {1, 2, -1, 0};
  SystemDataRecord r = Load(f);
  const int32_t played[] = {1, 0, 0, 0, 0};  // 2 and -1 name no Bgm entry; screen 4 does not exist
  for (int screen = 0; screen < 5; ++screen) EXPECT_EQ(r.ScreenMusicNumber(screen), played[screen]) << screen;
  // 122 is the table's closing empty name: the face used is 60's.
  for (int32_t face : {122, -1, 500}) {
    r.fontFaceNumber = face;
    EXPECT_EQ(r.FontFace(), 60) << face;
  }
  // The last number before the closing empty name is still used as it is, which fixes the upper
  // limit exactly.
  r.fontFaceNumber = 121;
  EXPECT_EQ(r.FontFace(), 121);
}

TEST_F(SystemDataTest, CarryOverUpgradesOfVersion200) {
  SystemFile f;
  f.version = 200;
  f.carry.clear();
  // Distinct values from 100 to 122, so the result shows where each old switch has moved and not
  // just that the list grew.
  for (int i = 0; i < 23; ++i) f.carry.push_back(static_cast<uint8_t>(100 + i));
  f.keys = {{0, "WindowMode", 0, ""}, {0, "Bpp", 0, ""}, {0, "VSync", 5, ""}, {0, "ShowFps", 1, ""},
            {1, "FreeStage", 0, ""}};
  SystemDataRecord r = Load(f);
  ASSERT_EQ(r.carryOverSwitches.size(), 25u);
  std::vector<uint8_t> expected;
  for (int i = 0; i <= 8; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
  // The old list has 23 entries and the new one 25. The zeros land at 9 and 15: old entry 9 (109)
  // moves to 10, and old entry 14 (114) moves to 16.
  expected.push_back(0);
  for (int i = 9; i <= 13; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
  expected.push_back(0);
  for (int i = 14; i <= 22; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
  EXPECT_EQ(r.carryOverSwitches, expected);
  // VSync is third in the file but fourth here, because Direct3D is inserted at the front. Its
  // stored 5 becomes 2, while the 1 in the version 150 test below stays.
  EXPECT_EQ(r.iniKeys[3].keyName, "VSync");
  EXPECT_EQ(r.iniKeys[3].number, 2);
  // Switches added later get the behaviour old projects were made with.
  EXPECT_EQ(r.fontFaceNumber, 60);
  EXPECT_EQ(r.scrollSwitch, 1);
  EXPECT_EQ(r.pauseExitStory, 0);
  EXPECT_EQ(r.MultiFireFlag, 1);
  EXPECT_EQ(r.KeySequenceLooseFlag, 1);
  EXPECT_EQ(r.paletteRotationSwitch, 1);
  EXPECT_EQ(r.screenMusicLoop, (std::vector<uint8_t>{1, 1, 1, 1}));
  EXPECT_EQ(r.missClearedSwitches, std::vector<uint8_t>(25, 0));
  // The threshold is written only from version 587, so 33 is supplied by the load and does not
  // come from the 0 in the builder.
  EXPECT_EQ(r.statusItems[2].warningThreshold, 33);
  EXPECT_EQ(r.statusItems[2].numberSwitch, 1);  // before 204
}

TEST_F(SystemDataTest, OldMenusMessagesAndKeysTakeTheirNewEntriesInPlace) {
  SystemFile f;
  f.version = 150;
  f.messages.clear();
  // The 21 old texts and the 7 inserted ones make the 28 of the current table. Numbering them
  // shows that their order is kept.
  for (int i = 0; i < 21; ++i) f.messages.push_back("m" + std::to_string(i));
  f.mapMenu = Items({"save", "back", "title"});
  // 22 switches: one entry is added for versions before 168 and two zeros are opened after that,
  // which gives 25.
  f.carry = std::vector<uint8_t>(22, 1);
  f.keys = {{0, "WindowMode", 1, ""}, {0, "Bpp", 16, ""}, {0, "VSync", 1, ""}, {0, "ShowFps", 0, ""},
            {1, "FreeStage", 0, "x.stg4"}};
  SystemDataRecord r = Load(f);

  ASSERT_EQ(r.mapMenu.size(), 4u);
  EXPECT_EQ(r.mapMenu[0].label, "save");
  EXPECT_EQ(r.mapMenu[1].label, "オートセーブ");
  EXPECT_EQ(r.mapMenu[1].enabled, 1);
  EXPECT_EQ(r.mapMenu[2].label, "back");
  EXPECT_EQ(r.mapMenu[3].label, "title");

  // The inserted texts land where the default table has them.
  SystemDataRecord defaults;
  ASSERT_EQ(r.MessageTable.size(), 28u);
  int old = 0;
  for (size_t i = 0; i < 28; ++i) {
    bool inserted = i == 8 || i == 9 || i == 14 || i == 15 || i == 16 || i == 22 || i == 23;
    if (inserted) {
      EXPECT_EQ(r.MessageTable[i], defaults.MessageTable[i]) << i;
    } else {
      // old advances only at positions that were not inserted, so m8 is expected at 10, after the
      // new entries 8 and 9.
      EXPECT_EQ(r.MessageTable[i], "m" + std::to_string(old++)) << i;
    }
  }

  const char* order[10] = {"Direct3D",     "WindowMode",      "Bpp",     "VSync",     "D3D_FontCache",
                           "DD_FontCache", "DD_VideoStretch", "ShowFps", "FreeStage", "English"};
  // The file holds WindowMode, Bpp, VSync, ShowFps and FreeStage, and their numbers are kept. The
  // other five are inserted; Direct3D gets 1 here, where a fresh record has 2.
  const int32_t numbers[10] = {1, 1, 16, 1, 0, 1, 0, 0, 0, 0};
  ASSERT_EQ(r.iniKeys.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(r.iniKeys[i].keyName, order[i]) << i;
    EXPECT_EQ(r.iniKeys[i].number, numbers[i]) << i;
  }
  EXPECT_EQ(r.iniKeys[8].text, "x.stg4");
  EXPECT_EQ(r.iniKeys[8].kind, 1);

  // Before 168 the carry-over list gains entry 16 = 1, then zeros open at 14
  // and at 9 (moving the first one to 15).
  EXPECT_EQ(r.carryOverSwitches.size(), 25u);
  EXPECT_EQ(r.carryOverSwitches[9], 0);
  EXPECT_EQ(r.carryOverSwitches[15], 0);
  EXPECT_EQ(r.colourKeyGreen, 177);
  // This list is stored only from version 191, so the builder's four ones never reach the file and
  // the load has to supply the values.
  EXPECT_EQ(r.infiniteLives, (std::vector<int32_t>{0, 0, 0, 1}));
  EXPECT_EQ(r.extraLifeSwitch, 1);
  EXPECT_EQ(r.pictureTitleMenu, 0);
  // Ranking settings did not exist yet: the defaults stay, HP and SP off.
  ASSERT_EQ(r.rankingSettings.size(), 4u);
  EXPECT_EQ(r.rankingSettings[0].categories, (std::vector<uint8_t>{1, 1, 1, 0, 0}));
}

TEST_F(SystemDataTest, VersionDependentMembers) {
  struct Case {
    uint32_t version;
    int32_t blockChange;
    int32_t scaleRule;
    int32_t launch;
  };
  // The versions lie on both sides of the changes: blockChangeSwitch goes from 1 to 0 between 616
  // and 620, and launchSwitch is 1 at 554 but 0 at 616.
  const Case cases[] = {{616, 1, 0, 0}, {620, 0, 0, 0}, {637, 0, 0, 0}, {230, 1, 1, 1}, {554, 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    SystemFile f;
    f.version = c.version;
    // At version 230 this is the last member before the title. Its four bytes have to be read past
    // without ending up in another field.
    f.members[30] = 12345;  // only versions 221 to 259 hold it
    f.members[31] = 0;
    f.members[37] = 0;
    SystemDataRecord r = Load(f);
    EXPECT_EQ(r.blockChangeSwitch, c.blockChange);
    EXPECT_EQ(r.scaleStandingRule, c.scaleRule);
    EXPECT_EQ(r.launchSwitch, c.launch);
    EXPECT_EQ(r.deathTestSwitch, 0);
    EXPECT_NE(r.challengeStageCount, 12345);
  }
}

TEST_F(SystemDataTest, DamagedFileKeepsTheDefaults) {
  ExpectReportLine("System.dat が壊れています");
  SystemFile f;
  // This member lies near the start and is intact in the cut file. The score must still be 100
  // afterwards, so a load that fails late may not leave earlier values behind.
  f.members[2] = 777;
  Bytes file = f.Build();
  // Cutting three bytes damages only the last string, so the reader gets through nearly the whole
  // file before it fails.
  file.resize(file.size() - 3);
  WriteAll("System.dat", file);
  // Uses the global record, which no other test here loads into, so the checks below expect the
  // values of a fresh one.
  EXPECT_EQ(SystemData.LoadFile("System.dat"), 0);
  EXPECT_EQ(SystemData.extraLifeScore, 100);
  // Ten keys are the defaults; the two of the damaged file must not have replaced them.
  EXPECT_EQ(SystemData.iniKeys.size(), 10u);
  EXPECT_TRUE(log_.Contains("System.dat"));
}

TEST_F(SystemDataTest, OpenSlotMovesEntriesUp) {
  std::vector<int> v = {1, 2, 3, 4};
  // The size stays the same, so the last entry is lost (the 4 here), and the opened slot keeps its
  // old value. A caller that wants to lose nothing has to lengthen the list first and then fill
  // the slot.
  OpenSlot(v, 1);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 2, 3}));
  // Opening the last slot moves nothing, because no entry lies behind it.
  OpenSlot(v, 3);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 2, 3}));
  std::vector<int> empty;
  // An empty list has no slot 0, and the call must leave it empty.
  OpenSlot(empty, 0);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
