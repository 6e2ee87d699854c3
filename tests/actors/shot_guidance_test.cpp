// Shot guidance per sub-step: aimed once, homing, waves and falls, with targets that move, die or
// cannot be caught.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "actors/shot_guidance.h"
#include "actors/shot_object.h"
#include "support/play_harness.h"
#include "records/stage_data.h"
#include "support/param_names.h"

namespace {

// Fires shots with hand-made guidance settings and mostly calls RunShotGuidance itself, one call
// per sub-step, checking the base velocity and counters after it. Aim is measured between picture
// centres, which these two helpers derive from the screen rectangles. Two tests also run whole
// frames, and look the shot up again by its serial afterwards. The stage has the hero and two
// characters, one nearer to most shots than the other, so that a test can tell which of them was
// aimed at.
double CentreX(const MovableObject& o) { return o.ScreenLeft + (o.PictureWidth >> 1); }
double CentreY(const MovableObject& o) { return o.ScreenTop + (o.PictureHeight >> 1); }

// Not derived from a gtest class, so that both the plain and the parameterized suite below can
// inherit it beside their own gtest base.
class GuidanceFixture {
 protected:
  // At the default level a frame is one sub-step, so pixels per frame and per sub-step are the
  // same number in the tests that use it.
  void StartAt(int level = 1) {
    play_.Stage(40, 15, level);
    play_.Block(0, 12, 40, 1);
    play_.Hero(2, 11);
    play_.Character(12, 11);  // group 1, the nearer to the shots below
    play_.Character(16, 6);   // group 1
    play_.Start();
  }
  // Near and Far go by list position, not by distance. Once the first character is erased, Near()
  // returns the former far one and Far() has nothing to return.
  EnemyChara& Near() { return play_.Scene().CharaList.front(); }
  EnemyChara& Far() { return *std::next(play_.Scene().CharaList.begin()); }

  // A stored shot of the firer at map (x, y) flying (vx, vy) pixels per frame.
  ShotObject& Fire(CharaObject& firer, cEdShot settings, double vx, double vy, int x, int y) {
    ShotSpawn spawn;
    // Settings count speed in tenths: 40 becomes 4 pixels a frame. The velocity is passed
    // separately, so a test must keep the two in step unless it wants them to differ.
    spawn.speed = settings.speed * 0.1;
    spawn.vx = vx;
    spawn.vy = vy;
    spawn.x = x;
    spawn.y = y;
    ShotObject shot;
    shot.InitShotObject(play_.Scene().ShotSerial++, firer, 11, settings, spawn);
    return AddShotObject(shot);
  }
  // The parameters change meaning with the kind. For aims (1 to 3) p0 is the start distance, and
  // for kind 2 p1 is the group. For homing (4 to 7) p0 and p1 are the start and end distances, and
  // for 5 and 7 p2 is the group. A wave (8) takes amplitude, speed and start angle; a fall (9)
  // takes its distance in p0. Distances are half-blocks of 16 pixels.
  static cEdShot Settings(int guidance, int p0 = 0, int p1 = 0, int p2 = 0, int speedTenths = 40) {
    cEdShot s;
    s.guidance = static_cast<std::int8_t>(guidance);
    s.guidanceParams[0] = static_cast<std::int16_t>(p0);
    s.guidanceParams[1] = static_cast<std::int16_t>(p1);
    s.guidanceParams[2] = static_cast<std::int16_t>(p2);
    s.speed = static_cast<std::int16_t>(speedTenths);
    return s;
  }
  // The shot's base velocity points from its picture centre at the character's, at speed v.
  static void ExpectAimedAt(const ShotObject& shot, const CharaObject& chara, double v) {
    // With dx 30, dy 40 and v 4 the distance is 50 and the velocity (2.4, 3.2). A negative v
    // expects flight straight away from the character. The two centres must not coincide, or d is
    // zero.
    const double dx = CentreX(chara) - CentreX(shot), dy = CentreY(chara) - CentreY(shot);
    const double d = std::sqrt(dx * dx + dy * dy);
    EXPECT_NEAR(shot.BaseVx, v * dx / d, 1e-9);
    EXPECT_NEAR(shot.BaseVy, v * dy / d, 1e-9);
  }

