/*
 * Builds progress, challenge and option files byte by byte and checks how SaveData and
 * OptionRecord load, repair and save them. ProgressFile::Build and OptionFile write the expected
 * layout without using the code under test, so a saved file can be compared with them directly. A
 * load that meets a damaged file returns 0 and must leave the record as it was. Loads through a
 * slot or the challenge file also adapt the progress to the project's settings in SystemData,
 * which the tests change before loading.
 */
#include "records/user_data.h"

#include <gtest/gtest.h>

#include <random>

#include "records/system_data.h"
#include "records/world_map.h"
#include "records/record_mutation.h"
#include "support/test_support.h"

namespace {

// The stored length counts the closing zero byte: "bob" is the length 4 followed by four bytes.
// Empty text is the length 1 alone, with no byte after it.
std::string Str(const std::string& s) {
  if (s.empty()) return Le32(1);
  return Le32(static_cast<int32_t>(s.size() + 1)) + s + std::string(1, '\0');
}

// Eight 16-bit words, 16 bytes in all. No test reads the third word by name; only the byte
// comparison after a save shows that it is kept.
std::string Time(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute) {
  return Le16(year) + Le16(month) + Le16(5) + Le16(day) + Le16(hour) + Le16(minute) + Le16(15) + Le16(250);
}

// The plain members of a progress file in file order, numbered from 1.
std::vector<int32_t> MemberValues(int count) {
  std::vector<int32_t> v;
  // Member n holds 100 + n, so a wrong value tells which position it was read from: 113 is the
  // thirteenth member. The members changed below have to lie within the project's limits, and 102
  // and 103 would put the cursor outside the map.
  for (int i = 1; i <= count; ++i) v.push_back(100 + i);
  v[1] = 3;   // map cursor X, inside the default 20 x 15 world map
  v[2] = 4;   // map cursor Y
  // Index 23 has this meaning only in the full layout. Older files keep the value elsewhere, at
  // index 14 in version 165, and the lists of 18 and 20 members don't reach index 23 at all.
  if (count == 32) v[23] = 7;  // unlocked challenges, within the project's 40
  return v;
}

// Describes a version 693 file unless a test changes it. Version, member count and carry flags
// have to be changed together, because the version decides which members the loader expects and
// whether the flags are there.
struct ProgressFile {
  int32_t version = 693;
  std::vector<int32_t> members = MemberValues(32);
  std::string time = Time(2026, 12, 18, 19, 30);
  bool withCarryFlags = true;
  int32_t challengeResults = 40;
  std::string Build() const {
    std::string b = Le32(version) + Le32(static_cast<int32_t>(members.size()));
    for (int32_t m : members) b += Le32(m);
    // Integers come first with their count, then texts with theirs. The nested records follow the
    // same pattern: the stage best is 1, 500, 1 and its name, and a challenge result is 2, two
    // integers and 0 for no texts.
    b += Le32(2) + Str("stage1.") + Str("bob");
    b += time;
    if (withCarryFlags) b += Le32(3) + Le32(1) + Le32(0) + Le32(1);
    b += Le32(0);                                              // carried characters
    b += Le32(1) + Le32(1) + Le32(500) + Le32(1) + Str("s1.");  // one stage best
    b += Le32(challengeResults);
    // Result i is cleared when i is odd and has the best 10 * i, so result 3 is cleared with 30. A
    // negative number writes the count alone, with no results behind it.
    for (int32_t i = 0; i < challengeResults; ++i) b += Le32(2) + Le32(i % 2) + Le32(10 * i) + Le32(0);
    b += Le32(3) + Le32(1) + Le32(0) + Le32(5);  // switches
    b += Le32(2) + Le32(-1) + Le32(7);           // variables
    return b;
  }
};

constexpr int kMutations = 300;

class UserDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved files carry this version, which has to equal the default in ProgressFile for the byte
    // comparisons to hold.
    globals_.Set(WriteVersion, 693);
    globals_.Keep(SystemData);
  }
  SavedGlobals globals_;
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

