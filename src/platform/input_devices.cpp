#include "platform/input_devices.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

namespace {

std::array<std::atomic<bool>, 256> g_keys{};

struct OpenPad {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

std::mutex g_padLock;
std::array<std::optional<JoystickState>, 16> g_snapshot;  // by index of plug-in order
std::array<std::optional<JoystickState>, 16> g_overrides;
std::array<OpenPad, 16> g_pads;

DWORD AxisToRange(Sint16 v) { return static_cast<DWORD>(static_cast<int>(v) + 32768); }

}  // namespace

void SetVirtualKeyHeld(int vk, bool held) {
  if (vk > 0 && vk < 256) g_keys[static_cast<size_t>(vk)].store(held);
}

void ReleaseAllKeys() {
  for (auto& k : g_keys) k.store(false);
}

std::int16_t GetAsyncKeyState(int vk) {
  if (vk <= 0 || vk >= 256) return 0;
  return g_keys[static_cast<size_t>(vk)].load() ? static_cast<std::int16_t>(0x8000) : 0;
}

bool PollJoystick(int n, JoystickState* state) {
  if (n < 0 || n >= 16) return false;
  std::lock_guard<std::mutex> lock(g_padLock);
  const auto& src = g_overrides[static_cast<size_t>(n)] ? g_overrides[static_cast<size_t>(n)]
                                                         : g_snapshot[static_cast<size_t>(n)];
  if (!src) return false;
  if (state) *state = *src;
  return true;
}

void SetJoystickOverride(int n, const JoystickState* state) {
  if (n < 0 || n >= 16) return;
  std::lock_guard<std::mutex> lock(g_padLock);
  if (state)
    g_overrides[static_cast<size_t>(n)] = *state;
  else
    g_overrides[static_cast<size_t>(n)].reset();
}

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
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool known = false;
    for (auto& p : g_pads) known = known || (p.joystick && p.id == id);
    if (known) continue;
    for (auto& p : g_pads) {
      if (p.joystick) continue;
      if (SDL_Joystick* j = SDL_JoystickOpen(i)) p = OpenPad{j, id};
      break;
    }
  }
  for (size_t n = 0; n < g_pads.size(); ++n) {
    SDL_Joystick* j = g_pads[n].joystick;
    if (!j) {
      g_snapshot[n].reset();
      continue;
    }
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
    g_snapshot[n] = s;
  }
}
