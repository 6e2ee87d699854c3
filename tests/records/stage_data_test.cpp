/*
 * Checks how StageData reads, upgrades, repairs and writes stage files, mostly against files put
 * together byte by byte. StageRows lists the number members, IntValue and DoubleValue give each a
 * value, and StageFile joins them with the lists into a file of a chosen version. A test typically
 * changes one part of a StageFile, writes it to the fixture's folder, loads it and compares
 * members; some also save it again and compare bytes. Nested records come from SavedBytes, which
 * uses the record code and so depends on the global WriteVersion.
 */
#include "records/stage_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include <cstring>

#include "records/common_palette.h"
#include "records/database.h"
#include "records/record_mutation.h"
#include "support/test_support.h"

namespace {

// The length counts the closing NUL, so "ab" is stored as 3, 'a', 'b', 0. An empty string is the
// length 1 alone, with no NUL after it.
std::string Str(const std::string& s) {
  if (s.empty()) return Le32(1);
  return Le32(static_cast<int32_t>(s.size() + 1)) + s + std::string(1, '\0');
}
std::string F64(double v) {
  std::string b(8, '\0');
  std::memcpy(b.data(), &v, 8);
  return b;
}

// The bytes a record writes for itself (without the file's version).
std::string SavedBytes(DataRecord& record) {
  // The buffer starts with the four-byte version word. Skipping it leaves a piece that can be
  // placed inside a StageFile, which has a version word of its own.
  RecordFile* file = OpenRecordBufferForWrite();
  record.Save(*file);
  std::string bytes(file->Contents().begin() + 4, file->Contents().end());
  CloseRecordFile(file);
  return bytes;
}

// The member table of a stage file: offset in a current file, first version holding it, double or not.
struct Row {
  int offset;
  DataVersion from;
  bool isDouble;
};
// The rows follow each other without a gap, so in a current file an offset is also the position in
// the file: version and member count fill bytes 0 to 7 and width starts at 8. In an older file
// later members move forward, and the offset only names the member. The order of the rows is the
// order in which they are written.
std::vector<Row> StageRows() {
  std::vector<Row> rows;
  // Both ends are included: ints(96, 104, 0) adds 96, 100 and 104.
  auto ints = [&rows](int first, int last, DataVersion from) {
    for (int o = first; o <= last; o += 4) rows.push_back({o, from, false});
  };
  ints(8, 84, 0);
  rows.push_back({88, 0, true});
  ints(96, 104, 0);
  // Members with a version above 0 are left out of files older than it; a file of version 165 goes
  // from 104 straight to 116.
  ints(108, 108, 166);
  ints(112, 112, 199);
  ints(116, 124, 0);
  ints(128, 128, 183);
  ints(132, 132, 184);
  ints(136, 136, 0);
  ints(140, 140, 225);
  ints(144, 148, 0);
  ints(152, 164, 200);
  ints(168, 172, 0);
  ints(176, 180, 155);
  ints(184, 196, 0);
  ints(200, 204, 200);
  ints(208, 212, 155);
  ints(216, 216, 200);
  ints(220, 228, 0);
  ints(232, 232, 200);
  ints(236, 244, 0);
  ints(248, 260, 200);
  ints(264, 268, 0);
  ints(272, 276, 155);
  ints(280, 284, 0);
  ints(288, 292, 200);
  ints(296, 300, 155);
  ints(304, 356, 0);
  for (int o = 360; o <= 392; o += 8) rows.push_back({o, 0, true});
  ints(400, 420, 0);
  return rows;
}

// Values of the fixture: the offset itself, except where the stage rules need sensible values.
int32_t IntValue(int offset) {
  switch (offset) {
    case 8: return 100;   // width
    case 20: return 30;   // height
    case 40: return 5;    // scroll first column
    case 44: return 50;
    case 48: return 3;
    case 52: return 20;
    case 96: return 15;   // hit-check level: 5 sub-steps
    case 104: return 1;   // music, inside the two-entry Bgm table
    case 356: return 5;   // derived from level 15
    case 400: return 40;
  }
  // Using the offset as the value makes a misplaced read easy to trace, because the wrong number
  // tells which member it belongs to.
  return offset;
}
// The values from 360 on must agree with what loading derives from level 15 and gravity 0.5: 5
// sub-steps, 25 as their square, 60 per frame, 0.5 / 25 = 0.02 gravity and 60 / 5 = 12 per
// sub-step. Otherwise the saved file would differ from the one loaded.
double DoubleValue(int offset) {
  switch (offset) {
    case 88: return 0.5;  // gravity
    case 360: return 5.0;
    case 368: return 25.0;
    case 376: return 60.0;
    case 384: return 0.5 / 25.0;
    case 392: return 12.0;
  }
  return offset + 0.25;
}

// The defaults make a whole file of version 693, so a test sets only the part it is about. The
// string members hold raw bytes, list counts included, and a test replacing one must supply the
// counts too.
struct StageFile {
  DataVersion version = 693;
  std::vector<int32_t> rankings = {1, 0, 1, 0, 1};
  int groupMembers = 8;
  std::string palette = Le32(0) + Le32(0) + Le32(0);
  std::string placed = Le32(0) + Le32(0) + Le32(0);
  std::string backgrounds = Le32(0);
  // One text entry: the list count, a record with no number members, then one string.
  std::string texts = Le32(1) + Le32(0) + Le32(1) + Str("note");
  bool marker = true;

