// The flow runtime: builds one running flow per flow record of a character, fires triggers
// (start conditions, then key sequences), starts, steps, pauses, resumes, ends and removes
// running flows, and runs one command step through the table of command handlers. Times are
// sub-steps. While flows run the play scene publishes the current character, running flow and
// command state; trigger firing clears all three when it returns.
#pragma once
#include <vector>

#include "actors/chara_object.h"
#include "flows/running_flow.h"
#include "records/flow_records.h"

// FlowTrigger: who starts a flow.
enum FlowTrigger : int {
  kTriggerAlways = 0,
  kTriggerDamaged = 1,
  kTriggerImpacted = 2,
  kTriggerDied = 3,
  kTriggerTouchedChara = 4,
  kTriggerTouchedBlockChara = 5,
  kTriggerOnBlockChara = 6,
  kTriggerHitByShot = 7,
  kTriggerTouchedItem = 8,
  kTriggerTouchedBlock = 9,
  kTriggerBlockLeftOrRight = 10,
  kTriggerBlockLeft = 11,
  kTriggerBlockRight = 12,
  kTriggerBlockAboveOrBelow = 13,
  kTriggerBlockAbove = 14,
  kTriggerBlockBelow = 15,
  kTriggerRiddenByHero = 16,
  kTriggerRiddenByChara = 17,
  kTriggerBeforeStageStart = 18,
  kTriggerOnlyByFlowOperation = 19,
};

// FlowCommandKind: the kind byte of a flow command.
enum FlowCommandKind : int {
  kCommandNone = 0,
  kCommandWait = 1,
  kCommandStraightMove = 2,
  kCommandGroundTurnBackMove = 3,
  kCommandCircleMove = 4,
  kCommandChargeMove = 5,
  kCommandHomingMove = 6,
  kCommandAvoidOffscreenMove = 7,
  kCommandDisableMove = 8,
  kCommandChangeDirection = 9,
  kCommandJump = 10,
  kCommandShot = 11,
  kCommandSword = 12,
  kCommandSummonBlock = 13,
  kCommandSummonChara = 14,
  kCommandSummonItem = 15,
  kCommandFlowOperation = 16,
  kCommandStageClear = 17,
  kCommandGameWait = 18,
  kCommandMessage = 19,
  kCommandWarp = 20,
  kCommandSetTarget = 21,
  kCommandStatusOperation = 22,
  kCommandStatusOperation2 = 23,
  kCommandGetItem = 24,
  kCommandChangeGraphic = 25,
  kCommandChangeBaseAnimeSet = 26,
  kCommandRunAnime = 27,
  kCommandRunEffect = 28,
  kCommandRunCharaEffect = 29,
  kCommandRunScreenEffect = 30,
  kCommandShowPicture = 31,
  kCommandChangeScreenColour = 32,
  kCommandChangeBackground = 33,
  kCommandPlaySoundEffect = 34,
  kCommandPlayBgm = 35,
  kCommandRunCode = 36,
  kFlowCommandKindCount = 37,
};

// FlowOperation (parameter 0 of kind 16) and FlowOperationTarget (parameter 1).
enum FlowOperation : int { kFlowStart = 0, kFlowEnd = 1, kFlowPause = 2, kFlowResume = 3, kFlowDelete = 4, kFlowStopForever = 5 };
enum FlowOperationTarget : int { kThisFlow = 0, kAllButThisFlow = 1, kFlowById = 2 };

inline constexpr int kSwitchCount = 27;  // switch numbers 1..26, entry 0 unused

using FlowCommandHandler = void (*)(CharaObject& chara, CommandRunState& state);
using CommandSetupHandler = void (*)(CommandRunState& state, CharaObject& chara, int facing);
extern const FlowCommandHandler FlowCommandHandlers[kFlowCommandKindCount];
extern const CommandSetupHandler CommandSetupHandlers[kFlowCommandKindCount];

// The flow record of a running flow and the command record of a command state (the
// character's own copies).
const FlowRecord& FlowOf(const CharaObject& chara, const RunningFlow& flow);
// The record of one of the character's command run states, to change: the character's flows are
// made its own first (they may be shared) and its run states linked to them again.
CommandRecord& WritableCommand(CharaObject& chara, CommandRunState& state);

// insert 0: rebuild the running flows from the given list (the character's own flow list at
// entry); insert 1: insert copies of the flows at the position (appended for -1 or a position
// past the end). Returns the number of flows given.
int InsertFlows(CharaObject& chara, const std::vector<FlowRecord>& flows, int facing, int insert, int position);
// Every running flow of the character's definition (character entry).
void InsertFlows(CharaObject& chara);

// Indices and command links of every running flow set to the character's lists again.
void RelinkRunningFlows(CharaObject& chara);
void AppendRunningFlow(CharaObject& chara, const RunningFlow& flow);
void RemoveFlowAt(CharaObject& chara, int index);
// Id 0 removes every flow (returns 0); else every flow with the id, returning the first
// position removed, or -1.
int RemoveFlowsById(CharaObject& chara, int flowId);

void ResetFlowTriggerFlags(CharaObject& chara);
void FireFlowTrigger(CharaObject& chara, int trigger);

void StartFlow(CharaObject& chara, RunningFlow& flow);
// 1 when the flow's last command is done.
int StepFlow(CharaObject& chara, RunningFlow& flow);
void EndFlow(RunningFlow& flow, CharaObject& chara);
void PauseFlow(RunningFlow& flow);
void ResumeFlow(RunningFlow& flow);
void StopFlowForever(RunningFlow& flow, CharaObject& chara);

// 1 when the command is done.
int RunCommandStep(CharaObject& chara, CommandRunState& state);
void ResetCommandRunState(CommandRunState& state);
void DispatchFlowCommand(CharaObject& chara, CommandRunState& state);

// 1 when the flow's key sequence holds now (an empty one holds); edge-triggered unless the
// flow's key repeat flag is set.
int CheckKeySequences(CharaObject& chara, RunningFlow& flow);

// Kind 16.
void FlowOperationCommand(CharaObject& chara, CommandRunState& state);

// The flow pass shared by the hero and the other characters: ends flows without commands,
// skips paused and stopped ones (and every flow but trigger 3 ones when deathFlowsOnly),
// steps the others and ends the finished ones. Returns 1 as soon as a stepped flow that is not
// a death flow left hp at 0 or less (unless deathFlowsOnly).
int StepRunningFlows(CharaObject& chara, int deathFlowsOnly);
// After the flow pass: deleted flows removed, ended switches released.
void FinishFlowPass(CharaObject& chara);

// The command animations of a flow (keyed by its serial).
void RemoveFlowAnimations(CharaObject& chara, int flowSerial);
void EndFlowAnimations(CharaObject& chara, int flowSerial);
void ResumeFlowAnimations(CharaObject& chara, int flowSerial);
