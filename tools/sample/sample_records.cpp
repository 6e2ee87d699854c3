/*
 * Builds the key, command, condition and flow records of the sample from a few plain arguments.
 * Conditions and commands are made first, then moved into a flow, which KeyFlow makes through
 * Flow. Everything is returned by value, so a caller can still adjust a record before storing it,
 * as the hero's stomp does with its shot.
 */
#include "sample/sample_records.h"

#include <utility>

namespace sample {

// Each slot is an index into keyStates, so naming one twice changes nothing. A caller that wants
// hold limits clears anyHold and sets them, as the dash's tap does with 1 to 8.
KeyConditionRecord Keys(std::initializer_list<int> pressed, int rule, int mirror) {
  KeyConditionRecord k;
  for (int slot : pressed) k.keyStates[static_cast<size_t>(slot)] = 1;
  k.anyHold = 1;
  k.rule = static_cast<int8_t>(rule);
  k.facingRelative = static_cast<int8_t>(mirror);
  return k;
}

CommandRecord Command(int kind, int useTimeTenths, std::vector<int32_t> params) {
  CommandRecord c;
  c.kind = static_cast<int8_t>(kind);
  c.params = std::move(params);
  // Needs the kind set first: Move and Shot write through the settings created here.
  c.Normalize();  // creates the settings of moves and shots, sizes the parameters
  c.useTime = static_cast<int16_t>(useTimeTenths);
  return c;
}

// A speed of 30 is 3 pixels per frame.
CommandRecord Move(int direction, int speedTenths, int useTimeTenths) {
  CommandRecord c = Command(2, useTimeTenths);
  c.move->direction = static_cast<int8_t>(direction);
  c.move->speed = static_cast<int16_t>(speedTenths);
  return c;
}

CommandRecord Wait(int tenths) { return Command(1, tenths); }

CommandRecord Shot(int graphic, int speedTenths, int power) {
  CommandRecord c = Command(11);
  cEdShot& s = *c.shot;
  s.count = 1;
  s.pattern = 0;
  s.direction = kAhead;
  s.graphic = static_cast<int16_t>(graphic);
  s.speed = static_cast<int16_t>(speedTenths);
  s.power = power;
  s.rangeLimit = 1;
  // Applies while rangeLimit is 1; the stomp clears that and sets a time limit instead.
  s.range = 24;  // hbl: a little more than half a screen
  return c;
}

CommandRecord ItemCommand(int kind, std::vector<int32_t> params) {
  CommandRecord c;
  c.itemFlag = 1;
  c.kind = static_cast<int8_t>(kind);
  c.params = std::move(params);
  c.Normalize();
  return c;
}

// Both outcomes share one 18-slot layout: kind 7 for an item, kind 22 for a flow command.
CommandRecord AddStatus(int subject, int statusItem, int op, int32_t value, bool item) {
  // Destination: a status (0) of the subject; the value a constant.
  std::vector<int32_t> p(18, 0);
  p[3] = subject;
  p[4] = statusItem;
  p[5] = op;
  p[6] = 0;
  p[7] = value;
  p[16] = 1;  // hp changes show the gauge
  return item ? ItemCommand(7, std::move(p)) : Command(22, 0, std::move(p));
}

ConditionRecord Pose(int poseItem, bool negate) {
  ConditionRecord c;
  c.kind = 6;
  c.subject = 0;
  c.item = static_cast<int8_t>(poseItem);
  // Pose(2, true) thus holds while the hero is not standing on anything.
  c.comparison = negate ? 1 : 0;
  return c;
}

ConditionRecord NearHero(int axis, int hbl) {
  ConditionRecord c;
  c.kind = 7;
  c.subject = 0;
  c.constant = hbl;
  c.axis = static_cast<int8_t>(axis);
  c.comparison = 0;
  return c;
}

FlowRecord Flow(const char* name, int trigger, std::vector<CommandRecord> commands, int switchLetter) {
  FlowRecord f;
  f.name = name;
  f.trigger = static_cast<int8_t>(trigger);
  f.switchLetter = static_cast<int8_t>(switchLetter);
  f.commands = std::move(commands);
  return f;
}

// Several keys entries are successive steps: the dash passes press, release, press.
FlowRecord KeyFlow(const char* name, int switchLetter, int repeat, std::vector<KeyConditionRecord> keys,
                   std::vector<CommandRecord> commands) {
  FlowRecord f = Flow(name, 0, std::move(commands), switchLetter);
  f.keyHoldMode = static_cast<int8_t>(repeat);
  f.keyConditions = std::move(keys);
  return f;
}

}  // namespace sample
