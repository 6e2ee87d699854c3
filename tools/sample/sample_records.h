// Builders of the event-script records the sample's characters and items use, so each part
// states what a flow does instead of filling record members by hand.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "records/flow_records.h"
#include "records/move_shot_settings.h"

namespace sample {

// Key slots of a key condition.
enum KeySlot {
  kKeyLeft = 1,
  kKeyRight = 2,
  kKeyUpLeft = 5,
  kKeyDownLeft = 6,
  kKeyUpRight = 7,
  kKeyDownRight = 8,
  kButton1 = 11,
  kButton2 = 12
};

// Direction codes of moves and shots.
enum Direction { kAhead = 0, kBehind = 1, kLeft = 2, kRight = 3, kUp = 6, kDown = 7 };

// Keys held (rule 0 all of them, 1 any of them); mirrored keys are given for a hero facing right.
KeyConditionRecord Keys(std::initializer_list<int> pressed, int rule, int mirror = 0);

// A flow command of a kind with its settings created (moves, shots) and parameters sized.
CommandRecord Command(int kind, int useTimeTenths = 0, std::vector<int32_t> params = {});
// Straight move in a direction code at a speed in tenths of a pixel per frame.
CommandRecord Move(int direction, int speedTenths, int useTimeTenths);
// A wait of the flow.
CommandRecord Wait(int tenths);
// A shot command; the caller adjusts its settings.
CommandRecord Shot(int graphic, int speedTenths, int power);
// An item command (kinds 2..21 repeat flow kinds 17..36).
CommandRecord ItemCommand(int kind, std::vector<int32_t> params = {});
// Status operation on a status item of a subject (0 self / the taker, 2 system) by an operator
// (0 assign, 1 add, 2 subtract), as an item command when `item` is set.
CommandRecord AddStatus(int subject, int statusItem, int op, int32_t value, bool item);

// Pose condition: item 0 facing left, 1 facing right, 2 standing on a block, 3 on screen.
ConditionRecord Pose(int poseItem, bool negate);
// Distance to player 1's hero within `hbl` along a distance axis (0 horizontal, 6 circle).
ConditionRecord NearHero(int axis, int hbl);

FlowRecord Flow(const char* name, int trigger, std::vector<CommandRecord> commands, int switchLetter = 0);
FlowRecord KeyFlow(const char* name, int switchLetter, int repeat, std::vector<KeyConditionRecord> keys,
                   std::vector<CommandRecord> commands);

}  // namespace sample
