// "System.ini" beside the program, so that the game starts in a window on the sample project
// without the start dialog (and without a question when no display is there).
#include <cstdio>

#include "sample/sample_parts.h"

namespace {

bool WriteSystemIni() {
  std::FILE* f = std::fopen("System.ini", "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write System.ini\n");
    return false;
  }
  // Keys of the system data's default key table; "Exit" ends the file.
  const char* text =
      "Direct3D=1\n"
      "WindowMode=1\n"
      "Bpp=0\n"
      "VSync=0\n"
      "D3D_FontCache=0\n"
      "DD_FontCache=1\n"
      "DD_VideoStretch=0\n"
      "ShowFps=1\n"
      "FreeStage=\n"
      "English=0\n"
      "Exit\n";
  bool ok = std::fputs(text, f) >= 0;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

const SamplePart systemIniPart(5, "System.ini", &WriteSystemIni);

}  // namespace
