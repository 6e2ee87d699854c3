// The shot and sword commands of flows, and the step rule and sound the summons share.
#include "actors/shot_launch.h"
#include "flows/flow_commands.h"
#include "flows/flow_runtime.h"
#include "flows/object_command_steps.h"
#include "play/live_limits.h"
#include "play/play_scene.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "runtime/checked_access.h"
#include "runtime/window_requests.h"

// Reads the counter before advancing it, so the first call after a start acts and then one call in
// each period does. With 4 sub-steps the period is 24, so calls 1, 25 and 49 return true. This
// relies on StepCounter being 0 when the command starts.
bool ObjectCommandActs(CommandRunState& state) {
  const bool acts = state.StepCounter == 0;
  // A sub-step count of zero or less is taken as 1, which keeps the period at 6 or more.
  const int period = 6 * (CurrentStage.subSteps > 0 ? CurrentStage.subSteps : 1);
  if (++state.StepCounter >= period) state.StepCounter = 0;
  return acts;
}

void PlayObjectCommandSound(const CharaObject& chara, const CommandRecord& command) {
  if (command.onScreenOnly && !chara.IsOnScreen()) return;
  RequestObjectSound(command.sound);
}

void ShotCommand(CharaObject& chara, CommandRunState& state) {
  // These guards come before ObjectCommandActs, so a call that cannot launch does not use up a
  // counted step.
  if (!state.Command || !state.Command->shot || !CurrentPlayScene) return;
  if (!ObjectCommandActs(state)) return;
  PlayObjectCommandSound(chara, *state.Command);
  LaunchShot(chara, state, *state.Command->shot);
}

void SwordCommand(CharaObject& chara, CommandRunState& state) {
  if (!state.Command || !state.Command->shot || !CurrentPlayScene) return;
  // One sword per run of the command, however long its use time.
  if (state.StepCounter != 0) return;
  // StepCounter serves here as a done mark, not a count. It is set before the checks below, so a
  // sword that they refuse is not tried again in this run.
  state.StepCounter = 1;
  PlayObjectCommandSound(chara, *state.Command);
  cEdShot& settings = *state.Command->shot;
  std::vector<SwordTypeRecord>& types = ProjectDatabase.SwordType;
  if (types.empty()) {
    ReportBadIndex('V', settings.guidance, 0, sizeof(SwordTypeRecord));
    return;
  }
  std::vector<SwordPartRecord>& parts = CheckedAt(types, settings.guidance).parts;
  if (parts.empty()) {
    ReportBadIndex('V', 0, 0, sizeof(SwordPartRecord));
    return;
  }
  const SwordPartRecord& first = parts[0];
  PlayScene& scene = *CurrentPlayScene;
  // Tested before the sword is built. The serial advances only after the sword is added, so a
  // refused one uses no number.
  if (!RoomForNewObject(scene, LiveList::Shots)) return;
  ShotSpawn spawn;
  spawn.offsetX = first.xOffset;
  spawn.offsetY = first.yOffset;
  ShotObject sword;
  sword.InitShotObject(scene.ShotSerial, chara, kCommandSword, settings, spawn);
  ShotObject& stored = AddShotObject(sword);
  ++scene.ShotSerial;
  stored.TargetSerial = kNoSerial;  // a sword keeps no target
}
