/*
 * Checks the movement commands by calling them straight on a character, without running a stage.
 * Give installs one command as the character's only flow, publishes that flow to the scene and
 * resets the command's run state, which is where speed and use time are worked out. A test then
 * calls the command once per simulated step and reads the velocities, facing or timers it leaves.
 * The tests do not advance the mover's position between calls, so one that needs a path adds up
 * the velocities itself.
 */
#include "flows/movement_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "actors/target_search.h"
#include "support/flow_test_records.h"
#include "play/play_scene.h"
#include "records/stage_data.h"
#include "records/user_data.h"
#include "support/test_support.h"

namespace {

using namespace flowtest;

class MovementCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same count is held as an integer and as a double, and both are set to 1 so a speed of 20
    // tenths comes out as 2 pixels in each call.
    globals_.Set(CurrentStage.subSteps, 1);
    globals_.Set(CurrentStage.subStepsD, 1.0);
    globals_.Keep(GameProgress.music);
    globals_.Keep(CurrentPlayScene);
    scene_ = std::make_unique<PlayScene>();
    scene_->HorizontalCamera.ScrollMaximum = 100000;
    scene_->VerticalCamera.ScrollMaximum = 100000;
  }

  // The character with one flow of the command, linked as the runtime links it.
  CommandRunState& Give(CharaObject& c, const CommandRecord& command) {
    // The returned state and the scene's CurrentRunningFlow both refer into c.RunningFlows, so
    // they hold only while the character lives and its flows are not inserted again. Anything
    // stored in the running flow, such as InputDirection, has to be set after this call.
    c.Def.flows = {Flow(kTriggerAlways, {command})};
    InsertFlows(c);
    RunningFlow& flow = c.RunningFlows[0];
    scene_->CurrentRunningFlow = &flow;
    CommandRunState& state = flow.Commands[0];
    ResetCommandRunState(state);
    return state;
  }

  EnemyChara& Target(double x, double y) {
    EnemyChara& t = scene_->CharaList.emplace_back();
    // The serial is fixed, so a second target in one scene would share it, and a mover names its
    // target by serial.
    t.Serial = 50;
    t.X = x;
    t.Y = y;
    t.PictureWidth = t.PictureHeight = 32;
    t.Present = 1;
    scene_->MarkObjectsChanged();
    return t;
  }

  // Declared before scene_, so it is destroyed after it: the scene is gone by the time this
  // object's destructor runs.
  SavedGlobals globals_;
  std::unique_ptr<PlayScene> scene_;
};

TEST_F(MovementCommands, DirectionsResolveAgainstTheFacingAndTheInput) {
  struct Case {
    int code, facing, floating, input;
    double vx, vy;
  } cases[] = {
      {0, 1, 0, 0, 2, 0},                         // ahead, facing right
      {1, 1, 0, 0, -2, 0},                        // behind
      {11, 1, 0, 0, 2 * HalfSqrt2, 0},            // a diagonal on the ground: horizontal part only
      {11, 1, 1, 0, 2 * HalfSqrt2, 2 * HalfSqrt2},
      {6, 1, 0, 0, 0, 0},                         // up on the ground: nothing
      {12, 0, 0, 0, -2, 0},                       // the input direction with none held: ahead
      {12, 0, 0, 8, 2, 0},                        // down-right held, on the ground: right
      {12, 0, 1, 3, 0, -2},                       // up held, floating
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CharaObject chara;
    chara.Facing = c.facing;
    chara.Floating = c.floating;
    chara.Def.fixedFacing = 0;
    CommandRunState& state = Give(chara, StraightMove(c.code, 20, 10));
    // Uses the numbering of FirstKeyIndex: 0 none, 3 up, 8 down-right. On the ground 8 counts as
    // plain right at the full 2, whereas the diagonal code 11 keeps only its horizontal part,
    // about 1.41.
    scene_->CurrentRunningFlow->InputDirection = c.input;
    StraightMoveCommand(chara, state);
    EXPECT_NEAR(chara.Vx, c.vx, 1e-12);
    EXPECT_NEAR(chara.Vy, c.vy, 1e-12);
  }
}

TEST_F(MovementCommands, FollowFacingReversesAFixedFacingMover) {
  CharaObject chara;
  chara.Facing = 1;
  chara.Def.fixedFacing = 1;
  CommandRunState& state = Give(chara, StraightMove(3, 20, 10));
  StraightMoveCommand(chara, state);
  EXPECT_DOUBLE_EQ(chara.Vx, 2);
  chara.Vx = 0;
  chara.Facing = 0;  // turned by something else
  StraightMoveCommand(chara, state);
  EXPECT_DOUBLE_EQ(chara.Vx, -2);
}

