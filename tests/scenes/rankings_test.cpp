/*
 * Checks how a score or clear time finds its place in a ranking table, how tables go to and from
 * disk, and what a damaged or older file turns into. The byte-building helpers nest, entry inside
 * table inside file, and give input that does not depend on the saving code. File tests put those
 * bytes in a scoped game folder and load them into a RankingFileRecord, while the insertion tests
 * work mostly on tables built in memory.
 */
#include "scenes/rankings.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

// Four 32-bit words, then the name's length with its terminating zero counted, then the name and
// the zero: "abc" gives 16 + 4 + 4 = 24 bytes. An empty name has length 1 but no byte after it, so
// an unused entry takes 20.
std::string Entry(int used, int score, const std::string& name) {
  std::string s = Le32(2) + Le32(used) + Le32(score) + Le32(1);
  if (name.empty()) return s + Le32(1);
  return s + Le32(static_cast<int32_t>(name.size() + 1)) + name + std::string(1, '\0');
}

// A 16-byte header goes before the entries. The first usedEntries places get falling scores, 1000,
// 999 and so on; the others are written as unused.
std::string Table(int higher, int entries, int usedEntries = 0) {
  std::string s = Le32(1) + Le32(higher) + Le32(0) + Le32(entries);
  for (int i = 0; i < entries; ++i)
    s += i < usedEntries ? Entry(1, 1000 - i, "abc") : Entry(0, 0, "");
  return s;
}

std::string RankingFileBytes(int version, int tables, int entries) {
  std::string s = Le32(version) + Le32(0) + Le32(0) + Le32(tables);
  // Only the third table, the clear time, ranks low values first. The index wraps at 5 so that a
  // file of seven tables can be built too.
  static const int kHigher[5] = {1, 1, 0, 1, 1};
  for (int t = 0; t < tables; ++t) s += Table(kHigher[t % 5], entries, t == 0 ? 2 : 0);
  return s;
}

class RankingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteVersion = kCurrentDataVersion;
    folder.WriteFile("user_data/story/.keep", "");
    folder.WriteFile("user_data/challenge/.keep", "");
    folder.WriteFile("user_data/free/.keep", "");
  }
  ScopedGameFolder folder;
};

// Places the scores in the order given without sorting, so the list must already be in rank order.
// It must not be longer than the table's default entries, since the index is not checked.
RankingTable TableOf(int higher, std::initializer_list<int> scores) {
  RankingTable t;
  t.higherIsBetter = higher;
  int i = 0;
  for (int s : scores) {
    t.entries[i].used = 1;
    t.entries[i].score = s;
    ++i;
  }
  return t;
}

