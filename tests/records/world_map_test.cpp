/*
 * Checks how a world map record is sized, loaded, repaired and saved. The helpers build a binary
 * map file in memory from nested length-prefixed blocks. A test changes a field or two, writes the
 * bytes into the fixture's game folder, loads them into a record and compares the members. Loads
 * either succeed, sometimes after repairs to the start position, pitch, grid or node list, or
 * return 0 and leave the record as it was. The grid rule behind many of the numbers is that a row
 * takes a power-of-two pitch, so the cell count is height times pitch, not height times width.
 */
#include "records/world_map.h"

#include <gtest/gtest.h>

#include <random>

#include "records/record_mutation.h"
#include "support/test_support.h"

namespace {

// The stored length counts the closing zero byte, so "wall" becomes the number 5, four letters and
// a zero.
std::string Str(const std::string& s) {
  if (s.empty()) return Le32(1);
  return Le32(static_cast<int32_t>(s.size() + 1)) + s + std::string(1, '\0');
}

// The defaults agree with each other and need no repair: width 3 fits pitch 4, which is 1 shifted
// left by 2, and 2 rows of 4 make the 8 cells. A test that changes one of them should check
// whether the others still fit.
struct MapFile {
  int32_t version = 693;
  int32_t width = 3, height = 2, pitch = 4, shift = 2, startX = 1, startY = 1;
  int32_t cellCount = 8;
  int32_t cellsWritten = -1;  // cells actually written; -1: as many as the count says
  std::vector<std::string> nodes;
  std::string Build() const {
    std::string b = Le32(version);
    // The leading 8 counts the numbers in this block: the six fields, then 7 and 1, which load as
    // backgroundColour and backgroundShown.
    b += Le32(8) + Le32(width) + Le32(height) + Le32(pitch) + Le32(shift) + Le32(startX) + Le32(startY) +
         Le32(7) + Le32(1);
    b += Le32(2) + Str("Map") + Str("bg.bmp");
    // One chip kind, made of a block of three numbers (11, 1, 4) and a block of two strings. Each
    // block starts with its own count.
    b += Le32(1) + Le32(3) + Le32(11) + Le32(1) + Le32(4) + Le32(2) + Str("t") + Str("wall");
    b += Le32(cellCount);
    // Each cell holds its own index, so a shifted or lost cell shows up in the loaded grid.
    for (int32_t i = 0; i < (cellsWritten < 0 ? cellCount : cellsWritten); ++i) b += Le32(i);
    b += Le32(static_cast<int32_t>(nodes.size()));
    for (const std::string& n : nodes) b += n;
    // Zero second nodes. A loaded map therefore ends with secondNodes empty, although a new record
    // starts with one.
    b += Le32(0);
    return b;
  }
};

// Two numbers, one string, then the entry list. The count is passed separately and must match the
// number of entries packed into the text, or the reader loses its place.
std::string Node(int32_t col, int32_t row, const std::string& name, const std::string& entries, int32_t count) {
  return Le32(2) + Le32(col) + Le32(row) + Le32(1) + Str(name) + Le32(count) + entries;
}

// Members get consecutive values, so a field read from the wrong position has a visibly wrong
// number. Entry(11, 20) writes 20 to 30.
std::string Entry(int32_t members, int32_t firstValue) {
  std::string b = Le32(members);
  for (int32_t i = 0; i < members; ++i) b += Le32(firstValue + i);
  return b + Le32(2) + Str("cap") + Str("data\\stg4\\s1.stg4");
}

constexpr int kMutations = 300;

class WorldMapTest : public ::testing::Test {
 protected:
  // Matches the default version in MapFile, which the byte-for-byte comparison after saving relies
  // on.
  void SetUp() override { WriteVersion = 693; }
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

TEST_F(WorldMapTest, DefaultMap) {
  WorldMapRecord map;
  EXPECT_EQ(map.width, 20);
  EXPECT_EQ(map.height, 15);
  EXPECT_EQ(map.pitch, 32);
  EXPECT_EQ(map.pitchShift, 5);
  // 15 rows of pitch 32 give 480 cells, although only 20 in each row belong to the map.
  EXPECT_EQ(map.cells, std::vector<int32_t>(480, 0));
  EXPECT_TRUE(map.nodes.empty());
  EXPECT_EQ(map.startX, 9);
  EXPECT_EQ(map.startY, 7);
  EXPECT_EQ(map.backgroundColour, 16);
  EXPECT_EQ(map.name, "ワールド");
  ASSERT_EQ(map.chipKinds.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(map.chipKinds[i].pictureIndex, i);
    EXPECT_EQ(map.chipKinds[i].impassable, i < 5 ? 1 : 0);
    EXPECT_EQ(map.chipKinds[i].name, i < 5 ? "通行不可" : "通行可");
  }
  ASSERT_EQ(map.secondNodes.size(), 1u);
  EXPECT_EQ(map.secondNodes[0].name, "デフォルト");
  EXPECT_EQ(map.secondNodes[0].entries.size(), 1u);
}

TEST_F(WorldMapTest, SetSizeDerivesPitchFromWidth) {
  // The pitch is the smallest power of two that holds the width: 33 needs 64 (shift 6), while 32
  // fits exactly and stays 32 (shift 5). Width 1 gives pitch 1 and shift 0.
  struct Case {
    int32_t width, height, pitch, shift;
  } cases[] = {{33, 10, 64, 6}, {32, 10, 32, 5}, {20, 15, 32, 5}, {1, 1, 1, 0}, {2, 3, 2, 1}, {3, 3, 4, 2}};
  for (const Case& c : cases) {
    WorldMapRecord map;
    ASSERT_EQ(map.SetSize(c.width, c.height), 1);
    EXPECT_EQ(map.pitch, c.pitch) << c.width;
    EXPECT_EQ(map.pitchShift, c.shift) << c.width;
    EXPECT_EQ(map.cells.size(), static_cast<size_t>(c.height * c.pitch)) << c.width;
  }
}

TEST_F(WorldMapTest, SetSizeRefusesZeroAndKeepsCellsWhenResizing) {
  WorldMapRecord map;
  // Columns stay below 100, so 100 * y + x is different for each cell and names the place it came
  // from.
  for (int32_t y = 0; y < 15; ++y)
    for (int32_t x = 0; x < 20; ++x) map.cells[map.CellIndex(x, y)] = 100 * y + x;
  EXPECT_EQ(map.SetSize(0, 5), 0);
  EXPECT_EQ(map.SetSize(5, 0), 0);
  EXPECT_EQ(map.width, 20);
  EXPECT_EQ(map.cells.size(), 480u);

  // Works on a copy so that the original is still 20 by 15 for the growing case. Shrinking takes
  // the pitch from 32 to 16, so rows have to be moved, not just cut off at the end.
  WorldMapRecord shrunk = map;
  ASSERT_EQ(shrunk.SetSize(10, 10), 1);
  EXPECT_EQ(shrunk.pitch, 16);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(shrunk.cells[shrunk.CellIndex(x, y)], 100 * y + x);

  // Growing takes the pitch from 32 to 64. Old cells keep their coordinates and the added columns
  // and rows read 0.
  ASSERT_EQ(map.SetSize(40, 20), 1);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x)
      EXPECT_EQ(map.cells[map.CellIndex(x, y)], (x < 20 && y < 15) ? 100 * y + x : 0) << x << "," << y;
}

TEST_F(WorldMapTest, LoadsFileByteByByteAndSavesItBack) {
  MapFile f;
  f.nodes = {Node(1, 1, "A", Entry(11, 20), 1), Node(2, 0, "B", "", 0)};
  folder_.WriteFile("WorldMap.dat", f.Build());
  WorldMapRecord map;
  ASSERT_EQ(map.LoadFile("WorldMap.dat"), 1);
  EXPECT_EQ(map.width, 3);
  EXPECT_EQ(map.height, 2);
  EXPECT_EQ(map.pitch, 4);
  EXPECT_EQ(map.backgroundColour, 7);
  EXPECT_EQ(map.backgroundShown, 1);
  EXPECT_EQ(map.name, "Map");
  EXPECT_EQ(map.backgroundFile, "bg.bmp");
  ASSERT_EQ(map.chipKinds.size(), 1u);
  EXPECT_EQ(map.chipKinds[0].unusedValue, 11);
  EXPECT_EQ(map.chipKinds[0].impassable, 1);
  EXPECT_EQ(map.chipKinds[0].pictureIndex, 4);
  EXPECT_EQ(map.chipKinds[0].unusedText, "t");
  EXPECT_EQ(map.chipKinds[0].name, "wall");
  EXPECT_EQ(map.cells, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(map.nodes.size(), 2u);
  ASSERT_EQ(map.nodes[0].entries.size(), 1u);
  // The entry was written as 20 to 30, so the expected values below also spell out the order of
  // the members in the file.
  const WorldMapEntry& e = map.nodes[0].entries[0];
  EXPECT_EQ(e.kind, 20);
  EXPECT_EQ(e.markerRow, 21);
  EXPECT_EQ(e.clearSwitch, 22);
  EXPECT_EQ(e.passFlag, 23);
  EXPECT_EQ(e.replayable, 24);
  EXPECT_EQ(e.afterClearing, 25);
  EXPECT_EQ(e.requiredSwitch, 26);
  EXPECT_EQ(e.variableNumber, 27);
  EXPECT_EQ(e.comparisonValue, 28);
  EXPECT_EQ(e.comparisonOperator, 29);
  EXPECT_EQ(e.requiredBestTotal, 30);
  EXPECT_EQ(e.caption, "cap");
  EXPECT_EQ(e.stageFile, "data\\stg4\\s1.stg4");
  EXPECT_TRUE(map.nodes[1].entries.empty());
  EXPECT_TRUE(map.secondNodes.empty());

  ASSERT_EQ(map.SaveFile("Out.dat"), 1);
  EXPECT_EQ(folder_.ReadFile("Out.dat"), f.Build());
}

TEST_F(WorldMapTest, ValidationClampsStartAndDropsNodesOutsideTheMap) {
  MapFile f;
  // With width 3 and height 2 the start is clamped into the map: 25 becomes 2 and -3 becomes 0.
  f.startX = 25;
  f.startY = -3;
  // Column 3 and row 2 are each one past the last valid value, so those two nodes go. The node at
  // column -1 stays, and so do both nodes at (1, 1), which leaves three in their file order.
  f.nodes = {Node(3, 0, "east of the map", "", 0), Node(1, 1, "A", "", 0), Node(0, 2, "south", "", 0),
             Node(-1, 0, "west", "", 0), Node(1, 1, "A again", "", 0)};
  folder_.WriteFile("WorldMap.dat", f.Build());
  WorldMapRecord map;
  ASSERT_EQ(map.LoadFile("WorldMap.dat"), 1);
  EXPECT_EQ(map.startX, 2);
  EXPECT_EQ(map.startY, 0);
  ASSERT_EQ(map.nodes.size(), 3u);
  EXPECT_EQ(map.nodes[0].name, "A");
  EXPECT_EQ(map.nodes[1].name, "west");
  // Where two nodes share a position, the lookup returns the earlier one.
  EXPECT_EQ(map.FindNodeAt(1, 1), &map.nodes[0]);
  EXPECT_EQ(map.FindNodeAt(2, 1), nullptr);
}

TEST_F(WorldMapTest, EntriesOfVersion208HaveNoRequiredBestTotal) {
  ExpectReportLine("WorldMap.dat が壊れています");
  MapFile f;
  f.version = 208;
  // Ten members starting at 1 make the tenth, comparisonOperator, 10. The eleventh is absent from
  // the file and loads as 0.
  f.nodes = {Node(0, 0, "A", Entry(10, 1), 1)};
  folder_.WriteFile("WorldMap.dat", f.Build());
  WorldMapRecord map;
  ASSERT_EQ(map.LoadFile("WorldMap.dat"), 1);
  const WorldMapEntry& e = map.nodes.at(0).entries.at(0);
  EXPECT_EQ(e.comparisonOperator, 10);
  EXPECT_EQ(e.requiredBestTotal, 0);
  EXPECT_EQ(e.stageFile, "data\\stg4\\s1.stg4");

  // The member is not part of a version-208 entry, so a file that claims it is damaged.
  f.nodes = {Node(0, 0, "A", Entry(11, 1), 1)};
  folder_.WriteFile("WorldMap.dat", f.Build());
  EXPECT_EQ(map.LoadFile("WorldMap.dat"), 0);
}

TEST_F(WorldMapTest, RepairsAPitchThatCannotHoldARowAndAShortGrid) {
  MapFile f;
  // Pitch 0 cannot hold a row of 3, so pitch and shift are derived again from the width as 4 and
  // 2. The grid then needs 2 * 4 = 8 cells, and the five that were written are followed by three
  // zeros.
  f.pitch = 0;
  f.shift = 40;
  f.cellCount = 5;
  folder_.WriteFile("WorldMap.dat", f.Build());
  WorldMapRecord map;
  ASSERT_EQ(map.LoadFile("WorldMap.dat"), 1);
  EXPECT_EQ(map.pitch, 4);
  EXPECT_EQ(map.pitchShift, 2);
  EXPECT_EQ(map.cells, (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 0, 0}));
}

TEST_F(WorldMapTest, DamagedFileFailsIsReportedAndLeavesTheMapUnchanged) {
  ExpectReportLine("data\\WorldMap.dat が壊れています");
  MapFile good;
  good.nodes = {Node(1, 1, "A", Entry(11, 20), 1)};
  const std::string bytes = good.Build();
  std::vector<std::pair<std::string, std::string>> cases;
  // The cuts fall at different depths, from inside the version number to one byte before the end,
  // so a missing final byte must fail the load too.
  for (size_t cut : {size_t{2}, size_t{20}, size_t{60}, bytes.size() / 2, bytes.size() - 1})
    cases.push_back({"cut at " + std::to_string(cut), bytes.substr(0, cut)});
  MapFile zeroWidth = good;
  zeroWidth.width = 0;
  cases.push_back({"zero width", zeroWidth.Build()});
  MapFile hugeMap = good;
  // 2^20 times 2^20 is 2^40 cells, more than a 32-bit product can hold.
  hugeMap.width = 1 << 20;
  hugeMap.height = 1 << 20;
  cases.push_back({"huge map", hugeMap.Build()});
  MapFile hugeGrid = good;
  hugeGrid.cellCount = 0x7fffffff;
  // Only eight cells are written whatever the count claims. Otherwise Build would try to write
  // 2^31 - 1 of them.
  hugeGrid.cellsWritten = 8;
  cases.push_back({"huge cell count", hugeGrid.Build()});
  MapFile negativeGrid = good;
  negativeGrid.cellCount = -1;
  negativeGrid.cellsWritten = 8;
  cases.push_back({"negative cell count", negativeGrid.Build()});

  for (const auto& [what, file] : cases) {
    // The folder is given a forward slash and the loader a backslash. The report line carries the
    // path as the loader received it.
    folder_.WriteFile("data/WorldMap.dat", file);
    WorldMapRecord map;
    // Differs from the default of 9, so a record reset to its defaults would not pass for an
    // unchanged one.
    map.startX = 4;
    EXPECT_EQ(map.LoadFile("data\\WorldMap.dat"), 0) << what;
    EXPECT_EQ(map.width, 20) << what;
    EXPECT_EQ(map.startX, 4) << what;
    EXPECT_EQ(map.cells.size(), 480u) << what;
    EXPECT_EQ(map.chipKinds.size(), 10u) << what;
  }
  EXPECT_TRUE(log_.Contains("data\\WorldMap.dat")) << log_.Text();
}

TEST_F(WorldMapTest, DamagedCopiesNeverCrashAndFailedLoadsChangeNothing) {
  AllowReportLine(" が壊れています");
  MapFile f;
  f.nodes = {Node(1, 1, "A", Entry(11, 20), 1), Node(2, 0, "B", Entry(11, 5), 1)};
  const std::string seed = f.Build();
  // A fixed seed repeats the same random sequence on each run, so the round number in a failure
  // message can be reproduced.
  std::mt19937 rng(7);
  WorldMapRecord map;
  for (int i = 0; i < kMutations; ++i) {
    if (LoadMutatedCopy(folder_, "m.dat", seed, rng, map, i)) {
      // Whatever damage was accepted, the grid must still have exactly height rows of the pitch.
      // The cast comes before the shift so that the size is computed in size_t.
      ASSERT_EQ(map.cells.size(), static_cast<size_t>(map.height) << map.pitchShift) << i;
      ASSERT_GE(map.startX, 0) << i;
      ASSERT_LT(map.startX, map.width) << i;
    }
  }
}

}  // namespace
