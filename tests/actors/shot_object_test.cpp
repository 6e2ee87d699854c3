// Shots in flight: set-up from the command's settings, range and life, edges, blocks and the
// links of the stored copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "actors/shot_object.h"
#include "support/play_harness.h"
#include "records/stage_data.h"

namespace {

class Shots : public ::testing::Test {
 protected:
  void StartAt(int level) {
    play_.Stage(40, 15, level);
    play_.Block(0, 12, 40, 1);
    play_.Block(8, 0, 1, 12);  // a wall
    play_.Hero(2, 11);
    play_.Character(20, 11);
    play_.Start();
  }
  ShotObject Make(cEdShot& settings, const ShotSpawn& spawn, int kind = 11) {
    ShotObject shot;
    shot.InitShotObject(play_.Scene().ShotSerial++, play_.Hero(), kind, settings, spawn);
    return shot;
  }
  ShotSpawn At(double vx, double vy) {
    ShotSpawn sp;
    sp.vx = vx;
    sp.vy = vy;
    sp.speed = std::sqrt(vx * vx + vy * vy);
    sp.x = static_cast<int>(play_.Hero().X);
    sp.y = static_cast<int>(play_.Hero().Y);
    return sp;
  }
  // Sub-steps of play until the shot is gone (or the limit); -1 when it stays.
  int SubStepsUntilGone(int serial, int frames) {
    const int n = CurrentStage.subSteps;
    for (int f = 0; f < frames; ++f) {
      play_.Frame();
      if (!play_.Scene().FindShotBySerial(serial)) return (f + 1) * n;
    }
    return -1;
  }

