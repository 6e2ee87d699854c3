/*
 * Exercises the save-progress functions on a freshly reset SaveData and compares the fields they
 * leave behind. The functions take settings from globals as well as from their arguments, so the
 * fixture saves SystemData, the game kind and the test-play flag before each test and puts them
 * back afterwards. Several tests run through a table of cases and print the case on failure.
 * Others are one long story in which a later step relies on what an earlier one stored, so their
 * steps cannot be reordered.
 */
#include "play/run_progress.h"

#include <gtest/gtest.h>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "scene/scene_manager.h"
#include "records/definitions.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "records/world_map.h"

namespace {

class RunProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteVersion = kCurrentDataVersion;
    // The copy has to come before SetDefaults, or TearDown would put back the defaults instead of
    // the earlier settings.
    savedSystem_ = SystemData;
    SystemData.SetDefaults();
    ResetSaveData(progress);
    // These two are saved but not reset, so a test whose result depends on them must set them
    // itself, as the retry test does for each case.
    savedKind_ = SceneManager.GameKind;
    savedTestPlay_ = TestPlay;
  }
  void TearDown() override {
    SystemData = savedSystem_;
    SceneManager.GameKind = savedKind_;
    TestPlay = savedTestPlay_;
  }
  SaveData progress;
  SystemDataRecord savedSystem_;
  int savedKind_ = 0, savedTestPlay_ = 0;
};

TEST_F(RunProgressTest, StageNamesAndSeries) {
  struct Case {
    const char* file;
    const char* name;
    int series;
  };
  // The expected name keeps its dot, and a series name is cut from the "-1" on. "forest-12"
  // therefore also gives "forest." with flag 1, while "forest-2" stays whole with flag 0. A name
  // without an extension gets no dot added.
  const Case cases[] = {
      {"forest-1.stg4", "forest.", 1},
      {"forest.stg4", "forest.", 0},
      {"forest-12.stg4", "forest.", 1},
      {"forest-2.stg4", "forest-2.", 0},
      {"data\\stg4\\castle-1.stg4", "data\\stg4\\castle.", 1},
      // A "-1" in a folder name is no series.
      {"data\\stg4\\my-1st\\castle.stg4", "data\\stg4\\my-1st\\castle.", 0},
      {"data\\stg4\\c01-1.stg4", "data\\stg4\\c01.", 1},
      {"noextension", "noextension", 0},
      // "ソ" ends in 0x5C: not a separator.
      {"\x83\x5C-1.stg4", "\x83\x5C.", 1},
  };
  for (const Case& c : cases) {
    // One progress serves all cases, so "forest.stg4" coming after "forest-1.stg4" also shows that
    // an earlier flag of 1 is cleared.
    SetStageFileName(progress, c.file);
    EXPECT_EQ(progress.currentStageName, c.name) << c.file;
    EXPECT_EQ(progress.seriesFlag, c.series) << c.file;
  }
}

TEST_F(RunProgressTest, StageBestsRaiseTheTotalByTheDifference) {
  RecordStageBest(progress, "forest.", 300);
  EXPECT_EQ(progress.bestTotal, 300);
  RecordStageBest(progress, "forest.", 500);
  EXPECT_EQ(progress.bestTotal, 500) << "300 -> 500 adds 200";
  // A score below the stored best of 500 changes neither the best nor the total.
  RecordStageBest(progress, "forest.", 200);
  EXPECT_EQ(progress.bestTotal, 500);
  EXPECT_EQ(FindStageBest(progress, "forest."), 500);
  RecordStageBest(progress, "cave.", 70);
  EXPECT_EQ(progress.bestTotal, 570);
  EXPECT_EQ(FindStageBest(progress, "nowhere."), 0);

  WorldMapRecord map;
  map.SetDefaults();
  WorldMapNode node;
  WorldMapEntry entry;
  entry.kind = 0;
  // The map holds the file name, but the best was recorded under "forest.", so the recount must
  // reduce one to the other to find the 500.
  entry.stageFile = "forest-1.stg4";
  node.entries.push_back(entry);
  WorldMapEntry wall;
  // The cave has a recorded best of 70, so counting this entry by mistake would give 570.
  wall.kind = 2;
  wall.stageFile = "cave.stg4";
  node.entries.push_back(wall);
  map.nodes.push_back(node);
  // The recount replaces the old total of 570 instead of adding to it.
  RecountStageBestTotal(progress, map);
  EXPECT_EQ(progress.bestTotal, 500) << "only stage entries on the map count";
}

TEST_F(RunProgressTest, RetryPointByTheSituation) {
  progress.variables.assign(256, 0);
  progress.variables[3] = 1;
  progress.totalScore = 100;
  progress.lives = 4;
  // The retry point holds variable 1, score 100 and 4 lives. The loop restores from it four times,
  // so a restore must not use it up.
  SaveRetryPoint(progress);
  struct Case {
    const char* name;
    int full, testPlay, kind, storyReset;
    int variable, lives;
  };
  // In the last two columns, variable 1 and lives 4 are the saved values, 9 and 2 the current
  // ones. Only the full restore brings the lives back. Kind 3 resets the variables although the
  // story setting is off.
  const Case cases[] = {
      {"restart puts everything back", 1, 0, 0, 0, 1, 4},
      {"miss in story with reset off keeps the variables", 0, 0, 0, 0, 9, 2},
      {"miss in story with reset on", 0, 0, 0, 1, 1, 2},
      {"miss in a replay always resets", 0, 0, 3, 0, 1, 2},
  };
  for (const Case& c : cases) {
    TestPlay = c.testPlay;
    SceneManager.GameKind = c.kind;
    SystemData.restoreVariablesStory = c.storyReset;
    // The previous case has already overwritten these, so they are made different from the retry
    // point again before each restore.
    progress.variables[3] = 9;
    progress.totalScore = 5000;
    progress.lives = 2;
    RestoreRetryPoint(progress, c.full);
    EXPECT_EQ(progress.totalScore, 100) << c.name;
    EXPECT_EQ(progress.variables[3], c.variable) << c.name;
    EXPECT_EQ(progress.lives, c.lives) << c.name;
  }
}