// Not everything starts at zero: the first switch and the unlocked challenges are 1, the slot is
// -1 for none, and one carried character is present.
TEST_F(UserDataTest, NewProgressIsInTheResetState) {
  SaveData p;
  EXPECT_EQ(p.carryFlags, std::vector<int32_t>(25, 0));
  EXPECT_EQ(p.carriedCharacters.size(), 1u);
  ASSERT_EQ(p.switches.size(), 1000u);
  EXPECT_EQ(p.switches[0], 1);
  EXPECT_EQ(p.switches[1], 0);
  EXPECT_EQ(p.variables, std::vector<int32_t>(256, 0));
  EXPECT_TRUE(p.stageBests.empty());
  EXPECT_TRUE(p.challengeResults.empty());
  EXPECT_EQ(p.unlockedChallenges, 1);
  EXPECT_EQ(p.saveSlot, -1);
  EXPECT_EQ(p.rankingName, "aaa");

  // Values and list sizes are both disturbed first, because a reset has to bring the lists back to
  // their full length as well as clear the numbers.
  p.lives = 3;
  p.switches.assign(4, 9);
  p.stageBests.resize(2);
  ResetSaveData(p);
  EXPECT_EQ(p.lives, 0);
  EXPECT_EQ(p.switches.size(), 1000u);
  EXPECT_TRUE(p.stageBests.empty());
}

// Slots count from 0 in the code and from 1 in the file names, with two digits, so slot 98 is the
// last that fits the pattern.
TEST_F(UserDataTest, SlotPathsNumberFromOne) {
  struct Case {
    int slot;
    const char* path;
  } cases[] = {{0, "user_data\\story\\Story01.dat"}, {8, "user_data\\story\\Story09.dat"},
               {98, "user_data\\story\\Story99.dat"}};
  for (const Case& c : cases) EXPECT_EQ(SlotPath(c.slot), c.path);
}

TEST_F(UserDataTest, ProgressFileLoadsMemberByMemberAndSavesByteForByte) {
  ProgressFile f;
  folder_.WriteFile("p.dat", f.Build());
  SaveData p;
  ASSERT_EQ(p.LoadFile("p.dat"), 1);
  EXPECT_EQ(p.carriedStatusStored, 101);
  EXPECT_EQ(p.mapCursorX, 3);
  EXPECT_EQ(p.mapCursorY, 4);
  EXPECT_EQ(p.mapEntry, 104);
  EXPECT_EQ(p.cycleCounter, 105);
  EXPECT_EQ(p.clearNumber, 106);
  EXPECT_EQ(p.stageNumber, 107);
  EXPECT_EQ(p.startingLives, 108);
  EXPECT_EQ(p.lives, 109);
  EXPECT_EQ(p.score, 110);
  EXPECT_EQ(p.totalScore, 111);
  EXPECT_EQ(p.bestTotal, 112);
  EXPECT_EQ(p.categoryTotals[0], 113);
  EXPECT_EQ(p.categoryTotals[1], 114);
  EXPECT_EQ(p.categoryTotals[2], 115);
  EXPECT_EQ(p.categoryTotals[3], 116);
  EXPECT_EQ(p.seriesFlag, 117);
  EXPECT_EQ(p.seriesPart, 118);
  EXPECT_EQ(p.music, 119);
  EXPECT_EQ(p.mapHeroFacing, 120);
  EXPECT_EQ(p.gaveUp, 121);
  EXPECT_EQ(p.previousCursorX, 122);
  EXPECT_EQ(p.previousCursorY, 123);
  EXPECT_EQ(p.unlockedChallenges, 7);
  EXPECT_EQ(p.saveSlot, 125);
  EXPECT_EQ(p.autoSave, 126);
  EXPECT_EQ(p.rankingCategory, 127);
  EXPECT_EQ(p.rankingOverlay, 128);
  EXPECT_EQ(p.nextStartFlag, 129);
  EXPECT_EQ(p.nextStartX, 130);
  EXPECT_EQ(p.nextStartY, 131);
  EXPECT_EQ(p.nextStartFacing, 132);
  EXPECT_EQ(p.currentStageName, "stage1.");
  EXPECT_EQ(p.rankingName, "bob");
  EXPECT_EQ(p.saveTime.year, 2026);
  EXPECT_EQ(p.saveTime.month, 12);
  EXPECT_EQ(p.saveTime.day, 18);
  EXPECT_EQ(p.saveTime.hour, 19);
  EXPECT_EQ(p.saveTime.minute, 30);
  EXPECT_EQ(p.saveTime.milliseconds, 250);
  EXPECT_EQ(p.carryFlags, (std::vector<int32_t>{1, 0, 1}));
  EXPECT_TRUE(p.carriedCharacters.empty());
  ASSERT_EQ(p.stageBests.size(), 1u);
  EXPECT_EQ(p.stageBests[0].stageName, "s1.");
  EXPECT_EQ(p.stageBests[0].best, 500);
  ASSERT_EQ(p.challengeResults.size(), 40u);
  EXPECT_EQ(p.challengeResults[3].cleared, 1);
  EXPECT_EQ(p.challengeResults[3].best, 30);
  EXPECT_EQ(p.switches, (std::vector<int32_t>{1, 0, 5}));
  EXPECT_EQ(p.variables, (std::vector<int32_t>{-1, 7}));

  // The field checks above show that the members are read from the right places; the comparison
  // below shows that they are written back in the same order, along with the bytes no field check
  // covers.
  ASSERT_EQ(p.SaveFile("q.dat"), 1);
  EXPECT_EQ(folder_.ReadFile("q.dat"), f.Build());
}

