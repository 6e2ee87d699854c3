// The frame statistics of the Direct3D present, drawn with a bitmap-font sheet.
#pragma once
#include "gfx/dd_types.h"

// Draws the averages of runtime/frame_timing at (16, 8) of the back buffer.
void DrawFrameStatistics(DDSURFACEDATA* sheet);
