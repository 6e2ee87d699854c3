// The pieces of one frame, which the scene manager's frame and the pause and ranking loops share.
#pragma once
#include "gfx/dd_types.h"
#include "platform/win_types.h"

// DirectDraw pacing before a frame (the Direct3D pacing is inside the present).
void WaitFrame();
void PresentFrame();
bool RestoreLostSurfaces();
// One surface after a DirectDraw surface loss: a lost surface is restored; in video memory its
// owner is told (bLost) and its bitmap file copied in again. false when that copy fails.
bool RestoreSurface(DDSURFACEDATA& surface);
void PollPlayerInput();

// Frame statistics kept by RunFrame.
struct FrameStatistics {
  DWORD fps = 0;       // last MeasureFps value
  DWORD workTime = 0;  // last FrameWorkTime value
  DWORD workRing[16] = {};
  int ringIndex = 0;
  DWORD averageWorkTime = 0;  // unsigned sum of the ring shifted right by 4, at each wrap
};
extern FrameStatistics FrameStats;

// Decided once by start-up under DirectDraw: present by copy instead of flipping.
extern int PresentByBlit;
