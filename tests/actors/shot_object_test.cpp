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
  double wantDistance;  // pixels covered before the shot goes (-1: not checked)
};

class Ranges : public Shots, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Ranges, EndWhereTheRangeSays) {
  const RangeCase& k = GetParam();
  StartAt(k.level);
  const double b = CurrentStage.subStepsD;
  cEdShot settings;
  settings.rangeLimit = 1;
  ShotSpawn sp = At(k.speed, 0);
  sp.y -= 64;  // above the floor
  sp.range = k.range;
  ShotObject shot = Make(settings, sp);
  const double d = std::max(0, k.range * 16 - 16), e = k.speed / b;
  int want = 0;
  if (d > 0 && e > 0) want = static_cast<int>(d / e);
  else want = static_cast<int>(b);
  if (!(d > 0 && e > 0) && e > 0 && static_cast<int>(b * e) > 16) want = static_cast<int>(16 / e);
  if (want < b) want = static_cast<int>(b);
  EXPECT_EQ(shot.RangeCounter, want);
  ShotObject& stored = AddShotObject(shot);
  const double x0 = stored.X;
  const double step = stored.BaseVx;
  const int serial = stored.Serial;
  // The counter runs down once per sub-step; the shot moves in every sub-step but the last.
  const int frames = SubStepsUntilGone(serial, 400) / CurrentStage.subSteps;
  EXPECT_EQ(frames, (want + CurrentStage.subSteps - 1) / CurrentStage.subSteps);
  if (k.wantDistance >= 0) {
    EXPECT_NEAR(step * want, k.wantDistance, 1e-9) << x0;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ranges,
    ::testing::Values(RangeCase{"slow", 1, 4, 10, 144}, RangeCase{"slow_three_substeps", 3, 4, 10, 144},
                      RangeCase{"zero_speed", 1, 0, 10, 0}, RangeCase{"range_no_longer_than_box", 3, 20, 1, 0},
                      RangeCase{"passes_its_range_in_a_frame", 1, 200, 5, 64},
                      RangeCase{"passes_its_range_in_a_frame_three_substeps", 3, 200, 5, 64}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.what); });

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

}  // namespace
