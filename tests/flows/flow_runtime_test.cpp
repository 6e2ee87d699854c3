/*
 * Steps a character's flows one sub-step at a time and checks when their commands run, mostly
 * through variables that the commands themselves count up. Use turns flow records into running
 * flows; SubStep then clears the flags, fires triggers, steps the flows and cleans up, in that
 * order. A command that starts too early or too late therefore shows as a shifted count. Further
 * tests cover key conditions, inserting and removing flows, the store of flows that characters
 * share, animation schedules and the boxes of failing code.
 */
#include "flows/flow_runtime.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "actors/chara_object.h"
#include "actors/movable_object.h"
#include "play/play_scene.h"
#include "support/flow_test_records.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/player_input.h"
#include "support/test_support.h"

namespace {

using namespace flowtest;

class FlowRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    globals_.Set(CurrentStage.subSteps, 1);
    globals_.Set(SystemData.MultiFireFlag, 0);
    globals_.Set(SystemData.KeySequenceLooseFlag, 0);
    globals_.Set(GameProgress.variables, std::vector<std::int32_t>(256, 0));
    globals_.Set(PlayerInputs, std::vector<PlayerInput>(1));
    PlayerInputs[0].PrepareKeyHistories();
    globals_.Keep(GameProgress.music);
    // Has to come before the scene is made, because constructing a PlayScene publishes a new one.
    globals_.Keep(CurrentPlayScene);
    scene_ = std::make_unique<PlayScene>();  // publishes the running flow for the commands
    chara_.Hp = 10;
  }

  // Starts again with new running flows, so a test may call it repeatedly in a loop. The C
  // variables are left alone; a loop that counts in them resets them itself.
  void Use(std::vector<FlowRecord> flows) {
    chara_.Def.flows = std::move(flows);
    InsertFlows(chara_);
  }

  // One sub-step as a character's pass runs it: flags cleared, trigger 0 and the extra
  // triggers fired, the flows stepped, deleted flows and ended switches handled.
  void SubStep(std::initializer_list<int> triggers = {}) {
    // Has to come first: a flow that was already tried keeps its flag and would not be tested
    // again in this sub-step.
    ResetFlowTriggerFlags(chara_);
    FireFlowTrigger(chara_, kTriggerAlways);
    // Fired before the stepping, so a flow started by one of these triggers already runs its first
    // command in the same sub-step.
    for (int t : triggers) FireFlowTrigger(chara_, t);
    StepRunningFlows(chara_, 0);
    FinishFlowPass(chara_);
  }

  std::int32_t C(int i) const { return GameProgress.variables[static_cast<std::size_t>(i)]; }

  // Runs the sub-steps and checks C1 and C2 after each one.
  void ExpectCounts(const std::vector<std::pair<int, int>>& rows) {
    for (std::size_t s = 0; s < rows.size(); ++s) {
      SubStep();

      EXPECT_EQ(C(1), rows[s].first) << "C1 after sub-step " << s + 1;
      EXPECT_EQ(C(2), rows[s].second) << "C2 after sub-step " << s + 1;
    }
  }

  // Members are destroyed in reverse order, so the character and the scene are gone before
  // globals_ is.
  SavedGlobals globals_;
  std::unique_ptr<PlayScene> scene_;
  CharaObject chara_;
};

TEST_F(FlowRuntime, ACommandRunsForItsUseTimeAndTheNextFollows) {
  // 0.1 s = 6 sub-steps at one sub-step per frame; the flow starts again once it ended.
  Use({Flow(kTriggerAlways, {Code("C1 = C1 + 1", 1), Code("C2 = C2 + 1")})});
  // The second command has use time 0 but still takes a sub-step of its own: C1 stands at 6 in the
  // seventh while C2 rises. The eighth is the first of a new run.
  ExpectCounts({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 1}, {7, 1}});
}

