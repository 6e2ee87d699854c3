#include <cstdio>

#include "fuzz/support/fuzz_support.h"
#include "runtime/player_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = WriteFuzzInput(data, size, "KeyConfig.dat");
  KeyConfigData c;
  if (ReadKeyConfig(path.c_str(), c)) {
    KeyConfig = c;
    PlayerInput in;
    in.InitPadButtonMasks();
    in.ReadAllPads(1, 60);  // every count from the file must stay inside the bindings and pads
  }
  std::remove(path.c_str());
  return 0;
}
