// The object and flow commands called on the characters of a played stage: stage clear, warp,
// set target, change graphic, change base anime set, run anime and the item flow change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "actors/chara_drawing.h"
#include "actors/target_search.h"
#include "support/flow_test_records.h"
#include "flows/flow_commands.h"
#include "flows/movement_commands.h"
#include "gfx/dd_device.h"
#include "support/play_harness.h"
#include "records/database.h"
#include "records/user_data.h"
#include "records/world_map.h"

namespace {

using namespace flowtest;

// Short lists are padded with zeros to nine values: what comes next (0 the series, 1 a numbered
// stage, 2 world clear), the stage number, a map cursor flag with x and y, then a placement flag
// with tile x, tile y and facing (0 left, 1 right, 2 as the hero faces). A test lists only the
// values up to the last one it needs.
CommandRecord StageClear(std::vector<int> params) {
  CommandRecord c = Command(kCommandStageClear);
  params.resize(9, 0);
  c.params = std::move(params);
  return c;
}

// The callback writes straight into the record's move, which Command has to have created for this
// kind. Fields the callback leaves out keep the values they got there.
CommandRecord Warp(const std::function<void(cEdMove&)>& set) {
  CommandRecord c = Command(kCommandWarp);
  set(*c.move);
  return c;
}

// The ten values, zero where left out: mode (0 hero, 1 itself, 2 nearest, 3 first), group, all
// groups, range (0 screen first, 1 everywhere, 2 screen only), skip itself, skip invincible 1,
// skip invincible 2, skip block characters, filter by cid, cid. {2, 1, 0, 0, 1} is thus the
// nearest in group 1 other than the searcher.
CommandRecord SetTarget(std::vector<int> params) {
  CommandRecord c = Command(kCommandSetTarget);
  params.resize(10, 0);
  c.params = std::move(params);
  return c;
}

// Looks at the tile in the definition, not at the present position, so a character is still found
// after a test has moved it. The result is null when no definition has that column.
EnemyChara* ByTile(PlayScene& scene, int tileX) {
  for (EnemyChara& c : scene.CharaList)
    if (c.Def.tileX == tileX) return &c;
  return nullptr;
}

// The refresh comes first because a warp changes X without any drawing in between, and ScreenLeft
// could still be that of the earlier place. The centre is relative to the screen, so two of them
// compare only under the same camera position.
double CentreXOf(CharaObject& c) {
  RefreshScreenRect(c);
  return c.ScreenLeft + (c.PictureWidth >> 1);
}
double CentreYOf(CharaObject& c) {
  RefreshScreenRect(c);
  return c.ScreenTop + (c.PictureHeight >> 1);
}

TEST(StageClearCommandTest, SetsTheNextStageTheMapCursorAndTheNextPlacement) {
  playtest::PlayHarness play;
  SavedGlobals globals;
  globals.Keep(WorldMap);
  WorldMap.width = 10;
  WorldMap.height = 8;
  play.Stage(20, 15);
  play.Block(0, 12, 20, 1);
  play.Hero(3, 11);
  play.Start();
  PlayScene& scene = play.Scene();
  HeroChara& hero = play.Hero();

  struct Case {
    const char* name;
    std::vector<int> params;
    int heroFacing;
    int nextStage, cursorX, cursorY, mapFacing, placed, placeX, placeY, placeFacing;
  } cases[] = {
      {"the next stage of the series", {0}, 1, 4, 1, 2, 3, 0, 0, 0, 0},
      {"a numbered stage", {1, 7}, 1, 7, 1, 2, 3, 0, 0, 0, 0},
      {"world clear", {2, 7}, 1, 0, 1, 2, 3, 0, 0, 0, 0},
      {"the cursor inside the map, the map hero faces down", {0, 0, 1, 4, 5}, 1, 4, 4, 5, 0, 0, 0, 0, 0},
      {"the cursor capped at the map", {0, 0, 1, 15, 20}, 1, 4, 9, 7, 0, 0, 0, 0, 0},
      {"a cursor below the map stays on it", {0, 0, 1, -3, -1}, 1, 4, 0, 0, 0, 0, 0, 0, 0},
      {"placed facing left", {0, 0, 0, 0, 0, 1, 6, 9, 0}, 1, 4, 1, 2, 3, 1, 6, 9, 0},
      {"placed facing right", {0, 0, 0, 0, 0, 1, 6, 9, 1}, 0, 4, 1, 2, 3, 1, 6, 9, 1},
      {"placed facing as the hero faces now", {0, 0, 0, 0, 0, 1, 2, 3, 2}, 1, 4, 1, 2, 3, 1, 2, 3, 1},
      {"placed facing as the hero faces now (left)", {0, 0, 0, 0, 0, 1, 2, 3, 2}, 0, 4, 1, 2, 3, 1, 2, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameProgress.stageNumber = 3;
    GameProgress.mapCursorX = 1, GameProgress.mapCursorY = 2, GameProgress.mapHeroFacing = 3;
    GameProgress.nextStartFlag = 1;  // a placement from before is cleared unless asked for again
    // No case expects -1, so a command that leaves the next stage unset fails. Stage 3 makes the
    // series go on to 4.
    scene.NextSeriesStage = -1;
    // The rows placed facing left or right use a hero facing the other way, so a command that
    // copied the hero's facing would fail them; code 2 is tested with both facings.
    hero.Facing = c.heroFacing;
    EXPECT_EQ(StageClearCommand(hero, StageClear(c.params)), 1);
    EXPECT_EQ(scene.NextSeriesStage, c.nextStage);
    EXPECT_EQ(GameProgress.mapCursorX, c.cursorX);
    EXPECT_EQ(GameProgress.mapCursorY, c.cursorY);
    EXPECT_EQ(GameProgress.mapHeroFacing, c.mapFacing);
    EXPECT_EQ(GameProgress.nextStartFlag, c.placed);
    if (c.placed) {
      EXPECT_EQ(GameProgress.nextStartX, c.placeX);
      EXPECT_EQ(GameProgress.nextStartY, c.placeY);
      EXPECT_EQ(GameProgress.nextStartFacing, c.placeFacing);
    }
  }
}

// A stage of 40 x 15 tiles with a floor on row 12, a wall on column 20 (rows 9 to 11), the hero
// at tile 3 and a walking character at tile 10, both standing on the floor.
class WarpCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    play_.Stage(40, 15);
    play_.Block(0, 12, 40, 1);
    play_.Block(20, 9, 1, 3);
    play_.Hero(3, 11);
    play_.Character(10, 11);
    play_.Start();
    play_.Frames(10);
  }
  EnemyChara& Walker() { return play_.Scene().CharaList.front(); }
  playtest::PlayHarness play_;
};

