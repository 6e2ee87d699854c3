// How the program was started and whether it is in front: facts that every layer may read.
#pragma once
#include <atomic>

#include "platform/win_types.h"

extern std::atomic<int> AppActive;  // 0 while another application is active
extern std::atomic<BYTE> InitDone;
extern int LaunchedByEditor;
extern int TestPlay;
extern int Windowed;
