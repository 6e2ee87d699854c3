/*
 * Checks how a recorded input history is matched against a list of key steps, and how cursors walk
 * through that history. Played records the input frame by frame, Step builds one condition, and
 * Match copies conditions into a list, oldest step first, and hands both to MatchKeySequence. The
 * newest step has to hold on the present frame, and the allowance bounds the gap tolerated between
 * steps. Other tests call MatchKeyStep, MoveKeyCursors and FirstKeyIndex directly.
 */
#include "flows/key_sequences.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "records/flow_records.h"

namespace {

// These are bits to be ORed into PlayerInput.Directions, while the constants below are indices
// into keyStates. The same number differs between the two: 8 is down as a bit but down-right as an
// index, and D | R (10) is matched through index 8.
constexpr std::uint16_t L = 1, R = 2, U = 4, D = 8;
constexpr int kLeft = 1, kRight = 2, kDown = 4, kDownRight = 8, kButton1 = 11, kButton2 = 12;

// Frames of input, oldest first: {direction bits, button bits, number of frames}.
struct Held {
  std::uint16_t directions, buttons;
  int frames;
};

PlayerInput Played(std::initializer_list<Held> frames) {
  PlayerInput input;
  // The histories have to exist before the first RecordKeyHistories; an input that skips this has
  // no lists, which the last KeySequence test relies on.
  input.PrepareKeyHistories();
  for (const Held& h : frames)
    for (int i = 0; i < h.frames; ++i) {
      input.Directions = h.directions;
      input.Buttons = h.buttons;
      // One call records one frame, so {R, 0, 5} makes five calls that end up as a single entry of
      // five frames.
      input.RecordKeyHistories();
    }
  return input;
}

// State 1 asks for a pressed key and 2 for a released one; slots not named keep the record's
// default and take no part in the match.
KeyConditionRecord Step(std::initializer_list<std::pair<int, int>> keys, int rule = 0) {
  KeyConditionRecord s;
  for (const auto& [slot, state] : keys) s.keyStates[static_cast<std::size_t>(slot)] = static_cast<std::int8_t>(state);
  // Switches off the hold limits, so minimumHold and maximumHold count only in tests that set this
  // back to 0.
  s.anyHold = 1;
  s.rule = static_cast<std::int8_t>(rule);
  return s;
}

int Match(std::initializer_list<const KeyConditionRecord*> steps, int allowance, const PlayerInput& input,
          int facing = 1, bool loose = false) {
  std::vector<KeyConditionRecord> list;
  for (const KeyConditionRecord* s : steps) list.push_back(*s);
  return MatchKeySequence(list, allowance, input, facing, loose);
}

TEST(KeySequence, ThreeStepMotionWithinTheAllowance) {
  const KeyConditionRecord down = Step({{kDown, 1}});
  const KeyConditionRecord downRight = Step({{kDownRight, 1}});
  const KeyConditionRecord right = Step({{kRight, 1}});
  struct Case {
    const char* what;
    PlayerInput input;
    int allowance;
    int expected;
  } cases[] = {
      {"entered directly", Played({{0, 0, 5}, {D, 0, 3}, {D | R, 0, 2}, {R, 0, 2}}), 0, 1},
      {"neutral frame, no allowance", Played({{0, 0, 5}, {D, 0, 3}, {0, 0, 1}, {D | R, 0, 2}, {R, 0, 2}}), 0, 0},
      {"neutral frame, allowance 2", Played({{0, 0, 5}, {D, 0, 3}, {0, 0, 1}, {D | R, 0, 2}, {R, 0, 2}}), 2, 1},
      {"three neutral frames, allowance 2", Played({{0, 0, 5}, {D, 0, 3}, {0, 0, 3}, {D | R, 0, 2}, {R, 0, 2}}), 2, 0},
      {"wrong order", Played({{0, 0, 5}, {D | R, 0, 2}, {D, 0, 3}, {R, 0, 2}}), 3, 0},
      {"last step released again", Played({{D, 0, 3}, {D | R, 0, 2}, {R, 0, 2}, {0, 0, 1}}), 3, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Match({&down, &downRight, &right}, c.allowance, c.input), c.expected) << c.what;
}

TEST(KeySequence, StatesHeldFramesModesAndMirror) {
  const PlayerInput rightFive = Played({{0, 0, 4}, {R, 0, 5}});
  const PlayerInput releasedOne = Played({{R, 0, 4}, {0, 0, 1}});
  const PlayerInput bothButtons = Played({{0, 3, 2}});
  const PlayerInput button1 = Played({{0, 1, 2}});
  const PlayerInput leftHeld = Played({{L, 0, 2}});
  KeyConditionRecord exact = Step({{kRight, 1}});
  exact.anyHold = 0;
  exact.minimumHold = 1;
  exact.maximumHold = 3;
  // The copy keeps anyHold at 0, so the limits 4 to 6 are really tested: right is held 5 frames,
  // which passes here and fails the 1 to 3 of exact.
  KeyConditionRecord window = exact;
  window.minimumHold = 4;
  window.maximumHold = 6;
  KeyConditionRecord mirrored = Step({{kRight, 1}});
  mirrored.facingRelative = 1;
  struct Case {
    const char* what;
    KeyConditionRecord step;
    const PlayerInput* input;
    int facing;
    int expected;
  } cases[] = {
      {"held 5, at most 3", exact, &rightFive, 1, 0},
      {"held 5, within 4..6", window, &rightFive, 1, 1},
      {"released one frame ago, asks pressed", Step({{kRight, 1}}), &releasedOne, 1, 0},
      {"released one frame ago, asks released", Step({{kRight, 2}}), &releasedOne, 1, 1},
      {"no key set holds", Step({}), &rightFive, 1, 1},
      {"mode 0 needs both", Step({{kButton1, 1}, {kButton2, 1}}, 0), &button1, 1, 0},
      {"mode 1 one is enough", Step({{kButton1, 1}, {kButton2, 1}}, 1), &button1, 1, 1},
      {"mode 2 exactly one", Step({{kButton1, 1}, {kButton2, 1}}, 2), &button1, 1, 1},
      {"mode 2 not both", Step({{kButton1, 1}, {kButton2, 1}}, 2), &bothButtons, 1, 0},
      {"other mode holds", Step({{kButton2, 1}}, 7), &button1, 1, 1},
      {"mirror: right met by left facing left", mirrored, &leftHeld, 0, 1},
      {"mirror: not facing right", mirrored, &leftHeld, 1, 0},
      {"no mirror flag", Step({{kRight, 1}}), &leftHeld, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Match({&c.step}, 0, *c.input, c.facing), c.expected) << c.what;
}

TEST(KeySequence, HeldFramesOfAStep) {
  const PlayerInput input = Played({{0, 0, 2}, {R, 1, 3}, {R, 3, 2}});  // button 1 held 5, right 5, button 2 held 2
  KeyCursors cursors(input);
  int held = -1;
  EXPECT_EQ(MatchKeyStep(Step({{kButton1, 1}, {kButton2, 1}}, 0), cursors, 1, held), 1);
  EXPECT_EQ(held, 2);  // the smallest
  EXPECT_EQ(MatchKeyStep(Step({{kButton1, 1}, {kButton2, 1}}, 1), cursors, 1, held), 1);
  EXPECT_EQ(held, 5);  // the largest
  EXPECT_EQ(MatchKeyStep(Step({{kButton2, 1}, {kLeft, 1}}, 2), cursors, 1, held), 1);
  EXPECT_EQ(held, 2);
  EXPECT_EQ(MatchKeyStep(Step({}), cursors, 1, held), 1);
  EXPECT_EQ(held, 0);
}

TEST(KeySequence, AnEmptyStepTestsTheOlderStepAtTheSamePlace) {
  const KeyConditionRecord right = Step({{kRight, 1}});
  const KeyConditionRecord empty = Step({});
  // The newest step is empty and takes up no frames, so right is tested on the present frame too,
  // even with allowance 0.
  EXPECT_EQ(Match({&right, &empty}, 0, Played({{R, 0, 3}})), 1);
  EXPECT_EQ(Match({&right, &empty}, 0, Played({{L, 0, 3}})), 0);
}

TEST(KeySequence, LooseSwitchLetsAStepOverlapTheNewerOne) {
  // A single long press of right: the older step is found only by the step forward, where the
  // newer step matches as well.
  const KeyConditionRecord right = Step({{kRight, 1}});
  const PlayerInput input = Played({{0, 0, 10}, {R, 0, 5}});
  EXPECT_EQ(Match({&right, &right}, 2, input, 1, false), 0);
  EXPECT_EQ(Match({&right, &right}, 2, input, 1, true), 1);
  // Two separate presses hold either way.
  const PlayerInput twice = Played({{0, 0, 10}, {R, 0, 2}, {0, 0, 1}, {R, 0, 2}});
  // The single released frame between the presses fits in the allowance of 2, so the older step
  // finds the first press without overlapping the newer one.
  EXPECT_EQ(Match({&right, &right}, 2, twice, 1, false), 1);
}

TEST(KeyCursors, MoveBackAndForwardOverEntries) {
  // Released 3 frames, then pressed 5: entry 0 {pressed, 5}, entry 1 {released, 3}.
  const PlayerInput input = Played({{0, 0, 3}, {R, 0, 5}});
  // A position counts frames from the start of its entry: 5 is the newest frame of the press.
  // Going back 5 gives 0, which is already the last frame of the release, position 3.
  KeyCursors c(input);
  EXPECT_EQ(c[kRight].entry, 0);
  EXPECT_EQ(c[kRight].position, 5);
  MoveKeyCursors(c, -5);  // exactly the start of the press: the last frame of the release
  EXPECT_EQ(c[kRight].entry, 1);
  EXPECT_EQ(c[kRight].position, 3);
  MoveKeyCursors(c, -2);
  EXPECT_EQ(c[kRight].entry, 1);
  EXPECT_EQ(c[kRight].position, 1);
  // Forward over the end of an entry subtracts the frames of the entry being left.
  MoveKeyCursors(c, 3);
  EXPECT_EQ(c[kRight].entry, 0);
  EXPECT_EQ(c[kRight].position, 1);
  MoveKeyCursors(c, 100);  // never past the present entry
  EXPECT_EQ(c[kRight].entry, 0);
  // Far back: stops at the oldest entry.
  MoveKeyCursors(c, -100000);
  EXPECT_EQ(c[kRight].entry, kKeyHistoryLength - 1);
  EXPECT_EQ(c[kRight].position, 0);
}

TEST(KeySequence, UnpreparedHistoriesNeverMatchAPress) {
  PlayerInput input;  // no lists at all
  const KeyConditionRecord right = Step({{kRight, 1}});
  EXPECT_EQ(Match({&right}, 5, input), 0);
  KeyCursors c(input);
  MoveKeyCursors(c, -3);
  EXPECT_EQ(FirstKeyIndex(input), 0);
}

// The results are the same numbers as the slot constants above: down gives 4 and down-right 8.
// Left and right together give 9, outside the eight directions.
TEST(FirstKeyIndex, TheDirectionHeldNow) {
  struct Case {
    std::uint16_t directions;
    int expected;
  } cases[] = {{0, 0}, {L, 1}, {R, 2}, {U, 3}, {D, 4}, {U | L, 5}, {D | L, 6}, {U | R, 7}, {D | R, 8}, {L | R, 9}};
  for (const Case& c : cases) EXPECT_EQ(FirstKeyIndex(Played({{c.directions, 0, 2}})), c.expected) << c.directions;
}

}  // namespace