TEST_F(WarpCommandTest, MovesByMethodOrStaysWhereTheWarpWouldLeaveTheStageOrHitAWall) {
  const EnemyChara start = Walker();
  // Relative distances are in units of 16 pixels: 2 make 32, and a diagonal gives each axis 32 /
  // sqrt 2, about 22.6.
  const double h = 32 * HalfSqrt2;
  struct Case {
    const char* name;
    int facing;
    std::function<void(cEdMove&)> move;
    // Expected shift in pixels, 0 and 0 where the warp is refused. From tile 10, 40 units left end
    // at tile -10 and 20 units right end in the wall at column 20, so both are refused. In the
    // mirrored row 1 cell and 4 dots are 36, turned to -36 because the walker faces right.
    double dx, dy;
    int standsOnRow = -1;  // absolute cases: the stage row whose bottom edge the feet are on
  } cases[] = {
      {"right by 2 hbl", 0, [](cEdMove& m) { m.howGiven = 0, m.direction = 3, m.distance = 2; }, 32, 0},
      {"ahead while facing left", 0, [](cEdMove& m) { m.howGiven = 0, m.direction = 0, m.distance = 2; }, -32, 0},
      {"behind while facing right", 1, [](cEdMove& m) { m.howGiven = 0, m.direction = 1, m.distance = 2; }, -32, 0},
      {"up", 0, [](cEdMove& m) { m.howGiven = 0, m.direction = 6, m.distance = 2; }, 0, -32},
      {"up-right: both axes by d / sqrt 2", 0, [](cEdMove& m) { m.howGiven = 0, m.direction = 10, m.distance = 2; }, h,
       -h},
      {"out of the stage on the left", 0, [](cEdMove& m) { m.howGiven = 0, m.direction = 2, m.distance = 40; }, 0, 0},
      {"into the wall", 0, [](cEdMove& m) { m.howGiven = 0, m.direction = 3, m.distance = 20; }, 0, 0},
      {"relative, mirrored while facing right", 1,
       [](cEdMove& m) { m.howGiven = 2, m.coordinateKind = 0, m.targetXCells = 1, m.targetXDots = 4, m.mirrorX = 1; },
       -36, 0},
      {"relative, not mirrored", 1,
       [](cEdMove& m) { m.howGiven = 2, m.coordinateKind = 0, m.targetXCells = 1, m.targetXDots = 4, m.mirrorX = 0; },
       36, 0},
      {"relative, up a tile", 0,
       [](cEdMove& m) { m.howGiven = 2, m.coordinateKind = 0, m.targetYCells = -1, m.mirrorX = 0; }, 0, -32},
      {"absolute tile (5, 11)", 0,
       [](cEdMove& m) { m.howGiven = 2, m.coordinateKind = 1, m.targetXCells = 5, m.targetYCells = 11; }, -160, 0, 11},
      {"absolute tile plus dots", 0,
       [](cEdMove& m) {
         // Tile 5 is five columns left of the start at 10, so 5 * -32 plus 3 dots gives the
         // expected -157; row 10 is one row higher, hence -32.
         m.howGiven = 2, m.coordinateKind = 1, m.targetXCells = 5, m.targetYCells = 10, m.targetXDots = 3;
       },
       -157, -32, 10},
      {"absolute into the wall", 0,
       [](cEdMove& m) { m.howGiven = 2, m.coordinateKind = 1, m.targetXCells = 20, m.targetYCells = 10; }, 0, 0},
      {"an unknown method", 0, [](cEdMove& m) { m.howGiven = 5, m.direction = 3, m.distance = 2; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyChara& walker = Walker();
    walker = start;
    walker.Facing = c.facing;
    walker.Vy = 0.5;
    const double x = walker.X, y = walker.Y;
    EXPECT_EQ(WarpCommand(walker, Warp(c.move)), 0);
    EXPECT_NEAR(walker.X, x + c.dx, 1e-9);
    if (c.standsOnRow >= 0)
      EXPECT_EQ(walker.Bottom, (c.standsOnRow + 11) * 32 - 1);
    else
      EXPECT_NEAR(walker.Y, y + c.dy, 1e-9);
    EXPECT_NEAR(walker.Right - walker.X, start.Right - start.X, 1e-9);
    EXPECT_EQ(walker.LeftColumn, TileOf(walker.X));
    const bool moved = c.dx != 0 || c.dy != 0;
    EXPECT_EQ(walker.Vy, moved ? 0 : 0.5) << "a walking character stops falling after a warp";
  }
}

TEST_F(WarpCommandTest, AFloatingCharacterKeepsItsVerticalSpeed) {
  EnemyChara& walker = Walker();
  walker.Floating = 1;
  walker.Vy = 0.5;
  WarpCommand(walker, Warp([](cEdMove& m) { m.howGiven = 0, m.direction = 3, m.distance = 2; }));
  EXPECT_EQ(walker.Vy, 0.5);
}

TEST_F(WarpCommandTest, TheDistanceGrowsWithTheFormationAndTheInputDirectionIsTheActingFlows) {
  PlayScene& scene = play_.Scene();
  EnemyChara& walker = Walker();
  walker.Facing = 0;
  // The distance is formation index times step plus base: 2 * 1 + 1 = 3 units, or 48 pixels.
  walker.FormationIndex = 2;
  double x = walker.X;
  WarpCommand(walker, Warp([](cEdMove& m) { m.howGiven = 0, m.direction = 3, m.distance = 1, m.distanceStep = 1; }));
  EXPECT_EQ(walker.X, x + (2 * 1 + 1) * 16);

  walker.FormationIndex = 0;
  walker.Def.flows = {Flow(kTriggerOnlyByFlowOperation, {Command(kCommandWarp)})};
  InsertFlows(walker);
  walker.RunningFlows[0].InputDirection = 8;  // down-right held when the flow started
  const auto byInput = [](cEdMove& m) { m.howGiven = 0, m.direction = 12, m.distance = 2; };
  // Publishes the flow as the acting one. The same warp goes right here by the held 8, although
  // the walker faces left; after both pointers are cleared it goes left, because without an acting
  // flow the direction falls back to ahead.
  scene.CurrentChara = &walker;
  scene.CurrentRunningFlow = &walker.RunningFlows[0];
  x = walker.X;
  WarpCommand(walker, Warp(byInput));
  EXPECT_EQ(walker.X, x + 32) << "on the ground a diagonal input is its horizontal part";
  scene.CurrentChara = nullptr;
  scene.CurrentRunningFlow = nullptr;
  // From an item no direction is held: ahead.
  x = walker.X;
  WarpCommand(walker, Warp(byInput));
  EXPECT_EQ(walker.X, x - 32);
}

TEST_F(WarpCommandTest, FromTheTargetPutsTheCentreBesideItOrDoesNothingWithoutOne) {
  EnemyChara& walker = Walker();
  HeroChara& hero = play_.Hero();
  hero.Facing = 1;
  const auto ahead = [](cEdMove& m) { m.howGiven = 1, m.direction = 0, m.distance = 2; };

  walker.TargetSerial = kNoSerial;
  const double x = walker.X, y = walker.Y;
  EXPECT_EQ(WarpCommand(walker, Warp(ahead)), 0);
  EXPECT_EQ(walker.X, x);
  EXPECT_EQ(walker.Y, y);

  walker.TargetSerial = hero.Serial;
  // Facing left, the walker's own ahead would give 32 pixels to the left of the hero; the hero
  // faces right, so +32 is expected.
  walker.Facing = 0;  // the direction is the target's ahead, not its own
  WarpCommand(walker, Warp(ahead));
  EXPECT_DOUBLE_EQ(CentreXOf(walker), CentreXOf(hero) + 32);
  EXPECT_DOUBLE_EQ(CentreYOf(walker), CentreYOf(hero));
}

TEST_F(WarpCommandTest, ToScreenCoordinatesAnchorsThePictureForTheFrame) {
  EnemyChara& walker = Walker();
  const auto screen = [](cEdMove& m) {
    m.howGiven = 2, m.coordinateKind = 2, m.targetXCells = 2, m.targetXDots = 5, m.targetYCells = 3, m.mirrorX = 0;
  };
  // Cells of 32 plus dots give the point: 2 * 32 + 5 = 69 and 3 * 32 = 96. Among the warps tested
  // here only this coordinate kind returns 1. The first two flags mark the axes as anchored, the
  // next two hold the screen position.
  EXPECT_EQ(WarpCommand(walker, Warp(screen)), 1);
  RefreshScreenRect(walker);
  EXPECT_EQ(walker.ScreenLeft, 69);
  EXPECT_EQ(walker.ScreenTop, 96);
  EXPECT_EQ(walker.FrameMoveFlags[0], 1);
  EXPECT_EQ(walker.FrameMoveFlags[1], 1);
  EXPECT_EQ(walker.FrameMoveFlags[2], 69);
  EXPECT_EQ(walker.FrameMoveFlags[3], 96);

  // The camera moves on before the drawing: the picture stays where the warp put it.
  play_.Scene().HorizontalCamera.Position += 40;
  // Without the anchor the picture would be drawn 40 pixels further left, at 29 instead of 69,
  // because of the camera's travel.
  DrawChara(walker, &BackBuffer, 1);
  EXPECT_EQ(walker.ScreenLeft, 69);
  EXPECT_EQ(walker.ScreenRight, 69 + walker.PictureWidth - 1);
  EXPECT_EQ(walker.ScreenTop, 96);

  // A warp that fails leaves no anchor.
  EXPECT_EQ(WarpCommand(walker, Warp([](cEdMove& m) { m.howGiven = 0, m.direction = 2, m.distance = 99; })), 0);
  EXPECT_EQ(walker.FrameMoveFlags[0], 0);
  EXPECT_EQ(walker.FrameMoveFlags[1], 0);
}

TEST_F(WarpCommandTest, TheHerosCameraFollowsAWarpAndStaysForOneThatFails) {
  HeroChara& hero = play_.Hero();
  PlayScene& scene = play_.Scene();
  const double camera = scene.HorizontalCamera.Position;
  const double x = hero.X;
  // Column 3 + 17 tiles = the wall.
  WarpCommand(hero, Warp([](cEdMove& m) { m.howGiven = 0, m.direction = 3, m.distance = 34; }));
  EXPECT_EQ(hero.X, x);
  EXPECT_EQ(scene.HorizontalCamera.Position, camera);

  // 44 units are 22 tiles, from column 3 to column 25. The wall at column 20 lies between, but
  // only the place of arrival counts. 25 tiles are past a 640-pixel screen, so the camera has to
  // move to keep the hero in view.
  WarpCommand(hero, Warp([](cEdMove& m) { m.howGiven = 0, m.direction = 3, m.distance = 44; }));
  EXPECT_EQ(hero.X, x + 44 * 16);
  EXPECT_GT(scene.HorizontalCamera.Position, camera);
  EXPECT_LT(hero.X - scene.HorizontalCamera.Position, 640);
}

// Group 1: A (tile 7), B (12), the searcher S (10); group 2: C (11, cid 5); group 3: D (50, off
// screen). The hero (group 0) stands at tile 3.
class SetTargetCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    play_.Stage(60, 15);
    play_.Block(0, 12, 60, 1);
    play_.Hero(3, 11);
    play_.Character(7, 11);
    play_.Character(12, 11);
    play_.Character(11, 11).collisionGroup = 2;
    // The group is set through the returned definition, but the cid goes through back(), so it has
    // to be written before the next character is placed.
    CurrentStage.placedCharacters.back().cid = 5;
    play_.Character(50, 11).collisionGroup = 3;
    play_.Character(10, 11);
    play_.Start();
    play_.Frames(2);
    PlayScene& scene = play_.Scene();
    for (EnemyChara& c : scene.CharaList) c.Present = 1;  // as if each had appeared
  }
  int Serial(int tileX) {
    EnemyChara* c = ByTile(play_.Scene(), tileX);
    // A tile without a character gives -100, so a mistyped column shows as a failed comparison and
    // not as a null access.
    return c ? c->Serial : -100;
  }
  playtest::PlayHarness play_;
};

