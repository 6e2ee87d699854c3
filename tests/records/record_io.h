// Reading and writing one record through the record file layer, and the palettes records link
// into, for the record tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/database.h"
#include "records/definitions.h"
#include "records/record_base.h"
#include "records/system_data.h"
#include "runtime/program_state.h"
#include "support/test_support.h"

// One byte, and a stored string (int32 length plus 1, the text and its NUL; an empty one is the
// length 1 alone).
inline std::string B(int v) { return std::string(1, static_cast<char>(v & 0xFF)); }
inline std::string Str(const std::string& s) {
  return s.empty() ? Le32(1) : Le32(static_cast<int32_t>(s.size() + 1)) + s + B(0);
}

// Runs read(file) on "rec.dat" holding a file of `version` with `body`; false when the reader
// marks the file damaged or leaves bytes over.
template <class Read>
bool ReadRecordFile(const ScopedGameFolder& folder, unsigned version, const std::string& body, Read read) {
  folder.WriteFile("rec.dat", Le32(static_cast<int32_t>(version)) + body);
  RecordFile* f = OpenRecordFileForRead("rec.dat");
  if (!f) return false;
  read(*f);
  const bool ok = !f->Damaged() && f->Remaining() == 0;
  CloseRecordFile(f);
  return ok;
}

template <class Record>
bool LoadRecordFile(Record& record, const ScopedGameFolder& folder, unsigned version, const std::string& body) {
  return ReadRecordFile(folder, version, body, [&](RecordFile& f) { record.Load(f); });
}

// What the record saves as a file ("out.dat"), the version word included.
template <class Record>
std::string SavedRecordFile(Record& record, const ScopedGameFolder& folder) {
  RecordFile* f = OpenRecordFileForWrite("out.dat");
  record.Save(*f);
  CloseRecordFile(f);
  return folder.ReadFile("out.dat");
}

// A record test whose records link into the palettes: keeps every global it changes, and holds
// the common and stage palette lists that links point into.
class PaletteRecordTest : public testing::Test {
 protected:
  // Current data version, flows kept as the editor keeps them, `common` and `stage` entries in
  // every palette list.
  void LinkPalettes(int common, int stage) {
    globals.Keep(ProjectDatabase);
    globals.Keep(CommonPaletteLists());
    globals.Keep(StagePaletteLists());
    globals.Set(WriteVersion, kCurrentDataVersion);
    globals.Set(LaunchedByEditor, 0);
    globals.Set(SystemData.keepRemovedFlows, 0);
    commonBlocks.resize(static_cast<size_t>(common));
    commonCharacters.resize(static_cast<size_t>(common));
    commonItems.resize(static_cast<size_t>(common));
    stageBlocks.resize(static_cast<size_t>(stage));
    stageCharacters.resize(static_cast<size_t>(stage));
    stageItems.resize(static_cast<size_t>(stage));
    CommonPaletteLists() = {&commonBlocks, &commonCharacters, &commonItems};
    StagePaletteLists() = {&stageBlocks, &stageCharacters, &stageItems};
  }

  // One record of the given class from a file of `version`; false when the file counts as
  // damaged or bytes are left over.
  template <class Record>
  bool Load(Record& record, unsigned version, const std::string& body) {
    return LoadRecordFile(record, folder, version, body);
  }
  // What the record saves, without the file's version word.
  template <class Record>
  std::string Saved(Record& record) {
    return SavedRecordFile(record, folder).substr(4);
  }

  SavedGlobals globals;
  ScopedGameFolder folder;
  std::vector<BlockDefinition> commonBlocks, stageBlocks;
  std::vector<CharacterDefinition> commonCharacters, stageCharacters;
  std::vector<ItemDefinition> commonItems, stageItems;
};
