/*
 * Keeps SDL joysticks open in a fixed table and turns their axes, hats and buttons into the game's
 * form. Each update closes unplugged pads, opens new ones, reads them all and publishes the result
 * as one snapshot, so the reading side never touches SDL. A pad keeps its place in the table until
 * it is unplugged.
 */
#include "platform/input_devices.h"

#include <SDL.h>

#include <array>
#include <mutex>

namespace {

struct OpenPad {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

std::mutex g_padLock;  // guards the open pads
std::array<OpenPad, kJoystickCount> g_pads;

// Widened to int before the shift: -32768 becomes 0, 0 becomes 32768 and 32767 becomes 65535.
DWORD AxisToRange(Sint16 v) { return static_cast<DWORD>(static_cast<int>(v) + 32768); }

}  // namespace

void UpdateJoysticks() {
  if (!(SDL_WasInit(SDL_INIT_JOYSTICK) & SDL_INIT_JOYSTICK)) return;
  SDL_JoystickUpdate();
  std::lock_guard<std::mutex> lock(g_padLock);
  // Drop pads that were unplugged.
  for (auto& p : g_pads) {
    if (p.joystick && !SDL_JoystickGetAttached(p.joystick)) {
      SDL_JoystickClose(p.joystick);
      p = OpenPad{};
    }
  }
  // Open pads that were plugged in, into the first free places.
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    // Device indexes shift as pads come and go; the instance id stays with a pad while it is
    // plugged in, so it tells whether the pad is already open.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool known = false;
    for (auto& p : g_pads) known = known || (p.joystick && p.id == id);
    if (known) continue;
    for (auto& p : g_pads) {
      if (p.joystick) continue;
      if (SDL_Joystick* j = SDL_JoystickOpen(i)) p = OpenPad{j, id};
      // Leaves after the first free place even if opening failed; the next update tries again.
      break;
    }
  }
  JoystickState states[kJoystickCount];
  // These point into the local states array, which works because PublishJoysticks copies what they
  // point to.
  const JoystickState* published[kJoystickCount] = {};
  for (size_t n = 0; n < g_pads.size(); ++n) {
    SDL_Joystick* j = g_pads[n].joystick;
    if (!j) continue;
    JoystickState s;
    if (SDL_JoystickNumAxes(j) >= 2) {
      s.x = AxisToRange(SDL_JoystickGetAxis(j, 0));
      s.y = AxisToRange(SDL_JoystickGetAxis(j, 1));
    }
    // A hat counts as the stick too, as most pads put the cross there.
    if (SDL_JoystickNumHats(j) > 0) {
      Uint8 hat = SDL_JoystickGetHat(j, 0);
      if (hat & SDL_HAT_LEFT) s.x = 0;
      if (hat & SDL_HAT_RIGHT) s.x = 65535;
      if (hat & SDL_HAT_UP) s.y = 0;
      if (hat & SDL_HAT_DOWN) s.y = 65535;
    }
    int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < buttons && b < 32; ++b)
      if (SDL_JoystickGetButton(j, b)) s.buttons |= 1u << b;
    states[n] = s;
    published[n] = &states[n];
  }
  PublishJoysticks(published);
}
