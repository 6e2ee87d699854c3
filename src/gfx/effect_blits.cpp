/*
 * Draws geometric effects in two ways. Wave, split, burst and circle first compute a list of
 * unstretched copies, which DrawCopies then sends out as one batch; the card flip computes a
 * single stretched copy. The lens and the rotation work on pixels of locked surfaces instead,
 * except that rotation draws a textured quad where the back end and both surfaces allow it. No
 * animation state is kept here, so the look of a frame depends on the phase, shift, distance,
 * counter or angle passed in.
 */
#include "gfx/effect_blits.h"

#include <algorithm>
#include <cmath>

#include "gfx/dd_backend.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/effect_lock.h"

namespace {
constexpr double kDegree = 0.017453292519943295;

// Empty copies are skipped, such as the quarters of a burst only 1 pixel wide. The sw and sh
// fields are not used, because these copies are never stretched.
void DrawCopies(DDSURFACEDATA* dst, DDSURFACEDATA* src, const std::vector<EffectCopy>& copies, int flags) {
  DDBeginBatch(0);
  for (const EffectCopy& c : copies)
    if (c.w > 0 && c.h > 0) DDBltFast(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, flags);
  DDEndBatch();
}
}  // namespace

// The angle runs through 360 degrees over the whole length and is multiplied by waves, giving that
// many periods. Height 100 with strip 10 steps by 36 degrees; with one wave, phase 0 and amplitude
// 8 the first offsets are 4 and 7, cut toward zero from 4.70 and 7.61. The sum advances before its
// use, so the first strip is already one step in.
std::vector<EffectCopy> WaveCopies(int x, int y, int width, int height, int waves, double amplitude, int phase,
                                   int strip, int sx, int sy, int columns) {
  std::vector<EffectCopy> out;
  if (strip <= 0 || width <= 0 || height <= 0) return out;
  const int length = columns ? width : height;
  const double step = 360.0 / length * strip;
  double sum = 0;
  for (int k = 0; k * strip < length; ++k) {
    sum += step;
    const int offset = static_cast<int>(amplitude * std::sin(waves * (phase + sum) * kDegree));
    // The last strip is shortened to fit: length 105 with strip 10 ends in a strip of 5.
    const int size = std::min(strip, length - k * strip);
    if (columns)
      out.push_back({x + k * strip, y + offset, size, height, sx + k * strip, sy, size, height});
    else
      out.push_back({x + offset, y + k * strip, width, size, sx, sy + k * strip, width, size});
  }
  return out;
}

std::vector<EffectCopy> SplitCopies(int x, int y, int width, int height, int strip, int shift, int sx, int sy,
                                    int columns) {
  std::vector<EffectCopy> out;
  if (strip == 0) {
    out.push_back({x, y, width, height, sx, sy, width, height});
    return out;
  }
  if (strip < 0) return out;
  // Counts whole strips only, so a length of 105 with strip 10 gives 10 strips and the last 5
  // pixels get no copy.
  const int n = (columns ? width : height) / strip;
  for (int pass = 0; pass < 2; ++pass) {
    // Odd strips first, moved up (left); then even strips, moved down (right).
    const int move = pass == 0 ? -shift : shift;
    // Strips slide along their own length, so neighbours do not cover each other at the
    // destination.
    for (int i = pass == 0 ? 1 : 0; i < n; i += 2) {
      if (columns)
        out.push_back({x + i * strip, y + move, strip, height, sx + i * strip, sy, strip, height});
      else
        out.push_back({x + move, y + i * strip, width, strip, sx, sy + i * strip, width, strip});
    }
  }
  return out;
}

// Four quarters move diagonally away from the centre; distance 0 puts them back together. Halves
// are rounded down, so a width of 33 draws 32 columns.
std::vector<EffectCopy> BurstCopies(int x, int y, int width, int height, int sx, int sy, int distance) {
  const int hw = width >> 1, hh = height >> 1;
  return {
      {x - distance, y - distance, hw, hh, sx, sy, hw, hh},
      {x + hw + distance, y - distance, hw, hh, sx + hw, sy, hw, hh},
      {x - distance, y + hh + distance, hw, hh, sx, sy + hh, hw, hh},
      {x + hw + distance, y + hh + distance, hw, hh, sx + hw, sy + hh, hw, hh},
  };
}

