// Other characters on a running stage: a patrol that turns at walls and ledges, the activity
// range with its activation groups, the jump, and the carried item handed over at a defeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "flows/running_flow.h"
#include "flows/status_arithmetic.h"
#include "flows/status_host.h"
#include "support/play_harness.h"
#include "records/flow_records.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"

namespace {

constexpr double kTile = 32;

// Map pixel of a stage tile's left or top edge.
double TileEdge(int tile) { return (tile + 10) * kTile; }

// Each flow made here gets flowId 1. Patrol leaves both of its flows at that id, while the vanish
// test numbers its two flows itself.
FlowRecord Flow(int trigger, CommandRecord command) {
  FlowRecord flow;
  flow.flowId = 1;
  flow.trigger = static_cast<std::int8_t>(trigger);
  flow.commands.push_back(std::move(command));
  return flow;
}

// Normalize runs once the kind is set. Callers then write through move and params without a check,
// so they rely on that order.
CommandRecord Command(int kind) {
  CommandRecord c;
  c.kind = static_cast<std::int8_t>(kind);
  c.Normalize();
  return c;
}

// Walks ahead (turning at ledges), and turns away from a wall it touched.
void Patrol(CharacterDefinition& c, int speedTenths) {
  // The speed is in tenths of a pixel per frame: 30 walks 3 pixels a frame, 20 walks 2.
  CommandRecord walk = Command(3);
  walk.move->speed = static_cast<std::int16_t>(speedTenths);
  c.flows.push_back(Flow(0, walk));
  CommandRecord turn = Command(9);
  turn.params[0] = 5;  // away from the last wall
  c.flows.push_back(Flow(10, turn));
}

// Needs a started stage. The tests hold the returned reference across frames, so it may be used
// only while the character stays in CharaList.
EnemyChara& Only(playtest::PlayHarness& play) {
  EXPECT_EQ(play.Scene().CharaList.size(), 1u);
  return play.Scene().CharaList.front();
}

// Expected path at 3 pixels a frame: right from column 8 to the wall at map pixel (14 + 10) * 32 =
// 768, then left to the ledge at 448. That takes well under 200 frames, so the limit of 400 only
// stops a character that never turns.
TEST(EnemyPatrol, WalksTurnsAtAWallAndAtALedge) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Block(4, 10, 16, 1);  // ground from column 4: a ledge at its left end
  play.Block(14, 8, 1, 2);   // a wall on the ground at column 14
  play.Hero(17, 9);
  CharacterDefinition& slime = play.Character(8, 9);
  slime.startFacing = 1;
  Patrol(slime, 30);
  play.Start();
  EnemyChara& c = Only(play);
  // Bottom is the last pixel row of the body. The ground's top is at (10 + 10) * 32 = 640, so a
  // standing character has Bottom 639.
  const double ground = TileEdge(10) - 1;

  double maxRight = c.Right, minX = c.X;
  bool turnedAtWall = false, turnedAtLedge = false;
  for (int f = 0; f < 400 && !turnedAtLedge; ++f) {
    // Facing is read before the frame and again after it, so a turn shows as a change between the
    // two (1 is right, 0 is left).
    const int before = c.Facing;
    play.Frame();
    maxRight = std::max(maxRight, c.Right);
    minX = std::min(minX, c.X);
    if (before == 1 && c.Facing == 0) turnedAtWall = true;
    // A turn back to the right counts only after the wall turn, which ties it to the left end of
    // the ground.
    if (turnedAtWall && before == 0 && c.Facing == 1) turnedAtLedge = true;
    ASSERT_EQ(static_cast<int>(c.Bottom), static_cast<int>(ground)) << "frame " << f << ": it never falls";
  }
  EXPECT_TRUE(turnedAtWall);
  EXPECT_TRUE(turnedAtLedge);
  EXPECT_EQ(static_cast<int>(maxRight), TileEdge(14) - 1) << "stopped at the wall's left edge";
  // X is the left edge, so at the ledge the box may hang over by less than its own width: X ends
  // between 448 - BoxWidth and 448.
  EXPECT_GE(minX, TileEdge(4) - c.BoxWidth) << "turned while its right edge was still on the ground";
  EXPECT_LT(minX, TileEdge(4)) << "walked up to the edge";
  // Back to the right again: it walks, not just turns.
  const double x = c.X;
  // Ten frames at 3 pixels give 30, so the limit of 20 leaves room for a few frames without a
  // step.
  play.Frames(10);
  EXPECT_GT(c.X, x + 20);
}

