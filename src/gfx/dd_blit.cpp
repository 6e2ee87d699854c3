/*
 * Hands blits, fills, draw state, scene and present calls to whichever back end DDActiveBackEnd
 * returns at the time of the call. Around these calls it adds work done on the CPU: mirroring and
 * clipping of blit rectangles, text drawn from a sheet of character cells, and reading surface
 * pixels back as RGB. DDMirrorSourceRect turns a source extent negative to mean "read backwards",
 * and DDClipBlt keeps that sign while it cuts. Text goes through DDBltFast inside a batch, and the
 * PNG output goes through DDReadSurfaceRgb.
 */
#include "gfx/dd_blit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/bitmap_file.h"
#include "gfx/dd_backend.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_device.h"
#include "gfx/gpu_bridge.h"
#include "platform/path_layer.h"
#include "platform/video_output.h"
#include "runtime/text_helpers.h"

// Does nothing unless the environment variable names a file. The environment is read on the first
// call only, and calls are counted only while a name is set. The 120th counted call writes the
// picture; later ones no longer match.
void DDMaybeWriteFramePng() {
  static int presents = 0;
  static const char* target = std::getenv("VELMAROTH_FRAME_PNG");
  if (!target || !*target || ++presents != 120) return;
  DDSaveBackBufferPng(target);
}

