// The sample project's first stage played with the keys a player uses: the hero walks, runs,
// jumps and dashes by the flows the sample gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/record_base.h"
#include "records/stage_data.h"
#include "records/system_data.h"

namespace {

constexpr std::uint16_t kLeft = 1, kRight = 2, kButton1 = 1, kButton2 = 2;

class SampleHero : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(playtest::LoadSampleProject(globals_));
    ASSERT_EQ(CurrentStage.LoadFile("data\\stg4\\Stage01.stg4_000"), 1);
    CurrentStage.showStageBanner = 0;
    CurrentStage.showSecondBanner = 0;
    play_.Start();
    play_.Frames(30);  // settle on the ground
  }

  playtest::PlayHarness play_;  // its game folder is the working directory
  SavedGlobals globals_;
};

TEST_F(SampleHero, WalksRunsJumpsAndDashes) {
  HeroChara& hero = play_.Hero();
  const double x0 = hero.X;
  play_.Frames(20, kRight);
  const double walked = hero.X - x0;
  EXPECT_NEAR(walked, 20 * 3.0, 3.0);
  EXPECT_EQ(hero.Facing, 1);
  const double x1 = hero.X;
  play_.Frames(20, kRight);
  EXPECT_GT(hero.X - x1, walked * 1.5) << "held on, the walk becomes a run";

  const double ground = hero.Y;
  double top = ground;
  for (int f = 0; f < 20; ++f) {
    play_.Frame(0, kButton1);
    top = std::min(top, hero.Y);
  }
  EXPECT_GT(ground - top, 32) << "a jump of several blocks";
  play_.Frames(60);

  play_.Frames(10, kLeft);
  EXPECT_EQ(hero.Facing, 0);
  play_.Frames(10);
  // A double tap ahead (left while facing left) dashes faster than a walk.
  const double x2 = hero.X;
  play_.Frames(3, kLeft);
  play_.Frames(2);
  play_.Frames(6, kLeft);
  EXPECT_LT(hero.X - x2, -(9 * 3.0 + 6 * 3.0)) << "dashed";
}

}  // namespace

namespace {

TEST_F(SampleHero, TheEnemiesPatrolAndFly) {
  PlayScene& scene = play_.Scene();
  ASSERT_FALSE(scene.CharaList.empty());
  std::vector<double> x0, farthest(scene.CharaList.size(), 0.0);
  std::vector<int> activeFrames(scene.CharaList.size(), 0);
  for (const EnemyChara& c : scene.CharaList) x0.push_back(c.X);
  // The farthest each got from its start: a platform going to and fro is back after a while.
  for (int f = 0; f < 60; ++f) {
    play_.Frame();
    std::size_t i = 0;
    for (const EnemyChara& c : scene.CharaList) {
      activeFrames[i] += c.Active;
      farthest[i] = std::max(farthest[i], std::fabs(c.X - x0[i]));
      ++i;
    }
  }
  // Characters act only inside their activity range (the screen); those far away wait.
  std::size_t moved = 0, active = 0, i = 0;
  for (const EnemyChara& c : scene.CharaList) {
    if (activeFrames[i] == 60) {
      ++active;
      if (farthest[i] > 4) ++moved;
    } else if (activeFrames[i] == 0) {
      EXPECT_EQ(farthest[i], 0) << "an inactive character stands still";
    }
    ++i;
    EXPECT_LE(c.RunningAnimes.size(), 4u) << "idle flows start no command animations";
  }
  EXPECT_GT(active, 0u);
  EXPECT_EQ(moved, active) << "every slime, bat and platform in range moves by its flow";
}

}  // namespace
