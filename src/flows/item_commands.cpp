// Item command lists: every command acts once, in order, on the taker, in the same sub-step.
#include "flows/item_commands.h"

#include "flows/flow_commands.h"
#include "play/play_scene.h"
#include "runtime/report_log.h"

namespace {

// A get-item command can name an item whose list gets that item again; nesting past this depth
// stops there instead of overflowing the stack.
constexpr int kMaxItemListDepth = 16;
int itemListDepth = 0;

int RunItemCommand(CharaObject& taker, const CommandRecord& command) {
  switch (command.kind) {
    case 1: ChangeFlowCommand(taker, command, 0); return 0;
    case 2: return StageClearCommand(taker, command);
    case 3: return GameWaitCommand(taker, command);
    case 4: {
      int chain = CurrentPlayScene ? CurrentPlayScene->ItemCommandMessageFlag : 0;
      const int r = MessageCommand(taker, command, chain);
      // A second key-wait message of the same list plays no message sound.
      if (CurrentPlayScene) CurrentPlayScene->ItemCommandMessageFlag = 1;
      return r;
    }
    case 5:
      // A warp to screen coordinates reports 1; in a list that would stop it and end the run.
      WarpCommand(taker, command);
      return 0;
    case 6: return SetTargetCommand(taker, command);
    case 7: return ExecuteStatusOperation(taker, command);
    case 8: return StatusOperation2Command(taker, command);
    case 9: return GetItemCommand(taker, command);
    case 10: return ChangeGraphicCommand(taker, command);
    case 11: return ChangeBaseAnimeSetCommand(taker, command);
    case 12: return RunAnimeCommand(taker, command);
    case 13: return RunEffectCommand(taker, command);
    case 14: return RunCharaEffectCommand(taker, command);
    case 15: return RunScreenEffectCommand(taker, command);
    case 16: return ShowPictureCommand(taker, command);
    case 17: return ChangeScreenColourCommand(taker, command);
    case 18: return ChangeBackgroundCommand(taker, command);
    case 19: return PlaySoundEffectCommand(taker, command);
    case 20: return PlayBgmCommand(taker, command);
    case 21: return RunCodeCommand(taker, command);
    default: return 0;  // 0 is the empty command
  }
}

}  // namespace

int RunItemCommands(CharaObject& taker, const std::vector<CommandRecord>& commands) {
  if (itemListDepth >= kMaxItemListDepth) {
    WriteReport("item commands nested too deep; the list is skipped");
    return 0;
  }
  if (CurrentPlayScene) CurrentPlayScene->ItemCommandMessageFlag = 0;
  ++itemListDepth;
  int result = 0;
  for (const CommandRecord& command : commands) {
    const int r = RunItemCommand(taker, command);
    if (taker.Hp < 1) {
      result = 2;
      break;
    }
    if (r != 0) {
      result = r;
      break;
    }
  }
  --itemListDepth;
  if (result == 0 && taker.Hp < 1) result = 2;
  return result;
}
