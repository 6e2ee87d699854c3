// The first byte picks a progress file (story slot, challenge file) or the option file.
#include <cstdio>

#include "fuzz/support/fuzz_support.h"
#include "records/user_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;
  std::string path = WriteFuzzInput(data + 1, size - 1, "user.dat");
  if (data[0] % 2 == 0) {
    ResetSaveData(GameProgress);
    GameProgress.LoadFile(path.c_str());
  } else {
    OptionData.SetDefaults();
    OptionData.LoadFile(path.c_str());
  }
  std::remove(path.c_str());
  return 0;
}