// An activity range against a character placed right of the screen (columns 0 to 19 show).
struct RangeCase {
  int range;
  bool activeOffScreen;
};

class ActivityRange : public ::testing::TestWithParam<RangeCase> {};

// The character stands at column 40, beyond the columns on screen. Ranges that reach it there must
// run its patrol at once; for the others the test goes on to bring the hero near and expects the
// same patrol to start then.
TEST_P(ActivityRange, OutsideItsRangeACharacterWaits) {
  playtest::PlayHarness play;
  play.Stage(60, 15);
  play.Block(0, 10, 60, 1);
  play.Hero(2, 9);
  CharacterDefinition& c = play.Character(40, 9);
  c.activityRange = static_cast<std::uint8_t>(GetParam().range);
  Patrol(c, 20);
  play.Start();
  EnemyChara& e = Only(play);
  // Taken before the first frame, so a single step of the patrol already makes X differ.
  const double x0 = e.X;
  play.Frames(30);
  EXPECT_EQ(e.Active, GetParam().activeOffScreen ? 1 : 0);
  EXPECT_EQ(e.X != x0, GetParam().activeOffScreen) << "it runs its flows only while active";
  if (GetParam().activeOffScreen) return;
  // Appeared is still 0 here and becomes 1 with the first activation below, so it tells a
  // character that has never run from one that has stopped.
  EXPECT_EQ(e.Appeared, 0);

  // The hero comes near: the camera follows and the character starts.
  HeroChara& hero = play.Hero();
  // X is written directly instead of through a move, so OnMovedX and OnMovedY are called before
  // the next frame. The new place is 200 pixels left of the character, less than half a screen.
  hero.X = e.X - 200;
  hero.OnMovedX();
  hero.OnMovedY();
  play.Frames(20);
  EXPECT_EQ(e.Active, 1);
  EXPECT_EQ(e.Appeared, 1);
  // Twenty frames at 2 pixels allow 40 to the left; asking for more than 20 tolerates a late
  // start.
  EXPECT_LT(e.X, x0 - 20) << "walks once in range";
}

INSTANTIATE_TEST_SUITE_P(Ranges, ActivityRange,
                         ::testing::Values(RangeCase{0, false}, RangeCase{1, false}, RangeCase{2, true},
                                           RangeCase{3, true}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                           return "range" + std::to_string(info.param.range);
                         });

// A plain TEST can share this suite name because the parameterised tests are registered as
// Ranges/ActivityRange. With appearanceRule 0 the character stops when the camera leaves it, with
// 1 it walks on.
TEST(ActivityRange, StayActiveKeepsACharacterRunningAfterItLeavesItsRange) {
  for (int stay : {0, 1}) {
    SCOPED_TRACE(stay);
    playtest::PlayHarness play;
    play.Stage(80, 15);
    play.Block(0, 10, 80, 1);
    play.Hero(2, 9);
    CharacterDefinition& c = play.Character(10, 9);
    c.appearanceRule = static_cast<std::uint8_t>(stay);
    Patrol(c, 20);
    play.Start();
    EnemyChara& e = Only(play);
    play.Frames(5);
    // The character must have been active once, or the inactive result for rule 0 would also fit
    // one that never started.
    ASSERT_EQ(e.Active, 1);
    // The camera goes far right; the character stays behind.
    HeroChara& hero = play.Hero();
    // Column 60 is map pixel 2240, far more than a screen width away from the character near
    // column 10.
    hero.X = TileEdge(60);
    hero.OnMovedX();
    // These frames let the camera and the activation settle; only then is X sampled for the
    // comparison.
    play.Frames(5);
    const double x = e.X;
    play.Frames(10);
    EXPECT_EQ(e.Active, stay);
    EXPECT_EQ(e.X != x, stay == 1);
  }
}