TEST_F(RankingsTest, RankPositions) {
  RankingTable full = TableOf(1, {});
  for (int i = 0; i < 20; ++i) {
    full.entries[i].used = 1;
    full.entries[i].score = 2000 - 50 * i;
  }
  // Lowers the last score from 1050 to 300, so that 300 and 301 test the two sides of the last
  // place.
  full.entries[19].score = 300;
  struct Case {
    const char* name;
    RankingTable table;
    int value, position;
  };
  const Case cases[] = {
      {"clear time: an equal value goes after", TableOf(0, {1200, 1500}), 1500, 2},
      {"clear time: a faster one goes first", TableOf(0, {1200, 1500}), 1100, 0},
      {"score: an empty table takes anything at 0", TableOf(1, {}), -5, 0},
      {"score: a full table refuses an equal last", full, 300, -1},
      {"score: one better than the last enters at 19", full, 301, 19},
      {"score: the best goes first", TableOf(1, {500, 400}), 600, 0},
      {"score: equal scores stay in order", TableOf(1, {500, 400}), 400, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(FindRankPosition(c.table, c.value), c.position) << c.name;
}

TEST_F(RankingsTest, InsertKeepsTheTableSize) {
  RankingTable t = TableOf(1, {});
  for (int i = 0; i < 20; ++i) {
    t.entries[i].used = 1;
    t.entries[i].score = 1000 - i;
    t.entries[i].name = "n" + std::to_string(i);
  }
  // 995 equals the score of n5, so the new entry goes in behind it at 6. The entries n6 to n18
  // move down one and n19 falls out.
  InsertRankEntry(t, "new", 995);
  ASSERT_EQ(t.entries.size(), 20u);
  EXPECT_EQ(t.entries[6].name, "new");
  EXPECT_EQ(t.entries[5].score, 995);
  EXPECT_EQ(t.entries[19].name, "n18") << "the old last entry is dropped";
  RankingTable before = t;
  InsertRankEntry(t, "low", 1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(t.entries[i].name, before.entries[i].name) << "not good enough";

  RankingTable big;
  // The size to keep is the table's own, 25 here, not the default 20.
  big.entries.resize(25);
  InsertRankEntry(big, "x", 7);
  EXPECT_EQ(big.entries.size(), 25u);
  EXPECT_EQ(big.entries[0].used, 1);
}

// The kind picks the folder. The stage name loses its directories but keeps its final dot, to
// which rkg is added, so "forest." with kind 0 becomes forest.rkg in the story folder.
TEST_F(RankingsTest, PathsByGameKind) {
  struct Case {
    int kind;
    const char* stage;
    int ok;
    const char* path;
  };
  const Case cases[] = {
      {1, "data\\stg4\\c01.", 1, "user_data\\challenge\\c01.rkg"},
      {0, "forest.", 1, "user_data\\story\\forest.rkg"},
      {2, "some\\where\\castle.", 1, "user_data\\free\\castle.rkg"},
      {3, "forest.", 0, ""},
      {-1, "forest.", 0, ""},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(RankingFilePath(path, c.kind, c.stage), c.ok) << c.stage;
    if (c.ok) {
      EXPECT_EQ(path, c.path);
    }
  }
  RankingFileRecord file;
  file.tables[0].entries[0].used = 1;
  EXPECT_EQ(LoadRankingFile(file, 3, "forest."), 0);
  EXPECT_EQ(file.tables[0].entries[0].used, 0) << "a replay has no ranking file: reset";
}

// Loading as kind 1 and saving as kind 2 writes a second file, so the comparison cannot pass by
// reading the input again.
TEST_F(RankingsTest, FileWrittenByteByByteLoadsAndSavesBackTheSame) {
  const std::string bytes = RankingFileBytes(693, 5, 20);
  folder.WriteFile("user_data/challenge/c01.rkg", bytes);
  RankingFileRecord file;
  ASSERT_EQ(LoadRankingFile(file, 1, "c01."), 1);
  ASSERT_EQ(file.tables.size(), 5u);
  EXPECT_EQ(file.tables[2].higherIsBetter, 0);
  EXPECT_EQ(file.tables[0].entries[1].score, 999);
  EXPECT_EQ(file.tables[0].entries[1].name, "abc");
  EXPECT_EQ(file.tables[1].entries[0].used, 0);
  ASSERT_EQ(SaveRankingFile(file, 2, "c01."), 1);
  EXPECT_EQ(folder.ReadFile("user_data/free/c01.rkg"), bytes);

  // Five full tables with three-character names.
  RankingFileRecord full;
  for (RankingTable& t : full.tables)
    for (RankingEntry& e : t.entries) {
      e.used = 1;
      e.name = "abc";
    }
  ASSERT_EQ(SaveRankingFile(full, 0, "forest."), 1);
  // A table takes 16 + 20 * 24 = 496 bytes, and five of them after the 16-byte file header make
  // 2496.
  EXPECT_EQ(folder.ReadFile("user_data/story/forest.rkg").size(), 2496u);
}

// Missing tables are added and surplus ones cut: version 150 with three gains tables 3 and 4,
// version 170 with seven loses two.
TEST_F(RankingsTest, OldFilesAreBroughtToFiveTables) {
  folder.WriteFile("user_data/story/old.rkg", RankingFileBytes(150, 3, 20));
  RankingFileRecord file;
  ASSERT_EQ(LoadRankingFile(file, 0, "old."), 1);
  ASSERT_EQ(file.tables.size(), 5u);
  EXPECT_EQ(file.tables[3].higherIsBetter, 1);
  EXPECT_EQ(file.tables[4].higherIsBetter, 1);
  EXPECT_EQ(file.tables[4].entries.size(), 20u);
  EXPECT_EQ(file.tables[0].entries[0].used, 1) << "stored tables keep their entries";

  folder.WriteFile("user_data/story/seven.rkg", RankingFileBytes(170, 7, 20));
  ASSERT_EQ(LoadRankingFile(file, 0, "seven."), 1);
  EXPECT_EQ(file.tables.size(), 5u);
}

TEST_F(RankingsTest, TableCountsAreKeptAsStored) {
  folder.WriteFile("user_data/story/big.rkg", RankingFileBytes(693, 5, 25));
  RankingFileRecord file;
  ASSERT_EQ(LoadRankingFile(file, 0, "big."), 1);
  EXPECT_EQ(file.tables[0].entries.size(), 25u);
  InsertRankEntry(file.tables[0], "new", 5000);
  EXPECT_EQ(file.tables[0].entries.size(), 25u);
}

TEST_F(RankingsTest, DamagedFilesResetTheRecordWithAReportLine) {
  ExpectReportLine("user_data\\free\\bad.rkg が壊れています");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Cutting 7 bytes from this leaves 13 of the last entry's 20, so the damage lies at the very end
  // of otherwise good data.
  const std::string good = RankingFileBytes(693, 5, 20);
  const Case cases[] = {
      {"four tables in a new file", RankingFileBytes(693, 4, 20)},
      {"no tables", RankingFileBytes(693, 0, 20)},
      {"a table without entries", RankingFileBytes(693, 5, 0)},
      {"a table count larger than the file", Le32(693) + Le32(0) + Le32(0) + Le32(100000000)},
      {"a negative entry count", Le32(693) + Le32(0) + Le32(0) + Le32(5) + Le32(1) + Le32(1) + Le32(0) + Le32(-3)},
      {"cut short", good.substr(0, good.size() - 7)},
  };
  for (const Case& c : cases) {
    ReportLogCapture log;
    folder.WriteFile("user_data/free/bad.rkg", c.bytes);
    RankingFileRecord file;
    // A used entry is set first, so that its disappearance proves the failed load reset the record
    // instead of leaving it alone.
    file.tables[0].entries[0].used = 1;
    EXPECT_EQ(LoadRankingFile(file, 2, "bad."), 0) << c.name;
    ASSERT_EQ(file.tables.size(), 5u) << c.name;
    EXPECT_EQ(file.tables[0].entries[0].used, 0) << c.name;
    EXPECT_EQ(file.tables[2].higherIsBetter, 0) << c.name;
    EXPECT_EQ(file.tables[0].higherIsBetter, 1) << c.name;
    EXPECT_TRUE(log.Contains("bad.rkg")) << c.name;
  }
  // A missing file is no error: empty tables and no line.
  ReportLogCapture log;
  RankingFileRecord file;
  EXPECT_EQ(LoadRankingFile(file, 2, "missing."), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RankingsTest, CountEqualCounts) {
  EXPECT_EQ(CountEqual({-1, 3, -1, -1, 0}, -1), 3);
  EXPECT_EQ(CountEqual({}, 0), 0);
}

}  // namespace
