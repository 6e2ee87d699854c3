/*
 * Changes screen colours in one of two ways. With a display palette, a chosen set is loaded into
 * BasePalette, recoloured and copied to WorkPalette, which the cycling then rotates and sends to
 * the display. With colour operations, nine ping-pong counters in ColourCycle fill FlashColours
 * instead.
 */
#include "scene/palette.h"

#include <algorithm>
#include <cstdio>

#include "gfx/effect_colour.h"
#include "gfx/graphics.h"
#include "records/system_data.h"
#include "runtime/report_log.h"

FlashColour FlashColours[10];
ColourCycleState ColourCycle;

namespace {
constexpr int kFirstCycled = 16, kCycledCount = 192;  // entries 16..207
constexpr int kGroupsFirst = 208, kGroupCount = 8, kGroupSize = 4;
constexpr int kAdd = 7, kSubtract = 10;

DWORD Argb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<DWORD>(r & 0xFF) << 16) | (static_cast<DWORD>(g & 0xFF) << 8) |
         static_cast<DWORD>(b & 0xFF);
}
}  // namespace

void RecolourPaletteForSet(PALETTEENTRY* palette, int n) {
  // The recolouring reads from this copy because source and target ranges overlap in the same
  // array.
  PALETTEENTRY loaded[256];
  std::copy(palette, palette + 256, loaded);
  // For n = 1, entry 16 takes old entry 32 and entry 207 wraps round to old entry 31; n = 0
  // changes nothing.
  if (n < 12) {
    for (int j = 0; j < kCycledCount; ++j)
      palette[kFirstCycled + j] = loaded[kFirstCycled + (j + 16 * n) % kCycledCount];
    return;
  }
  // Set 12 copies from entry 16 and set 23 from entry 192, the last block of the cycled range.
  int source = 16 * (n - 11);
  for (int block = kFirstCycled; block < kFirstCycled + kCycledCount; block += 16)
    for (int k = 0; k < 16; ++k) palette[block + k] = loaded[source + k];
}

void RotatePaletteGroups(PALETTEENTRY* palette) {
  for (int g = 0; g < kGroupCount; ++g) {
    PALETTEENTRY* group = palette + kGroupsFirst + g * kGroupSize;
    // Entry 208 takes 209 and 211 takes the old 208, so four calls bring a group back to its
    // start.
    std::rotate(group, group + 1, group + kGroupSize);
  }
}

int ApplyPaletteVariant(int n) {
  if (!DDHasDisplayPalette()) return 1;
  // The set comes from the user's option file, which nothing else bounds.
  n = std::clamp(n, 0, 23);
  char name[MAX_PATH];
  std::snprintf(name, sizeof name, "bmp\\hbt\\hbt%02d.dat", n);
  if (!DDLoadBlendTable(BlendTable, name)) {
    ShowErrorBoxF("%s の読み込みに失敗！", name);
    return 0;
  }
  // The palette is read afresh because recolouring works in place: applying set 1 twice to the
  // same entries would shift them by 32 places, not 16.
  if (!DDLoadPaletteFromFile(BasePalette, SurfaceFileTable[0].szFileName)) {
    TraceLine("DDLoadPaletteFromFile失敗");
    return 0;
  }
  RecolourPaletteForSet(BasePalette, n);
  std::copy(BasePalette, BasePalette + 256, WorkPalette);
  DDSetDisplayPaletteEntries(0, 255, WorkPalette);
  return 1;
}

// The step that would reach a limit only turns the direction and leaves the value alone. With s =
// 10 a counter rises from 0 to 250, holds for one call, falls to 10, holds again and returns true.
bool PingPongCounter::Step(int s) {
  if (!falling) {
    if (value + s >= 255)
      falling = true;
    else
      value += s;
    return false;
  }
  if (value - s <= 0) {
    falling = false;
    return true;
  }
  value -= s;
  return false;
}

// Colours and pattern are taken before the counters step, so the first call with a fresh state
// writes black.
void StepFlashColours(ColourCycleState& state, int s, FlashColour* flash) {
  int c[9];
  for (int i = 0; i < 9; ++i) c[i] = state.counters[i].value;
  flash[1] = {Argb(c[0], c[0], c[0]), kAdd};
  flash[2] = {Argb(c[1], c[1], c[1]), kSubtract};
  flash[3] = {Argb(c[2], 0, 0), kAdd};
  flash[4] = {Argb(0, c[3], 0), kAdd};
  flash[5] = {Argb(0, 0, c[4]), kAdd};
  flash[6] = {Argb(c[5], c[5], 0), kAdd};
  flash[7] = {Argb(c[6], 0, c[6] >> 2), kAdd};
  flash[8] = {Argb(c[7] >> 2, 0, c[7]), kAdd};
  switch (state.pattern) {
    case 0: flash[9] = {Argb(c[8], 0, 0), kAdd}; break;
    case 1: flash[9] = {Argb(0, c[8], 0), kAdd}; break;
    case 2: flash[9] = {Argb(0, 0, c[8]), kAdd}; break;
    default: flash[9] = {Argb(c[8], c[8], 0), kAdd}; break;
  }
  for (int i = 0; i < 8; ++i) state.counters[i].Step(s);
  // The ninth colour changes hue only at the low turn of its counter, where it is dark: red,
  // green, blue, yellow, then red again.
  if (state.counters[8].Step(s)) state.pattern = (state.pattern + 1) % 4;
}

void CyclePaletteColours() {
  if (DDHasColourOperations()) {
    StepFlashColours(ColourCycle, SystemData.colourAnimationSpeed, FlashColours);
    return;
  }
  if (!SystemData.paletteRotationSwitch || ScreenBpp != 8) return;
  // Only every sixth call gets past this line and rotates the groups.
  if (++ColourCycle.rotationCalls < 6) return;
  ColourCycle.rotationCalls = 0;
  RotatePaletteGroups(WorkPalette);
  DDSetDisplayPaletteEntries(kGroupsFirst, kGroupCount * kGroupSize, WorkPalette + kGroupsFirst);
}
