// The end of a run on a played stage: totals, extra lives, ranking positions and where the game
// goes next.
#include "play/run_end.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "play/replays.h"
#include "play/run_progress.h"
#include "support/play_harness.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "scene/scene_manager.h"
#include "scenes/rankings.h"
#include "support/request_probe.h"
#include "scenes/world_map_scene.h"
#include "support/test_support.h"

namespace {

class RunEndTest : public ::testing::Test {
 protected:
  // The globals are kept before SetDefaults changes SystemData, so what is kept is the state from
  // before the test. The stage is only built here; StartPlay sets it going.
  void SetUp() override {
    globals_.Keep(SystemData);
    globals_.Keep(WorldMap);
    globals_.Keep(RankingFile);
    globals_.Set(WriteVersion, kCurrentDataVersion);
    SystemData.SetDefaults();
    play_.Stage(20, 15);
    play_.Block(0, 12, 20, 1);
    play_.Hero(3, 10);
  }
  // Progress is reset after the start, not before, so that each test counts from known totals
  // whatever the start has put there.
  void StartPlay() {
    play_.Start();
    ResetSaveData(GameProgress);
    GameProgress.lives = 3;
  }
  // A stage file beside the played one, with a hero.
  void WriteStageFile(const std::string& relative) {
    StageData s;
    CharacterDefinition hero;
    hero.graphicNumber = 1;
    hero.operatedBy = 0;
    s.placedCharacters.push_back(hero);
    // The folder must exist before SaveFile. A failed save ends only this helper, and the test
    // goes on without the file.
    MakeFolder("data/stg4");
    ASSERT_EQ(s.SaveFile(relative), 1);
  }
  // A folder below the harness's game folder (the working directory).
  static void MakeFolder(const char* relative) { std::filesystem::create_directories(relative); }
  playtest::PlayHarness play_;
  SavedGlobals globals_;
};

TEST_F(RunEndTest, ExtraLivesByScoreSteps) {
  StartPlay();
  RequestProbe probe;
  struct Case {
    const char* name;
    int total, score, lives, switchOn, step;
    int newTotal, newLives, lifeSounds;
  };
  // In the first case 150 + 180 = 330 passes 200 and 300, so 3 lives become 5 with two sounds. At
  // 99 the sounds still play but the number stays; 999999 means unlimited and is silent. In the
  // last case 1000400 is cut to 999999, just short of the step at 1000000.
  const Case cases[] = {
      {"two steps passed: two lives", 150, 180, 3, 1, 100, 330, 5, 2},
      {"at 99 the lives stay", 150, 180, 99, 1, 100, 330, 99, 2},
      {"unlimited lives never change", 150, 180, 999999, 1, 100, 330, 999999, 0},
      {"switch off", 150, 180, 3, 0, 100, 330, 3, 0},
      {"step 0", 150, 180, 3, 1, 0, 330, 3, 0},
      {"the total stops at 999999", 999900, 500, 3, 1, 1000000, 999999, 3, 0},
  };
  for (const Case& c : cases) {
    // Sounds pile up in the probe over the cases, so they are cleared to count those of one call.
    probe.sounds.clear();
    GameProgress.totalScore = c.total;
    GameProgress.score = c.score;
    GameProgress.lives = c.lives;
    SystemData.extraLifeSwitch = c.switchOn;
    SystemData.extraLifeScore = c.step;
    AddRunTotals();
    EXPECT_EQ(GameProgress.totalScore, c.newTotal) << c.name;
    EXPECT_EQ(GameProgress.lives, c.newLives) << c.name;
    EXPECT_EQ(probe.Count(15), c.lifeSounds) << c.name;
    EXPECT_TRUE(play_.Scene().OverlayList.empty()) << c.name << ": the notices are gone";
  }
}

TEST_F(RunEndTest, TotalsTakeTimeOnlyWithATimeLimit) {
  StartPlay();
  RequestProbe probe;
  PlayScene& scene = play_.Scene();
  scene.TimeLeft = 42;
  scene.PlayTime = 1234;
  scene.Heroes[0].Hp = 7;
  scene.Heroes[0].Sp = 2;
  // Without a time limit the 42 left over must not count, while play time, Hp and Sp are taken
  // either way.
  CurrentStage.timeLimitOn = 0;
  AddRunTotals();
  EXPECT_EQ(GameProgress.categoryTotals[0], 0);
  EXPECT_EQ(GameProgress.categoryTotals[1], 1234);
  EXPECT_EQ(GameProgress.categoryTotals[2], 7);
  EXPECT_EQ(GameProgress.categoryTotals[3], 2);
  CurrentStage.timeLimitOn = 1;
  AddRunTotals();
  // The first call left this total at 0, so 42 comes from the second call alone.
  EXPECT_EQ(GameProgress.categoryTotals[0], 42);
}

TEST_F(RunEndTest, RankingPositionsOnlyForSwitchedOnCategoriesAfterTheLastSeriesStage) {
  StartPlay();
  RequestProbe probe;
  PlayScene& scene = play_.Scene();
  SceneManager.GameKind = 0;
  SceneManager.RankingsOn = 1;
  // With an empty ranking any score taken comes first, so position 0 is expected for the 300
  // points; -1 stands for a category without a position.
  RankingFile.Reset();
  CurrentStage.rankingSwitches = {1, 1, 0, 1, 1};
  GameProgress.score = 300;
  EndRun();
  EXPECT_EQ(probe.Count(14), 1);
  EXPECT_EQ(scene.CategoryValues[0], 300);
  EXPECT_EQ(scene.RankingPositions[0], 0);
  EXPECT_EQ(scene.RankingPositions[2], -1) << "the stage's switch 2 is off";
  EXPECT_EQ(scene.NewRecordFlag, 1);

  // In a series with a next stage no ranking is taken.
  WriteStageFile("data\\stg4\\forest-2.stg4_000");
  SetStageFileName(GameProgress, "data\\stg4\\forest-1.stg4_000");
  // Set along with a forest-2 file that exists, so the run does not end the series. The second
  // EndRun must also wipe the positions and the record flag left by the first.
  scene.NextSeriesStage = 2;
  EndRun();
  EXPECT_EQ(scene.NewRecordFlag, 0);
  for (int32_t p : scene.RankingPositions) EXPECT_EQ(p, -1);

  SceneManager.RankingsOn = 0;
  // Back to no next stage, so that the switched-off rankings are the only reason left for taking
  // no record.
  scene.NextSeriesStage = 0;
  EndRun();
  EXPECT_EQ(scene.NewRecordFlag, 0) << "rankings off";
}

TEST_F(RunEndTest, StoryFinishClearsTheEntryAndFollowsItsAfterClearAction) {
  StartPlay();
  RequestProbe probe;
  SceneManager.TitleItem = 0;
  WorldMap.SetDefaults();
  WorldMapNode node;
  WorldMapEntry entry;
  entry.stageFile = "data\\stg4\\forest.stg4";
  node.entries = {entry};
  WorldMap.nodes = {node};
  WorldMap.startX = 2;
  struct Case {
    int action, next, cycle;
  };
  // The after-clear action decides the way on: 0 returns to the map, 1 returns there and starts a
  // new cycle, 2 goes to the title.
  for (const Case& c : {Case{0, SCENE_WORLD_MAP, 0}, Case{1, SCENE_WORLD_MAP, 1}, Case{2, SCENE_TITLE, 0}}) {
    ResetSaveData(GameProgress);
    WorldMap.nodes[0].entries[0].afterClearing = c.action;
    // The number is taken from the entry inside WorldMap. The local entry and node were copied
    // into it, so their addresses belong to no map entry.
    GameProgress.mapEntry = MapEntryNumber(&WorldMap.nodes[0].entries[0]);
    GameProgress.clearNumber = 7;
    GameProgress.totalScore = 640;
    SetStageFileName(GameProgress, "data\\stg4\\forest.stg4");
    EXPECT_EQ(FinishStage(), c.next) << c.action;
    EXPECT_EQ(GameProgress.cycleCounter, c.cycle) << c.action;
    EXPECT_EQ(GameProgress.switches[7], c.action == 1 ? 0 : 1) << "a new cycle clears the switches";
    // The best is found under the stage name up to its dot, without the extension, and it outlasts
    // the new cycle that clears the switches.
    EXPECT_EQ(FindStageBest(GameProgress, "data\\stg4\\forest."), 640);
  }
}

TEST_F(RunEndTest, SeriesGoOnWhileTheNextStageExists) {
  StartPlay();
  RequestProbe probe;
  SceneManager.TitleItem = 3;
  WriteStageFile("data\\stg4\\castle-2.stg4_000");
  SetStageFileName(GameProgress, "data\\stg4\\castle-1.stg4_000");
  // The flag was set by SetStageFileName from the -1 in the file name.
  ASSERT_EQ(GameProgress.seriesFlag, 1);
  PlayerInput input;
  // Both records get a frame first; otherwise finding them empty after the change of stage would
  // prove nothing.
  RecordReplayFrame(CurrentReplay, input);
  RecordReplayFrame(PreviousReplay, input);
  play_.Scene().NextSeriesStage = 2;
  EXPECT_EQ(FinishStage(), SCENE_PLAY);
  EXPECT_EQ(GameProgress.stageNumber, 2);
  EXPECT_NE(CurrentStage.stagePath.find("castle-2.stg4_000"), std::string::npos);
  EXPECT_TRUE(CurrentReplay.directionValues.empty()) << "a replay never spans two stages";
  EXPECT_TRUE(PreviousReplay.directionValues.empty());

  // castle-3 does not exist: free play ends the series at the title.
  play_.Scene().NextSeriesStage = 3;
  EXPECT_EQ(FinishStage(), SCENE_TITLE);
  // Decided by the files present: castle-3 is missing, so 3 counts as past the end, while castle-2
  // was written above.
  EXPECT_EQ(IsLastStage(3), 1);
  EXPECT_EQ(IsLastStage(2), 0);
  // Not a series: the same stage again, without the next-start position.
  SetStageFileName(GameProgress, "data\\stg4\\castle.stg4_000");
  // Set to 1 so that the 0 found afterwards shows that FinishStage cleared it.
  GameProgress.nextStartFlag = 1;
  EXPECT_EQ(FinishStage(), SCENE_PLAY);
  EXPECT_EQ(GameProgress.nextStartFlag, 0);
}

TEST_F(RunEndTest, ChallengeFinishRecordsTheResultAndSavesIt) {
  StartPlay();
  RequestProbe probe;
  MakeFolder("user_data/challenge");
  SceneManager.TitleItem = 2;
  SystemData.challengeStageCount = 3;
  GameProgress.challengeResults.assign(3, ChallengeResult());
  // Clear number 3 belongs to entry 2, as the list counts from 0. The old bests of 100, here and
  // in bestTotal, are both beaten by the 250.
  GameProgress.challengeResults[2].best = 100;
  GameProgress.unlockedChallenges = 1;
  GameProgress.clearNumber = 3;
  GameProgress.totalScore = 250;
  GameProgress.bestTotal = 100;
  SetStageFileName(GameProgress, "data\\stg4\\c03-1.stg4_000");
  EXPECT_EQ(FinishStage(), SCENE_CHALLENGE_SELECT);
  EXPECT_EQ(GameProgress.challengeResults[2].cleared, 1);
  EXPECT_EQ(GameProgress.challengeResults[2].best, 250);
  EXPECT_EQ(GameProgress.bestTotal, 250);
  EXPECT_EQ(GameProgress.unlockedChallenges, 3) << "capped at the stage count";
  // Read into a fresh object, so that the 250 must come from the file and not from GameProgress.
  SaveData saved;
  EXPECT_EQ(saved.LoadFile("user_data\\challenge\\Challenge.dat"), 1);
  EXPECT_EQ(saved.challengeResults.at(2).best, 250);
}

// Unlike the test above, this one makes no user_data/challenge folder, so the save fails. The
// finish still leads to the challenge selection.
TEST_F(RunEndTest, AFailedChallengeSaveIsReported) {
  StartPlay();
  RequestProbe probe;
  ExpectReportLine("Challenge.dat の保存に失敗しました");
  AllowReportLine("エラー");
  SceneManager.TitleItem = 2;
  SystemData.challengeStageCount = 3;
  GameProgress.challengeResults.assign(3, ChallengeResult());
  GameProgress.clearNumber = 1;
  EXPECT_EQ(FinishStage(), SCENE_CHALLENGE_SELECT);
  EXPECT_EQ(probe.TakeCloseRequests(), 0) << "the game goes on";
}

TEST_F(RunEndTest, ReplayPlaybackPlaysAgainFromTheRetryPoint) {
  StartPlay();
  SceneManager.TitleItem = 4;
  GameProgress.totalScore = 10;
  // The retry point keeps 10. The 500 set after it must be dropped when the replay starts over, or
  // the repeated run would begin with another total.
  SaveRetryPoint(GameProgress);
  GameProgress.totalScore = 500;
  EXPECT_EQ(FinishStage(), SCENE_PLAY);
  EXPECT_EQ(GameProgress.totalScore, 10);
}

}  // namespace
