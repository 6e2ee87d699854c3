/*
 * Feeds the input through a temporary file to the System.ini reader, with a key table built once
 * per process, and traps when the FreeStage text is longer than 259 characters.
 */
#include <cstdio>
#include <cstring>

#include "fuzz/support/fuzz_support.h"
#include "records/system_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::vector<IniKeyRecord> keys = [] {
    const char* names[] = {"Direct3D", "WindowMode", "Bpp", "VSync", "D3D_FontCache", "DD_FontCache",
                           "DD_VideoStretch", "ShowFps", "FreeStage", "English"};
    std::vector<IniKeyRecord> k(10);
    // Each key is numbered by its place in names, 0 to 9.
    for (int i = 0; i < 10; ++i) k[i].SetNumber(names[i], i);
    return k;
  }();
  std::string path = WriteFuzzInput(data, size, "System.ini");
  SystemIniSettings s;
  ReadSystemIni(path.c_str(), s, keys);
  if (std::strlen(s.FreeStage) > 259) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
