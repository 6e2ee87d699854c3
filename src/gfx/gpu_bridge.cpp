/*
 * Creates, clears, reads back and replaces a surface's device texture, and converts single pixels
 * between the stored formats. Size, format and texture handle live in the surface's lpDT record,
 * where a handle of 0 means no texture. GpuCreateBackBuffer sets the size and hands over to
 * GpuCreateTexture, which releases the old texture before making the new one. The pixel functions
 * at the end touch no surface: they work on plain numbers and on rows of bytes.
 */
#include "gfx/gpu_bridge.h"

#include <algorithm>
#include <cstring>

#include "gfx/dd_batch.h"

int PixelFormatBytes(PixelFormat f) {
  switch (f) {
    case PixelFormat::Index8: return 1;
    case PixelFormat::RGB565:
    case PixelFormat::ARGB1555: return 2;
    default: return 4;
  }
}

gldev::Format GpuFormat(PixelFormat f) {
  switch (f) {
    case PixelFormat::RGB565: return gldev::Format::RGB565;
    case PixelFormat::ARGB1555: return gldev::Format::ARGB1555;
    default: return gldev::Format::ARGB8888;
  }
}

int GpuMaxTextureSize() { return gldev::MaxTextureSize(); }

unsigned GpuTextureOf(const DDSURFACEDATA& sd) { return sd.lpDT ? sd.lpDT->texture : 0; }

// The record must already have its lpDT, because the size is written through it before
// GpuCreateTexture tests it.
bool GpuCreateBackBuffer(DDSURFACEDATA& sd) {
  sd.lpDT->descWidth = sd.nAllocWidth;
  sd.lpDT->descHeight = sd.nAllocHeight;
  return GpuCreateTexture(sd, true);
}

bool GpuCreateTexture(DDSURFACEDATA& sd, bool renderTarget) {
  if (!sd.lpDT) return false;
  GpuReleaseTexture(sd);
  sd.lpDT->texture = gldev::CreateTexture(sd.lpDT->descWidth, sd.lpDT->descHeight, GpuFormat(sd.lpDT->format), renderTarget);
  return sd.lpDT->texture != 0;
}

// Every texture operation below first draws what an open batch has queued, so it sees (or
// replaces) a texture holding everything drawn before it.
void GpuReleaseTexture(DDSURFACEDATA& sd) {
  DDFlushQueuedQuads();
  if (sd.lpDT && sd.lpDT->texture) {
    gldev::DeleteTexture(sd.lpDT->texture);
    // With the handle at 0 a second release, a clear or an upload finds no texture and does
    // nothing.
    sd.lpDT->texture = 0;
  }
}

void GpuClear(DDSURFACEDATA& sd, int x, int y, int w, int h, DWORD argb) {
  DDFlushQueuedQuads();
  if (sd.lpDT && sd.lpDT->texture) gldev::Clear(sd.lpDT->texture, x, y, w, h, argb);
}

void GpuFinish() {
  DDFlushQueuedQuads();
  gldev::Finish();
}

void GpuDownload(DDSURFACEDATA& sd, std::vector<std::uint8_t>& pixels) {
  DDFlushQueuedQuads();
  DTDATA& d = *sd.lpDT;
  // Sized even when there is no texture; bytes added by the resize are then zero and older ones
  // keep their values.
  pixels.resize(static_cast<size_t>(d.descWidth) * d.descHeight * PixelFormatBytes(d.format));
  if (d.texture) gldev::Download(d.texture, pixels.data());
}

void GpuUpload(DDSURFACEDATA& sd, const std::vector<std::uint8_t>& pixels) {
  DDFlushQueuedQuads();
  if (sd.lpDT && sd.lpDT->texture) gldev::Upload(sd.lpDT->texture, pixels.data());
}

namespace {
inline DWORD Widen(DWORD v, DWORD max) { return v * 255 / max; }
// Both directions round down, so a trip through 8 bits can lose a step: 16 of 31 widens to 131,
// and 131 narrows to 15.
inline DWORD Narrow(DWORD v, DWORD max) { return v * max / 255; }
}  // namespace