  playtest::PlayHarness play_;
};

class Guidance : public GuidanceFixture, public ::testing::Test {};
class GuidanceAtLevel : public GuidanceFixture, public ::testing::TestWithParam<int> {};

TEST_P(GuidanceAtLevel, AimKindsAimOnceWhenTheStartDistanceIsFlown) {
  StartAt(GetParam());
  const double b = CurrentStage.subStepsD;
  // 32 pixels at 4 / b per sub-step take 8 * b sub-steps: 8 at one sub-step a frame, 16 at two.
  const int wantStart = static_cast<int>(2 * 16 / (4 / b));  // 2 half-blocks at 4 pixels per frame
  // The hero aims at the far character as its target; the others fire from the near one.
  play_.Hero().TargetSerial = Far().Serial;
  struct Case {
    const char* what;
    int kind, p1;
    CharaObject* firer;
    CharaObject* aimed;
  } cases[] = {{"at the hero", 1, 0, &Near(), &play_.Hero()},
               {"at the nearest of group 1", 2, 1, &play_.Hero(), &Near()},
               {"at the target", 3, 0, &play_.Hero(), &Far()}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShotObject& shot = Fire(*k.firer, Settings(k.kind, 2, k.p1), -4, 0, static_cast<int>(Near().X) - 40,
                            static_cast<int>(Near().Y) - 60);
    // The first wantStart calls only count. The call after them does the aiming.
    for (int i = 0; i < wantStart; ++i) {
      RunShotGuidance(shot);
      ASSERT_EQ(shot.BaseVx, -4 / b) << "flies straight until sub-step " << wantStart;
      ASSERT_EQ(shot.BaseVy, 0);
    }
    RunShotGuidance(shot);
    EXPECT_EQ(shot.StartStep, wantStart);
    EXPECT_EQ(shot.Done, 1);
    EXPECT_NEAR(shot.GuidanceSpeed, 4 / b, 1e-12);
    ExpectAimedAt(shot, *k.aimed, 4 / b);
    // Once only: the character moves, the shot keeps its course.
    const double vx = shot.BaseVx, vy = shot.BaseVy;
    k.aimed->X += 100;
    for (int i = 0; i < 5; ++i) RunShotGuidance(shot);
    // Put back because the cases share the characters, and the next shot's start is taken from
    // Near().
    k.aimed->X -= 100;
    EXPECT_EQ(shot.BaseVx, vx);
    EXPECT_EQ(shot.BaseVy, vy);
  }
}

INSTANTIATE_TEST_SUITE_P(SubSteps, GuidanceAtLevel, ::testing::Values(1, 2), NameOfNumber{});

TEST_F(Guidance, ADistanceOfZeroOrNoSpeedAimsAtTheFirstUpdate) {
  StartAt();
  // Two ways to a start step of 0: a distance of 0 at speed 4, and a distance of 5 half-blocks at
  // speed 0, which could never be flown.
  for (int speed : {40, 0}) {
    SCOPED_TRACE(speed);
    ShotObject& shot = Fire(Near(), Settings(1, speed ? 0 : 5, 0, 0, speed), -4, 0, 900, 500);
    RunShotGuidance(shot);
    EXPECT_EQ(shot.StartStep, 0);
    EXPECT_EQ(shot.Done, 1);
    if (speed) {
      ExpectAimedAt(shot, play_.Hero(), 4);
    } else {
      // The shot was launched at -4, so a zero here shows that the aim replaced the velocity with
      // one of the nominal speed.
      EXPECT_EQ(shot.BaseVx, 0) << "aimed at no speed";
      EXPECT_EQ(shot.BaseVy, 0);
    }
  }
}

TEST_F(Guidance, AShotFiredBackwardsCountsItsDistancesAlongItsFlight) {
  StartAt();
  // Speed -4: 2 half-blocks are 8 sub-steps, as for +4; the aim and the homing still happen.
  ShotObject& aim = Fire(Near(), Settings(1, 2, 0, 0, -40), 4, 0, 900, 500);
  // Homing from 2 to 3 half-blocks: 32 / 4 = 8 and 48 / 4 = 12 sub-steps.
  ShotObject& home = Fire(Near(), Settings(4, 2, 3, 0, -40), 4, 0, 900, 500);
  // Eight calls fly the distance and the ninth turns both shots.
  for (int i = 0; i < 9; ++i) {
    RunShotGuidance(aim);
    RunShotGuidance(home);
  }
  EXPECT_EQ(aim.StartStep, 8);
  EXPECT_EQ(aim.Done, 1);
  // The nominal speed is negative, so the velocity expected here points directly away from the
  // hero.
  ExpectAimedAt(aim, play_.Hero(), -4);
  EXPECT_EQ(home.EndStep, 12);
  EXPECT_EQ(home.Done, 0);
  ExpectAimedAt(home, play_.Hero(), -4);
}

TEST_F(Guidance, ATargetThatIsGoneOrDyingIsNeverReached) {
  StartAt();
  // Aim at the target: the target is erased before the start distance.
  play_.Hero().TargetSerial = Far().Serial;
  ShotObject& aim = Fire(play_.Hero(), Settings(3, 1), 4, 0, 500, 600);
  ShotObject& home = Fire(play_.Hero(), Settings(6, 0, 50), 4, 0, 500, 600);
  // The shot took its target from the firer at launch. Changing the hero's target later in this
  // test does not redirect it.
  ASSERT_EQ(aim.TargetSerial, Far().Serial);
  // Homes once while the target still lives, so that there is a turned velocity to keep after the
  // erase.
  RunShotGuidance(home);
  ExpectAimedAt(home, Far(), 4);
  const double homeVx = home.BaseVx, homeVy = home.BaseVy;
  play_.Scene().EraseLiveObject(std::next(play_.Scene().CharaList.begin()));
  // Ten calls pass the aim's start at sub-step 4 but stay far short of the homing's end at 50 * 16
  // / 4 = 200.
  for (int i = 0; i < 10; ++i) {
    RunShotGuidance(aim);
    RunShotGuidance(home);
  }
  EXPECT_EQ(aim.Done, 1) << "the aim is spent";
  EXPECT_EQ(aim.BaseVx, 4);
  EXPECT_EQ(aim.BaseVy, 0);
  EXPECT_EQ(home.Done, 0) << "homing goes on to its end distance";
  EXPECT_EQ(home.BaseVx, homeVx) << "with the velocity it last had";
  EXPECT_EQ(home.BaseVy, homeVy);

  // A dying target is not aimed at either.
  play_.Hero().TargetSerial = Near().Serial;
  ShotObject& late = Fire(play_.Hero(), Settings(3), 4, 0, 500, 600);
  Near().Dying = 1;
  RunShotGuidance(late);
  EXPECT_EQ(late.Done, 1);
  EXPECT_EQ(late.BaseVx, 4);
}

TEST_F(Guidance, InPlayAHomingShotWhoseTargetIsErasedFliesOn) {
  StartAt();
  play_.Hero().TargetSerial = Far().Serial;
  // Only the serial is kept, because whole frames run before the shot is looked at again. The end
  // distance, 200 half-blocks or 800 sub-steps, is far beyond the six frames played.
  const int serial = Fire(play_.Hero(), Settings(6, 0, 200), 1, 0, static_cast<int>(play_.Hero().X) + 40,
                          static_cast<int>(play_.Hero().Y) - 120).Serial;
  play_.Frames(3);
  ShotObject* shot = play_.Scene().FindShotBySerial(serial);
  ASSERT_NE(shot, nullptr);
  EXPECT_LT(shot->BaseVy, 0) << "turned up toward the target";
  play_.Scene().EraseLiveObject(std::next(play_.Scene().CharaList.begin()));
  const double vx = shot->BaseVx, vy = shot->BaseVy;
  play_.Frames(3);
  shot = play_.Scene().FindShotBySerial(serial);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->TargetSerial, kNoSerial);
  EXPECT_EQ(shot->BaseVx, vx);
  EXPECT_EQ(shot->BaseVy, vy);
}