TEST_F(SetTargetCommandTest, ChoosesByModeGroupRangeAndFilters) {
  PlayScene& scene = play_.Scene();
  // From tile 10 the distances are 1 tile to C, 2 to B, 3 to A, 7 to the hero and 40 to D. That
  // makes B the nearest of group 1 once the searcher is skipped, and C the nearest of all.
  EnemyChara& searcher = *ByTile(scene, 10);
  const int hero = play_.Hero().Serial;
  struct Case {
    const char* name;
    std::vector<int> params;
    // kNoSerial means the searcher ends without a target, even if the case before gave it one. In
    // the cid byte row 256 + 5 = 261 keeps only its low byte, 5, and so finds C.
    int expected;
  } cases[] = {
      {"the hero", {0}, hero},
      {"itself", {1}, Serial(10)},
      {"nearest in group 1, itself skipped", {2, 1, 0, 0, 1}, Serial(12)},
      {"nearest in group 1 is itself", {2, 1, 0, 0, 0}, Serial(10)},
      {"nearest of all groups", {2, 0, 1, 0, 1}, Serial(11)},
      {"nobody of group 3 on screen: on screen only", {2, 3, 0, 2}, kNoSerial},
      {"nobody of group 3 on screen: the others then", {2, 3, 0, 0}, Serial(50)},
      {"group 3, the whole range", {2, 3, 0, 1}, Serial(50)},
      {"a group past the lists", {2, 9, 0, 1}, kNoSerial},
      {"by cid in group 2", {3, 2, 0, 0, 0, 0, 0, 0, 1, 5}, Serial(11)},
      {"by cid over all groups", {3, 0, 1, 0, 0, 0, 0, 0, 1, 5}, Serial(11)},
      {"by cid, none of it in group 1", {3, 1, 0, 0, 0, 0, 0, 0, 1, 5}, kNoSerial},
      {"the first of group 1", {3, 1, 0, 0, 1}, Serial(7)},
      {"the cid byte only", {3, 2, 0, 0, 0, 0, 0, 0, 1, 256 + 5}, Serial(11)},
      {"an unknown mode", {7}, kNoSerial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The searcher is not reset between cases, so each call also has to take its serial out of the
    // TargetedBy list of the target before.
    SetTargetCommand(searcher, SetTarget(c.params));
    EXPECT_EQ(searcher.TargetSerial, c.expected);
    // The searcher is listed by its target alone.
    for (CharaObject* other : {static_cast<CharaObject*>(&play_.Hero()), static_cast<CharaObject*>(&searcher)}) {
      const int listed =
          static_cast<int>(std::count(other->TargetedBy.begin(), other->TargetedBy.end(), searcher.Serial));
      EXPECT_EQ(listed, other->Serial == c.expected ? 1 : 0) << other->Serial;
    }
    for (EnemyChara& other : scene.CharaList) {
      const int listed =
          static_cast<int>(std::count(other.TargetedBy.begin(), other.TargetedBy.end(), searcher.Serial));
      EXPECT_EQ(listed, other.Serial == c.expected ? 1 : 0) << other.Serial;
    }
  }
}

TEST_F(SetTargetCommandTest, OverAllGroupsTheNearestOfTheGroupsWinsByDistanceAlone) {
  PlayScene& scene = play_.Scene();
  EnemyChara& searcher = *ByTile(scene, 10);
  EnemyChara& c = *ByTile(scene, 11);
  EnemyChara& d = *ByTile(scene, 50);
  d.Def.cid = 5;
  const double camera = static_cast<int>(scene.HorizontalCamera.Position);
  // The screen is 640 wide, so 600 is on it and 650 is not; D is 50 pixels away while C, near tile
  // 11, is much farther.
  searcher.X = camera + 600;
  searcher.OnMovedX();
  d.X = camera + 650;  // just off the screen, and nearer than C
  d.OnMovedX();
  // Same cid 5: C is group 2's nearest (on screen), D group 3's (nobody of it on screen).
  SetTargetCommand(searcher, SetTarget({2, 0, 1, 0, 1, 0, 0, 0, 1, 5}));
  // Screen preference is applied inside each group only: group 2 offers C, group 3 has nobody on
  // screen and offers D, and the nearer of the two wins.
  EXPECT_EQ(searcher.TargetSerial, d.Serial);
  // Within one group the range mode keeps its preference for the screen.
  c.Def.collisionGroup = 3;
  // The group lists are kept apart from Def.collisionGroup, so both have to be changed for C to
  // count as a member of group 3. It then wins by being on screen, although D is nearer.
  scene.CharaGroups[2].remove(&c);
  scene.CharaGroups[3].push_back(&c);
  SetTargetCommand(searcher, SetTarget({2, 3, 0, 0, 1, 0, 0, 0, 1, 5}));
  EXPECT_EQ(searcher.TargetSerial, c.Serial);
}

TEST_F(SetTargetCommandTest, TheSameTargetTwiceIsListedOnce) {
  EnemyChara& searcher = *ByTile(play_.Scene(), 10);
  SetTargetCommand(searcher, SetTarget({0}));
  SetTargetCommand(searcher, SetTarget({0}));
  const std::vector<int>& list = play_.Hero().TargetedBy;
  EXPECT_EQ(std::count(list.begin(), list.end(), searcher.Serial), 1);
}

TEST_F(SetTargetCommandTest, SkipsInvincibleAndBlockCharactersWhenAsked) {
  PlayScene& scene = play_.Scene();
  EnemyChara& searcher = *ByTile(scene, 10);
  // B at tile 12 is the nearest of group 1 without the searcher, so each filter that catches it
  // makes the choice fall back to A at 7. Both flags are written in every case, so none carries
  // over.
  EnemyChara& b = *ByTile(scene, 12);
  struct Case {
    const char* name;
    int invincible, block;
    std::vector<int> params;
    int expected;
  } cases[] = {
      {"invincible 1 skipped", 1, 0, {2, 1, 0, 0, 1, 1}, Serial(7)},
      {"invincible 1 not skipped", 1, 0, {2, 1, 0, 0, 1, 0}, Serial(12)},
      {"invincible 2 skipped", 2, 0, {2, 1, 0, 0, 1, 0, 1}, Serial(7)},
      {"invincible 2 with only state 1 skipped", 2, 0, {2, 1, 0, 0, 1, 1, 0}, Serial(12)},
      {"block characters skipped", 0, 1, {2, 1, 0, 0, 1, 0, 0, 1}, Serial(7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.Def.invincible = static_cast<std::uint8_t>(c.invincible);
    b.Def.blockCharacter = static_cast<std::uint8_t>(c.block);
    SetTargetCommand(searcher, SetTarget(c.params));
    EXPECT_EQ(searcher.TargetSerial, c.expected);
  }
}

class CharaStateCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    globals_.Keep(ProjectDatabase.AnimeSet);
    globals_.Keep(AnimeFrames);
    play_.Stage(20, 15);
    play_.Block(0, 12, 20, 1);
    play_.Hero(3, 11);
    play_.Character(10, 11);
    play_.Start();
  }
  EnemyChara& Chara() { return play_.Scene().CharaList.front(); }
  // Declared before play_ and so destroyed after it, which leaves the tests' animation data in
  // place until the stage is gone.
  SavedGlobals globals_;
  playtest::PlayHarness play_;
};

TEST_F(CharaStateCommandTest, ChangeGraphicSetsKindNumberAndColumnOfTheDefinitionCopy) {
  EnemyChara& c = Chara();
  const CharacterDefinition placed = CurrentStage.placedCharacters.back();
  struct Case {
    int kind, number, column;
    // The last row goes past the field widths: 260 keeps its low byte 4, 70000 - 65536 = 4464, and
    // -70000 + 65536 = -4464.
    int expectedKind, expectedNumber, expectedColumn;
  } cases[] = {{4, 2, 5, 4, 2, 5}, {0, 44, 0, 0, 44, 0}, {260, 70000, -70000, 4, 4464, -4464}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    CommandRecord command = Command(kCommandChangeGraphic);
    command.params = {k.kind, k.number, k.column};
    ChangeGraphicCommand(c, command);
    EXPECT_EQ(c.Def.graphicKind, k.expectedKind);
    EXPECT_EQ(c.Def.graphicNumber, k.expectedNumber);
    EXPECT_EQ(c.Def.graphicFrame, k.expectedColumn);
  }
  // The stage's own definition keeps what the editor wrote.
  EXPECT_EQ(CurrentStage.placedCharacters.back().graphicNumber, placed.graphicNumber);
}

TEST_F(CharaStateCommandTest, ChangeBaseAnimeSetBuildsTheSetsAnimations) {
  ProjectDatabase.AnimeSet.assign(2, AnimeSetRecord{});
  AnimeRecord stand;
  AnimeFrameRecord frame;
  frame.image = 9, frame.duration = 2;
  stand.frames = {frame};
  ProjectDatabase.AnimeSet[1].animations = {stand, stand};
  EnemyChara& c = Chara();
  CommandRecord command = Command(kCommandChangeBaseAnimeSet);
  command.params = {1};
  ChangeBaseAnimeSetCommand(c, command);
  EXPECT_EQ(c.CurrentAnimeSet, 1);
  ASSERT_EQ(c.Sequencer.Animations.size(), 2u);
  EXPECT_EQ(c.Sequencer.Animations[0][0].image, 9);
  // The record's duration of 2 comes out as 12 in the built sequence, six for each unit.
  EXPECT_EQ(c.Sequencer.Animations[0][0].duration, 12);

  // The same set again is no change: the running animation goes on.
  c.Sequencer.Tick = 5;
  ChangeBaseAnimeSetCommand(c, command);
  EXPECT_EQ(c.Sequencer.Tick, 5);
}

TEST_F(CharaStateCommandTest, RunAnimeStartsTheAnimationInFrontKeyedByTheActingFlow) {
  // List 0 shows image 7 and list 1 starts with image 3, so CurrentCharaImage tells which run is
  // in front. The closing row with the negative number is kept in the sequence, hence the size 3
  // for list 1.
  AnimeFrames = {{{7, 6, 0}, {-2, 0, 0}}, {{3, 2, 0}, {4, 2, 0}, {-4, 0, 0}}};
  PlayScene& scene = play_.Scene();
  EnemyChara& c = Chara();
  c.Def.flows = {Flow(kTriggerOnlyByFlowOperation, {Command(kCommandRunAnime)})};
  InsertFlows(c);
  c.RunningAnimes.clear();
  CommandRecord command = Command(kCommandRunAnime);
  command.params = {0};
  RunAnimeCommand(c, command);  // no flow of its own is published: an item's animation

  // With the flow published the run takes that flow's Serial; the run started before has -1. Runs
  // go in at the front, so the later one is the image seen.
  scene.CurrentChara = &c;
  scene.CurrentRunningFlow = &c.RunningFlows[0];
  command.params = {1};
  RunAnimeCommand(c, command);
  scene.CurrentChara = nullptr;
  scene.CurrentRunningFlow = nullptr;

  ASSERT_EQ(c.RunningAnimes.size(), 2u);
  // This reference is into RunningAnimes and must not be used after RemoveAnimeRuns below, which
  // removes that very entry.
  const RunningAnime& started = c.RunningAnimes.front();
  ASSERT_EQ(started.Sequencer.Animations.size(), 1u);
  EXPECT_EQ(started.Sequencer.Animations[0].size(), 3u);
  EXPECT_EQ(started.FlowSerial, c.RunningFlows[0].Serial);
  EXPECT_EQ(started.Priority, 0);
  EXPECT_EQ(started.FramesToPlay, 0);
  EXPECT_EQ(started.CommandTime, 0);
  EXPECT_EQ(started.Paused, 0);
  EXPECT_EQ(c.RunningAnimes.back().FlowSerial, -1);
  EXPECT_EQ(CurrentCharaImage(c, 1), 3);

  // Ending the flow's animations reaches this one and leaves the item's.
  RemoveAnimeRuns(c, c.RunningFlows[0].Serial);
  ASSERT_EQ(c.RunningAnimes.size(), 1u);
  EXPECT_EQ(CurrentCharaImage(c, 1), 7);
}

TEST_F(CharaStateCommandTest, RunAnimeWithABadIndexReportsAndStartsNothing) {
  ExpectReportLine("err V[5]");
  ExpectReportLine("err V[-1]");
  AnimeFrames = {{{7, 6, 0}, {-2, 0, 0}}};
  EnemyChara& c = Chara();
  c.RunningAnimes.clear();
  CommandRecord command = Command(kCommandRunAnime);
  for (int bad : {5, -1}) {
    command.params = {bad};
    RunAnimeCommand(c, command);
    EXPECT_TRUE(c.RunningAnimes.empty()) << bad;
  }
  AnimeFrames.clear();
  RunAnimeCommand(c, command);
  EXPECT_TRUE(c.RunningAnimes.empty());
  EXPECT_EQ(ObservedCloseRequests(), 0);
}

// Flows are told apart by id and command count.
FlowRecord Marked(int id, int commands) {
  return Flow(kTriggerOnlyByFlowOperation, std::vector<CommandRecord>(static_cast<std::size_t>(commands), Command(1)),
              id);
}

// Modes are 0 add, 1 replace and 2 remove; id 0 with replace or remove means every flow. The flow
// carried along is {7, 5}, an id and count that no other flow in these tests uses.
CommandRecord ChangeFlows(int mode, int id) {
  CommandRecord c;
  c.itemFlag = 1;
  c.kind = 1;
  c.Normalize();
  c.params = {mode, id};
  c.flows = {Marked(7, 5)};
  return c;
}

std::vector<std::pair<int, int>> FlowsOf(const CharaObject& c) {
  std::vector<std::pair<int, int>> out;
  for (const FlowRecord& f : c.Def.flows) out.emplace_back(f.flowId, static_cast<int>(f.commands.size()));
  return out;
}

TEST_F(CharaStateCommandTest, ChangeFlowAddsReplacesAndRemovesByFlowId) {
  using Flows = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    int mode, id;
    Flows expected;
  } cases[] = {
      {"add", 0, 0, {{1, 1}, {2, 2}, {1, 3}, {3, 4}, {7, 5}}},
      {"replace: the new flows take the first removed place", 1, 1, {{7, 5}, {2, 2}, {3, 4}}},
      {"replace the last", 1, 3, {{1, 1}, {2, 2}, {1, 3}, {7, 5}}},
      {"replace an id no flow has: appended", 1, 9, {{1, 1}, {2, 2}, {1, 3}, {3, 4}, {7, 5}}},
      {"replace every flow (and every animation)", 1, 0, {{7, 5}}},
      {"remove", 2, 1, {{2, 2}, {3, 4}}},
      {"remove every flow and every animation", 2, 0, {}},
      {"an unknown mode", 3, 1, {{1, 1}, {2, 2}, {1, 3}, {3, 4}}},
  };
  EnemyChara& c = Chara();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Id 1 occurs twice, so replacing it takes out both {1, 1} and {1, 3} and puts {7, 5} where
    // the first was, ahead of {2, 2}.
    c.Def.flows = {Marked(1, 1), Marked(2, 2), Marked(1, 3), Marked(3, 4)};
    InsertFlows(c);
    c.RunningAnimes.emplace_back();
    c.RunningAnimes.back().FlowSerial = 1000;  // an item's animation: only removing every flow ends it
    ChangeFlowCommand(c, ChangeFlows(k.mode, k.id), 0);
    EXPECT_EQ(FlowsOf(c), k.expected);
    // The running flows have to stay in step with the definition, because FlowIndex points from
    // one to the other. The size is asserted first, as the loop indexes Def.flows by the same i.
    ASSERT_EQ(c.RunningFlows.size(), c.Def.flows.size());
    for (std::size_t i = 0; i < c.RunningFlows.size(); ++i) {
      EXPECT_EQ(c.RunningFlows[i].FlowIndex, static_cast<int>(i));
      EXPECT_EQ(c.RunningFlows[i].Commands.size(), c.Def.flows[i].commands.size());
    }
    EXPECT_EQ(c.RunningAnimes.empty(), (k.mode == 1 || k.mode == 2) && k.id == 0);
    c.RunningAnimes.clear();
  }
}

