// The summon commands of flows: blocks, characters and items.
#include "actors/shot_launch.h"
#include "flows/flow_commands.h"
#include "flows/object_command_steps.h"
#include "play/play_scene.h"

namespace {

// Nothing happens without shot data or a running play scene. ObjectCommandActs is asked before the
// sound, so a command that does not act stays silent; the launch function passed in is the only
// difference between the three commands below.
void Summon(CharaObject& chara, CommandRunState& state, void (*launch)(CharaObject&, CommandRunState&, cEdShot&)) {
  if (!state.Command || !state.Command->shot || !CurrentPlayScene) return;
  if (!ObjectCommandActs(state)) return;
  PlayObjectCommandSound(chara, *state.Command);
  launch(chara, state, *state.Command->shot);
}

}  // namespace

void SummonBlockCommand(CharaObject& chara, CommandRunState& state) { Summon(chara, state, LaunchSummonBlock); }
void SummonCharaCommand(CharaObject& chara, CommandRunState& state) { Summon(chara, state, LaunchSummonChara); }
void SummonItemCommand(CharaObject& chara, CommandRunState& state) { Summon(chara, state, LaunchSummonItem); }
