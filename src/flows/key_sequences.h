// Key sequences of flows: a list of key steps, oldest first, that player 1 must have entered,
// tested backward in time over the per-key input histories (newest entry first, each entry a
// state and the frames it lasted).
#pragma once
#include <vector>

#include "records/flow_records.h"
#include "runtime/player_input.h"

// Key slots of a step: 0..9 the direction histories, 10..18 the button histories.
inline constexpr int kKeySlotCount = 19;

// One cursor per history list: the entry (0 newest) and how many frames that entry's state had
// lasted at the moment the cursor stands for.
struct KeyCursor {
  int entry = 0;
  int position = 0;
};

class KeyCursors {
 public:
  // All cursors at the present frame.
  explicit KeyCursors(const PlayerInput& input);
  const PlayerInput& Input() const { return input_; }
  KeyCursor& operator[](int slot) { return cursors_[slot]; }
  const KeyCursor& operator[](int slot) const { return cursors_[slot]; }

 private:
  const PlayerInput& input_;
  KeyCursor cursors_[kKeySlotCount];
};

// History entry e of a slot; an entry the lists do not have reads as released for 0 frames.
const KeyHistoryEntry& KeyHistoryAt(const PlayerInput& input, int slot, int entry);

// Required state 1: pressed, for any length above 0 or within the step's held frames;
// 2: released for more than 0 frames.
int KeyStateMatches(const KeyHistoryEntry& entry, int position, const KeyConditionRecord& step, int required);

// n <= 0 moves every cursor n frames back, n > 0 forward.
int MoveKeyCursors(KeyCursors& cursors, int n);

// 1 when the step holds at the cursors; held = the frames its matching keys had lasted there
// (the smallest in mode 0, the largest in mode 1, the last in mode 2). Facing 0 (left) mirrors
// the direction slots of a step with the mirror flag.
int MatchKeyStep(const KeyConditionRecord& step, const KeyCursors& cursors, int facing, int& held);

// 1 when the steps were entered in order, the last one holding now. An earlier step may lie up
// to allowance frames further back; with loose off, a step found one frame after the place the
// newer step left must not also match the newer step there.
int MatchKeySequence(const std::vector<KeyConditionRecord>& steps, int allowance, const PlayerInput& input,
                     int facing, bool loose);

// The direction held now: 0 none, 1 left, 2 right, 3 up, 4 down, 5 up-left, 6 down-left,
// 7 up-right, 8 down-right, 9 any other combination.
int FirstKeyIndex(const PlayerInput& input);
