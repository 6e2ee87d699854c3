// The command list of an item, run once on the character that takes it.
#pragma once
#include <vector>

#include "actors/chara_object.h"
#include "records/flow_records.h"

// 0 all ran, 1 a stage clear stopped the list, 2 the taker's hp is 0 or less, or another non-zero
// handler result.
int RunItemCommands(CharaObject& taker, const std::vector<CommandRecord>& commands);
