/*
 * Holds the ranking tables of a stage file, finds and inserts new values, and loads and saves
 * them. The three record classes register their members by address with the record base and write
 * their nested lists themselves after those fields, reading them back in the same order. Insertion
 * relies on used entries standing first, best value on top, and keeps the table's length. Loading
 * replaces the whole record or resets it, so a failed load leaves no tables of an earlier stage.
 */
#include "scenes/rankings.h"

#include "records/project_paths.h"
#include "runtime/window_requests.h"
#include "runtime/checked_access.h"
#include "runtime/text_helpers.h"

RankingFileRecord RankingFile;

RankingEntry::RankingEntry() { RegisterFields(WriteVersion); }
// The field tables hold addresses of members, so a copy starts from an empty base and registers
// its own instead of taking over the other record's.
RankingEntry::RankingEntry(const RankingEntry& other)
    : DataRecord(), used(other.used), name(other.name), score(other.score) {
  RegisterFields(WriteVersion);
}
RankingEntry& RankingEntry::operator=(const RankingEntry& other) {
  if (this == &other) return *this;
  used = other.used;
  name = other.name;
  score = other.score;
  RegisterFields(WriteVersion);
  return *this;
}

void RankingEntry::RegisterFields(DataVersion) {
  // Registration runs again after each assignment; without clearing first, the fields would be
  // listed twice.
  ClearFieldTables();
  AddField(&used);
  AddField(&score);
  AddStringField(&name);
}

RankingTable::RankingTable() : entries(kRankingTableEntries) { RegisterFields(WriteVersion); }
RankingTable::RankingTable(const RankingTable& other)
    : DataRecord(), entries(other.entries), higherIsBetter(other.higherIsBetter) {
  RegisterFields(WriteVersion);
}
RankingTable& RankingTable::operator=(const RankingTable& other) {
  if (this == &other) return *this;
  entries = other.entries;
  higherIsBetter = other.higherIsBetter;
  RegisterFields(WriteVersion);
  return *this;
}

void RankingTable::RegisterFields(DataVersion) {
  ClearFieldTables();
  // entries is not registered as a field; Load and Save handle it as a list after the fields.
  AddField(&higherIsBetter);
}

void RankingTable::Load(RecordFile& file) {
  DataRecord::Load(file);
  if (file.Damaged()) return;
  if (!LoadRecordList(file, entries, RankingEntry())) return;
  if (entries.empty()) file.MarkDamaged("ranking table without entries");
}

void RankingTable::Save(RecordFile& file) {
  DataRecord::Save(file);
  SaveRecordList(file, entries);
}

void RankingTable::ResetEntries() {
  higherIsBetter = 0;
  entries.resize(kRankingTableEntries);
  for (RankingEntry& e : entries) e = RankingEntry();
}

RankingFileRecord::RankingFileRecord() { Reset(); }

void RankingFileRecord::Reset() {
  static constexpr int32_t kHigherIsBetter[kRankingCategoryCount] = {1, 1, 0, 1, 1};
  tables.assign(kRankingCategoryCount, RankingTable());
  for (int i = 0; i < kRankingCategoryCount; ++i) tables[i].higherIsBetter = kHigherIsBetter[i];
}

void RankingFileRecord::Load(RecordFile& file) {
  const DataVersion version = ReadVersion;
  DataRecord::Load(file);
  if (file.Damaged()) return;
  int32_t count = 0;
  // A table holds at least its member count, flag, string count and entry count.
  if (!file.ReadCount(count, 16)) return;
  tables.assign(static_cast<size_t>(count), RankingTable());
  for (RankingTable& table : tables) {
    table.Load(file);
    if (file.Damaged()) return;
  }
  // An older file with three tables gets two more of 20 cleared entries, and surplus tables are
  // cut off. ResetEntries clears the flag, so tables 3 and 4, HP and SP, are then set to rank
  // higher values first.
  if (version <= 180) {
    while (tables.size() < kRankingCategoryCount) {
      tables.emplace_back();
      tables.back().ResetEntries();
    }
    tables.resize(kRankingCategoryCount);
    tables[3].higherIsBetter = 1;
    tables[4].higherIsBetter = 1;
  } else if (tables.size() != kRankingCategoryCount) {
    // Every view and every run end reads the five tables by category.
    file.MarkDamaged("ranking file without five tables");
  }
}

void RankingFileRecord::Save(RecordFile& file) {
  DataRecord::Save(file);
  file.WriteInt32(static_cast<int32_t>(tables.size()));
  for (RankingTable& table : tables) table.Save(file);
}

// Stops at the first unused entry or the first one worse than the value. The comparison is strict,
// so an equal value goes behind the older ones: 700 entering 900, 700, 700, 500 gets index 3. A
// full table without a worse entry gives -1.
int FindRankPosition(const RankingTable& table, int32_t value) {
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const RankingEntry& e = table.entries[i];
    if (!e.used) return static_cast<int>(i);
    if (table.higherIsBetter ? e.score < value : e.score > value) return static_cast<int>(i);
  }
  return -1;
}

// The table grows by one and then loses its last entry. When no place is found, the new entry is
// appended and is itself the one removed, which leaves the table as it was.
void InsertRankEntry(RankingTable& table, const std::string& name, int32_t value) {
  const int p = FindRankPosition(table, value);
  RankingEntry entry;
  entry.used = 1;
  entry.name = name;
  entry.score = value;
  if (p >= 0 && static_cast<size_t>(p) < table.entries.size())
    table.entries.insert(table.entries.begin() + p, entry);
  else
    table.entries.push_back(entry);
  table.entries.pop_back();
}

int RankingFilePath(std::string& out, int gameKind, const std::string& stageName) {
  if (gameKind < 0 || gameKind > 2) return 0;
  std::string file = stageName;
  StripDirectoryString(file);
  // The story, challenge and free paths must stay next to each other in PathTable, in the order of
  // game kinds 0 to 2, for this sum to pick the right one.
  FormatString(out, "%s%s%s", PathTable[kPathRankingStory + gameKind].c_str(), file.c_str(),
               FileExtensions[3].c_str());
  return 1;
}

int LoadRankingFile(RankingFileRecord& file, int gameKind, const std::string& stageName) {
  std::string path;
  if (RankingFilePath(path, gameKind, stageName) && file.LoadFile(path)) return 1;
  // The reset also covers a kind without rankings, where no path is built and LoadFile is not
  // tried.
  file.Reset();
  return 0;
}

int SaveRankingFile(RankingFileRecord& file, int gameKind, const std::string& stageName) {
  std::string path;
  // Returns 0 before touching the disk for a kind outside 0 to 2; the caller cannot tell this from
  // a failed write.
  if (!RankingFilePath(path, gameKind, stageName)) return 0;
  return file.SaveFile(path);
}

int CountEqual(const std::vector<int32_t>& values, int32_t value) {
  int n = 0;
  for (int32_t v : values)
    if (v == value) ++n;
  return n;
}
