/*
 * Turns joystick and keyboard state into direction bits, a keypad-style direction number and a
 * button mask, then derives histories and key repeat from them. ReadPadAndKeyboard and ReadAllPads
 * are alternatives: KeyConfig.useConfiguration decides which one works and which returns 0 with
 * the state untouched. The recorders, ApplyKeyRepeat and LatchButtons use the Directions and
 * Buttons of the last read, so they belong after it; the last two clear bits in place, and
 * whatever runs later sees the filtered values. InitPadButtonMasks must run before pad buttons
 * register in the built-in mapping, since the masks start at zero.
 */
#include "runtime/player_input.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/input_devices.h"
#include "platform/path_layer.h"
#include "runtime/checked_access.h"

std::vector<PlayerInput> PlayerInputs(1);
KeyConfigData KeyConfig;

namespace {

constexpr std::int32_t kMaxFrames = std::numeric_limits<std::int32_t>::max();
constexpr int kMaxJoysticks = 16;

// Stops at the limit, because overflowing a signed counter is undefined.
void CountUp(std::int32_t& frames) {
  if (frames < kMaxFrames) ++frames;
}

// 5, 9, 6 and 10 are the diagonals left-up, left-down, right-up and right-down. RecordKeyHistories
// treats the last history as "some direction held" and does not compare it with 15.
const std::uint16_t kDirectionPatterns[kDirectionHistories] = {0, 1, 2, 4, 8, 5, 9, 6, 10, 15};

bool Held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

const int kButtonKeys[8] = {'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};

// The front entry is the run in progress. A change inserts a run of one frame and drops the
// oldest, so the length stays constant.
void UpdateHistory(KeyHistory& h, std::int32_t state) {
  if (h.empty()) h.resize(kKeyHistoryLength);
  KeyHistoryEntry& front = CheckedAt(h, 0);
  if (front.state != state) {
    h.insert(h.begin(), KeyHistoryEntry{state, 1});
    h.pop_back();
  } else {
    CountUp(front.frames);
  }
}

// One repeat axis: returns whether the bits show this frame.
bool RepeatShows(std::uint16_t now, std::uint16_t before, std::int32_t& count, int delay, int interval) {
  // A change shows at once, and a release restarts the count too.
  if (now != before) {
    count = 0;
    return true;
  }
  if (count < kMaxFrames) ++count;
  if (count < delay) return false;
  // Multiples count from the change, not from the delay: delay 12 and interval 5 show frame 0,
  // then 15, 20, 25. An interval of 0 shows each frame from the delay on and avoids a division by
  // zero.
  return interval <= 0 || count % interval == 0;
}

}  // namespace

PlayerInput::PlayerInput()
    : DirectionKeyHistories(kDirectionHistories, KeyHistory(kKeyHistoryLength)),
      ButtonKeyHistories(kButtonHistories, KeyHistory(kKeyHistoryLength)) {}

// Left wins over right and up over down. Left with up is 4 - 3 = 1, right with down is 6 + 3 = 9.
int DirectionNumber(std::uint16_t d) {
  int n = (d & 1) ? 4 : (d & 2) ? 6 : 5;
  if (d & 4)
    n -= 3;
  else if (d & 8)
    n += 3;
  return n;
}

// The four codes lie above the eight low button bits. Any other code is false here, and
// ReadAllPads then tries it as a button mask.
bool PadStickDirection(const JoystickState& s, int code) {
  switch (code) {
    case 256: return s.x <= 10000;
    case 512: return s.x >= 55535;
    case 1024: return s.y <= 10000;
    case 2048: return s.y >= 55535;
    default: return false;
  }
}

int PlayerInput::ReadPadAndKeyboard(int padNumber, int useFlags, int frames) {
  if (KeyConfig.useConfiguration) return 0;
  bool padDirection = false, padButton = false;
  // After a failed poll the pad is left alone for 2 * frames calls: with 60, 120 calls only count
  // down and the next one polls again.
  if (!PadPresent && PadRetryCountdown > 0) {
    --PadRetryCountdown;
  } else {
    JoystickState s;
    if (!PollJoystick(padNumber, &s)) {
      PadPresent = 0;
      PadRetryCountdown = 2 * frames;
    } else {
      PadPresent = 1;
      if (useFlags & kUseJoystick) {
        DirectionNumber = 5;
        Directions = 0;
        if (s.x <= 10000) {
          Directions = 1;
          DirectionNumber = 4;
        } else if (s.x >= 55535) {
          Directions = 2;
          DirectionNumber = 6;
        }
        if (s.y <= 10000) {
          Directions |= 4;
          DirectionNumber -= 3;
        } else if (s.y >= 55535) {
          Directions |= 8;
          DirectionNumber += 3;
        }
        Buttons = 0;
        for (int i = 0; i < 8; ++i)
          if (s.buttons & PadButtonMasks[i]) Buttons |= static_cast<std::uint16_t>(1u << i);
        padDirection = DirectionNumber != 5;
        padButton = Buttons != 0;
      }
    }
  }
  if (!(useFlags & kUseKeyboard)) return 1;
  // The pad has priority, but directions and buttons are decided separately, so a pad direction
  // can go with keyboard buttons.
  if (!padDirection) {
    DirectionNumber = 5;
    Directions = 0;
    const int keys[4] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
    const int steps[4] = {-1, 1, -3, 3};
    for (int i = 0; i < 4; ++i) {
      if (!Held(keys[i])) continue;
      Directions |= static_cast<std::uint16_t>(1u << i);
      // Opposite keys cancel in the number while both bits stay set: left and right give
      // Directions 3 and number 5.
      DirectionNumber += steps[i];
    }
  }
  if (!padButton) {
    Buttons = 0;
    for (int i = 0; i < 8; ++i)
      if (Held(kButtonKeys[i])) Buttons |= static_cast<std::uint16_t>(1u << i);
  }
  return 1;
}

int PlayerInput::ReadAllPads(int, int frames) {
  if (!KeyConfig.useConfiguration) return 0;
  // Clamped here as well because KeyConfig is a writable global and the arrays below hold
  // kMaxJoysticks entries.
  const int count = KeyConfig.joystickCount < 0 ? 0
                    : KeyConfig.joystickCount > kMaxJoysticks ? kMaxJoysticks
                                                               : KeyConfig.joystickCount;
  JoystickState states[kMaxJoysticks];
  // All false at first, so during the retry countdown pad bindings stay released and only keyboard
  // bindings respond.
  bool answered[kMaxJoysticks] = {};
  if (!PadPresent && PadRetryCountdown > 0) {
    --PadRetryCountdown;
  } else {
    for (int i = 0; i < count; ++i) {
      answered[i] = PollJoystick(i, &states[i]);
      PadPresent = answered[i] ? 1 : 0;
      if (!answered[i]) PadRetryCountdown = 2 * frames;
    }
  }
  auto pressed = [&](const KeyBinding& b, bool direction) {
    // The keyboard's source number is tested before the pad range, so joystick 8 cannot be bound.
    if (b.source == kKeyboardSource) return Held(b.code);
    if (b.source < 0 || b.source >= count || !answered[b.source]) return false;
    const JoystickState& s = states[b.source];
    if (direction && PadStickDirection(s, b.code)) return true;
    return (s.buttons & b.code) != 0;
  };
  DirectionNumber = 5;
  Directions = 0;
  Buttons = 0;
  if (pressed(KeyConfig.bindings[0], true)) {
    Directions |= 1;
    DirectionNumber -= 1;
  } else if (pressed(KeyConfig.bindings[1], true)) {
    Directions |= 2;
    DirectionNumber += 1;
  }
  if (pressed(KeyConfig.bindings[2], true)) {
    Directions |= 4;
    DirectionNumber -= 3;
  } else if (pressed(KeyConfig.bindings[3], true)) {
    Directions |= 8;
    DirectionNumber += 3;
  }
  // The count includes the four directions: 12 in use gives eight buttons, 6 gives only bits 0 and
  // 1.
  const int inUse = KeyConfig.bindingsInUse > 12 ? 12 : KeyConfig.bindingsInUse;
  for (int b = 0; 4 + b < inUse; ++b)
    if (pressed(KeyConfig.bindings[4 + b], false)) Buttons |= static_cast<std::uint16_t>(1u << b);
  return 1;
}

// The neutral direction number is 5, not 0.
void PlayerInput::ClearDirections() {
  Directions = 0;
  DirectionNumber = 5;
}

void PlayerInput::ClearButtons() { Buttons = 0; }

void PlayerInput::ClearInputHistory() {
  std::memset(InputRings, 0, sizeof InputRings);
  RingIndex[0] = RingIndex[1] = 0;
}

void PlayerInput::SetKeyRepeat(int delay, int interval) {
  RepeatDelay = delay;
  RepeatInterval = interval;
}

void PlayerInput::InitPadButtonMasks() {
  for (int i = 0; i < 8; ++i) PadButtonMasks[i] = static_cast<std::uint16_t>(1u << i);
}

// Each ring stores runs of equal values, and RingIndex points at the current run. A new value
// moves one slot on and overwrites the oldest run.
void PlayerInput::RecordInputHistory() {
  const std::uint16_t values[2] = {Directions, Buttons};
  for (int r = 0; r < 2; ++r) {
    int& idx = RingIndex[r];
    // Works as a modulo only because the ring size is a power of two.
    idx &= kInputRingSize - 1;
    InputRun& run = InputRings[r][idx];
    if (run.value == values[r]) {
      CountUp(run.frames);
    } else {
      idx = (idx + 1) % kInputRingSize;
      InputRings[r][idx] = InputRun{values[r], 1};
    }
  }
}

// n = 0 is the newest recorded frame. With a newest run of 3 frames after one of 5, n = 4 gives a
// = 5; 3 is subtracted, and 2 fits in the older run. The sum is 64-bit so that n + 1 cannot
// overflow.
std::uint16_t PlayerInput::InputValueFramesAgo(int ring, int n) const {
  const int r = ring ? 1 : 0;
  int idx = RingIndex[r] & (kInputRingSize - 1);
  std::int64_t a = static_cast<std::int64_t>(n) + 1;
  for (int i = 0; i < kInputRingSize; ++i) {
    if (a <= InputRings[r][idx].frames) break;
    a -= InputRings[r][idx].frames;
    idx = (idx + kInputRingSize - 1) % kInputRingSize;
  }
  return InputRings[r][idx].value;
}

// Restores the sizes only; entries already within them keep their contents.
void PlayerInput::PrepareKeyHistories() {
  DirectionKeyHistories.resize(kDirectionHistories);
  ButtonKeyHistories.resize(kButtonHistories);
  for (auto& h : DirectionKeyHistories) h.resize(kKeyHistoryLength);
  for (auto& h : ButtonKeyHistories) h.resize(kKeyHistoryLength);
}

void PlayerInput::RecordKeyHistories() {
  for (int i = 0; i < kDirectionHistories; ++i) {
    // Single directions need an exact match, so left with up counts for pattern 5 but not for 1 or
    // 4.
    bool on = i == kDirectionHistories - 1 ? (Directions & 15) != 0 : Directions == kDirectionPatterns[i];
    UpdateHistory(CheckedAt(DirectionKeyHistories, i), on ? 1 : 0);
  }
  for (int i = 0; i < kButtonHistories; ++i) {
    bool on = i == 0 ? Buttons == 0 : (Buttons & (1u << (i - 1))) != 0;
    UpdateHistory(CheckedAt(ButtonKeyHistories, i), on ? 1 : 0);
  }
}

void PlayerInput::ApplyKeyRepeat() {
  const std::uint16_t before = static_cast<std::uint16_t>((DirectionTrail >> 0) & 15);
  // The trail takes the unfiltered directions, so a frame hidden by the repeat still counts as
  // held in the next comparison.
  DirectionTrail = static_cast<std::uint16_t>((DirectionTrail << 4) | (Directions & 15));
  // The axes repeat independently: changing the vertical direction does not restart a held
  // horizontal one.
  const std::uint16_t h = Directions & 3, v = Directions & 12;
  std::uint16_t out = Directions & ~15u;
  if (RepeatShows(h, before & 3, HorizontalRepeatCount, RepeatDelay, RepeatInterval)) out |= h;
  if (RepeatShows(v, before & 12, VerticalRepeatCount, RepeatDelay, RepeatInterval)) out |= v;
  Directions = out;
}

// Lets a press through for one call, then hides all masked buttons until none of them is held. The
// first call with a held button sets the latch and leaves Buttons alone; later calls clear the
// masked bits, and a call without any resets the latch. Mask 0 means all eight buttons.
void PlayerInput::LatchButtons(std::uint16_t mask) {
  if (mask == 0) mask = 0xFF;
  // Taken before the loop, which clears the very bits it tests.
  const bool heldAtCall = (Buttons & mask) != 0;
  for (int i = 0; i < 8; ++i) {
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << i);
    if (!(mask & bit)) continue;
    if (ButtonLatch) {
      Buttons &= static_cast<std::uint16_t>(~bit);
    } else if (Buttons & bit) {
      ButtonLatch = 1;
      return;
    }
  }
  if (heldAtCall)
    Buttons &= static_cast<std::uint16_t>(~mask);
  else
    ButtonLatch = 0;
}