TEST_F(Guidance, HomingFollowsBetweenItsDistances) {
  StartAt();
  HeroChara& hero = play_.Hero();
  // Start after 1 half-block (4 sub-steps), end after 3 (12 sub-steps).
  ShotObject& shot = Fire(Near(), Settings(4, 1, 3), -4, 0, 800, 500);
  // i is the number of sub-steps already flown: 0 to 3 fly straight, 4 to 11 home, and call 12
  // sets Done. From then on the velocity stays as the last homing step left it.
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const double vx = shot.BaseVx, vy = shot.BaseVy;
    hero.Y -= 8;  // the hero moves every sub-step
    RunShotGuidance(shot);
    if (i < 4 || i >= 12) {
      EXPECT_EQ(shot.BaseVx, vx);
      EXPECT_EQ(shot.BaseVy, vy);
    } else {
      ExpectAimedAt(shot, hero, 4);
    }
    EXPECT_EQ(shot.Done, i >= 12 ? 1 : 0);
  }

  // An end distance of 0 never homes; 999 homes until that distance is flown.
  ShotObject& never = Fire(Near(), Settings(4, 0, 0), -4, 0, 800, 500);
  RunShotGuidance(never);
  EXPECT_EQ(never.Done, 1);
  EXPECT_EQ(never.BaseVx, -4);
  ShotObject& lasting = Fire(Near(), Settings(4, 0, 999), -4, 0, 800, 500);
  RunShotGuidance(lasting);
  // 999 is an ordinary distance, not a mark for endless: 999 * 16 / 4 = 3996 sub-steps.
  EXPECT_EQ(lasting.EndStep, 999 * 16 / 4);
  ExpectAimedAt(lasting, hero, 4);
}