TEST_F(UserDataTest, CarriedCharactersRoundTrip) {
  SaveData p;
  ResizeCharacterRecords(p, 2);
  p.carriedCharacters[1].categoryValues[0] = 11;
  p.carriedCharacters[1].categoryValues[4] = 24;
  p.carriedCharacters[1].character.tileX = 6;
  ASSERT_EQ(p.SaveFile("p.dat"), 1);
  SaveData q;
  ASSERT_EQ(q.LoadFile("p.dat"), 1);
  ASSERT_EQ(q.carriedCharacters.size(), 2u);
  EXPECT_EQ(q.carriedCharacters[1].categoryValues[0], 11);
  EXPECT_EQ(q.carriedCharacters[1].categoryValues[4], 24);
  EXPECT_EQ(q.carriedCharacters[1].character.tileX, 6);
  // A carried character starts with its five values as a record of five int32.
  const std::string bytes = folder_.ReadFile("p.dat");
  // The 5 is the count, 11 and 24 are values 0 and 4, and the last 0 says that no texts follow.
  const std::string five = Le32(5) + Le32(11) + Le32(0) + Le32(0) + Le32(0) + Le32(24) + Le32(0);
  EXPECT_NE(bytes.find(five), std::string::npos);
}

TEST_F(UserDataTest, OlderProgressFilesGetTheirUpgrades) {
  // Versions 165, 181, 500 and 678 are each the last before a change: music arrives with 166, two
  // more category totals with 182, the carry flags with 501 and nextStartFacing with 679. Version
  // 501 is the first with flags.
  struct Case {
    int32_t version;
    int members;
    bool carryFlags;
  } cases[] = {{165, 18, false}, {181, 20, false}, {500, 28, false}, {501, 28, true}, {678, 31, true}};
  for (const Case& c : cases) {
    ProgressFile f;
    f.version = c.version;
    f.members = MemberValues(c.members);
    f.withCarryFlags = c.carryFlags;
    folder_.WriteFile("old.dat", f.Build());
    SaveData p;
    // The 9s are set before the load to tell a member that an upgrade fills from one it leaves
    // alone. A version 165 file turns autoSave into 0, while nextStartFacing keeps its 9 in all
    // five cases.
    p.music = p.autoSave = p.categoryTotals[2] = p.categoryTotals[3] = 9;
    p.gaveUp = p.previousCursorX = p.previousCursorY = p.mapHeroFacing = 9;
    p.nextStartFacing = 9;
    ASSERT_EQ(p.LoadFile("old.dat"), 1) << c.version;
    // Files before version 182 have four members fewer ahead of music than later ones, so version
    // 181 gives 115 and version 500 gives 119. Version 165 has no music member and gets 1.
    const int musicPosition = c.version < 182 ? 15 : 19;  // file position of the music member
    EXPECT_EQ(p.music, c.version < 166 ? 1 : 100 + musicPosition) << c.version;
    if (c.version < 169) {
      EXPECT_EQ(p.autoSave, 0) << c.version;
    }
    if (c.version < 182) {
      EXPECT_EQ(p.categoryTotals[2], 0) << c.version;
      EXPECT_EQ(p.categoryTotals[3], 0) << c.version;
    }
    if (c.version < 190) {
      EXPECT_EQ(p.gaveUp, 0) << c.version;
    }
    if (c.version < 191) {
      EXPECT_EQ(p.previousCursorX, 0) << c.version;
      EXPECT_EQ(p.previousCursorY, 0) << c.version;
    }
    if (c.version < 194) {
      EXPECT_EQ(p.mapHeroFacing, 0) << c.version;
    }
    if (c.version < 679) {
      EXPECT_EQ(p.nextStartFacing, 9) << c.version;
    }
    // A file without carry flags gets 25 flags set to 1, unlike new progress, where all 25 are 0.
    const std::vector<int32_t> flags = c.carryFlags ? std::vector<int32_t>{1, 0, 1} : std::vector<int32_t>(25, 1);
    EXPECT_EQ(p.carryFlags, flags) << c.version;
    // The lists after the save time are found at the right place whatever the member count.
    EXPECT_EQ(p.switches, (std::vector<int32_t>{1, 0, 5})) << c.version;
    EXPECT_EQ(p.rankingName, "bob") << c.version;
  }
}

