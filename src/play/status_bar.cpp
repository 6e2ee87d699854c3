/*
 * Lays out up to five status items across the bar, draws them with the current values, and
 * separately draws the remaining time. DrawStatusBar gets slots from StatusBarLayout, each with an
 * item index, width and x, and picks the drawing by index: 0 and 1 are scores, 2 and 3 gauges, 4
 * the lives. HeadWidth serves both steps, so a gauge starts where the layout left room for it.
 * Values arrive as arguments and nothing is kept between calls.
 */
#include "play/status_bar.h"

#include "gfx/draw_helpers.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "play/run_progress.h"
#include "runtime/text_helpers.h"

namespace {

constexpr int kStatusWindowSurface = 46;
constexpr int kAccessorySurface = 49;
constexpr int kWordSurface = 51;
constexpr int kItemCount = 5;

bool IsGauge(int item) { return item == 2 || item == 3; }

// Labels are measured in characters, not bytes, at 16 pixels each.
int HeadWidth(const StatusItemRecord& r) { return r.icon ? 16 : 16 * CountCharacters(r.label.c_str()); }

}  // namespace

StatusBarLayoutResult StatusBarLayout(const std::vector<StatusItemRecord>& items) {
  StatusBarLayoutResult out;
  int sum = 0;
  int n = static_cast<int>(items.size()) < kItemCount ? static_cast<int>(items.size()) : kItemCount;
  for (int j = 0; j < n; ++j) {
    const StatusItemRecord& r = items[static_cast<size_t>(j)];
    if (!r.shown) continue;
    int w = HeadWidth(r) + (IsGauge(j) ? kGaugeWidth : 16 * r.digitCells);
    out.slots.push_back({j, w, 0});
    sum += w;
  }
  if (out.slots.empty()) return out;
  // There is one gap more than there are slots, so the row also has space at both ends. Widths
  // 100, 150 and 148 give (638 - 398) / 4 = 60 and put the slots at 60, 220 and 430.
  out.gap = (638 - sum) / (static_cast<int>(out.slots.size()) + 1);
  int x = out.gap;
  for (StatusBarSlot& s : out.slots) {
    s.x = x;
    x += s.width + out.gap;
  }
  return out;
}

int GaugeBarWidth(std::int32_t value, std::int32_t maximum) {
  if (maximum == 0) return 0;
  // The product is taken in 64 bits, since a large value could overflow 32. A value above the
  // maximum gives a full bar, a negative one an empty bar.
  long long w = static_cast<long long>(value) * kGaugeWidth / maximum;
  return w < 0 ? 0 : (w > kGaugeWidth ? kGaugeWidth : static_cast<int>(w));
}

void DrawStatusBar(DDSURFACEDATA* target, int barSwitch, const std::vector<StatusItemRecord>& items,
                   const StatusValues& v) {
  if (!barSwitch) return;
  StatusBarLayoutResult layout = StatusBarLayout(items);
  // With no item shown, the bar's background is not drawn either.
  if (layout.slots.empty()) return;
  DDSURFACEDATA* accessory = &SurfaceTable[kAccessorySurface];
  DDBltFast(target, 0, 0, 640, 20, &SurfaceTable[kStatusWindowSurface], 0, 0, DDBLT_OPAQUE);
  Font& font = Fonts[1];
  const int y = kStatusBarY;
  for (const StatusBarSlot& s : layout.slots) {
    const StatusItemRecord& r = items[static_cast<size_t>(s.item)];
    const char* label = r.label.c_str();
    switch (s.item) {
      case 0:
      case 1: {
        std::int32_t value = s.item == 0 ? v.totalScore : v.score;
        if (r.icon) {
          DDBltFast(target, s.x, y, 16, 16, accessory, 16 * s.item, 32, DDBLT_KEYED);
          font.DrawStringF(target, s.x + 16, y, "%d", value);
        } else {
          font.DrawStringF(target, s.x, y, "%s%d", label, value);
        }
        break;
      }
      case 2:
      case 3: {
        bool hp = s.item == 2;
        std::int32_t value = hp ? v.hp : v.sp, maximum = hp ? v.maxHp : v.maxSp;
        if (r.icon)
          DDBltFast(target, s.x, y, 16, 16, accessory, hp ? 32 : 48, 32, DDBLT_KEYED);
        else
          font.DrawStringF(target, s.x, y, "%s", label);
        int gx = s.x + HeadWidth(r);
        int column = hp ? 0 : 64;
        // The full-width background goes first and the filled part over it, cut to the bar width.
        // The fill comes from row 160 when the gauge is low, otherwise from row 144.
        DDBltFast(target, gx, y, kGaugeWidth, 16, accessory, column, 128, DDBLT_KEYED);
        int row = IsGaugeLow(r, value, maximum) ? 160 : 144;
        int bar = GaugeBarWidth(value, maximum);
        if (bar > 0) DDBltFast(target, gx, y, bar, 16, accessory, column, row, DDBLT_KEYED);
        if (r.numberSwitch) Fonts[0].DrawStringF(target, gx, 6, "%d", value);
        break;
      }
      case 4:
        if (r.icon) {
          DDBltFast(target, s.x, y, 16, 16, accessory, 64, 32, DDBLT_KEYED);
          if (v.lives == kInfiniteLives)
            font.DrawString(target, s.x + 16, y, "-");
          else
            font.DrawStringF(target, s.x + 16, y, "%d", v.lives);
        } else if (v.lives == kInfiniteLives) {
          font.DrawStringF(target, s.x, y, "%s-", label);
        } else {
          font.DrawStringF(target, s.x, y, "%s%d", label, v.lives);
        }
        break;
      default:
        break;
    }
  }
}

bool DrawTimeLimit(DDSURFACEDATA* target, int limitOff, int timeLeft, int warningSeconds, int secondTick,
                   int timeWarning) {
  if (limitOff) return false;
  DDDrawNumber(target, 272, 24, 32, 32, &SurfaceTable[kWordSurface], 0, 160, DDBLT_KEYED, timeLeft, 3, 0);
  // True only on a second tick with the warning on and time left: with warningSeconds 10 that
  // means 10 down to 1, not 0.
  return timeLeft >= 1 && timeLeft <= warningSeconds && secondTick && timeWarning;
}