TEST_F(RunProgressTest, CarriedStatusesGoAndComeBack) {
  SystemData.carryOverSwitches.assign(25, 1);
  SystemData.carryOverSwitches[16] = 0;  // power is not carried
  CharacterDefinition hero;
  hero.graphicNumber = 0;
  hero.mhp = 55;
  hero.power = 9;
  CarriedRunValues values;
  values.hp = 40;
  values.sp = 3;
  values.timeLeft = 77;
  values.lives = 6;
  values.music = 2;
  StoreCarriedStatus(progress, 0, hero, values);
  EXPECT_EQ(progress.carriedStatusStored, 1);
  EXPECT_EQ(progress.carryFlags[16], 0);
  EXPECT_EQ(progress.carryFlags[13], 1);

  CharacterDefinition placed;
  // Each value differs from the hero's, so the checks can tell a carried value from one left
  // alone. Power stays 1, not 9, because switch 16 was off when the status was stored.
  placed.graphicNumber = 8;
  placed.mhp = 10;
  placed.power = 1;
  StageData stage;
  stage.timeLimit = 200;
  progress.lives = 1;
  RestoreCarriedStatus(progress, 0, placed, stage);
  EXPECT_EQ(placed.graphicNumber, 1) << "a stored graphic 0 comes back as 1";
  EXPECT_EQ(placed.mhp, 55);
  EXPECT_EQ(placed.power, 1);
  EXPECT_EQ(stage.timeLimit, 77);
  EXPECT_EQ(stage.music, 2);
  EXPECT_EQ(progress.lives, 6);
  // Current hp and sp come back through a separate call that writes into the caller's variables.
  int32_t hp = 10, sp = 0;
  RestoreCarriedCounters(progress, 0, hp, sp);
  EXPECT_EQ(hp, 40);
  EXPECT_EQ(sp, 3);

  SystemData.missClearedSwitches.assign(25, 0);
  // Only flag 13, the one for mhp, is chosen for clearing, so flag 2 must survive.
  SystemData.missClearedSwitches[13] = 1;
  ClearCarriedFlags(progress);
  EXPECT_EQ(progress.carryFlags[13], 0);
  EXPECT_EQ(progress.carryFlags[2], 1);
  // The first restore left 55 here. Without this line the check below could not show that nothing
  // was restored.
  placed.mhp = 10;
  RestoreCarriedStatus(progress, 0, placed, stage);
  EXPECT_EQ(placed.mhp, 10) << "a cleared flag restores nothing";
}

TEST_F(RunProgressTest, RankingCategorySteps) {
  RankingSettings& story = SystemData.rankingSettings[0];
  story.rankingsOn = 1;
  story.categories = {0, 1, 0, 1, 1};
  struct Case {
    int from, n, to;
  };
  // Categories 1, 3 and 4 are on. A step counts only those and wraps at both ends: from 3 by -2
  // goes to 1, then round to 4. A step of 0 stays on a category that is on, but moves from 0,
  // which is off, to 1.
  const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 3}, {4, 1, 1}, {1, 2, 4}, {1, -1, 4}, {3, -2, 4}};
  for (const Case& c : cases) {
    progress.rankingCategory = c.from;
    StepRankingCategory(progress, 0, c.n);
    EXPECT_EQ(progress.rankingCategory, c.to) << c.from << " by " << c.n;
  }
  // With every category off there is nothing to stop at, so the search must still end and leave
  // the category at 2.
  story.categories = {0, 0, 0, 0, 0};
  progress.rankingCategory = 2;
  StepRankingCategory(progress, 0, 1);
  EXPECT_EQ(progress.rankingCategory, 2) << "nothing switched on: nothing moves";
}

TEST_F(RunProgressTest, GaugeLowByPercentOrValue) {
  StatusItemRecord item;
  struct Case {
    int percent, threshold, value, maximum;
    bool low;
  };
  // The threshold itself counts as low: 2 of 10 is 20 percent and low at 20, while 3 of 10 is 30
  // percent and not low at 25. Without percent the value is compared directly, so 3 is low at 3
  // and 4 is not. A maximum of 0 gives not low in percent mode.
  const Case cases[] = {{1, 25, 2, 10, true},  {1, 25, 3, 10, false}, {1, 20, 2, 10, true},
                        {0, 3, 3, 100, true},  {0, 3, 4, 100, false}, {1, 50, 0, 0, false}};
  for (const Case& c : cases) {
    item.thresholdInPercent = c.percent;
    item.warningThreshold = c.threshold;
    EXPECT_EQ(IsGaugeLow(item, c.value, c.maximum), c.low) << c.percent << " " << c.value << "/" << c.maximum;
  }
}

TEST_F(RunProgressTest, NewCycleClearsTheSwitchesAndReturnsToTheStart) {
  WorldMapRecord map;
  map.SetDefaults();
  map.startX = 3;
  map.startY = 4;
  progress.switches[7] = 1;
  // A cursor away from the start shows that the 3 below comes from the map's startX.
  progress.mapCursorX = 9;
  ResetStageCounters(progress, map);
  EXPECT_EQ(progress.cycleCounter, 1);
  EXPECT_EQ(progress.switches[7], 0);
  EXPECT_EQ(progress.switches[0], 0);
  EXPECT_EQ(progress.mapCursorX, 3);
  EXPECT_EQ(progress.mapCursorY, 4);
}

}  // namespace
