// An object on a running stage: gravity, landing, walls and the camera, at several hit-check
// levels (1, 3 and 19 sub-steps of 1, 3 and 9 per frame).
#include <gtest/gtest.h>

#include <cmath>

#include "actors/movable_object.h"
#include "support/play_harness.h"
#include "records/stage_data.h"
#include "support/param_names.h"

namespace {

class MotionThroughPlay : public ::testing::TestWithParam<int> {};

TEST_P(MotionThroughPlay, FallsLandsOnTheTileTopAndTheCameraFollows) {
  playtest::PlayHarness play;
  play.Stage(40, 30, GetParam());
  play.Block(0, 20, 40, 1);  // floor: stage row 20, map pixels from (20 + 10) * 32 = 960
  play.Hero(5, 2);
  play.Start();
  HeroChara& hero = play.Hero();
  const double y0 = hero.Y;
  play.Frames(10);
  EXPECT_GT(hero.Y, y0) << "gravity pulls the hero down";
  EXPECT_EQ(hero.ContactBottom, 0);
  play.Frames(300);
  // Resting, the hero sinks by gravity into the floor's row and is put back on it, so it touches
  // the floor again and again and never leaves the last pixel row above it.
  int touches = 0;
  for (int frame = 0; frame < 30; ++frame) {
    play.Frame();
    EXPECT_EQ(static_cast<int>(hero.Bottom), 959) << "frame " << frame;
    touches += hero.ContactBottom;
  }
  EXPECT_GT(touches, 0);
  EXPECT_LT(hero.Vy, 1.0);
  const ScrollAxis& cam = play.Scene().VerticalCamera;
  const double want = std::clamp(hero.Y - (240 - (hero.BoxHeight >> 1)), double(cam.ScrollMinimum),
                                 double(cam.ScrollMaximum - 480));
  EXPECT_DOUBLE_EQ(cam.Position, want);
}

TEST_P(MotionThroughPlay, AWallStopsTheWalkAndTheCameraFollowsAcross) {
  playtest::PlayHarness play;
  play.Stage(60, 15, GetParam());
  play.Block(0, 14, 60, 1);
  play.Block(40, 10, 1, 4);  // wall: stage column 40, map pixels from 1600
  play.Hero(2, 12);
  play.Start();
  HeroChara& hero = play.Hero();
  play.Frames(30);
  ASSERT_EQ(static_cast<int>(hero.Bottom), (14 + 10) * 32 - 1);
  const double startCamera = play.Scene().HorizontalCamera.Position;
  // What a walking command keeps building up: 4 pixels a frame. A wall contact zeroes it.
  for (int frame = 0; frame < 600; ++frame) {
    hero.Ax = SpeedFromTenths(40);
    play.Frame();
  }
  EXPECT_EQ(hero.LastWallSide, 1) << "the last wall contact was on the right";
  EXPECT_EQ(static_cast<int>(hero.Right), 1599) << "stopped at the wall's left edge";
  EXPECT_GT(play.Scene().HorizontalCamera.Position, startCamera);
  EXPECT_DOUBLE_EQ(play.Scene().HorizontalCamera.Position, hero.X - (320 - (hero.BoxWidth >> 1)));
}

INSTANTIATE_TEST_SUITE_P(Levels, MotionThroughPlay, ::testing::Values(1, 3, 19), NameOfNumber{});

}  // namespace
