// Map collision: side resolutions and their pushes, block kinds for player- and computer-operated
// objects, exception groups, appearance conditions of blocks, the foot probes, the block under
// the hero and the deletion areas.
#include <gtest/gtest.h>

#include "play/map_collision.h"
#include "support/play_harness.h"
#include "records/system_data.h"
#include "support/param_names.h"

namespace {

// A running 20 x 15 stage with one character to move around by hand; blocks are put straight
// into the map by map tile.
class MapCollision : public ::testing::Test {
 protected:
  // The mover is fetched only after Start, and the pointer leads into the scene's own CharaList,
  // so it is usable only while that element stays in the list.
  void SetUp() override {
    play_.Stage(20, 15);
    play_.Hero(15, 2);
    play_.Character(2, 2);
    play_.Start();
    mover_ = &play_.Scene().CharaList.front();
  }
  // Column c and row r cover the pixels 32c..32c + 31 and 32r..32r + 31, so Put(3, 20) fills
  // 96..127 by 640..671. Only Chip and HitKind are written; through the returned reference a test
  // sets further fields in the map itself.
  MapBlock& Put(int column, int row, int hitKind = 1) {
    MapBlock& b = play_.Scene().MutableBlockAt(play_.Scene().CellOf(column, row));
    b.Chip = 1;
    b.HitKind = static_cast<std::int8_t>(hitKind);
    return b;
  }
  // Puts the mover's box at (x, y) with the given size.
  void Box(CharaObject& o, double x, double y, int w = 16, int h = 24) {
    o.X = x;
    o.Y = y;
    // The base size follows the current size, so a test that needs an enlarged object must
    // overwrite BaseBoxHeight after calling Box.
    o.BoxWidth = o.BaseBoxWidth = w;
    o.BoxHeight = o.BaseBoxHeight = h;
    // Right and Bottom are the last pixels inside the box: y 700 with height 24 gives a Bottom of
    // 723.
    o.Right = x + w - 1;
    o.Bottom = y + h - 1;
    // Speed and contacts from an earlier step are wiped here, so a test sets Vx or Vy after Box,
    // not before.
    o.Vx = o.Vy = 0;
    o.ClearBlockContacts();
  }

