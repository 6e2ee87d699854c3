// Record an attempt, write it to a replay file, load it as the title does and play it back: the
// hero goes the same way frame by frame, to the same score and the same last frame, at every
// hit-check level.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "play/replays.h"
#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/project_paths.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "scene/scene_manager.h"
#include "support/request_probe.h"
#include "support/test_support.h"
#include "support/param_names.h"

namespace fs = std::filesystem;

namespace {

struct TracePoint {
  double x, y;
  bool operator==(const TracePoint& o) const { return x == o.x && y == o.y; }
};

class ReplayPlayback : public ::testing::TestWithParam<int> {};

TEST_P(ReplayPlayback, RecordThenReplayRepeatsTheRun) {
  playtest::PlayHarness play;
  SavedGlobals g;
  g.Set(WriteVersion, kCurrentDataVersion);
  g.Keep(CommonPalette);
  g.Keep(SystemData);
  // The sample hero walks and jumps by its flows.
  const fs::path sample = fs::path(VELMAROTH_GAME_DIR) / "default" / "CommonPalette.cplt4";
  ASSERT_TRUE(fs::exists(sample)) << "build the sample_project target first";
  fs::create_directories("data");
  fs::copy_file(sample, "data/CommonPalette.cplt4");
  fs::create_directories("user_data/rpl4");
  ASSERT_EQ(CommonPalette.LoadFile(PathTable[kPathCommonPalette]), 1);
  ASSERT_GT(CommonPalette.characters.size(), 1u);

  play.Stage(60, 15, GetParam());
  play.Block(0, 12, 60, 1);
  play.Block(20, 9, 4, 1);
  CharacterDefinition& hero = play.Hero(3, 10);
  hero.flows = CommonPalette.characters[1].flows;
  SystemData.recordReplays = 1;
  SceneManager.TitleItem = 3;
  GameProgress.score = 0;
  play.Start();

  // Walk right, jump twice on the way, stop.
  RequestProbe probe;
  std::vector<TracePoint> recorded;
  for (int frame = 0; frame < 150; ++frame) {
    const std::uint16_t right = frame < 120 ? 2 : 0;
    const std::uint16_t jump = (frame >= 30 && frame < 45) || (frame >= 80 && frame < 90) ? 1 : 0;
    play.Frame(right, jump);
    recorded.push_back({play.Hero().X, play.Hero().Y});
  }
  ASSERT_GT(recorded.back().x, recorded.front().x + 100) << "the hero walked";
  const int recordedScore = GameProgress.score;
  ASSERT_EQ(CurrentReplay.directionRuns.size(), 2u);
  const int32_t seed = CurrentReplay.seed;
  ASSERT_EQ(WriteReplayFile(CurrentReplay, "user_data\\rpl4\\walk.rpl4_693", CurrentStage, StageOriginal,
                            CurrentReplayStart),
            1);

  // Played back as the title's replay item does it.
  SceneManager.DestroyAllScenes();
  ASSERT_TRUE(LoadReplayForRequest("user_data\\rpl4\\walk.rpl4_693"));
  EXPECT_EQ(CurrentReplay.seed, seed);
  SceneManager.TitleItem = 4;
  SceneManager.GameKind = 3;
  SceneManager.PreviousScene = SCENE_TITLE;
  SceneManager.CurrentScene = SCENE_PLAY;
  for (int i = 0; i < 400 && !(CurrentPlayScene && CurrentPlayScene->State == PLAY_MAIN); ++i) play.Frame();
  ASSERT_EQ(play.Scene().State, PLAY_MAIN);
  EXPECT_EQ(play.Scene().Seed, static_cast<std::uint32_t>(seed));
  for (int frame = 0; frame < 150; ++frame) {
    play.Frame(0, 0);  // what is held now does not count: the record plays
    ASSERT_EQ(play.Scene().State, PLAY_MAIN) << "frame " << frame;
    ASSERT_EQ((TracePoint{play.Hero().X, play.Hero().Y}), recorded[static_cast<size_t>(frame)]) << "frame " << frame;
  }
  EXPECT_EQ(GameProgress.score, recordedScore);
  // The record ends after its last frame: the stage starts again from the snapshot.
  play.Frame();
  EXPECT_EQ(play.Scene().State, PLAY_START_BANNER);
}

INSTANTIATE_TEST_SUITE_P(HitCheckLevels, ReplayPlayback, ::testing::Values(1, 3, 19), NameOfNumber{});

}  // namespace
