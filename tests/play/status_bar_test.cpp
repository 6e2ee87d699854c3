/*
 * Checks the status bar's arithmetic in two parts: lists of items go through StatusBarLayout,
 * whose slots and gap are compared with worked numbers, and pairs of value and maximum go through
 * GaugeBarWidth.
 */
#include "play/status_bar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

StatusItemRecord Item(int shown, int icon, const char* label, int digits) {
  StatusItemRecord r;
  r.shown = shown;
  r.icon = icon;
  r.label = label;
  r.digitCells = digits;
  return r;
}

struct LayoutCase {
  const char* name;
  std::vector<StatusItemRecord> items;
  int gap;
  std::vector<StatusBarSlot> slots;
};

// Icon items are 16 plus 16 per digit wide, or 16 plus 50 for the gauges at indexes 2 and 3. The
// widths of the first case add up to 404, so the gap is (638 - 404) / 6 = 39, and the second slot
// starts at 39 + 112 + 39 = 190.
TEST(StatusBarLayoutTest, WidthsGapAndPositions) {
  const LayoutCase cases[] = {
      {"five icons, 6 6 - - 2 digits",
       {Item(1, 1, "", 6), Item(1, 1, "", 6), Item(1, 1, "", 0), Item(1, 1, "", 0), Item(1, 1, "", 2)},
       39,
       {{0, 112, 39}, {1, 112, 190}, {2, 66, 341}, {3, 66, 446}, {4, 48, 551}}},
      // Labels give 16 pixels per character; the gauges are 50 wide whatever their digits say.
      {"five labels, HP and SP, 6-digit scores",
       {Item(1, 0, "SCORE", 6), Item(1, 0, "S", 6), Item(1, 0, "HP", 9), Item(1, 0, "SP", 0), Item(1, 0, "L", 2)},
       (638 - (176 + 112 + 82 + 82 + 48)) / 6,
       {{0, 176, 23}, {1, 112, 222}, {2, 82, 357}, {3, 82, 462}, {4, 48, 567}}},
      {"hidden items take no room",
       {Item(0, 1, "", 6), Item(1, 1, "", 6), Item(0, 1, "", 0), Item(1, 0, "HP", 0), Item(0, 1, "", 2)},
       (638 - 112 - 82) / 3,
       {{1, 112, 148}, {3, 82, 408}}},
      // Full-width characters count one each.
      {"double-byte label", {Item(1, 0, "\x83\x58\x83\x52\x83\x41", 3)}, (638 - 96) / 2, {{0, 96, 271}}},
      {"nothing shown", {Item(0, 1, "", 6), Item(0, 1, "", 6)}, 0, {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    StatusBarLayoutResult r = StatusBarLayout(c.items);
    EXPECT_EQ(r.slots, c.slots);
    // With no slot expected, the gap is left unchecked.
    if (!c.slots.empty()) {
      EXPECT_EQ(r.gap, c.gap);
    }
  }
}

// The bar is value * 50 / maximum rounded down and held between 0 and 50: 1 of 3 gives 16, 20 of
// 10 gives 50.
TEST(StatusBarLayoutTest, GaugeWidthIsBoundedAndSafeForAZeroMaximum) {
  struct Case {
    int value, maximum, width;
  } cases[] = {{10, 10, 50}, {5, 10, 25}, {1, 3, 16}, {0, 10, 0}, {7, 0, 0}, {20, 10, 50}, {-3, 10, 0},
               {999999, 999999, 50}};
  for (const Case& c : cases) EXPECT_EQ(GaugeBarWidth(c.value, c.maximum), c.width) << c.value << "/" << c.maximum;
}

}  // namespace
