// Stage set-up: the run-time map with its margin, cameras and scroll limits, the hit schedule,
// spawning, block changes and the set-up trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actors/object_links.h"
#include "play/map_collision.h"
#include "play/play_random.h"
#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/system_data.h"
#include "runtime/report_log.h"
#include "support/param_names.h"

namespace {

// Runs stage set-up through a harness and checks the scene it leaves: map cells, camera limits,
// hit schedule, object lists and serials. The harness tests describe the stage and its hero first
// and call Start afterwards, because Start builds the run-time state from those settings. Stage
// tile (x, y) becomes map cell (x + 10, y + 10), and a cell is 32 pixels wide, which explains most
// of the expected numbers. The table tests call the scroll and schedule code directly on a bare
// object. The later tests go on with a started scene to change blocks and summon characters and
// items.
TEST(StageSetUp, MapHasATenTileMarginAndPowerOfTwoRows) {
  playtest::PlayHarness play;
  play.Stage(100, 15);
  play.Hero(5, 5);
  play.Block(0, 0);
  play.Block(99, 14);
  play.Start();
  PlayScene& s = play.Scene();
  EXPECT_EQ(s.HorizontalCamera.Cells, 120);
  // Only the row length is rounded up to a power of two: 100 + 20 = 120 cells become 128, so a
  // cell's index is (row << 7) + column. The number of rows stays 15 + 20 = 35, which gives 128 *
  // 35 = 4480 cells, including 8 unused ones at the end of each row.
  EXPECT_EQ(s.HorizontalCamera.RowStride, 128);
  EXPECT_EQ(s.HorizontalCamera.RowShift, 7);
  EXPECT_EQ(s.VerticalCamera.Cells, 35);
  EXPECT_EQ(s.VerticalCamera.RowStride, 35);
  EXPECT_EQ(s.MapBlocks.size(), 4480u);
  EXPECT_EQ(s.HorizontalCamera.StageStart, 320);
  // The end is exclusive: ten margin cells plus 100 stage cells put it at 110 * 32 = 3520, the
  // first pixel after the last stage tile.
  EXPECT_EQ(s.HorizontalCamera.StageEnd, 110 * 32);
  EXPECT_EQ(s.VerticalCamera.StageEnd, 25 * 32);
  EXPECT_NE(s.MapBlocks[1290].Chip, 0) << "placed block (0, 0) is cell (10 << 7) + 10";
  EXPECT_NE(s.MapBlocks[(24 << 7) + 109].Chip, 0);
  // Counting the whole vector, unused row ends included, shows that neither block was also written
  // somewhere else.
  int filled = 0;
  for (const MapBlock& b : s.MapBlocks) filled += b.Chip != 0;
  EXPECT_EQ(filled, 2);
}

TEST(StageSetUp, PlacedBlocksOutsideTheMapAreLeftOutNotWrappedIntoAnotherRow) {
  ExpectReportLine("がマップの外にあります");
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(5, 5);
  play.Block(200, 3);  // column 210 lies inside the 256-cell vector row 13, outside the map
  // This becomes column -1, one cell left of the margin. Added to a row's start it would still be
  // a valid index, the last cell of the row before, so a check of the index alone can't catch it.
  play.Block(-11, 3);
  play.Start();
  for (const MapBlock& b : play.Scene().MapBlocks) EXPECT_EQ(b.Chip, 0);
}

TEST(StageSetUp, OuterExtentsNeverReachPastTheMap) {
  playtest::PlayHarness play;
  StageData& stage = play.Stage(20, 15);
  stage.outerBoundX = 5000;
  stage.outerBoundY = 100;
  play.Hero(5, 5);
  play.Start();
  // 5000 is cut to the map's width of 1280 pixels. The vertical setting of 100 comes out as 740,
  // which is below the map's height of 35 * 32 = 1120 and so is not cut.
  EXPECT_EQ(play.Scene().HorizontalCamera.OuterExtent, 40 * 32);
  EXPECT_EQ(play.Scene().VerticalCamera.OuterExtent, 740);
}

// One row of the clamp table: the axis before the call, then the position and the Pinned flag
// expected after it.
struct ClampCase {
  double position;
  int minimum, maximum, view;
  double wantPosition;
  int wantPinned;
};

class ClampScrollTable : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampScrollTable, KeepsTheViewInsideTheLimits) {
  const ClampCase& c = GetParam();
  ScrollAxis axis;
  axis.Position = c.position;
  axis.ScrollMinimum = c.minimum;
  axis.ScrollMaximum = c.maximum;
  axis.ViewSize = c.view;
  axis.ClampScroll();
  EXPECT_DOUBLE_EQ(axis.Position, c.wantPosition);
  EXPECT_EQ(axis.Pinned, c.wantPinned);
}

