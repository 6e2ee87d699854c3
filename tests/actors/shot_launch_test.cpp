// Launching shots on a played stage: volleys with their steps, offsets, aim and mirror, the
// random spread, the patterns' object counts and angles, swords that follow their firer, and
// shots whose firer or target leaves while they fly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "actors/shot_launch.h"
#include "flows/flow_commands.h"
#include "support/flow_test_records.h"
#include "flows/running_flow.h"
#include "play/play_random.h"
#include "support/play_harness.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "support/param_names.h"

namespace {

// Fills in the shot settings of a command record, launches with LaunchShot or SwordCommand, and
// reads the resulting shots from the scene's list in launch order. Velocities are turned back into
// angles, so expectations can be written in the launcher's own degrees. StartAt must come first,
// since it makes the record that Settings() refers to, and ClearShots separates launches because
// tests index the list from 0. Launch and Swords run at two hit-check levels, while Patterns runs
// a table of cases at level 1.
constexpr double kPi = 3.14159265358979323846;

// The angle of a velocity the way launchers count it: 0 left, 90 up, 180 right, 270 down.
double AngleOfVelocity(double vx, double vy) {
  // Both parts are negated because 0 is left and screen y grows downward: (0, -1) gives atan2(1,
  // 0), which is 90. Flight to the right with vy 0 gives -180, and adding 360 makes it 180.
  double a = std::atan2(-vy, -vx) * 180.0 / kPi;
  if (a < 0) a += 360;
  return a;
}

double AngleDifference(double a, double b) {
  // Wraps the difference into -180 to 180, so that angles on both sides of 0 compare as close: 359
  // against 1 is 358, then -2. fmod keeps the sign of its first operand, hence the two
  // corrections.
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// Carries no parameter itself, so the suites built on it can each add their own parameter type.
class LaunchBase : public ::testing::Test {
 protected:
  void StartAt(int level) {
    play_.Stage(40, 15, level);
    play_.Block(0, 12, 40, 1);
    play_.Hero(5, 11);
    play_.Character(20, 11);
    play_.Character(30, 11);
    play_.Start();
    command_ = flowtest::Command(kCommandShot);
    // Points at the member, so a later assignment to command_ is seen through state_ too.
    state_.Command = &command_;
  }
  cEdShot& Settings() { return *command_.shot; }
  HeroChara& Hero() { return play_.Hero(); }
  EnemyChara& Enemy(int i) {
    // Counts along the list, so an index shifts down once an earlier character is erased, and i
    // must be below the number left.
    auto it = play_.Scene().CharaList.begin();
    std::advance(it, i);
    return *it;
  }
  std::vector<ShotObject*> Shots() {
    // The pointers refer to the scene's own shots and are dead after ClearShots, so tests call
    // this again after each launch.
    std::vector<ShotObject*> v;
    for (ShotObject& s : play_.Scene().ShotList) v.push_back(&s);
    return v;
  }
  void ClearShots() {
    PlayScene& scene = play_.Scene();
    while (!scene.ShotList.empty()) scene.EraseShot(scene.ShotList.begin());
  }
  void Fire(CharaObject& firer) { LaunchShot(firer, state_, Settings()); }
  double SubSteps() const { return CurrentStage.subStepsD; }

  playtest::PlayHarness play_;
  CommandRecord command_;
  CommandRunState state_;
};

class Launch : public LaunchBase, public ::testing::WithParamInterface<int> {};

TEST_P(Launch, VolleysStepTheirSpeedRangeLifeAndOffsets) {
  StartAt(GetParam());
  cEdShot& s = Settings();
  s.count = 1;
  s.direction = 3;  // right, whatever the facing
  // Repeat counts the volleys after the first: 2 gives three, at speeds 2, 3 and 4 pixels a frame.
  s.repeat = 2;
  s.speed = 20;
  s.speedStep = 10;
  s.xOffset = 4;
  s.xOffsetStep = 8;
  s.yOffset = -2;
  s.yOffsetStep = 3;
  s.timeLimit = 1;
  s.lifeTime = 10;
  s.lifeTimeStep = 5;
  for (int facing : {0, 1}) {
    SCOPED_TRACE(facing);
    ClearShots();
    HeroChara& hero = Hero();
    hero.Facing = facing;
    // Brings the hero's screen rectangle up to date with the new facing before the expected
    // positions are read from it.
    hero.HeroScreenRect();
    const int sign = facing == 1 ? -1 : 1;  // the x offset is mirrored for a firer facing right
    // The camera position is cut to whole pixels before the screen coordinates are added, so the
    // sums below must do the same.
    const int cx = static_cast<int>(play_.Scene().HorizontalCamera.Position);
    const int cy = static_cast<int>(play_.Scene().VerticalCamera.Position);
    Fire(hero);
    const std::vector<ShotObject*> shots = Shots();
    ASSERT_EQ(shots.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const ShotObject& shot = *shots[static_cast<std::size_t>(i)];
      // The direction is right for both facings, so the shot starts one pixel past the hero's
      // right edge either way. Only the offsets 4, 12 and 20 change sign.
      EXPECT_EQ(static_cast<int>(shot.X), cx + hero.ScreenRight + 1 + sign * (4 + 8 * i));
      // The hero's vertical middle less 8, half the height of a 16-pixel shot picture. The y
      // offsets -2, 1 and 4 are not mirrored.
      const int rowY = cy + hero.ScreenTop + (hero.PictureHeight >> 1) - 8;
      EXPECT_EQ(static_cast<int>(shot.Y), rowY + (-2 + 3 * i));
      EXPECT_DOUBLE_EQ(shot.BaseVx, (2.0 + i) / SubSteps());
      EXPECT_NEAR(shot.BaseVy, 0, 1e-12);
      // Life is set in tenths of a second and counted in sub-steps, 6 frames to a tenth: at 3
      // sub-steps a frame the first volley lives 10 * 3 * 6 = 180.
      EXPECT_EQ(shot.LifeCounter, (10 + 5 * i) * CurrentStage.subSteps * 6);
      EXPECT_EQ(shot.Serial, shots[0]->Serial + i);
    }
  }
}

TEST_P(Launch, DirectionCodesResolveAgainstTheFirersFacingAndTheFlowsInput) {
  StartAt(GetParam());
  cEdShot& s = Settings();
  s.pattern = 4;  // one object flying at the direction's own angle
  s.count = 1;
  s.speed = 20;
  RunningFlow flow;
  // The scene holds a pointer to this local flow, so it is taken back at the end of the test,
  // before the flow goes out of scope.
  play_.Scene().CurrentRunningFlow = &flow;
  // Code 0 is ahead, 1 behind, and 4 and 5 turn with the facing, while 6 and 11 ignore it. Code 12
  // follows the flow's input direction and falls back to ahead when the input is 0.
  struct Case {
    int code, input;
    double facingLeft, facingRight;  // degrees: 0 left, 90 up, 180 right, 270 down
  } cases[] = {{0, 0, 0, 180},  {1, 0, 180, 0},  {4, 0, 90, 270}, {5, 0, 270, 90}, {6, 0, 90, 90},
               {11, 0, 225, 225}, {12, 0, 0, 180}, {12, 4, 270, 270}, {12, 7, 135, 135}};
  for (const Case& c : cases) {
    for (int facing : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "code " << c.code << ", input " << c.input << ", facing " << facing);
      Hero().Facing = facing;
      flow.InputDirection = c.input;
      s.direction = static_cast<std::int8_t>(c.code);
      ClearShots();
      Fire(Hero());
      ASSERT_EQ(Shots().size(), 1u);
      const double angle = AngleOfVelocity(Shots()[0]->BaseVx, Shots()[0]->BaseVy);
      EXPECT_NEAR(AngleDifference(angle, facing ? c.facingRight : c.facingLeft), 0, 1e-6);
    }
  }
  play_.Scene().CurrentRunningFlow = nullptr;
}

TEST_P(Launch, ARepeatBelowZeroFiresNothingAndZeroFiresOnce) {
  StartAt(GetParam());
  Settings().count = 1;
  Settings().speed = 10;
  for (int repeat : {0, -1}) {
    ClearShots();
    Settings().repeat = static_cast<std::int8_t>(repeat);
    Fire(Hero());
    // The sum is unsigned: -1 wraps to the largest value and adding 1 gives 0, so a repeat of -1
    // expects an empty list.
    EXPECT_EQ(Shots().size(), repeat + 1u) << repeat;
  }
}

TEST_P(Launch, AnglesAreMirroredForAFirerFacingRightAndStepPerVolley) {
  StartAt(GetParam());
  cEdShot& s = Settings();
  s.count = 1;
  s.direction = 0;  // ahead
  s.speed = 30;
  s.angle = 30;
  s.angleStep = 20;
  s.repeat = 1;
  // Indexed by facing, then by volley.
  double angles[2][2] = {};
  for (int facing : {0, 1}) {
    ClearShots();
    Hero().Facing = facing;
    Fire(Hero());
    const std::vector<ShotObject*> shots = Shots();
    ASSERT_EQ(shots.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      const ShotObject& shot = *shots[static_cast<std::size_t>(i)];
      EXPECT_NEAR(std::hypot(shot.BaseVx, shot.BaseVy), 3.0 / SubSteps(), 1e-9);
      angles[facing][i] = AngleOfVelocity(shot.BaseVx, shot.BaseVy);
    }
  }
  // Facing left: ahead is 0 degrees, plus 30 and then 50 (upward to the left).
  EXPECT_NEAR(AngleDifference(angles[0][0], 30), 0, 1e-6);
  EXPECT_NEAR(AngleDifference(angles[0][1], 50), 0, 1e-6);
  // Facing right: ahead is 180, the angles are 360 - a: the mirror image (upward to the right).
  EXPECT_NEAR(AngleDifference(angles[1][0], 180 - 30), 0, 1e-6);
  // The second volley's 50 degrees mirrored: 180 - 50 = 130, still above the horizontal.
  EXPECT_NEAR(AngleDifference(angles[1][1], 180 - 50), 0, 1e-6);
  // The hero still faces right from the last pass. Without the mirror the 30 degrees are added to
  // 180, giving 210, down to the right.
  s.mirrorAngle = 0;
  ClearShots();
  Fire(Hero());
  EXPECT_NEAR(AngleDifference(AngleOfVelocity(Shots()[0]->BaseVx, Shots()[0]->BaseVy), 180 + 30), 0, 1e-6);
}

TEST_P(Launch, AimedShotsFlyAtTheTargetAndAheadWithoutOne) {
  StartAt(GetParam());
  cEdShot& s = Settings();
  s.count = 1;
  s.direction = 0;
  s.speed = 40;
  s.aimAtTarget = 1;
  HeroChara& hero = Hero();
  EnemyChara& enemy = Enemy(0);
  enemy.Y -= 96;  // above and to the right of the hero
  // Y and Bottom move together to keep the box whole, and the screen rectangle is computed again
  // because the expected angle is taken from it.
  enemy.Bottom -= 96;
  enemy.ComputeScreenRect();
  for (int facing : {0, 1}) {
    SCOPED_TRACE(facing);
    hero.Facing = facing;
    hero.TargetSerial = kNoSerial;
    ClearShots();
    Fire(hero);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_NEAR(AngleOfVelocity(Shots()[0]->BaseVx, Shots()[0]->BaseVy), facing == 1 ? 180 : 0, 1e-6);

    hero.TargetSerial = enemy.Serial;
    ClearShots();
    Fire(hero);
    ASSERT_EQ(Shots().size(), 1u);
    const ShotObject& shot = *Shots()[0];
    const PlayScene& scene = play_.Scene();
    const double tx = static_cast<int>(scene.HorizontalCamera.Position) + enemy.ScreenLeft + (enemy.PictureWidth >> 1);
    const double ty = static_cast<int>(scene.VerticalCamera.Position) + enemy.ScreenTop + (enemy.PictureHeight >> 1);
    // Measured from the shot's centre, 8 pixels into its 16-pixel picture, to the centre of the
    // target's picture.
    const double want = AngleOfVelocity(tx - (shot.X + 8), ty - (shot.Y + 8));
    // Whole degrees, rounded.
    EXPECT_NEAR(AngleDifference(AngleOfVelocity(shot.BaseVx, shot.BaseVy), want), 0, 1.0);
    // The target is up and to the right, so even a hero facing left must fire that way.
    EXPECT_GT(shot.BaseVx, 0);
    EXPECT_LT(shot.BaseVy, 0);
  }
}

TEST_P(Launch, OnlyAnUnsyncedShotAimedAtAScrollSyncedTargetAllowsForTheScroll) {
  StartAt(GetParam());
  cEdShot& s = Settings();
  s.pattern = 2;  // a spread of one, aimed from its start point above the hero
  s.count = 1;
  s.direction = 6;
  s.speed = 40;
  s.aimAtTarget = 1;
  HeroChara& hero = Hero();
  EnemyChara& enemy = Enemy(0);
  // Straight above the spread's start point.
  const double shift = (hero.ScreenLeft + (hero.PictureWidth >> 1)) - (enemy.ScreenLeft + (enemy.PictureWidth >> 1));
  // Lines up the two picture centres, so that a plain aim is exactly 90 degrees and any lead shows
  // as a departure from it.
  enemy.X += shift;
  enemy.Right += shift;
  enemy.Y -= 160;
  enemy.Bottom -= 160;
  enemy.ComputeScreenRect();
  hero.TargetSerial = enemy.Serial;
  ScrollAxis& across = play_.Scene().HorizontalCamera;
  ScrollAxis& down = play_.Scene().VerticalCamera;
  // The target keeps its place on screen while an unsynced shot drifts off with the map, so the
  // aim solves the intercept at the shot's own speed (4 pixels a frame): with the camera moving
  // right at 2 the shot flies up and right, sin 30 degrees = 2 / 4, and with it moving down at 2
  // the target is still straight above.
  struct Case {
    int scrollsX, scrollsY, targetSynced, shotSynced;
    double wantAngle;
  } cases[] = {{0, 0, 1, 0, 90}, {1, 0, 0, 0, 90}, {1, 0, 1, 1, 90}, {1, 0, 1, 0, 120}, {0, 1, 1, 0, 90},
               {1, 1, 0, 0, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scrollsX << c.scrollsY << c.targetSynced << c.shotSynced);
    across.AutoScroll = c.scrollsX;
    // Scroll speed is kept per sub-step, so 2 pixels a frame is divided by the sub-steps to stay
    // the same at both levels.
    across.AutoScrollSpeed = c.scrollsX ? 2.0 / SubSteps() : 0;
    across.Pinned = 0;
    down.AutoScroll = c.scrollsY;
    down.AutoScrollSpeed = c.scrollsY ? 2.0 / SubSteps() : 0;
    down.Pinned = 0;
    enemy.ScrollSync = c.targetSynced;
    s.scrollSync = static_cast<std::int8_t>(c.shotSynced);
    ClearShots();
    Fire(hero);
    ASSERT_EQ(Shots().size(), 1u);
    const ShotObject& shot = *Shots()[0];
    const double angle = AngleOfVelocity(shot.BaseVx, shot.BaseVy);
    ASSERT_TRUE(std::isfinite(angle));
    // Whole degrees, truncated.
    EXPECT_NEAR(AngleDifference(angle, c.wantAngle), 0, 1.0);
    // The lead must turn the shot without making it faster: its velocity summed over a frame is
    // still 4 pixels.
    EXPECT_NEAR(std::hypot(shot.BaseVx, shot.BaseVy) * SubSteps(), 4.0, 1e-9) << "the speed is kept";
  }
  across.AutoScroll = down.AutoScroll = 0;
}

// With the camera scrolling, the launch aim and the aim guidance meet a scroll-synced target
// the same way: both fly at the velocity that intercepts it.
TEST_P(Launch, TheLaunchAimAndTheAimGuidanceAgreeOnAScrollSyncedTarget) {
  StartAt(GetParam());
  HeroChara& hero = Hero();
  EnemyChara& enemy = Enemy(0);
  enemy.Y -= 256;
  enemy.Bottom -= 256;
  enemy.ComputeScreenRect();
  enemy.ScrollSync = 1;
  hero.TargetSerial = enemy.Serial;
  ScrollAxis& across = play_.Scene().HorizontalCamera;
  across.AutoScroll = 1;
  // 1.5 pixels a frame against a shot of 6: the lead is at most asin(1.5 / 6), about 14.5 degrees,
  // so the 3 degrees demanded at the end leave room for the direction of the target.
  across.AutoScrollSpeed = 1.5 / SubSteps();
  across.Pinned = 0;
  cEdShot& s = Settings();
  s.pattern = 2;
  s.count = 1;
  s.direction = 6;
  s.speed = 60;
  s.aimAtTarget = 1;
  ClearShots();
  Fire(hero);
  ASSERT_EQ(Shots().size(), 1u);
  const double launched = AngleOfVelocity(Shots()[0]->BaseVx, Shots()[0]->BaseVy);

  s.aimAtTarget = 0;
  s.guidance = 3;  // aim at the target, at once
  ClearShots();
  Fire(hero);
  ASSERT_EQ(Shots().size(), 1u);
  ShotObject& guided = *Shots()[0];
  // The launch alone sends the guided shot straight up, by direction 6. This one update is what
  // turns it to the target.
  guided.UpdateShot();
  const double aimed = AngleOfVelocity(guided.BaseVx, guided.BaseVy);
  // The launch aim is whole degrees.
  EXPECT_NEAR(AngleDifference(launched, aimed), 0, 1.0);
  // Compares with the unled direction to the target. Without this the two aims could agree simply
  // by both ignoring the scroll.
  EXPECT_GT(std::fabs(AngleDifference(aimed, AngleOfVelocity(enemy.ScreenLeft - hero.ScreenLeft,
                                                             enemy.ScreenTop - hero.ScreenTop))),
            3.0)
      << "both lead the target";
  across.AutoScroll = 0;
}

TEST_P(Launch, TheRandomSpreadIsDrawnAnewForEveryVolleyFromThePlayGenerator) {
  StartAt(GetParam());
  cEdShot& s = Settings();
  s.count = 1;
  s.direction = 2;  // left: base angle 0
  s.speed = 20;
  s.randomSpread = 10;
  s.repeat = 7;
  // The play generator and a private twin start from the same seed, so the twin foretells each
  // draw as long as both are asked equally often and in the same order.
  PlaySrand(12345);
  PlayRandom expected;
  expected.Seed(12345);
  Fire(Hero());
  const std::vector<ShotObject*> shots = Shots();
  ASSERT_EQ(shots.size(), 8u);
  std::vector<int> drawn;
  for (const ShotObject* shot : shots) {
    // Maps a draw to whole degrees from -10 to 10: 25 % 21 - 10 is -6. The base angle is 0, so the
    // draw is the shot's angle itself.
    const int r = expected.Next() % 21 - 10;
    drawn.push_back(r);
    EXPECT_NEAR(AngleDifference(AngleOfVelocity(shot->BaseVx, shot->BaseVy), r), 0, 1e-6);
  }
  expected.Next();  // the angle of a next volley is drawn after the last one too
  // Eight volleys use nine numbers. An added or dropped draw anywhere in the launch would shift
  // all later random play and fails here.
  EXPECT_EQ(StageRandom.State(), expected.State()) << "one number per volley";
  EXPECT_NE(std::count(drawn.begin(), drawn.end(), drawn[0]), 8) << "every volley draws again";
}

// One row of the pattern table. what becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores. Empty wantAngles means only the number of objects is
// checked.
struct PatternCase {
  const char* what;
  int pattern;
  int count;
  int spacing;
  int lineCount;
  int origin;
  bool target;
  int wantObjects;
  std::vector<double> wantAngles;  // by object, from the direction left (0 degrees)
};

class Patterns : public LaunchBase, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(Patterns, MakeTheirObjectsAtTheirAngles) {
  const PatternCase& c = GetParam();
  StartAt(1);
  cEdShot& s = Settings();
  s.pattern = static_cast<std::int8_t>(c.pattern);
  s.count = static_cast<std::int8_t>(c.count);
  s.patternParams[0] = static_cast<std::int16_t>(c.spacing);
  s.patternParams[1] = static_cast<std::int16_t>(c.lineCount);
  s.origin = static_cast<std::int8_t>(c.origin);
  s.direction = 2;
  s.speed = 20;
  Hero().TargetSerial = c.target ? Enemy(0).Serial : kNoSerial;
  // A pattern past the last known one writes a report line, which has to be expected before the
  // shot is fired.
  if (c.pattern >= kShotPatternCount) ExpectReportLine("ショットのパターン");
  Fire(Hero());
  if (c.pattern >= kShotPatternCount) Fire(Hero());  // reported once
  const std::vector<ShotObject*> shots = Shots();
  ASSERT_EQ(static_cast<int>(shots.size()), c.wantObjects);
  // Stops at the shorter of the two, so a row may list fewer angles than it makes objects.
  for (std::size_t k = 0; k < c.wantAngles.size() && k < shots.size(); ++k)
    EXPECT_NEAR(AngleDifference(AngleOfVelocity(shots[k]->BaseVx, shots[k]->BaseVy), c.wantAngles[k]), 0, 1e-6)
        << "object " << k;
}

// A spread centres its objects on the direction: four at spacing 20 lie at (k - 1.5) * 20, that is
// -30, -10, 10 and 30. An explosion divides the circle, 360 / 4 = 90 degrees apart. Lightning
// makes count times lines, with the lines held to 1 to 50: 32767 lines with a count of 2 give 100
// objects, and -7 lines give 2. Patterns that need a point to work on make nothing when origin 0
// finds no target.
INSTANTIATE_TEST_SUITE_P(
    Launch, Patterns,
    ::testing::Values(PatternCase{"straight_row", 0, 3, 1, 1, 0, false, 3, {0, 0, 0}},
                      PatternCase{"column", 1, 2, 0, 1, 0, false, 2, {0, 0}},
                      PatternCase{"spread_odd_has_one_on_the_centre", 2, 3, 20, 1, 0, false, 3, {-20, 0, 20}},
                      PatternCase{"spread_even_is_symmetric", 2, 4, 20, 1, 0, false, 4, {-30, -10, 10, 30}},
                      PatternCase{"explosion", 4, 4, 0, 1, 0, false, 4, {0, 90, 180, 270}},
                      PatternCase{"lightning_lines", 3, 2, 0, 3, 2, false, 6, {0, 0, 0, 0, 0, 0}},
                      PatternCase{"lightning_without_a_target", 3, 2, 0, 3, 0, false, 0, {}},
                      PatternCase{"lightning_round_the_target", 3, 1, 0, 2, 0, true, 2, {0, 0}},
                      // The editor offers 1 to 50 lines; stage data may hold any int16.
                      PatternCase{"lightning_at_the_most_lines", 3, 1, 0, 50, 2, false, 50, {}},
                      PatternCase{"lightning_past_the_most_lines", 3, 2, 0, 32767, 2, false, 100, {}},
                      PatternCase{"lightning_below_one_line", 3, 2, 0, -7, 2, false, 2, {}},
                      PatternCase{"surround_flies_inward", 5, 4, 3, 1, 1, false, 4, {0, 90, 180, 270}},
                      PatternCase{"surround_without_a_target", 5, 4, 3, 1, 0, false, 0, {}},
                      PatternCase{"unknown_pattern", 6, 4, 0, 1, 0, false, 0, {}}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.what); });