TEST_F(UserDataTest, Version165MembersLandInTheirPlaces) {
  ProgressFile f;
  f.version = 165;
  f.members = MemberValues(18);
  // The value is kept small because this position holds the unlocked challenges here, and 115
  // would be more than the 40 challenges of the project.
  f.members[14] = 12;
  f.withCarryFlags = false;
  folder_.WriteFile("old.dat", f.Build());
  SaveData p;
  ASSERT_EQ(p.LoadFile("old.dat"), 1);
  // Music and autoSave are not in this version, so after the second category total the last four
  // members are unlockedChallenges, saveSlot, rankingCategory and rankingOverlay.
  EXPECT_EQ(p.categoryTotals[1], 114);
  EXPECT_EQ(p.unlockedChallenges, 12);  // 15th in a version-165 file
  EXPECT_EQ(p.saveSlot, 116);
  EXPECT_EQ(p.rankingCategory, 117);
  EXPECT_EQ(p.rankingOverlay, 118);
}

TEST_F(UserDataTest, DamagedProgressFailsAndLeavesTheProgressAsItWas) {
  ExpectReportLine("user_data\\story\\Story01.dat が壊れています");
  const std::string good = ProgressFile().Build();
  ProgressFile negative;
  negative.challengeResults = -5;
  // The cuts fall in different parts: 3 is inside the version, 40 among the members, which end at
  // byte 136, and 150 in the stage name. The fourth loses half of the last variable, when
  // everything else has already been read. The fifth file is whole but has a negative count.
  std::vector<std::string> files = {good.substr(0, 3), good.substr(0, 40), good.substr(0, 150),
                                    good.substr(0, good.size() - 2), negative.Build()};
  for (size_t i = 0; i < files.size(); ++i) {
    folder_.WriteFile("user_data/story/Story01.dat", files[i]);
    SaveData p;
    // These marks differ from both the reset state and the file, so a load that fills the progress
    // before it knows the file is good shows up even when it fails late.
    p.lives = 42;
    p.currentStageName = "keep";
    EXPECT_EQ(p.LoadFromSlot(0), 0) << i;
    EXPECT_EQ(p.lives, 42) << i;
    EXPECT_EQ(p.currentStageName, "keep") << i;
    EXPECT_EQ(p.switches.size(), 1000u) << i;
  }
  EXPECT_TRUE(log_.Contains("Story01.dat")) << log_.Text();
}

TEST_F(UserDataTest, SlotSaveWritesTheSlotFileAndRefreshesItsEntry) {
  // Writing a file creates the folder, which SaveToSlot doesn't do itself.
  folder_.WriteFile("user_data/story/.keep", "");
  SaveData p;
  p.score = 77;
  ASSERT_EQ(p.SaveToSlot(8), 1);
  EXPECT_EQ(SaveSlots[8].exists, 1);
  // The save takes its time from the clock, so the year can only be bounded; the slot entry is
  // compared with the time left in p.
  EXPECT_GE(SaveSlots[8].saveTime.year, 2000);
  EXPECT_EQ(SaveSlots[8].saveTime.minute, p.saveTime.minute);
  EXPECT_FALSE(folder_.ReadFile("user_data/story/Story09.dat").empty());

  SaveData q;
  ASSERT_EQ(q.LoadFromSlot(8), 1);
  EXPECT_EQ(q.score, 77);
  EXPECT_EQ(q.saveTime.second, p.saveTime.second);
  EXPECT_EQ(q.LoadFromSlot(9), 0);  // no such file: the progress stays
  EXPECT_EQ(q.score, 77);
}