// The furthest position is the maximum less the view, 2000 - 640 = 1360. The two ends differ in
// Pinned: standing exactly on 1360 sets it, while standing exactly on the minimum, as in the last
// case, does not. With limits 320 and 800 the far limit would be 160, before the minimum, and the
// minimum wins.
INSTANTIATE_TEST_SUITE_P(Cases, ClampScrollTable,
                         ::testing::Values(ClampCase{100, 320, 2000, 640, 320, 1},      // below the minimum
                                           ClampCase{500.5, 320, 2000, 640, 500.5, 0},  // inside
                                           ClampCase{1360, 320, 2000, 640, 1360, 1},    // exactly at the far limit
                                           ClampCase{1900, 320, 2000, 640, 1360, 1},    // past it
                                           ClampCase{400, 320, 800, 640, 320, 1},       // window narrower than the view
                                           ClampCase{320, 320, 2000, 480, 320, 0}),
                         [](const ::testing::TestParamInfo<ClampCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and wants them unique, so values such as 500.5 go through the
                           // naming helpers, and all four inputs take part.
                           const ClampCase& c = info.param;
                           return "at" + ParamName(::testing::PrintToString(c.position)) + "_limits" +
                                  NumberName(c.minimum) + "_" + NumberName(c.maximum) + "_view" + NumberName(c.view);
                         });

TEST(StageSetUp, ScrollLimitsFromTheStageSettings) {
  ScrollAxis axis;
  axis.StageStart = 320;
  axis.StageEnd = 3520;
  // The last two arguments switch the start and end limits on. Both limits are given in stage
  // tiles, and the end tile is included: 30 gives 320 + 31 * 32 = 1312.
  axis.SetScrollLimits(5, 30, 1, 1);
  EXPECT_EQ(axis.ScrollMinimum, 320 + 5 * 32);
  EXPECT_EQ(axis.ScrollMaximum, 320 + 31 * 32);
  axis.SetScrollLimits(5, 2, 0, 1);
  EXPECT_EQ(axis.ScrollMinimum, 320);
  EXPECT_EQ(axis.ScrollMaximum, 320 + 3 * 32);
  // The end alone would be 320 + 32 = 352, before the start at 320 + 20 * 32 = 960, so it is
  // raised to 960.
  axis.SetScrollLimits(20, 0, 1, 1);
  EXPECT_EQ(axis.ScrollMaximum, axis.ScrollMinimum) << "the end never lies before the start";
  axis.SetScrollLimits(5, 30, 0, 0);
  EXPECT_EQ(axis.ScrollMinimum, 320);
  EXPECT_EQ(axis.ScrollMaximum, 3520);
}

// n is the number of sub-steps in a frame and h the number of hits wanted; want holds one flag for
// each sub-step.
struct ScheduleCase {
  int n, h;
  std::vector<int> want;
};

class HitScheduleTable : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(HitScheduleTable, SpreadsTheHitsOverTheSubSteps) {
  const ScheduleCase& c = GetParam();
  PlayScene scene;
  scene.BuildHitSchedule(c.n, c.h);
  EXPECT_EQ(scene.HitSchedule, c.want) << "N " << c.n << " h " << c.h;
}

// With h from 1 to n, the flags add up to h and the first sub-step has a hit: 3 hits in 5
// sub-steps give 1, 1, 0, 1, 0. With h = 0 each sub-step hits, and an h above n can't give more
// than one hit per sub-step, so 5 in 2 gives 1, 1.
INSTANTIATE_TEST_SUITE_P(Cases, HitScheduleTable,
                         ::testing::Values(ScheduleCase{4, 2, {1, 0, 1, 0}}, ScheduleCase{3, 2, {1, 1, 0}},
                                           ScheduleCase{3, 1, {1, 0, 0}}, ScheduleCase{3, 0, {1, 1, 1}},
                                           ScheduleCase{5, 3, {1, 1, 0, 1, 0}}, ScheduleCase{2, 5, {1, 1}},
                                           ScheduleCase{1, 1, {1}},
                                           // No sub-step: nothing to schedule (and nothing written).
                                           ScheduleCase{0, 2, {}}, ScheduleCase{-3, 1, {}},
                                           // A negative count reads like 0 instead of looping for ever.
                                           ScheduleCase{3, -1, {1, 1, 1}}),
                         [](const ::testing::TestParamInfo<ScheduleCase>& info) {
                           return "substeps" + NumberName(info.param.n) + "_hits" + NumberName(info.param.h);
                         });

