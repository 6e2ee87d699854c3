// The sound of the game as start-up sets it up, on the sample project's own files, and the
// audio callback writing the mix to a device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio_module.h"
#include "platform/clock.h"
#include "platform/midi_out_synth.h"
#include "sound/music_manager.h"
#include "sound/sound_effects.h"
#include "sound_fixtures.h"

namespace {

float PeakIn(int frames) { return PeakOf(Capture(frames)); }

TEST(GameSound, SampleProjectEffectsAndScreenMusicAreHeard) {
  AllowReportLine("oggの初期化に失敗");  // the module lies beside the program, not the test
  namespace fs = std::filesystem;
  const fs::path game = VELMAROTH_GAME_DIR;
  if (!fs::exists(game / "bgm" / "Title.mid") || !fs::exists(game / "wav" / "jump.wav"))
    GTEST_SKIP() << "the sample project is not built in " << game;
  const fs::path previous = fs::current_path();
  fs::current_path(game);
  ReportLogCapture log;
  AudioSetManualRendering(true);

  // Start-up's order: music manager, the sound lists, the output, the effects.
  ASSERT_EQ(InitMusicManager(1, OggMusicFiles, MidiMusicFiles, 5), 1);
  FillSoundFileList(std::vector<std::string>(17), {"", "wav\\jump.wav", "wav\\coin.wav"});
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  LoadSoundEffects(SoundSlots, SoundFileList, SoundVolumeSteps[10]);
  EXPECT_EQ(SoundSlots[17].bufferCount, 1);
  EXPECT_EQ(SoundSlots[18].bufferCount, 1);

  HandlePlaySoundRequest(17);
  EXPECT_GT(PeakIn(4410), 0.05f);  // the jump sound, a quarter of a second long
  PeakIn(8000);
  EXPECT_LT(PeakIn(22050), 1e-4f);
  PlayRequestedMusic(MUSIC_SLOT_TITLE, 1, "bgm\\Title.mid", 1);
  EXPECT_EQ(MusicManager.playingKinds[0], MUSIC_PLAYING_MIDI);
  if (MidiSynthReady()) {
    WaitMidiSynth();  // the song waits for its instruments to be read
    float peak = 0;
    for (int i = 0; i < 20; ++i) peak = std::max(peak, PeakIn(4410));  // two seconds of the title song
    EXPECT_GT(peak, 0.01f);
  }
  StopMusic();
  PeakIn(44100);  // the last notes fade
  EXPECT_LT(PeakIn(4410), 1e-3f);

  ReleaseSoundEffects();
  ShutdownMusicManager();
  SoundSlots.clear();
  SoundFileList.clear();
  AudioSetManualRendering(false);
  fs::current_path(previous);
  // Only the missing OGG module may have been reported.
  for (const std::string& line : log.Lines()) EXPECT_NE(line.find("ogg"), std::string::npos) << line;
}

TEST(GameSound, AudioCallbackWritesTheMixToTheDevice) {
  ScopedGameFolder folder;
  const std::string capture = folder.Path() + "/capture.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  folder.WriteFile("se/a.wav", Wav16Mono(44100, ConstantSamples16(44100, 16384)));
  SoundSlots.assign(1, SoundSlot{});
  SoundFileList.assign(1, SoundFileEntry{"se\\a.wav", 1, 0, 1});
  bool opened = DS_Init(nullptr, 22050, 8, 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(opened);
  LoadSoundEffects(SoundSlots, SoundFileList, -600);
  PlaySoundSlot(SoundSlots[0], 0);
  // The device gets the mix as stereo float frames: 0.5 at -6 dB is about 0.25. SDL's own thread
  // writes the file at its pace: wait until the sound has reached it, with a deadline.
  const float expected = 0.5f * VolumeToAmplitude(-600);
  auto captured = [&] {
    std::ifstream in(capture, std::ios::binary);
    std::vector<float> samples;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    return samples;
  };
  std::vector<float> samples;
  for (DWORD start = timeGetTime(); timeGetTime() - start < 10000; Sleep(10)) {
    samples = captured();
    if (samples.size() > 2000u && PeakOf(samples) > expected - 1e-3f) break;
  }
  ReleaseSoundEffects();
  SoundSlots.clear();
  SoundFileList.clear();

  ASSERT_GT(samples.size(), 2000u);
  EXPECT_NEAR(PeakOf(samples), expected, 1e-3);
}

}  // namespace