TEST_F(Guidance, AcceleratedHomingTurnsOnlyItsAcceleration) {
  StartAt();
  HeroChara& hero = play_.Hero();
  cEdShot s = Settings(4, 0, 50);
  s.accelerate = 1;
  s.acceleration = 100;
  ShotObject& shot = Fire(Near(), s, -4, 0, 800, 500);
  RunShotGuidance(shot);
  ExpectAimedAt(shot, hero, 4);
  const double vx = shot.BaseVx, vy = shot.BaseVy;
  // A large jump, so that an acceleration still pointing at the old place would miss the tolerance
  // by far.
  hero.Y -= 200;
  RunShotGuidance(shot);
  EXPECT_EQ(shot.BaseVx, vx) << "after the first step the velocity is the shot's own";
  EXPECT_EQ(shot.BaseVy, vy);
  const double dx = CentreX(hero) - CentreX(shot), dy = CentreY(hero) - CentreY(shot);
  // Compares directions only; the size of the acceleration is not checked here.
  EXPECT_NEAR(std::atan2(shot.Ay, shot.Ax), std::atan2(dy, dx), 1e-9) << "the acceleration points at the hero";
}

TEST_F(Guidance, NearestHomingSearchesAnewOnEveryStep) {
  StartAt();
  // Kinds 5 and 7 alike: the nearest of group 1, and when it dies the next nearest.
  ShotObject& five = Fire(play_.Hero(), Settings(5, 0, 100, 1), 4, 0, static_cast<int>(Near().X) - 40,
                          static_cast<int>(Near().Y) - 60);
  ShotObject& seven = Fire(play_.Hero(), Settings(7, 0, 100, 1), 4, 0, static_cast<int>(Near().X) - 40,
                           static_cast<int>(Near().Y) - 60);
  for (ShotObject* shot : {&five, &seven}) {
    RunShotGuidance(*shot);
    ExpectAimedAt(*shot, Near(), 4);
  }
  // Erases the near character. The front of the list is now the former far one, which the second
  // search must find.
  play_.Scene().EraseLiveObject(play_.Scene().CharaList.begin());
  for (ShotObject* shot : {&five, &seven}) {
    RunShotGuidance(*shot);
    ExpectAimedAt(*shot, play_.Scene().CharaList.front(), 4);
    EXPECT_EQ(shot->Done, 0);
  }
}

TEST_F(Guidance, AnUncatchableDriftingTargetGivesTheStraightAim) {
  StartAt();
  HeroChara& hero = play_.Hero();
  hero.ScrollSync = 1;  // the hero drifts with the camera's scroll
  ScrollAxis& v = play_.Scene().VerticalCamera;
  // The camera scrolls by itself and isn't pinned, so the synced hero drifts over the map while
  // the shot does not.
  v.AutoScroll = 1;
  v.Pinned = 0;
  for (double drift : {10.0, 0.5}) {
    SCOPED_TRACE(drift);
    v.AutoScrollSpeed = drift;
    // One pixel per sub-step cannot catch a point drifting ten per sub-step.
    ShotObject& shot = Fire(Near(), Settings(1, 0, 0, 0, 10), -1, 0, static_cast<int>(hero.X) + 100,
                            static_cast<int>(hero.Y) + 50);
    RunShotGuidance(shot);
    ASSERT_TRUE(std::isfinite(shot.BaseVx) && std::isfinite(shot.BaseVy));
    EXPECT_NEAR(std::hypot(shot.BaseVx, shot.BaseVy), 1, 1e-9) << "the nominal speed either way";
    // At drift 10 a shot of speed 1 has no intercept, so the plain aim is expected. At 0.5 it can
    // meet the hero by leading him, so only its speed is checked.
    if (drift == 10.0) ExpectAimedAt(shot, hero, 1);
  }
}