TEST_F(FlowRuntime, AParallelCommandAndTheNextStartInTheSameSubStep) {
  Use({Flow(kTriggerAlways, {Code("C1 = C1 + 1", 1, 1), Code("C2 = C2 + 1", 1)})});
  ExpectCounts({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}});
  // Both commands ended with the sixth sub-step, so the seventh already belongs to a second run.
  EXPECT_TRUE(chara_.RunningFlows[0].Running);
}

TEST_F(FlowRuntime, AtMostOneCommandThatIsNotParallelFinishesPerSubStep) {
  std::vector<CommandRecord> many;
  // All of these have use time 0, so nothing but the limit of one per sub-step spreads them out:
  // five sub-steps bring C1 and the current index to 5.
  for (int i = 0; i < 1000; ++i) many.push_back(Code("C1 = C1 + 1"));
  Use({Flow(kTriggerAlways, many)});
  for (int s = 1; s <= 5; ++s) {
    SubStep();
    EXPECT_EQ(C(1), s);
  }
  EXPECT_EQ(chara_.RunningFlows[0].CurrentIndex, 5);
}

TEST_F(FlowRuntime, UseTimeZeroRunsOnceAndACommandlessFlowEndsInItsSubStep) {
  // The first flow has no commands and uses switch 3. It starts and ends within one sub-step, so
  // the switch has to be free again once the pass is over.
  Use({Flow(kTriggerAlways, {}, 0, 3), Flow(kTriggerAlways, {Code("C1 = C1 + 1")})});
  SubStep();
  EXPECT_EQ(C(1), 1);
  EXPECT_FALSE(chara_.RunningFlows[0].Running);
  EXPECT_EQ(chara_.SwitchBytes[3], 0) << "its switch released by the pass";
}

TEST_F(FlowRuntime, FlowsSharingASwitchRunOneAtATime) {
  // Holds switch 1 for six sub-steps, which keeps the second flow waiting although both are
  // triggered. C5 becomes 1 at once and breaks this flow's own start condition. That does not stop
  // the current run but prevents another, so the second flow has the switch from the seventh
  // sub-step on.
  FlowRecord first = Flow(kTriggerAlways, {Code("C5 = 1", 1)}, 0, 1);
  first.startConditions.list.push_back(CommonVariableIs(5, 0));
  Use({first, Flow(kTriggerAlways, {Code("C2 = C2 + 1")}, 0, 1)});
  ExpectCounts({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 2}});
}

TEST_F(FlowRuntime, ATriedFlowIsNotTestedAgainInTheSubStepUnlessMultiFire) {
  for (int multi : {0, 1}) {
    SCOPED_TRACE(multi);
    SystemData.MultiFireFlag = multi;
    // The round before leaves this at 1, with which the first firing would already start the flow.
    GameProgress.variables[5] = 0;
    FlowRecord f = Flow(kTriggerTouchedBlock, {Code("C2 = C2 + 1", 10)});
    f.startConditions.list.push_back(CommonVariableIs(5, 1));
    Use({f});
    ResetFlowTriggerFlags(chara_);
    FireFlowTrigger(chara_, kTriggerTouchedBlock);
    EXPECT_FALSE(chara_.RunningFlows[0].Running);
    GameProgress.variables[5] = 1;
    // The condition holds now, but the flags were not cleared in between. Without MultiFireFlag
    // the flow counts as tried and stays stopped; with it, the flow is tested again and starts.
    FireFlowTrigger(chara_, kTriggerTouchedBlock);
    EXPECT_EQ(chara_.RunningFlows[0].Running, multi);
  }
}