void DefaultKeyConfig(KeyConfigData& c) {
  // Virtual key codes in binding order: left, right, up, down, then the keys of kButtonKeys.
  const std::uint16_t codes[12] = {37, 39, 38, 40, 90, 88, 67, 86, 65, 83, 68, 70};
  for (int i = 0; i < 12; ++i) c.bindings[i] = KeyBinding{kKeyboardSource, codes[i], 0};
  c.bindingsInUse = 12;
  c.joystickCount = 1;
  c.useConfiguration = 0;
}

bool ReadKeyConfig(const char* path, KeyConfigData& c) {
  FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  // 12 bindings of 8 bytes and three 4-byte counts. Fields are copied one by one, so the file
  // layout does not depend on struct padding.
  unsigned char raw[108];
  // Start from the record's own bytes so a short file changes only what it holds.
  for (int i = 0; i < 12; ++i) {
    std::memcpy(raw + i * 8, &c.bindings[i].source, 4);
    std::memcpy(raw + i * 8 + 4, &c.bindings[i].code, 2);
    std::memcpy(raw + i * 8 + 6, &c.bindings[i].unused, 2);
  }
  std::memcpy(raw + 96, &c.bindingsInUse, 4);
  std::memcpy(raw + 100, &c.joystickCount, 4);
  std::memcpy(raw + 104, &c.useConfiguration, 4);
  size_t got = std::fread(raw, 1, sizeof raw, f);
  std::fclose(f);
  (void)got;
  for (int i = 0; i < 12; ++i) {
    std::memcpy(&c.bindings[i].source, raw + i * 8, 4);
    std::memcpy(&c.bindings[i].code, raw + i * 8 + 4, 2);
    std::memcpy(&c.bindings[i].unused, raw + i * 8 + 6, 2);
  }
  std::memcpy(&c.bindingsInUse, raw + 96, 4);
  std::memcpy(&c.joystickCount, raw + 100, 4);
  std::memcpy(&c.useConfiguration, raw + 104, 4);
  // The file comes from outside tools: counts never index past the bindings or the pads.
  if (c.bindingsInUse < 0) c.bindingsInUse = 0;
  if (c.bindingsInUse > 12) c.bindingsInUse = 12;
  if (c.joystickCount < 0) c.joystickCount = 0;
  if (c.joystickCount > kMaxJoysticks) c.joystickCount = kMaxJoysticks;
  return true;
}
