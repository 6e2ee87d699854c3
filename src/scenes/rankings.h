// Rankings of a stage file: five tables of twenty entries (one per ranking category) in one
// ranking file per stage file and game kind, the insertion rule and the file path rule.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/record_base.h"

// Categories, in table order: 0 run score, 1 remaining time, 2 clear time (hundredths of a
// second, lower is better), 3 remaining HP, 4 remaining SP. Caption = message line 5 + index.
enum RankingCategory : int {
  RANKING_SCORE = 0,
  RANKING_TIME_LEFT = 1,
  RANKING_CLEAR_TIME = 2,
  RANKING_HP = 3,
  RANKING_SP = 4,
};
constexpr int kRankingCategoryCount = 5;
constexpr int kRankingTableEntries = 20;

class RankingEntry : public DataRecord {
 public:
  RankingEntry();
  RankingEntry(const RankingEntry& other);
  RankingEntry& operator=(const RankingEntry& other);
  void RegisterFields(DataVersion version) override;

  int32_t used = 0;  // 0: empty place
  std::string name;
  int32_t score = 0;  // the category value
};

class RankingTable : public DataRecord {
 public:
  RankingTable();
  RankingTable(const RankingTable& other);
  RankingTable& operator=(const RankingTable& other);
  void RegisterFields(DataVersion version) override;
  // A table stored without entries is damaged: every view reads entry 0.
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;
  // Flag cleared; exactly 20 cleared entries kept or added.
  void ResetEntries();

  std::vector<RankingEntry> entries;
  int32_t higherIsBetter = 0;
};

// The class of the global `RankingFile` (named apart so both can be spelled).
class RankingFileRecord : public RecordOf<RankingFileRecord> {
 public:
  RankingFileRecord();
  // Files of version 180 or older are brought to five tables; a newer file with another
  // table count is damaged.
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;
  // Five tables of 20 cleared entries; only the clear time ranks lower values first.
  void Reset();

  std::vector<RankingTable> tables;
};

extern RankingFileRecord RankingFile;

// Index where the value enters (after equal values), or -1 when it is not good enough.
int FindRankPosition(const RankingTable& table, int32_t value);
// Inserts a used entry at its place and drops the last one, so the table keeps its size.
void InsertRankEntry(RankingTable& table, const std::string& name, int32_t value);
// 1 with the path of the stage's ranking file for the game kind (story, challenge, free);
// 0 for a kind without rankings (replay).
int RankingFilePath(std::string& out, int gameKind, const std::string& stageName);
// 1 when loaded; otherwise the record is reset (a missing file shows empty tables) and 0.
int LoadRankingFile(RankingFileRecord& file, int gameKind, const std::string& stageName);
int SaveRankingFile(RankingFileRecord& file, int gameKind, const std::string& stageName);
int CountEqual(const std::vector<int32_t>& values, int32_t value);