struct LevelCase {
  int level;
  int subSteps;
};

class HitCheckLevels : public ::testing::TestWithParam<LevelCase> {};

// Levels 11 to 19 are the coarse ones (b = level - 10); a level outside 1..19 in the file is
// played as the nearest of them.
TEST_P(HitCheckLevels, GiveTheSubStepsPerFrame) {
  playtest::PlayHarness play;
  play.Stage(20, 15, GetParam().level);
  play.Hero(5, 5);
  play.Start();
  // Level 25 is played as 19 and gives 19 - 10 = 9 sub-steps, while the stored level must still
  // read 25. Code that needs the real count has to use subSteps, not the level.
  EXPECT_EQ(CurrentStage.subSteps, GetParam().subSteps);
  EXPECT_EQ(CurrentStage.hitCheckLevel, GetParam().level) << "kept as stored";
  EXPECT_EQ(play.Scene().HitSchedule.size(), static_cast<size_t>(GetParam().subSteps));
  // Taking the difference keeps the test independent of where Start left the counter. At level 13,
  // two frames must add 2 * 3 = 6.
  const int before = play.Scene().SubStepCounter;
  play.Frames(2);
  EXPECT_EQ(play.Scene().SubStepCounter - before, 2 * GetParam().subSteps);
}

INSTANTIATE_TEST_SUITE_P(Levels, HitCheckLevels,
                         ::testing::Values(LevelCase{1, 1}, LevelCase{3, 3}, LevelCase{10, 10}, LevelCase{13, 3},
                                           LevelCase{19, 9}, LevelCase{0, 1}, LevelCase{-4, 1}, LevelCase{25, 9}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                           return "level" + NumberName(info.param.level);
                         });

TEST(StageSetUp, TraceLinesInOrder) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(5, 5);
  const std::string trace = "trace_setup.txt";
  // The trace is on only around Start, so the file holds the set-up's lines, and it is switched
  // off before the file is read back.
  SetTraceLog(1, trace.c_str());
  play.Start();
  SetTraceLog(0, nullptr);
  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  const std::vector<std::string> want = {"In SetStage", "A", "B", "10", "11", "12", "C", "D", "Out SetStage"};
  // Other trace lines are ignored, but the wanted ones are kept in file order with their repeats,
  // so a missing, doubled or swapped line makes the comparison fail.
  std::vector<std::string> got;
  for (const std::string& l : lines)
    for (const std::string& w : want)
      if (l == w) got.push_back(l);
  EXPECT_EQ(got, want);
}

