// The palette services of the scenes: the 8-bit palette variant of the options and the
// per-frame colour cycling (palette rotation at 8 bits, flashing key colours in Direct3D).
#pragma once
#include "platform/win_types.h"

#include "gfx/dd_types.h"

struct FlashColour {
  DWORD colour = 0;    // 32-bit ARGB
  int operation = 0;   // texture-stage operation: 7 add, 10 subtract
};
// Entries 1..9 are refilled by every Direct3D CyclePaletteColours; entry 0 stays zero.
extern FlashColour FlashColours[10];

// Palette set n (0..23) of the 8-bit DirectDraw display: blend table, palette reload, recolour.
// 1 on success or when it does not apply, 0 on failure.
int ApplyPaletteVariant(int n);
// Called once per drawn frame by every screen.
void CyclePaletteColours();

// Recolours a loaded 256-entry palette for set n: below 12 entries 16..207 rotate by 16n
// places; from 12 on every 16-entry block of 16..207 becomes a copy of block n-11.
void RecolourPaletteForSet(PALETTEENTRY* palette, int n);
// Rotates each of the eight groups of four entries 208..239 by one place.
void RotatePaletteGroups(PALETTEENTRY* palette);

// One ping-pong step of a 0..255 counter by s; true when a falling counter turned to rising.
struct PingPongCounter {
  int value = 0;
  bool falling = false;
  bool Step(int s);
};
// The nine flash counters, their pattern and the palette-rotation call counter.
struct ColourCycleState {
  PingPongCounter counters[9];
  int pattern = 0;
  int rotationCalls = 0;
};
extern ColourCycleState ColourCycle;
// The Direct3D half of CyclePaletteColours with the colour-animation speed s.
void StepFlashColours(ColourCycleState& state, int s, FlashColour* flash);
