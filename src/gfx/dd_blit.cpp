#include "gfx/dd_blit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/bitmap_file.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_device.h"
#include "gfx/dd_recovery.h"
#include "gfx/dd_surface.h"
#include "gfx/frame_pacing.h"
#include "gfx/gpu_bridge.h"
#include "platform/clock.h"
#include "platform/path_layer.h"
#include "platform/video_output.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"

namespace {

SoftSurface* Soft(DDSURFACEDATA* sd) { return sd && sd->lpDDS ? sd->lpDDS->lpSurface : nullptr; }

// Thirty-two bytes of pixels as one vector value of the compiler's (two halves where the
// processor has only sixteen-byte registers).
template <typename T>
struct PixelVector;
template <>
struct PixelVector<std::uint8_t> {
  typedef std::uint8_t Type __attribute__((vector_size(32)));
};
template <>
struct PixelVector<std::uint16_t> {
  typedef std::uint16_t Type __attribute__((vector_size(32)));
};
template <>
struct PixelVector<std::uint32_t> {
  typedef std::uint32_t Type __attribute__((vector_size(32)));
};

// Keyed rows between two surfaces: every source pixel but the key replaces the destination's.
// A vector at a time the choice is one select (compare and blend, no branch per pixel); the
// rest of a row goes pixel by pixel.
template <typename T>
inline __attribute__((always_inline)) void KeyedRowsOf(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s,
                                                       int sx, int sy) {
  using V = typename PixelVector<T>::Type;
  constexpr int kLanes = sizeof(V) / sizeof(T);
  const T key = static_cast<T>(s->colorKey);
  const V keys = V{} + key;
  for (int j = 0; j < h; ++j) {
    T* dr = reinterpret_cast<T*>(d->pixels.data() + static_cast<size_t>(y + j) * d->pitch) + x;
    const T* sr = reinterpret_cast<const T*>(s->pixels.data() + static_cast<size_t>(sy + j) * s->pitch) + sx;
    int i = 0;
    for (; i + kLanes <= w; i += kLanes) {
      V sv, dv;
      std::memcpy(&sv, sr + i, sizeof sv);
      std::memcpy(&dv, dr + i, sizeof dv);
      dv = sv != keys ? sv : dv;
      std::memcpy(dr + i, &dv, sizeof dv);
    }
    for (; i < w; ++i) dr[i] = sr[i] != key ? sr[i] : dr[i];
  }
}

// Built for the wider vector registers too where the processor has them.
#if defined(__x86_64__)
#define VELMAROTH_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELMAROTH_VECTOR_CLONES
#endif
VELMAROTH_VECTOR_CLONES void KeyedRows8(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy) {
  KeyedRowsOf<std::uint8_t>(d, x, y, w, h, s, sx, sy);
}
VELMAROTH_VECTOR_CLONES void KeyedRows16(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy) {
  KeyedRowsOf<std::uint16_t>(d, x, y, w, h, s, sx, sy);
}
VELMAROTH_VECTOR_CLONES void KeyedRows32(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy) {
  KeyedRowsOf<std::uint32_t>(d, x, y, w, h, s, sx, sy);
}
#undef VELMAROTH_VECTOR_CLONES

// Same-size copy between software surfaces after clipping. Within one surface the rows may
// overlap: a keyed copy then goes pixel by pixel, each read after the writes before it.
template <typename T>
void CopyRows(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy, bool keyed) {
  T key = static_cast<T>(s->colorKey);
  for (int j = 0; j < h; ++j) {
    T* dr = reinterpret_cast<T*>(d->pixels.data() + static_cast<size_t>(y + j) * d->pitch) + x;
    const T* sr = reinterpret_cast<const T*>(s->pixels.data() + static_cast<size_t>(sy + j) * s->pitch) + sx;
    if (!keyed) {
      std::memmove(dr, sr, static_cast<size_t>(w) * sizeof(T));
    } else {
      for (int i = 0; i < w; ++i)
        if (sr[i] != key) dr[i] = sr[i];
    }
  }
}

void SoftCopy(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy, bool keyed) {
  if (keyed && d != s) {
    switch (d->bpp) {
      case 8: KeyedRows8(d, x, y, w, h, s, sx, sy); break;
      case 16: KeyedRows16(d, x, y, w, h, s, sx, sy); break;
      default: KeyedRows32(d, x, y, w, h, s, sx, sy); break;
    }
    return;
  }
  switch (d->bpp) {
    case 8: CopyRows<std::uint8_t>(d, x, y, w, h, s, sx, sy, keyed); break;
    case 16: CopyRows<std::uint16_t>(d, x, y, w, h, s, sx, sy, keyed); break;
    default: CopyRows<std::uint32_t>(d, x, y, w, h, s, sx, sy, keyed); break;
  }
}

int StretchColumn(int sx, int k, int sw, int w) {
  int c = sx + static_cast<int>(static_cast<long long>(k) * sw / w);
  return sw < 0 ? c - 1 : c;
}

// Stretched (or mirrored) copy between software surfaces of one depth: destination pixels
// inside the destination whose nearest source pixel lies inside the source. The source
// column moves monotonically with the destination column, so the drawn columns are one run.
template <typename T>
void StretchRows(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy, int sw, int sh,
                 bool keyed) {
  int x0 = std::max(0, x), x1 = std::min(d->width, x + w);
  int y0 = std::max(0, y), y1 = std::min(d->height, y + h);
  if (x1 <= x0 || y1 <= y0) return;
  thread_local std::vector<int> columns;
  columns.resize(static_cast<size_t>(x1 - x0));
  int first = -1, last = -1;
  for (int i = x0; i < x1; ++i) {
    int c = StretchColumn(sx, i - x, sw, w);
    columns[static_cast<size_t>(i - x0)] = c;
    if (c >= 0 && c < s->width) {
      if (first < 0) first = i - x0;
      last = i - x0;
    }
  }
  if (first < 0) return;
  const int* col = columns.data();
  const T key = static_cast<T>(s->colorKey);
  for (int j = y0; j < y1; ++j) {
    int row = StretchColumn(sy, j - y, sh, h);
    if (row < 0 || row >= s->height) continue;
    const T* sr = reinterpret_cast<const T*>(s->pixels.data() + static_cast<size_t>(row) * s->pitch);
    T* dr = reinterpret_cast<T*>(d->pixels.data() + static_cast<size_t>(j) * d->pitch) + x0;
    if (keyed) {
      for (int i = first; i <= last; ++i) {
        T p = sr[col[i]];
        dr[i] = p != key ? p : dr[i];
      }
    } else {
      for (int i = first; i <= last; ++i) dr[i] = sr[col[i]];
    }
  }
}

void SoftStretch(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy, int sw, int sh,
                 bool keyed) {
  switch (d->bpp) {
    case 8: StretchRows<std::uint8_t>(d, x, y, w, h, s, sx, sy, sw, sh, keyed); break;
    case 16: StretchRows<std::uint16_t>(d, x, y, w, h, s, sx, sy, sw, sh, keyed); break;
    default: StretchRows<std::uint32_t>(d, x, y, w, h, s, sx, sy, sw, sh, keyed); break;
  }
}

// Processor copy between textures: destination pixels inside the destination whose nearest
// source pixel lies inside the source; a texel without its alpha bit is transparent when keyed.
void StretchCopy(const DTLockGuard& dl, int dw, int dh, int x, int y, int w, int h, const DTLockGuard& sl, int swid,
                 int shei, int sx, int sy, int sw, int sh, bool keyed, PixelFormat to) {
  int x0 = std::max(0, x), x1 = std::min(dw, x + w);
  int y0 = std::max(0, y), y1 = std::min(dh, y + h);
  for (int j = y0; j < y1; ++j) {
    int row = StretchColumn(sy, j - y, sh, h);
    if (row < 0 || row >= shei) continue;
    const std::uint8_t* sr = sl.Row(row);
    std::uint8_t* dr = dl.Row(j);
    for (int i = x0; i < x1; ++i) {
      int col = StretchColumn(sx, i - x, sw, w);
      if (col < 0 || col >= swid) continue;
      DWORD p = ReadPixel(sr, col, sl.m_nBytes);
      if (keyed && (sl.m_nBytes == 2 ? (p & 0x8000) == 0 : (p >> 24) == 0)) continue;
      WritePixel(dr, i, dl.m_nBytes, ConvertPixel(sl.m_format, to, p));
    }
  }
}

bool IsFullScreenBackBuffer(DDSURFACEDATA* sd) { return sd == &BackBuffer && lpDTCon && !DDWindowed && ScreenBpp == 16; }

// The colour a render target shows for a transparent texel.
DWORD TransparentShownBy(DDSURFACEDATA* sd) {
  if (sd == &BackBuffer && lpDTCon) return lpDTCon->dwKeyColor;
  return lpDTCon ? lpDTCon->dwTransparentColor : 0;
}

// Processor copy on the OpenGL back end (destinations without a render target, system sources).
void ProcessorCopy(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw,
                   int sh, int flags) {
  if (!dst->lpDT || !src->lpDT || w <= 0 || h <= 0 || sw == 0 || sh == 0) return;
  DTLockGuard dl(dst);
  DTLockGuard sl(src, true);
  if (!dl.Locked() || !sl.Locked()) return;
  PixelFormat to = dl.m_format;
  StretchCopy(dl, dst->nWidth, dst->nHeight, x, y, w, h, sl, src->nWidth, src->nHeight, sx, sy, sw, sh, flags == 1, to);
}

// VELMAROTH_FRAME_PNG=file writes the 120th presented frame there once, so a person can look
// at what a headless run showed.
void MaybeWriteFramePng() {
  static int presents = 0;
  static const char* target = std::getenv("VELMAROTH_FRAME_PNG");
  if (!target || !*target || ++presents != 120) return;
  DDSaveBackBufferPng(target);
}

void SoftPresentPixels() {
  MaybeWriteFramePng();
  SoftSurface* s = Soft(&PrimarySurface);
  SoftSurface* b = Soft(&BackBuffer);
  if (!s || !b) return;
  if (s != b && s->pixels.size() == b->pixels.size()) std::memcpy(s->pixels.data(), b->pixels.data(), s->pixels.size());
  static std::vector<std::uint32_t> frame;
  static std::vector<std::uint32_t> lut16;
  frame.resize(static_cast<size_t>(s->width) * s->height);
  if (s->bpp == 16 && lut16.empty()) {
    lut16.resize(65536);
    for (DWORD p = 0; p < 65536; ++p) lut16[p] = PixelToArgb(PixelFormat::RGB565, p) & 0xFFFFFF;
  }
  std::uint32_t lut8[256];
  if (s->bpp == 8 && lpDDPalette) {
    for (int i = 0; i < 256; ++i) {
      const PALETTEENTRY& e = lpDDPalette->entries[i];
      lut8[i] = (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
    }
  }
  for (int y = 0; y < s->height; ++y) {
    const std::uint8_t* row = s->pixels.data() + static_cast<size_t>(y) * s->pitch;
    std::uint32_t* out = frame.data() + static_cast<size_t>(y) * s->width;
    if (s->bpp == 8) {
      for (int x = 0; x < s->width; ++x) out[x] = lut8[row[x]];
    } else if (s->bpp == 16) {
      const auto* r16 = reinterpret_cast<const std::uint16_t*>(row);
      for (int x = 0; x < s->width; ++x) out[x] = lut16[r16[x]];
    } else {
      const auto* r32 = reinterpret_cast<const std::uint32_t*>(row);
      for (int x = 0; x < s->width; ++x) out[x] = r32[x] & 0xFFFFFF;
    }
  }
  VideoPresent(frame.data(), s->width, 0, s->width, s->height);
}

}  // namespace

void DDMirrorSourceRect(DDSURFACEDATA* src, int& sx, int& sy, int& sw, int& sh) {
  if (!src || !src->lpAlias) return;
  int c = src->nMirrorWidth;
  if (c > 0) {
    if (sw == c) {
      sx += sw;
      sw = -sw;
    } else if (sw > 0 && sw < c) {
      sx = sx + c - 2 * (sx % c);
      sw = -sw;
    }
  }
  c = src->nMirrorHeight;
  if (c > 0) {
    if (sh == c) {
      sy += sh;
      sh = -sh;
    } else if (sh > 0 && sh < c) {
      sy = sy + c - 2 * (sy % c);
      sh = -sh;
    }
  }
}

bool DDClipBlt(DDSURFACEDATA* dst, int& x, int& y, int& w, int& h, DDSURFACEDATA* src, int& sx, int& sy, int& sw,
               int& sh) {
  if (!dst || !src || w == 0 || h == 0 || sw == 0 || sh == 0) return false;
  int dW = dst->nWidth, dH = dst->nHeight, sW = src->nWidth, sH = src->nHeight;
  if (sw == w && sh == h) {
    // Same size: a cut on one side moves the other side's start with it.
    auto cut = [](int& d, int& s, int& len, int dSize, int sSize) {
      if (s < 0) {
        d -= s;
        len += s;
        s = 0;
      }
      if (s + len > sSize) len = sSize - s;
      if (d < 0) {
        s -= d;
        len += d;
        d = 0;
      }
      if (d + len > dSize) len = dSize - d;
    };
    cut(x, sx, w, dW, sW);
    cut(y, sy, h, dH, sH);
    sw = w, sh = h;
    return w > 0 && h > 0;
  }
  // Stretched: cut the source (ends ordered when mirrored) and shrink the destination with it.
  auto cutStretch = [](int& d, int& dl, int& s, int& sl, int sSize) {
    int lo = sl < 0 ? s + sl : s, hi = sl < 0 ? s : s + sl;
    int len = hi - lo;
    int cutLo = lo < 0 ? -lo : 0;
    int cutHi = hi > sSize ? hi - sSize : 0;
    if (cutLo + cutHi >= len) return false;
    int dCutLo = static_cast<int>(static_cast<long long>(dl) * cutLo / len);
    int dCutHi = static_cast<int>(static_cast<long long>(dl) * cutHi / len);
    if (sl < 0) {
      // Mirrored: the source's low end maps to the destination's far end.
      d += dCutHi;
      dl -= dCutLo + dCutHi;
      s -= cutHi;
      sl += cutLo + cutHi;
    } else {
      d += dCutLo;
      dl -= dCutLo + dCutHi;
      s += cutLo;
      sl -= cutLo + cutHi;
    }
    return dl > 0 && sl != 0;
  };
  if (w < 0 || h < 0) return false;
  if (!cutStretch(x, w, sx, sw, sW) || !cutStretch(y, h, sy, sh, sH)) return false;
  if (!lpDTCon) {
    // Software: the destination is cut too, the source moved by the same fraction.
    auto cutDest = [](int& d, int& dl, int& s, int& sl, int dSize) {
      int cutLo = d < 0 ? -d : 0;
      int cutHi = d + dl > dSize ? d + dl - dSize : 0;
      if (cutLo + cutHi >= dl) return false;
      int sCutLo = static_cast<int>(static_cast<long long>(sl) * cutLo / dl);
      int sCutHi = static_cast<int>(static_cast<long long>(sl) * cutHi / dl);
      d += cutLo;
      dl -= cutLo + cutHi;
      s += sCutLo;
      sl -= sCutLo + sCutHi;
      return dl > 0 && sl != 0;
    };
    if (!cutDest(x, w, sx, sw, dW) || !cutDest(y, h, sy, sh, dH)) return false;
  }
  return true;
}

void DDFollowAlias(DDSURFACEDATA*& sd) {
  if (lpDTCon && sd && sd->lpAlias) sd = sd->lpAlias;
}

int DDRedirectBackBuffer(DDSURFACEDATA*& sd) {
  if (lpDTCon && lpDTCon->bVirtualBackBuffer && sd == &BackBuffer) {
    sd = &VirBackBuffer;
    return 1;
  }
  return 0;
}

int DDBltFast(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags) {
  if (lpDTCon) return DDBlt(dst, x, y, w, h, src, sx, sy, w, h, flags);
  SoftSurface* d = Soft(dst);
  SoftSurface* s = Soft(src);
  if (!d || !s || d->bpp != s->bpp) return 0;
  int sw = w, sh = h;
  if (!DDClipBlt(dst, x, y, w, h, src, sx, sy, sw, sh)) return 0;
  SoftCopy(d, x, y, w, h, s, sx, sy, flags == 1 && s->hasColorKey);
  return 1;
}

int DDBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
          int flags) {
  if (!dst || !src) return 0;
  if (!lpDTCon) {
    if (sw == w && sh == h) return DDBltFast(dst, x, y, w, h, src, sx, sy, flags);
    SoftSurface* d = Soft(dst);
    SoftSurface* s = Soft(src);
    if (!d || !s || d->bpp != s->bpp || w <= 0 || h <= 0 || sw == 0 || sh == 0) return 0;
    SoftStretch(d, x, y, w, h, s, sx, sy, sw, sh, flags == 1 && s->hasColorKey);
    return 1;
  }
  DDMirrorSourceRect(src, sx, sy, sw, sh);
  DDFollowAlias(dst);
  DDFollowAlias(src);
  if (lpDTCon->bCopyingVirtualBackBuffer) {
    dst = &BackBuffer;
    src = &VirBackBuffer;
  } else {
    DDRedirectBackBuffer(dst);
    DDRedirectBackBuffer(src);
  }
  if (!dst->lpDT || !src->lpDT) return 0;
  // A copy within one texture cannot sample what it draws into: the processor copies it.
  if (dst->lpDT->bRenderTarget && src->lpDT->memoryType != DTMEMORYTYPE_SYSTEM && src != dst) {
    // A source whose texture is missing (not made, or released by a lost device) draws nothing.
    if (!src->lpDT->texture || !dst->lpDT->texture) return 0;
    if (!DDClipBlt(dst, x, y, w, h, src, sx, sy, sw, sh)) return 0;
    DDBATCHQUAD q;
    q.lpDst = dst, q.lpSrc = src;
    q.x = x, q.y = y, q.w = w, q.h = h, q.sx = sx, q.sy = sy, q.sw = sw, q.sh = sh;
    q.nFlags = flags;
    q.dwColor = lpDTCon->dwDrawColor;
    q.nColorOp = lpDTCon->nColorOp;
    q.nAlphaOp = lpDTCon->nAlphaOp;
    if (DDSpriteBatchOn()) {
      DDQueueBatchQuad(q);
      return 1;
    }
    DDDrawQuadRun(&q, 1);
    return 1;
  }
  ProcessorCopy(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
  return 1;
}

int DDBltFastWithState(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags,
                       const DDDRAWSTATE& state) {
  if (!lpDTCon) return DDBltFast(dst, x, y, w, h, src, sx, sy, flags);
  DDSetDrawColor(state.dwColor);
  DDSetColorOp(state.nColorOp);
  int r = DDBltFast(dst, x, y, w, h, src, sx, sy, flags);
  DDResetDrawColor();
  DDResetColorOp();
  return r;
}

int DDBltWithState(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                   int flags, const DDDRAWSTATE& state) {
  if (!lpDTCon) return DDBlt(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
  DDSetDrawColor(state.dwColor);
  DDSetColorOp(state.nColorOp);
  int r = DDBlt(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
  DDResetDrawColor();
  DDResetColorOp();
  return r;
}

void DDSetDrawColor(DWORD argb) {
  if (lpDTCon) lpDTCon->dwDrawColor = argb;
}
void DDResetDrawColor() {
  if (lpDTCon) lpDTCon->dwDrawColor = 0xFFFFFFFF;
}
void DDSetColorOp(int op) {
  if (lpDTCon) lpDTCon->nColorOp = op;
}
void DDResetColorOp() {
  if (lpDTCon) lpDTCon->nColorOp = D3DTOP_MODULATE;
}
void DDSetAlphaOp(int op) {
  if (lpDTCon) lpDTCon->nAlphaOp = op;
}
void DDResetAlphaOp() {
  if (lpDTCon) lpDTCon->nAlphaOp = D3DTOP_SELECTARG1;
}

void DDFillRect(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD n) {
  if (!sd) return;
  if (n > 255) {
    TraceF("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(n));
    if (lpDTCon) {
      DDFillRectColor(sd, x, y, w, h, 0);
      return;
    }
    n = 0;
  }
  if (lpDTCon) {
    const PALETTEENTRY& e = BasePalette[n];
    DWORD c = n == 0 ? lpDTCon->dwTransparentColor
                     : 0xFF000000u | (static_cast<DWORD>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
    DDFillRectColor(sd, x, y, w, h, c);
    return;
  }
  DWORD value;
  if (n == 0) {
    // Number 0 is the transparent colour on both back ends.
    value = DDKeyPixel;
  } else if (ScreenBpp == 8) {
    value = n;
  } else if (ScreenBpp == 16) {
    value = DDPalToRGB16(BasePalette[n]);
  } else {
    const PALETTEENTRY& e = BasePalette[n];
    value = (static_cast<DWORD>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
  }
  DDFillRectColor(sd, x, y, w, h, value);
}

void DDFillSurface(DDSURFACEDATA* sd, DWORD n) {
  if (sd) DDFillRect(sd, 0, 0, sd->nWidth, sd->nHeight, n);
}

void DDFillRectColor(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD color) {
  if (!sd) return;
  if (!lpDTCon) {
    SoftSurface* s = Soft(sd);
    if (!s) return;
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(s->width, x + w), y1 = std::min(s->height, y + h);
    int bytes = s->bpp / 8;
    for (int j = y0; j < y1; ++j) {
      std::uint8_t* row = s->pixels.data() + static_cast<size_t>(j) * s->pitch;
      if (bytes == 1) {
        std::memset(row + x0, static_cast<int>(color & 255), static_cast<size_t>(std::max(0, x1 - x0)));
      } else {
        for (int i = x0; i < x1; ++i) WritePixel(row, i, bytes, color);
      }
    }
    return;
  }
  DDFollowAlias(sd);
  DDRedirectBackBuffer(sd);
  if (!sd->lpDT) return;
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(sd->nWidth, x + w), y1 = std::min(sd->nHeight, y + h);
  if (x1 <= x0 || y1 <= y0) return;
  if (sd->lpDT->bRenderTarget) {
    if (!sd->lpDT->texture) return;
    bool keyedTarget = sd->lpDT->bKey || sd == &BackBuffer;
    if (keyedTarget && color == TransparentShownBy(sd)) {
      // Blending cannot write transparency: clear instead.
      GpuClear(*sd, x0, y0, x1 - x0, y1 - y0, color);
      return;
    }
    if (DDFillBatchOn()) {
      DDQueueFill(DDFILLITEM{sd, x0, y0, x1 - x0, y1 - y0, color});
      return;
    }
    float fx0 = x0 - 0.5f, fy0 = y0 - 0.5f, fx1 = x1 - 0.5f, fy1 = y1 - 0.5f;
    DTVERTEX v[4] = {{fx0, fy0, color, 0, 0}, {fx0, fy1, color, 0, 0}, {fx1, fy0, color, 0, 0}, {fx1, fy1, color, 0, 0}};
    DTSTAGE st;
    st.colorOp = D3DTOP_SELECTARG2, st.colorArg2 = D3DTA_TFACTOR;
    st.alphaOp = D3DTOP_SELECTARG2, st.alphaArg2 = D3DTA_TFACTOR;
    st.textureFactor = color;
    DDDrawQuads(sd, nullptr, v, 1, st);
    return;
  }
  DTLockGuard lock(sd);
  if (!lock.Locked()) return;
  DWORD p = IsFullScreenBackBuffer(sd) ? ArgbToPixel(PixelFormat::RGB565, color) : ArgbToPixel(lock.m_format, color);
  if (lock.m_format == PixelFormat::ARGB1555) {
    // The alpha bit is the colour's alpha narrowed to one bit, like the channels.
    p = (p & 0x7FFF) | ((color >> 24) == 255 ? 0x8000u : 0);
  }
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) WritePixel(lock.Row(j), i, lock.m_nBytes, p);
}

void DDFillSurfaceColor(DDSURFACEDATA* sd, DWORD color) {
  if (sd) DDFillRectColor(sd, 0, 0, sd->nWidth, sd->nHeight, color);
}

int DDBeginScene() {
  if (!lpDTCon) return 0;
  lpDTCon->bSceneOpen = 1;
  return 1;
}

void DDEndScene() {
  if (lpDTCon) lpDTCon->bSceneOpen = 0;
}

int DDSetRenderTarget(DDSURFACEDATA* sd) {
  if (!lpDTCon || !sd || !sd->lpDT || !sd->lpDT->bRenderTarget) return 0;
  if (!sd->lpDT->texture) {
    WriteReportAndTrace("SetRenderTarget Err %x (%s)", 0, sd->szFileName);
    return 0;
  }
  return 1;
}

void DDSetVirtualBackBuffer(int on) {
  if (!lpDTCon) return;
  if (!on && lpDTCon->bVirtualBackBuffer && GpuTextureOf(VirBackBuffer)) {
    lpDTCon->bVirtualBackBuffer = 0;
    DDCopyVirtualBackBuffer();
  }
  lpDTCon->bVirtualBackBuffer = on ? 1 : 0;
  lpDTCon->lpDefaultRenderTarget = on ? &BackBuffer : &VirBackBuffer;
}

void DDCopyVirtualBackBuffer() {
  if (!lpDTCon) return;
  lpDTCon->bCopyingVirtualBackBuffer = 1;
  DDSetAlphaOp(D3DTOP_DISABLE);
  DDBltFast(&BackBuffer, 0, 0, VirBackBuffer.nWidth, VirBackBuffer.nHeight, &VirBackBuffer, 0, 0, 0);
  DDResetAlphaOp();
  lpDTCon->bCopyingVirtualBackBuffer = 0;
}

int DDPresent(int frameRate, int statistics, DDSURFACEDATA* statisticsSheet) {
  if (!lpDTCon) return 1;
  if (lpDTCon->bVirtualBackBuffer) DDCopyVirtualBackBuffer();
  if (!DDVSync) {
    while (!IsFrameDueInSecond(frameRate, statistics, statisticsSheet)) Sleep(1);
  }
  DDEndScene();
  if (DDDeviceLost()) {
    if (!DDWindowed) VideoMinimize();
    return 0;
  }
  MaybeWriteFramePng();
  VideoPresent(nullptr, 0, GpuTextureOf(BackBuffer), BackBuffer.nWidth, BackBuffer.nHeight);
  return 1;
}

void DDWaitVBlank() {
  // The window system flips on its own schedule; pacing is the frame driver's clock.
}

void DDPresentWindow() {
  if (lpDTCon) return;
  SoftPresentPixels();
}

void DDPresentFullScreen(int) {
  // Flip and copy show the same picture; the back buffer keeps its frame either way.
  if (lpDTCon) return;
  SoftPresentPixels();
}

int DDGetMonitorFrequency() { return VideoRefreshRate(); }

void DDBitmapText(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet,
                  const char* text) {
  if (!text || !dst || !sheet) return;
  if (lpDTCon) DDBeginBatch(0);
  int offset = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned b = *p;
    if (b == '\n') {
      offset = 0;
      y += cellHeight;
      continue;
    }
    int row = static_cast<int>(b / 16), column = static_cast<int>(b % 16);
    if (b >= 0xA6 && b <= 0xBF) row -= 10;
    if (b >= 0xC0 && b <= 0xDD) row -= 4;
    DDBltFast(dst, x + offset, y, cellWidth, cellHeight, sheet, column * cellWidth, row * cellHeight, 1);
    offset += cellWidth;
    if (offset >= DDScreenWidth) {
      offset = 0;
      y += cellHeight;
    }
  }
  if (lpDTCon) DDEndBatch();
}

void DDBitmapTextF(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet,
                   const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  // Cut a long text at a character boundary, never inside a double-byte pair.
  if (n >= static_cast<int>(sizeof buffer)) {
    int i = 0, last = 0;
    while (buffer[i] && i < static_cast<int>(sizeof buffer) - 1) {
      int len = IsSjisLeadByte(static_cast<unsigned char>(buffer[i])) ? 2 : 1;
      if (i + len > static_cast<int>(sizeof buffer) - 1 || (len == 2 && buffer[i + 1] == 0)) break;
      i += len;
      last = i;
    }
    buffer[last] = 0;
  }
  DDBitmapText(dst, x, y, cellWidth, cellHeight, sheet, buffer);
}

bool DDDrawQuads(DDSURFACEDATA* dst, DDSURFACEDATA* src, const DTVERTEX* vertices, int quadCount, const DTSTAGE& stage) {
  if (!lpDTCon || !dst || !vertices || quadCount <= 0) return false;
  DDFollowAlias(dst);
  DDRedirectBackBuffer(dst);
  if (src) {
    DDFollowAlias(src);
    DDRedirectBackBuffer(src);
  }
  if (!dst->lpDT || !dst->lpDT->bRenderTarget || !dst->lpDT->texture) return false;
  unsigned tex = 0;
  if (src) {
    tex = GpuTextureOf(*src);
    if (!tex) return false;
  }
  DDBeginScene();
  gldev::StageState s{stage.colorOp, stage.colorArg1, stage.colorArg2, stage.alphaOp,
                      stage.alphaArg1, stage.alphaArg2, stage.textureFactor};
  static_assert(sizeof(DTVERTEX) == sizeof(gldev::Vertex));
  gldev::DrawQuads(dst->lpDT->texture, tex, reinterpret_cast<const gldev::Vertex*>(vertices), quadCount, s);
  return true;
}

bool DDReadSurfaceRgb(DDSURFACEDATA* sd, std::uint32_t* out, int width, int height) {
  if (!sd || !out) return false;
  DTLockGuard lock(sd, true);
  if (!lock.Locked()) return false;
  PixelFormat f = lock.m_format;
  for (int y = 0; y < height && y < lock.m_lpSD->nHeight; ++y) {
    for (int x = 0; x < width && x < lock.m_lpSD->nWidth; ++x) {
      DWORD p = ReadPixel(lock.Row(y), x, lock.m_nBytes);
      DWORD rgb;
      if (f == PixelFormat::Index8) {
        const PALETTEENTRY& e = lpDDPalette ? lpDDPalette->entries[p & 255] : WorkPalette[p & 255];
        rgb = (static_cast<DWORD>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
      } else {
        rgb = PixelToArgb(f, p) & 0xFFFFFF;
      }
      out[static_cast<size_t>(y) * width + x] = rgb;
    }
  }
  return true;
}

bool DDSaveBackBufferPng(const char* fileName) {
  int w = BackBuffer.nWidth, h = BackBuffer.nHeight;
  if (w <= 0 || h <= 0) return false;
  std::vector<std::uint32_t> rgb(static_cast<size_t>(w) * h);
  if (!DDReadSurfaceRgb(&BackBuffer, rgb.data(), w, h)) return false;
  return WritePngFile(fileName ? fileName : "", rgb.data(), w, h, w);
}
