#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/audio_module.h"
#include "platform/encoding.h"
#include "sound/music_manager.h"
#include "support/test_support.h"
#include "vox/vox_api.h"

#include "ogg_writer.h"

namespace {

constexpr int kRate = 44100;

// Encodes a sine of amplitude 0.5 into an Ogg Vorbis file.
bool WriteOgg(const std::string& path, double seconds, int rate, int channels, double frequency) {
  return WriteOggVorbis(path, rate, channels, static_cast<long>(seconds * rate), [&](long i, int) {
    return 0.5f * static_cast<float>(std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
  });
}

class VoxModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAudioModuleDirectory(VELMAROTH_GAME_DIR);
    std::string error;
    module = LoadAudioModule("libvox.so", error);
    ASSERT_NE(module, nullptr) << error;
    create = reinterpret_cast<CreateVoxFunction>(FindAudioModuleEntry(module, "CreateVox"));
    ASSERT_NE(create, nullptr);
    player = create();
    ASSERT_NE(player, nullptr);
  }
  void TearDown() override {
    if (player) player->ops->Destroy(player);
    FreeAudioModule(module);
    SetAudioModuleDirectory("");
  }
  // Renders until the player has stopped (or `limit` frames); returns the frames produced.
  long RenderAll(long limit, float* peak = nullptr) {
    std::vector<float> out(2 * 2048);
    long total = 0;
    while (total < limit) {
      std::fill(out.begin(), out.end(), 0.0f);
      int n = player->ops->Render(player, out.data(), 2048, kRate);
      total += n;
      for (float v : out)
        if (peak) *peak = std::max(*peak, std::fabs(v));
      if (n < 2048 && !player->ops->IsPlaying(player)) break;
    }
    return total;
  }
  std::string Write(const std::string& name, double seconds, int rate, int channels) {
    folder.WriteFile(name, "");  // makes the folders
    EXPECT_TRUE(WriteOgg(folder.Path() + "/" + name, seconds, rate, channels, 440.0));
    return folder.Path() + "/" + name;
  }
  ScopedGameFolder folder;
  void* module = nullptr;
  CreateVoxFunction create = nullptr;
  VoxPlayer* player = nullptr;
};

TEST_F(VoxModuleTest, PlaysAFileOnceAtTheHostRate) {
  struct Case {
    int rate, channels;
  };
  for (Case c : {Case{22050, 1}, Case{44100, 2}, Case{48000, 2}}) {
    SCOPED_TRACE(c.rate);
    std::string path = Write("a.ogg", 0.5, c.rate, c.channels);
    player->ops->Reset(player);
    ASSERT_EQ(player->ops->Load(player, path.c_str()), 1);
    player->ops->SetLoop(player, 0);
    player->ops->Play(player);
    float peak = 0;
    long frames = RenderAll(10 * kRate, &peak);
    // The converter may keep a few milliseconds of its filter at the very end.
    EXPECT_NEAR(frames, kRate / 2, kRate / 40);
    EXPECT_GT(peak, 0.4f);
    EXPECT_LT(peak, 0.7f);
    EXPECT_EQ(player->ops->IsPlaying(player), 0);
  }
}

TEST_F(VoxModuleTest, LoopCountRepeatsAndStopEnds) {
  std::string path = Write("a.ogg", 0.25, 44100, 1);
  ASSERT_EQ(player->ops->Load(player, path.c_str()), 1);
  player->ops->SetLoop(player, 1);
  player->ops->Play(player);
  EXPECT_NEAR(RenderAll(10 * kRate), kRate / 2, kRate / 40);  // played twice
  player->ops->SetLoop(player, VOX_LOOP_FOREVER);
  player->ops->Play(player);
  EXPECT_GE(RenderAll(2 * kRate), 2 * kRate);  // still going after eight lengths
  EXPECT_EQ(player->ops->IsPlaying(player), 1);
  player->ops->Stop(player);
  std::vector<float> out(2 * 64);
  EXPECT_EQ(player->ops->Render(player, out.data(), 64, kRate), 0);
}

