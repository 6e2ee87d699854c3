// Least forms of the command implementations other areas build (see flows/flow_commands.h).
// Each does nothing and lets the command's use time pass; delete an entry when the real one
// lands in its own file.
#include "flows/flow_commands.h"

// ---- object commands (characters, items, shots) ----
int StageClearCommand(CharaObject&, const CommandRecord&) { return 0; }    // clears the stage (result 1)
int GameWaitCommand(CharaObject&, const CommandRecord&) { return 0; }      // holds the game for a time
int WarpCommand(CharaObject&, const CommandRecord&) { return 0; }          // moves the character at once
int SetTargetCommand(CharaObject&, const CommandRecord&) { return 0; }     // chooses the target
int GetItemCommand(CharaObject&, const CommandRecord&) { return 0; }       // runs a palette item's commands
int ChangeGraphicCommand(CharaObject&, const CommandRecord&) { return 0; }  // changes the picture
int ChangeBaseAnimeSetCommand(CharaObject&, const CommandRecord&) { return 0; }  // changes the anime set
int RunAnimeCommand(CharaObject&, const CommandRecord&) { return 0; }      // starts a command animation
int ChangeFlowCommand(CharaObject&, const CommandRecord&, int) { return 0; }  // adds, replaces or removes flows

