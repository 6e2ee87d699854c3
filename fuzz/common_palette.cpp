// "data\CommonPalette.cplt4" of any version: entry resets, inheritance, normalisation.
#include <cstdio>

#include "fuzz/support/fuzz_support.h"
#include "records/common_palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;
  std::string path = WriteFuzzInput(data, size, "CommonPalette.cplt4");
  // The global outlives each call, so a fresh record goes in first; otherwise entries left by the
  // previous input could change what this load does.
  CommonPalette = CommonPaletteRecord();
  CommonPalette.LoadFile(path.c_str());
  std::remove(path.c_str());
  return 0;
}
