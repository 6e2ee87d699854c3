// Frame pacing that presenting relies on: frame n of the current second is due at the
// second's start + n * 1000 / rate ms.
#pragma once
#include "gfx/dd_types.h"

// Defined with the frame driver's timing (runtime/frame_timing.cpp).
bool IsFrameDueInSecond(int frameRate, int statistics, DDSURFACEDATA* statisticsSheet);
