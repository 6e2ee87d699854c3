/*
 * Turns a character's flow records into running flows and drives them one sub-step at a time.
 * InsertFlows builds the run states, FireFlowTrigger starts flows whose conditions and keys hold,
 * StepRunningFlows advances them through StepFlow and RunCommandStep, and FinishFlowPass then
 * removes deleted flows and releases switches. Records and running flows are two lists matched by
 * index, and command states point into the records, so code that moves either list has to relink.
 * Commands may change both lists while they run, which is why the steppers compare a stamp before
 * they touch a flow again.
 */
#include "flows/flow_runtime.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "flows/key_sequences.h"
#include "play/map_collision.h"
#include "play/play_scene.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"

namespace {

// At least 1, because speeds and animation times are divided by it.
int SubSteps() { return CurrentStage.subSteps > 0 ? CurrentStage.subSteps : 1; }

// Times are worked out in long long and clamped here, so an extreme record value stops at the int
// limit instead of wrapping.
int Saturate(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// A record may hold fewer parameters than its kind reads; the absent ones count as 0.
std::int32_t Param(const CommandRecord& c, std::size_t i) { return i < c.params.size() ? c.params[i] : 0; }

// A message that continues a key-wait chain: it neither clears nor ends the chain as others do.
bool IsChainedMessage(const CommandRecord& c) {
  return c.kind == kCommandMessage && Param(c, 15) == 0 && Param(c, 6) == 0;
}

// Only grows the arrays, so switches already set keep their state.
void EnsureSwitchFlags(CharaObject& chara) {
  if (chara.SwitchBytes.size() < kSwitchCount) chara.SwitchBytes.resize(kSwitchCount, 0);
  if (chara.ReleaseFlags.size() < kSwitchCount) chara.ReleaseFlags.resize(kSwitchCount, 0);
  if (chara.StepFlags.size() < kSwitchCount) chara.StepFlags.resize(kSwitchCount, 0);
}

// Only marks the switch. SwitchBytes stays set until FinishFlowPass, so the end of one flow does
// not free the switch in the middle of a pass.
void FlagSwitchEnded(CharaObject& chara, int sw) {
  CheckedAt(chara.ReleaseFlags, sw) = 1;
  chara.ReleasePending = 1;
}

// Command i of the flow, linked to the character's copy of its record.
CommandRunState& LinkedCommand(const FlowRecord& record, RunningFlow& flow, std::size_t i) {
  CommandRunState& state = flow.Commands[i];
  state.Command = &record.commands[i];
  return state;
}

void LinkCommands(CharaObject& chara, RunningFlow& flow) {
  const FlowRecord& record = FlowOf(chara, flow);
  const std::size_t n = std::min(record.commands.size(), flow.Commands.size());
  for (std::size_t i = 0; i < n; ++i) LinkedCommand(record, flow, i);
}

// Frames an animation runs before its first loop-start frame.
long long AnimeLeadFrames(int anime) {
  // Durations are tenths of a second at 6 frames each: frames of 2 and 3 before the first locked
  // one give 5 * 6 = 30. Without a locked frame the whole animation counts.
  const AnimeRecord& record = CheckedAt(ProjectDatabase.Anime, anime);
  long long tenths = 0;
  for (const AnimeFrameRecord& f : record.frames) {  // "loop-start flag" = lock
    if (f.lock) break;
    tenths += f.duration;
  }
  return tenths * 6;
}

// Animations are scheduled to end exactly when their command starts, cut at the front when the
// flow before the command is too short.
void BuildAnimeSchedule(RunningFlow& flow, const FlowRecord& record) {
  flow.AnimeSchedule.clear();
  // L is in frames and T in sub-steps, so L is scaled by b before the two are compared.
  const long long b = SubSteps();
  for (std::size_t i = 0; i < record.commands.size(); ++i) {
    const CommandRecord& c = record.commands[i];
    if (c.anime == 0) continue;
    const long long L = AnimeLeadFrames(c.anime);
    const long long Ls = L * b;
    long long T = 0;
    // Parallel commands add nothing, since the command after them starts in the same sub-step.
    for (std::size_t n = 0; n < i; ++n)
      if (record.commands[n].parallel != 1) T += flow.Commands[n].UseTime;
    AnimeScheduleEntry entry;
    entry.Anime = c.anime;
    entry.CommandTime = c.useTime * 6;
    entry.Flag = (c.kind == kCommandJump || c.kind == kCommandSword) ? 0 : 1;
    long long remainder = Ls;
    bool placed = false;
    for (std::size_t n = i; n-- > 0;) {
      if (record.commands[n].parallel == 1) continue;
      remainder -= flow.Commands[n].UseTime;
      if (remainder <= 0) {
        // With b = 2, a lead of 30 frames takes 60 sub-steps; after an earlier command of 100 the
        // animation starts at 40 and plays all 30 frames.
        entry.Start = Saturate(T - Ls);
        entry.SkippedFrames = 0;
        entry.FramesToPlay = Saturate(L);
        placed = true;
        break;
      }
    }
    if (!placed) {
      // Too little time before the command: with a lead of 60 sub-steps, T = 40 and b = 2, the
      // first (60 - 40) / 2 = 10 frames are skipped and 20 are played from the start of the flow.
      // For the first command T is 0, so the whole lead is skipped.
      const long long skipped = std::min((Ls - T) / b, L);
      entry.Start = 0;
      entry.SkippedFrames = Saturate(skipped);
      entry.FramesToPlay = Saturate(L - skipped);
    }
    flow.AnimeSchedule.push_back(entry);
  }
}

void BuildRunningFlow(CharaObject& chara, RunningFlow& flow, int index, int facing) {
  // The fresh state gets a new serial, so animations started under an earlier serial are not taken
  // for this flow's.
  flow = RunningFlow{};
  flow.FlowIndex = index;
  flow.Serial = chara.NextFlowSerial++;
  const int b = SubSteps();
  flow.Commands.resize(CheckedAt(chara.Def.flows.Read(), index).commands.size());
  for (std::size_t i = 0; i < flow.Commands.size(); ++i) {
    // Looked up again for each command: a set-up may have made the character's flows its own.
    const FlowRecord& record = CheckedAt(chara.Def.flows.Read(), index);
    if (i >= record.commands.size()) break;
    CommandRunState& state = LinkedCommand(record, flow, i);
    const CommandRecord& c = record.commands[i];
    // Tenths of a second to sub-steps, with a step per place in the formation: useTime 5,
    // useTimeStep 2, FormationIndex 3 and b = 2 give (2 * 3 + 5) * 2 * 6 = 132.
    state.UseTime = Saturate((static_cast<long long>(c.useTimeStep) * chara.FormationIndex + c.useTime) * b * 6);
    if (c.move) {
      const cEdMove& m = *c.move;
      // Record speeds are tenths per frame and are spread over the sub-steps: speed 30 with no
      // formation step and b = 2 gives 1.5 per sub-step.
      state.Speed = (static_cast<double>(m.speedStep) * chara.FormationIndex + m.speed) * 0.1 / b;
      if (m.inertia) state.MaxSpeed = m.inertiaMaxSpeed * 0.1 / b;
      state.MoveOption = static_cast<std::uint8_t>(m.direction);
    }
    // Called last, so the set-up handler finds use time, speed and direction already filled in and
    // may build on them.
    if (c.kind >= 0 && c.kind < kFlowCommandKindCount && CommandSetupHandlers[c.kind])
      CommandSetupHandlers[c.kind](state, chara, facing);
  }
}

// A command can change the character's flow lists (an item's flow change on a character that
// is not the hero). Stepping stops there: the flow being stepped may have moved or gone.
struct FlowListStamp {
  // The addresses are kept for comparison and not followed. Take the stamp just before a command
  // runs and ask it before using any reference to the flow or its record afterwards.
  explicit FlowListStamp(const CharaObject& c)
      : chara(c), flows(c.RunningFlows.data()), records(c.Def.flows.data()), count(c.RunningFlows.size()) {}
  bool Changed() const {
    return chara.RunningFlows.data() != flows || chara.Def.flows.data() != records || chara.RunningFlows.size() != count;
  }
  const CharaObject& chara;
  const RunningFlow* flows;
  const FlowRecord* records;
  std::size_t count;
};

RunningFlow* CurrentFlow() { return CurrentPlayScene ? CurrentPlayScene->CurrentRunningFlow : nullptr; }

// Marks the flow that issued the command, not the one operated on; StepFlow reads the mark once
// the command returns.
void SetBreak() {
  if (RunningFlow* f = CurrentFlow()) f->Break = 1;
}

}  // namespace

const FlowRecord& FlowOf(const CharaObject& chara, const RunningFlow& flow) {
  return CheckedAt(chara.Def.flows.Read(), flow.FlowIndex);
}

CommandRecord& WritableCommand(CharaObject& chara, CommandRunState& state) {
  for (RunningFlow& flow : chara.RunningFlows) {
    // The state's address tells which flow holds it, and its offset gives the command's index,
    // which stays good when the records are copied.
    if (flow.Commands.empty() || &state < flow.Commands.data() || &state >= flow.Commands.data() + flow.Commands.size())
      continue;
    const auto i = static_cast<std::size_t>(&state - flow.Commands.data());
    std::vector<FlowRecord>& own = chara.Def.flows.Write();
    // Write may have given the character a new copy of the records, so each link into the old ones
    // has to be renewed before it is used.
    RelinkRunningFlows(chara);
    if (flow.FlowIndex >= 0 && static_cast<std::size_t>(flow.FlowIndex) < own.size() &&
        i < own[static_cast<std::size_t>(flow.FlowIndex)].commands.size())
      return own[static_cast<std::size_t>(flow.FlowIndex)].commands[i];
    break;
  }
  // Not a command of this character's flows (a test's own state): its record is written as it is.
  return const_cast<CommandRecord&>(*state.Command);
}

int InsertFlows(CharaObject& chara, const std::vector<FlowRecord>& flows, int facing, int insert, int position) {
  EnsureSwitchFlags(chara);
  const int given = static_cast<int>(flows.size());
  int base = 0;
  if (!insert) {
    // Skipped when the caller passed the character's own list, which already is the wanted
    // content.
    if (&flows != &chara.Def.flows.Read()) chara.Def.flows = flows;
    chara.RunningFlows.clear();
    chara.RunningFlows.resize(chara.Def.flows.size());
  } else {
    const std::vector<FlowRecord> copies = flows;  // the list may be the character's own
    const int count = static_cast<int>(chara.Def.flows.size());
    // With 4 flows, position 2 inserts before the third; -1, 4 or 9 all append at 4.
    base = (position == -1 || position >= count || position < 0) ? count : position;
    chara.Def.flows.insert(chara.Def.flows.begin() + base, copies.begin(), copies.end());
    // Blank states go in at the same place as the records, which keeps the two lists matched. The
    // relink then corrects the index of the flows pushed back.
    chara.RunningFlows.insert(chara.RunningFlows.begin() + base, copies.size(), RunningFlow{});
    RelinkRunningFlows(chara);
  }
  const int built = insert ? given : static_cast<int>(chara.Def.flows.size());
  for (int g = 0; g < built; ++g) {
    RunningFlow& flow = chara.RunningFlows[static_cast<std::size_t>(base + g)];
    BuildRunningFlow(chara, flow, base + g, facing);
    // An inserted flow starts out latched: keys already held at that moment do not start it, and
    // they must stop matching once before they can.
    if (insert && FlowOf(chara, flow).keyHoldMode == 0) flow.KeyLatch = 1;
  }
  // A separate loop, so the schedules read use times after the set-up handlers of all these flows
  // have run.
  for (int g = 0; g < built; ++g) {
    RunningFlow& flow = chara.RunningFlows[static_cast<std::size_t>(base + g)];
    BuildAnimeSchedule(flow, FlowOf(chara, flow));
  }
  return given;
}

void InsertFlows(CharaObject& chara) { InsertFlows(chara, chara.Def.flows, chara.Facing, 0, 0); }

void RelinkRunningFlows(CharaObject& chara) {
  const std::size_t n = std::min(chara.RunningFlows.size(), chara.Def.flows.size());
  for (std::size_t i = 0; i < n; ++i) {
    RunningFlow& flow = chara.RunningFlows[i];
    flow.FlowIndex = static_cast<int>(i);
    // A different count means the states are not built yet, as for flows just inserted;
    // BuildRunningFlow links those.
    if (flow.Commands.size() == chara.Def.flows.Read()[i].commands.size()) LinkCommands(chara, flow);
  }
}

// The flow takes its index from its position, so its record should already stand at the same
// position in Def.flows; otherwise it is not relinked.
void AppendRunningFlow(CharaObject& chara, const RunningFlow& flow) {
  chara.RunningFlows.push_back(flow);
  RelinkRunningFlows(chara);
}

void RemoveFlowAt(CharaObject& chara, int index) {
  RunningFlow& flow = CheckedAt(chara.RunningFlows, index);
  // Ended while its record is still in place, because EndFlow reads the switch letter from it.
  EndFlow(flow, chara);
  RemoveFlowAnimations(chara, flow.Serial);
  if (index < 0 || static_cast<std::size_t>(index) >= chara.RunningFlows.size()) return;
  chara.RunningFlows.erase(chara.RunningFlows.begin() + index);
  if (static_cast<std::size_t>(index) < chara.Def.flows.size()) chara.Def.flows.erase(chara.Def.flows.begin() + index);
  RelinkRunningFlows(chara);
}

int RemoveFlowsById(CharaObject& chara, int flowId) {
  if (flowId == 0) {
    // Ending them first flags their switches for release, which clearing the lists alone would not
    // do.
    for (RunningFlow& flow : chara.RunningFlows) EndFlow(flow, chara);
    chara.RunningFlows.clear();
    chara.Def.flows.clear();
    chara.RunningAnimes.clear();
    RelinkRunningFlows(chara);
    return 0;
  }
  int first = -1;
  // The index stays put after a removal because the next flow moves into the gap. With ids 7, 5,
  // 5, removing 5 takes position 1 twice and returns 1.
  for (std::size_t i = 0; i < chara.RunningFlows.size();) {
    if (i < chara.Def.flows.size() && chara.Def.flows.Read()[i].flowId == flowId) {
      if (first < 0) first = static_cast<int>(i);
      RemoveFlowAt(chara, static_cast<int>(i));
    } else {
      ++i;
    }
  }
  return first;
}

// StepFlags keep a switch closed for the rest of a step even after its release, so they have to be
// cleared before its flows can start again.
void ResetFlowTriggerFlags(CharaObject& chara) {
  for (RunningFlow& flow : chara.RunningFlows) flow.TriedThisStep = flow.StartedThisStep = 0;
  std::fill(chara.StepFlags.begin(), chara.StepFlags.end(), 0);
}

void FireFlowTrigger(CharaObject& chara, int trigger) {
  EnsureSwitchFlags(chara);
  if (CurrentPlayScene) CurrentPlayScene->CurrentChara = &chara;
  // By index: a command run by a trigger-18 start can change the list.
  for (std::size_t i = 0; i < chara.RunningFlows.size(); ++i) {
    RunningFlow& flow = chara.RunningFlows[i];
    const FlowRecord& record = FlowOf(chara, flow);
    if (record.trigger != trigger) continue;
    // With the flag at 0 a flow gets one try per step, whichever trigger comes first. Otherwise
    // several triggers may try it, but StartedThisStep still limits it to one start.
    if (SystemData.MultiFireFlag == 0) {
      if (flow.TriedThisStep) continue;
      flow.TriedThisStep = 1;  // counts as tried even when the tests below fail
    }
    if (flow.Running || flow.Paused || flow.StoppedForever || flow.StartedThisStep || flow.Deleted) continue;
    const int sw = record.switchLetter;
    // Flows of one switch exclude each other: while one runs, or once one has started in this
    // step, no other starts by this trigger. Other triggers ignore the switch.
    if (trigger == kTriggerAlways && sw != 0 && (CheckedAt(chara.SwitchBytes, sw) || CheckedAt(chara.StepFlags, sw)))
      continue;
    if (!FlowConditionHolds(flow, chara)) continue;
    // Tested last because a match sets the key latch; done earlier, a failed condition would use
    // up the key press.
    if (!CheckKeySequences(chara, flow)) continue;
    const int player = chara.OperatedBy == 0 ? chara.PlayerNumber : 0;
    flow.InputDirection = PlayerInputs.empty() ? 0 : FirstKeyIndex(CheckedAt(PlayerInputs, player));
    StartFlow(chara, chara.RunningFlows[i]);
  }
  if (CurrentPlayScene) {
    CurrentPlayScene->CurrentChara = nullptr;
    CurrentPlayScene->CurrentRunningFlow = nullptr;
    CurrentPlayScene->CurrentCommandRunState = nullptr;
  }
}

void StartFlow(CharaObject& chara, RunningFlow& flow) {
  EnsureSwitchFlags(chara);
  flow.Running = 1;
  flow.CurrentIndex = 0;
  flow.CurrentFrame = 0;
  flow.MessageChain = 0;
  // Remaining is not set here: EndFlow left it at 0, and StepFlow takes a command that is at 0 and
  // not done as one about to begin.
  for (CommandRunState& c : flow.Commands) c.Done = 0;
  flow.StartedThisStep = 1;
  const FlowRecord& record = FlowOf(chara, flow);
  const int sw = record.switchLetter;
  if (record.trigger == kTriggerAlways && sw != 0) {
    CheckedAt(chara.SwitchBytes, sw) = 1;
    CheckedAt(chara.StepFlags, sw) = 1;
  }
  if (flow.Commands.empty() || record.trigger != kTriggerBeforeStageStart) return;
  // Before the stage starts only the parallel commands of kinds 16 and up run, once each.
  if (CurrentPlayScene) CurrentPlayScene->CurrentRunningFlow = &flow;
  flow.Break = 0;
  // Kept apart so the record can be looked up afresh for each command.
  const int flowIndex = flow.FlowIndex;
  for (std::size_t i = 0; i < flow.Commands.size(); ++i) {
    const FlowRecord& r = CheckedAt(chara.Def.flows.Read(), flowIndex);
    if (i >= r.commands.size()) break;
    const CommandRecord& c = r.commands[i];
    if (c.kind < kCommandFlowOperation || c.parallel == 0) continue;
    CommandRunState& state = LinkedCommand(r, flow, i);
    const FlowListStamp stamp(chara);
    const int done = RunCommandStep(chara, state);
    // Leaves without EndFlow, since the flow reference may no longer be valid.
    if (stamp.Changed()) return;
    if (!done) ShowDebugErrorBoxF("使用時間0なので、ここにくることはあり得ないはず！");
    if (flow.Break) break;
    if (done) state.Done = 1;
  }
  // Ends in the same call, so these flows do not wait for StepRunningFlows to finish them.
  EndFlow(flow, chara);
}

int StepFlow(CharaObject& chara, RunningFlow& flow) {
  if (CurrentPlayScene) CurrentPlayScene->CurrentRunningFlow = &flow;
  flow.Break = 0;
  const FlowRecord& record = FlowOf(chara, flow);
  const int n = static_cast<int>(std::min(record.commands.size(), flow.Commands.size()));
  if (n == 0) return 1;
  // Starts from the first command each time so that parallel ones begun earlier keep running
  // beside the current one. Parallel A of 3 sub-steps followed by B of 2: both run in sub-steps 1
  // and 2, then B, being last, ends the flow with A still one short.
  for (int i = 0; i <= flow.CurrentIndex && i < n; ++i) {
    CommandRunState& state = LinkedCommand(record, flow, static_cast<std::size_t>(i));
    if (state.Done) continue;
    const CommandRecord& c = *state.Command;
    if (state.Remaining == 0) {
      ResetCommandRunState(state);
      // Any other command that takes its turn breaks the chain as it begins. Parallel ones leave
      // it alone, so they may stand between two chained messages.
      if (!IsChainedMessage(c) && c.parallel == 0) flow.MessageChain = 0;
    }
    const bool chained = IsChainedMessage(c);
    const FlowListStamp stamp(chara);
    if (c.parallel == 1) {
      const int done = RunCommandStep(chara, state);
      if (stamp.Changed()) return 0;
      if (done) {
        state.Done = 1;
        if (i == n - 1) return 1;
      }
      if (i == flow.CurrentIndex) ++flow.CurrentIndex;  // the next command starts in this sub-step
      if (flow.Break) return 0;
      continue;
    }
    const int done = RunCommandStep(chara, state);
    if (stamp.Changed()) return 0;
    if (!done) {
      // The break comes from a flow operation; the remaining commands wait for the next step.
      if (flow.Break) return 0;
      continue;
    }
    // At most one command that is not parallel finishes per sub-step.
    state.Done = 1;
    // Set when the message finishes, so a chained message that follows directly sees 1 in
    // MessageHandler.
    if (chained) flow.MessageChain = 1;
    if (i == n - 1) return 1;
    ++flow.CurrentIndex;
    break;
  }
  if (flow.Commands[static_cast<std::size_t>(n - 1)].Done) return 1;
  ++flow.CurrentFrame;
  return 0;
}

void EndFlow(RunningFlow& flow, CharaObject& chara) {
  // Makes a second call harmless: the switch is flagged only by the call that really ends the
  // flow.
  if (!flow.Running) return;
  flow.Running = 0;
  // A later start then gives each command its full use time again.
  for (CommandRunState& c : flow.Commands) c.Remaining = 0;
  const int sw = FlowOf(chara, flow).switchLetter;
  if (sw != 0) FlagSwitchEnded(chara, sw);
}

// Running stays set, so triggers cannot start the flow anew, and the commands keep their remaining
// time for the resume.
void PauseFlow(RunningFlow& flow) { flow.Paused = 1; }
void ResumeFlow(RunningFlow& flow) { flow.Paused = 0; }

// Running is left as it is, while the flag bars both triggers and stepping. The switch is still
// released, so the other flows that share it are not blocked.
void StopFlowForever(RunningFlow& flow, CharaObject& chara) {
  flow.StoppedForever = 1;
  if (!flow.Running) return;
  for (CommandRunState& c : flow.Commands) c.Remaining = 0;
  const int sw = FlowOf(chara, flow).switchLetter;
  if (sw != 0) FlagSwitchEnded(chara, sw);
}

int RunCommandStep(CharaObject& chara, CommandRunState& state) {
  if (CurrentPlayScene) CurrentPlayScene->CurrentCommandRunState = &state;
  DispatchFlowCommand(chara, state);
  // Counted down after the handler, so a use time of 3 runs it three times, and a use time of 0
  // goes to -1 and still runs it once.
  state.Remaining -= 1;
  if (state.Remaining > 0) return 0;
  state.Remaining = 0;
  return 1;
}

// Done is not touched here; StartFlow clears it for the whole flow.
void ResetCommandRunState(CommandRunState& state) {
  state.Remaining = state.UseTime;
  state.FacingCode = state.Started = state.StepCounter = state.StoredFacing = state.ErrorShown = state.WorkInt = 0;
}

void DispatchFlowCommand(CharaObject& chara, CommandRunState& state) {
  if (!state.Command) return;
  const int kind = state.Command->kind;
  // The kind comes from the record and indexes the table, so values outside it are ignored.
  if (kind < 0 || kind >= kFlowCommandKindCount) return;
  if (FlowCommandHandlers[kind]) FlowCommandHandlers[kind](chara, state);
}

int CheckKeySequences(CharaObject& chara, RunningFlow& flow) {
  const FlowRecord& record = FlowOf(chara, flow);
  if (record.keyConditions.empty()) return 1;
  // Player 1's input, held by the first hero.
  const PlayerInput* input = nullptr;
  if (CurrentPlayScene && !CurrentPlayScene->Heroes.empty()) input = CurrentPlayScene->Heroes[0].Input;
  if (!input && !PlayerInputs.empty()) input = &PlayerInputs[0];
  if (!input) return 0;
  const int match = MatchKeySequence(record.keyConditions, static_cast<std::uint8_t>(record.keyAllowance), *input,
                                     chara.Facing, SystemData.KeySequenceLooseFlag != 0);
  // In hold mode the latch is not used: the flow may start again as long as the keys match.
  if (record.keyHoldMode) return match;
  if (!match) {
    // Letting go arms the flow for the next press.
    flow.KeyLatch = 0;
    return 0;
  }
  if (flow.KeyLatch) {
    // Still held from before: the flow stays idle, and so do the other flows of its switch.
    const int sw = record.switchLetter;
    if (record.trigger == kTriggerAlways && sw != 0) {
      EnsureSwitchFlags(chara);
      // Set and flagged for release at once, so the switch stays closed just until FinishFlowPass.
      CheckedAt(chara.SwitchBytes, sw) = 1;
      FlagSwitchEnded(chara, sw);
    }
    return 0;
  }
  flow.KeyLatch = 1;
  return 1;
}

void RemoveFlowAnimations(CharaObject& chara, int flowSerial) {
  // Matched by serial, because a flow's index shifts when others are inserted or removed.
  chara.RunningAnimes.remove_if([flowSerial](const RunningAnime& a) { return a.FlowSerial == flowSerial; });
}

void EndFlowAnimations(CharaObject& chara, int flowSerial) {
  for (auto it = chara.RunningAnimes.begin(); it != chara.RunningAnimes.end();) {
    if (it->FlowSerial != flowSerial) {
      ++it;
      continue;
    }
    // An animation without a current image is dropped; the others are frozen where they are, and
    // ResumeFlowAnimations lets them go on.
    if (it->Sequencer.CurrentImage() < 0) {
      it = chara.RunningAnimes.erase(it);
    } else {
      it->Paused = 1;
      ++it;
    }
  }
}

void ResumeFlowAnimations(CharaObject& chara, int flowSerial) {
  for (RunningAnime& a : chara.RunningAnimes)
    if (a.FlowSerial == flowSerial) a.Paused = 0;
}

void FlowOperationCommand(CharaObject& chara, CommandRunState& state) {
  if (!state.Command) return;
  const int op = Param(*state.Command, 0);
  const int target = Param(*state.Command, 1);
  const int id = Param(*state.Command, 2);
  RunningFlow* current = CurrentFlow();
  // The flows are chosen before any is changed, so acting on one cannot alter the choice.
  std::vector<std::size_t> acted;
  for (std::size_t i = 0; i < chara.RunningFlows.size(); ++i) {
    RunningFlow& flow = chara.RunningFlows[i];
    const bool pick = target == kThisFlow        ? &flow == current
                      : target == kAllButThisFlow ? &flow != current
                      : target == kFlowById       ? (FlowOf(chara, flow).flowId != 0 && FlowOf(chara, flow).flowId == id)
                                                  : false;
    if (pick) acted.push_back(i);
  }
  for (std::size_t i : acted) {
    RunningFlow& flow = chara.RunningFlows[i];
    switch (op) {
      case kFlowStart:
        // Ending first clears the remaining times, so a flow already running restarts from its
        // first command with full use times.
        EndFlow(flow, chara);
        RemoveFlowAnimations(chara, flow.Serial);
        StartFlow(chara, flow);
        SetBreak();
        break;
      case kFlowEnd:
        EndFlow(flow, chara);
        RemoveFlowAnimations(chara, flow.Serial);
        SetBreak();
        break;
      case kFlowPause:
        PauseFlow(flow);
        EndFlowAnimations(chara, flow.Serial);
        SetBreak();
        break;
      // The one operation here without a break: the issuing flow carries on with its next commands
      // in the same sub-step.
      case kFlowResume:
        ResumeFlow(flow);
        ResumeFlowAnimations(chara, flow.Serial);
        break;
      case kFlowDelete:
        // Only marked, since erasing now would shift the list under the flow being stepped.
        // FinishFlowPass does the removal.
        flow.Deleted = 1;
        chara.FlowsToRemove = 1;
        SetBreak();
        break;
      case kFlowStopForever:
        StopFlowForever(flow, chara);
        RemoveFlowAnimations(chara, flow.Serial);
        SetBreak();
        break;
      default: break;
    }
  }
}

int StepRunningFlows(CharaObject& chara, int deathFlowsOnly) {
  for (std::size_t i = 0; i < chara.RunningFlows.size(); ++i) {
    RunningFlow& flow = chara.RunningFlows[i];
    if (!flow.Running) continue;
    const int trigger = FlowOf(chara, flow).trigger;
    if (flow.Commands.empty()) {
      EndFlow(flow, chara);
      continue;
    }
    if (flow.Paused || flow.StoppedForever) continue;
    if (deathFlowsOnly && trigger != kTriggerDied) continue;
    const FlowListStamp stamp(chara);
    const int finished = StepFlow(chara, flow);
    // Asked before the flow is touched again; the vanished character's flow is not even ended.
    if (chara.Vanished) return 1;  // a character that vanished runs nothing more
    if (stamp.Changed()) {
      if (!deathFlowsOnly && chara.Hp <= 0) return 1;
      continue;  // the list changed under the flow: the others are stepped where they now stand
    }
    // Ended before the hp test, so a finished flow still flags its switch when its last command
    // killed the character.
    if (finished) EndFlow(flow, chara);
    if (!deathFlowsOnly && trigger != kTriggerDied && chara.Hp <= 0) return 1;
  }
  return 0;
}

void FinishFlowPass(CharaObject& chara) {
  if (chara.FlowsToRemove) {
    chara.FlowsToRemove = 0;
    // From the back, so a removal does not move flows still to be checked: with 1 and 3 deleted, 3
    // goes first and 1 keeps its place.
    for (std::size_t i = chara.RunningFlows.size(); i-- > 0;)
      if (chara.RunningFlows[i].Deleted) RemoveFlowAt(chara, static_cast<int>(i));
  }
  // Comes after the removals because removing a running flow ends it and may flag its switch,
  // which is then released in this same pass.
  if (chara.ReleasePending) {
    chara.ReleasePending = 0;
    EnsureSwitchFlags(chara);
    for (int sw = 0; sw < kSwitchCount; ++sw) {
      if (!chara.ReleaseFlags[static_cast<std::size_t>(sw)]) continue;
      chara.ReleaseFlags[static_cast<std::size_t>(sw)] = 0;
      chara.SwitchBytes[static_cast<std::size_t>(sw)] = 0;
    }
  }
}
