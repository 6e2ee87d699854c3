/*
 * Decides whether a player's recent key input spells out a sequence of steps. One cursor per key
 * history starts at the present frame; MatchKeySequence tests the newest step there, moves the
 * cursors back past the keys it matched, and tests the next older step. The cursors stand for one
 * shared moment, so they move together, and each turns the frames moved into its own entry and
 * position.
 */
#include "flows/key_sequences.h"

#include "records/flow_records.h"

namespace {

// Direction slots come first and button slots follow, so a button slot loses kDirectionHistories
// to become an index. A negative slot or a list that does not exist gives null.
const KeyHistory* HistoryOf(const PlayerInput& input, int slot) {
  const std::vector<KeyHistory>& lists = slot < kDirectionHistories ? input.DirectionKeyHistories : input.ButtonKeyHistories;
  const int i = slot < kDirectionHistories ? slot : slot - kDirectionHistories;
  if (i < 0 || static_cast<std::size_t>(i) >= lists.size()) return nullptr;
  return &lists[static_cast<std::size_t>(i)];
}

int Frames(const PlayerInput& input, int slot, int entry) { return KeyHistoryAt(input, slot, entry).frames; }

// Left and right, and the diagonals, swap.
int MirroredSlot(int slot) {
  switch (slot) {
    case 1: return 2;
    case 2: return 1;
    case 5: return 7;
    case 7: return 5;
    case 6: return 8;
    case 8: return 6;
    default: return slot;
  }
}

constexpr int kLastEntry = kKeyHistoryLength - 1;

}  // namespace

const KeyHistoryEntry& KeyHistoryAt(const PlayerInput& input, int slot, int entry) {
  // Static, because callers receive a reference that must outlive this call.
  static const KeyHistoryEntry kNone{};
  const KeyHistory* h = HistoryOf(input, slot);
  if (!h || entry < 0 || static_cast<std::size_t>(entry) >= h->size()) return kNone;
  return (*h)[static_cast<std::size_t>(entry)];
}

KeyCursors::KeyCursors(const PlayerInput& input) : input_(input) {
  for (int s = 0; s < kKeySlotCount; ++s) cursors_[s] = KeyCursor{0, Frames(input, s, 0)};
}

int KeyStateMatches(const KeyHistoryEntry& entry, int p, const KeyConditionRecord& step, int required) {
  if (required == 1)
    return entry.state == 1 && ((step.anyHold != 0 && p > 0) || (step.minimumHold <= p && p <= step.maximumHold));
  if (required == 2) return entry.state == 0 && p > 0;
  return 0;
}

int MoveKeyCursors(KeyCursors& cursors, int n) {
  const PlayerInput& input = cursors.Input();
  for (int s = 0; s < kKeySlotCount; ++s) {
    KeyCursor& c = cursors[s];
    c.position += n;
    if (n <= 0) {
      // Example: at position 3 of entry 0, moving 4 back gives -1; if entry 1 lasted 5 frames, the
      // cursor lands at position 4 of entry 1.
      while (c.position < 0) {
        if (c.entry >= kLastEntry) {
          c.position = 0;
          break;
        }
        ++c.entry;
        c.position += Frames(input, s, c.entry);
      }
      // Position 0 is the moment before the entry began, which is the last frame of the older
      // entry, so the cursor takes that entry at its full length.
      if (c.position == 0 && c.entry < kLastEntry) {
        ++c.entry;
        c.position = Frames(input, s, c.entry);
      }
    } else {
      // Leaving an entry forward takes away the frames of the entry being left.
      while (c.entry > 0 && c.position > Frames(input, s, c.entry)) {
        c.position -= Frames(input, s, c.entry);
        --c.entry;
      }
    }
  }
  return 1;
}

int MatchKeyStep(const KeyConditionRecord& step, const KeyCursors& cursors, int facing, int& held) {
  int matched = 0, missed = 0;
  bool any = false;
  held = 0;
  const bool mirror = step.facingRelative == 1 && facing == 0;
  const int slots = static_cast<int>(step.keyStates.size()) < kKeySlotCount ? static_cast<int>(step.keyStates.size())
                                                                             : kKeySlotCount;
  for (int slot = 0; slot < slots; ++slot) {
    const int required = step.keyStates[static_cast<std::size_t>(slot)];
    if (required == 0) continue;
    // Only the history that is read gets mirrored; the required state still comes from the step's
    // own slot.
    const int list = mirror ? MirroredSlot(slot) : slot;
    const KeyCursor& c = cursors[list];
    if (!KeyStateMatches(KeyHistoryAt(cursors.Input(), list, c.entry), c.position, step, required)) {
      ++missed;
      continue;
    }
    ++matched;
    if (!any || (step.rule == 0 && c.position < held) || (step.rule == 1 && c.position > held) || step.rule == 2)
      held = c.position;
    any = true;
  }
  switch (step.rule) {
    case 0: return missed == 0;
    case 1: return matched >= 1;
    case 2: return matched == 1;
    default: return 1;
  }
}

int MatchKeySequence(const std::vector<KeyConditionRecord>& steps, int allowance, const PlayerInput& input,
                     int facing, bool loose) {
  if (steps.empty()) return 1;
  KeyCursors cursors(input);
  const int last = static_cast<int>(steps.size()) - 1;
  for (int i = last; i >= 0; --i) {
    int held = 0;
    if (!MatchKeyStep(steps[static_cast<std::size_t>(i)], cursors, facing, held)) {
      // The newest step gets no allowance, as it must hold at the present frame. This also keeps
      // the index i + 1 below in range.
      if (i == last || allowance <= 0) return 0;
      bool found = false;
      int moved = 0;
      // With allowance 3 the step is tried 1, 2 and 3 frames further back, and after that 1 frame
      // newer than the starting place.
      while (moved < allowance && !found) {
        MoveKeyCursors(cursors, -1);
        ++moved;
        found = MatchKeyStep(steps[static_cast<std::size_t>(i)], cursors, facing, held);
      }
      if (!found) {
        // One frame newer than where the newer step left the cursors.
        MoveKeyCursors(cursors, moved + 1);
        found = MatchKeyStep(steps[static_cast<std::size_t>(i)], cursors, facing, held);
        int newerHeld = 0;
        if (found && !loose && MatchKeyStep(steps[static_cast<std::size_t>(i + 1)], cursors, facing, newerHeld))
          found = false;
        if (!found) return 0;
      }
    }
    if (i == 0) return 1;
    // Going back by held lands just before this step's keys took their state, which is where the
    // older step has to hold.
    MoveKeyCursors(cursors, -held);
  }
  return 1;
}

int FirstKeyIndex(const PlayerInput& input) {
  for (int slot = 0; slot < kDirectionHistories; ++slot)
    if (KeyHistoryAt(input, slot, 0).state != 0) return slot;
  return 0;
}