TEST_F(FlowRuntime, BeforeTheStageStartsOnlyParallelCommandsFromKind16Run) {
  Use({Flow(kTriggerBeforeStageStart,
            {Code("C1 = C1 + 1", 0, 1), Code("C2 = C2 + 1"), StraightMove(3, 20, 10, 1), CountWithStatusOperation(3, 1),
             Command(kCommandWait, 10, 1)})});
  // Firing this trigger runs the commands by itself, without StepRunningFlows. The second command
  // is not parallel and is passed over without holding up those behind it, so C3 still rises. The
  // flow is over at once, even with a wait of 10 tenths in it.
  FireFlowTrigger(chara_, kTriggerBeforeStageStart);
  EXPECT_EQ(C(1), 1);
  EXPECT_EQ(C(2), 0);
  EXPECT_EQ(C(3), 1);
  EXPECT_EQ(chara_.Vx, 0) << "moves do not run";
  EXPECT_FALSE(chara_.RunningFlows[0].Running);
  FireFlowTrigger(chara_, kTriggerAlways);
  EXPECT_EQ(C(1), 1) << "never fired by another trigger";
}

TEST_F(FlowRuntime, FlowOperationsStartPauseResumeEndAndStopForever) {
  // The counting flow stands first in the list, so it has already been stepped when an operation
  // acts on it in the same sub-step. Its use time of 100 tenths is 600 sub-steps, far longer than
  // the table, so only the operations can end it.
  Use({
      Flow(kTriggerOnlyByFlowOperation, {Code("C1 = C1 + 1", 100)}, 1),
      Flow(kTriggerTouchedBlock, {FlowOperationOf(kFlowPause, kFlowById, 1)}),
      Flow(kTriggerBlockLeftOrRight, {FlowOperationOf(kFlowResume, kFlowById, 1)}),
      Flow(kTriggerBlockLeft, {FlowOperationOf(kFlowEnd, kFlowById, 1)}),
      Flow(kTriggerBlockRight, {FlowOperationOf(kFlowStopForever, kFlowById, 1)}),
      Flow(kTriggerBlockAbove, {FlowOperationOf(kFlowStart, kFlowById, 1)}),
  });
  struct Row {
    std::initializer_list<int> fired;
    int c1;
  } rows[] = {
      {{kTriggerBlockAbove}, 0},  // started after its own turn in the pass
      {{}, 1},
      {{}, 2},
      {{kTriggerTouchedBlock}, 3},  // stepped, then paused
      {{}, 3},
      {{kTriggerBlockLeftOrRight}, 3},  // resumed after its turn
      {{}, 4},
      {{kTriggerBlockLeft}, 5},  // stepped, then ended
      {{}, 5},
      {{kTriggerBlockAbove}, 5},
      {{}, 6},
      {{kTriggerBlockRight}, 7},  // stopped for good
      {{kTriggerBlockAbove}, 7},
      {{}, 7},
  };
  // Rows 9 and 12 fire the same start operation. After an ordinary end the count goes on from 5 to
  // 6; after the stop for good it remains at 7.
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SubStep(rows[i].fired);
    EXPECT_EQ(C(1), rows[i].c1) << "row " << i;
  }
  EXPECT_TRUE(chara_.RunningFlows[0].StoppedForever);
}

TEST_F(FlowRuntime, StartByIdRestartsEveryFlowOfTheIdAndAPausedOneStaysPaused) {
  Use({Flow(kTriggerOnlyByFlowOperation, {Code("C1 = C1 + 1", 100)}, 4),
       Flow(kTriggerOnlyByFlowOperation, {Code("C2 = C2 + 1", 100)}, 4),
       Flow(kTriggerTouchedBlock, {FlowOperationOf(kFlowStart, kFlowById, 4)})});
  SubStep({kTriggerTouchedBlock});
  SubStep();
  EXPECT_EQ(C(1), 1);
  EXPECT_EQ(C(2), 1);
  PauseFlow(chara_.RunningFlows[1]);
  // The first flow is stepped before the start operation reaches it, so C1 becomes 2 here and 3 in
  // the first sub-step of the new run. The second flow is restarted as well, but its pause
  // outlives the restart and C2 stays at 1.
  SubStep({kTriggerTouchedBlock});
  EXPECT_TRUE(chara_.RunningFlows[1].Running);
  EXPECT_TRUE(chara_.RunningFlows[1].Paused);
  EXPECT_EQ(chara_.RunningFlows[1].Commands[0].Remaining, 0) << "restarted";
  SubStep();
  EXPECT_EQ(C(1), 3);
  EXPECT_EQ(C(2), 1);
}