bool DepthRotateCopy(int x, int y, int width, int height, int sourceWidth, int sourceHeight, int counter, int axis,
                     EffectCopy& copy, bool& sideB) {
  if (axis != 0 && axis != 1) return false;
  const int size = axis == 0 ? width : height;
  const int u = size >> 1;
  if (u < 1) return false;  // a card narrower than 2 has no turn
  if (counter < 0) counter = 0;
  // The inset v climbs from 0 to u - 1 and then falls back. With size 64, counters 0, 31, 32 and
  // 63 give insets 0, 31, 31 and 0, hence widths 64, 2, 2 and 64.
  const int v = (counter / u) % 2 == 0 ? counter % u : u - counter % u - 1;
  // Half a size is added so that the side changes where the card is narrowest: with size 64, side
  // B shows for counters 32 to 95, then A returns.
  sideB = ((counter + u) / size) % 2 == 1;
  if (axis == 0)
    copy = {x + v, y, width - 2 * v, height, 0, 0, sourceWidth, sourceHeight};
  else
    copy = {x, y + v, width, height - 2 * v, 0, 0, sourceWidth, sourceHeight};
  return true;
}

std::vector<EffectCopy> CircleCopies(int cx, int cy, int halfWidth, int halfHeight, int radius, int rowHeight,
                                     int scx, int scy, int sourceWidth) {
  std::vector<EffectCopy> out;
  if (radius <= 0 || rowHeight <= 0) return out;
  // The clip limits are in source coordinates: the window around scx, cut to the source's columns.
  // Rows are limited by halfHeight alone.
  const int left = std::max(0, scx - halfWidth);
  const int right = std::min(scx + halfWidth, sourceWidth);
  // Emits one strip whose half width is that of the circle at the given line. Clipping on the left
  // moves source and destination by the same amount, so the picture stays in place within the
  // circle.
  auto span = [&](int line, int offset, int lines) {
    const double squared = static_cast<double>(radius) * radius - static_cast<double>(line) * line;
    if (squared < 0) return;
    int s = static_cast<int>(std::floor(std::sqrt(squared)));
    if (s == radius) s = radius - 1;  // the middle row no wider than its neighbours
    int srcX = scx - s, dstX = cx - s, w = 2 * s;
    if (srcX < left) {
      const int d = left - srcX;
      srcX = left;
      dstX += d;
      w -= d;
    }
    if (srcX + w > right) w = right - srcX;
    if (w > 0) out.push_back({dstX, cy + offset, w, lines, srcX, scy + offset, w, lines});
  };
  if (rowHeight == 1) {
    for (int i = radius - 1; i >= -radius; --i) {
      if (i >= halfHeight) continue;
      if (i < -halfHeight) break;
      span(i, i, 1);
    }
    return out;
  }
  // Strips run from the bottom up, each as wide as the circle at its middle line. One that crosses
  // the window's edge is moved inside rather than cut: radius 20, rowHeight 8 and halfHeight 10
  // turn offsets 4, -4 and -12 into 2, -4 and -10. The overlaps repeat the same source pixels,
  // since the source row moves along.
  for (int offset = radius - rowHeight; offset >= -radius; offset -= rowHeight) {
    if (offset >= halfHeight) continue;
    if (offset + rowHeight <= -halfHeight) break;
    int o = offset;
    if (o + rowHeight > halfHeight) o = halfHeight - rowHeight;
    if (o < -halfHeight) o = -halfHeight;
    span(o + (rowHeight >> 1), o, rowHeight);
  }
  return out;
}

void DDWaveBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int waves, double amplitude, int phase,
               int strip, DDSURFACEDATA* src, int sx, int sy, int flags, int columns) {
  if (strip <= 0) return;
  DrawCopies(dst, src, WaveCopies(x, y, width, height, waves, amplitude, phase, strip, sx, sy, columns), flags);
}

void DDSplitBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int strip, int shift, DDSURFACEDATA* src,
                int sx, int sy, int flags, int columns) {
  if (strip == 0) {
    DDBltFast(dst, x, y, width, height, src, sx, sy, flags);
    return;
  }
  DrawCopies(dst, src, SplitCopies(x, y, width, height, strip, shift, sx, sy, columns), flags);
}

void DDBurstBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                int distance, int flags) {
  DrawCopies(dst, src, BurstCopies(x, y, width, height, sx, sy, distance), flags);
}

void DDDepthRotateBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* imageA, int ax, int ay,
                      DDSURFACEDATA* imageB, int bx, int by, int sourceWidth, int sourceHeight, int flags, int counter,
                      int axis) {
  EffectCopy c{};
  bool sideB = false;
  if (!DepthRotateCopy(x, y, width, height, sourceWidth, sourceHeight, counter, axis, c, sideB)) return;
  // The turning dimension stays at least 2, so this catches an empty size across it.
  if (c.w <= 0 || c.h <= 0) return;
  DDBlt(dst, c.x, c.y, c.w, c.h, sideB ? imageB : imageA, sideB ? bx : ax, sideB ? by : ay, c.sw, c.sh, flags);
}

