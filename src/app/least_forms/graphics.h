// Stand-in for the parts of the 2D graphics layer that have not landed yet: the fonts of the
// frame-rate text and the 8-bit blend table. The graphics layer replaces this file (and
// graphics.cpp) when its font module and blend table arrive.
#pragma once
#include "gfx/dd_types.h"

struct Font {
  int DrawStringF(DDSURFACEDATA* destination, int x, int y, const char* format, ...);
  int DrawStringInWindowF(DDSURFACEDATA* destination, int x, int y, int width, int height, const char* format, ...);
};
extern Font Fonts[3];

// Reads the 65536-byte 8-bit blend table; false when the file cannot be read.
bool DDLoadBlendTable(const char* fileName);