TEST_F(FlowRuntime, ADeletedFlowIsRemovedAfterThePass) {
  Use({Flow(kTriggerAlways, {Code("C1 = C1 + 1", 100)}, 2),
       Flow(kTriggerTouchedBlock, {FlowOperationOf(kFlowDelete, kFlowById, 2)}),
       Flow(kTriggerAlways, {Code("C2 = C2 + 1", 100)})});
  // The deletion is asked for in the middle of the pass: C1 has already been counted once, and the
  // third flow still gets its turn. The list shrinks only in FinishFlowPass, after which the third
  // flow has moved from index 2 to 1.
  SubStep({kTriggerTouchedBlock});
  ASSERT_EQ(chara_.RunningFlows.size(), 2u);
  ASSERT_EQ(chara_.Def.flows.size(), 2u);
  EXPECT_EQ(chara_.RunningFlows[1].FlowIndex, 1) << "relinked";
  SubStep();
  EXPECT_EQ(C(1), 1);
  EXPECT_EQ(C(2), 2);
}

TEST_F(FlowRuntime, RestartingItsOwnFlowSkipsTheOperationInTheNewRun) {
  // Were the operation not counted as done, it would restart the flow again and again and C2 would
  // never rise. Once C2 has run, the flow ends, and the fifth sub-step starts an ordinary new run
  // with C1 at 3.
  Use({Flow(kTriggerAlways,
            {Code("C1 = C1 + 1"), FlowOperationOf(kFlowStart, kThisFlow), Code("C2 = C2 + 1")})});
  // The operation command counts as done in the restarted run, so commands 0 and 1 are both
  // eligible at its next sub-step and command 2 follows.
  ExpectCounts({{1, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}});
}

TEST_F(FlowRuntime, KeySequencesFireOnThePressOrWhileHeldWithKeyRepeat) {
  for (int repeat : {0, 1}) {
    SCOPED_TRACE(repeat);
    GameProgress.variables[1] = 0;
    // A new input drops the button and the history left by the round before; the histories have to
    // be prepared again, as in SetUp.
    PlayerInputs[0] = PlayerInput();
    PlayerInputs[0].PrepareKeyHistories();
    FlowRecord f = Flow(kTriggerAlways, {Code("C1 = C1 + 1")});
    f.keyConditions.push_back(KeysPressed({11}));  // button 1
    f.keyHoldMode = static_cast<std::int8_t>(repeat);
    Use({f});
    // The buttons are set first and then recorded, and SubStep comes after that, because a press
    // shows only as a change in the recorded history.
    auto frame = [](std::uint16_t buttons) {
      PlayerInputs[0].Buttons = buttons;
      PlayerInputs[0].RecordKeyHistories();
    };
    for (int i = 0; i < 5; ++i) {
      frame(1);
      SubStep();
    }
    // The button is held for five frames: without repeat the press counts once, with repeat it
    // fires in each sub-step.
    EXPECT_EQ(C(1), repeat ? 5 : 1);
    frame(0);
    SubStep();
    frame(1);
    SubStep();
    EXPECT_EQ(C(1), repeat ? 6 : 2) << "pressed again";
  }
}

TEST_F(FlowRuntime, AFlowInsertedWhileItsKeysAreHeldWaitsForANewPress) {
  FlowRecord f = Flow(kTriggerAlways, {Code("C1 = C1 + 1")});
  f.keyConditions.push_back(KeysPressed({11}));
  Use({Flow(kTriggerAlways, {Code("C2 = C2 + 1", 100)})});
  PlayerInputs[0].Buttons = 1;
  PlayerInputs[0].RecordKeyHistories();
  // The press was recorded just before this call, so the new flow would otherwise take it for a
  // fresh one. The flow goes in at index 0 and moves the older one to 1, whose FlowIndex has to
  // follow.
  EXPECT_EQ(InsertFlows(chara_, {f}, 0, 1, 0), 1);
  ASSERT_EQ(chara_.RunningFlows.size(), 2u);
  EXPECT_EQ(chara_.Def.flows[1].commands[0].text, "C2 = C2 + 1");
  EXPECT_EQ(chara_.RunningFlows[1].FlowIndex, 1);
  SubStep();
  EXPECT_EQ(C(1), 0);
  PlayerInputs[0].Buttons = 0;
  PlayerInputs[0].RecordKeyHistories();
  SubStep();
  PlayerInputs[0].Buttons = 1;
  PlayerInputs[0].RecordKeyHistories();
  SubStep();
  EXPECT_EQ(C(1), 1);
}