// Near and far share group 3, and only near is on screen. The other two are the counter-examples:
// one is a member of group 4, one carries number 3 without being a member.
TEST(ActivationGroups, OneMemberInRangeStartsTheWholeGroupInTheSameSubStep) {
  playtest::PlayHarness play;
  play.Stage(80, 15);
  play.Block(0, 10, 80, 1);
  play.Hero(2, 9);
  for (int column : {10, 50, 70}) {
    CharacterDefinition& c = play.Character(column, 9);
    c.groupMember = 1;
    c.groupNumber = column == 70 ? 4 : 3;  // the last one is of another group
  }
  CharacterDefinition& loner = play.Character(60, 9);  // far away, no group activation
  loner.groupNumber = 3;
  play.Start();
  PlayScene& s = play.Scene();
  ASSERT_EQ(s.CharaList.size(), 4u);
  // The list follows the order of the Character calls, not the columns, so the loner of column 60
  // comes last, after column 70.
  auto it = s.CharaList.begin();
  EnemyChara& near = *it++;
  EnemyChara& far = *it++;
  EnemyChara& otherGroup = *it++;
  EnemyChara& alone = *it;
  play.Frame();
  EXPECT_EQ(near.Active, 1);
  EXPECT_EQ(far.Active, 1) << "started by its group";
  EXPECT_EQ(far.Appeared, 1);
  EXPECT_EQ(otherGroup.Active, 0);
  EXPECT_EQ(alone.Active, 0);

  // A group number outside the scene's bytes names no group (and writes nothing).
  near.Def.groupNumber = far.Def.groupNumber = 5000;
  play.Frame();
  EXPECT_EQ(near.Active, 1);
  // Activation is decided again as play goes on: without a valid group far falls back to its own
  // range and stops, while near is still on screen and keeps running.
  EXPECT_EQ(far.Active, 0);
}

// CheckActivation of a character outside its range, by its state.
struct ActivationCase {
  const char* what;
  int floating, jumpStarted, appeared, mapAirborne, group;
  int want;
};

class Activation : public ::testing::TestWithParam<ActivationCase> {};

TEST_P(Activation, OutsideTheRange) {
  const ActivationCase& k = GetParam();
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(2, 9);
  play.Character(8, 9);
  play.Start();
  EnemyChara& e = Only(play);
  // The flags are set by hand and CheckActivation is called without a frame in between, so nothing
  // else can change them before the decision.
  e.Active = 0;
  e.Floating = k.floating;
  e.JumpStarted = k.jumpStarted;
  e.Appeared = k.appeared;
  e.MapAirborne = k.mapAirborne;
  e.Def.groupMember = 1;
  e.Def.groupNumber = 2;
  // One byte per group, indexed by the group number. The character belongs to group 2, so byte 2
  // alone decides whether its group has started it.
  std::vector<std::uint8_t> groups(60, 0);
  groups[2] = static_cast<std::uint8_t>(k.group);
  EXPECT_EQ(e.CheckActivation(groups), k.want);
  // The condition reads as (want or appeared) ? 1 : 0. Activation sets Appeared, and a refusal
  // leaves an earlier 1 in place, as in walker_standing.
  EXPECT_EQ(e.Appeared, k.want || k.appeared ? 1 : 0);
}

// A walker stays active in mid-jump, and in a fall only if it has appeared before. A floater gets
// no such exception, but a started group overrides that: group_started wants 1 although Floating
// is 1 and all the other state is 0.
INSTANTIATE_TEST_SUITE_P(
    States, Activation,
    ::testing::Values(ActivationCase{"walker_standing", 0, 0, 1, 0, 0, 0},
                      ActivationCase{"walker_in_a_jump", 0, 1, 0, 0, 0, 1},
                      ActivationCase{"walker_falling_after_it_appeared", 0, 0, 1, 1, 0, 1},
                      ActivationCase{"walker_falling_never_appeared", 0, 0, 0, 1, 0, 0},
                      ActivationCase{"floater_in_a_jump", 1, 1, 1, 1, 0, 0},
                      ActivationCase{"group_started", 1, 0, 0, 0, 1, 1}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.what); });

