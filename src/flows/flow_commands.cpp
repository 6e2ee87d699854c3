// The handler and set-up tables of the 37 flow-command kinds.
#include "flows/flow_commands.h"

#include "flows/flow_runtime.h"
#include "flows/movement_commands.h"
#include "play/play_scene.h"

namespace {

// Flow handlers of the kinds whose implementations also serve item commands.
template <int (*Implementation)(CharaObject&, const CommandRecord&)>
void Shared(CharaObject& chara, CommandRunState& state) {
  // Item command lists read the implementation's return value; a flow does not, so it is dropped
  // here.
  if (state.Command) Implementation(chara, *state.Command);
}

void StageClearHandler(CharaObject& chara, CommandRunState& state) {
  if (!state.Command) return;
  // The command may return 0 to ask for nothing; an outcome requested earlier then stays in place,
  // since only a nonzero result is stored.
  const int result = StageClearCommand(chara, *state.Command);
  if (result != 0 && CurrentPlayScene) CurrentPlayScene->RunOutcomeRequest = result;
}

void MessageHandler(CharaObject& chara, CommandRunState& state) {
  // StepFlow publishes the flow before it runs a command, so the chain flag read here belongs to
  // the flow showing the message. Without a scene or a flow the message counts as unchained.
  const RunningFlow* flow = CurrentPlayScene ? CurrentPlayScene->CurrentRunningFlow : nullptr;
  if (state.Command) MessageCommand(chara, *state.Command, flow ? flow->MessageChain : 0);
}

}  // namespace

// Indexed directly by the command's kind, so the order must match FlowCommandKind.
// DispatchFlowCommand skips null entries, which then only use up their time.
const FlowCommandHandler FlowCommandHandlers[kFlowCommandKindCount] = {
    nullptr,  // 0 none
    nullptr,  // 1 wait: only its use time passes
    StraightMoveCommand,
    GroundTurnBackMoveCommand,
    CircleMoveCommand,
    ChargeMoveCommand,
    HomingMoveCommand,
    AvoidOffscreenMoveCommand,
    DisableMoveCommand,
    ChangeDirectionCommand,
    JumpCommand,
    ShotCommand,
    SwordCommand,
    SummonBlockCommand,
    SummonCharaCommand,
    SummonItemCommand,
    FlowOperationCommand,
    StageClearHandler,
    Shared<GameWaitCommand>,
    MessageHandler,
    Shared<WarpCommand>,
    Shared<SetTargetCommand>,
    Shared<ExecuteStatusOperation>,
    Shared<StatusOperation2Command>,
    Shared<GetItemCommand>,
    Shared<ChangeGraphicCommand>,
    Shared<ChangeBaseAnimeSetCommand>,
    Shared<RunAnimeCommand>,
    Shared<RunEffectCommand>,
    Shared<RunCharaEffectCommand>,
    Shared<RunScreenEffectCommand>,
    Shared<ShowPictureCommand>,
    Shared<ChangeScreenColourCommand>,
    Shared<ChangeBackgroundCommand>,
    Shared<PlaySoundEffectCommand>,
    Shared<PlayBgmCommand>,
    RunCodeFlowHandler,
};

// Also indexed by kind. The entries after SetupJump (kind 10) are left out and so are null. Kinds
// 3 and 7 share one set-up.
const CommandSetupHandler CommandSetupHandlers[kFlowCommandKindCount] = {
    nullptr,           nullptr,           SetupStraightMove, SetupTurnBackMove, SetupCircleMove, SetupChargeMove,
    SetupHomingMove,   SetupTurnBackMove, nullptr,           nullptr,           SetupJump,
};
