// Main-thread globals that every subsystem reads.
#pragma once
#include <atomic>

#include "platform/win_types.h"

// The window every part of the program posts WM_CLOSE to.
extern HWND MainWindowHandle;
extern std::atomic<int> AppActive;  // 0 while another application is active
extern std::atomic<BYTE> InitDone;
extern int LaunchedByEditor;
extern int TestPlay;
extern int Windowed;