TEST(EnemyJump, RisesOnceToItsHeightAndIsRefusedInTheAir) {
  for (int level : {1, 3}) {
    SCOPED_TRACE(level);
    playtest::PlayHarness play;
    play.Stage(20, 15, level);
    play.Block(0, 10, 20, 1);
    play.Hero(2, 9);
    CharacterDefinition& c = play.Character(8, 9);
    CommandRecord jump = Command(10);
    jump.params[2] = 2;  // hbl: 32 pixels
    c.flows.push_back(Flow(0, jump));
    play.Start();
    EnemyChara& e = Only(play);
    // Y grows downward, so the highest point is the smallest Y and the rise is ground - top.
    const double ground = e.Y;
    double top = ground;
    for (int f = 0; f < 60; ++f) {
      play.Frame();
      top = std::min(top, e.Y);
    }
    // An hbl is 16 pixels, so params[2] = 2 asks for 32. The 4 pixels of tolerance cover the steps
    // of the discrete motion. Setting the speed again in later sub-steps would carry the character
    // higher.
    EXPECT_NEAR(ground - top, 32, 4) << "the rise is started once, not in every sub-step of the command";
  }
}

TEST(EnemyJump, RefusedWhileAirborneLockedOrKnockedBack) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Block(0, 10, 20, 1);
  play.Hero(2, 9);
  play.Character(8, 9);
  play.Start();
  EnemyChara& e = Only(play);
  CommandRunState state;
  state.Speed = -5;
  struct Case {
    int CharaObject::*flag;
  } refusals[] = {{&CharaObject::Airborne}, {&CharaObject::JumpStarted}, {&CharaObject::CeilingLock},
                  {&CharaObject::Knocked}, {&CharaObject::MapAirborne}};
  for (const Case& k : refusals) {
    // Each pass clears all five flags and sets just one, which shows that every one of them is
    // enough by itself to refuse the jump.
    e.Airborne = e.JumpStarted = e.CeilingLock = e.Knocked = e.MapAirborne = 0;
    e.*k.flag = 1;
    // 0.25 serves as a marker: it differs from the jump speed of -5 and is exact in binary, so
    // EXPECT_EQ proves that Vy was not written.
    e.Vy = 0.25;
    e.Jump(&state);
    EXPECT_EQ(e.Vy, 0.25);
  }
  e.Airborne = e.JumpStarted = e.CeilingLock = e.Knocked = e.MapAirborne = 0;
  // Riding is not among the refusals: the jump goes ahead and clears it.
  e.Riding = 1;
  e.Jump(&state);
  EXPECT_EQ(e.Vy, -5);
  EXPECT_EQ(e.JumpStarted, 1);
  EXPECT_EQ(e.RiseCut, 1) << "a computer's jump is never cut short";
  EXPECT_EQ(e.Riding, 0);
}

TEST(EnemyDefeat, TheCarriedItemGoesToTheHeroAndIsNotDropped) {
  SavedGlobals globals;
  globals.Keep(GameProgress);
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Block(0, 10, 20, 1);
  play.Hero(2, 9);
  ItemDefinition& coin = play.Item(0, 0);
  coin.graphicNumber = 4;
  coin.graphicFrame = 2;
  coin.commands.push_back(playtest::AddScoreCommand(250));
  CharacterDefinition& c = play.Character(8, 9);
  // The index refers to the item list of the stage; 0 is the coin defined just above.
  c.carriedItemIndex = 0;
  play.Start();
  PlayScene& s = play.Scene();
  EXPECT_TRUE(s.ItemList.empty()) << "the carried item is not placed on the map";
  EnemyChara& e = Only(play);
  ASSERT_NE(e.CarriedItem(), nullptr);
  EXPECT_EQ(e.CarriedItem()->Present, 1);
  GameProgress.score = 0;
  // The defeat is triggered by writing Hp and is carried out in the next frame. From there on e is
  // not used again, since a defeated character may leave the list.
  e.Hp = 0;
  play.Frame();
  EXPECT_EQ(GameProgress.score, 250);
  EXPECT_TRUE(s.ItemList.empty()) << "nothing is dropped";
  const auto popup = std::find_if(s.OverlayList.begin(), s.OverlayList.end(),
                                  [](const OverlayEntry& o) { return o.Kind == 2; });
  ASSERT_NE(popup, s.OverlayList.end());
  // The popup belongs to the hero, not to the defeated character, and shows the coin's graphic
  // number 4 and frame 2.
  EXPECT_EQ(popup->OwnerSerial, play.Hero().Serial);
  EXPECT_EQ(popup->IconValues[1], 4);
  EXPECT_EQ(popup->IconValues[2], 2);
}