DWORD PixelToArgb(PixelFormat f, DWORD p) {
  switch (f) {
    case PixelFormat::RGB565:
      return 0xFF000000u | (Widen((p >> 11) & 31, 31) << 16) | (Widen((p >> 5) & 63, 63) << 8) | Widen(p & 31, 31);
    case PixelFormat::ARGB1555:
      return ((p & 0x8000) ? 0xFF000000u : 0) | (Widen((p >> 10) & 31, 31) << 16) | (Widen((p >> 5) & 31, 31) << 8) |
             Widen(p & 31, 31);
    case PixelFormat::XRGB8888: return p | 0xFF000000u;
    default: return p;
  }
}

DWORD ArgbToPixel(PixelFormat f, DWORD c) {
  DWORD a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  switch (f) {
    case PixelFormat::RGB565: return (Narrow(r, 31) << 11) | (Narrow(g, 63) << 5) | Narrow(b, 31);
    case PixelFormat::ARGB1555:
      // One alpha bit is left, and any alpha above 0 sets it.
      return (a ? 0x8000u : 0) | (Narrow(r, 31) << 10) | (Narrow(g, 31) << 5) | Narrow(b, 31);
    case PixelFormat::XRGB8888: return c & 0x00FFFFFFu;
    default: return c;
  }
}

DWORD ConvertPixel(PixelFormat from, PixelFormat to, DWORD p) {
  if (from == to) return p;
  // Moving the bits avoids the loss of widening and narrowing: green 16 of 31 becomes 32 of 63,
  // and the branch below halves it to 16 again. The alpha bit is dropped here and set to opaque on
  // the way back.
  if (from == PixelFormat::ARGB1555 && to == PixelFormat::RGB565)
    return ((p & 0x7C00) << 1) | ((p & 0x03E0) << 1) | (p & 0x1F);
  if (from == PixelFormat::RGB565 && to == PixelFormat::ARGB1555)
    return 0x8000u | ((p >> 1) & 0x7C00) | ((p >> 1) & 0x03E0) | (p & 0x1F);
  if (from == PixelFormat::XRGB8888 && to == PixelFormat::ARGB8888) return p | 0xFF000000u;
  if (from == PixelFormat::ARGB8888 && to == PixelFormat::XRGB8888) return p;
  return ArgbToPixel(to, PixelToArgb(from, p));
}

DWORD ReadPixel(const std::uint8_t* row, int x, int bytes) {
  if (bytes == 1) return row[x];
  if (bytes == 2) {
    std::uint16_t v;
    std::memcpy(&v, row + x * 2, 2);
    return v;
  }
  std::uint32_t v;
  std::memcpy(&v, row + x * 4, 4);
  return v;
}

void WritePixel(std::uint8_t* row, int x, int bytes, DWORD p) {
  if (bytes == 1) {
    row[x] = static_cast<std::uint8_t>(p);
  } else if (bytes == 2) {
    std::uint16_t v = static_cast<std::uint16_t>(p);
    std::memcpy(row + x * 2, &v, 2);
  } else {
    std::memcpy(row + x * 4, &p, 4);
  }
}

void FillPixelRow(std::uint8_t* row, int x0, int x1, int bytes, DWORD p) {
  // Must come before the cast: a negative width would turn into a huge unsigned count.
  if (x1 <= x0) return;
  const std::size_t n = static_cast<std::size_t>(x1 - x0);
  if (bytes == 1) {
    std::memset(row + x0, static_cast<int>(p & 255), n);
  } else if (bytes == 2) {
    // Written through a typed pointer, so the row must be aligned for its pixels, which ReadPixel
    // and WritePixel do not need.
    std::uint16_t* r = reinterpret_cast<std::uint16_t*>(row) + x0;
    std::fill_n(r, n, static_cast<std::uint16_t>(p));
  } else {
    std::uint32_t* r = reinterpret_cast<std::uint32_t*>(row) + x0;
    std::fill_n(r, n, static_cast<std::uint32_t>(p));
  }
}
