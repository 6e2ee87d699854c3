/*
 * Checks the velocities that steer a mover toward or away from a point, alone or with a scroll
 * drift, a phase-driven wave velocity, and the searches that pick one character from a list. The
 * velocity tests pass plain numbers in and compare what comes back through the reference arguments
 * with values worked out by hand. The search tests fill a play scene with small boxes through a
 * fixture, then change flags on them between calls, so the order in which characters are added and
 * altered decides each expected answer.
 */
#include "actors/target_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Aim {
  double vx = 0, vy = 0;
  // No expected direction is -1, so finding it after a call means the direction was not written.
  int direction = -1;
  int arrived = 0;
};

// Turns the reference outputs of AimVelocity into one value. The defaults describe the plainest
// call: no mover, no drift, sync on and fleeing allowed.
Aim AimAt(double cx, double cy, double tx, double ty, double speed, int mover = kNoMover, const ScrollDrift& d = {},
          bool syncOff = false, bool noFlee = false) {
  Aim a;
  a.arrived = AimVelocity(a.vx, a.vy, a.direction, mover, cx, cy, tx, ty, speed, syncOff, noFlee, true, d);
  return a;
}

TEST(AimVelocity, TowardThePointWithoutScroll) {
  // In the first case the distance is 50, so speed 5 splits into 30/50 * 5 = 3 and 40/50 * 5 = 4.
  // In the one-step case the distance is about 1.41, less than speed 2: arrival is reported, yet
  // the velocity keeps its full length. Direction is 1 for a negative vx, 2 for a positive one and
  // 0 for none.
  struct Case {
    const char* what;
    double cx, cy, tx, ty, speed;
    double vx, vy;
    int direction, arrived;
  } cases[] = {
      {"3-4-5", 0, 0, 30, 40, 5, 3, 4, 2, 0},
      {"leftward", 30, 0, 0, 0, 2, -2, 0, 1, 0},
      {"at the point", 5, 5, 5, 5, 2, 0, 0, 0, 1},
      {"within one step", 0, 0, 1, -1, 2, 2 / std::sqrt(2.0), -2 / std::sqrt(2.0), 2, 1},
      {"straight up", 0, 10, 0, 0, 1, 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    const Aim a = AimAt(c.cx, c.cy, c.tx, c.ty, c.speed);
    EXPECT_NEAR(a.vx, c.vx, 1e-12) << c.what;
    EXPECT_NEAR(a.vy, c.vy, 1e-12) << c.what;
    EXPECT_EQ(a.direction, c.direction) << c.what;
    EXPECT_EQ(a.arrived, c.arrived) << c.what;
  }
}

TEST(AimVelocity, ANegativeSpeedFleesAndNeverArrives) {
  // On a diagonal each axis carries speed * 1/√2, here about 2.12.
  const double t = 3 * 0.7071067811865475;
  Aim a = AimAt(0, 0, 10, -10, -3);
  EXPECT_DOUBLE_EQ(a.vx, -t);
  EXPECT_DOUBLE_EQ(a.vy, t);
  EXPECT_EQ(a.direction, 1);
  EXPECT_EQ(a.arrived, 0);
  a = AimAt(4, 4, 4, 4, -3);  // even at the point itself
  EXPECT_EQ(a.arrived, 0);
  // With a zero offset there is no way to point away from, yet the result must still have a
  // diagonal share on x and not be zero.
  EXPECT_DOUBLE_EQ(a.vx, t);
  a = AimAt(0, 0, 10, 0, -3, kNoMover, {}, false, true);  // no-flee: a plain move backward
  EXPECT_DOUBLE_EQ(a.vx, -3);
  EXPECT_DOUBLE_EQ(a.vy, 0);
}

TEST(AimVelocity, ScrollCompensation) {
  ScrollDrift follow;
  follow.sx = 2;
  follow.scrollFollow = 1;
  // Following adds the scroll even without a mover: 3 + 2 = 5 on x, and 4 + 0 on y.
  Aim a = AimAt(0, 0, 30, 40, 5, kNoMover, follow);
  EXPECT_DOUBLE_EQ(a.vx, 5);
  EXPECT_DOUBLE_EQ(a.vy, 4);

  ScrollDrift drift;
  drift.sx = 2;
  drift.sy = -1;
  // Without following, the drift is subtracted: 3 - 2 = 1 and 4 - (-1) = 5.
  a = AimAt(0, 0, 30, 40, 5, kMoverUnsynced, drift);
  EXPECT_DOUBLE_EQ(a.vx, 1);
  EXPECT_DOUBLE_EQ(a.vy, 5);
  a = AimAt(0, 0, 30, 40, 5, kNoMover, drift);  // no mover: nothing
  EXPECT_DOUBLE_EQ(a.vx, 3);
  a = AimAt(0, 0, 30, 40, 5, kMoverSynced, drift, true);  // sync off and synced: nothing
  EXPECT_DOUBLE_EQ(a.vx, 3);
  drift.pinnedX = true;
  a = AimAt(0, 0, 30, 40, 5, kMoverUnsynced, drift);  // a pinned axis counts 0
  EXPECT_DOUBLE_EQ(a.vx, 3);
  EXPECT_DOUBLE_EQ(a.vy, 5);

  // Fleeing compensates too: synced mover with sync on subtracts.
  ScrollDrift x;
  x.sx = 1;
  a = AimAt(0, 0, 10, 10, -2, kMoverSynced, x);
  EXPECT_DOUBLE_EQ(a.vx, -2 * 0.7071067811865475 - 1);
}

// Unlike the unsynced mover above, whose speed changes by the drift, this one must keep the given
// speed in total, so the heading itself has to lead the point.
TEST(AimVelocity, ASyncedMoverKeepsItsSpeedAndMeetsTheDriftingPoint) {
  struct Case {
    double dx, dy, sx, sy, speed;
  } cases[] = {{100, 20, 0.5, 0, 3}, {-100, 20, 0.5, 0.25, 3}, {10, -80, 0, 1, 4}, {30, 30, -1, 0.5, 2}};
  for (const Case& c : cases) {
    ScrollDrift d;
    d.sx = c.sx;
    d.sy = c.sy;
    const Aim a = AimAt(0, 0, c.dx, c.dy, c.speed, kMoverSynced, d);
    // For offset (30, 30), drift (-1, 0.5) and speed 2, the heading that meets the point is about
    // (0.449, 1.949). Its squares add up to 4, and less the drift it is (1.449, 1.449), straight
    // along the offset.
    EXPECT_NEAR(a.vx * a.vx + a.vy * a.vy, c.speed * c.speed, 1e-9) << c.dx << "," << c.dy;
    // The velocity relative to the drift points at the point.
    EXPECT_NEAR((a.vx - c.sx) * c.dy, (a.vy - c.sy) * c.dx, 1e-9) << c.dx << "," << c.dy;
    // The facing must agree with the compensated velocity, which can differ from the bare aim.
    EXPECT_EQ(a.direction, DirectionOfVelocity(a.vx));
  }
}

TEST(AimVelocity, ADriftTooFastToCatchGivesNoNaN) {
  ScrollDrift d;
  // Velocities that close in on (100, 50) under this drift are at least about 8.94 long, so none
  // of length 1 exists and the solution has no real root.
  d.sy = 10;
  const Aim a = AimAt(0, 0, 100, 50, 1, kMoverSynced, d);
  EXPECT_TRUE(std::isfinite(a.vx));
  EXPECT_TRUE(std::isfinite(a.vy));
  EXPECT_EQ(a.arrived, 0);
  EXPECT_EQ(a.direction, -1);  // not written
  // The point itself with a drift: unsolved, no division by a zero distance.
  const Aim b = AimAt(5, 5, 5, 5, 1, kMoverSynced, d);
  EXPECT_TRUE(std::isfinite(b.vx) && std::isfinite(b.vy));
}

TEST(AxisVelocityToward, FullSpeedOnOneAxis) {
  // Starting both at 9 shows that the unused axis is really set to 0 and not just left alone.
  double vx = 9, vy = 9;
  int direction = -1;
  const ScrollDrift none;
  EXPECT_EQ(AxisVelocityToward(vx, vy, direction, kNoMover, 10, 4, 2, false, true, none), 0);
  EXPECT_EQ(vx, -2);
  EXPECT_EQ(vy, 0);
  EXPECT_EQ(direction, 1);
  // The gap of 1 is within one step of 2, so the call reports arrival but still gives full speed.
  EXPECT_EQ(AxisVelocityToward(vx, vy, direction, kNoMover, 4, 5, 2, false, true, none), 1);
  EXPECT_EQ(vx, 2);
  EXPECT_EQ(direction, 2);
  ScrollDrift follow;
  follow.sx = 1.5;
  follow.sy = -1;
  follow.scrollFollow = 1;
  // Following adds the scroll, 2 + 1.5 = 3.5; the next call turns sync off and gets the bare 2. On
  // y the same drift gives 2 - 1 = 1.
  AxisVelocityToward(vx, vy, direction, kMoverSynced, 4, 50, 2, false, false, follow);
  EXPECT_EQ(vx, 3.5);
  AxisVelocityToward(vx, vy, direction, kMoverSynced, 4, 50, 2, true, false, follow);
  EXPECT_EQ(vx, 2);
  EXPECT_EQ(AxisVelocityTowardY(vx, vy, direction, kMoverSynced, 4, 50, 2, false, false, follow), 0);
  EXPECT_EQ(vy, 1);
  EXPECT_EQ(vx, 0);
  EXPECT_EQ(direction, 0);
}

TEST(WaveVelocity, PhaseWrapsAndTheValueUsesThePhaseBefore) {
  double phase = 0;
  // Degrees to radians, times the second argument of the calls, which is 2 in each call that uses
  // k.
  const double k = 2 * 0.017453292519943295;
  EXPECT_DOUBLE_EQ(WaveVelocityCos(10, 2, phase, 3, 0, 2), k * std::cos(0.0) * 10 / 2);
  EXPECT_EQ(phase, 3);
  phase = 718;  // b = 2: wraps at 720
  // The phase moves to 718 + 3 = 721 and wraps to 1, while the velocity is still taken from 718,
  // divided by b.
  EXPECT_DOUBLE_EQ(WaveVelocityCos(10, 2, phase, 3, 90, 2), k * std::cos(k * (718.0 / 2 + 90)) * 10 / 2);
  EXPECT_EQ(phase, 1);
  phase = 0;
  EXPECT_DOUBLE_EQ(WaveVelocitySin(10, 2, phase, 1, 30, 1), -(k * std::sin(k * 30) * k * 10));
  phase = 0;
  WaveVelocityCos(1, 1, phase, std::numeric_limits<double>::infinity(), 0, 1);
  EXPECT_EQ(phase, 0);  // never an endless wrap
  // At this size subtracting 360 leaves a double unchanged, so wrapping by repeated subtraction
  // would never finish.
  phase = 1e300;
  WaveVelocityCos(1, 1, phase, 1, 0, 1);
  EXPECT_LT(phase, 360);
}

}  // namespace