TEST_F(CharaStateCommandTest, ChangeFlowWaitsWhileTheHerosOwnFlowsRun) {
  PlayScene& scene = play_.Scene();
  HeroChara& hero = play_.Hero();
  hero.Def.flows = {Marked(1, 1)};
  InsertFlows(hero);
  hero.PendingFlowChanges.clear();

  // While CurrentChara is the hero, its flow list must not change under the running pass, so a
  // call with the last argument 0 goes to PendingFlowChanges instead.
  scene.CurrentChara = &hero;
  ChangeFlowCommand(hero, ChangeFlows(0, 0), 0);
  EXPECT_EQ(FlowsOf(hero).size(), 1u);
  ASSERT_EQ(hero.PendingFlowChanges.size(), 1u);

  // Another character changes at once, even while the hero's flows run.
  EnemyChara& other = Chara();
  other.Def.flows.clear();
  InsertFlows(other);
  ChangeFlowCommand(other, ChangeFlows(0, 0), 0);
  EXPECT_EQ(FlowsOf(other).size(), 1u);

  // The hero's flow pass applies its queue with the flag set.
  ChangeFlowCommand(hero, hero.PendingFlowChanges[0], 1);
  // Cleared only now: the change above was applied while CurrentChara was still the hero, so it
  // was the 1 as last argument that let it through.
  scene.CurrentChara = nullptr;
  EXPECT_EQ(FlowsOf(hero), (std::vector<std::pair<int, int>>{{1, 1}, {7, 5}}));
}

}  // namespace