TEST(StageSetUp, SpawnsPlacedCharactersAndItemsWithSerials) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(5, 5);
  CharacterDefinition& row = play.Character(10, 5);
  // The size counts the members added to the first one, so 2 makes three characters. They take
  // serials 1 to 3, and the character at (3, 3) gets 4.
  row.formationSize = 2;
  row.formationXStep = 64;  // members two tiles apart: stage columns 10, 12 and 14
  row.formationXBase = 0;
  play.Character(3, 3);
  play.Item(7, 7);
  play.Item(8, 7);
  play.Start();
  PlayScene& s = play.Scene();
  EXPECT_EQ(play.Hero().Serial, 0);
  std::vector<int> serials;
  for (EnemyChara& c : s.CharaList) serials.push_back(c.Serial);
  EXPECT_EQ(serials.size(), 4u);
  EXPECT_EQ(serials, (std::vector<int>{1, 2, 3, 4}));
  // The counter holds the next free serial. Characters share their numbering with the hero, who
  // has 0, while items count from 0 on their own.
  EXPECT_EQ(s.CharaSerial, 5);
  EXPECT_EQ(s.ItemList.size(), 2u);
  EXPECT_EQ(s.ItemSerial, 2);
  EXPECT_EQ(s.FindCharaBySerial(3), &*std::next(s.CharaList.begin(), 2));
  EXPECT_EQ(s.FindCharaBySerial(0), &play.Hero());
  EXPECT_EQ(s.FindCharaBySerial(9), nullptr);
  EXPECT_EQ(FindCharaBySerial(3), s.FindCharaBySerial(3)) << "the lookups of the current scene";
  EXPECT_EQ(FindItemBySerial(1), &s.ItemList.back());
  EXPECT_EQ(FindShotBySerial(0), nullptr);
  EXPECT_EQ(s.StageVariables.size(), 255u);
  // Every character targets the hero, and the hero knows it.
  for (EnemyChara& c : s.CharaList) EXPECT_EQ(c.TargetSerial, 0);
  EXPECT_EQ(play.Hero().TargetedBy, serials);
  // The hero first, then the characters, in the group lists of their collision groups.
  EXPECT_EQ(s.CharaGroups[0].front(), &play.Hero());
  EXPECT_EQ(s.CharaGroups[1].size(), 4u);
}

TEST(StageSetUp, AFormationMemberOutsideTheMapIsNotCreatedAndTakesNoSerial) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(5, 5);
  CharacterDefinition& row = play.Character(26, 5);  // the map ends at stage column 29
  // The members would stand at columns 26, 28 and 30. The last is past column 29, so two remain,
  // with serials 1 and 2, and the next free serial is 3.
  row.formationSize = 2;
  row.formationXStep = 64;
  play.Start();
  PlayScene& s = play.Scene();
  EXPECT_EQ(s.CharaList.size(), 2u);
  EXPECT_EQ(s.CharaSerial, 3);
  EXPECT_EQ(play.Hero().TargetedBy, (std::vector<int>{1, 2})) << "the dropped member left no link behind";
}

TEST(StageSetUp, TheSeedIsKeptWhenReplaysAreNotRecorded) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(5, 5);
  play.Start();
  PlayScene& s = play.Scene();
  s.Seed = 1234;
  // Set-up starts the random sequence again from Seed, so the first number drawn after each call
  // must be the same. Drawing in between doesn't matter.
  s.SetStage(1, 0);
  const int first = PlayRand();
  s.SetStage(1, 0);
  EXPECT_EQ(PlayRand(), first);
  EXPECT_EQ(s.Seed, 1234u);
}

TEST(StageSetUp, TimeLimitAndRunValues) {
  playtest::PlayHarness play;
  StageData& stage = play.Stage(20, 15);
  stage.timeLimitOn = 1;
  stage.timeLimit = 120;
  play.Hero(5, 5);
  play.Start();
  EXPECT_EQ(play.Scene().TimeLeft, 120);
  EXPECT_EQ(play.Scene().TimeLimitOff, 0);
  // The switch is cleared in both copies of the stage, so the second set-up finds it off whichever
  // copy it reads. Without a limit TimeLeft becomes 999 rather than the stored 120.
  CurrentStage.timeLimitOn = 0;
  StageOriginal.timeLimitOn = 0;
  play.Scene().SetStage(1, 0);
  EXPECT_EQ(play.Scene().TimeLeft, 999);
  EXPECT_EQ(play.Scene().TimeLimitOff, 1);
  EXPECT_EQ(play.Scene().ActivationBytes.size(), 60u);
}

// ---- block changes ----

class BlockChange : public ::testing::Test {
 protected:
  void SetUp() override {
    play_.Stage(20, 15);
    play_.Hero(2, 2);
    play_.Block(5, 5);
    play_.Start();
    // The tests recognise a summoned wall by this number, which ends up in the cell's Chip; 0
    // means an empty cell.
    wall_.graphicNumber = 7;
    wall_.hitKind = 1;
  }
  // Map pixel of a stage tile's top-left corner.
  static double At(int tile) { return (tile + 10) * 32.0; }
  // Takes stage tiles and adds the margin itself. CellOf, when called directly, wants map cells.
  const MapBlock& Cell(int tx, int ty) { return play_.Scene().BlockAt(play_.Scene().CellOf(tx + 10, ty + 10)); }

  playtest::PlayHarness play_;
  BlockDefinition wall_;
  cEdShot command_;
};

