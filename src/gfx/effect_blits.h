// Geometric effect blits: wave, split, burst, card flip, circle, lens and rotation. Each
// draws once per call; the caller steps the animation parameter from frame to frame.
#pragma once
#include <vector>

#include "gfx/dd_types.h"

// One copy of a strip effect: w x h at (x, y) from (sx, sy); sw x sh when stretched.
struct EffectCopy {
  int x, y, w, h, sx, sy, sw, sh;
  bool operator==(const EffectCopy&) const = default;
};

// The copies each strip effect is made of, in drawing order.
std::vector<EffectCopy> WaveCopies(int x, int y, int width, int height, int waves, double amplitude, int phase,
                                   int strip, int sx, int sy, int columns);
std::vector<EffectCopy> SplitCopies(int x, int y, int width, int height, int strip, int shift, int sx, int sy,
                                    int columns);
std::vector<EffectCopy> BurstCopies(int x, int y, int width, int height, int sx, int sy, int distance);
// The stretched copy of the card and which side shows (false: A, true: B); false when
// nothing is drawn.
bool DepthRotateCopy(int x, int y, int width, int height, int sourceWidth, int sourceHeight, int counter, int axis,
                     EffectCopy& copy, bool& sideB);
std::vector<EffectCopy> CircleCopies(int cx, int cy, int halfWidth, int halfHeight, int radius, int rowHeight,
                                     int scx, int scy, int sourceWidth);

void DDWaveBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int waves, double amplitude, int phase,
               int strip, DDSURFACEDATA* src, int sx, int sy, int flags, int columns);
void DDSplitBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int strip, int shift, DDSURFACEDATA* src,
                int sx, int sy, int flags, int columns);
void DDBurstBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                int distance, int flags);
void DDDepthRotateBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* imageA, int ax, int ay,
                      DDSURFACEDATA* imageB, int bx, int by, int sourceWidth, int sourceHeight, int flags, int counter,
                      int axis);
void DDCircleBlt(DDSURFACEDATA* dst, int cx, int cy, int halfWidth, int halfHeight, int radius, int rowHeight,
                 DDSURFACEDATA* src, int scx, int scy, int flags);
bool DDLensBlt(DDSURFACEDATA* dst, int cx, int cy, int radius, int depth, DDSURFACEDATA* src, int scx, int scy,
               int flags, int clear);
bool DDRotateBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int pivotX, int pivotY, int angle,
                 DDSURFACEDATA* src, int sx, int sy, int flags);
// True when the surface is BackBuffer and the layer runs full screen.
bool DDIsFullScreenBackBuffer(const DDSURFACEDATA* sd);
