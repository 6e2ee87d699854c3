// Cost of the audio mix: one second of output with 16 sound effects and a MIDI song playing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "sound/midi_player.h"

namespace {

// Collects the track's events in memory first, because the chunk header in front of them must hold
// their length in bytes.
void WriteSong(const std::string& path) {
  // 64 bars of chords on four channels, looping: a busy song for the synthesiser.
  std::string events;
  auto add = [&](std::initializer_list<int> bytes) {
    for (int b : bytes) events.push_back(static_cast<char>(b));
  };
  for (int c = 0; c < 4; ++c) add({0x00, 0xC0 | c, c * 8});
  for (int bar = 0; bar < 64; ++bar) {
    // The four notes start on the same tick: 48, 55, 62 and 69 in bar 0, and up to four semitones
    // higher as bar % 5 changes.
    for (int c = 0; c < 4; ++c) add({0x00, 0x90 | c, 48 + c * 7 + bar % 5, 100});
    // 0x83 0x60 is a delta time of 3 * 128 + 96 = 480 ticks, one quarter note at the division
    // written below. The other three notes end on the same tick.
    add({0x83, 0x60, 0x80, 48 + bar % 5, 0});
    for (int c = 1; c < 4; ++c) add({0x00, 0x80 | c, 48 + c * 7 + bar % 5, 0});
  }
  add({0x00, 0xFF, 0x2F, 0x00});
  std::string smf = "MThd";
  // The explicit length 10 keeps the zero bytes, at the first of which a plain C string would end.
  // The bytes give header size 6, format 0, one track and 480 ticks per quarter note.
  smf += std::string("\0\0\0\6\0\0\0\1\1\xE0", 10) + "MTrk";
  // Chunk lengths are big-endian: the 2128 bytes of events (12 + 64 * 33 + 4) are written as 00 00
  // 08 50.
  for (int i = 3; i >= 0; --i) smf.push_back(static_cast<char>(events.size() >> (8 * i)));
  smf += events;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(smf.data(), 1, smf.size(), f);
  std::fclose(f);
}

void BM_MixOneSecond(benchmark::State& state) {
  const bool withMidi = state.range(0) != 0;
  std::string dir = std::filesystem::temp_directory_path() / ("velmaroth-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  PcmFormat format{AUDIO_FORMAT_PCM, 1, 22050, 44100, 2, 16};
  std::vector<BYTE> samples(22050 * 2);
  for (int i = 0; i < 22050; ++i) {
    auto v = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
    // Each 16-bit sample is stored low byte first, so the buffer holds one second of mono sound in
    // 44100 bytes.
    samples[i * 2] = static_cast<BYTE>(v);
    samples[i * 2 + 1] = static_cast<BYTE>(v >> 8);
  }
  std::vector<AudioBuffer*> effects;
  for (int i = 0; i < 16; ++i) {
    AudioBuffer* b = AudioCreateBuffer(format, samples.data(), samples.size());
    AudioSetVolume(b, -600);
    AudioSetPan(b, (i - 8) * 1000);
    AudioPlay(b, true);
    effects.push_back(b);
  }
  std::unique_ptr<MidiPlayer> song;
  if (withMidi) {
    WriteSong(dir + "/song.mid");
    song = std::make_unique<MidiPlayer>("song.mid");
    song->PlayMidi(1);
  }
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    // Renders whole blocks of 1024 stereo frames, so the last one may run past the second: at a
    // rate of 44100 it takes 44 blocks, or 45056 frames.
    for (int done = 0; done < AudioOutputRate(); done += 1024) AudioRender(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(withMidi ? "16 effects + MIDI song, per second of audio" : "16 effects, per second of audio");
  // The player goes before the folder that holds its song file is left and removed.
  song.reset();
  for (AudioBuffer* b : effects) AudioReleaseBuffer(b);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MixOneSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
