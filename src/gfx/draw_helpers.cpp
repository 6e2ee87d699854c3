/*
 * Builds frames, framed pictures and decimal numbers out of plain fills and copies. NumberCells
 * does the layout of a number without drawing, and DDDrawNumber turns each cell into one copy from
 * the digit strip.
 */
#include "gfx/draw_helpers.h"

#include "gfx/dd_batch.h"
#include "gfx/dd_blit.h"

void DDDrawFrame(DDSURFACEDATA* dst, int x, int y, int width, int height, int thickness, int paletteNumber) {
  const DWORD n = static_cast<DWORD>(paletteNumber);
  DDBeginFillBatch();
  DDFillRect(dst, x, y, width, thickness, n);
  DDFillRect(dst, x, y + height - thickness, width, thickness, n);
  DDFillRect(dst, x, y, thickness, height, n);
  DDFillRect(dst, x + width - thickness, y, thickness, height, n);
  DDEndFillBatch();
}

void DDDrawWindow(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* windowImage, int thickness,
                  int paletteNumber) {
  DDBltFast(dst, x, y, width, height, windowImage, 0, 0, 0);
  // The frame is grown on all sides so that it surrounds the picture: 100 wide with thickness 2
  // gives 104, starting at x - 2.
  DDDrawFrame(dst, x - thickness, y - thickness, width + 2 * thickness, height + 2 * thickness, thickness,
              paletteNumber);
}

std::vector<NumberCell> NumberCells(int value, int cellWidth, int fieldDigits, int centre) {
  // Negative values are not given by callers; they draw as 0 rather than as garbage cells.
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  int digits[10];
  int n = 0;
  // Digits come out lowest first; testing at the end lets 0 still produce one digit.
  do {
    digits[n++] = static_cast<int>(v % 10);
    v /= 10;
  } while (v != 0 && n < 10);
  int offset = 0;
  // Value 42 in a field of 4 with 8-pixel cells starts at 16, or at 8 when centred. A number
  // longer than its field starts at 0 and runs past it.
  if (n < fieldDigits) {
    offset = (fieldDigits - n) * cellWidth;
    if (centre) offset /= 2;
  }
  std::vector<NumberCell> cells;
  for (int i = n - 1; i >= 0; --i) {
    cells.push_back({offset, digits[i]});
    offset += cellWidth;
  }
  return cells;
}

void DDDrawNumber(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* digits, int stripX,
                  int stripY, int flags, int value, int fieldDigits, int centre) {
  for (const NumberCell& c : NumberCells(value, cellWidth, fieldDigits, centre))
    DDBltFast(dst, x + c.offset, y, cellWidth, cellHeight, digits, stripX + cellWidth * c.digit, stripY, flags);
}
