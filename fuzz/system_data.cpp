// "data\System.dat" of any version, with its upgrades and validation.
#include <cstdio>

#include "fuzz/support/fuzz_support.h"
#include "records/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;
  std::string path = WriteFuzzInput(data, size, "System.dat");
  SystemData.SetDefaults();
  SystemData.LoadFile(path.c_str());
  std::remove(path.c_str());
  return 0;
}