  playtest::PlayHarness play_;
};

TEST_F(Shots, ScaleZeroIsOneAndIsWrittenBack) {
  StartAt(1);
  cEdShot settings;
  settings.size = 0;
  ShotObject shot = Make(settings, At(4, 0));
  EXPECT_EQ(settings.size, 1);
  EXPECT_EQ(shot.BoxWidth, 16);
  EXPECT_EQ(shot.HitBox[2], CurrentStage.playerShotW);
}

TEST_F(Shots, FacingFromTheSpawnOrTheFirer) {
  StartAt(1);
  cEdShot settings;
  for (int firerFacing : {0, 1}) {
    play_.Hero().Facing = firerFacing;
    EXPECT_EQ(Make(settings, At(0, 3)).Facing, firerFacing);
    EXPECT_EQ(Make(settings, At(-2, 0)).Facing, 0);
    EXPECT_EQ(Make(settings, At(2, 0)).Facing, 1);
  }
}

struct RangeCase {
  const char* what;
  int level;
  double speed;  // pixels per frame, to the right
  int range;     // 16-pixel units
  // Expected, from the rule: D = range * 16 - 16, E = speed / b.
  int wantCounter;      // moves the shot makes
  double wantDistance;  // pixels covered by those moves
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.what; }

class Ranges : public Shots, public ::testing::WithParamInterface<RangeCase> {};

// The shot moves once per sub-step while its counter is above 0 and goes in the update that
// finds the counter at 0, so it covers its whole range and is seen after its last move.
TEST_P(Ranges, EndWhereTheRangeSays) {
  const RangeCase& k = GetParam();
  StartAt(k.level);
  const int n = CurrentStage.subSteps;
  cEdShot settings;
  settings.rangeLimit = 1;
  ShotSpawn sp = At(k.speed, 0);
  sp.y -= 64;  // above the floor
  sp.range = k.range;
  ShotObject shot = Make(settings, sp);
  EXPECT_EQ(shot.RangeCounter, k.wantCounter);
  ShotObject& stored = AddShotObject(shot);
  const double x0 = stored.X;
  const int serial = stored.Serial;
  int framesSeen = 0;
  double lastX = x0;
  for (int f = 0; f < 400; ++f) {
    play_.Frame();
    const ShotObject* s = play_.Scene().FindShotBySerial(serial);
    if (!s) break;
    ++framesSeen;
    lastX = s->X;
  }
  EXPECT_EQ(framesSeen, k.wantCounter / n) << "frames after which the shot is still there";
  if (k.wantCounter % n == 0) {
    EXPECT_NEAR(lastX - x0, k.wantDistance, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ranges,
    ::testing::Values(
        // 144 / 4 moves of 4 pixels.
        RangeCase{"slow", 1, 4, 10, 36, 144},
        // 144 / (4 / 3) moves of 4 / 3 pixels.
        RangeCase{"slow_three_substeps", 3, 4, 10, 108, 144},
        // trunc(144 / (5 / 3)) = 86 moves: the last two in the frame that ends it.
        RangeCase{"slow_ending_within_a_frame", 3, 5, 10, 86, 86 * 5.0 / 3},
        // No speed: one frame's sub-steps, standing still.
        RangeCase{"zero_speed", 1, 0, 10, 1, 0}, RangeCase{"zero_speed_three_substeps", 3, 0, 10, 3, 0},
        // D = 0: it would pass its box in a frame, so it stands for the frame's three sub-steps.
        RangeCase{"range_no_longer_than_box", 3, 20, 1, 3, 0},
        // D = 48 in one frame: slowed to 48 / b a sub-step for b sub-steps (levels whose
        // terminal speed lets it go that fast).
        RangeCase{"passes_its_range_in_a_frame", 11, 200, 4, 1, 48},
        RangeCase{"passes_its_range_in_a_frame_three_substeps", 13, 200, 4, 3, 48}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.what); });

TEST_F(Shots, AShotThatStaysStopsAtTheEndOfItsRange) {
  StartAt(1);
  cEdShot settings;
  settings.rangeLimit = 1;
  settings.stopAtRange = 1;
  ShotSpawn sp = At(4, 0);
  sp.y -= 64;
  sp.range = 10;  // 144 pixels: 36 moves of 4
  ShotObject& stored = AddShotObject(Make(settings, sp));
  const double x0 = stored.X;
  const int serial = stored.Serial;
  play_.Frames(50);
  const ShotObject* shot = play_.Scene().FindShotBySerial(serial);
  ASSERT_NE(shot, nullptr);
  EXPECT_NEAR(shot->X - x0, 144, 1e-9);
  EXPECT_EQ(shot->BaseVx, 0);
}

TEST_F(Shots, LifeInTenthsOfASecond) {
  for (int level : {1, 3}) {
    SCOPED_TRACE(level);
    playtest::PlayHarness fresh;
    fresh.Stage(40, 15, level);
    fresh.Hero(2, 5);
    fresh.Start();
    cEdShot settings;
    settings.timeLimit = 1;
    ShotSpawn sp;
    sp.life = 2;
    sp.x = static_cast<int>(fresh.Hero().X);
    sp.y = static_cast<int>(fresh.Hero().Y);
    ShotObject shot;
    shot.InitShotObject(fresh.Scene().ShotSerial++, fresh.Hero(), 11, settings, sp);
    EXPECT_EQ(shot.LifeCounter, 2 * CurrentStage.subSteps * 6);
    const int serial = AddShotObject(shot).Serial;
    fresh.Frames(12);
    EXPECT_NE(fresh.Scene().FindShotBySerial(serial), nullptr) << "lives its twelve frames";
    fresh.Frame();
    EXPECT_EQ(fresh.Scene().FindShotBySerial(serial), nullptr);
  }
}

TEST_F(Shots, AWallStopsAShotUnlessItPassesBlocks) {
  StartAt(1);
  const double wallLeft = (8 + 10) * 32;
  for (int passes : {0, 1}) {
    SCOPED_TRACE(passes);
    cEdShot settings;
    settings.passesBlocks = static_cast<std::int8_t>(passes);
    ShotSpawn sp = At(4, 0);
    sp.y -= 32;
    const int serial = AddShotObject(Make(settings, sp)).Serial;
    double lastRight = 0;
    for (int f = 0; f < 60; ++f) {
      const ShotObject* shot = play_.Scene().FindShotBySerial(serial);
      if (!shot) break;
      lastRight = shot->Right;
      play_.Frame();
    }
    if (passes) {
      EXPECT_GT(lastRight, wallLeft + 32) << "flies through the wall";
    } else {
      EXPECT_EQ(play_.Scene().FindShotBySerial(serial), nullptr);
      EXPECT_LT(lastRight, wallLeft);
      EXPECT_GE(lastRight, wallLeft - 4);
    }
  }
}

TEST_F(Shots, HeldAtTheMapsEdges) {
  StartAt(1);
  cEdShot settings;
  ShotObject shot = Make(settings, At(1, 0));
  shot.X = -7;
  EXPECT_EQ(shot.ShotClampX(), 3);
  EXPECT_EQ(shot.X, 0);
  EXPECT_EQ(shot.HitLeft, shot.HitBox[0]);
  const int extent = play_.Scene().HorizontalCamera.OuterExtent;
  shot.X = extent - 3;
  EXPECT_EQ(shot.ShotClampX(), 3);
  EXPECT_EQ(shot.X, extent - shot.BoxWidth);
  EXPECT_EQ(shot.RightColumn, static_cast<int>(extent - 1) >> 5);
  shot.X = 100.5;
  EXPECT_EQ(shot.ShotClampX(), 0);
  EXPECT_EQ(shot.X, 100.5);
}

TEST_F(Shots, ATallNarrowBoxMeetsABlockInItsMiddleRows) {
  StartAt(1);
  cEdShot settings;
  ShotSpawn sp = At(0, 0);
  ShotObject shot = Make(settings, sp);
  shot.BoxWidth = 16;
  shot.BoxHeight = 80;
  // The wall column 30 (map column 40) at rows 0..11: put the box's top above the map's stage
  // rows and its bottom below the floor, with only its middle on a wall block.
  shot.X = (30 + 10) * 32 + 4;
  shot.Right = shot.X + 15;
  shot.Y = (10 + 12) * 32 - 40;  // middle rows over the floor row 12
  shot.Bottom = shot.Y + 79;
  shot.LeftColumn = static_cast<int>(shot.X) >> 5;
  shot.RightColumn = static_cast<int>(shot.Right) >> 5;
  shot.TopRow = static_cast<int>(shot.Y) >> 5;
  shot.BottomRow = static_cast<int>(shot.Bottom) >> 5;
  EXPECT_EQ(shot.ShotHitsBlock(), 1);
}

TEST_F(Shots, TheStoredCopyIsWhatTheTargetNames) {
  StartAt(1);
  EnemyChara& enemy = play_.Scene().CharaList.front();
  play_.Hero().TargetSerial = enemy.Serial;
  for (int guidance : {0, 3, 6}) {
    SCOPED_TRACE(guidance);
    cEdShot settings;
    settings.guidance = static_cast<std::int8_t>(guidance);
    ShotObject& stored = AddShotObject(Make(settings, At(1, 0)));
    const bool homing = guidance != 0;
    EXPECT_EQ(stored.TargetSerial, homing ? enemy.Serial : kNoSerial);
    const bool listed = std::count(enemy.AimedShots.begin(), enemy.AimedShots.end(), stored.Serial) == 1;
    EXPECT_EQ(listed, homing);
  }
  // The target's erase clears the links of every shot aimed at it.
  play_.Scene().EraseLiveObject(play_.Scene().CharaList.begin());
  for (const ShotObject& s : play_.Scene().ShotList) EXPECT_EQ(s.TargetSerial, kNoSerial);
}

TEST_F(Shots, AcceleratesAlongItsDirection) {
  StartAt(1);
  cEdShot settings;
  settings.accelerate = 1;
  settings.acceleration = 600;  // 60 pixels per frame per second at one sub-step
  ShotObject shot = Make(settings, At(3, 4));
  const double a = 600 * 0.1 / CurrentStage.subStepsD;
  const double perSecond = 1.0 / CurrentStage.subStepsD / 60.0;
  EXPECT_NEAR(shot.Ax, 0.6 * a * perSecond, 1e-12);
  EXPECT_NEAR(shot.Ay, 0.8 * a * perSecond, 1e-12);
  ShotObject straight = Make(settings, At(0, -2));
  EXPECT_EQ(straight.Ax, 0);
  EXPECT_NEAR(straight.Ay, -a * perSecond, 1e-12);
}

struct AccelCase {
  const char* what;
  int level;
  double vx, vy;  // pixels per frame at the launch
  bool falling;   // gravity has taken over (the fall guidance)
};

void PrintTo(const AccelCase& c, std::ostream* os) { *os << c.what; }

class Accelerations : public Shots, public ::testing::WithParamInterface<AccelCase> {};

// Per sub-step k: the base velocity gains the acceleration once, and the step adds it once more
// to the velocity it moves by, so a floating shot moves by base + (k + 1) * a. A falling shot's
// vertical velocity carries over from step to step and gains gravity and the acceleration once.
TEST_P(Accelerations, MoveBySubStepAsTheStepsAddIt) {
  const AccelCase& k = GetParam();
  StartAt(k.level);
  cEdShot settings;
  settings.accelerate = 1;
  settings.acceleration = 60;  // 6 pixels per frame per second
  ShotSpawn sp = At(k.vx, k.vy);
  sp.y -= 160;
  ShotObject shot = Make(settings, sp);
  if (k.falling) shot.Floating = 0;
  ShotObject& stored = AddShotObject(shot);
  const double x0 = stored.X, y0 = stored.Y, bx = stored.BaseVx, by = stored.BaseVy;
  const double ax = stored.Ax, ay = stored.Ay, g = CurrentStage.gravityPerSubStep;
  ASSERT_NE(ax, 0);
  ASSERT_NE(ay, 0);
  const int serial = stored.Serial;
  const int frames = 10, steps = frames * CurrentStage.subSteps;
  play_.Frames(frames);
  const ShotObject* s = play_.Scene().FindShotBySerial(serial);
  ASSERT_NE(s, nullptr);
  const double sumK = steps * (steps + 1) / 2.0;
  EXPECT_NEAR(s->X - x0, steps * bx + ax * (sumK + steps), 1e-9);
  if (k.falling) {
    EXPECT_NEAR(s->Y - y0, (g + ay) * sumK, 1e-9);
  } else {
    EXPECT_NEAR(s->Y - y0, steps * by + ay * (sumK + steps), 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Accelerations,
                         ::testing::Values(AccelCase{"floating", 1, 3, 4, false},
                                           AccelCase{"floating_three_substeps", 3, -3, 4, false},
                                           AccelCase{"floating_upward", 2, 2, -2, false},
                                           AccelCase{"falling", 1, 3, 4, true},
                                           AccelCase{"falling_three_substeps", 3, 3, 4, true}),
                         [](const ::testing::TestParamInfo<AccelCase>& info) { return std::string(info.param.what); });

}  // namespace