TEST_F(BlockChange, SummonRemoveAndToggle) {
  PlayScene& s = play_.Scene();
  command_.blockMode = 0;
  s.ChangeBlockAt(At(8), At(8), command_, wall_);
  EXPECT_EQ(Cell(8, 8).Chip, 7);
  command_.blockMode = 1;
  s.ChangeBlockAt(At(8), At(8), command_, wall_);
  EXPECT_EQ(Cell(8, 8).Chip, 0);
  command_.blockMode = 2;
  // ToggledCells remembers what the current launch has already switched. Whoever starts a new
  // launch must clear it, or the cell is skipped as already done.
  s.ToggledCells.clear();
  s.ChangeBlockAt(At(9), At(9), command_, wall_);
  s.ChangeBlockAt(At(9), At(9), command_, wall_);  // same launch: the cell is toggled once
  EXPECT_EQ(Cell(9, 9).Chip, 7);
  s.ToggledCells.clear();  // the next launch toggles it back
  s.ChangeBlockAt(At(9), At(9), command_, wall_);
  EXPECT_EQ(Cell(9, 9).Chip, 0);
}

TEST_F(BlockChange, TheCellIsTakenFromThePointPlusHalfATile) {
  command_.blockMode = 0;
  // 576 - 16.5 = 559.5 counts as pixel 560, and 560 + 16 = 576 is the first pixel of cell 18,
  // stage tile 8. In the second call 640 - 17 + 16 = 639 is still in cell 19, stage tile 9.
  play_.Scene().ChangeBlockAt(At(8) - 16.5, At(8) - 16.5, command_, wall_);
  EXPECT_EQ(Cell(8, 8).Chip, 7);
  play_.Scene().ChangeBlockAt(At(10) - 17, At(10), command_, wall_);
  EXPECT_EQ(Cell(9, 10).Chip, 7);
}

TEST_F(BlockChange, OutsideTheMapNothingChanges) {
  PlayScene& s = play_.Scene();
  const std::vector<MapBlock> before = s.MapBlocks;
  command_.blockMode = 0;
  s.ChangeBlockAt(-40, At(3), command_, wall_);           // left of the map
  // The column works out as 40, one past the last. The index would still fall inside the vector,
  // in the unused end of the row, so columns must be checked against Cells and not against the
  // stride.
  s.ChangeBlockAt(40 * 32 + 10, At(3), command_, wall_);  // past its last column, inside the row's stride
  // Row 35 is one past the last row, and the vector has no spare rows, so here even the index
  // would lie beyond its end.
  s.ChangeBlockAt(At(3), 35 * 32 + 5, command_, wall_);   // below it
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(s.MapBlocks[i].Chip, before[i].Chip) << i;
}

TEST_F(BlockChange, FixedBlocksStay) {
  PlayScene& s = play_.Scene();
  // CellOf gets 15 because it works in map cells, 5 + 10. The block must stay under both values of
  // the switch set below.
  s.MutableBlockAt(s.CellOf(15, 15)).Fixed = 1;  // the placed block at stage (5, 5)
  command_.blockMode = 1;
  SavedGlobals g;
  g.Set(SystemData.blockChangeSwitch, 0);
  s.ChangeBlockAt(At(5), At(5), command_, wall_);
  EXPECT_NE(Cell(5, 5).Chip, 0);
  g.Set(SystemData.blockChangeSwitch, 1);
  s.ChangeBlockAt(At(5), At(5), command_, wall_);
  EXPECT_NE(Cell(5, 5).Chip, 0);
}

TEST_F(BlockChange, SummonOntoTheHeroRefusedOrGraced) {
  PlayScene& s = play_.Scene();
  HeroChara& hero = play_.Hero();
  // The hero's position is in map pixels, so shifting by 5 gives the map cell with its margin
  // already included.
  const int tx = static_cast<int>(hero.X) >> 5, ty = static_cast<int>(hero.Y) >> 5;
  command_.blockMode = 0;
  command_.spareHero = 1;
  s.ChangeBlockAt(tx * 32.0, ty * 32.0, command_, wall_);
  EXPECT_EQ(s.BlockAt(s.CellOf(tx, ty)).Chip, 0) << "refused on the hero";
  // The grace is given even though the block was refused. It is reset below so that the second
  // check proves a fresh write.
  EXPECT_EQ(hero.CrushGrace, 2);
  hero.CrushGrace = 0;
  command_.spareHero = 0;
  s.ChangeBlockAt(tx * 32.0, ty * 32.0, command_, wall_);
  EXPECT_EQ(s.BlockAt(s.CellOf(tx, ty)).Chip, 7);
  EXPECT_EQ(hero.CrushGrace, 2) << "the hero survives inside it for two sub-steps";
}

}  // namespace

