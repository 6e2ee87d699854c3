/*
 * Holds the input state shared between threads: one atomic flag for each key, and joystick states
 * behind a mutex. Writers replace whole joystick states and readers copy them out under the same
 * lock, so a poll never sees half an update.
 */
#include "platform/input_devices.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

// The key and joystick state the game thread reads; the SDL side (input_devices.cpp) feeds it.
namespace {

std::array<std::atomic<bool>, 256> g_keys{};

// Separate from the mutex of the same name on the SDL side, which is held while PublishJoysticks
// takes this one; code holding this lock must not wait for that one.
std::mutex g_padLock;
std::array<std::optional<JoystickState>, kJoystickCount> g_snapshot;  // by index of plug-in order
std::array<std::optional<JoystickState>, kJoystickCount> g_overrides;

}  // namespace

void SetVirtualKeyHeld(int vk, bool held) {
  if (vk > 0 && vk < 256) g_keys[static_cast<size_t>(vk)].store(held);
}

void ReleaseAllKeys() {
  for (auto& k : g_keys) k.store(false);
}

std::int16_t GetAsyncKeyState(int vk) {
  // Codes outside 1 to 255 read as not held, matching what SetVirtualKeyHeld ignores.
  if (vk <= 0 || vk >= 256) return 0;
  return g_keys[static_cast<size_t>(vk)].load() ? static_cast<std::int16_t>(0x8000) : 0;
}

bool PollJoystick(int n, JoystickState* state) {
  if (n < 0 || n >= kJoystickCount) return false;
  std::lock_guard<std::mutex> lock(g_padLock);
  // An override hides the real pad at that index until it is removed.
  const auto& src = g_overrides[static_cast<size_t>(n)] ? g_overrides[static_cast<size_t>(n)]
                                                         : g_snapshot[static_cast<size_t>(n)];
  if (!src) return false;
  if (state) *state = *src;
  return true;
}

void SetJoystickOverride(int n, const JoystickState* state) {
  if (n < 0 || n >= kJoystickCount) return;
  std::lock_guard<std::mutex> lock(g_padLock);
  if (state)
    g_overrides[static_cast<size_t>(n)] = *state;
  else
    g_overrides[static_cast<size_t>(n)].reset();
}

// The array must have kJoystickCount entries, as each is looked at.
void PublishJoysticks(const JoystickState* const* states) {
  std::lock_guard<std::mutex> lock(g_padLock);
  for (size_t n = 0; n < g_snapshot.size(); ++n) {
    if (states[n])
      g_snapshot[n] = *states[n];
    else
      g_snapshot[n].reset();
  }
}
