// Flow and command records for the flow tests, built with the project's own record classes.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "flows/flow_runtime.h"
#include "records/flow_records.h"

namespace flowtest {

inline CommandRecord Command(int kind, int useTimeTenths = 0, int parallel = 0) {
  CommandRecord c;
  c.kind = static_cast<std::int8_t>(kind);
  c.Normalize();
  c.useTime = static_cast<std::int16_t>(useTimeTenths);
  c.parallel = static_cast<std::int8_t>(parallel);
  return c;
}

inline CommandRecord Code(const std::string& text, int useTimeTenths = 0, int parallel = 0) {
  CommandRecord c = Command(kCommandRunCode, useTimeTenths, parallel);
  c.text = text;
  return c;
}

inline CommandRecord FlowOperationOf(int operation, int target, int id = 0, int parallel = 0) {
  CommandRecord c = Command(kCommandFlowOperation, 0, parallel);
  c.params = {operation, target, id};
  return c;
}

// Common variable `index` += 1 through the status operation.
inline CommandRecord CountWithStatusOperation(int index, int parallel = 0) {
  CommandRecord c = Command(kCommandStatusOperation, 0, parallel);
  c.params.assign(18, 0);
  c.params[0] = 1;  // a variable
  c.params[2] = index;
  c.params[5] = 1;  // add
  c.params[7] = 1;
  return c;
}

// A straight move in a direction code at a speed in tenths of a pixel per frame.
inline CommandRecord StraightMove(int direction, int speedTenths, int useTimeTenths, int parallel = 0) {
  CommandRecord c = Command(kCommandStraightMove, useTimeTenths, parallel);
  c.move->direction = static_cast<std::int8_t>(direction);
  c.move->speed = static_cast<std::int16_t>(speedTenths);
  return c;
}

inline FlowRecord Flow(int trigger, std::vector<CommandRecord> commands, int id = 0, int switchNumber = 0) {
  FlowRecord f;
  f.trigger = static_cast<std::int8_t>(trigger);
  f.flowId = static_cast<std::int8_t>(id);
  f.switchLetter = static_cast<std::int8_t>(switchNumber);
  f.commands = std::move(commands);
  return f;
}

// Start condition: common variable `index` compared with a constant.
inline ConditionRecord CommonVariableIs(int index, int value, int op = 0) {
  ConditionRecord c;
  c.kind = 1;
  c.variableNumber = static_cast<std::int16_t>(index);
  c.constant = value;
  c.comparison = static_cast<std::int8_t>(op);
  return c;
}

// A key step: the keys pressed (any length), mode all.
inline KeyConditionRecord KeysPressed(std::initializer_list<int> slots) {
  KeyConditionRecord k;
  for (int s : slots) k.keyStates[static_cast<std::size_t>(s)] = 1;
  k.anyHold = 1;
  return k;
}

}  // namespace flowtest