TEST(EnemySetUp, BoxesByKindAndTheBlockCharacter) {
  playtest::PlayHarness play;
  StageData& stage = play.Stage(20, 15);
  // Kind 2 takes the range of the computer's shots, told apart from the others here.
  stage.computerShotW = 20;
  stage.computerShotH = 10;
  play.Hero(2, 9);
  for (int kind = 0; kind < 4; ++kind) play.Character(4 + 2 * kind, 5).hitBoxSource = static_cast<std::uint8_t>(kind);
  CharacterDefinition& block = play.Character(14, 5);
  block.blockCharacter = 1;
  block.giantScale = 2;
  play.Start();
  auto it = play.Scene().CharaList.begin();
  // Indexed by hitBoxSource. The first three kinds take their size from the stage, kind 3 is a
  // fixed 32 x 32.
  const int want[4][2] = {{stage.otherCharaW, stage.otherCharaH},
                          {stage.otherShotW, stage.otherShotH},
                          {stage.computerShotW, stage.computerShotH},
                          {32, 32}};
  // The iterator advances together with kind, so after the loop it stands on the fifth character,
  // the block.
  for (int kind = 0; kind < 4; ++kind, ++it) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(it->BodyBox[2], want[kind][0]);
    EXPECT_EQ(it->BodyBox[3], want[kind][1]);
    // Every box is centred on the cell: the body's centre is the picture's centre.
    EXPECT_EQ(it->PictureOffsetX + it->BodyBox[0] + it->BodyBox[2] / 2, 16);
    // BodyLeft and BodyRight are both inside the box, hence the + 1 for the width.
    EXPECT_EQ(it->BodyRight - it->BodyLeft + 1, want[kind][0]);
  }
  // A block character touches through a box as large as its own, once scaled.
  EXPECT_EQ(it->BodyBoxBase[2], 0);
  EXPECT_EQ(it->BodyBox[2], it->BoxWidth);
  // The 32-pixel cell times giantScale 2.
  EXPECT_EQ(it->BoxWidth, 64);
  EXPECT_EQ(it->ShotBox[3], 64);
}

}  // namespace

namespace {

// The auto-scroll's drift, by the character's scroll sync and the project's scroll-follow rule.
TEST(EnemyFlowPass, OnlyAScrollSyncedCharacterDriftsWithTheAutoScroll) {
  struct Case {
    int sync, followSwitch, flying;
    bool drifts;
  } cases[] = {{1, 0, 2, true}, {1, 0, 0, true}, {0, 0, 2, false}, {1, 1, 2, false}};
  // Drift needs scroll sync with the follow switch at 0. The flying value makes no difference to
  // it: the first two cases differ only there and both drift.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.sync << k.followSwitch << k.flying);
    SavedGlobals globals;
    globals.Keep(SystemData.scrollSwitch);
    // Keep comes before this write, and globals is local to the loop body, so each case gives the
    // old switch value back.
    SystemData.scrollSwitch = k.followSwitch;
    playtest::PlayHarness play;
    StageData& stage = play.Stage(80, 15);
    stage.autoScrollXOn = 1;
    stage.autoScrollXSpeed = 10;  // a pixel per frame
    play.Block(0, 10, 80, 1);
    play.Hero(2, 9);
    CharacterDefinition& c = play.Character(10, 9);
    c.scrollSync = static_cast<std::uint8_t>(k.sync);
    c.flying = static_cast<std::uint8_t>(k.flying);
    play.Start();
    EnemyChara& e = Only(play);
    const double x = e.X, camera = play.Scene().HorizontalCamera.Position;
    play.Frames(30);
    const double scrolled = play.Scene().HorizontalCamera.Position - camera;
    // Thirty frames at one pixel each. This is asserted first because a character that stands
    // still proves nothing unless the camera did scroll.
    ASSERT_NEAR(scrolled, 30, 1);
    if (k.drifts)
      EXPECT_NEAR(e.X - x, scrolled, 1);
    else
      EXPECT_EQ(e.X, x);
  }
}

