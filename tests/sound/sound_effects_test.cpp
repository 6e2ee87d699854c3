/*
 * Takes sound effects from WAV files in a temporary game folder through loading, playing and
 * mixing, and checks the samples that come out. A fixture test writes its files first, loads them
 * into the global SoundSlots and SoundFileList, starts a slot and then renders frames with
 * Capture. Captured samples are interleaved stereo, so frame n has its left sample at 2n and its
 * right at 2n + 1. The last two tests work without the fixture and clear the two global lists
 * themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/encoding.h"
#include "sound/sound_effects.h"
#include "sound/sound_output.h"
#include "sound_fixtures.h"

namespace {

constexpr int kRate = 44100;  // the mixer's own rate: one file frame per output frame
constexpr std::int16_t kLevel = 16384;  // half of full scale

// A game folder with sound files, the sound output open and driven by the test.
class SoundEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioSetManualRendering(true);
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  }
  // The release comes before the clearing because it reaches the buffers through SoundSlots; with
  // the list emptied first it would find none to free.
  void TearDown() override {
    ReleaseSoundEffects();
    SoundSlots.clear();
    SoundFileList.clear();
    AudioSetManualRendering(false);
  }
  // Slots 0..n-1 from the given file names (written beforehand), count `copies` each.
  void Load(const std::vector<std::string>& files, int copies, int override) {
    // Both lists get the same length, since index i has to mean the same sound in each. The
    // override is a volume in hundredths of a decibel, 0 being full volume.
    SoundSlots.assign(files.size(), SoundSlot{});
    SoundFileList.assign(files.size(), SoundFileEntry{});
    for (std::size_t i = 0; i < files.size(); ++i) {
      SoundFileList[i].fileName = files[i];
      SoundFileList[i].duplicateCount = copies;
    }
    EXPECT_EQ(LoadSoundEffects(SoundSlots, SoundFileList, override), 1);
  }
  ScopedGameFolder folder;
};

TEST_F(SoundEffectsTest, PlayedSoundGivesItsSignalAndThenSilence) {
  folder.WriteFile("se/a.wav", Wav16Mono(kRate, ConstantSamples16(1000, kLevel)));
  // The file was written with a forward slash and is asked for with a backslash, so loading also
  // has to translate the game's path separators.
  Load({"se\\a.wav"}, 1, 0);
  EXPECT_EQ(PeakOf(Capture(256)), 0.0f);
  PlaySoundSlot(SoundSlots[0], 0);
  std::vector<float> s = Capture(1200);
  EXPECT_NEAR(s[0], 0.5f, 1e-3);
  EXPECT_NEAR(s[1], 0.5f, 1e-3);
  EXPECT_NEAR(s[998 * 2], 0.5f, 1e-3);
  EXPECT_EQ(PeakOf(s, 1001 * 2), 0.0f);  // the sound ended after its 1000 frames
}

TEST_F(SoundEffectsTest, StoppedSoundIsSilent) {
  folder.WriteFile("se/a.wav", Wav16Mono(kRate, ConstantSamples16(5000, kLevel)));
  Load({"se\\a.wav"}, 1, 0);
  PlaySoundSlot(SoundSlots[0], 0);
  EXPECT_GT(PeakOf(Capture(100)), 0.4f);
  AudioStop(SoundSlots[0].buffers[0]);
  EXPECT_EQ(PeakOf(Capture(100)), 0.0f);
}

TEST_F(SoundEffectsTest, VolumeStepsScaleTheAmplitude) {
  folder.WriteFile("se/a.wav", Wav16Mono(kRate, ConstantSamples16(400, kLevel)));
  for (int level = 0; level <= 10; ++level) {
    SCOPED_TRACE(level);
    Load({"se\\a.wav"}, 1, SoundVolumeSteps[level]);
    EXPECT_EQ(GetSoundBufferVolume(SoundSlots[0], 0), SoundVolumeSteps[level]);
    PlaySoundSlot(SoundSlots[0], 0);
    std::vector<float> s = Capture(100);
    // Volumes are hundredths of a decibel, so the factor is 10^(v/2000): -2000 would turn 0.5 into
    // 0.05. Level 0 is expected to be silence whatever the formula gives.
    float expected = level == 0 ? 0.0f : 0.5f * static_cast<float>(std::pow(10.0, SoundVolumeSteps[level] / 2000.0));
    EXPECT_NEAR(s[50], expected, 1e-4);
    // Only 100 of the 400 frames were rendered, so the sound is still playing. Load replaces the
    // slots with fresh ones, and without this release the old buffer would sound on into the next
    // level's capture.
    ReleaseSoundSlot(SoundSlots[0]);
  }
  EXPECT_NEAR(0.5f * VolumeToAmplitude(-1300), 0.5f * 0.2239f, 1e-4);
}

TEST_F(SoundEffectsTest, SetSoundSlotVolumeClampsAndAddsRelativeValues) {
  folder.WriteFile("se/a.wav", Wav16Mono(kRate, ConstantSamples16(10, kLevel)));
  Load({"se\\a.wav"}, 1, 0);
  SoundSlot& slot = SoundSlots[0];
  EXPECT_EQ(SetSoundSlotVolume(slot, 0, -800, 0), -800);
  // A last argument of 1 adds to the volume already set: -800 and -300 give -1100. The result is
  // then held between -10000 and 0, as the next two calls show from either end.
  EXPECT_EQ(SetSoundSlotVolume(slot, 0, -300, 1), -1100);
  EXPECT_EQ(SetSoundSlotVolume(slot, 0, -20000, 0), -10000);
  EXPECT_EQ(SetSoundSlotVolume(slot, 0, 500, 0), 0);
  EXPECT_EQ(SetSoundSlotVolume(slot, 5, -800, 0), 0);  // no such buffer
  EXPECT_EQ(GetSoundBufferVolume(slot, 0), 0);
}

TEST_F(SoundEffectsTest, DuplicatesPlayInTurnAndOverlap) {
  folder.WriteFile("se/a.wav", Wav16Mono(kRate, ConstantSamples16(1000, 8192)));
  Load({"se\\a.wav"}, 2, 0);
  SoundSlot& slot = SoundSlots[0];
  ASSERT_EQ(slot.bufferCount, 2);
  EXPECT_EQ(AudioGetBufferBytes(slot.buffers[0]), AudioGetBufferBytes(slot.buffers[1]));
  PlaySoundSlot(slot, 0);
  // 8192 of 32768 is 0.25, low enough for two copies to add up to 0.5 without clipping. This
  // capture also uses up 500 of the first buffer's 1000 frames.
  EXPECT_NEAR(Capture(500)[0], 0.25f, 1e-3);
  PlaySoundSlot(slot, 0);  // the duplicate starts while the first one still plays
  std::vector<float> s = Capture(1000);
  EXPECT_NEAR(s[10 * 2], 0.5f, 1e-3);         // both sound
  EXPECT_NEAR(s[700 * 2], 0.25f, 1e-3);       // the first has ended, the duplicate goes on
  // Two plays have used both buffers, so the turn has wrapped round to the first.
  EXPECT_EQ(slot.nextBuffer, 0);
  PlaySoundSlot(slot, 0);  // back to the first buffer, which starts from its beginning
  EXPECT_TRUE(AudioIsPlaying(slot.buffers[0]));
  EXPECT_EQ(AudioGetPosition(slot.buffers[0]), 0u);
}

TEST_F(SoundEffectsTest, PlayingASoundAgainRestartsIt) {
  folder.WriteFile("se/a.wav", Wav16Mono(kRate, ConstantSamples16(1000, kLevel)));
  Load({"se\\a.wav"}, 1, 0);
  PlaySoundSlot(SoundSlots[0], 0);
  Capture(600);
  PlaySoundSlot(SoundSlots[0], 0);
  std::vector<float> s = Capture(1000);
  EXPECT_GT(s[900 * 2], 0.4f);  // 600 frames in, a plain continuation would have ended at 400
}

TEST_F(SoundEffectsTest, StereoFormatsAndOtherRatesAreConvertedOnLoad) {
  // 16-bit stereo at half the output rate: every file frame lasts two output frames.
  std::string stereo;
  // Opposite signs left and right show up swapped or blended channels. The 100 frames at half rate
  // fill 200 output frames, so the checks below look for sound just before frame 200 and silence
  // from 201.
  for (int i = 0; i < 100; ++i) stereo += Le16(kLevel) + Le16(-kLevel);
  folder.WriteFile("se/st.wav", Riff(Chunk("fmt ", FmtBody(1, 2, kRate / 2, 16)) + Chunk("data", stereo)));
  // 8-bit mono: 0xC0 is +0.5.
  folder.WriteFile("se/m8.wav", Riff(Chunk("fmt ", FmtBody(1, 1, kRate, 8)) + Chunk("data", std::string(100, '\xC0'))));
  Load({"se\\st.wav", "se\\m8.wav"}, 1, 0);
  PlaySoundSlot(SoundSlots[0], 0);
  std::vector<float> s = Capture(250);
  EXPECT_NEAR(s[20], 0.5f, 1e-3);
  EXPECT_NEAR(s[21], -0.5f, 1e-3);
  EXPECT_GT(PeakOf(s, 195 * 2, 198 * 2), 0.4f);
  EXPECT_EQ(PeakOf(s, 201 * 2), 0.0f);
  PlaySoundSlot(SoundSlots[1], 0);
  s = Capture(10);
  // Indexes 4 and 5 are the two sides of frame 2: a mono file has to reach both at the same level.
  EXPECT_NEAR(s[4], 0.5f, 1e-3);
  EXPECT_NEAR(s[5], 0.5f, 1e-3);
}

TEST_F(SoundEffectsTest, PanAndFrequencyOfABuffer) {
  folder.WriteFile("se/a.wav", Wav16Mono(kRate, ConstantSamples16(1000, kLevel)));
  Load({"se\\a.wav"}, 1, 0);
  AudioBuffer* b = SoundSlots[0].buffers[0];
  // Pan and frequency are set before the sound starts and must outlast PlaySoundSlot. 20 dB down
  // is a tenth, so the left side falls from 0.5 to 0.05.
  AudioSetPan(b, 2000);  // to the right: the left side falls by 20 dB
  AudioSetFrequency(b, kRate * 2);
  PlaySoundSlot(SoundSlots[0], 0);
  std::vector<float> s = Capture(600);
  EXPECT_NEAR(s[0], 0.05f, 1e-3);
  EXPECT_NEAR(s[1], 0.5f, 1e-3);
  EXPECT_GT(s[498 * 2 + 1], 0.4f);
  EXPECT_EQ(PeakOf(s, 501 * 2), 0.0f);  // twice as fast: over after 500 frames
}

TEST_F(SoundEffectsTest, LoopingSoundFasterThanTheOutputStaysInsideItsSamples) {
  // Two frames at the highest rate: every output frame steps past the end several times.
  folder.WriteFile("se/a.wav", Wav16Mono(8000, ConstantSamples16(2, kLevel)));
  Load({"se\\a.wav"}, 1, 0);
  AudioBuffer* b = SoundSlots[0].buffers[0];
  AudioSetFrequency(b, 1000000);
  // The request of 1000000 is held to 200000, which still moves about 4.5 file frames per output
  // frame through a loop of two.
  EXPECT_EQ(AudioGetFrequency(b), 200000u);
  AudioPlay(b, true);
  std::vector<float> s = Capture(1000);
  EXPECT_NEAR(s[1998], 0.5f, 1e-3);
  EXPECT_TRUE(AudioIsPlaying(b));
}

TEST_F(SoundEffectsTest, EmptyMissingAndNonPcmSlotsStaySilent) {
  folder.WriteFile("se/adpcm.wav", Riff(Chunk("fmt ", FmtBody(2, 1, 22050, 4)) + Chunk("data", "abcd")));
  folder.WriteFile("se/ok.wav", Wav16Mono(kRate, ConstantSamples16(100, kLevel)));
  // A slot that cannot be loaded is left without buffers, yet LoadSoundEffects still returns 1 and
  // goes on to the good file in the last slot.
  Load({"", "se\\none.wav", "se\\adpcm.wav", "se\\ok.wav"}, 1, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SoundSlots[static_cast<std::size_t>(i)].bufferCount, 0);
    PlaySoundSlot(SoundSlots[static_cast<std::size_t>(i)], 0);
  }
  EXPECT_EQ(PeakOf(Capture(50)), 0.0f);
  EXPECT_EQ(SoundSlots[3].bufferCount, 1);
}

TEST_F(SoundEffectsTest, ReleaseFreesEveryBuffer) {
  folder.WriteFile("se/a.wav", Wav16Mono(kRate, ConstantSamples16(10, kLevel)));
  int before = AudioLiveBufferCount();
  Load({"se\\a.wav", "se\\a.wav"}, 3, 0);
  EXPECT_EQ(AudioLiveBufferCount(), before + 6);
  // TearDown releases once more after this, so a second release has to be harmless.
  ReleaseSoundEffects();
  EXPECT_EQ(AudioLiveBufferCount(), before);
  EXPECT_TRUE(SoundSlots[0].buffers.empty());
  // Without the output every call succeeds and does nothing.
  EXPECT_TRUE(LoadSoundSlot(SoundSlots[0], "se\\a.wav", 1, 0));
  PlaySoundSlot(SoundSlots[0], 0);
  EXPECT_EQ(SetSoundSlotVolume(SoundSlots[0], 0, -100, 0), 0);
}

TEST_F(SoundEffectsTest, PlayRequestOutsideTheSlotsIsReportedAndPlaysNothing) {
  // 7 is the slot requested below and 2 matches the number of slots loaded. The request for slot
  // 1, which exists but is empty, passes without a line of its own.
  ExpectReportLine("err V[7] ( 2 ,");
  folder.WriteFile("se/a.wav", Wav16Mono(kRate, ConstantSamples16(100, kLevel)));
  Load({"se\\a.wav", ""}, 1, 0);
  ReportLogCapture log;
  CloseRequestProbe probe;
  HandlePlaySoundRequest(1);
  EXPECT_EQ(probe.TakeCloseRequests(), 0);
  EXPECT_EQ(PeakOf(Capture(10)), 0.0f);
  HandlePlaySoundRequest(7);
  EXPECT_EQ(probe.TakeCloseRequests(), 0);
  EXPECT_EQ(PeakOf(Capture(10)), 0.0f) << "slot 0 is not played in its place";
  HandlePlaySoundRequest(0);
  EXPECT_GT(PeakOf(Capture(10)), 0.4f) << "slot 0 still plays";
}

TEST(SoundFileList, SystemSoundsFirstThenSoundRecordsFromOne) {
  std::vector<std::string> system(17);
  for (int i = 0; i < 17; ++i) system[static_cast<std::size_t>(i)] = "se\\sys" + std::to_string(i) + ".wav";
  // Record 0 is left out, so record n lands at index 16 + n: 17 system sounds and 2 records make
  // 19 entries.
  FillSoundFileList(system, {"", "se\\one.wav", "se\\two.wav"});
  ASSERT_EQ(SoundFileList.size(), 19u);
  EXPECT_EQ(SoundSlots.size(), 19u);
  EXPECT_EQ(SoundFileList[16].fileName, "se\\sys16.wav");
  EXPECT_EQ(SoundFileList[17].fileName, "se\\one.wav");
  EXPECT_EQ(SoundFileList[18].fileName, "se\\two.wav");
  for (const SoundFileEntry& e : SoundFileList) {
    EXPECT_EQ(e.duplicateCount, 1);
    EXPECT_EQ(e.volume, 0);
    EXPECT_EQ(e.flag, 1);
  }
  SoundSlots.clear();
  SoundFileList.clear();
}

TEST(SoundDevice, NoDeviceMeansNoSoundOneReportLineAndTheGameGoesOn) {
  ExpectReportLine("サウンドデバイスが使えません。音なしで続けます");
  ReportLogCapture log;
  // The failure is reported only once, so an earlier report has to be forgotten for the line to
  // appear here.
  ResetSoundOutputReport();
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(DS_Init(nullptr, 22050, 8, 1));
  EXPECT_FALSE(AcquireSoundOutput());
  if (previous) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains(Cp932ToUtf8("サウンドデバイス")));
  SoundSlots.assign(1, SoundSlot{});
  SoundFileList.assign(1, SoundFileEntry{"se\\a.wav", 1, 0, 1});
  EXPECT_EQ(LoadSoundEffects(SoundSlots, SoundFileList, 0), 1);
  PlaySoundSlot(SoundSlots[0], 0);
  ReleaseSoundEffects();
  SoundSlots.clear();
  SoundFileList.clear();
}

}  // namespace