TEST_F(FlowRuntime, RemovingFlowsById) {
  Use({Flow(kTriggerAlways, {}, 1), Flow(kTriggerAlways, {}, 2), Flow(kTriggerAlways, {}, 1),
       Flow(kTriggerAlways, {}, 3)});
  // Belongs to the flow at index 3, with id 3. It moves to index 1 below, and the equal serial
  // shows that it is still the same running flow and was not built anew.
  const int serialOfThird = chara_.RunningFlows[3].Serial;
  // -1 says that no flow had the id; 0 says that the removal took place.
  EXPECT_EQ(RemoveFlowsById(chara_, 9), -1);
  EXPECT_EQ(RemoveFlowsById(chara_, 1), 0);
  ASSERT_EQ(chara_.Def.flows.size(), 2u);
  ASSERT_EQ(chara_.RunningFlows.size(), 2u);
  EXPECT_EQ(chara_.Def.flows[1].flowId, 3);
  EXPECT_EQ(chara_.RunningFlows[1].Serial, serialOfThird);
  EXPECT_EQ(chara_.RunningFlows[1].FlowIndex, 1);
  // Id 0 matches any flow: the two that are left have the ids 2 and 3, and both go.
  EXPECT_EQ(RemoveFlowsById(chara_, 0), 0);
  EXPECT_TRUE(chara_.RunningFlows.empty());
  EXPECT_TRUE(chara_.Def.flows.empty());
}

// Characters read their definition's flows without a copy of their own until one changes them;
// a change (a jump's set-up writing its rise time, a flow removed) leaves the definition and the
// other characters as they were.
TEST_F(FlowRuntime, CharactersShareTheirDefinitionsFlowsUntilOneChangesThem) {
  CharacterDefinition plain;
  plain.flows = std::vector<FlowRecord>{Flow(kTriggerAlways, {Code("C1 = C1 + 1")}, 1),
                                        Flow(kTriggerAlways, {Code("C2 = C2 + 1", 1)}, 2)};
  CharaObject a, b;
  a.Def = plain;
  b.Def = plain;
  InsertFlows(a);
  InsertFlows(b);
  ResetFlowTriggerFlags(a);
  FireFlowTrigger(a, kTriggerAlways);
  StepRunningFlows(a, 0);
  EXPECT_EQ(C(1), 1);
  // Firing and stepping only read the records, so neither character has needed a copy yet.
  EXPECT_TRUE(a.Def.flows.SharesStoreWith(plain.flows));
  EXPECT_TRUE(b.Def.flows.SharesStoreWith(plain.flows));
  // The running command holds the address of the definition's own record.
  EXPECT_EQ(a.RunningFlows[0].Commands[0].Command, &plain.flows.Read()[0].commands[0]);

  RemoveFlowAt(a, 0);
  EXPECT_EQ(a.Def.flows.size(), 1u);
  // The removal gave this character a store of its own, so its running commands have to point at
  // the new records; the old addresses belong to the definition.
  EXPECT_EQ(a.RunningFlows[0].Commands[0].Command, &a.Def.flows.Read()[0].commands[0]);
  EXPECT_EQ(plain.flows.size(), 2u);
  EXPECT_EQ(b.Def.flows.size(), 2u);
  EXPECT_TRUE(b.Def.flows.SharesStoreWith(plain.flows));

  CharacterDefinition jumper;
  CommandRecord jump = Command(kCommandJump, 7);
  if (jump.params.size() < 3) jump.params.resize(3);
  jump.params[2] = 4;  // the height
  jumper.flows = std::vector<FlowRecord>{Flow(kTriggerAlways, {Code("C1 = C1 + 1"), jump})};
  CharaObject c;
  c.Def = jumper;
  InsertFlows(c);
  const int rise = JumpRiseTenths(4);
  // If the rise were 7 as well, the checks below could not tell a changed use time from an
  // untouched one.
  ASSERT_NE(rise, 7);
  EXPECT_EQ(c.Def.flows.Read()[0].commands[1].useTime, rise);
  EXPECT_EQ(jumper.flows.Read()[0].commands[1].useTime, 7) << "the definition was changed";
  // Command 0 was not altered by the jump, but it too must point into the copy, since the whole
  // list of flows was copied.
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(c.RunningFlows[0].Commands[i].Command, &c.Def.flows.Read()[0].commands[i]) << i;
}