  // The count must match the members actually written, so it is taken in the loop. Version 225 and
  // later give 98; version 154 lacks 27 of them and gives 71. The string count 1 and the stage
  // name follow.
  std::string Members() const {
    std::string b;
    int count = 0;
    for (const Row& r : StageRows()) {
      if (version < r.from) continue;
      b += r.isDouble ? F64(DoubleValue(r.offset)) : Le32(IntValue(r.offset));
      ++count;
    }
    return Le32(count) + b + Le32(1) + Str("Stage A");
  }
  std::string Build() const {
    std::string b = Le32(static_cast<int32_t>(version)) + Members();
    b += Le32(static_cast<int32_t>(rankings.size()));
    for (int32_t r : rankings) b += Le32(r);
    for (int g = 0; g < 5; ++g) {
      b += Le32(groupMembers);
      // The value names its place: group 1, member 1 holds 11 and group 4, member 7 holds 47.
      for (int m = 0; m < groupMembers; ++m) b += Le32(10 * g + m);
      b += Le32(0);
    }
    b += palette + placed + backgrounds + texts;
    if (marker) b += Le32(StageEndMarker);
    return b;
  }
};

// Finds the field that lies as far behind width in the object as the offset lies behind 8 in the
// file; offset 96 looks 88 bytes after width. This works only while the members stand in memory as
// they do in a current file. It copies four bytes, so it is not for doubles.
int32_t StageInt(StageData& stage, int offset) {
  for (const FieldDescriptor& f : stage.Fields())
    if (f.Position() - (reinterpret_cast<char*>(&stage.width) - reinterpret_cast<char*>(&stage)) ==
        offset - 8) {
      int32_t v;
      std::memcpy(&v, f.data, 4);
      return v;
    }
  // No fixture value is negative, so a search that finds nothing fails the caller's comparison.
  return -12345;
}

constexpr int kMutations = 300;

class StageDataTest : public ::testing::Test {
 protected:
  // Pieces made with SavedBytes are written in this version, the same one a StageFile has by
  // default.
  void SetUp() override { WriteVersion = 693; }
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

TEST_F(StageDataTest, DefaultStage) {
  StageData s;
  EXPECT_TRUE(s.placedBlocks.empty());
  EXPECT_TRUE(s.placedCharacters.empty());
  EXPECT_TRUE(s.placedItems.empty());
  EXPECT_EQ(s.paletteBlocks.size(), 1u);
  EXPECT_EQ(s.paletteCharacters.size(), 1u);
  EXPECT_EQ(s.paletteItems.size(), 1u);
  ASSERT_EQ(s.backgrounds.size(), 1u);
  EXPECT_EQ(s.backgrounds[0].colourFill, 1);
  EXPECT_EQ(s.backgrounds[0].fillColour, 16);
  EXPECT_EQ(s.backgrounds[0].shown, 1);
  EXPECT_DOUBLE_EQ(s.backgrounds[0].factorX, 0.1);
  EXPECT_EQ(s.rankingSwitches, std::vector<int32_t>(5, 1));
  EXPECT_EQ(s.frameRate, 60);
  EXPECT_EQ(s.timeLimit, 200);
  EXPECT_EQ(s.timeWarning, 20);
  EXPECT_DOUBLE_EQ(s.gravity, 0.4);
  EXPECT_EQ(s.hitCheckLevel, 10);
  EXPECT_EQ(s.showSecondBanner, 1);
  EXPECT_EQ(s.otherShotW, 30);
  EXPECT_EQ(s.itemW, 28);
  EXPECT_EQ(s.unused344, 1);
  EXPECT_EQ(s.playerHitHold, 30);
  EXPECT_EQ(s.onScreenOnly, 1);
  EXPECT_EQ(s.groups[2].left + s.groups[2].bottomMargin, 0);
  EXPECT_EQ(s.groups[3].right, 1);
  EXPECT_EQ(s.groups[3].leftMargin, 0);
  EXPECT_EQ(s.groups[4].top, 1);
  EXPECT_EQ(s.groups[4].bottomMargin, 10);
  // Called only after the plain defaults are checked, because it changes them: the palette lists
  // grow from one entry to two.
  s.Normalize();
  EXPECT_EQ(s.paletteBlocks.size(), 2u);
  EXPECT_EQ(s.paletteItems.size(), 2u);
  EXPECT_EQ(s.scrollFirstColumn, 0);  // a map of width 0 gives no negative limits
  EXPECT_EQ(s.scrollColumnCount, 0);
}

TEST_F(StageDataTest, StageFileLoadsByOffsetAndSavesByteForByte) {
  CharacterDefinition hero;
  hero.tileX = 4;
  hero.tileY = 7;
  hero.graphicNumber = 3;
  hero.operatedBy = 0;
  BackgroundLayer layer;
  layer.pictureFile = "back.bmp";
  layer.factorX = 0.5;
  layer.front = 1;
  StageFile f;
  // No blocks, one character, no items. A placed record has one more word in front of it, here 0,
  // which palette records do not have.
  f.placed = Le32(0) + Le32(1) + Le32(0) + SavedBytes(hero) + Le32(0);
  f.backgrounds = Le32(1) + SavedBytes(layer);
  folder_.WriteFile("a.stg4_001", f.Build());

  StageData s;
  ASSERT_EQ(s.LoadFile("a.stg4_001"), 1) << log_.Text();
  // This equals the number of rows in StageRows, so the loop below leaves out only the doubles.
  ASSERT_EQ(s.Fields().size(), 98u);
  for (const Row& r : StageRows()) {
    if (r.isDouble) continue;
    EXPECT_EQ(StageInt(s, r.offset), IntValue(r.offset)) << "offset " << r.offset;
  }
  EXPECT_EQ(s.width, 100);
  EXPECT_EQ(s.height, 30);
  // Members without a special case in IntValue are expected to equal their offset, so these lines
  // tie each name to its place in the file.
  EXPECT_EQ(s.unused12, 12);
  EXPECT_EQ(s.frameRate, 56);
  EXPECT_DOUBLE_EQ(s.gravity, 0.5);
  EXPECT_EQ(s.hitCheckLevel, 15);
  EXPECT_EQ(s.music, 1);
  EXPECT_EQ(s.musicLoops, 108);
  EXPECT_EQ(s.showGameOverBanner, 148);
  EXPECT_EQ(s.heroBodyW, 152);
  EXPECT_EQ(s.heroCharaFlyH, 180);
  EXPECT_EQ(s.heroItemColour, 244);
  EXPECT_EQ(s.otherBodyW, 248);
  EXPECT_EQ(s.otherCharaFlyBottom, 300);
  EXPECT_EQ(s.itemW, 304);
  EXPECT_EQ(s.computerShotH, 332);
  EXPECT_EQ(s.outerBoundY, 352);
  EXPECT_EQ(s.subSteps, 5);
  EXPECT_DOUBLE_EQ(s.gravityPerSubStep, 0.02);
  EXPECT_EQ(s.onScreenOnly, 404);
  EXPECT_EQ(s.computerInvincibleFrames, 420);
  EXPECT_EQ(s.stageName, "Stage A");
  EXPECT_EQ(s.rankingSwitches, (std::vector<int32_t>{1, 0, 1, 0, 1}));
  EXPECT_EQ(s.groups[0].left, 0);
  EXPECT_EQ(s.groups[1].right, 11);
  EXPECT_EQ(s.groups[2].bottom, 23);
  EXPECT_EQ(s.groups[4].bottomMargin, 47);
  ASSERT_EQ(s.placedCharacters.size(), 1u);
  EXPECT_EQ(s.placedCharacters[0].tileX, 4);
  EXPECT_EQ(s.placedCharacters[0].tileY, 7);
  EXPECT_EQ(s.FindHeroPlacement(), 0);
  ASSERT_EQ(s.backgrounds.size(), 1u);
  EXPECT_EQ(s.backgrounds[0].pictureFile, "back.bmp");
  EXPECT_DOUBLE_EQ(s.backgrounds[0].factorX, 0.5);
  ASSERT_EQ(s.texts.size(), 1u);
  EXPECT_EQ(s.texts[0].text, "note");
  // Palette lists stored empty come back as two entries each.
  EXPECT_EQ(s.paletteBlocks.size(), 2u);
  EXPECT_EQ(s.paletteCharacters.size(), 2u);

  ASSERT_EQ(s.SaveFile("b.stg4_001"), 1);
  // The file is expected back unchanged except for the palette, which was stored as three empty
  // lists and is saved with the padded entries.
  StageFile expected = f;
  CommonPaletteRecord padded;
  padded.Normalize();
  // SavedBytes has already dropped the version; the 8 bytes cut here are the two words ahead of
  // the lists.
  expected.palette = SavedBytes(padded).substr(8);  // the same three lists, without the record base
  EXPECT_EQ(folder_.ReadFile("b.stg4_001"), expected.Build());
}

TEST_F(StageDataTest, OlderStageFilesGetTheirUpgrades) {
  // The versions lie around the steps in the format. For example, 198 lacks keepMusic, 199 has it
  // but not yet heroBodyW, and 224 lacks showSecondBanner, which 225 has.
  for (DataVersion version : {154u, 165u, 172u, 173u, 182u, 198u, 199u, 224u, 225u}) {
    StageFile f;
    f.version = version;
    // Files up to version 172 end without the marker, later ones with it.
    f.marker = version > 172;
    folder_.WriteFile("old.stg4_000", f.Build());
    StageData s;
    ASSERT_EQ(s.LoadFile("old.stg4_000"), 1) << version << log_.Text();
    // Every member the file holds is read at its place.
    EXPECT_EQ(s.stageName, "Stage A") << version;
    EXPECT_EQ(s.computerInvincibleFrames, 420) << version;
    EXPECT_EQ(s.heroCharaW, 168) << version;
    // Before version 155 the file has no sizes for flying, so they are taken from the ordinary
    // ones: 168 and 172 for the hero, 264 and 268 for the others.
    if (version < 155) {
      EXPECT_EQ(s.heroCharaFlyW, 168) << version;
      EXPECT_EQ(s.heroCharaFlyH, 172) << version;
      EXPECT_EQ(s.otherCharaFlyW, 264) << version;
      EXPECT_EQ(s.otherCharaFlyH, 268) << version;
      EXPECT_EQ(s.heroCharaBottom + s.heroCharaFlyBottom + s.otherCharaBottom + s.otherCharaFlyBottom, 0);
    } else {
      EXPECT_EQ(s.heroCharaFlyW, 176) << version;
      EXPECT_EQ(s.otherCharaFlyBottom, 300) << version;
    }
    EXPECT_EQ(s.musicLoops, version < 166 ? 1 : 108) << version;
    EXPECT_EQ(s.showStatusBar, version < 183 ? 1 : 128) << version;
    EXPECT_EQ(s.resultWithoutRankings, version < 184 ? 0 : 132) << version;
    EXPECT_EQ(s.keepMusic, version < 199 ? 0 : 112) << version;
    // The body sizes enter the file with version 200. Older stages get these fixed values, none of
    // which is an offset.
    if (version < 200) {
      EXPECT_EQ(s.heroBodyW, 16) << version;
      EXPECT_EQ(s.heroBodyH, 24) << version;
      EXPECT_EQ(s.heroBodyFlyH, 16) << version;
      EXPECT_EQ(s.heroBodyColour, 5) << version;
      EXPECT_EQ(s.otherBodyH, 30) << version;
      EXPECT_EQ(s.otherBodyFlyH, 30) << version;
      EXPECT_EQ(s.otherBodyFlyBottom, 1) << version;
    }
    EXPECT_EQ(s.showSecondBanner, version < 225 ? 0 : 140) << version;
    // Below version 181 only the first three switches are kept and two zeros follow, so the stored
    // 1 in fifth place is lost.
    const std::vector<int32_t> rankings =
        version < 181 ? std::vector<int32_t>{1, 0, 1, 0, 0} : std::vector<int32_t>{1, 0, 1, 0, 1};
    EXPECT_EQ(s.rankingSwitches, rankings) << version;
  }
}

// Below version 181 the result is three stored values and two zeros, whether the file held three
// or seven. From 181 on the list is loaded at its stored length, even if that is not five.
TEST_F(StageDataTest, OldRankingSwitchListsBecomeFiveLong) {
  struct Case {
    DataVersion version;
    std::vector<int32_t> stored, loaded;
  } cases[] = {{180, {7, 8, 9}, {7, 8, 9, 0, 0}},
               {180, {7, 8, 9, 6, 5, 4, 3}, {7, 8, 9, 0, 0}},
               {181, {7, 8, 9}, {7, 8, 9}},
               {693, {7, 8, 9, 6, 5, 4, 3}, {7, 8, 9, 6, 5, 4, 3}}};
  for (const Case& c : cases) {
    StageFile f;
    f.version = c.version;
    f.rankings = c.stored;
    folder_.WriteFile("r.stg4_000", f.Build());
    StageData s;
    ASSERT_EQ(s.LoadFile("r.stg4_000"), 1);
    EXPECT_EQ(s.rankingSwitches, c.loaded) << c.version;
  }
}

// In this version the second stored value is leftMargin, where a current file has right. The
// values of group 4 are 40 to 44, and the members the file lacks keep what the stage had before.
TEST_F(StageDataTest, GroupsOfVersion124HaveFiveMembers) {
  StageFile f;
  f.version = 124;
  f.marker = false;
  f.groupMembers = 5;
  folder_.WriteFile("g.stg4_000", f.Build());
  StageData s;
  ASSERT_EQ(s.LoadFile("g.stg4_000"), 1) << log_.Text();
  EXPECT_EQ(s.groups[4].left, 40);
  EXPECT_EQ(s.groups[4].leftMargin, 41);
  EXPECT_EQ(s.groups[4].bottomMargin, 44);
  EXPECT_EQ(s.groups[4].right, 1);  // kept from before the load
  EXPECT_EQ(s.groups[4].top, 1);
  EXPECT_EQ(s.groups[0].bottom, 0);
}

TEST_F(StageDataTest, OldBackgroundLayersReadTheirOwnMemberLists) {
  StageFile v60;
  v60.version = 60;
  v60.marker = false;
  v60.groupMembers = 5;
  // The list count 1 is followed by a record of five number members, 1, 9, 1, 77 and 78, and one
  // string.
  v60.backgrounds = Le32(1) + Le32(5) + Le32(1) + Le32(9) + Le32(1) + Le32(77) + Le32(78) + Le32(1) + Str("p60");
  // Copying v60 keeps the missing marker and the five group members, which hold for version 61 as
  // well.
  StageFile v61 = v60;
  v61.version = 61;
  // Here the record has nine number members, and the first 9 is that count, while the second is
  // the fill colour. Two of the nine are doubles.
  v61.backgrounds = Le32(1) + Le32(9) + Le32(1) + Le32(9) + Le32(1) + F64(0.3) + F64(0.7) + Le32(1) + Le32(0) +
                    Le32(55) + Le32(56) + Le32(1) + Str("p61");
  for (const StageFile* f : {&v60, &v61}) {
    folder_.WriteFile("bg.stg4_000", f->Build());
    StageData s;
    ASSERT_EQ(s.LoadFile("bg.stg4_000"), 1) << f->version << log_.Text();
    ASSERT_EQ(s.backgrounds.size(), 1u);
    const BackgroundLayer& l = s.backgrounds[0];
    EXPECT_EQ(l.shown, 1);
    EXPECT_EQ(l.colourFill, 1);
    EXPECT_EQ(l.fillColour, 9);
    EXPECT_EQ(l.front, 1);
    // Version 60 stores no factors, so both keep the default 0.1.
    EXPECT_DOUBLE_EQ(l.factorX, f->version == 60 ? 0.1 : 0.3);
    EXPECT_DOUBLE_EQ(l.factorY, f->version == 60 ? 0.1 : 0.7);
    EXPECT_EQ(l.autoScrollX, f->version == 60 ? 0 : 1);
    EXPECT_DOUBLE_EQ(l.positionX, 0.0);
    EXPECT_EQ(l.pictureFile, f->version == 60 ? "p60" : "p61");
  }
}

// In these cases levels 1 and 10 give as many sub-steps as the level and a limit of 6 per
// sub-step, while 11 to 19 give the level minus 10 and a limit of 60 per frame. Level 15 thus has
// 5 sub-steps of 60 / 5 = 12. The falling threshold is 8 times the sub-steps.
TEST_F(StageDataTest, HitCheckLevelDerivesTheSubSteps) {
  struct Case {
    int32_t level;
    int32_t subSteps;
    double perFrame, perSubStep;
    int32_t falling;
  } cases[] = {{10, 10, 60.0, 6.0, 80}, {15, 5, 60.0, 12.0, 40}, {1, 1, 6.0, 6.0, 8},
               {11, 1, 60.0, 60.0, 8},  {19, 9, 60.0, 60.0 / 9, 72},
               // Outside the editor's 1..19: played as the nearest of them, stored as given.
               {20, 9, 60.0, 60.0 / 9, 72}, {5000, 9, 60.0, 60.0 / 9, 72}, {0, 1, 6.0, 6.0, 8},
               {-7, 1, 6.0, 6.0, 8}};
  for (const Case& c : cases) {
    StageData s;
    // Gravity has to be set first, because the gravity per sub-step is worked out from it: at
    // level 15 it is 0.4 / 25 = 0.016.
    s.gravity = 0.4;
    s.ApplyHitCheckLevel(c.level);
    EXPECT_EQ(s.hitCheckLevel, c.level);
    EXPECT_EQ(s.subSteps, c.subSteps) << c.level;
    EXPECT_DOUBLE_EQ(s.subStepsD, c.subSteps) << c.level;
    EXPECT_EQ(s.subStepsPerTenth, 6 * c.subSteps) << c.level;
    EXPECT_DOUBLE_EQ(s.subStepsSquared, c.subSteps * c.subSteps) << c.level;
    EXPECT_DOUBLE_EQ(s.terminalSpeedPerFrame, c.perFrame) << c.level;
    EXPECT_DOUBLE_EQ(s.terminalSpeedPerSubStep, c.perSubStep) << c.level;
    EXPECT_EQ(s.fallingThreshold, c.falling) << c.level;
    EXPECT_DOUBLE_EQ(s.gravityPerSubStep, 0.4 / (c.subSteps * c.subSteps)) << c.level;
  }
}

TEST_F(StageDataTest, NormalizeRepairsSettings) {
  struct Case {
    int32_t width, firstColumn, level, music;
    int32_t wantColumn, wantLevel, wantMusic;
  } cases[] = {
      {25, 9, 10, 1, 5, 10, 1},    // first column at most width - 20
      {10, 3, 10, 2, 0, 10, 0},    // music index equal to the Bgm table size
      {100, 3, 0, -1, 3, 0, 0},    // level 0 is kept (played as 1); negative music
      {100, -4, 40, 0, -4, 40, 0},
  };
  // The music cases rely on this size: index 1 is the last valid one and 2 is reset to 0.
  ASSERT_EQ(ProjectDatabase.Bgm.size(), 2u);
  for (const Case& c : cases) {
    StageData s;
    s.width = c.width;
    s.scrollFirstColumn = c.firstColumn;
    s.hitCheckLevel = c.level;
    s.music = c.music;
    s.Normalize();
    // The column is also held at 0 or above, so the last case, with -4 on both sides of the table,
    // expects 0.
    EXPECT_EQ(s.scrollFirstColumn, std::max(0, c.wantColumn)) << c.width;
    EXPECT_EQ(s.hitCheckLevel, c.wantLevel) << c.level;
    EXPECT_GT(s.subSteps, 0) << c.level;
    EXPECT_EQ(s.music, c.wantMusic) << c.music;
  }
}

TEST_F(StageDataTest, AHitCheckLevelOutsideTheEditorsRangeSurvivesALoadAndASave) {
  const struct {
    int32_t level, subSteps;
  } cases[] = {{25, 9}, {0, 1}, {-3, 1}, {1000, 9}, {INT32_MAX, 9}, {INT32_MIN, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    std::string bytes = StageFile().Build();
    // Position 96 is the hit-check level: 8 bytes of version and count, 20 integers of 4 bytes and
    // the 8 bytes of gravity come before it. The derived members in the file still belong to level
    // 15, so the sub-steps checked below must come from the level.
    bytes.replace(96, 4, Le32(c.level));
    folder_.WriteFile("level.stg4_001", bytes);
    StageData s;
    ASSERT_EQ(s.LoadFile("level.stg4_001"), 1) << log_.Text();
    EXPECT_EQ(s.hitCheckLevel, c.level);
    EXPECT_EQ(s.subSteps, c.subSteps);
    ASSERT_EQ(s.SaveFile("saved.stg4_001"), 1);
    EXPECT_EQ(folder_.ReadFile("saved.stg4_001").substr(96, 4), Le32(c.level));
  }
}

// Entry 0 loses its name, picture, hit exception and inherit flags but keeps its tile position, so
// the reset is not a full replacement. Entry 1 is loaded as stored.
TEST_F(StageDataTest, PaletteEntryZeroIsResetOnLoad) {
  BlockDefinition zero;
  zero.name = "x";
  zero.graphicNumber = 5;
  zero.hitKind = 0;
  zero.tileX = 3;
  zero.inheritFlags.assign(11, 1);
  BlockDefinition one;
  one.graphicNumber = 6;
  StageFile f;
  f.palette = Le32(2) + SavedBytes(zero) + SavedBytes(one) + Le32(0) + Le32(0);
  folder_.WriteFile("p.stg4_000", f.Build());
  StageData s;
  ASSERT_EQ(s.LoadFile("p.stg4_000"), 1) << log_.Text();
  ASSERT_EQ(s.paletteBlocks.size(), 2u);
  EXPECT_EQ(s.paletteBlocks[0].name, "");
  EXPECT_EQ(s.paletteBlocks[0].graphicNumber, 0);
  EXPECT_EQ(s.paletteBlocks[0].hitException, -1);
  EXPECT_EQ(s.paletteBlocks[0].tileX, 3);
  EXPECT_EQ(s.paletteBlocks[0].inheritFlags, std::vector<uint8_t>(11, 0));
  EXPECT_EQ(s.paletteBlocks[1].graphicNumber, 6);
}

TEST_F(StageDataTest, PlacedObjectsInheritFromTheStageBeingRead) {
  BlockDefinition entry;
  entry.graphicNumber = 21;
  BlockDefinition placed;
  placed.paletteKind = 2;
  placed.paletteIndex = 1;
  placed.inheritFlags[2] = 1;  // the picture group
  placed.tileX = 8;
  StageData keepLink;  // writing the fixture checks the link against a stage palette of two
  keepLink.paletteBlocks.resize(2);
  std::string placedBytes;
  {
    // The global lists point at keepLink only while the fixture is written and are put back at
    // once, since the last check compares them with the working stage.
    const PaletteLists saved = StagePaletteLists();
    StagePaletteLists().blocks = &keepLink.paletteBlocks;
    placedBytes = SavedBytes(placed);
    StagePaletteLists() = saved;
  }
  StageFile f;
  f.palette = Le32(2) + SavedBytes(entry) + SavedBytes(entry) + Le32(0) + Le32(0);
  f.placed = Le32(1) + Le32(0) + placedBytes + Le32(0) + Le32(0);
  folder_.WriteFile("i.stg4_000", f.Build());
  StageData s;  // not the working stage, whose palette has one entry
  ASSERT_EQ(s.LoadFile("i.stg4_000"), 1) << log_.Text();
  ASSERT_EQ(s.placedBlocks.size(), 1u);
  // The placed block was never given 21 itself; the number can only come from entry 1 of the
  // palette in the same file.
  EXPECT_EQ(s.placedBlocks[0].graphicNumber, 21);
  EXPECT_EQ(s.placedBlocks[0].paletteKind, 2);
  EXPECT_EQ(s.placedBlocks[0].tileX, 8);
  EXPECT_EQ(StagePaletteLists().blocks, &CurrentStage.paletteBlocks);
}

// Each file must be refused as a whole. The stage keeps its own name and default width, although
// some of the files break off long after the name and width 100 have been read.
TEST_F(StageDataTest, DamagedStageFileFailsAndLeavesTheStageUnchanged) {
  ExpectReportLine("data\\stg4\\bad.stg4_000 が壊れています");
  StageFile good;
  const std::string bytes = good.Build();
  StageFile negative = good;
  negative.texts = Le32(-2);
  StageFile huge = good;
  huge.placed = Le32(0) + Le32(0x7fffffff) + Le32(0);
  // The cuts fall inside the version word, between two members, inside the length of the stage
  // name, inside the fourth group and one byte before the end of the marker. The last two files
  // are complete but hold impossible counts, -2 texts and 0x7fffffff characters.
  std::vector<std::string> files = {bytes.substr(0, 3),  bytes.substr(0, 100), bytes.substr(0, 430),
                                    bytes.substr(0, 600), bytes.substr(0, bytes.size() - 1), negative.Build(),
                                    huge.Build()};
  for (size_t i = 0; i < files.size(); ++i) {
    // Written with forward slashes and loaded with backslashes: both name the same file in the
    // test folder.
    folder_.WriteFile("data/stg4/bad.stg4_000", files[i]);
    StageData s;
    s.stageName = "before";
    EXPECT_EQ(s.LoadFile("data\\stg4\\bad.stg4_000"), 0) << i;
    EXPECT_EQ(s.stageName, "before") << i;
    EXPECT_EQ(s.width, 0) << i;
    EXPECT_EQ(s.backgrounds.size(), 1u) << i;
    EXPECT_EQ(s.rankingSwitches.size(), 5u) << i;
  }
  EXPECT_TRUE(log_.Contains("bad.stg4_000")) << log_.Text();
}

// Both sides get placed objects so that each direction is checked: the target's two blocks stay,
// and the source's four items do not come along.
TEST_F(StageDataTest, SettingsCopyLeavesPaletteAndPlacedObjects) {
  StageData from, to;
  from.width = 44;
  from.stageName = "from";
  from.autoScrollXSpeed = 12;
  from.backgrounds.resize(3);
  from.rankingSwitches = {0, 0};
  from.groups[1].top = 9;
  from.placedItems.resize(4);
  to.placedBlocks.resize(2);
  to.CopySettingsFrom(from);
  EXPECT_EQ(to.width, 44);
  EXPECT_EQ(to.stageName, "from");
  EXPECT_EQ(to.autoScrollXSpeed, 12);
  EXPECT_EQ(to.backgrounds.size(), 3u);
  EXPECT_EQ(to.rankingSwitches, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(to.groups[1].top, 9);
  EXPECT_EQ(to.placedBlocks.size(), 2u);
  EXPECT_TRUE(to.placedItems.empty());
}

// The replay combines two stages: settings and texts from the original, placed objects from the
// current one. The speed of 99 must therefore not reach the saved bytes.
TEST_F(StageDataTest, ReplayStageTakesItsSettingsFromTheOriginal) {
  StageData original, current;
  original.autoScrollXSpeed = 3;
  original.texts.resize(1);
  current.autoScrollXSpeed = 99;  // changed by a flow during the run
  current.placedItems.resize(2);
  RecordFile* file = OpenRecordBufferForWrite();
  current.SaveStageForReplay(*file, original);
  // The bytes are copied because the file is closed before they are read back.
  std::vector<unsigned char> bytes = file->Contents();
  CloseRecordFile(file);
  RecordFile* in = OpenRecordBufferForRead(bytes, "replay");
  StageData loaded;
  loaded.Load(*in);
  EXPECT_FALSE(in->Damaged());
  CloseRecordFile(in);
  EXPECT_EQ(loaded.autoScrollXSpeed, 3);
  EXPECT_EQ(loaded.texts.size(), 1u);
  EXPECT_EQ(loaded.placedItems.size(), 2u);
  int32_t last;
  std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
  EXPECT_EQ(last, StageEndMarker);
}

TEST_F(StageDataTest, DamagedCopiesNeverCrashAndFailedLoadsChangeNothing) {
  AllowReportLine(" が壊れています");
  StageData written;
  written.width = 40;
  written.height = 20;
  written.placedCharacters.resize(2);
  written.placedCharacters[1].paletteKind = 2;
  written.placedCharacters[1].paletteIndex = 1;
  written.placedBlocks.resize(3);
  written.backgrounds.resize(2);
  written.texts.resize(1);
  ASSERT_EQ(written.SaveFile("seed.stg4_000"), 1);
  const std::string seed = folder_.ReadFile("seed.stg4_000");
  // The fixed seed produces the same series of damaged copies on each run, so a reported copy
  // number can be reproduced.
  std::mt19937 rng(13);
  // One stage serves all copies, so a failed load is compared with whatever the last successful
  // one left, not just with a default stage.
  StageData stage;
  for (int i = 0; i < kMutations; ++i) {
    if (LoadMutatedCopy(folder_, "m.stg4_000", seed, rng, stage, i)) {
      // A damaged file may still load. Even then there must be at least one sub-step and two
      // palette blocks, whatever numbers the file held.
      ASSERT_GE(stage.subSteps, 1) << i;
      ASSERT_GE(stage.paletteBlocks.size(), 2u) << i;
    }
  }
}

}  // namespace