// ---- searches over play characters ----

#include <list>
#include <memory>

#include "actors/enemy_chara.h"
#include "play/play_scene.h"
#include "records/user_data.h"
#include "support/test_support.h"

namespace {

class CharaSearches : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept before the scene is made, so the values are those from before the test.
    globals_.Keep(GameProgress.music);
    globals_.Keep(CurrentPlayScene);
    scene_ = std::make_unique<PlayScene>();
  }
  // Adds a present 32 by 32 character whose right and bottom edges are inclusive: x = 600 covers
  // 600 to 631. The pointer goes into list_ in call order, which is the order the searches see,
  // and must stay valid while more are added.
  CharaObject* Add(double x, double y, int serial) {
    EnemyChara& c = scene_->CharaList.emplace_back();
    c.Serial = serial;
    c.X = x;
    c.Y = y;
    c.BoxWidth = c.BoxHeight = c.PictureWidth = c.PictureHeight = 32;
    c.Right = x + 31;
    c.Bottom = y + 31;
    c.Present = 1;
    list_.push_back(&c);
    return &c;
  }
  // Declared first and so destroyed last, after the scene is gone.
  SavedGlobals globals_;
  std::unique_ptr<PlayScene> scene_;
  std::list<CharaObject*> list_;
};

TEST_F(CharaSearches, FirstCharaPassesTheFilters) {
  CharaSearchFilter none;
  EXPECT_EQ(FindFirstChara(list_, none), nullptr);
  CharaObject* dying = Add(10, 10, 1);
  dying->Dying = 1;
  EXPECT_EQ(FindFirstChara(list_, none), nullptr);
  CharaObject* self = Add(20, 10, 2);
  CharaObject* shielded = Add(30, 10, 3);
  shielded->Def.invincible = 1;
  CharaObject* block = Add(40, 10, 4);
  block->Def.blockCharacter = 1;
  CharaObject* other = Add(50, 10, 5);
  other->Def.cid = 7;
  // Each filter rules out one more character than the one before: the third value skips serial 2,
  // the fourth skips the invincible one, the sixth skips the blocking one. The last two rows ask
  // for a cid instead, and 9 matches nobody.
  struct Case {
    CharaSearchFilter filter;
    CharaObject* expected;
  } cases[] = {
      {{}, self},
      {{false, 0, 2}, shielded},
      {{false, 0, 2, true}, block},
      {{false, 0, 2, true, false, true}, other},
      {{true, 7}, other},
      {{true, 9}, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFirstChara(list_, c.filter), c.expected);
}

TEST_F(CharaSearches, NearestPrefersTheScreenByRangeMode) {
  CharaObject* far = Add(600, 400, 1);     // on screen, far from (0, 0)
  CharaObject* near = Add(700, 0, 2);      // off screen to the right, nearer
  // The tie holds for distances added per axis: 200 + 40 and 240 + 0 are both 240.
  CharaObject* tieA = Add(-200, 40, 3);    // off screen, equal distances
  CharaObject* tieB = Add(-240, 0, 4);
  (void)tieB;
  CharaSearchFilter none;
  // Mode 0 prefers characters on screen and falls back to the rest, mode 2 takes only those on
  // screen, and mode 1 ignores the screen.
  EXPECT_EQ(FindNearestCharacter(0, 0, list_, 0, none), far) << "on screen first";
  EXPECT_EQ(FindNearestCharacter(0, 0, list_, 2, none), far);
  EXPECT_EQ(FindNearestCharacter(0, 0, list_, 1, none), tieA) << "everyone: the nearest, the earlier on a tie";
  far->Dying = 1;
  EXPECT_EQ(FindNearestCharacter(0, 0, list_, 0, none), tieA) << "no one on screen: the others";
  EXPECT_EQ(FindNearestCharacter(0, 0, list_, 2, none), nullptr);
  // With far dying and these two not present, tieB is the only candidate left.
  near->Present = 0;
  tieA->Present = 0;
  EXPECT_EQ(FindNearestCharacter(0, 0, list_, 1, none), tieB);
  EXPECT_EQ(FindNearestCharacter(0, 0, list_, 3, none), nullptr) << "no such range mode";
}

}  // namespace