TEST_F(UserDataTest, FailedSlotSaveIsReportedAndKeepsTheSlotEntry) {
  ExpectReportLine("user_data\\story\\Story04.dat の保存に失敗しました");
  // SaveSlots is global and SetUp doesn't restore it, so the entry is set here instead of relying
  // on what an earlier test left.
  SaveSlots[3].exists = 0;
  SaveData p;
  const uint16_t yearBefore = p.saveTime.year;
  EXPECT_EQ(p.SaveToSlot(3), 0);  // the story folder does not exist
  EXPECT_EQ(SaveSlots[3].exists, 0);
  // The new save time may reach the progress only when the file has been written.
  EXPECT_EQ(p.saveTime.year, yearBefore);
  EXPECT_TRUE(log_.Contains("Story04.dat")) << log_.Text();
}

TEST_F(UserDataTest, SlotScanShowsEachSlotsOwnTime) {
  ExpectReportLine("user_data\\story\\Story04.dat が壊れています");
  ProgressFile first;
  first.time = Time(2020, 1, 2, 3, 4);
  folder_.WriteFile("user_data/story/Story01.dat", first.Build());
  ProgressFile third;
  third.time = Time(2021, 5, 6, 7, 8);
  folder_.WriteFile("user_data/story/Story03.dat", third.Build());
  // Slot 4 is cut before its save time.
  folder_.WriteFile("user_data/story/Story04.dat", first.Build().substr(0, 30));
  std::vector<SaveSlotHeader> slots(5);
  // Slot 2 has no file, so the scan has to clear this stale mark. It covers just the five entries
  // it is given.
  slots[1].exists = 1;
  ScanSaveSlots(slots);
  EXPECT_EQ(slots[0].exists, 1);
  EXPECT_EQ(slots[0].saveTime.year, 2020);
  EXPECT_EQ(slots[0].saveTime.minute, 4);
  EXPECT_EQ(slots[1].exists, 0);
  EXPECT_EQ(slots[2].exists, 1);
  EXPECT_EQ(slots[2].saveTime.year, 2021);
  EXPECT_EQ(slots[2].saveTime.hour, 7);
  // A damaged file still counts as an existing slot, but its time stays zero.
  EXPECT_EQ(slots[3].exists, 1);
  EXPECT_EQ(slots[3].saveTime.year, 0);  // not the time of the slot read before
  EXPECT_EQ(slots[4].exists, 0);
  EXPECT_TRUE(log_.Contains("Story04.dat")) << log_.Text();
}

TEST_F(UserDataTest, ProgressCursorOutsideTheWorldMapReturnsToItsStart) {
  struct Case {
    // The map is 20 by 15, so x is valid from 0 to 19 and y from 0 to 14. Each axis is judged
    // alone: (20, 4) becomes (9, 4) and (3, 15) becomes (3, 7). A bad value goes to the start
    // position and not to the nearest edge.
    int32_t x, y, wantX, wantY;
  } cases[] = {{3, 4, 3, 4}, {20, 4, 9, 4}, {3, 15, 3, 7}, {-1, -2, 9, 7}, {19, 14, 19, 14}};
  for (const Case& c : cases) {
    SaveData p;
    p.mapCursorX = c.x;
    p.mapCursorY = c.y;
    p.Validate();
    EXPECT_EQ(p.mapCursorX, c.wantX) << c.x;
    EXPECT_EQ(p.mapCursorY, c.wantY) << c.y;
  }
}

