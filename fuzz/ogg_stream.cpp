// The OGG module: a file is loaded, played through once and looped back, in pieces of the host
// mixer's size, as the audio thread pulls them.
#include <cstdio>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "vox/vox_api.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static VoxPlayer* player = CreateVox();
  if (!player) return 0;
  std::string path = WriteFuzzInput(data, size, "music.ogg");
  player->ops->Reset(player);
  if (player->ops->Load(player, path.c_str()) == 1) {
    player->ops->SetLoop(player, 1);
    player->ops->Play(player);
    std::vector<float> out(2 * 1024);
    // At most a minute of output at 44.1 kHz: a damaged file never plays for ever.
    for (int piece = 0; piece < 2600 && player->ops->IsPlaying(player); ++piece)
      player->ops->Render(player, out.data(), 1024, piece % 2 ? 44100 : 48000);
  }
  std::remove(path.c_str());
  return 0;
}
