// The game thread's loop and the pieces of one frame, which the pause and ranking loops reuse.
#pragma once
#include "gfx/dd_types.h"
#include "platform/win_types.h"

// Thread routine of thGame: frames until WM_QUIT, or until a frame fails (then WM_CLOSE is
// posted to the main window). Returns 1.
unsigned GameLoop(void* argument);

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
