// The pointer, the mouse buttons, the desktop and its work area, and the system metrics.
#pragma once
#include "platform/win_types.h"

constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;

// The window manager draws caption and frame outside the area we size, so the frame
// metrics are 0 and a window's outer size is its client size.
int GetSystemMetrics(int index);

BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// Held state of the left (false) or right (true) mouse button.
bool MouseButtonHeld(bool right);

// The primary display and the part of it not covered by panels.
RECT GetDesktopRect();
RECT GetWorkArea();
