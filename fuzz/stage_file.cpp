// A stage file of any version: upgrades, palette links, normalisation.
#include <cstdio>

#include "fuzz/support/fuzz_support.h"
#include "records/stage_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;
  std::string path = WriteFuzzInput(data, size, "stage.stg4_000");
  CurrentStage.SetDefaults();
  CurrentStage.LoadFile(path.c_str());
  std::remove(path.c_str());
  return 0;
}
