// The first byte picks one of the ten database tables, the rest is its file.
#include <cstdio>

#include "fuzz/support/fuzz_support.h"
#include "records/database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;
  const int table = data[0] % kDatabaseTableCount;
  std::string path = WriteFuzzInput(data + 1, size - 1, "table.dat");
  ProjectDatabase.SetDefaults();
  LoadDatabaseTable(ProjectDatabase, table, path);
  // What start-up builds from the tables must hold for whatever loaded.
  FixDatabaseAfterLoad(ProjectDatabase);
  BuildDatabaseDerivedTables();
  std::remove(path.c_str());
  return 0;
}