namespace {

TEST(Summons, ACharacterInsideASolidTileIsRemovedAgain) {
  playtest::PlayHarness play;
  play.Stage(20, 15, 3);
  play.Block(10, 10, 3, 3);
  play.Hero(2, 2);
  play.Start();
  PlayScene& s = play.Scene();
  CharacterDefinition bat;
  bat.graphicNumber = 1;
  bat.flying = 2;  // flies and meets blocks (1 would pass through them)
  bat.carriedItemIndex = -1;
  cEdShot command;
  command.timeLimit = 1;
  command.lifeTime = 10;
  const int before = s.CharaSerial;
  // Positions here are stage pixels without the margin, unlike those of ChangeBlockAt: tile 11
  // further down lies among the blocks placed from tile 10. The 2 and the 1 come back as
  // CollisionClass and Facing.
  s.SpawnCharaAt(s.CharaList, 5 * 32, 5 * 32, 2, 1, command, bat, s.CharaSerial);
  ASSERT_EQ(s.CharaList.size(), 1u);
  EnemyChara& made = s.CharaList.back();
  EXPECT_EQ(made.Serial, before);
  EXPECT_EQ(s.CharaSerial, before + 1);
  // 10 tenths of a second are 60 frames, and hit level 3 runs 3 sub-steps in each: 180.
  EXPECT_EQ(made.Lifetime, 10 * 3 * 6) << "tenths of a second in sub-steps";
  EXPECT_EQ(made.CollisionClass, 2);
  EXPECT_EQ(made.Facing, 1);
  EXPECT_EQ(s.CharaGroups[2].back(), &made);
  s.SpawnCharaAt(s.CharaList, 11 * 32, 11 * 32, 2, 1, command, bat, s.CharaSerial);
  EXPECT_EQ(s.CharaList.size(), 1u) << "inside the blocks";
  // A refused character must leave nothing behind: no serial used up, no entry in its collision
  // group and no link in the hero's TargetedBy. The last check looks for before + 1, the serial it
  // would have had.
  EXPECT_EQ(s.CharaSerial, before + 1);
  EXPECT_EQ(s.CharaGroups[2].size(), 1u);
  s.SpawnCharaAt(s.CharaList, 40 * 32, 5 * 32, 2, 1, command, bat, s.CharaSerial);
  EXPECT_EQ(s.CharaList.size(), 1u) << "outside the map";
  EXPECT_EQ(std::count(play.Hero().TargetedBy.begin(), play.Hero().TargetedBy.end(), before + 1), 0);
}

TEST(Summons, ItemsWithALifetime) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(2, 2);
  play.Start();
  PlayScene& s = play.Scene();
  ItemDefinition coin;
  coin.graphicNumber = 1;
  coin.takeMode = 2;  // the falling hero passes it: only its lifetime removes it
  cEdShot command;
  command.timeLimit = 1;
  command.lifeTime = 5;
  s.SpawnItemAt(s.ItemList, 400, 400, command, coin, s.ItemSerial);
  ASSERT_EQ(s.ItemList.size(), 1u);
  EXPECT_EQ(s.ItemList.back().Lifetime, 30);
  EXPECT_EQ(s.ItemSerial, 1);
  // The stage is only 640 pixels wide, so this item is refused and the next serial stays 1.
  s.SpawnItemAt(s.ItemList, 5000, 400, command, coin, s.ItemSerial);
  EXPECT_EQ(s.ItemList.size(), 1u);
  EXPECT_EQ(s.ItemSerial, 1);
  // Thirty frames bring the count from 30 down to 0, and an item at 0 still exists. It goes on the
  // frame after, the 31st.
  play.Frames(30);
  EXPECT_EQ(s.ItemList.size(), 1u);
  play.Frame();
  EXPECT_TRUE(s.ItemList.empty()) << "0 - 1 is below 0";
}

}  // namespace
