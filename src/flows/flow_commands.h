// The command implementations the flow dispatch calls, by family. Kinds shared with item
// commands take (character, command record) and return what an item command list reads (0 go
// on); the flow handler of the kind passes the command state's record. Each family defines its
// functions in its own file.
#pragma once
#include <cstdint>

#include "actors/chara_object.h"
#include "flows/running_flow.h"
#include "records/flow_records.h"

// Object commands: shots, swords and summons (flow kinds only).
void ShotCommand(CharaObject& chara, CommandRunState& state);
void SwordCommand(CharaObject& chara, CommandRunState& state);
void SummonBlockCommand(CharaObject& chara, CommandRunState& state);
void SummonCharaCommand(CharaObject& chara, CommandRunState& state);
void SummonItemCommand(CharaObject& chara, CommandRunState& state);

// Object and flow commands shared with items.
int StageClearCommand(CharaObject& chara, const CommandRecord& command);
int GameWaitCommand(CharaObject& chara, const CommandRecord& command);
int WarpCommand(CharaObject& chara, const CommandRecord& command);
int SetTargetCommand(CharaObject& chara, const CommandRecord& command);
int GetItemCommand(CharaObject& chara, const CommandRecord& command);
int ChangeGraphicCommand(CharaObject& chara, const CommandRecord& command);
int ChangeBaseAnimeSetCommand(CharaObject& chara, const CommandRecord& command);
int RunAnimeCommand(CharaObject& chara, const CommandRecord& command);
// The item command that changes flows: fromQueue 0 queues it for player 1's hero while the
// hero's own flows run.
int ChangeFlowCommand(CharaObject& chara, const CommandRecord& command, int fromQueue);

// Presentation commands shared with items.
int MessageCommand(CharaObject& chara, const CommandRecord& command, int messageChain);
int RunEffectCommand(CharaObject& chara, const CommandRecord& command);
int RunCharaEffectCommand(CharaObject& chara, const CommandRecord& command);
int RunScreenEffectCommand(CharaObject& chara, const CommandRecord& command);
int ShowPictureCommand(CharaObject& chara, const CommandRecord& command);
int ChangeScreenColourCommand(CharaObject& chara, const CommandRecord& command);
int ChangeBackgroundCommand(CharaObject& chara, const CommandRecord& command);
int PlaySoundEffectCommand(CharaObject& chara, const CommandRecord& command);
int PlayBgmCommand(CharaObject& chara, const CommandRecord& command);

// Status commands and the code (flows).
int ExecuteStatusOperation(CharaObject& chara, const CommandRecord& command);
int StatusOperation2Command(CharaObject& chara, const CommandRecord& command);
int RunCodeCommand(CharaObject& chara, const CommandRecord& command);
// The flow handler of the code command: an error shows its box once per start of the command.
void RunCodeFlowHandler(CharaObject& chara, CommandRunState& state);
