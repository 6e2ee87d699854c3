// Reading and writing one record through the record file layer, for the record tests.
#pragma once
#include <string>

#include "records/record_base.h"
#include "support/test_support.h"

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
