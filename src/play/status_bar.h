// The status bar across the top of the stage (scores, gauges, lives) and the time-limit digits.
#pragma once
#include <cstdint>
#include <vector>

#include "gfx/dd_types.h"
#include "records/system_data.h"

// Where the shown items go: one slot per shown item, in item order.
struct StatusBarSlot {
  int item = 0;   // 0 total score, 1 score, 2 hit points, 3 skill points, 4 lives
  int width = 0;  // icon or label, then the gauge (items 2, 3) or the digit cells
  int x = 0;
  bool operator==(const StatusBarSlot&) const = default;
};
struct StatusBarLayoutResult {
  int gap = 0;
  std::vector<StatusBarSlot> slots;  // empty: nothing is drawn
};
constexpr int kStatusBarY = 3;
constexpr int kGaugeWidth = 50;

// Items past the fifth are ignored; the gap shares what is left of 638 pixels evenly.
StatusBarLayoutResult StatusBarLayout(const std::vector<StatusItemRecord>& items);

// The values the bar shows.
struct StatusValues {
  std::int32_t totalScore = 0, score = 0, lives = 0;
  std::int32_t hp = 0, maxHp = 0, sp = 0, maxSp = 0;
};
constexpr std::int32_t kInfiniteLives = 999999;

// Width of the filled part of a 50-pixel gauge (0 for a maximum of 0, never outside 0..50).
int GaugeBarWidth(std::int32_t value, std::int32_t maximum);

// Draws the bar (nothing when the switch is off or no item is shown).
void DrawStatusBar(DDSURFACEDATA* target, int barSwitch, const std::vector<StatusItemRecord>& items,
                   const StatusValues& values);
// The time left in three 32 x 32 digits at (272, 24); nothing while the limit is off. Returns
// true when the warning sound is due (1 <= time left <= warning, on the second's tick, asked for).
bool DrawTimeLimit(DDSURFACEDATA* target, int limitOff, int timeLeft, int warningSeconds, int secondTick,
                   int timeWarning);