// A chained file: logical streams one after another, each with its own channel count and rate.
// Every part plays, at the host rate, whatever its format; and it loops back to the first.
TEST_F(VoxModuleTest, ChainedStreamsEachPlayInTheirOwnFormat) {
  struct Part {
    int rate, channels;
    double seconds, amplitude;
  } parts[] = {{22050, 1, 0.3, 0.2}, {48000, 6, 0.3, 0.6}, {44100, 2, 0.3, 0.4}, {32000, 8, 0.3, 0.3}};
  const std::string path = folder.Path() + "/chain.ogg";
  int serial = 10;
  for (const Part& part : parts) {
    const bool append = serial != 10;
    ASSERT_TRUE(WriteOggVorbis(path, part.rate, part.channels, static_cast<long>(part.seconds * part.rate),
                               [&](long i, int) {
                                 return static_cast<float>(part.amplitude *
                                                           std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / part.rate));
                               },
                               append, serial++));
  }
  ASSERT_EQ(player->ops->Load(player, path.c_str()), 1);
  for (int loops : {0, 1}) {
    SCOPED_TRACE(loops);
    player->ops->SetLoop(player, loops);
    player->ops->Play(player);
    // The peak of each part at the host rate, in the order played.
    std::vector<float> out(2 * 441);
    std::vector<float> peaks;
    long total = 0;
    for (;;) {
      std::fill(out.begin(), out.end(), 0.0f);
      const int n = player->ops->Render(player, out.data(), 441, kRate);
      if (n == 0 && !player->ops->IsPlaying(player)) break;
      const long partLength = static_cast<long>(0.3 * kRate);
      const size_t part = static_cast<size_t>(total / partLength);
      const long within = total % partLength;
      if (peaks.size() <= part) peaks.resize(part + 1, 0.0f);
      // Only the middle of each part: the converters' filters shift the edges a little.
      if (within > partLength / 5 && within < partLength * 4 / 5)
        for (float v : out) peaks[part] = std::max(peaks[part], std::fabs(v));
      total += n;
      ASSERT_LT(total, 10 * kRate) << "never ended";
    }
    const long expected = static_cast<long>(4 * 0.3 * kRate) * (loops + 1);
    EXPECT_NEAR(total, expected, kRate / 20);
    for (int k = 0; k < 4 * (loops + 1); ++k) {
      // Each part sounds at its own level.
      const float want = static_cast<float>(parts[k % 4].amplitude);
      EXPECT_NEAR(peaks[static_cast<size_t>(k)], want, 0.12f) << "part " << k;
    }
  }
}

// Only a regular file loads; a pipe under the name is refused at once instead of waiting for a
// writer, and a folder is refused too.
TEST_F(VoxModuleTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const std::string pipe = folder.Path() + "/pipe.ogg", dir = folder.Path() + "/dir.ogg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  EXPECT_EQ(player->ops->Load(player, pipe.c_str()), 0);
  EXPECT_EQ(player->ops->Load(player, dir.c_str()), 0);
}

TEST_F(VoxModuleTest, DamagedAndMissingFilesAreRefusedOrEndQuietly) {
  std::string path = Write("a.ogg", 0.5, 44100, 1);
  FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<char> bytes(1 << 20);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  folder.WriteFile("head.ogg", std::string(bytes.data(), 100));
  folder.WriteFile("text.ogg", "this is not an ogg file");
  std::string half(bytes.data(), bytes.size() / 2);
  folder.WriteFile("half.ogg", half);
  for (const char* name : {"head.ogg", "text.ogg", "missing.ogg"}) {
    SCOPED_TRACE(name);
    std::string p = folder.Path() + "/" + name;
    EXPECT_EQ(player->ops->Load(player, p.c_str()), 0);
    EXPECT_EQ(player->ops->Play(player), 0);
  }
  // Headers intact, data cut: refused, or played as far as it goes without harm.
  std::string p = folder.Path() + "/half.ogg";
  if (player->ops->Load(player, p.c_str())) {
    player->ops->Play(player);
    EXPECT_LT(RenderAll(10 * kRate), kRate / 2);
  }
}

// The module through the music manager and the mixer, as the game plays OGG music.
class OggMusicTest : public VoxModuleTest {
 protected:
  void SetUp() override {
    VoxModuleTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AudioSetManualRendering(true);
    ASSERT_EQ(InitMusicManager(1, OggMusicFiles, MidiMusicFiles, 5), 1);
  }
  void TearDown() override {
    ShutdownMusicManager();
    AudioSetManualRendering(false);
    VoxModuleTest::TearDown();
  }
  float Peak(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    AudioRender(out.data(), frames);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    return peak;
  }
};

TEST_F(OggMusicTest, OggSlotPlaysThroughTheMixerAndStops) {
  Write("bgm/Title.ogg", 1.0, 44100, 2);
  ASSERT_EQ(SetMusicSlotFile(MUSIC_SLOT_TITLE, "bgm\\Title.ogg"), 1);
  ASSERT_EQ(PlayMusicSlot(0, MUSIC_SLOT_TITLE, 1, 0, 1), 1);
  EXPECT_EQ(MusicManager.playingKinds[0], MUSIC_PLAYING_OGG);
  EXPECT_GT(Peak(4096), 0.3f);
  StopMusic();
  EXPECT_LT(Peak(4096), 1e-4f);
}

TEST_F(OggMusicTest, DamagedOggIsReportedByNameAndPlaysNothing) {
  ExpectReportLine("bgm\\Broken.ogg は再生できないOGGファイルです");
  folder.WriteFile("bgm/Broken.ogg", "OggS but nothing more");
  ReportLogCapture log;
  SetMusicSlotFile(MUSIC_SLOT_STAGE, "bgm\\Broken.ogg");
  EXPECT_EQ(PlayMusicSlot(0, MUSIC_SLOT_STAGE, 0, 0, 1), 0);
  EXPECT_EQ(MusicManager.currentSlot, -1);
  EXPECT_EQ(MusicManager.playingKinds[0], MUSIC_PLAYING_NOTHING);
  EXPECT_TRUE(log.Contains("bgm\\Broken.ogg"));
  EXPECT_LT(Peak(2048), 1e-4f);
}

}  // namespace
