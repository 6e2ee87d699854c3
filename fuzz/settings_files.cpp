// The first byte picks a small user file: the window placement (Window.dat), the start dialog's
// choice (Boot.dat) or a ranking file.
#include <cstdio>

#include "app/window_placement.h"
#include "fuzz/support/fuzz_support.h"
#include "scenes/rankings.h"
#include "ui/start_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;
  std::string path = WriteFuzzInput(data + 1, size - 1, "settings.dat");
  switch (data[0] % 3) {
    case 0: {
      WindowPlacementRecord placement;
      placement.LoadFile(path.c_str());
      break;
    }
    case 1: {
      BootSettingsRecord boot;
      boot.LoadFile(path.c_str());
      break;
    }
    default: {
      RankingFileRecord ranking;
      // A loaded ranking file always holds five tables of entries: every view indexes them.
      if (ranking.LoadFile(path.c_str()) == 1)
        for (const RankingTable& table : ranking.tables)
          if (table.entries.empty()) __builtin_trap();
      break;
    }
  }
  std::remove(path.c_str());
  return 0;
}