// Edge codes of the moves: the map's side edge removes (4); a floater leaving the map's top or
// bottom is removed (8); a walker falling below the stage is killed (7).
TEST(EnemyMoves, EdgeCodes) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(2, 2);
  play.Character(8, 2);
  play.Start();
  EnemyChara& e = Only(play);
  // The stage ends before the map does. A walker is already killed at stageEnd, while a floater
  // there only gets code 5 and is removed at the map's bottom.
  const double stageEnd = play.Scene().VerticalCamera.StageEnd, mapBottom = play.Scene().VerticalCamera.OuterExtent;
  const double mapRight = play.Scene().HorizontalCamera.OuterExtent;
  const double w = e.BoxWidth, h = e.BoxHeight;
  struct Case {
    const char* what;
    int floating;
    double x, vx, y, vy;
    int wantX, wantY;
  } cases[] = {
      {"walker mid-stage", 0, 500, 1, 500, 1, 0, 0},
      {"past the map's left edge", 0, 2, -5, 500, 0, 4, 0},
      {"past the map's right edge", 1, mapRight - w - 1, 5, 500, 0, 4, 0},
      {"walker below the stage", 0, 500, 0, stageEnd - h + 1, 1, 0, 7},
      {"walker at the map's bottom", 0, 500, 0, mapBottom - h - 1, 5, 0, 7},
      {"walker at the map's top", 0, 500, 0, 2, -5, 0, 3},
      {"floater at the map's top", 1, 500, 0, 2, -5, 0, 8},
      {"floater at the map's bottom", 1, 500, 0, mapBottom - h - 1, 5, 0, 8},
      {"floater below the stage", 1, 500, 0, stageEnd - h + 1, 1, 0, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    e.Floating = k.floating;
    // With knockback and acceleration cleared, the case's own Vx and Vy are all that moves the
    // character. Values left by the previous case would shift it.
    e.KnockbackX = e.KnockbackY = e.Ax = e.Ay = 0;
    e.X = k.x, e.Vx = k.vx, e.Y = k.y, e.Vy = k.vy;
    EXPECT_EQ(e.MoveX(), k.wantX);
    EXPECT_EQ(e.MoveY(), k.wantY);
    // A move past the map's edge must not leave a negative position: X 2 with Vx -5 would land at
    // -3.
    EXPECT_GE(e.X, 0);
    EXPECT_GE(e.Y, 0);
  }
}

}  // namespace

namespace {

TEST(EnemyFlowPass, AVanishEndsThePassAtOnceAndTheCharacterLeavesSilently) {
  SavedGlobals globals;
  globals.Keep(GameProgress);
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Block(0, 10, 20, 1);
  play.Hero(2, 9);
  CharacterDefinition& c = play.Character(8, 9);
  // Two different amounts tell the causes apart: a score of 7 would mean that the second flow ran,
  // 500 that the vanish counted as a defeat.
  c.getsc = 500;
  CommandRecord vanish = Command(23);
  vanish.params[0] = 0;  // itself
  vanish.params[1] = 0;  // the vanish state
  vanish.params[2] = 1;
  FlowRecord first = Flow(0, vanish);
  first.flowId = 1;
  CommandRecord score = playtest::AddScoreCommand(7);
  // The same helper fills an item's commands in the defeat test; here the item flag and the kind
  // are changed before the command goes into a character's flow.
  score.itemFlag = 0;
  score.kind = 22;
  FlowRecord second = Flow(0, score);
  second.flowId = 2;
  c.flows.push_back(first);
  c.flows.push_back(second);
  play.Start();
  // Makes sure the character was there before the frames run, so that the empty list afterwards
  // means it left.
  ASSERT_EQ(play.Scene().CharaList.size(), 1u);
  GameProgress.score = 0;
  play.Frames(3);
  EXPECT_TRUE(play.Scene().CharaList.empty());
  EXPECT_EQ(GameProgress.score, 0) << "neither the later flow nor a defeat's score";
}

}  // namespace