TEST_F(MovementCommands, ATargetPointSetsTheTimeToArrive) {
  CharaObject chara;
  chara.Facing = 0;
  chara.Def.fixedFacing = 0;
  chara.X = 400;
  chara.Y = 400;
  chara.PictureWidth = chara.PictureHeight = 32;
  CommandRecord move = StraightMove(0, 20, 100);
  move.move->howGiven = 1;
  move.move->coordinateKind = 1;  // relative to the own centre
  // 3 cells of 32 plus 4 dots make 100 pixels; at 2 per step that is 50 steps, which replaces the
  // 600 that the use time of 100 tenths would give.
  move.move->targetXCells = 3;
  move.move->targetXDots = 4;
  move.move->mirrorX = 0;
  CommandRunState& state = Give(chara, move);
  StraightMoveCommand(chara, state);
  EXPECT_DOUBLE_EQ(chara.Vx, 2);
  EXPECT_EQ(state.Remaining, 50) << "100 pixels at 2 per sub-step";
  EXPECT_EQ(chara.Facing, 1);
}

TEST_F(MovementCommands, InertiaBuildsTheOwnSpeedUpToItsMaximum) {
  CharaObject chara;
  chara.Def.fixedFacing = 0;
  CommandRecord move = StraightMove(3, 60, 100);
  // Speed 60 tenths adds 6.0 / 60 = 0.1 to Ax per call. A hundred more calls would reach 10.1, but
  // the maximum of 30 tenths stops Ax at 3.0.
  move.move->inertia = 1;
  move.move->inertiaMaxSpeed = 30;
  move.move->reverseFactor = 2;
  CommandRunState& state = Give(chara, move);
  chara.FrictionX = 1;
  StraightMoveCommand(chara, state);
  EXPECT_DOUBLE_EQ(chara.Ax, 6.0 / 60);
  EXPECT_EQ(chara.FrictionX, 0);
  EXPECT_EQ(chara.Vx, 0);
  for (int i = 0; i < 100; ++i) StraightMoveCommand(chara, state);
  EXPECT_DOUBLE_EQ(chara.Ax, 3.0) << "held at the maximum";
  chara.Ax = -0.5;  // against the move: the reverse factor doubles the gain
  StraightMoveCommand(chara, state);
  EXPECT_DOUBLE_EQ(chara.Ax, -0.5 + 2 * 6.0 / 60);
}

TEST_F(MovementCommands, ACircleWithRadiusZeroDoesNothing) {
  CharaObject chara;
  chara.Floating = 1;
  CommandRecord circle = Command(kCommandCircleMove, 10);
  circle.move->radius = 0;
  circle.move->speed = 30;
  CommandRunState& state = Give(chara, circle);
  for (int i = 0; i < 60; ++i) CircleMoveCommand(chara, state);
  EXPECT_EQ(chara.Vx, 0);
  EXPECT_EQ(chara.Vy, 0);
}

TEST_F(MovementCommands, ACircleTurnsBackToItsStart) {
  CharaObject chara;
  chara.Floating = 1;
  CommandRecord circle = Command(kCommandCircleMove, 10);
  circle.move->radius = 2;
  circle.move->angle = 0;
  circle.move->distance = 360;  // end angle
  circle.move->extentMode = 0;  // the speed from the span and the use time
  CommandRunState& state = Give(chara, circle);
  // 360 degrees over 10 tenths, which are 60 steps, give 6 degrees per step.
  EXPECT_DOUBLE_EQ(state.Speed, 360.0 / 60);
  double x = 0, y = 0;
  for (int i = 0; i < state.UseTime; ++i) {
    // Cleared so that x and y add up each step's own velocity only.
    chara.Vx = chara.Vy = 0;
    CircleMoveCommand(chara, state);
    x += chara.Vx;
    y += chara.Vy;
  }
  EXPECT_NEAR(x, 0, 1e-6) << "a whole turn ends where it began";
  EXPECT_NEAR(y, 0, 1e-6);
}

