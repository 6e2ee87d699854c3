// "data\WorldMap.dat" of any version, with its validation.
#include <cstdio>

#include "fuzz/support/fuzz_support.h"
#include "records/world_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;
  std::string path = WriteFuzzInput(data, size, "WorldMap.dat");
  // Defaults go in first because the global outlives the call, and a run should depend on its own
  // bytes alone.
  WorldMap.SetDefaults();
  WorldMap.LoadFile(path.c_str());
  std::remove(path.c_str());
  return 0;
}
