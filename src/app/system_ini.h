// The effective "System.ini" settings (one global, SystemIni). Start-up fills them.
#pragma once
#include "platform/win_types.h"

struct SystemIniSettings {
  int Direct3D = 0;    // 0 DirectDraw, 1 Direct3D, 2 or more: ask (after start-up 0 or 1)
  int WindowMode = 0;  // 0 full screen, 1 window, 2 resizable window
  int Bpp = 0;         // 8, 16, 32; 0 automatic (after start-up: the depth in use)
  int VSync = 0;       // 0 off, 1 on, 2 automatic
  int D3D_FontCache = 0;
  int DD_FontCache = 0;
  int DD_VideoStretch = 0;
  int ShowFps = 0;  // 0 none, 1 text in a window at (495, 463), 2 plain text at (549, 469)
  int English = 0;
  char FreeStage[MAX_PATH] = {};
};

extern SystemIniSettings SystemIni;
