// Keyboard and joystick state for the game thread, fed by the main thread's SDL events.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

// Virtual-key codes the game reads.
constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D,
              VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_ESCAPE = 0x1B,
              VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
              VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70,
              VK_F2 = 0x71, VK_F12 = 0x7B;

// The virtual-key code of an SDL key code (SDL_Keycode), 0 when it has none.
int VirtualKeyFromSdlKey(std::int32_t sdlKeycode);
// The main thread reports every key change and mouse button here.
void SetVirtualKeyHeld(int vk, bool held);
// Releases every key, e.g. after a dialog took the keyboard and the releases went elsewhere.
void ReleaseAllKeys();
// High bit set while the key is held.
std::int16_t GetAsyncKeyState(int vk);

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
// Tests put a fake joystick in place (null removes it).
void SetJoystickOverride(int n, const JoystickState* state);
