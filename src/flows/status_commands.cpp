// The status operations (kinds 22 and 23) and the code command (kind 36) on play characters.
#include <algorithm>

#include "actors/hero.h"
#include "flows/code_language.h"
#include "flows/flow_commands.h"
#include "flows/play_status_host.h"
#include "flows/status_operations.h"
#include "play/play_scene.h"
#include "records/stage_data.h"

namespace {

// A parameter missing from a short list reads as 0, so callers need no length check.
std::int32_t Param(const CommandRecord& c, std::size_t i) { return i < c.params.size() ? c.params[i] : 0; }

}  // namespace

// Wraps the character in a host for this one call and passes the raw parameter list to the shared
// operation code, which decides whose value changes.
int ExecuteStatusOperation(CharaObject& chara, const CommandRecord& command) {
  PlayStatusHost host(chara);
  ExecuteStatusOperation(host, command.params);
  return 0;
}

// Parameter 0 picks the subject (0 the character itself, 1 its target, 2 the stage's auto-scroll),
// parameter 1 the state and parameter 2 the new value. Unknown subjects and states change nothing.
int StatusOperation2Command(CharaObject& chara, const CommandRecord& command) {
  const int subject = Param(command, 0);
  const int state = Param(command, 1);
  const int value = Param(command, 2);
  if (subject == 2) {
    if (!CurrentPlayScene) return 0;
    if (state == 0) {
      // The flag is kept in the stage as well as given to the camera, so a later change of the
      // scroll speed can be applied with the current flag.
      CurrentStage.autoScrollXOn = value;
      CurrentPlayScene->HorizontalCamera.SetAutoScroll(value, CurrentStage.autoScrollXSpeed);
    } else if (state == 1) {
      CurrentStage.autoScrollYOn = value;
      CurrentPlayScene->VerticalCamera.SetAutoScroll(value, CurrentStage.autoScrollYSpeed);
    }
    return 0;
  }
  if (subject != 0 && subject != 1) return 0;
  PlayStatusHost host(chara);
  CharaObject* c = host.CharaOf(subject == 0 ? StatusSubject::Self : StatusSubject::Target);
  if (!c) return 0;
  const bool player = c->OperatedBy == 0;
  switch (state) {
    case 0:
      // A player-operated character is brought down through its hit points, any other is marked as
      // vanished. The death check is requested only when the character changed is not the one
      // running the command.
      if (player)
        c->Hp = 0;
      else
        c->Vanished = 1;
      if (c != &chara) host.RequestDeathCheck();
      break;
    case 1: c->Def.transparent = static_cast<std::uint8_t>(value); break;
    case 2: c->Def.fixedFacing = static_cast<std::uint8_t>(value); break;
    case 4: c->Def.invincible = static_cast<std::uint8_t>(value); break;
    case 3:
      // The mode is set through the first entry of Heroes, not through c, so the list must be
      // tested for being empty.
      if (!player || !CurrentPlayScene || CurrentPlayScene->Heroes.empty()) break;
      // A giant hero keeps its scaled boxes.
      CurrentPlayScene->Heroes[0].SetHeroMoveMode(value, 1);
      break;
    case 5: {
      // A scale of 0 counts as 1, as at set-up.
      const int scale = std::max(1, value);
      // Read before giantScale is overwritten, because SetScale needs the previous scale beside
      // the new one. A stored 0 counts as 1 here too.
      const int old = std::max(1, static_cast<int>(c->Def.giantScale));
      c->SetScale(scale, old);
      c->Def.giantScale = static_cast<std::int8_t>(std::clamp(scale, -128, 127));
      if (player && CurrentPlayScene && !CurrentPlayScene->Heroes.empty())
        CurrentPlayScene->Heroes[0].BuildHitBoxDisplayList();
      break;
    }
    case 6:
      // The setting lives twice, in the definition as a byte and in the character as a full int,
      // and both must be changed together.
      c->Def.scrollSync = static_cast<std::uint8_t>(value);
      c->ScrollSync = value;
      break;
    default: break;
  }
  return 0;
}

// Runs the text once and ignores whether it succeeded. The flow handler below uses the result to
// limit error boxes.
int RunCodeCommand(CharaObject& chara, const CommandRecord& command) {
  PlayStatusHost host(chara);
  RunCode(command.text, host);
  return 0;
}

// ErrorShown is cleared when the command starts. After the first failure it stays 1, so later
// sub-steps still run the text but ask for no error box.
void RunCodeFlowHandler(CharaObject& chara, CommandRunState& state) {
  if (!state.Command) return;
  PlayStatusHost host(chara);
  // The text is evaluated every sub-step the command runs; its error box shows once per start.
  if (!RunCode(state.Command->text, host, state.ErrorShown == 0)) state.ErrorShown = 1;
}
