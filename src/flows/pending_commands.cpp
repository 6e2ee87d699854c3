// Least forms of the command implementations other areas build (see flows/flow_commands.h).
// Each does nothing and lets the command's use time pass; delete an entry when the real one
// lands in its own file.
#include "flows/flow_commands.h"

// ---- object commands (characters, items, shots) ----
void ShotCommand(CharaObject&, CommandRunState&) {}                        // launches the shot pattern
void SwordCommand(CharaObject&, CommandRunState&) {}                       // creates the sword
void SummonBlockCommand(CharaObject&, CommandRunState&) {}                 // summons or removes blocks
void SummonCharaCommand(CharaObject&, CommandRunState&) {}                 // summons characters
void SummonItemCommand(CharaObject&, CommandRunState&) {}                  // summons items

