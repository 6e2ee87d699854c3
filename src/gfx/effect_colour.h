// Pixel, blend and palette effects: blur, mosaic, colour change, translucency, the 8-bit
// blend table, palette mixing and rotation, the screen fades and the whole-surface tint.
#pragma once
#include "gfx/dd_types.h"

constexpr int kBlendTableSize = 65536;
// Entry low + high x 256: the palette index standing for the mix of colours low and high.
extern BYTE BlendTable[kBlendTableSize];

bool DDBlurBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int radiusX, int radiusY, DDSURFACEDATA* src,
               int sx, int sy, int flags);
bool DDMosaicBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int block, DDSURFACEDATA* src, int sx, int sy,
                 int flags);
bool DDColorChangeBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                      int flags, const PALETTEENTRY* palette, const BYTE* blendTable, int colourNumber, int level);
bool DDTranslucentBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                      int flags, const BYTE* blendTable, int level);
bool DDHalfTranslucentBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                          int flags, const BYTE* blendTable);

// Software back end: reads the whole table; a missing or short file is false with the table
// as it was. The hardware back end reads nothing (true).
bool DDLoadBlendTable(BYTE* table, const char* fileName);
// The start-up's form: into BlendTable.
bool DDLoadBlendTable(const char* fileName);
// For the sample-project builder: the table of a palette (nearest entry to each even mix)
// and its file, written through a temporary file.
void BuildBlendTable(const PALETTEENTRY* palette, BYTE* table);
bool WriteBlendTable(const char* fileName, const BYTE* table);

void DDMixPalette(PALETTEENTRY* dst, int first, int last, int level, int red, int green, int blue,
                  const PALETTEENTRY* src);
void DDRotatePalette(PALETTEENTRY* dst, int first, int last, int places, int direction, const PALETTEENTRY* src);

// Full-screen fades, one call per drawn frame; true on the call that completes.
bool DDFadeOut(PALETTEENTRY* palette, int first, int last, int red, int green, int blue, double step,
               const PALETTEENTRY* source, bool finish);
bool DDFadeIn(PALETTEENTRY* palette, int first, int last, int red, int green, int blue, double step,
              const PALETTEENTRY* source, bool finish);
int DDFade_UnPal(DDSURFACEDATA* dst, int level, int red, int green, int blue, DDSURFACEDATA* src);
int DDChangeColor(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, int bRed, int bGreen,
                  int bBlue);
int DDChangeColorEx(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int alpha, int red,
                    int green, int blue);