TEST_F(UserDataTest, ChallengeResultsFollowTheProjectsStageCount) {
  ProgressFile f;
  f.challengeResults = 5;
  f.members[23] = 5;  // unlocked challenges
  folder_.WriteFile("user_data/challenge/Challenge.dat", f.Build());
  struct Case {
    // The file holds 5 results and 5 unlocked challenges. With 8 stages, three empty results are
    // added and the unlocked number stays 5; with 3 stages, both are cut to 3. A negative stage
    // count is treated as 0.
    int32_t stages;
    size_t results;
    int32_t unlocked;
  } cases[] = {{8, 8, 5}, {3, 3, 3}, {5, 5, 5}, {-4, 0, 0}, {150, 150, 5}, {5000, 5000, 5}};
  for (const Case& c : cases) {
    SystemData.challengeStageCount = c.stages;
    SaveData p;
    ASSERT_EQ(p.LoadChallengeFile(), 1) << c.stages;
    ASSERT_EQ(p.challengeResults.size(), c.results) << c.stages;
    EXPECT_EQ(p.unlockedChallenges, c.unlocked) << c.stages;
    if (c.results >= 3) {
      EXPECT_EQ(p.challengeResults[1].cleared, 1) << c.stages;
      EXPECT_EQ(p.challengeResults[2].best, 20) << c.stages;
    }
    for (size_t i = 5; i < c.results; ++i) {
      EXPECT_EQ(p.challengeResults[i].cleared, 0) << c.stages;
      EXPECT_EQ(p.challengeResults[i].best, 0) << c.stages;
    }
  }
  SaveData fresh;
  // This load succeeds first, so the 0 after the removal can only come from the missing file.
  EXPECT_EQ(fresh.LoadChallengeFile(), 1);
  std::remove("user_data/challenge/Challenge.dat");
  EXPECT_EQ(fresh.LoadChallengeFile(), 0);
}

TEST_F(UserDataTest, LoadedLivesFollowTheProjectsLivesRule) {
  struct Case {
    int gameKind;
    // 999999 stands for unlimited. When the project allows it, both numbers become 999999. When it
    // doesn't, stored lives of 999999 are replaced by the project's start lives, while
    // startingLives keeps what was stored, as the second and last cases show.
    int32_t infinite, startLives, storedStart, storedLives, wantStart, wantLives;
  } cases[] = {
      {0, 1, 5, 3, 2, 999999, 999999},     // unlimited story lives
      {0, 0, 5, 3, 999999, 3, 5},          // saved unlimited, project now limited
      {0, 0, 5, 3, 2, 3, 2},               // nothing to change
      {1, 1, 4, 3, 2, 999999, 999999},     // challenge kind has its own switch
      {1, 0, 4, 999999, 999999, 999999, 4},
  };
  folder_.WriteFile("user_data/story/.keep", "");
  folder_.WriteFile("user_data/challenge/.keep", "");
  for (const Case& c : cases) {
    // Only the entry of the tested game kind gets the real values. The other kind gets 0 and 77,
    // so a lookup with the wrong kind shows up in the lives.
    SystemData.infiniteLives = {c.gameKind == 0 ? c.infinite : 0, c.gameKind == 1 ? c.infinite : 0, 0, 0};
    SystemData.startLives = {c.gameKind == 0 ? c.startLives : 77, c.gameKind == 1 ? c.startLives : 77, 0, 0};
    SaveData written;
    written.startingLives = c.storedStart;
    written.lives = c.storedLives;
    SaveData p;
    // The game kind follows from the way of loading: slot files are kind 0 and the challenge file
    // is kind 1.
    if (c.gameKind == 0) {
      ASSERT_EQ(written.SaveToSlot(0), 1);
      ASSERT_EQ(p.LoadFromSlot(0), 1);
    } else {
      ASSERT_EQ(written.SaveChallengeFile(), 1);
      ASSERT_EQ(p.LoadChallengeFile(), 1);
    }
    EXPECT_EQ(p.startingLives, c.wantStart) << c.gameKind << " " << c.storedLives;
    EXPECT_EQ(p.lives, c.wantLives) << c.gameKind << " " << c.storedLives;
  }
}

// Same pattern as a progress file: version, four integers behind their count, then one text behind
// its count.
std::string OptionFile(int32_t palette, int32_t music, int32_t volume, int32_t mode, const std::string& name) {
  return Le32(693) + Le32(4) + Le32(palette) + Le32(music) + Le32(volume) + Le32(mode) + Le32(1) + Str(name);
}