TEST_F(Guidance, AWaveStartsMirroredForTheTwoFacingsAndNeverJumpsAcrossZero) {
  StartAt();
  // Amplitude 2 half-blocks, speed 10, start angle 0.
  ShotObject& right = Fire(Near(), Settings(8, 2, 10, 0), 4, 0, 700, 500);
  ShotObject& left = Fire(Near(), Settings(8, 2, 10, 0), -4, 0, 700, 500);
  ASSERT_EQ(right.Facing, 1);
  ASSERT_EQ(left.Facing, 0);
  std::vector<double> vys;
  bool stoppedAtZero = false;
  for (int i = 0; i < 80; ++i) {
    SCOPED_TRACE(i);
    const double before = right.BaseVy;
    RunShotGuidance(right);
    RunShotGuidance(left);
    const double after = right.BaseVy;
    // Both shots swing up and down together and only the horizontal part changes sign.
    EXPECT_NEAR(left.BaseVy, after, 1e-9) << "a wave fired left mirrors one fired right";
    EXPECT_NEAR(left.BaseVx, -right.BaseVx, 1e-9);
    // The sign may change only by way of an exact zero, never from one call to the next.
    EXPECT_FALSE((before < 0 && after > 0) || (before > 0 && after < 0)) << before << " -> " << after;
    if (before != 0 && after == 0) stoppedAtZero = true;
    vys.push_back(after);
  }
  EXPECT_LT(vys[0], 0) << "start angle 0 swings up first";
  EXPECT_TRUE(stoppedAtZero) << "a term that would cross zero stops at zero";
  // The shot's own settings are converted in place, 2 * 16 = 32. Still 32 after 80 calls, so the
  // conversion wasn't repeated.
  EXPECT_EQ(right.Settings.guidanceParams[0], 32) << "half-blocks to pixels, once";
  EXPECT_EQ(right.StepCounter, 1);

  ShotObject& down = Fire(Near(), Settings(8, 2, 10, 180), 4, 0, 700, 500);
  RunShotGuidance(down);
  EXPECT_GT(down.BaseVy, 0) << "start angle 180 swings down first";
}

TEST_F(Guidance, AWaveOfSpeedZeroFliesStraight) {
  StartAt();
  // Amplitude and start angle are set, so only the zero speed can keep the shot straight.
  ShotObject& shot = Fire(Near(), Settings(8, 5, 0, 90), -4, 0, 700, 500);
  for (int i = 0; i < 50; ++i) RunShotGuidance(shot);
  EXPECT_EQ(shot.BaseVx, -4);
  EXPECT_EQ(shot.BaseVy, 0);
  EXPECT_TRUE(std::isfinite(shot.WavePhase));
}

TEST_F(Guidance, AFallingShotKeepsItsSpeedAndGravityTakesOver) {
  StartAt();
  // Falls after 1 half-block: 4 sub-steps at 4 pixels per frame.
  ShotObject& shot = Fire(Near(), Settings(9, 1), -4, -2, 800, 400);
  for (int i = 0; i < 4; ++i) {
    RunShotGuidance(shot);
    EXPECT_EQ(shot.Floating, 1);
  }
  EXPECT_EQ(shot.StepCounter, 4);
  // The fifth call: the counter has reached 4, so the shot stops floating and its base velocity
  // passes to Vy.
  RunShotGuidance(shot);
  EXPECT_EQ(shot.Floating, 0);
  EXPECT_EQ(shot.Done, 1);
  EXPECT_EQ(shot.Vy, -2) << "its last vertical speed";
  RunShotGuidance(shot);
  EXPECT_EQ(shot.StepCounter, 4) << "nothing after the fall";

  // Through play: the horizontal speed stays, gravity adds once per sub-step.
  ShotObject& flying = Fire(Near(), Settings(9, 0), -4, 0, 800, 300);
  const int serial = flying.Serial;
  play_.Frame();
  ShotObject* s = play_.Scene().FindShotBySerial(serial);
  ASSERT_NE(s, nullptr);
  // Measured from the end of the first frame, which includes the change to falling. The next frame
  // is one plain sub-step of gravity.
  const double vy1 = s->Vy, x1 = s->X;
  play_.Frame();
  s = play_.Scene().FindShotBySerial(serial);
  ASSERT_NE(s, nullptr);
  EXPECT_NEAR(s->Vy - vy1, CurrentStage.gravityPerSubStep, 1e-12);
  EXPECT_NEAR(s->X - x1, -4, 1e-12);
}

TEST_F(Guidance, KindsOutsideTheTableAndStraightShotsAreLeftAlone) {
  StartAt();
  // 0 is the straight shot; 10 and -1 lie just past either end of the kinds used here. A
  // StepCounter of 0 shows that these shots aren't even counted.
  for (int kind : {0, 10, -1}) {
    SCOPED_TRACE(kind);
    ShotObject& shot = Fire(Near(), Settings(kind, 0, 0, 0), -4, 1, 800, 500);
    for (int i = 0; i < 3; ++i) RunShotGuidance(shot);
    EXPECT_EQ(shot.BaseVx, -4);
    EXPECT_EQ(shot.BaseVy, 1);
    EXPECT_EQ(shot.StepCounter, 0);
  }
}

}  // namespace