TEST_F(FlowRuntime, AnimationsAreScheduledToEndWhenTheirCommandStarts) {
  // Anime 1: 2 + 3 tenths before its loop-start frame = 30 frames.
  globals_.Keep(ProjectDatabase.Anime);
  ProjectDatabase.Anime.resize(2);
  ProjectDatabase.Anime[1].frames.resize(3);
  ProjectDatabase.Anime[1].frames[0].duration = 2;
  ProjectDatabase.Anime[1].frames[1].duration = 3;
  // Not part of the 30 frames, because this is the loop-start frame itself.
  ProjectDatabase.Anime[1].frames[2].duration = 7;
  ProjectDatabase.Anime[1].frames[2].lock = 1;
  struct Case {
    int subSteps;
    std::vector<int> before;  // use times (tenths) of the commands before, none parallel
    int start, skipped, frames;
  } cases[] = {
      {1, {10}, 30, 0, 30},   // 60 sub-steps before it: starts 30 before the command
      {1, {2}, 0, 18, 12},    // 12 before: its first 18 frames are cut
      {3, {1, 1}, 0, 18, 12}, // 36 sub-steps before it of 90: (90 - 36) / 3 frames cut
      {1, {}, 0, 30, 0},
  };
  for (const Case& c : cases) {
    // Set before Use, because the schedule is worked out while the flows are inserted.
    CurrentStage.subSteps = c.subSteps;
    std::vector<CommandRecord> commands;
    for (int t : c.before) commands.push_back(Command(kCommandWait, t));
    CommandRecord animated = Command(kCommandWait, 4);
    animated.anime = 1;
    commands.push_back(animated);
    Use({Flow(kTriggerAlways, commands)});
    ASSERT_EQ(chara_.RunningFlows[0].AnimeSchedule.size(), 1u);
    const AnimeScheduleEntry& e = chara_.RunningFlows[0].AnimeSchedule[0];
    EXPECT_EQ(e.Start, c.start);
    EXPECT_EQ(e.SkippedFrames, c.skipped);
    EXPECT_EQ(e.FramesToPlay, c.frames);
    // 4 tenths are 24 frames. The case with three sub-steps per frame expects the same number, so
    // this time is counted in frames.
    EXPECT_EQ(e.CommandTime, 24);
    EXPECT_EQ(e.Flag, 1);
  }
}

TEST_F(FlowRuntime, ACodeErrorShowsItsBoxOncePerStartOfTheCommand) {
  ExpectReportLine("0除算が行われました！");
  // C9 is 0, so the division fails in each of the six sub-steps the command lasts, but only the
  // first one shows the box.
  Use({Flow(kTriggerAlways, {Code("C1 = C1 + 1 / C9", 1)})});
  for (int i = 0; i < 6; ++i) SubStep();
  EXPECT_EQ(ObservedReportLines().size(), 1u);
  SubStep();  // the flow starts again
  EXPECT_EQ(ObservedReportLines().size(), 2u);
}

}  // namespace
