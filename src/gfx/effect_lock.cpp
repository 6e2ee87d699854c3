/*
 * Turns locked surfaces into the views and context that the pixel loops work on, and draws single
 * quads for the hardware path. A locked effect takes ViewOf for both surfaces and ContextFor for
 * the destination. A quad effect goes through QuadPath, SeparateQuadSource, BlitCorners and
 * DrawEffectQuad in that order, because the corners depend on which source the second step
 * returns. WorkSD is shared scratch space that a surface drawn onto itself may overwrite.
 */
#include "gfx/effect_lock.h"

#include <algorithm>

#include "gfx/dd_backend.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"

namespace fx {

// The view borrows the lock's memory and must not outlive the guard. Without a record or bits the
// size keeps its default.
PixelView ViewOf(const DTLockGuard& lock) {
  PixelView v;
  v.bits = lock.m_pBits;
  v.pitch = lock.m_nPitch;
  if (lock.m_lpSD && lock.m_pBits) {
    v.width = lock.m_lpSD->nWidth;
    v.height = lock.m_lpSD->nHeight;
    // Never past the memory the lock holds, whatever the record says.
    if (lock.m_lpSD->lpDT) {
      // Only ever shrinks: a record 640 wide over a texture 512 wide gives a view 512 wide.
      if (v.width > lock.m_lpSD->lpDT->descWidth) v.width = lock.m_lpSD->lpDT->descWidth;
      if (v.height > lock.m_lpSD->lpDT->descHeight) v.height = lock.m_lpSD->lpDT->descHeight;
    } else if (lock.m_lpSD->lpDDS && lock.m_lpSD->lpDDS->lpSurface) {
      const SoftSurface& s = *lock.m_lpSD->lpDDS->lpSurface;
      if (v.width > s.width) v.width = s.width;
      if (v.height > s.height) v.height = s.height;
    }
  }
  return v;
}

ChannelLayout LayoutOf(const DDPIXELINFO& i) {
  return {i.nRedShift, i.nGreenShift, i.nBlueShift, i.nAlphaShift, i.nRedMax, i.nGreenMax, i.nBlueMax, i.nAlphaMax};
}

PixelContext ContextFor(const DTLockGuard& dst) {
  PixelContext c;
  c.backEnd = DDTextured() ? BackEnd::Hardware : BackEnd::Software;
  // A lock that reports no depth counts as having the screen's.
  c.bpp = dst.m_nBpp ? dst.m_nBpp : ScreenBpp;
  c.keyPixel = DDKeyPixel;
  if (DDTextured()) {
    // Textures of the hardware back end: A1R5G5B5 or A8R8G8B8 whatever the record says.
    c.pixel = c.bpp == 16 ? ChannelLayout{10, 5, 0, 15, 31, 31, 31, 1} : ChannelLayout{16, 8, 0, 24, 255, 255, 255, 255};
    // Green has 6 bits here against 5 in the textures, and an alpha maximum of 0 means that no
    // alpha bit is added.
    c.backBuffer = ChannelLayout{11, 5, 0, 16, 31, 63, 31, 0};
    // The full-screen back buffer is the one stored as R5G6B5.
    c.destFullScreenBackBuffer = dst.m_format == PixelFormat::RGB565;
  } else {
    c.pixel = LayoutOf(PixelInfo);
    c.backBuffer = c.pixel;
  }
  return c;
}

bool QuadPath(const DDSURFACEDATA* dst, const DDSURFACEDATA* src) {
  return DDTextured() && dst && src && dst->lpDT && src->lpDT && dst->lpDT->bRenderTarget &&
         src->lpDT->memoryType != DTMEMORYTYPE_SYSTEM;
}

bool DrawEffectQuad(DDSURFACEDATA* dst, DDSURFACEDATA* src, const QuadCorner corners[4], std::uint32_t diffuse,
                    int colorOp, int colorArg1, int colorArg2, int alphaOp, int alphaArg1, int alphaArg2,
                    std::uint32_t textureFactor) {
  if (!DDTextured() || !dst) return false;
  DTVERTEX v[4];
  // The corner order is kept, while the diffuse value moves between position and texture
  // coordinates to suit DTVERTEX.
  for (int i = 0; i < 4; ++i) v[i] = DTVERTEX{corners[i].x, corners[i].y, diffuse, corners[i].u, corners[i].v};
  DTSTAGE stage;
  stage.colorOp = colorOp;
  stage.colorArg1 = colorArg1;
  stage.colorArg2 = colorArg2;
  stage.alphaOp = alphaOp;
  stage.alphaArg1 = alphaArg1;
  stage.alphaArg2 = alphaArg2;
  stage.textureFactor = textureFactor;
  return DDDrawQuads(dst, src, v, 1, stage);
}

DDSURFACEDATA* SeparateQuadSource(DDSURFACEDATA* dst, DDSURFACEDATA* src, int sx, int sy, int sw, int sh) {
  if (src != dst || !WorkSD.lpDT || &WorkSD == dst) return src;
  // Mirrored rectangles have negative sizes, so the edges are sorted first: sx = 64 with sw = -32
  // gives columns 32 to 63.
  const int x0 = std::max(0, std::min(sx, sx + sw)), y0 = std::max(0, std::min(sy, sy + sh));
  const int x1 = std::min(WorkSD.nWidth, std::max(sx, sx + sw)), y1 = std::min(WorkSD.nHeight, std::max(sy, sy + sh));
  if (x1 <= x0 || y1 <= y0) return src;
  QuadCorner c[4];
  BlitCorners(c, src, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
  // Cleared first so that leftovers from an earlier copy cannot show through where the source is
  // transparent.
  DDFillRectColor(&WorkSD, x0, y0, x1 - x0, y1 - y0, 0);
  if (!DrawEffectQuad(&WorkSD, src, c, 0xFFFFFFFFu, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                      D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE))
    return src;
  return &WorkSD;
}

void BlitCorners(QuadCorner c[4], const DDSURFACEDATA* src, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  const float aw = src && src->nAllocWidth > 0 ? static_cast<float>(src->nAllocWidth) : 1.0f;
  const float ah = src && src->nAllocHeight > 0 ? static_cast<float>(src->nAllocHeight) : 1.0f;
  // Direct3D 9 and earlier put pixel centres on whole coordinates, so half a pixel is taken off to
  // line texels up with pixels: x = 10 and w = 20 run from 9.5 to 29.5.
  const float l = static_cast<float>(x) - 0.5f, t = static_cast<float>(y) - 0.5f;
  const float r = static_cast<float>(x + w) - 0.5f, b = static_cast<float>(y + h) - 0.5f;
  // Divided by the allocated size, not the visible one: 100 pixels of a 128 wide texture end at
  // 0.78125. A negative sw makes u1 smaller than u0, which mirrors the picture.
  const float u0 = static_cast<float>(sx) / aw, v0 = static_cast<float>(sy) / ah;
  const float u1 = static_cast<float>(sx + sw) / aw, v1 = static_cast<float>(sy + sh) / ah;
  c[0] = {l, t, u0, v0};
  c[1] = {l, b, u0, v1};
  c[2] = {r, t, u1, v0};
  c[3] = {r, b, u1, v1};
}

}  // namespace fx
