// The window entry of the program: the main thread from start to exit.
#pragma once
#include "platform/win_types.h"

// Returns the exit code: 0 on every early exit, else the wParam of WM_QUIT.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int showCommand);
