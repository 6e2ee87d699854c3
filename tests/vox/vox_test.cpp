#include <gtest/gtest.h>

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