TEST_P(Launch, AShotOutlivesItsFirerAndItsTarget) {
  StartAt(GetParam());
  cEdShot& s = Settings();
  s.count = 1;
  s.direction = 3;
  s.speed = 10;
  s.guidance = 6;  // homes on the firer's target
  s.firersGroup = 0;
  s.group = 3;
  EnemyChara& firer = Enemy(0);
  EnemyChara& target = Enemy(1);
  firer.TargetSerial = target.Serial;
  Fire(firer);
  ASSERT_EQ(Shots().size(), 1u);
  const int serial = Shots()[0]->Serial;
  EXPECT_EQ(Shots()[0]->TargetSerial, target.Serial);
  // The target keeps the serials of the shots aimed at it, so the link runs both ways from the
  // moment of launch.
  ASSERT_EQ(target.AimedShots.size(), 1u);
  EXPECT_EQ(target.AimedShots[0], serial);

  PlayScene& scene = play_.Scene();
  scene.EraseLiveObject(scene.CharaList.begin());
  play_.Frames(3);
  ShotObject* shot = scene.FindShotBySerial(serial);
  ASSERT_NE(shot, nullptr) << "a shot flies on without its firer";
  const double x = shot->X;
  // The firer was the front of the list and is gone, so the same call now erases the target.
  scene.EraseLiveObject(scene.CharaList.begin());
  // Checked before another frame runs: erasing the target must itself clear the shot's link, not
  // leave it for the next update.
  EXPECT_EQ(shot->TargetSerial, kNoSerial);
  play_.Frames(3);
  shot = scene.FindShotBySerial(serial);
  ASSERT_NE(shot, nullptr);
  EXPECT_NE(shot->X, x);
}

