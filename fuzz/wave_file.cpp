// WAV files from a user's disk: parsing must stay inside the bytes, and whatever is accepted
// must convert and mix without reading past its samples.
#include <cstdint>
#include <vector>

#include "platform/audio_mixer.h"
#include "sound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> bytes(data, data + size);
  WaveRecord wave;
  std::string reason;
  if (ParseWaveImage(bytes, wave, reason) != WaveParseResult::Ok) {
    if (!wave.data.empty() && reason.empty()) __builtin_trap();
    return 0;
  }
  if (wave.data.size() != wave.size || wave.size % wave.format.blockAlign != 0) __builtin_trap();
  AudioBuffer* buffer = AudioCreateBuffer(wave.format, wave.data.data(), wave.data.size());
  if (!buffer) __builtin_trap();
  AudioSetFrequency(buffer, 3 * wave.format.samplesPerSec + 7);
  AudioPlay(buffer, true);
  std::vector<float> out(2 * 300);
  AudioRender(out.data(), 300);
  AudioReleaseBuffer(buffer);
  return 0;
}
