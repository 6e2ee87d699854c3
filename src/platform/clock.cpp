/*
 * Serves milliseconds from a steady clock, or from a replacement function while one is set.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {
const auto g_start = std::chrono::steady_clock::now();
std::mutex g_overrideLock;
std::function<DWORD()> g_override;
std::atomic<bool> g_hasOverride{false};
}  // namespace

DWORD timeGetTime() {
  // The flag spares normal calls the mutex.
  if (g_hasOverride.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    // Checked again under the lock, as the override may have been removed meanwhile. It runs with
    // the lock held, so it must not call timeGetTime or SetClockOverride itself.
    if (g_override) return g_override();
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start);
  return static_cast<DWORD>(ms.count());
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SetClockOverride(std::function<DWORD()> clock) {
  std::lock_guard<std::mutex> lock(g_overrideLock);
  g_override = std::move(clock);
  g_hasOverride.store(static_cast<bool>(g_override), std::memory_order_release);
}