// Inherits the level parameter and helpers of Launch. Its tests are a suite of their own, so the
// Launch tests are not run again for it.
class Swords : public Launch {
 protected:
  // Call it after StartAt, which would otherwise replace the sword command with a shot command.
  void GiveSword(int parts, int tenths) {
    // The sword table is global, so it is handed over for keeping before it is replaced below.
    globals_.Keep(ProjectDatabase.SwordType);
    SwordTypeRecord type;
    type.parts.clear();
    for (int i = 0; i < parts; ++i) {
      SwordPartRecord p;
      p.position = 0;  // in front
      p.width = 24;
      p.height = 8;
      p.duration = tenths;
      type.parts.push_back(p);
    }
    ProjectDatabase.SwordType.assign(1, type);
    command_ = flowtest::Command(kCommandSword);
    // Entry 0 of the sword table, the only one it now has.
    command_.shot->guidance = 0;
    // A fresh state forgets any earlier run of a command, but it also loses its command pointer,
    // which is therefore set again.
    state_ = CommandRunState();
    state_.Command = &command_;
  }
  SavedGlobals globals_;
};

TEST_P(Swords, OneSwordFollowsItsFirerUntilTheSwingEnds) {
  StartAt(GetParam());
  GiveSword(2, 5);
  HeroChara& hero = Hero();
  // Five steps of one run share state_, which must remember that the sword is already out.
  for (int step = 0; step < 5; ++step) SwordCommand(hero, state_);
  ASSERT_EQ(Shots().size(), 1u) << "one sword per run of the command";
  const int serial = Shots()[0]->Serial;
  EXPECT_EQ(Shots()[0]->TargetSerial, kNoSerial);
  PlayScene& scene = play_.Scene();
  for (int f = 0; f < 6; ++f) {
    hero.X += 3;  // the firer moves; the sword stays in front of it
    hero.Right += 3;
    play_.Frame();
    ShotObject* sword = scene.FindShotBySerial(serial);
    ASSERT_NE(sword, nullptr);
    // The sword's left edge stays one pixel past the firer's right edge, found anew each frame
    // from the firer's moved rectangle.
    EXPECT_EQ(static_cast<int>(sword->X),
              static_cast<int>(scene.HorizontalCamera.Position) + hero.ScreenRight + 1);
  }
  // Two parts of half a second each: gone within a second and a bit.
  int frames = 0;
  // The cap of 200 ends the loop should the sword never go. The swing lasts 2 * 5 tenths, about 60
  // frames, of which 6 have been played, so some 54 remain, inside the 40 to 70 allowed.
  while (scene.FindShotBySerial(serial) && frames < 200) {
    play_.Frame();
    ++frames;
  }
  EXPECT_LT(frames, 70);
  EXPECT_GT(frames, 40);
}

TEST_P(Swords, ASwordGoesWithItsFirer) {
  StartAt(GetParam());
  // One part of five seconds, so the sword can't vanish within these two frames because its swing
  // has ended.
  GiveSword(1, 50);
  SwordCommand(Enemy(0), state_);
  ASSERT_EQ(Shots().size(), 1u);
  const int serial = Shots()[0]->Serial;
  PlayScene& scene = play_.Scene();
  play_.Frame();
  ASSERT_NE(scene.FindShotBySerial(serial), nullptr);
  scene.EraseLiveObject(scene.CharaList.begin());
  // The sword is looked for only after a frame has run, which gives its own update the chance to
  // notice that the firer is gone.
  play_.Frame();
  EXPECT_EQ(scene.FindShotBySerial(serial), nullptr);
}

// Level 3 takes several sub-steps a frame, which brings out a missing or doubled division by the
// sub-steps that level 1 would hide.
INSTANTIATE_TEST_SUITE_P(Levels, Launch, ::testing::Values(1, 3), NameOfNumber{});
INSTANTIATE_TEST_SUITE_P(Levels, Swords, ::testing::Values(1, 3), NameOfNumber{});

}  // namespace
