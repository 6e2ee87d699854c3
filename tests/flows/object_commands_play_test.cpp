// Object and flow commands in the flows of a played stage: a stage clear ends the stage, a game
// wait holds the game on the pause thread for its frames, and get item runs a palette item's
// commands on the hero.
#include <gtest/gtest.h>

#include <vector>

#include "support/flow_test_records.h"
#include "play/overlays.h"
#include "play/pause_loop.h"
#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/move_shot_settings.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "runtime/program_state.h"
#include "scene/scene_manager.h"

namespace {

using namespace flowtest;

CommandRecord StageClear(std::vector<int> params, int parallel = 0) {
  CommandRecord c = Command(kCommandStageClear, 0, parallel);
  params.resize(9, 0);
  c.params = std::move(params);
  return c;
}

CommandRecord StopThisFlow() { return FlowOperationOf(kFlowStopForever, kThisFlow); }

CommandRecord GetItem(int palette, int index, int parallel = 0) {
  CommandRecord c = Command(kCommandGetItem, 0, parallel);
  c.params = {palette, index};
  return c;
}

// The item commands: score += amount; a stage clear; a flow change that adds a flow.
CommandRecord ItemCommand(int kind) {
  CommandRecord c;
  c.itemFlag = 1;
  c.kind = static_cast<std::int8_t>(kind);
  c.Normalize();
  return c;
}

CommandRecord AddScore(int amount) {
  CommandRecord c = ItemCommand(7);
  c.params[3] = 2;  // the system
  c.params[4] = 3;  // its score
  c.params[5] = 1;  // add
  c.params[7] = amount;
  return c;
}

ItemDefinition ItemOf(std::vector<CommandRecord> commands) {
  ItemDefinition item;
  item.commands = std::move(commands);
  return item;
}

// A stage of 20 x 15 tiles with a floor, the hero at tile 3 and a character at tile 10.
class PlayedCommands : public ::testing::Test {
 protected:
  void Build(std::vector<CommandRecord> heroFlow, std::vector<CommandRecord> charaFlow = {}) {
    play_.Stage(20, 15);
    play_.Block(0, 12, 20, 1);
    CharacterDefinition& hero = play_.Hero(3, 11);
    if (!heroFlow.empty()) hero.flows = {Flow(kTriggerAlways, heroFlow)};
    CharacterDefinition& chara = play_.Character(10, 11);
    if (!charaFlow.empty()) chara.flows = {Flow(kTriggerAlways, charaFlow)};
  }
  // Frames until the run has ended (or the limit).
  void PlayUntilResult(int limit) {
    for (int i = 0; i < limit && play_.Scene().State == PLAY_MAIN; ++i) play_.Frame();
  }
  playtest::PlayHarness play_;
  SavedGlobals globals_;
};

TEST_F(PlayedCommands, AStageClearInAFlowEndsTheStageWithTheClearResultAndTheProgress) {
  globals_.Keep(WorldMap);
  WorldMap.width = 12;
  WorldMap.height = 9;
  const std::vector<CommandRecord> clear = {StageClear({0, 0, 1, 5, 20, 1, 8, 6, 2})};
  struct Case {
    const char* name;
    bool inHerosFlow;
  } cases[] = {{"in the hero's flow", true}, {"in another character's flow", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.inHerosFlow)
      Build(clear);
    else
      Build({}, clear);
    GameProgress.stageNumber = 2;
    GameProgress.mapHeroFacing = 3;
    GameProgress.nextStartFlag = 0;
    play_.Start();
    const int livesBefore = GameProgress.lives;
    PlayUntilResult(10);
    PlayScene& scene = play_.Scene();
    EXPECT_EQ(scene.State, PLAY_RESULT);
    EXPECT_EQ(scene.RunOutcomeRequest, 1);
    EXPECT_EQ(GameProgress.lives, livesBefore) << "a clear takes no life";
    EXPECT_EQ(scene.NextSeriesStage, 3);
    EXPECT_EQ(GameProgress.mapCursorX, 5);
    EXPECT_EQ(GameProgress.mapCursorY, 8);
    EXPECT_EQ(GameProgress.mapHeroFacing, 0);
    EXPECT_EQ(GameProgress.nextStartFlag, 1);
    EXPECT_EQ(GameProgress.nextStartX, 8);
    EXPECT_EQ(GameProgress.nextStartY, 6);
    EXPECT_EQ(GameProgress.nextStartFacing, play_.Hero().Facing);
    SceneManager.DestroyAllScenes();
  }
}

// What the pause thread saw on each pass of the wait.
struct WaitWatch {
  PlayScene* scene = nullptr;
  int passes = 0;
  int passesWithTimer = 0;
  int timerFrames = -1;
  int playFramesMoved = 0;
  int startFrames = 0;
};

void WatchWait(PlayerInput&, int pass, void* context) {
  WaitWatch& w = *static_cast<WaitWatch*>(context);
  w.passes = pass + 1;
  if (pass == 0) w.startFrames = w.scene->PlayFrames;
  if (w.scene->PlayFrames != w.startFrames) w.playFramesMoved = 1;
  for (const OverlayEntry& e : w.scene->OverlayList)
    if (e.Kind == 0) {
      ++w.passesWithTimer;
      if (pass == 0) w.timerFrames = e.TimerFrames;  // it counts down with the drawn frames
      EXPECT_TRUE(e.DisplayText.empty());
    }
}

TEST_F(PlayedCommands, AGameWaitHoldsTheGameForItsFramesWithATimerOverlay) {
  globals_.Keep(AppActive);
  globals_.Defer([] { SetPauseInputFeed(nullptr, nullptr); });
  AppActive.store(1);
  struct Case {
    int tenths;
    int passes;  // the frames drawn while waiting, and the pass that ends the wait
  } cases[] = {{0, 1}, {1, 7}, {5, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tenths);
    CommandRecord wait = Command(kCommandGameWait);
    wait.params = {c.tenths};
    Build({wait, StopThisFlow()});
    play_.Start();
    SceneManager.FrameRate = 1000;  // the pause loop's frames need not take real time
    WaitWatch watch;
    watch.scene = &play_.Scene();
    SetPauseInputFeed(&WatchWait, &watch);
    const int framesBefore = play_.Scene().PlayFrames;
    play_.Frame();
    SetPauseInputFeed(nullptr, nullptr);
    EXPECT_EQ(watch.passes, c.passes);
    EXPECT_EQ(watch.playFramesMoved, 0) << "the game stands still while it waits";
    EXPECT_GE(watch.passesWithTimer, c.passes - 1);
    if (c.passes > 1) {
      EXPECT_EQ(watch.timerFrames, c.tenths * 6);
    }
    for (const OverlayEntry& e : play_.Scene().OverlayList) EXPECT_NE(e.Kind, 0) << "the timer is removed after";
    EXPECT_EQ(play_.Scene().PlayFrames, framesBefore + 1);

    // The flow went on after the wait and stopped: no second wait.
    watch = WaitWatch{};
    watch.scene = &play_.Scene();
    SetPauseInputFeed(&WatchWait, &watch);
    play_.Frames(3);
    SetPauseInputFeed(nullptr, nullptr);
    EXPECT_EQ(watch.passes, 0);
    SceneManager.DestroyAllScenes();
  }
}

TEST_F(PlayedCommands, GetItemRunsAPaletteItemsCommandsOnTheHero) {
  globals_.Keep(CommonPalette);
  CommonPalette.items.push_back(ItemOf({AddScore(30)}));
  const int common = static_cast<int>(CommonPalette.items.size()) - 1;
  struct Case {
    const char* name;
    int palette, index;
    int score;
  } cases[] = {
      {"the stage palette", 1, 0, 100},
      {"the common palette", 0, common, 30},
      {"an index past the list runs nothing", 1, 5, 0},
      {"another palette runs nothing", 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The character's flow gets the item: the hero takes it all the same.
    Build({}, {GetItem(c.palette, c.index), StopThisFlow()});
    CurrentStage.paletteItems = {ItemOf({AddScore(100)})};
    play_.Start();
    GameProgress.score = 40;
    play_.Frames(5);
    EXPECT_EQ(GameProgress.score, 40 + c.score);
    EXPECT_EQ(play_.Scene().State, PLAY_MAIN);
    SceneManager.DestroyAllScenes();
  }
}

TEST_F(PlayedCommands, AnItemsStageClearEndsTheRunAndALaterItemCannotUndoIt) {
  Build({GetItem(1, 0, 1), GetItem(1, 1, 1), StopThisFlow()});
  CommandRecord clear = ItemCommand(2);
  clear.params[0] = 2;  // world clear
  CurrentStage.paletteItems = {ItemOf({clear, AddScore(5)}), ItemOf({AddScore(100)})};
  play_.Start();
  GameProgress.score = 0;
  PlayUntilResult(10);
  EXPECT_EQ(play_.Scene().State, PLAY_RESULT);
  EXPECT_EQ(GameProgress.score, 100) << "the clear stopped its own list; the next item still ran";
}

TEST_F(PlayedCommands, AnItemsWarpToScreenCoordinatesDoesNotStopItsList) {
  CommandRecord warp = ItemCommand(5);
  CreateMove(warp.move);
  warp.move->howGiven = 2;
  warp.move->coordinateKind = 2;
  warp.move->targetXCells = 6;
  warp.move->targetYCells = 2;
  warp.move->mirrorX = 0;
  Build({GetItem(1, 0), StopThisFlow()});
  CurrentStage.paletteItems = {ItemOf({warp, AddScore(7)})};
  play_.Start();
  GameProgress.score = 0;
  play_.Frames(3);
  EXPECT_EQ(GameProgress.score, 7);
  EXPECT_EQ(play_.Scene().State, PLAY_MAIN);
  EXPECT_EQ(play_.Hero().LeftColumn, TileOf(play_.Scene().HorizontalCamera.Position) + 6);
}

TEST_F(PlayedCommands, AFlowChangeFromAnItemReachesTheHerosFlowsAfterItsFlowPass) {
  CommandRecord change = ItemCommand(1);
  change.params = {0, 0};
  CommandRecord addScore = AddScore(100);  // the same operation as a flow command
  addScore.itemFlag = 0;
  addScore.kind = kCommandStatusOperation;
  change.flows = {Flow(kTriggerAlways, {addScore, StopThisFlow()})};
  Build({GetItem(1, 0), StopThisFlow()});
  CurrentStage.paletteItems = {ItemOf({change})};
  play_.Start();
  GameProgress.score = 0;
  play_.Frames(5);
  HeroChara& hero = play_.Hero();
  EXPECT_EQ(hero.Def.flows.size(), 2u);
  EXPECT_TRUE(hero.PendingFlowChanges.empty());
  EXPECT_EQ(GameProgress.score, 100) << "the added flow ran once";
}

}  // namespace