void DDCircleBlt(DDSURFACEDATA* dst, int cx, int cy, int halfWidth, int halfHeight, int radius, int rowHeight,
                 DDSURFACEDATA* src, int scx, int scy, int flags) {
  if (radius <= 0 || rowHeight <= 0 || !src) return;
  DDSURFACEDATA* s = src;
  // The alias is followed only to read the width; the copies still take the caller's src.
  DDFollowAlias(s);
  DrawCopies(dst, src, CircleCopies(cx, cy, halfWidth, halfHeight, radius, rowHeight, scx, scy, s->nWidth), flags);
}

bool DDIsFullScreenBackBuffer(const DDSURFACEDATA* sd) { return sd == &BackBuffer && DDWindowed == 0; }

bool DDLensBlt(DDSURFACEDATA* dst, int cx, int cy, int radius, int depth, DDSURFACEDATA* src, int scx, int scy,
               int flags, int clear) {
  if (depth < 0 || radius < 0) return false;
  const int g = static_cast<int>(std::floor(std::sqrt(static_cast<double>(radius) * radius + static_cast<double>(depth) * depth)));
  // Rejects a lens too small for its depth before anything is locked: radius 3 with depth 4 gives
  // 5 and passes, while radius 1 with depth 4 gives 4 and is refused.
  if (g <= depth || !dst || !src) return false;
  DTLockGuard d(dst);
  if (!d.Locked()) return false;
  DTLockGuard s(src, true);
  if (!s.Locked() || s.m_nBpp != d.m_nBpp) return false;
  return fx::LensPixels(fx::ContextFor(d), fx::ViewOf(d), cx, cy, radius, depth, fx::ViewOf(s), scx, scy, flags,
                        clear != 0);
}

bool DDRotateBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int pivotX, int pivotY, int angle,
                 DDSURFACEDATA* src, int sx, int sy, int flags) {
  if (!dst || !src) return false;
  if (DDTextured()) {
    // The quad path works on copies of the rectangle and pointers, so the pixel path below still
    // gets the caller's values if no quad is drawn.
    int msx = sx, msy = sy, msw = width, msh = height;
    DDMirrorSourceRect(src, msx, msy, msw, msh);
    DDSURFACEDATA* d = dst;
    DDSURFACEDATA* s = src;
    DDFollowAlias(d);
    DDFollowAlias(s);
    DDRedirectBackBuffer(d);
    DDRedirectBackBuffer(s);
    if (fx::QuadPath(d, s)) {
      s = fx::SeparateQuadSource(d, s, msx, msy, msw, msh);
      const float rad = static_cast<float>(angle * 3.14159265358979 / 180);
      const float c = std::cos(rad), sn = std::sin(rad);
      // Texture coordinates are fractions of the allocated size, which may exceed the picture: 100
      // pixels in a 128-wide texture end at about 0.78. The sizes must be read after s is replaced
      // above.
      const float aw = s->nAllocWidth > 0 ? static_cast<float>(s->nAllocWidth) : 1.0f;
      const float ah = s->nAllocHeight > 0 ? static_cast<float>(s->nAllocHeight) : 1.0f;
      fx::QuadCorner q[4];
      const int order[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
      for (int k = 0; k < 4; ++k) {
        const float px = static_cast<float>(order[k][0] * width - pivotX);
        const float py = static_cast<float>(order[k][1] * height - pivotY);
        // Corners are turned around the pivot, which lands on (x, y), so that point is not the
        // picture's top left corner. At 90 degrees a corner 10 to the right of the pivot ends 10
        // further along y.
        q[k].x = static_cast<float>(x) + c * px - sn * py - 0.5f;
        q[k].y = static_cast<float>(y) + sn * px + c * py - 0.5f;
        q[k].u = static_cast<float>(msx + order[k][0] * msw) / aw;
        q[k].v = static_cast<float>(msy + order[k][1] * msh) / ah;
      }
      DWORD colour;
      int colorOp, alphaOp;
      DDActiveBackEnd().CurrentDrawState(colour, colorOp, alphaOp);
      fx::DrawEffectQuad(d, s, q, colour, colorOp, D3DTA_TEXTURE, D3DTA_DIFFUSE, alphaOp, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      return true;
    }
  }
  // Reached without textures or when the quad path declines. The source is locked read-only, and
  // both surfaces must have the same depth or nothing is drawn.
  DTLockGuard d(dst);
  if (!d.Locked()) return false;
  DTLockGuard s(src, true);
  if (!s.Locked() || s.m_nBpp != d.m_nBpp) return false;
  fx::RotatePixels(fx::ContextFor(d), fx::ViewOf(d), x, y, width, height, pivotX, pivotY, angle, fx::ViewOf(s), sx, sy,
                   flags);
  return true;
}
