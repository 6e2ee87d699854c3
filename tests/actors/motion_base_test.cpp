// The motion base: clamps and their edge codes, the terminal speed, scaling, jump speeds, the
// units of the play logic and the animation sequencer.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/movable_object.h"
#include "support/play_harness.h"
#include "records/stage_data.h"

namespace {

class MotionBase : public ::testing::Test {
 protected:
  void SetUp() override {
    play_.Stage(20, 15);
    play_.Hero(5, 5);
    play_.Start();
  }
  // A 16 x 24 box at (x, y).
  MovableObject Box(double x, double y) {
    // The base sizes are set with the current ones because scaling starts from them. Right and
    // Bottom are not filled in here; a test that reads them first has to set them.
    MovableObject o;
    o.X = x;
    o.Y = y;
    o.BoxWidth = o.BaseBoxWidth = 16;
    o.BoxHeight = o.BaseBoxHeight = 24;
    return o;
  }
  playtest::PlayHarness play_;
};

TEST_F(MotionBase, ClampXCodes) {
  // Map 40 columns = 1280 pixels; stage 320..959; scroll limits the stage's.
  struct Case {
    int mode;
    double x, wantX;
    int code;
  };
  // Mode 2 holds the box inside the map and reports where it is: 1270 becomes 1280 - 16 = 1264
  // with code 3, while 950 stays but gives 2, since 950 + 16 passes the stage's end at 960. Modes
  // 1 and 0 hold it inside the stage, 950 becoming 944, and report 0. Mode 7 leaves even -5 alone.
  const Case cases[] = {
      {2, -5, 0, 3},     {2, 1270, 1264, 3}, {2, 100, 100, 2},  {2, 950, 950, 2}, {2, 500, 500, 0},
      {1, 100, 320, 0},  {1, 950, 944, 0},   {1, 500, 500, 0},  {0, 100, 320, 0}, {0, 950, 944, 0},
      {7, -5, -5, 0}};
  for (const Case& c : cases) {
    MovableObject o = Box(c.x, 400);
    EXPECT_EQ(o.ClampX(c.mode), c.code) << "mode " << c.mode << " x " << c.x;
    EXPECT_DOUBLE_EQ(o.X, c.wantX) << "mode " << c.mode << " x " << c.x;
    EXPECT_DOUBLE_EQ(o.Right, o.X + 15);
    // Right is the last pixel inside the box, hence 15 and not 16. The shift rounds down, so x -5
    // lies in column -1, not 0.
    EXPECT_EQ(o.LeftColumn, static_cast<int>(o.X) >> 5);
  }
}

TEST_F(MotionBase, ClampYCodesByEdge) {
  // Map 35 rows = 1120 pixels; stage 320..799.
  struct Case {
    double y;
    int code;
  };
  // Codes 1 to 3 belong to the upper edge and 4 to 6 to the lower, in the order scroll limit,
  // stage, map. The box is 24 high: 1110 + 24 passes 1120 and gives 6, 790 + 24 passes 800 and
  // gives 5.
  const Case cases[] = {{-3, 3}, {1110, 6}, {100, 2}, {790, 5}, {400, 0}};
  for (const Case& c : cases) {
    MovableObject o = Box(500, c.y);
    EXPECT_EQ(o.ClampY(2), c.code) << c.y;
  }
  PlayScene& s = play_.Scene();
  // The window is narrowed inside the stage so that the scroll limit alone is crossed: 350 is
  // below the stage's top at 320 but above 400, and 690 + 24 = 714 passes 700 but not 800.
  s.VerticalCamera.ScrollMinimum = 400;
  MovableObject above = Box(500, 350);
  EXPECT_EQ(above.ClampY(2), 1) << "above the scroll limits";
  s.VerticalCamera.ScrollMaximum = 700;
  MovableObject below = Box(500, 690);
  EXPECT_EQ(below.ClampY(2), 4) << "below them";
}

TEST_F(MotionBase, TerminalSpeedPerSubStep) {
  const double t = CurrentStage.terminalSpeedPerSubStep;
  MovableObject o = Box(500, 400);
  o.Vx = t;
  o.ApplyVelocityX(2);
  EXPECT_DOUBLE_EQ(o.Vx, t) << "exactly the terminal speed passes";
  o.Vx = -3 * t;
  o.ApplyVelocityX(2);
  EXPECT_DOUBLE_EQ(o.Vx, -t) << "a larger one is cut, keeping its sign";
  // One step of t to the right and one of t back end at the start, which holds only if the speed
  // is cut before the move.
  EXPECT_DOUBLE_EQ(o.X, 500);
}

// The centre is at 500 + 8 = 508. Doubled, the box is 32 wide and must start at 508 - 16 = 492.
TEST_F(MotionBase, SetScaleKeepsTheCentreAndEqualScalesChangeNothing) {
  MovableObject o = Box(500, 400);
  o.BasePictureWidth = o.PictureWidth = 32;
  o.SetScale(1, 1);
  EXPECT_EQ(o.BoxWidth, 16);
  EXPECT_DOUBLE_EQ(o.X, 500);
  o.SetScale(2, 1);
  EXPECT_EQ(o.BoxWidth, 32);
  EXPECT_EQ(o.PictureWidth, 64);
  EXPECT_DOUBLE_EQ(o.X, 492) << "moved left by half a base box";
  EXPECT_EQ(o.GiantScale, 2);
}

TEST_F(MotionBase, JumpSpeedsAndUnits) {
  MovableObject computer;
  computer.OperatedBy = 1;
  const double g = CurrentStage.gravityPerSubStep;
  // The rise of that speed, gravity added before each move as the sub-step does, is 48 pixels.
  const double v = computer.JumpSpeedForPixels(48);
  double y = 0, vy = v;
  // The loop stops at the top of the rise, before a downward step could be added to y. The bound
  // of 1000 ends it if the speed never turns.
  for (int step = 0; step < 1000; ++step) {
    vy += g;
    if (vy >= 0) break;
    y += vy;
  }
  EXPECT_NEAR(-y, 48, 1e-9);
  EXPECT_DOUBLE_EQ(computer.JumpSpeedForHeight(3), v);
  MovableObject player;
  player.OperatedBy = 0;
  // A player's jump is slightly weaker than a computer character's. With a gravity of 0.4 the
  // factor would be 0.99 - 0.01 = 0.98.
  EXPECT_DOUBLE_EQ(player.JumpSpeedForPixels(48), v * (0.99 - CurrentStage.gravity * 0.025));
  EXPECT_EQ(HblToPixels(3), 48);
  EXPECT_DOUBLE_EQ(SpeedFromTenths(40), 4.0);
  EXPECT_EQ(TimeFromTenths(10), 60);
  // Both outputs start at 7, a value the function would not produce here, so untouched and zeroed
  // results can be told apart.
  double vx = 7, vy2 = 7;
  JumpSpeedForDistance(vx, vy2, 0, 1, 1);
  EXPECT_EQ(vx, 7.0) << "strength 0 leaves the outputs alone";
  JumpSpeedForDistance(vx, vy2, 5, 0, 0);
  EXPECT_EQ(vx, 0.0);
  EXPECT_EQ(vy2, 0.0);
}

TEST_F(MotionBase, OnScreenAndInsideTheStage) {
  PlayScene& s = play_.Scene();
  s.HorizontalCamera.Position = 320;
  s.VerticalCamera.Position = 320;
  // With the camera at 320, 959 is the last visible column of the 640, so the box shows a single
  // column. At 960 it is off screen and past the stage's end, while its height is still in view.
  MovableObject o = Box(320 + 639, 400);
  o.Right = o.X + 15;
  o.Bottom = o.Y + 23;
  EXPECT_TRUE(o.IsOnScreen());
  o.X = 960;
  EXPECT_FALSE(o.IsOnScreen());
  EXPECT_TRUE(o.IsOnScreenAxes(true, false));
  EXPECT_FALSE(o.IsInsideStage(false));
  EXPECT_TRUE(o.IsInsideStage(true));
}

// ---- the animation sequencer ----

TEST(AnimSequencer, StepsLoopsHoldsAndJumps) {
  // Entries come in threes: picture, duration, and whether the step is locked. A negative picture
  // is a code that ends the list, and -2 loops to the start. A null pointer ends the table.
  static const int walk[] = {5, 2, 0, 6, 1, 0, -2, 0, 0};
  static const int once[] = {7, 1, 0, -1, 0, 0};
  static const int chain[] = {8, 1, 0, -3, 0, 0};
  static const int* const table[] = {walk, once, chain, nullptr};
  AnimSequencer seq;
  seq.BuildAnimations(table);
  ASSERT_EQ(seq.Animations.size(), 3u);
  EXPECT_EQ(seq.Animations[0].size(), 3u) << "the end code is kept";
  seq.StartAnimation(0, 1);
  std::vector<int> images;
  for (int i = 0; i < 7; ++i) images.push_back(seq.AdvanceAnimation());
  // Picture 5 lasts two ticks, but the call that completes a duration already returns the next
  // picture. So the first call gives 5, the second 6, the third loops to 5, and from there the
  // pattern 5, 5, 6 goes on.
  EXPECT_EQ(images, (std::vector<int>{5, 6, 5, 5, 6, 5, 5}));
  seq.StartAnimation(1, 1);
  EXPECT_EQ(seq.AdvanceAnimation(), 7) << "-1 steps back to the last picture";
  EXPECT_EQ(seq.AdvanceAnimation(), 7);
  seq.StartAnimation(2, 1);
  EXPECT_EQ(seq.AdvanceAnimation(), 5) << "-3 starts the animation in its duration field";
  EXPECT_EQ(seq.Current, 0);
}

TEST(AnimSequencer, InterruptsAndChanges) {
  AnimSequencer seq;
  // The 1 in the third field locks the first step: a start with 0 as second argument is refused,
  // one with 1 goes through.
  seq.Animations = {{{1, 5, 1}, {-2, 0, 0}}, {{2, 5, 0}, {-2, 0, 0}}};
  seq.StartAnimation(0, 1);
  EXPECT_EQ(seq.StartAnimation(1, 0), 0) << "the step may not be interrupted";
  EXPECT_EQ(seq.Current, 0);
  EXPECT_EQ(seq.StartAnimation(1, 1), 1);
  // This moves Tick to 1, so that keeping it and resetting it to 0 can be told apart below.
  seq.AdvanceAnimation();
  EXPECT_EQ(seq.ChangeAnimation(1, 0), 1);
  EXPECT_EQ(seq.Tick, 1) << "changing to the current animation changes nothing";
  EXPECT_EQ(seq.StartAnimation(1, 0), 1);
  EXPECT_EQ(seq.Tick, 0) << "starting it again restarts it";
}

TEST(AnimSequencer, ShortStepsMoveOnEveryCallAndAnEmptyAnimationHolds) {
  AnimSequencer seq;
  // The first step has duration 0 and is left on the very first call, so picture 1 is not
  // returned. The second animation holds a loop code that leads back to itself; the call must
  // return that code instead of searching on for a picture.
  seq.Animations = {{{1, 0, 0}, {2, 1, 0}, {-4, 0, 0}}, {{-2, 0, 1}}};
  seq.StartAnimation(0, 1);
  EXPECT_EQ(seq.AdvanceAnimation(), 2);
  EXPECT_EQ(seq.AdvanceAnimation(), -4) << "the end of the animation";
  EXPECT_EQ(seq.AdvanceAnimation(), -4);
  seq.StartAnimation(1, 1);  // an anime entry without frames: only its loop code
  for (int i = 0; i < 3; ++i) EXPECT_EQ(seq.AdvanceAnimation(), -2);
  EXPECT_EQ(seq.Frame, 0);
  AnimSequencer none;
  EXPECT_EQ(none.AdvanceAnimation(), 0);
}

}  // namespace
