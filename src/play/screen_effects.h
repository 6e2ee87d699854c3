// The full-screen effects of stage play: each drawn frame the handler of the running effect's
// type takes the finished frame out of BackBuffer and draws it back moved, shaken, split,
// waved, blinking, turned, cut to a circle, zoomed, through a lens or as a mosaic.
#pragma once
#include "play/effect_runs.h"

constexpr int kScreenEffectTypes = 14;
// Types outside 0..13 are drawn as type 0 (no effect; the run stays until replaced).
int ScreenEffectHandlerType(int type);

struct ScreenEffectFrame {
  int heroCentreX = 320;  // centre of player 1's hero picture on the screen
  int heroCentreY = 240;
  // Paints the background layers (both passes) over BackBuffer: the blink's hidden frames.
  void (*drawBackgrounds)(void* context) = nullptr;
  void* context = nullptr;
};

// One drawn frame of the run's effect; true when the run has ended. Frozen frames draw the
// effect as it stands and advance nothing (the blink still flips on its interval).
bool RunScreenEffectHandler(int type, EffectRun& run, int frozen, const ScreenEffectFrame& frame);

// Strip size of a split across `extent` pixels: extent / count rounded up; a count below 1
// counts as 1.
int SplitStripSize(int extent, int count);
// Offset change per frame of a shake: amplitude x count x 4 over the run's frames.
double ShakeStepPerFrame(int amplitude, int count, int time);