TEST_F(UserDataTest, OptionFileLayout) {
  OptionRecord defaults;
  EXPECT_EQ(defaults.paletteSet, 0);
  EXPECT_EQ(defaults.titleMusicOn, 1);
  EXPECT_EQ(defaults.soundVolume, 7);
  EXPECT_EQ(defaults.rankingEntryMode, 0);
  EXPECT_EQ(defaults.rankingName, "aaa");
  // Saving doesn't create the folder, so the first attempt fails and the second works once the
  // folder is there.
  ASSERT_EQ(defaults.SaveFile("user_data\\Option.dat"), 0);  // no folder yet
  folder_.WriteFile("user_data/.keep", "");
  ASSERT_EQ(defaults.SaveFile("user_data\\Option.dat"), 1);
  EXPECT_EQ(folder_.ReadFile("user_data/Option.dat"), OptionFile(0, 1, 7, 0, "aaa"));

  folder_.WriteFile("user_data/Option.dat", OptionFile(5, 0, 3, 2, "xyz"));
  OptionRecord o;
  ASSERT_EQ(o.LoadFile("user_data\\Option.dat"), 1);
  EXPECT_EQ(o.paletteSet, 5);
  EXPECT_EQ(o.titleMusicOn, 0);
  EXPECT_EQ(o.soundVolume, 3);
  EXPECT_EQ(o.rankingEntryMode, 2);
  EXPECT_EQ(o.rankingName, "xyz");
}

TEST_F(UserDataTest, OptionValuesOutsideTheirRangesAreClamped) {
  struct Case {
    // The limits are 0 to 23, 0 to 10 and 0 to 3. Unlike the map cursor, a value outside goes to
    // the nearest limit: 24 becomes 23 and -5 becomes 0. The load still returns 1.
    int32_t palette, volume, mode, wantPalette, wantVolume, wantMode;
  } cases[] = {{23, 10, 3, 23, 10, 3}, {24, 11, 4, 23, 10, 3}, {-1, -5, -9, 0, 0, 0}};
  for (const Case& c : cases) {
    folder_.WriteFile("o.dat", OptionFile(c.palette, 1, c.volume, c.mode, ""));
    OptionRecord o;
    ASSERT_EQ(o.LoadFile("o.dat"), 1);
    EXPECT_EQ(o.paletteSet, c.wantPalette);
    EXPECT_EQ(o.soundVolume, c.wantVolume);
    EXPECT_EQ(o.rankingEntryMode, c.wantMode);
    EXPECT_EQ(o.rankingName, "");
  }
}

TEST_F(UserDataTest, DamagedOptionFileKeepsTheOptions) {
  ExpectReportLine("o.dat が壊れています");
  const std::string good = OptionFile(5, 0, 3, 2, "xyz");
  // Byte 6 is inside the member count. Byte 20 comes just after the volume 3, which must still not
  // replace the default 7. The last cut removes only the zero byte that closes the name.
  for (size_t cut : {size_t{6}, size_t{20}, good.size() - 1}) {
    folder_.WriteFile("o.dat", good.substr(0, cut));
    OptionRecord o;
    EXPECT_EQ(o.LoadFile("o.dat"), 0) << cut;
    EXPECT_EQ(o.soundVolume, 7) << cut;
    EXPECT_EQ(o.rankingName, "aaa") << cut;
  }
}

TEST_F(UserDataTest, DamagedCopiesNeverCrashAndFailedLoadsChangeNothing) {
  AllowReportLine(" が壊れています");
  SaveData written;
  // The lists are given entries so that the damage can also hit counts and texts inside nested
  // records.
  ResizeCharacterRecords(written, 2);
  written.stageBests.resize(2);
  written.stageBests[1].stageName = "s2.";
  written.challengeResults.resize(4);
  folder_.WriteFile("user_data/.keep", "");
  ASSERT_EQ(written.SaveFile("user_data\\p.dat"), 1);
  const std::string progressSeed = folder_.ReadFile("user_data/p.dat");
  const std::string optionSeed = OptionFile(5, 0, 3, 2, "xyz");
  // The fixed seed repeats the same damage on every run. Both loads draw from this one generator,
  // so changing their order or number changes all later copies.
  std::mt19937 rng(11);
  // Both records live through the whole loop, so each load starts from what the earlier ones left
  // and not from a fresh state.
  SaveData progress;
  OptionRecord options;
  for (int i = 0; i < kMutations; ++i) {
    LoadMutatedCopy(folder_, "p.dat", progressSeed, rng, progress, i);
    if (LoadMutatedCopy(folder_, "o.dat", optionSeed, rng, options, i)) {
      // A damaged copy may still load, with any number in its members, so the clamping has to hold
      // then too.
      ASSERT_GE(options.rankingEntryMode, 0) << i;
      ASSERT_LE(options.rankingEntryMode, 3) << i;
    }
  }
}

}  // namespace
