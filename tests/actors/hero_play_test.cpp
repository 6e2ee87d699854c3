// The hero under the player's control on a played stage: walk, run and jump flows started by
// key sequences, the camera following, walls, and movement commands per time mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/flow_test_records.h"
#include "support/play_harness.h"
#include "records/stage_data.h"
#include "records/user_data.h"
#include "support/param_names.h"

namespace {

using namespace flowtest;

// Directions and buttons are separate masks, passed as separate arguments of Frame, so kLeft and
// kButton1 can both be 1.
constexpr std::uint16_t kLeft = 1, kRight = 2, kButton1 = 1, kButton2 = 2;
// A jump low enough that its starting speed stays below the terminal speed.
constexpr int kWalkTenths = 30, kRunTenths = 50, kJumpHbl = 3;

// The keys are key codes, not the masks above: 1 is left, 2 right, 11 button 1 and 12 button 2. A
// repeat of 1 keeps the flow going while the keys are held; 0 needs a new press, as for the jump.
FlowRecord KeyFlow(std::initializer_list<int> keys, int repeat, int switchNumber, std::vector<CommandRecord> commands) {
  FlowRecord f = Flow(kTriggerAlways, std::move(commands), 0, switchNumber);
  f.keyConditions.push_back(KeysPressed(keys));
  f.keyHoldMode = static_cast<std::int8_t>(repeat);
  return f;
}

// The mode is the first parameter and the height in hbl (16 pixels each) the third.
CommandRecord JumpOf(int mode, int hbl) {
  CommandRecord c = Command(kCommandJump);
  c.params = {mode, 0, hbl, 0, 0};
  return c;
}

// Run (right or left with button 2) before walk on one switch, and a jump on button 1.
void GiveControls(CharacterDefinition& hero, int jumpMode) {
  hero.fixedFacing = 0;
  // Holding right and button 2 also meets the condition of the plain right flow, so the order
  // decides that the hero runs.
  hero.flows = {
      KeyFlow({2, 12}, 1, 1, {StraightMove(3, kRunTenths, 0)}),
      KeyFlow({1, 12}, 1, 1, {StraightMove(2, kRunTenths, 0)}),
      KeyFlow({2}, 1, 1, {StraightMove(3, kWalkTenths, 0)}),
      KeyFlow({1}, 1, 1, {StraightMove(2, kWalkTenths, 0)}),
      KeyFlow({11}, 0, 2, {JumpOf(jumpMode, kJumpHbl)}),
  };
}

// The rise of a jump starting at speed v with gravity g per sub-step added before each move.
double DiscreteRise(double v, double g) {
  // With v = -1 and g = 0.25 the steps are 0.75, 0.5 and 0.25, a rise of 1.5. For a negative v, g
  // must be positive or the loop does not end.
  double rise = 0;
  for (v += g; v < 0; v += g) rise -= v;
  return rise;
}

// The box is centred in the view, then the result is clamped: with box 32 and half 320 a position
// of 1000 gives 1000 - 304 = 696. The minimum is applied last, so it wins if the stage is smaller
// than the view.
double CameraFor(const ScrollAxis& cam, double position, int box, int half, int view) {
  return std::max<double>(std::min<double>(position - (half - (box >> 1)), cam.ScrollMaximum - view), cam.ScrollMinimum);
}

class HeroControl : public ::testing::TestWithParam<int> {
 protected:
  // Called by the tests themselves, not from SetUp, because two of them compare several plays and
  // create a harness for each.
  void Build(int jumpMode = 1) {
    play_.Stage(80, 20, GetParam());
    play_.Block(0, 15, 80, 1);  // the floor: its top at map pixel (15 + 10) * 32 = 800
    play_.Block(60, 11, 1, 4);  // a wall: its left edge at map pixel (60 + 10) * 32 = 2240
    GiveControls(play_.Hero(5, 13), jumpMode);
    play_.Start();
    play_.Frames(20);  // settle on the floor
  }
  playtest::PlayHarness play_;
};

TEST_P(HeroControl, WalksAndRunsAtTheSpeedsOfItsFlowsAndTheCameraFollows) {
  Build();
  HeroChara& hero = play_.Hero();
  ASSERT_EQ(static_cast<int>(hero.Bottom), 799);
  struct Phase {
    std::uint16_t directions, buttons;
    double perFrame;
    int facing;
  } phases[] = {{kRight, 0, kWalkTenths / 10.0, 1}, {kRight, kButton2, kRunTenths / 10.0, 1},
                {kLeft, 0, -kWalkTenths / 10.0, 0}, {kLeft, kButton2, -kRunTenths / 10.0, 0}, {0, 0, 0, 0}};
  // The phases share one hero, so their order matters: the last one, without keys, expects the
  // facing 0 that the walks to the left leave behind.
  for (const Phase& p : phases) {
    play_.Frame(p.directions, p.buttons);  // the flows of the new keys take over
    for (int frame = 0; frame < 20; ++frame) {
      const double x0 = hero.X;
      play_.Frame(p.directions, p.buttons);
      // The speed is per frame, whatever the hit-check level, so both levels must give the same
      // step.
      EXPECT_NEAR(hero.X - x0, p.perFrame, 1e-9) << "frame " << frame;
      EXPECT_EQ(hero.Facing, p.facing);
      EXPECT_EQ(static_cast<int>(hero.Bottom), 799);
      const ScrollAxis& cam = play_.Scene().HorizontalCamera;
      EXPECT_DOUBLE_EQ(cam.Position, CameraFor(cam, hero.X, hero.BoxWidth, 320, 640));
    }
  }
}

TEST_P(HeroControl, AWallStopsTheWalk) {
  Build();
  HeroChara& hero = play_.Hero();
  // Nine hundred frames at 5 pixels cover 4500, far more than the way from column 5 to the wall at
  // 2240.
  play_.Frames(900, kRight, kButton2);
  EXPECT_EQ(static_cast<int>(hero.Right), 2239);
  EXPECT_EQ(hero.LastWallSide, 1);
  const double x = hero.X;
  play_.Frames(10, kRight, kButton2);
  EXPECT_NEAR(hero.X, x, 1e-6);
}

TEST_P(HeroControl, JumpsToTheApexOfItsDataAndLandsOnTheFloor) {
  Build();
  HeroChara& hero = play_.Hero();
  const double ground = hero.Y;
  const double v0 = hero.JumpSpeedForHeight(kJumpHbl);
  // Gravity is read after Build because it is a value per sub-step of the stage just started, and
  // the expected rise is summed in the same steps.
  const double expected = DiscreteRise(v0, CurrentStage.gravityPerSubStep);
  double top = ground;
  int frames = 0;
  for (; frames < 200; ++frames) {
    play_.Frame(0, kButton1);
    top = std::min(top, hero.Y);
    // In the first frames Bottom can still be 799 because the hero has not left the floor yet;
    // without frames > 3 that would pass for a landing.
    if (frames > 3 && static_cast<int>(hero.Bottom) == 799) break;
  }
  EXPECT_LT(frames, 200) << "landed again";
  // The top is sampled once per frame and may miss the true apex, so the tolerance is one step at
  // the starting speed, the largest of the rise.
  EXPECT_NEAR(ground - top, expected, std::fabs(v0) + 1e-9);
  // A check that does not depend on the computed speed: 80 percent of 3 * 16 = 48 pixels.
  EXPECT_GT(ground - top, kJumpHbl * 16 * 0.8);
  EXPECT_EQ(static_cast<int>(hero.Bottom), 799);
  // Still held after landing: no new jump until the key is pressed again.
  for (int f = 0; f < 10; ++f) {
    play_.Frame(0, kButton1);
    EXPECT_EQ(static_cast<int>(hero.Bottom), 799);
  }
  // One frame with the key up is what permits the next jump.
  play_.Frame(0, 0);
  play_.Frames(5, 0, kButton1);
  EXPECT_LT(hero.Y, ground - 10);
}

TEST_P(HeroControl, ReleasingTheKeyCutsTheRiseShort) {
  double tops[2];
  for (int held : {0, 1}) {
    playtest::PlayHarness play;
    play.Stage(40, 20, GetParam());
    play.Block(0, 15, 40, 1);
    GiveControls(play.Hero(5, 13), 1);
    play.Start();
    play.Frames(20);
    HeroChara& hero = play.Hero();
    const double ground = hero.Y;
    double top = ground;
    for (int f = 0; f < 120; ++f) {
      // Pass 0 lets go after two frames, pass 1 holds throughout, so tops[0] is the short jump and
      // tops[1] the full one.
      play.Frame(0, (held || f < 2) ? kButton1 : 0);
      top = std::min(top, hero.Y);
    }
    tops[held] = ground - top;
    EXPECT_EQ(static_cast<int>(hero.Bottom), 799) << "landed";
  }
  EXPECT_GT(tops[0], 0);
  EXPECT_LT(tops[0], tops[1] * 0.5);
}

TEST_P(HeroControl, TheTraceOfXAndTheCamerasAgreesAcrossLevels) {
  // The same input at hit-check level 1 and at this level: x and the cameras per frame.
  struct Sample {
    double x, y, camX, camY;
  };
  auto trace = [](int level) {
    playtest::PlayHarness play;
    play.Stage(80, 20, level);
    play.Block(0, 15, 80, 1);
    GiveControls(play.Hero(5, 13), 1);
    play.Start();
    play.Frames(20);
    std::vector<Sample> samples;
    for (int f = 0; f < 150; ++f) {
      // Right is held for frames 0 to 99, the jump key for 30 to 59 and the run key for 60 to 89,
      // so the trace covers walking, jumping, running and stopping.
      const std::uint16_t dirs = f < 100 ? kRight : 0;
      const std::uint16_t buttons = (f >= 30 && f < 60 ? kButton1 : 0) | (f >= 60 && f < 90 ? kButton2 : 0);
      play.Frame(dirs, buttons);
      HeroChara& h = play.Hero();
      samples.push_back({h.X, h.Y, play.Scene().HorizontalCamera.Position, play.Scene().VerticalCamera.Position});
      EXPECT_DOUBLE_EQ(samples.back().camX,
                       CameraFor(play.Scene().HorizontalCamera, h.X, h.BoxWidth, 320, 640)) << "frame " << f;
      EXPECT_DOUBLE_EQ(samples.back().camY,
                       CameraFor(play.Scene().VerticalCamera, h.Y, h.BoxHeight, 240, 480)) << "frame " << f;
    }
    return samples;
  };
  const std::vector<Sample> base = trace(1);
  const std::vector<Sample> here = trace(GetParam());
  // Must be an ASSERT, since the loop below indexes both traces by the same frame.
  ASSERT_EQ(base.size(), here.size());
  for (std::size_t f = 0; f < base.size(); ++f) {
    // Only the horizontal values are compared frame by frame; heights are checked at chosen
    // frames: 25 is before the jump, 40 ten frames into it, and the last one after landing.
    EXPECT_NEAR(here[f].x, base[f].x, 1e-6) << "frame " << f;
    EXPECT_NEAR(here[f].camX, base[f].camX, 1e-6) << "frame " << f;
  }
  // On the ground before and after the jump the heights agree too.
  EXPECT_NEAR(here[25].y, base[25].y, 1.0);
  EXPECT_NEAR(here.back().y, base.back().y, 1.0);
  EXPECT_LT(here[40].y, here[25].y) << "in the air";
}

// At level 1 the trace test compares two equal runs; level 3 is the one that compares different
// levels.
INSTANTIATE_TEST_SUITE_P(Levels, HeroControl, ::testing::Values(1, 3), NameOfNumber{});

// A straight move started once (start condition C0 = 0, the flow sets it to 1 when done).
struct MoveCase {
  const char* what;
  int timeMode, useTenths, speedTenths, distance, unit;
  double pixels;
};

class MovementTimeModes : public ::testing::TestWithParam<std::tuple<MoveCase, int>> {};

TEST_P(MovementTimeModes, TheHeroMovesTheDistanceOfItsMode) {
  const MoveCase& c = std::get<0>(GetParam());
  playtest::PlayHarness play;
  play.Stage(80, 20, std::get<1>(GetParam()));
  play.Block(0, 15, 80, 1);
  CharacterDefinition& hero = play.Hero(5, 13);
  hero.fixedFacing = 0;
  CommandRecord move = StraightMove(3, c.speedTenths, c.useTenths);
  move.move->extentMode = static_cast<std::int8_t>(c.timeMode);
  move.move->distance = static_cast<std::int16_t>(c.distance);
  move.move->distanceUnit = static_cast<std::int8_t>(c.unit);
  // The code after the move sets C0 to 1, which both closes the start condition and tells the test
  // that the move has ended.
  FlowRecord once = Flow(kTriggerAlways, {move, Code("C0 = 1")});
  once.startConditions.list.push_back(CommonVariableIs(0, 0));
  hero.flows = {once};
  GameProgress.variables.assign(256, 0);
  GameProgress.variables[0] = 1;  // not yet: the hero settles first
  play.Start();
  play.Frames(20);
  HeroChara& h = play.Hero();
  const double x0 = h.X;
  // Opens the start condition; X was sampled just before, so the settling frames do not count
  // towards the distance.
  GameProgress.variables[0] = 0;
  play.Frames(200);
  EXPECT_EQ(GameProgress.variables[0], 1) << "the move ended";
  EXPECT_NEAR(h.X - x0, c.pixels, 1.0);
}

// Time is in tenths of a second at 60 frames: 10 tenths at 2 pixels a frame give 120. Ten hbl are
// 160 pixels, and the speed of 20 does not matter in that mode. At 3 pixels a frame, 100 dots end
// after 33 whole frames, at 99.
const MoveCase kMoveCases[] = {
    {"time and speed", 0, 10, 20, 0, 0, 120},
    {"time and distance (hbl)", 1, 10, 20, 10, 0, 160},
    {"speed and distance (hbl)", 2, 0, 20, 5, 0, 80},
    {"speed and distance (dots)", 2, 0, 30, 100, 1, 99},
    {"time 0 and a distance: no move", 1, 0, 20, 10, 0, 0},
    {"speed 0 and a distance: no move", 2, 0, 0, 10, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(ByMode, MovementTimeModes,
                         ::testing::Combine(::testing::ValuesIn(kMoveCases), ::testing::Values(1, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<MoveCase, int>>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // description is converted; the level keeps the two runs of a case
                           // apart.
                           return ParamName(std::get<0>(info.param).what) + "_level" +
                                  NumberName(std::get<1>(info.param));
                         });

}  // namespace
