// Characters that behave as blocks: riding and being carried, walking off, a platform that
// leaves, pushing, crushing (once, and not within the crush grace), and floating movers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "support/flow_test_records.h"
#include "platform/messages.h"
#include "play/play_calls.h"
#include "support/play_harness.h"
#include "records/stage_data.h"
#include "records/user_data.h"
#include "runtime/report_log.h"

namespace {

// The list is a function-level static because the window procedure in Start has no captures and so
// cannot reach the fixture. It outlives a single test, which is why Start empties it.
std::vector<int>& Sounds() {
  static std::vector<int> sounds;
  return sounds;
}

// Works out to 22 * 32 = 704, so OnTheFloor accepts a Bottom from 703 up to but not including 704.
// The 12 must stay in step with the floor row laid in SetUp.
constexpr double kFloorTop = (12 + 10) * 32;  // map pixel of the floor's top (stage row 12)

// Standing on the floor: the bottom lies on the pixel row above the floor's top.
bool OnTheFloor(const CharaObject& c) { return c.Bottom < kFloorTop && c.Bottom >= kFloorTop - 1; }

// Shared fixture. A test places its characters on the floor laid here, calls Start, and then
// drives the live objects directly. The order of the Platform calls matters, because Nth finds the
// characters by that order.
class BlockCharas : public ::testing::Test {
 protected:
  void SetUp() override {
    play_.Stage(20, 15);
    play_.Block(0, 12, 20, 1);
  }

  // A block character; flying ones do not fall.
  CharacterDefinition& Platform(int tx, int ty, bool flying) {
    CharacterDefinition& d = play_.Character(tx, ty);
    d.blockCharacter = 1;
    d.flying = flying ? 1 : 0;
    d.stop = 0;  // its own speed is not worn down
    d.collisionGroup = 2;
    return d;
  }

  // Call this after the characters are placed. It routes the probe window's messages to a recorder
  // that keeps the wParam of WM_USER + 5 as a sound number, then empties the list so that sounds
  // from starting up are not counted.
  void Start() {
    play_.Start();
    SetWindowProc(probe_.Window(), [](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
      if (m == WM_USER + 5) Sounds().push_back(static_cast<int>(w));
      return 0;
    });
    Sounds().clear();
  }

  // Zero-based position in the live list, with no range check. Erasing a character shifts the ones
  // behind it, so take references before an erase.
  EnemyChara& Nth(int n) { return *std::next(play_.Scene().CharaList.begin(), n); }

  // Frames until the condition holds; false when it did not within the limit.
  bool FramesUntil(const std::function<bool()>& done, int limit = 200) {
    // The condition is tested before each frame and once more after the last one. One that already
    // holds runs no frame, and a limit of 200 allows up to 201 evaluations, so a condition with
    // side effects must tolerate being called repeatedly.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      play_.Frame();
    }
    return done();
  }

  int CountSound(int n) { return static_cast<int>(std::count(Sounds().begin(), Sounds().end(), n)); }