// Only records with an alias are mirrored, since they share a picture that is stored unmirrored.
// The result starts at the right or bottom edge with a negative extent. Extents that are larger
// than the mirror cell, or already negative, stay as they are.
void DDMirrorSourceRect(DDSURFACEDATA* src, int& sx, int& sy, int& sw, int& sh) {
  if (!src || !src->lpAlias) return;
  int c = src->nMirrorWidth;
  if (c > 0) {
    if (sw == c) {
      sx += sw;
      sw = -sw;
    } else if (sw > 0 && sw < c) {
      // Reflects a part of a cell within that cell. With c = 32, sx = 40 and sw = 8, the offset in
      // the cell is 8, so sx becomes 40 + 32 - 16 = 56 and sw -8: columns 55 down to 48 are read
      // in place of 40 to 47.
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

// Changes the rectangles in place and returns false when nothing is left to draw. After false the
// values may be half cut and must not be used. A mirrored source has a negative extent, so it
// differs from the positive destination extent and takes the stretched path even at equal size.
bool DDClipBlt(DDSURFACEDATA* dst, int& x, int& y, int& w, int& h, DDSURFACEDATA* src, int& sx, int& sy, int& sw,
               int& sh) {
  if (!dst || !src || w == 0 || h == 0 || sw == 0 || sh == 0) return false;
  int dW = dst->nWidth, dH = dst->nHeight, sW = src->nWidth, sH = src->nHeight;
  if (sw == w && sh == h) {
    // Same size: a cut on one side moves the other side's start with it.
    auto cut = [](int& d, int& s, int& len, int dSize, int sSize) {
      // The source is cut before the destination, and each low cut shifts both starts. With d =
      // -5, s = 0 and len = 20 the result is d = 0, s = 5, len = 15.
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
    // Example: dl = 100, s = -10, sl = 50 gives lo = -10, hi = 40 and cutLo = 10. The destination
    // loses 100 * 10 / 50 = 20, which leaves d + 20, dl = 80, s = 0, sl = 40.
    int lo = sl < 0 ? s + sl : s, hi = sl < 0 ? s : s + sl;
    int len = hi - lo;
    int cutLo = lo < 0 ? -lo : 0;
    int cutHi = hi > sSize ? hi - sSize : 0;
    if (cutLo + cutHi >= len) return false;
    // The product is formed in 64 bits so that large extents cannot overflow before the division.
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
  // A destination cannot be mirrored; only the source extent may be negative.
  if (w < 0 || h < 0) return false;
  if (!cutStretch(x, w, sx, sw, sW) || !cutStretch(y, h, sy, sh, sH)) return false;
  // For a back end that answers no, the destination rectangle may still reach beyond the surface
  // when this returns true.
  if (DDActiveBackEnd().ClipCutsStretchedDestination()) {
    // The destination is cut too, the source moved by the same fraction.
    auto cutDest = [](int& d, int& dl, int& s, int& sl, int dSize) {
      int cutLo = d < 0 ? -d : 0;
      int cutHi = d + dl > dSize ? d + dl - dSize : 0;
      if (cutLo + cutHi >= dl) return false;
      // The sign of sl carries through, so one formula serves both directions. With d = -10, dl =
      // 40, s = 64, sl = -32 the cut is -8, giving s = 56, sl = -24, d = 0, dl = 30. The division
      // needs dl above zero, which cutStretch has ensured.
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

// The pointer goes by reference, so the back end can put another surface in the caller's variable.
void DDFollowAlias(DDSURFACEDATA*& sd) { DDActiveBackEnd().FollowAlias(sd); }
int DDRedirectBackBuffer(DDSURFACEDATA*& sd) { return DDActiveBackEnd().RedirectBackBuffer(sd); }

int DDBltFast(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags) {
  return DDActiveBackEnd().BltFast(dst, x, y, w, h, src, sx, sy, flags);
}

int DDBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
          int flags) {
  return DDActiveBackEnd().Blt(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
}

int DDBltFastWithState(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags,
                       const DDDRAWSTATE& state) {
  return DDActiveBackEnd().BltFastWithState(dst, x, y, w, h, src, sx, sy, flags, state);
}

int DDBltWithState(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                   int flags, const DDDRAWSTATE& state) {
  return DDActiveBackEnd().BltWithState(dst, x, y, w, h, src, sx, sy, sw, sh, flags, state);
}

void DDSetDrawColor(DWORD argb) { DDActiveBackEnd().SetDrawColor(argb); }
// White under MODULATE leaves the source's colours unchanged. These values match the defaults of
// DDDRAWSTATE.
void DDResetDrawColor() { DDActiveBackEnd().SetDrawColor(0xFFFFFFFF); }
void DDSetColorOp(int op) { DDActiveBackEnd().SetColorOp(op); }
void DDResetColorOp() { DDActiveBackEnd().SetColorOp(D3DTOP_MODULATE); }
void DDSetAlphaOp(int op) { DDActiveBackEnd().SetAlphaOp(op); }
void DDResetAlphaOp() { DDActiveBackEnd().SetAlphaOp(D3DTOP_SELECTARG1); }

void DDFillRect(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD n) {
  DDActiveBackEnd().FillRect(sd, x, y, w, h, n);
}

// Covers the visible size, nWidth by nHeight, and ignores a null surface.
void DDFillSurface(DDSURFACEDATA* sd, DWORD n) {
  if (sd) DDFillRect(sd, 0, 0, sd->nWidth, sd->nHeight, n);
}

void DDFillRectColor(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD color) {
  DDActiveBackEnd().FillRectColor(sd, x, y, w, h, color);
}

void DDFillSurfaceColor(DDSURFACEDATA* sd, DWORD color) {
  if (sd) DDFillRectColor(sd, 0, 0, sd->nWidth, sd->nHeight, color);
}

int DDBeginScene() { return DDActiveBackEnd().BeginScene(); }
void DDEndScene() { DDActiveBackEnd().EndScene(); }
int DDSetRenderTarget(DDSURFACEDATA* sd) { return DDActiveBackEnd().SetRenderTarget(sd); }
void DDSetVirtualBackBuffer(int on) { DDActiveBackEnd().SetVirtualBackBuffer(on); }
void DDCopyVirtualBackBuffer() { DDActiveBackEnd().CopyVirtualBackBuffer(); }

int DDPresent(int frameRate, int statistics, DDSURFACEDATA* statisticsSheet) {
  return DDActiveBackEnd().Present(frameRate, statistics, statisticsSheet);
}

void DDWaitVBlank() {
  // The window system flips on its own schedule; pacing is the frame driver's clock.
}

void DDPresentWindow() { DDActiveBackEnd().PresentWindow(); }
void DDPresentFullScreen(int byCopy) { DDActiveBackEnd().PresentFullScreen(byCopy); }

int DDGetMonitorFrequency() { return VideoRefreshRate(); }

// The sheet has 16 cells per row, picked by the byte's high and low half: 'A' (0x41) is row 4,
// column 1. The batch is opened only after the null checks, so each begin has its end, and it is
// unsorted to keep the cells in text order.
void DDBitmapText(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet,
                  const char* text) {
  if (!text || !dst || !sheet) return;
  DDBeginBatch(0);
  int offset = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned b = *p;
    if (b == '\n') {
      offset = 0;
      y += cellHeight;
      continue;
    }
    int row = static_cast<int>(b / 16), column = static_cast<int>(b % 16);
    // These two byte ranges sit elsewhere in the sheet: 0xB1 moves from row 11 to row 1, and 0xC5
    // from row 12 to row 8. The column stays the same.
    if (b >= 0xA6 && b <= 0xBF) row -= 10;
    if (b >= 0xC0 && b <= 0xDD) row -= 4;
    DDBltFast(dst, x + offset, y, cellWidth, cellHeight, sheet, column * cellWidth, row * cellHeight, 1);
    offset += cellWidth;
    // Wraps when the advance from x reaches the screen width: 80 cells of 8 pixels on a 640-pixel
    // screen.
    if (offset >= DDScreenWidth) {
      offset = 0;
      y += cellHeight;
    }
  }
  DDEndBatch();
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
    // vsnprintf returns the full length, so 256 or more means the buffer holds only 255 bytes. A
    // lead byte at index 254 has lost its second half; the scan stops there and the text ends at
    // 254.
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
  return DDActiveBackEnd().DrawQuads(dst, src, vertices, quadCount, stage);
}

// Rows in out are width pixels apart even when the surface is narrower. Pixels beyond the surface
// are not written, so the caller must preset them if they matter.
bool DDReadSurfaceRgb(DDSURFACEDATA* sd, std::uint32_t* out, int width, int height) {
  if (!sd || !out) return false;
  // Read-only, so the guard uploads nothing when it closes.
  DTLockGuard lock(sd, true);
  if (!lock.Locked()) return false;
  PixelFormat f = lock.m_format;
  for (int y = 0; y < height && y < lock.m_lpSD->nHeight; ++y) {
    for (int x = 0; x < width && x < lock.m_lpSD->nWidth; ++x) {
      DWORD p = ReadPixel(lock.Row(y), x, lock.m_nBytes);
      DWORD rgb;
      if (f == PixelFormat::Index8) {
        // Palette indexes are resolved through the display palette when one exists, otherwise
        // through WorkPalette.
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

// Returns false while BackBuffer has no size, as after DDUnInit.
bool DDSaveBackBufferPng(const char* fileName) {
  int w = BackBuffer.nWidth, h = BackBuffer.nHeight;
  if (w <= 0 || h <= 0) return false;
  std::vector<std::uint32_t> rgb(static_cast<size_t>(w) * h);
  if (!DDReadSurfaceRgb(&BackBuffer, rgb.data(), w, h)) return false;
  return WritePngFile(fileName ? fileName : "", rgb.data(), w, h, w);
}
