// Composite drawing of the layer: a frame of four bars, a framed window picture, and a
// decimal number from a strip of digit cells.
#pragma once
#include <vector>

#include "gfx/dd_types.h"

void DDDrawFrame(DDSURFACEDATA* dst, int x, int y, int width, int height, int thickness, int paletteNumber);
void DDDrawWindow(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* windowImage, int thickness,
                  int paletteNumber);
void DDDrawNumber(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* digits, int stripX,
                  int stripY, int flags, int value, int fieldDigits, int centre);

// Where each digit of a number goes: x offsets from the number's x and the digit drawn.
struct NumberCell {
  int offset, digit;
  bool operator==(const NumberCell&) const = default;
};
std::vector<NumberCell> NumberCells(int value, int cellWidth, int fieldDigits, int centre);