  // The trace lines written while `body` runs.
  std::string Traced(const std::function<void()>& body) {
    // The same file name serves each call, so calls must not be nested. Tracing is switched off
    // before the file is read back.
    const std::string path = "trace_blocks.txt";
    SetTraceLog(1, path.c_str());
    body();
    SetTraceLog(0, nullptr);
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  playtest::PlayHarness play_;
  CloseRequestProbe probe_;
};

// One platform movement. With ax = 0.5 the test expects 30 * 0.5 = 15 pixels after 30 frames;
// negative ay is upwards.
struct CarryCase {
  const char* what;
  bool flying;
  double ax, ay;
};

class Carried : public BlockCharas, public ::testing::WithParamInterface<CarryCase> {};

TEST_P(Carried, TheRiderMovesWithThePlatformAndKeepsContact) {
  const CarryCase& k = GetParam();
  play_.Hero(8, 5);
  // A flying platform hangs at row 8, while a walking one stands in row 11, directly on the floor
  // of row 12. The hero starts at row 5 and falls onto either.
  Platform(8, k.flying ? 8 : 11, k.flying);
  Start();
  HeroChara& hero = play_.Hero();
  EnemyChara& platform = Nth(0);
  ASSERT_TRUE(FramesUntil([&] { return hero.Riding != 0; }));
  // Box edges are inclusive pixels: a rider's lowest row is the one just above the platform's
  // first row, hence the minus one.
  EXPECT_DOUBLE_EQ(hero.Bottom, platform.Y - 1);
  EXPECT_EQ(hero.RiddenSerial, platform.Serial);

  // Measured only once the ride has begun and before the platform gets its speed, so that a later
  // difference can come only from the carrying.
  const double dx = hero.X - platform.X, startX = platform.X, startY = platform.Y;
  platform.Ax = k.ax;
  platform.Ay = k.ay;
  play_.Frames(30);
  EXPECT_DOUBLE_EQ(platform.X - startX, 30 * k.ax) << "the platform moved";
  if (k.flying) {
    EXPECT_DOUBLE_EQ(platform.Y - startY, 30 * k.ay);
  }
  EXPECT_EQ(hero.Riding, 1);
  EXPECT_DOUBLE_EQ(hero.X - platform.X, dx);
  if (k.flying) {
    EXPECT_DOUBLE_EQ(hero.Bottom, platform.Y - 1);
  } else {
    // A walking platform settles on the floor by fractions of a pixel that the rider does not follow.
    EXPECT_NEAR(hero.Bottom, platform.Y - 1, 1.0);
  }
  EXPECT_EQ(hero.Dying, 0);
}

INSTANTIATE_TEST_SUITE_P(PlatformMoves, Carried,
                         ::testing::Values(CarryCase{"right", true, 1, 0}, CarryCase{"left", true, -1, 0},
                                           CarryCase{"up", true, 0, -1}, CarryCase{"down", true, 0, 1},
                                           CarryCase{"diagonal", true, 0.5, -0.5},
                                           CarryCase{"walking_platform", false, 1, 0}),
                         [](const ::testing::TestParamInfo<CarryCase>& info) { return std::string(info.param.what); });

// Riding fires the block-character triggers: 5 touched and 6 on a block character on the rider,
// 16 ridden by the hero and 17 ridden by a character on the platform.
struct RideTrigger {
  // onPlatform tells whose flow list gets the trigger: the platform's when true, the rider's when
  // false.
  int trigger;
  bool onPlatform;
};

class RideTriggers : public BlockCharas, public ::testing::WithParamInterface<RideTrigger> {};

TEST_P(RideTriggers, FireWhileTheHeroRides) {
  const RideTrigger& k = GetParam();
  play_.Hero(8, 5);
  Platform(8, 8, true);
  // Index 0 is the hero and 1 the platform, following the order in which they were placed above.
  // The flow is added before Start, while the placed definitions are still being set up.
  CharacterDefinition& owner = CurrentStage.placedCharacters.at(k.onPlatform ? 1 : 0);
  owner.flows.push_back(flowtest::Flow(k.trigger, {flowtest::CountWithStatusOperation(1)}));
  Start();
  // Variable 1 is the one the flow's operation counts in. It is zeroed after Start, so the checks
  // below begin from a known value.
  std::int32_t& count = GameProgress.variables.at(1);
  count = 0;
  ASSERT_TRUE(FramesUntil([&] {
    // This check comes before the return, so it also runs on the evaluation that first sees the
    // ride: the count must still be zero then, and the trigger has the following ten frames to
    // fire.
    EXPECT_EQ(count, 0) << "nothing fires before the hero lands";
    return play_.Hero().Riding != 0;
  }));
  play_.Frames(10);
  EXPECT_GT(count, 0);
}

INSTANTIATE_TEST_SUITE_P(Triggers, RideTriggers,
                         ::testing::Values(RideTrigger{5, false}, RideTrigger{6, false}, RideTrigger{16, true},
                                           RideTrigger{17, true}),
                         [](const ::testing::TestParamInfo<RideTrigger>& info) {
                           return "trigger" + std::to_string(info.param.trigger);
                         });

TEST_F(BlockCharas, WalkingOffThePlatformEndsTheRideAndTheRiderFalls) {
  play_.Hero(8, 5);
  Platform(8, 8, true);
  Start();
  HeroChara& hero = play_.Hero();
  EnemyChara& platform = Nth(0);
  ASSERT_TRUE(FramesUntil([&] { return hero.Riding != 0; }));
  hero.Ax = 1;  // walks right at a pixel per sub-step
  // Waits until the hero's left edge is clear of the platform's right edge, then takes the speed
  // away so that it falls beside the platform instead of walking on.
  ASSERT_TRUE(FramesUntil([&] { return hero.X > platform.Right + 1; }));
  hero.Ax = 0;
  EXPECT_EQ(hero.Riding, 0);
  ASSERT_TRUE(FramesUntil([&] { return OnTheFloor(hero) && hero.ContactBottom; }));
  EXPECT_EQ(hero.Dying, 0);
}

TEST_F(BlockCharas, APlatformThatLeavesDropsItsRider) {
  play_.Hero(8, 5);
  Platform(8, 8, true);
  Start();
  HeroChara& hero = play_.Hero();
  PlayScene& scene = play_.Scene();
  ASSERT_TRUE(FramesUntil([&] { return hero.Riding != 0; }));
  // The platform is the only character besides the hero, so it is the first in the list. The erase
  // itself must clear RiddenSerial, while Riding is expected to drop only after the next frame.
  scene.EraseLiveObject(scene.CharaList.begin());
  EXPECT_EQ(hero.RiddenSerial, kNoSerial) << "no link to the erased character stays";
  play_.Frame();
  EXPECT_EQ(hero.Riding, 0);
  ASSERT_TRUE(FramesUntil([&] { return OnTheFloor(hero); }));
}

TEST_F(BlockCharas, ABlockCharacterStillUnderTheFeetTakesOverTheRide) {
  play_.Hero(8, 5);
  Platform(8, 8, true);
  Platform(9, 8, true);
  Start();
  HeroChara& hero = play_.Hero();
  PlayScene& scene = play_.Scene();
  EnemyChara& first = Nth(0);
  EnemyChara& second = Nth(1);
  // The hero stands across the joint of the two platforms.
  second.X = first.Right + 1;
  // After writing X or Y directly, these tests call the matching OnMoved method before anything
  // relies on the box.
  second.OnMovedX();
  // Half the hero's width lies on each side of the joint, so both platforms are under its feet.
  hero.X = first.Right - hero.BoxWidth / 2;
  hero.OnMovedX();
  ASSERT_TRUE(FramesUntil([&] { return hero.Riding != 0; }));
  // Guards the setup: the tested strip is the single pixel row above the second platform, the row
  // a rider's Bottom occupies. Without this overlap there would be nothing to take over the ride.
  ASSERT_TRUE(hero.OverlapsRect(second.X, second.Y - 1, second.Right, second.Y - 1));
  // Serial and height are copied as plain values before the erase, so the later checks do not
  // depend on an object that may be gone. An unchanged Bottom shows that the hero did not drop in
  // between.
  const int secondSerial = second.Serial;
  const double bottom = hero.Bottom;
  auto ridden = scene.CharaList.begin();
  if (ridden->Serial != hero.RiddenSerial) ++ridden;
  scene.EraseLiveObject(ridden);
  play_.Frames(3);
  EXPECT_EQ(hero.Riding, 1);
  EXPECT_EQ(hero.RiddenSerial, secondSerial);
  EXPECT_DOUBLE_EQ(hero.Bottom, bottom);
}

TEST_F(BlockCharas, AFastFallIntoTheUpperHalfLandsOnTop) {
  play_.Hero(2, 11);
  Platform(8, 8, true);
  Start();
  HeroChara& hero = play_.Hero();
  EnemyChara& platform = Nth(0);
  // Last sub-step the hero was above the platform; now its upper half is inside it.
  hero.X = platform.X;
  // The first placement leaves the hero clear of the platform and is stored by SavePosition as the
  // previous position; the second is the current one. For a box 32 pixels high, Y goes from 36 to
  // 14 pixels above the platform's top, a jump of 22 in one step.
  hero.Y = platform.Y - hero.BoxHeight - 4;
  hero.OnMovedX();
  hero.OnMovedY();
  hero.SavePosition();
  hero.Y = platform.Y - hero.BoxHeight / 2 + 2;
  hero.OnMovedY();
  hero.Vy = 10;
  hero.ClearBlockContacts();
  // Saving the platform where it stands makes its previous and current positions equal, so only
  // the hero appears to have moved.
  platform.SavePosition();
  // Starts at -1 so that the expected 0 can only have come from the call.
  int r = -1;
  const std::string trace = Traced([&] { r = CollideBlockCharas(hero, play_.Scene().CharaList); });
  EXPECT_EQ(r, 0);
  EXPECT_NE(trace.find("D Hit"), std::string::npos);
  EXPECT_DOUBLE_EQ(hero.Bottom, platform.Y - 1);
  EXPECT_EQ(hero.Riding, 1);
  EXPECT_EQ(hero.Vy, 0);
}

TEST_F(BlockCharas, AWalkingHeroStopsAtAStandingBlockCharacter) {
  play_.Hero(6, 11);
  Platform(9, 11, false);
  Start();
  HeroChara& hero = play_.Hero();
  EnemyChara& wall = Nth(0);
  ASSERT_TRUE(FramesUntil([&] { return hero.ContactBottom && wall.ContactBottom; }));
  hero.Ax = 1;
  play_.Frames(120);
  EXPECT_LT(hero.Right, wall.X) << "never walks into it";
  // Together with the check above, this brackets the stop: the hero must get within three pixels
  // of the wall without touching its first column.
  EXPECT_GT(hero.Right, wall.X - 3);
  EXPECT_EQ(hero.Dying, 0);
}

TEST_F(BlockCharas, AHeadHitFromBelowSendsTheHeroDown) {
  play_.Hero(2, 11);
  Platform(8, 8, true);
  Start();
  HeroChara& hero = play_.Hero();
  EnemyChara& platform = Nth(0);
  platform.SavePosition();
  // Last sub-step the hero was below the platform; its jump took its head into it.
  hero.X = platform.X;
  // The hero's top goes from 4 pixels below the platform's last row to 3 above it, a rise of 7
  // that agrees with the Vy of -7. The collision must then set it back to the first free row,
  // Bottom + 1.
  hero.Y = platform.Bottom + 4;
  hero.OnMovedX();
  hero.OnMovedY();
  hero.SavePosition();
  hero.Y = platform.Bottom - 3;
  hero.OnMovedY();
  hero.Vy = -7;
  hero.ClearBlockContacts();
  EXPECT_EQ(CollideBlockCharas(hero, play_.Scene().CharaList), 0);
  EXPECT_DOUBLE_EQ(hero.Y, platform.Bottom + 1);
  EXPECT_EQ(hero.CeilingLock, 1);
  EXPECT_EQ(hero.Vy, 0) << "takes the standing platform's speed";
  EXPECT_EQ(hero.ContactTop, 0) << "a platform that does not sink does not press";
  EXPECT_EQ(hero.Riding, 0);
}

TEST_F(BlockCharas, APlatformPushesAStandingHeroAside) {
  play_.Hero(8, 11);
  Platform(5, 11, false);
  Start();
  HeroChara& hero = play_.Hero();
  EnemyChara& pusher = Nth(0);
  ASSERT_TRUE(FramesUntil([&] { return hero.ContactBottom && pusher.ContactBottom; }));
  const double start = hero.X;
  pusher.Ax = 1;
  // Twenty pixels of travel prove a sustained push. The next two checks keep the gap to the pusher
  // between zero and three pixels, so the hero is neither swallowed nor thrown ahead.
  ASSERT_TRUE(FramesUntil([&] { return hero.X > start + 20; }));
  EXPECT_GT(hero.X, pusher.Right) << "pushed, never inside";
  EXPECT_LT(hero.X - pusher.Right, 3.0);
  EXPECT_EQ(hero.OnCharacter, 1) << "the pushed flag";
  EXPECT_EQ(hero.Riding, 0);
  EXPECT_EQ(hero.Dying, 0);
}

// How the hero meets its end between a block character and something else.
struct CrushCase {
  const char* what;
  int heroX, heroY;
  struct Mover {
    int tx, ty;
    bool flying;
    double ax, ay;
  };
  std::vector<Mover> platforms;
  std::vector<std::vector<int>> walls;  // tx, ty, w, h
  bool rideFirst;                       // the hero lands on the first platform before it moves
  // Matched as a substring, so "Dead" also accepts "Dead 6", while "Dead 6" demands that
  // particular line.
  const char* trace;                    // the death's trace line
};

class Crushed : public BlockCharas, public ::testing::WithParamInterface<CrushCase> {
 protected:
  // Builds the case; the platforms start moving once the hero stands (or rides).
  void Build(const CrushCase& k) {
    play_.Hero(k.heroX, k.heroY);
    for (const CrushCase::Mover& p : k.platforms) Platform(p.tx, p.ty, p.flying);
    for (const std::vector<int>& w : k.walls) play_.Block(w[0], w[1], w[2], w[3]);
    Start();
    HeroChara& hero = play_.Hero();
    if (k.rideFirst) ASSERT_TRUE(FramesUntil([&] { return hero.Riding != 0; }));
    else ASSERT_TRUE(FramesUntil([&] { return hero.ContactBottom != 0; }));
    // Speeds are given only after the landing, so the squeeze starts from a settled hero. Entry i
    // of the case is live character i because the platforms were placed in this order.
    for (std::size_t i = 0; i < k.platforms.size(); ++i) {
      Nth(static_cast<int>(i)).Ax = k.platforms[i].ax;
      Nth(static_cast<int>(i)).Ay = k.platforms[i].ay;
    }
    Sounds().clear();
  }
};

TEST_P(Crushed, DiesOnce) {
  const CrushCase& k = GetParam();
  Build(k);
  HeroChara& hero = play_.Hero();
  const std::string trace = Traced([&] { ASSERT_TRUE(FramesUntil([&] { return hero.Dying != 0; }, 120)); });
  EXPECT_NE(trace.find(k.trace), std::string::npos) << trace;
  // The squeeze goes on for twenty more frames after the death, which would expose a second death
  // through a second sound 8.
  play_.Frames(20);
  EXPECT_EQ(CountSound(8), 1) << "the hero-down sound plays once";
}

// In the ceiling case the slab covers columns 6 to 10 of row 6, just above the hero's start in row
// 7. The hero first drops onto the platform at row 10, then rides it up at Ay = -1 until it is
// caught between the two.
INSTANTIATE_TEST_SUITE_P(
    Squeezes, Crushed,
    ::testing::Values(
        CrushCase{"pushed_into_a_wall", 8, 11, {{7, 11, false, 1, 0}}, {{10, 10, 1, 2}}, false, "Dead"},
        CrushCase{"between_two_block_characters", 8, 11, {{7, 11, false, 1, 0}, {9, 11, false, -1, 0}}, {}, false, "Dead 6"},
        CrushCase{"under_a_sinking_block_character", 8, 11, {{8, 7, true, 0, 1}}, {}, false, "Dead 6"},
        CrushCase{"carried_up_into_the_ceiling", 8, 7, {{8, 10, true, 0, -1}}, {{6, 6, 5, 1}}, true, "Dead 6"}),
    [](const ::testing::TestParamInfo<CrushCase>& info) { return std::string(info.param.what); });

TEST_F(BlockCharas, NoCrushWithinTheCrushGrace) {
  play_.Hero(8, 11);
  Platform(7, 11, false);
  play_.Block(10, 10, 1, 2);
  Start();
  HeroChara& hero = play_.Hero();
  EnemyChara& pusher = Nth(0);
  ASSERT_TRUE(FramesUntil([&] { return hero.ContactBottom && pusher.ContactBottom; }));
  pusher.Ax = 1;
  // The grace holds while the hero is pushed into the wall and pressed there.
  int pressedFrames = 0;
  // Ends after twenty pressed frames; the bound of 150 only keeps a push that never reaches the
  // wall from looping on. The grace is renewed before each frame so that it cannot run out during
  // the loop.
  for (int i = 0; i < 150 && pressedFrames < 20; ++i) {
    hero.CrushGrace = 2;  // as if its floating state had just changed
    play_.Frame();
    ASSERT_EQ(hero.Dying, 0) << "frame " << i;
    if (hero.ContactLeft && hero.ContactRight) ++pressedFrames;
  }
  ASSERT_EQ(pressedFrames, 20);
  // The grace is no longer renewed but the pusher still presses, so death must follow within ten
  // frames. This shows that the grace alone had held it off.
  EXPECT_TRUE(FramesUntil([&] { return hero.Dying != 0; }, 10));
}

// Floating movers meet block characters by sides and by sub-mode, tested directly.
class FloatingMovers : public BlockCharas {
 protected:
  // Start is already called here, so tests on this fixture work with the two characters placed
  // now: the block first, then the flyer. The hero stands far off at column 2, out of their way.
  void SetUp() override {
    BlockCharas::SetUp();
    play_.Hero(2, 11);
    Platform(10, 6, true);
    play_.Character(6, 6).flying = 2;
    Start();
  }
  EnemyChara& Block() { return Nth(0); }
  EnemyChara& Flyer() { return Nth(1); }
  // The flyer two pixels into the block's left side, level with it.
  void AgainstLeftSide(EnemyChara& f, int subMode) {
    // Move modes are one higher than sub-modes: sub-mode 0 is mode 1, and the mode 2 used by
    // FloatingSides is sub-mode 1.
    f.SetMoveMode(subMode + 1);
    // With inclusive edges the flyer's Right becomes Block().X + 1, so it covers the block's first
    // two columns.
    f.X = Block().X - f.BoxWidth + 2;
    f.Y = Block().Y;
    f.OnMovedX();
    f.OnMovedY();
    f.ClearBlockContacts();
    f.OnCharacter = 0;
  }
  int Collide(EnemyChara& f) { return CollideBlockCharas(f, play_.Scene().CharaList); }
};

// A floating mover two pixels into one side of a block character, with both velocities.
struct FloatCase {
  const char* what;
  int side;  // where the mover is: 0 left of the block, 1 right, 2 above, 3 below
  double vx, vy, blockVx, blockVy;
  bool stopped;
};

class FloatingSides : public FloatingMovers, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(FloatingSides, StopUnlessTheBlockDrawsAway) {
  const FloatCase& k = GetParam();
  EnemyChara& f = Flyer();
  EnemyChara& b = Block();
  f.SetMoveMode(2);
  // Both tables are indexed by side. Each entry gives a two-pixel overlap on that side: b.Right -
  // 1, for example, covers the columns Right - 1 and Right.
  const double xs[4] = {b.X - f.BoxWidth + 2, b.Right - 1, b.X, b.X};
  const double ys[4] = {b.Y, b.Y, b.Y - f.BoxHeight + 2, b.Bottom - 1};
  f.X = xs[k.side];
  f.Y = ys[k.side];
  f.OnMovedX();
  f.OnMovedY();
  f.ClearBlockContacts();
  f.Vx = k.vx;
  f.Vy = k.vy;
  b.Vx = k.blockVx;
  b.Vy = k.blockVy;
  const double x = f.X, y = f.Y;
  EXPECT_EQ(Collide(f), 0);
  // The contact belongs to the mover's edge that faces the block, so a mover on the left (side 0)
  // reports ContactRight.
  const int contacts[4] = {f.ContactRight, f.ContactLeft, f.ContactBottom, f.ContactTop};
  EXPECT_EQ(contacts[k.side], k.stopped ? 1 : 0);
  if (!k.stopped) {
    // Not held on that axis (the other axis is resolved instead).
    if (k.side < 2) {
      EXPECT_DOUBLE_EQ(f.X, x);
    } else {
      EXPECT_DOUBLE_EQ(f.Y, y);
    }
    return;
  }
  // A stopped mover is set flush against the block, one pixel outside its inclusive edge, with no
  // gap and no overlap left.
  switch (k.side) {
    case 0: EXPECT_DOUBLE_EQ(f.Right, b.X - 1); break;
    case 1: EXPECT_DOUBLE_EQ(f.X, b.Right + 1); break;
    case 2: EXPECT_DOUBLE_EQ(f.Bottom, b.Y - 1); break;
    default: EXPECT_DOUBLE_EQ(f.Y, b.Bottom + 1); break;
  }
  if (k.side < 2) {
    EXPECT_EQ(f.OnCharacter, 1) << "pushed";
  }
}

// Positive x is right and positive y is down. A block with Vx 1 therefore leaves a mover on its
// left, and one with Vy 1 sinks away from a mover above. Standing still does not count as drawing
// away, so that mover is stopped.
INSTANTIATE_TEST_SUITE_P(
    Sides, FloatingSides,
    ::testing::Values(FloatCase{"left_moving_in", 0, 1, 0, 0, 0, true},
                      FloatCase{"left_standing_still", 0, 0, 0, 0, 0, true},
                      FloatCase{"left_block_draws_away", 0, 0, 0, 1, 0, false},
                      FloatCase{"left_block_pushes", 0, 0, 0, -1, 0, true},
                      FloatCase{"right_moving_in", 1, -1, 0, 0, 0, true},
                      FloatCase{"right_block_draws_away", 1, 0, 0, -1, 0, false},
                      FloatCase{"above_falling_in", 2, 0, 1, 0, 0, true},
                      FloatCase{"above_block_sinks_away", 2, 0, 0, 0, 1, false},
                      FloatCase{"below_rising_in", 3, 0, -1, 0, 0, true},
                      FloatCase{"below_block_rises_away", 3, 0, 0, 0, -1, false}),
    [](const ::testing::TestParamInfo<FloatCase>& info) { return std::string(info.param.what); });

TEST_F(FloatingMovers, SubModeTwoDiesOfTheContactAndSubModeZeroPassesThrough) {
  EnemyChara& f = Flyer();
  AgainstLeftSide(f, 2);
  // The result 2 reports that the mover dies of the contact; 0 means that it lives, whether it was
  // stopped or passed through.
  EXPECT_EQ(Collide(f), 2);
  AgainstLeftSide(f, 0);
  const double x = f.X;
  EXPECT_EQ(Collide(f), 0);
  EXPECT_DOUBLE_EQ(f.X, x);
  EXPECT_EQ(f.ContactRight, 0);
  EXPECT_FALSE(OverlapsBlockChara(f));
}

TEST_F(FloatingMovers, OnlyLiveBlockCharactersBlockAPlace) {
  EnemyChara& f = Flyer();
  AgainstLeftSide(f, 1);
  EXPECT_TRUE(OverlapsBlockChara(f));
  EXPECT_FALSE(OverlapsBlockChara(Block())) << "a block character does not block itself";
  Block().Dying = 1;
  EXPECT_FALSE(OverlapsBlockChara(f));
  // Restored before Present is cleared, so that each flag is shown to lift the block on its own.
  Block().Dying = 0;
  Block().Present = 0;
  EXPECT_FALSE(OverlapsBlockChara(f));
}

}  // namespace