  playtest::PlayHarness play_;
  EnemyChara* mover_ = nullptr;
};

// The wall in column 3 ends at pixel 127, so a left edge at 100.5 goes to 128 plus its old
// fraction. In the second half the right edge starts at 140.3 inside column 4, which begins at
// 128, and ends on 127.3.
TEST_F(MapCollision, StoppingContactsKeepTheFraction) {
  Put(3, 20);
  Box(*mover_, 100.5, 640);
  EXPECT_EQ(CollideLeft(*mover_), 0);
  EXPECT_DOUBLE_EQ(mover_->X, 128.5);
  EXPECT_EQ(mover_->ContactLeft, 1);
  EXPECT_EQ(mover_->LastWallSide, 0);

  Put(4, 22);
  Box(*mover_, 140.3 - 15, 704);
  EXPECT_EQ(CollideRight(*mover_), 0);
  // 140.3 has no exact binary form, so this needs a tolerance, while the .5 above can be compared
  // exactly.
  EXPECT_NEAR(mover_->Right, 127.3, 1e-9);
  EXPECT_EQ(mover_->ContactRight, 1);
  EXPECT_EQ(mover_->LastWallSide, 1);
}

// The result is what CollideMapX returns: 2 when the contact kills, otherwise 0. A kill leaves the
// box where it was, so its wantX is 100.5, just as for a block that is passed.
struct KindCase {
  const char* what;
  int hitKind;
  int exception;
  int operatedBy;
  int moveMode;  // SetMoveMode: 0 walking, 1 floating through the map, 2 floating, 3 floating and contact kills
  int result;
  double wantX;  // 128.5 pushed right out of the wall, 80.5 pushed left, 100.5 not moved
};

// WithParamInterface adds only the parameter support; TestWithParam would bring in a second
// ::testing::Test base beside the one from MapCollision.
class BlockKinds : public MapCollision, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BlockKinds, DecideStopKillOrPass) {
  const KindCase& c = GetParam();
  MapBlock& wall = Put(3, 20, c.hitKind);
  // The block lets an object through when this group equals the object's CollisionClass, set to 1
  // below: group 1 passes and group 3 stops.
  wall.ExceptionGroup = static_cast<std::int8_t>(c.exception);
  mover_->OperatedBy = c.operatedBy;
  mover_->CollisionClass = 1;
  mover_->SetMoveMode(c.moveMode);
  Box(*mover_, 100.5, 640);
  // The box lies inside the wall's tile: the side resolved first pushes it out.
  EXPECT_EQ(CollideMapX(*mover_), c.result) << c.what;
  // The tile spans 96..127 and the box 100.5..115.5. With the left side first, X becomes 128.5;
  // with the right side first, Right goes to 95.5 and X to 80.5.
  EXPECT_DOUBLE_EQ(mover_->X, c.wantX) << c.what;
  // A push to the right means the left side touched, and the other way round. Rows that leave X at
  // 100.5 expect neither contact, kills included.
  EXPECT_EQ(mover_->ContactLeft, c.wantX == 128.5 ? 1 : 0) << c.what;
  EXPECT_EQ(mover_->ContactRight, c.wantX == 80.5 ? 1 : 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockKinds,
                         ::testing::Values(KindCase{"solid, computer", 1, -1, 1, 0, 0, 128.5},
                                           KindCase{"solid, player", 1, -1, 0, 0, 0, 128.5},
                                           KindCase{"deadly, player", 2, -1, 0, 0, 2, 100.5},
                                           KindCase{"deadly, computer", 2, -1, 1, 0, 0, 128.5},
                                           KindCase{"exception group passes", 1, 1, 1, 0, 0, 100.5},
                                           KindCase{"other exception group stops", 1, 3, 1, 0, 0, 128.5},
                                           KindCase{"passable", 0, -1, 1, 0, 0, 100.5},
                                           KindCase{"unknown kind is empty", 5, -1, 0, 0, 0, 100.5},
                                           KindCase{"floating through the map", 1, -1, 1, 1, 0, 100.5},
                                           KindCase{"floating, fixed order: right side first", 1, -1, 1, 2, 0, 80.5},
                                           KindCase{"floating, contact kills", 1, -1, 1, 3, 2, 100.5}),
                         NameOfWhat{});

TEST_F(MapCollision, MovingRightResolvesTheRightSideFirst) {
  Put(3, 20);
  Put(5, 20);
  // A box reaching into both walls: the side resolved last is the one the box keeps touching.
  for (double vx : {1.0, 0.0, -1.0}) {
    // The box spans 120..159, between a wall ending at 127 and one starting at 160. Pushed out of
    // the left wall it spans 128..167 and reaches into the right one, so with the left side first
    // the right side touches last and LastWallSide ends as 1. With the right side first, the left
    // touch comes last and leaves 0. Zero speed is resolved like movement to the left.
    Box(*mover_, 120, 640, 40);
    mover_->Vx = vx;
    CollideMapX(*mover_);
    EXPECT_EQ(mover_->LastWallSide, vx > 0 ? 0 : 1) << "vx " << vx;
  }
}

TEST_F(MapCollision, LandingOnTheTileTopAndTheRisingRule) {
  Put(4, 22);
  SavedGlobals g;
  for (int landWhileRising : {0, 1}) {
    g.Set(SystemData.mapCollisionSwitch, landWhileRising);
    Box(*mover_, 130, 700);  // bottom 723, inside row 22 (704..735)
    // A negative Vy is upward. A rising object whose bottom is already inside the tile is caught
    // only when the switch is 1; the return value is 0 either way.
    mover_->Vy = -2;
    EXPECT_EQ(CollideBottom(*mover_), 0);
    EXPECT_EQ(mover_->ContactBottom, landWhileRising) << "switch " << landWhileRising;
  }
  Box(*mover_, 130, 700);
  mover_->Vy = 3;
  // The tile starts at 704, so landing moves Bottom from 723 to 703; it also stops the fall and
  // records the cell landed on.
  CollideMapY(*mover_);
  EXPECT_EQ(mover_->ContactBottom, 1);
  EXPECT_DOUBLE_EQ(mover_->Bottom, 703) << "the bottom on the last pixel row above the tile";
  EXPECT_EQ(mover_->Vy, 0);
  EXPECT_EQ(mover_->LandedCell, play_.Scene().CellOf(4, 22));
}

// What HitKind 2 does depends on who operates the object: for OperatedBy 0 the vertical pass
// returns 2, the same kill result as sideways, and for 1 the block acts as an ordinary floor.
TEST_F(MapCollision, ADeadlyFloorKillsThePlayerAndCarriesTheComputer) {
  Put(4, 22, 2);
  Box(*mover_, 130, 700);
  mover_->Vy = 3;
  mover_->OperatedBy = 0;
  EXPECT_EQ(CollideMapY(*mover_), 2);
  Box(*mover_, 130, 700);
  mover_->Vy = 3;
  mover_->OperatedBy = 1;
  EXPECT_EQ(CollideMapY(*mover_), 0);
  EXPECT_EQ(mover_->ContactBottom, 1);
}

TEST_F(MapCollision, AirStepsMakeTheObjectAirborneAfterEightFrames) {
  // Box restores position and speed on each pass but leaves the airborne state alone, which is why
  // the steps add up: steps 1 to 7 still expect 0 and step 8 gives 1.
  for (int steps = 1; steps <= 8; ++steps) {
    Box(*mover_, 130, 400);
    mover_->Vy = 1;
    CollideMapY(*mover_);
    EXPECT_EQ(mover_->MapAirborne, steps == 8 ? 1 : 0) << steps;
  }
}

TEST_F(MapCollision, BlockConditionsAndTheirLatch) {
  MapBlock& b = Put(3, 20);
  ConditionRecord c;
  c.kind = 2;  // stage variable [4] == 1
  c.variableNumber = 4;
  c.constant = 1;
  c.comparison = 0;
  b.Conditions.list.push_back(c);
  // Pushing into the list does not touch this flag, so it is set by hand.
  b.HasConditions = 1;
  PlayScene& s = play_.Scene();
  EXPECT_EQ(BlockHitKindFor(b, 1), 0) << "a block whose conditions fail is empty";
  s.StageVariables[4] = 1;
  EXPECT_EQ(BlockHitKindFor(b, 1), 1);
  s.StageVariables[4] = 0;
  EXPECT_EQ(BlockHitKindFor(b, 1), 0) << "no latch";
  b.Conditions.latch = 1;
  s.StageVariables[4] = 1;
  // This call is more than a check: the latch is taken during an evaluation that holds, so one has
  // to happen while the variable is 1 for the next expectation to work.
  EXPECT_EQ(BlockHitKindFor(b, 1), 1);
  s.StageVariables[4] = 0;
  EXPECT_EQ(BlockHitKindFor(b, 1), 1) << "latched once held";
  b.Conditions.mode = 2;
  // Met is cleared so that the success latched above cannot answer for the new mode.
  b.Met = 0;
  EXPECT_EQ(BlockHitKindFor(b, 1), 0) << "an unknown mode never holds";
}

// Mode 0 needs every condition and mode 1 at least one, so an empty list holds in mode 0 and fails
// in mode 1. Mode 3 fails even with a condition that holds. Stage variables need no object, hence
// the null pointers.
TEST_F(MapCollision, ConditionListModes) {
  ConditionRecord yes, no;
  yes.kind = 2;
  yes.comparison = 0;  // stage variable [0] == 0
  no.kind = 2;
  no.comparison = 1;  // stage variable [0] != 0
  EXPECT_TRUE(EvaluateConditionList({}, 0, nullptr));
  EXPECT_FALSE(EvaluateConditionList({}, 1, nullptr));
  EXPECT_FALSE(EvaluateConditionList({yes, no}, 0, nullptr));
  EXPECT_TRUE(EvaluateConditionList({no, yes}, 1, nullptr));
  EXPECT_FALSE(EvaluateConditionList({yes}, 3, nullptr));
  ConditionRecord none;
  none.kind = 9;
  EXPECT_FALSE(EvaluateCondition(none, nullptr));
}

TEST_F(MapCollision, AVariableIndexOutOfRangeIsReportedAndReadsAsZero) {
  // The expected line has to be announced before the evaluation that reports it.
  ExpectReportLine("err V[300]");
  ConditionRecord c;
  c.kind = 2;
  c.variableNumber = 300;
  c.comparison = 0;
  EXPECT_TRUE(EvaluateCondition(c, nullptr)) << "a blank variable is compared";
  EXPECT_EQ(ObservedCloseRequests(), 0);
}

// The bottom row, 713, lies in row 22. In the first box the points are 19, 1 and 20 pixels from
// the middle, so column 5 wins although the left point also stands on a block. In the second box
// both points that find a block are in column 4.
TEST_F(MapCollision, TheFeetProbeTakesTheCellNearestTheMiddle) {
  Put(4, 22);
  Put(5, 22);
  // Three points (left, left + 20, right) on the bottom row; columns 4 = 128..159, 5 = 160..191.
  Box(*mover_, 140, 690, 40);  // points 140, 160, 179; middle 159: the point at 160 is nearest
  mover_->GiantScale = 1;
  EXPECT_EQ(StrongestTileUnderFeet(*mover_), play_.Scene().CellOf(5, 22));
  Box(*mover_, 110, 690, 40);  // points 110 (empty), 130, 149; middle 129
  EXPECT_EQ(StrongestTileUnderFeet(*mover_), play_.Scene().CellOf(4, 22));
}

TEST_F(MapCollision, AFeetProbeWithAScaleBelowOneProbesAsNormalSize) {
  Put(4, 22);
  Box(*mover_, 130, 690);
  mover_->GiantScale = 1;
  const int normal = StrongestTileUnderFeet(*mover_);
  for (int scale : {0, -1, -5}) {
    mover_->GiantScale = scale;
    EXPECT_EQ(StrongestTileUnderFeet(*mover_), normal) << scale;
  }
  mover_->GiantScale = -1;
  // The line from 130 to 145 at y 713 lies inside the block's tile, so the 0 comes from the scale
  // and not from an empty place.
  EXPECT_EQ(StrongestTileAlongEdge(*mover_, 130, 713, 145, 713), 0) << "the edge probe gives cell 0 then";
}

TEST_F(MapCollision, AScaleTwoEdgeProbesThreePointsBaseSizeApart) {
  Put(3, 22);  // row 22: map pixels 704..735
  Box(*mover_, 100, 681, 16, 48);
  // Box has just made the base height 48. With 24 the probe points are 23 pixels apart, the base
  // height less one: 681, 704, 727.
  mover_->BaseBoxHeight = 24;
  mover_->GiantScale = 2;
  // Points at y 681, 704 and 727: the second and third lie in the block's row.
  EXPECT_EQ(StrongestTileAlongEdge(*mover_, 100, 681, 100, 728), play_.Scene().CellOf(3, 22));
  // At scale 1 the same 48-pixel box gets only two points. 680 is in row 21 (672..703), and the
  // end coordinate 704, which is in the block's row, is not itself probed.
  mover_->GiantScale = 1;
  Box(*mover_, 100, 657, 16, 48);
  mover_->BaseBoxHeight = 24;
  // Points at 657 and 680 only: the block below them is not seen.
  EXPECT_NE(StrongestTileAlongEdge(*mover_, 100, 657, 100, 704), play_.Scene().CellOf(3, 22));
}

TEST_F(MapCollision, DeletionAreasAndTheMapBorder) {
  StageSettingGroup& area = CurrentStage.groups[0];
  area.Set(0, 0, 0, 0, 0, 0, 0, 0);
  Box(*mover_, 0, 500);
  mover_->OnScreen = 0;
  EXPECT_TRUE(IsOutsideArea(*mover_, 0)) << "touching the map's left border";
  mover_->OnScreen = 1;
  EXPECT_FALSE(IsOutsideArea(*mover_, 0)) << "never while on screen";
  mover_->OnScreen = 0;
  // X is 1264, so Right is 1279, the last of the map's 40 * 32 = 1280 pixels.
  Box(*mover_, 40 * 32 - 16, 500);
  EXPECT_TRUE(IsOutsideArea(*mover_, 0)) << "right edge at the map's last pixel";
  Box(*mover_, 600, 500);
  EXPECT_FALSE(IsOutsideArea(*mover_, 0));
}

// The variable is the left side and the condition's constant the right, whichever variable it is.
TEST_F(MapCollision, VariableConditionsCompareTheVariableWithTheConstant) {
  struct Case {
    int v;
    int op;
    int c;
    bool holds;
  };
  // The operators are 0 equal, 1 not equal, 2 at least, 3 at most, 4 greater, 5 less, 6 divisible
  // by the constant and 7 not divisible; the unknown 8 never holds. The order of the division
  // matters: 8 op 6 with 4 holds, but 4 op 6 with 8 does not. A zero constant must not be divided
  // by: 6 then holds and 7 fails.
  const Case cases[] = {{3, 0, 3, true},   {3, 1, 3, false}, {3, 2, 3, true},  {2, 2, 3, false}, {3, 3, 3, true},
                        {4, 4, 3, true},   {3, 4, 3, false}, {2, 5, 3, true},  {5, 6, 0, true},  {-6, 6, 3, true},
                        {7, 6, 3, false},  {5, 7, 0, false}, {7, 7, 3, true},  {-6, 7, 3, false}, {1, 8, 1, false},
                        {6, 6, 4, false},  {4, 6, 8, false}, {8, 6, 4, true}};
  constexpr int kVariable = 3;
  for (int kind = 1; kind <= 3; ++kind) {
    for (const Case& c : cases) {
      // Kind 1 reads the game's variables, kind 2 the stage's and kind 3 the object's. The other
      // two stores are set to 0 so that reading the wrong one shows: 3 op 0 with 3 would become 0
      // == 3.
      GameProgress.variables.at(kVariable) = kind == 1 ? c.v : 0;
      play_.Scene().StageVariables.at(kVariable) = kind == 2 ? c.v : 0;
      mover_->Variables.at(kVariable) = kind == 3 ? c.v : 0;
      ConditionRecord condition;
      condition.kind = static_cast<std::int8_t>(kind);
      condition.variableNumber = kVariable;
      condition.comparison = static_cast<std::int8_t>(c.op);
      condition.constant = c.c;
      EXPECT_EQ(EvaluateCondition(condition, mover_), c.holds)
          << "kind " << kind << ": " << c.v << " op " << c.op << " " << c.c;
    }
  }
}

// ---- the block under the hero ----

class FootBlocks : public MapCollision {
 protected:
  // Puts the hero on the block by writing FootCell directly, with no landing needed, and clears
  // the timer so that the effect starts afresh. Each call reuses the same tile and overwrites the
  // last kind; the hero's speeds are left as they are.
  MapBlock& Floor(int kind, int value) {
    MapBlock& b = Put(20, 20);
    b.FootEffectKind = static_cast<std::int8_t>(kind);
    b.FootEffectValue = value;
    HeroChara& hero = play_.Hero();
    hero.FootCell = play_.Scene().CellOf(20, 20);
    hero.FootEffectTimer = 0;
    hero.Floating = 0;
    return b;
  }
};

TEST_F(FootBlocks, AJumpBlockReadsTheLowByteOfItsValue) {
  HeroChara& hero = play_.Hero();
  Floor(1, 3);
  ApplyFootBlockEffect(hero);
  const double three = hero.Vy;
  EXPECT_DOUBLE_EQ(three, hero.JumpSpeedForHeight(3));
  EXPECT_LT(three, 0);
  EXPECT_EQ(hero.JumpStarted, 1);
  // 259 is 256 + 3, so its low byte is 3 and the jump must match the one above.
  Floor(1, 259);
  ApplyFootBlockEffect(hero);
  EXPECT_DOUBLE_EQ(hero.Vy, three);
}

// Kind 5 takes its value in tenths of a pixel, so 20 adds 2.0. Kind 3 takes a percentage of the
// current speed, so 50 turns a Vx of 4 into 2.0.
TEST_F(FootBlocks, PushAndSpeedBlocksLastOneFrame) {
  HeroChara& hero = play_.Hero();
  Floor(5, 20);  // push right by 2 pixels a frame
  hero.Vx = 0;
  hero.Vy = 0;
  ApplyFootBlockEffect(hero);
  EXPECT_DOUBLE_EQ(hero.Vx, 2.0);
  EXPECT_EQ(hero.FootEffectTimer, 0) << "one sub-step per frame at level 1";
  EXPECT_DOUBLE_EQ(hero.Vy, 1.0) << "pressed onto the block to find it again";
  Floor(3, 50);
  hero.Vx = 4;
  ApplyFootBlockEffect(hero);
  EXPECT_DOUBLE_EQ(hero.Vx, 2.0);
  Floor(2, 0);
  ApplyFootBlockEffect(hero);
  EXPECT_EQ(hero.JumpForbidden, 1);
  Floor(0, 0);
  ApplyFootBlockEffect(hero);
  EXPECT_EQ(hero.JumpForbidden, 0) << "another block lifts the ban";
}

}  // namespace

