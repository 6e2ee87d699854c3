// The synthesiser reads only the instruments a song uses, before the song plays: what a player
// hears must be what FluidSynth plays with the whole SoundFont read, and the audio thread must
// never read a sample.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "midi_fixtures.h"
#include "platform/audio_mixer.h"
#include "platform/midi_out_synth.h"
#include "sound/midi_player.h"

namespace {

bool HaveSoundFont() { return access(MidiSoundFontPath().c_str(), R_OK) == 0; }

// 96 ticks a quarter note at 0.5 s: melodic and percussion parts with bank selects the
// SoundFont has and lacks, and program changes in the middle of the song.
std::string SongOfManyInstruments() {
  // clang-format off
  const std::string events = Bytes({
      0x00, 0x95, 0x3C, 0x70,                                            // the first preset
      0x00, 0xC0, 0x1E, 0x00, 0x90, 0x40, 0x70,                          // distortion guitar
      0x00, 0xB1, 0x00, 0x08, 0x00, 0xC1, 0x04, 0x00, 0x91, 0x43, 0x70,  // bank 8 piano variation
      0x00, 0xB2, 0x00, 0x05, 0x00, 0xC2, 0x21, 0x00, 0x92, 0x28, 0x70,  // bank 5 it lacks: bank 0
      0x00, 0xB9, 0x00, 0x01, 0x00, 0xC9, 0x19, 0x00, 0x99, 0x24, 0x70,  // a drum kit
      0x60, 0x80, 0x40, 0x00, 0x00, 0xC0, 0x30, 0x00, 0x90, 0x48, 0x70,  // strings
      0x00, 0xC9, 0x03, 0x00, 0x99, 0x26, 0x70,                          // a kit it lacks: kit 0
      0x00, 0xC3, 0x49, 0x00, 0x93, 0x4C, 0x70,                          // flute, no bank select
      0x60, 0x80, 0x48, 0x00, 0x00, 0x85, 0x3C, 0x00, 0x00, 0x81, 0x43, 0x00, 0x00, 0x82, 0x28, 0x00, 0x00, 0x83, 0x4C, 0x00,
      0x83, 0x00, 0xFF, 0x2F, 0x00});
  // clang-format on
  return Smf0(96, events);
}

// The song through a player on this synthesiser, rendered up to just before its end (the stop
// at its end comes from the player's own thread, at no fixed frame).
std::vector<float> PlaySong(MidiSynth& synth, int frames) {
  MidiRenderer renderer(&synth);
  MidiPlayer player("bgm\\Song.mid", &renderer);
  synth.WaitReady();
  player.PlayMidi(0);
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
  constexpr int kBlock = 512;
  for (int done = 0; done < frames; done += kBlock)
    renderer.MixInto(out.data() + static_cast<std::size_t>(done) * 2, std::min(kBlock, frames - done),
                     AudioOutputRate());
  return out;
}

TEST(MidiSynth, ReadingOnlyTheSongsInstrumentsSoundsAsTheWholeSoundFont) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI SoundFont at " << MidiSoundFontPath();
  ScopedGameFolder folder;
  folder.WriteFile("bgm/Song.mid", SongOfManyInstruments());
  const int frames = AudioOutputRate() * 18 / 10;  // the song ends at 2 s

  auto whole = MakeMidiSynth(MidiSoundFontPath(), true);
  ASSERT_TRUE(whole->Ready()) << whole->Error();
  const std::vector<float> expected = PlaySong(*whole, frames);

  auto inUse = MakeMidiSynth(MidiSoundFontPath(), false);
  ASSERT_TRUE(inUse->Ready()) << inUse->Error();
  const long readsBefore = MidiSampleReadsWhilePlaying();
  const std::vector<float> heard = PlaySong(*inUse, frames);
  EXPECT_EQ(MidiSampleReadsWhilePlaying(), readsBefore) << "instruments were read on the audio thread";

  // Sample for sample, but for voices fading under the synthesiser's noise floor (about 3e-5),
  // which it ends at slightly different points with samples read one instrument at a time.
  constexpr float kBelowHearing = 1e-4f;
  float peak = 0, difference = 0;
  std::size_t firstDifferent = expected.size();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    peak = std::max(peak, std::fabs(expected[i]));
    const float d = std::fabs(expected[i] - heard[i]);
    if (d > kBelowHearing && firstDifferent == expected.size()) firstDifferent = i;
    difference = std::max(difference, d);
  }
  EXPECT_GT(peak, 0.05f);
  EXPECT_LE(difference, kBelowHearing) << "first different at frame " << firstDifferent / 2;
}

// The count above can fail: a program change played with no song told before reads its
// instrument on the audio thread.
TEST(MidiSynth, AnInstrumentNotReadiedIsReadWhilePlaying) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI SoundFont at " << MidiSoundFontPath();
  auto synth = MakeMidiSynth(MidiSoundFontPath(), false);
  ASSERT_TRUE(synth->Ready()) << synth->Error();
  synth->WaitReady();
  const long readsBefore = MidiSampleReadsWhilePlaying();
  ASSERT_TRUE(synth->BeginPlay());
  synth->ShortMessage(0x5CC0);  // program 92 on channel 0
  synth->EndPlay();
  EXPECT_GT(MidiSampleReadsWhilePlaying(), readsBefore);
}

}  // namespace
