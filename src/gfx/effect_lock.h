// Shared by the effect files: locked surfaces as pixel views, the pixel context of the running
// back end, and one textured quad for the hardware paths.
#pragma once
#include <cstdint>

#include "gfx/dd_surface.h"
#include "gfx/effect_pixels.h"

namespace fx {

PixelView ViewOf(const DTLockGuard& lock);
// The running back end, depth and layouts; dst decides the 16-bit back-buffer conversion.
PixelContext ContextFor(const DTLockGuard& dst);
ChannelLayout LayoutOf(const DDPIXELINFO& info);

// Hardware back end: whether drawing from src into dst goes through a quad (dst a render
// target, src a device texture).
bool QuadPath(const DDSURFACEDATA* dst, const DDSURFACEDATA* src);

struct QuadCorner {
  float x, y, u, v;  // destination pixel position (already -0.5), texture coordinates 0..1
};
// Draws one quad (left-top, left-bottom, right-top, right-bottom) from src (null: no texture)
// into dst with the given stage operations. False when dst cannot be drawn into.
bool DrawEffectQuad(DDSURFACEDATA* dst, DDSURFACEDATA* src, const QuadCorner corners[4], std::uint32_t diffuse,
                    int colorOp, int colorArg1, int colorArg2, int alphaOp, int alphaArg1, int alphaArg2,
                    std::uint32_t textureFactor = 0);
// A quad cannot read the texture it draws into: when src is dst, the rectangle is copied to
// the same place of WorkSD first and WorkSD is returned as the source.
DDSURFACEDATA* SeparateQuadSource(DDSURFACEDATA* dst, DDSURFACEDATA* src, int sx, int sy, int sw, int sh);
// The corners of the stretch blit of (sx, sy, sw, sh) of src onto (x, y, w, h).
void BlitCorners(QuadCorner corners[4], const DDSURFACEDATA* src, int x, int y, int w, int h, int sx, int sy, int sw,
                 int sh);

}  // namespace fx
