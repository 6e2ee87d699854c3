// Keyboard and joystick state for the game thread, fed by the main thread's SDL events.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

#include "platform/virtual_keys.h"

// The main thread reports every key change and mouse button here.
void SetVirtualKeyHeld(int vk, bool held);
// Releases every key, e.g. after a dialog took the keyboard and the releases went elsewhere.
void ReleaseAllKeys();
// High bit set while the key is held.
std::int16_t GetAsyncKeyState(int vk);

constexpr int kJoystickCount = 16;

// One joystick's state in the 0..65535 axis range of the game (centre 32767).
struct JoystickState {
  DWORD x = 32767, y = 32767;
  DWORD buttons = 0;
};
// Polls joystick n; false when it is not plugged in.
bool PollJoystick(int n, JoystickState* state);
// Main thread: opens newly plugged joysticks, closes removed ones and takes a snapshot.
// Call after each round of SDL event handling.
void UpdateJoysticks();
// Replaces the snapshot PollJoystick reads: states[n] null for a pad that is not plugged in.
void PublishJoysticks(const JoystickState* const* states);
// Tests put a fake joystick in place (null removes it).
void SetJoystickOverride(int n, const JoystickState* state);