namespace {

TEST(ScreenEdges, OnlyWhileTheCameraScrollsByItselfOrTheHeroFloats) {
  playtest::PlayHarness play;
  play.Stage(60, 30);
  play.Block(0, 20, 60, 1);
  play.Hero(20, 18);
  play.Start();
  PlayScene& s = play.Scene();
  HeroChara& hero = play.Hero();
  const double camera = s.HorizontalCamera.Position;
  hero.X = camera - 40;
  // X is written directly, so the matching right edge has to be worked out here too.
  hero.Right = hero.X + hero.BoxWidth - 1;
  ClampToScreenX(hero);
  EXPECT_EQ(hero.ContactLeft, 0) << "a walking hero on a camera that follows it";
  s.HorizontalCamera.AutoScroll = 1;
  ClampToScreenX(hero);
  EXPECT_EQ(hero.ContactLeft, 1);
  EXPECT_DOUBLE_EQ(hero.X, camera) << "sits at the scroll position";
  hero.ClearBlockContacts();
  hero.X = camera + 700;
  ClampToScreenX(hero);
  EXPECT_EQ(hero.ContactRight, 1);
  // A hero 16 pixels wide would stop at camera + 623, with its last pixel at camera + 638.
  EXPECT_DOUBLE_EQ(hero.X, camera + 640 - hero.BoxWidth - 1);

  s.VerticalCamera.AutoScroll = 1;
  // The view is 480 pixels high, so the hero's top is 10 pixels above its lower edge and the box
  // hangs out below.
  hero.Y = s.VerticalCamera.Position + 470;
  hero.Bottom = hero.Y + hero.BoxHeight - 1;
  EXPECT_EQ(ClampToScreenY(hero), 2) << "a walking hero fell out at the bottom";
  EXPECT_EQ(hero.ContactBottom, 1);
  // The position is set again because the clamp above may have moved the hero.
  hero.Y = s.VerticalCamera.Position + 470;
  hero.Floating = 1;
  EXPECT_EQ(ClampToScreenY(hero), 0) << "a floating one is only held at the edge";
}

}  // namespace