TEST_F(MovementCommands, ChangeDirectionDecidesEveryTenthOfASecond) {
  CharaObject unfixed;
  unfixed.Def.fixedFacing = 0;
  unfixed.Facing = 1;
  CommandRecord turn = Command(kCommandChangeDirection, 5);
  turn.params = {0};
  CommandRunState& s1 = Give(unfixed, turn);
  ChangeDirectionCommand(unfixed, s1);
  EXPECT_EQ(unfixed.Facing, 1) << "only while the facing is fixed";

  CharaObject fixed;
  fixed.Def.fixedFacing = 1;
  CommandRunState& state = Give(fixed, turn);
  int decisions = 0;
  for (int step = 0; step < state.UseTime; ++step) {
    // Faced right again before every call, so each decision to turn left is counted on its own: 30
    // steps with one decision per 6 give 5.
    fixed.Facing = 1;
    ChangeDirectionCommand(fixed, state);
    decisions += fixed.Facing == 0;
  }
  EXPECT_EQ(state.UseTime, 30);
  EXPECT_EQ(decisions, 5);
}

TEST_F(MovementCommands, HomingAimsWhereTheTargetWasThreeStepsAgo) {
  CharaObject mover;
  mover.Floating = 1;
  mover.Def.fixedFacing = 0;
  mover.X = 100;
  mover.Y = 300;
  mover.PictureWidth = mover.PictureHeight = 32;
  EnemyChara& target = Target(400, 300);
  mover.TargetSerial = target.Serial;
  CommandRecord homing = Command(kCommandHomingMove, 100);
  homing.move->radius = 3;  // the re-aim interval
  homing.move->speed = 10;
  homing.move->mirrorX = 0;
  CommandRunState& state = Give(mover, homing);
  EXPECT_EQ(state.ReaimInterval, 3);
  std::vector<double> vy;
  for (int step = 0; step < 7; ++step) {
    // The mover stays at Y 300. Step 3 aims at the point of step 0, also 300, so Vy is 0; step 6
    // aims at that of step 3, 600, so Vy is positive.
    target.Y = 300 + 100 * step;  // the target drops away
    mover.Vx = mover.Vy = 0;
    HomingMoveCommand(mover, state);
    vy.push_back(state.Vy);
  }
  EXPECT_NEAR(vy[0], 0, 1e-12) << "aims at the target's first point, level with it";
  EXPECT_EQ(vy[1], vy[0]);
  EXPECT_EQ(vy[2], vy[0]);
  EXPECT_NEAR(vy[3], 0, 1e-12) << "step 3 aims at the point of step 0";
  EXPECT_GT(vy[6], 0) << "step 6 aims at the point of step 3, below";
}

TEST_F(MovementCommands, DisableMoveStopsEverything) {
  CharaObject chara;
  chara.Vx = chara.Vy = chara.Ax = chara.Ay = 3;
  chara.KnockbackX = 2;
  chara.FrameMoveFlags[0] = chara.FrameMoveFlags[1] = 1;
  CommandRunState& state = Give(chara, Command(kCommandDisableMove, 0));
  DisableMoveCommand(chara, state);
  EXPECT_EQ(chara.Vx + chara.Vy + chara.Ax + chara.Ay + chara.KnockbackX, 0);
  EXPECT_EQ(chara.FrameMoveFlags[0] + chara.FrameMoveFlags[1], 0);
  EXPECT_EQ(chara.GravityHold, 1);
}

TEST_F(MovementCommands, TimeModesWithoutATimeOrASpeedGiveNoMove) {
  struct Case {
    int mode, useTenths, speedTenths;
    double speed;
    int useTime;
  } cases[] = {
      {1, 0, 20, 0, 0},    // time and distance with no time
      {2, 0, 0, 0, 0},     // speed and distance with no speed
      {1, 10, 20, 160.0 / 60, 60},
      {2, 0, 20, 2, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CharaObject chara;
    CommandRecord move = StraightMove(3, c.speedTenths, c.useTenths);
    // A distance of 10 is 160 pixels. Mode 1 divides it by the 60 steps and ignores the given
    // speed; mode 2 divides it by speed 2 and gets 80 steps. With a zero divisor both speed and
    // use time become 0 instead of an infinite value.
    move.move->extentMode = static_cast<std::int8_t>(c.mode);
    move.move->distance = 10;
    CommandRunState& state = Give(chara, move);
    EXPECT_DOUBLE_EQ(state.Speed, c.speed);
    EXPECT_EQ(state.UseTime, c.useTime);
    EXPECT_TRUE(std::isfinite(state.Speed));
  }
}

}  // namespace
