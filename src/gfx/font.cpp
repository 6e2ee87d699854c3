/*
 * Draws CP932 text, measured, placed and rasterised one glyph at a time, onto surfaces of either
 * the textured or the plain-memory back end. DrawString is the path that the formatted and
 * windowed variants end in: it measures the text, picks an intermediate surface, lets DrawLines
 * place the glyphs, copies that surface to the destination and adds the symbols. DrawLines takes a
 * glyph from one of two atlases when the font has them, and otherwise plots it through a Canvas
 * that is opened on first use. Create must run first, since it opens the face, makes the Work
 * surface and fills the atlases. It also registers the font, so that the atlases can be drawn
 * again after their surfaces are lost.
 */
#include "gfx/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/window_requests.h"
#include "gfx/dd_backend.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_recovery.h"
#include "gfx/dd_surface.h"
#include "gfx/draw_helpers.h"
#include "gfx/gpu_bridge.h"
#include "platform/font_face.h"
#include "platform/messages.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"

// Pixels that glyphs are rasterised into.
struct GlyphTarget {
  std::uint8_t* bits = nullptr;
  int pitch = 0, bytes = 0, bpp = 0;  // pitch in pixels
  PixelFormat format = PixelFormat::ARGB8888;
  int width = 0, height = 0;
  // The pitch counts pixels, so it is multiplied by the bytes per pixel to reach the start of row
  // y.
  std::uint8_t* Row(int y) const { return bits + static_cast<std::size_t>(y) * pitch * bytes; }
};

// A surface that glyphs are rasterised into, opened on the first glyph and closed before the
// queued atlas quads are drawn. Locked, or (upload) written from a cleared copy in memory so
// that a device texture is never read back.
struct Font::Canvas {
  explicit Canvas(DDSURFACEDATA* surface, bool uploadOnly = false) : sd(surface), upload(uploadOnly) {}
  // Opens the surface at most once between releases. A failed lock leaves tried set, so the glyphs
  // that follow get null at once instead of locking again.
  GlyphTarget* Get() {
    if (!tried) {
      tried = true;
      if (sd && upload && sd->lpDT) {
        const DTDATA& d = *sd->lpDT;
        const int bytes = PixelFormatBytes(d.format);
        buffer.assign(static_cast<std::size_t>(d.descWidth) * d.descHeight * bytes, 0);
        // The pitch is the texture's full width, while width and height are those of the surface,
        // so glyphs are clipped to the surface even when the texture behind it is larger.
        target = GlyphTarget{buffer.data(), d.descWidth, bytes, bytes * 8, d.format, sd->nWidth, sd->nHeight};
        open = used = true;
      } else if (sd) {
        lock = std::make_unique<DTLockGuard>(sd);
        if (lock->Locked() && lock->m_lpSD) {
          target = GlyphTarget{lock->m_pBits, lock->m_nPitch, lock->m_nBytes, lock->m_nBpp, lock->m_format,
                               lock->m_lpSD->nWidth, lock->m_lpSD->nHeight};
          open = true;
        }
      }
    }
    return open ? &target : nullptr;
  }
  // The upload happens only here, so a canvas in upload mode must be released explicitly; going
  // out of scope frees just a lock. With both flags reset a later Get opens the surface again, and
  // in upload mode starts from a cleared buffer.
  void Release() {
    if (upload && open && sd) GpuUpload(*sd, buffer);
    lock.reset();
    tried = open = false;
  }
  DDSURFACEDATA* sd;
  bool upload;
  std::unique_ptr<DTLockGuard> lock;
  std::vector<std::uint8_t> buffer;
  GlyphTarget target;
  // used outlives Release: DrawString reads it after DrawLines has closed the canvas, to learn
  // whether the upload buffer was ever opened.
  bool tried = false, open = false, used = false;
};

namespace {

bool IsLead(BYTE b) { return platform::IsCp932LeadByte(b); }
// Antialiased glyphs need the 8-bit alpha of 32-bit textures; 1-bit alpha keeps them solid.
bool Antialiased() { return DDTextured() && ScreenBpp == 32; }
bool IsTrail(BYTE b) { return platform::IsCp932TrailByte(b); }

// Cuts a formatted text that was truncated so that no double-byte pair is split.
void TrimSplitCharacter(char* text) {
  const std::size_t n = std::strlen(text);
  // The scan has to start at the beginning, because the same byte value can be a lead or a trail
  // byte and only its position in the sequence tells which. For example 0x83 0x83 is one whole
  // pair and stays, while 'A' 0x83 ends in half a pair and is cut to "A".
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<BYTE>(text[i]);
    if (IsLead(b)) {
      if (i + 1 >= n) {
        text[i] = '\0';
        return;
      }
      i += 2;
    } else {
      ++i;
    }
  }
}

void FillTransparent(DDSURFACEDATA* sd, int x, int y, int w, int h) {
  // The software key pixel, not palette entry 0, so the keyed copy always drops the background.
  if (DDTextured()) DDFillRect(sd, x, y, w, h, 0);
  else DDFillRectColor(sd, x, y, w, h, DDKeyPixel);
}

// The font colour as a software pixel: the index at 8 bits, the palette's own channel fields
// at 16 bits (no round trip through 8 bits), the bytes at 32.
DWORD SoftwarePixel(int bpp, int index) {
  const PALETTEENTRY& e = BasePalette[std::clamp(index, 0, 255)];
  if (bpp == 8) return static_cast<DWORD>(index);
  // With a red maximum of 31 and a shift of 11, a palette red of 31 becomes 0xF800. The mask keeps
  // a larger value from spilling into the neighbouring channel.
  if (bpp == 16)
    return (static_cast<DWORD>(e.peRed & PixelInfo.nRedMax) << PixelInfo.nRedShift) |
           (static_cast<DWORD>(e.peGreen & PixelInfo.nGreenMax) << PixelInfo.nGreenShift) |
           (static_cast<DWORD>(e.peBlue & PixelInfo.nBlueMax) << PixelInfo.nBlueShift);
  return DDPackPixel(PixelInfo, e.peRed, e.peGreen, e.peBlue);
}

// Plots one glyph with its origin at (px, py), to which the image's own left and top offsets are
// added. Clipping is done per pixel, so a glyph may hang over any edge of the target.
void PlotGlyph(const GlyphTarget& lock, const platform::GlyphImage& g, int px, int py, int r, int gr, int b, int index) {
  const int w = lock.width, h = lock.height;
  const PixelFormat fmt = lock.format;
  const DWORD solid = DDTextured() ? 0 : SoftwarePixel(lock.bpp, index);
  for (int j = 0; j < g.height; ++j) {
    const int y = py + g.top + j;
    if (y < 0 || y >= h) continue;
    std::uint8_t* row = lock.Row(y);
    for (int i = 0; i < g.width; ++i) {
      const int x = px + g.left + i;
      const int a = g.coverage[static_cast<std::size_t>(j) * g.width + i];
      if (a == 0 || x < 0 || x >= w) continue;
      if (!DDTextured()) {
        // Software pixels are either set or left alone, so coverage is cut at one half; what stays
        // untouched keeps the key pixel and is dropped by the keyed copy.
        if (a >= 128) WritePixel(row, x, lock.bytes, solid);
        continue;
      }
      // Antialiased: the glyph over what is there.
      const DWORD d = PixelToArgb(fmt, ReadPixel(row, x, lock.bytes));
      const int da = static_cast<int>(d >> 24);
      // Source-over with colours that are not premultiplied. On an empty pixel (da 0) coverage 128
      // gives alpha 128 and the unchanged font colour. On an opaque black pixel it gives alpha 128
      // + 127 = 255, and a channel of 255 becomes 255 x 128 / 255 = 128.
      const int outA = a + da * (255 - a) / 255;
      auto mix = [&](int c, int dc) { return outA ? (c * a + dc * da * (255 - a) / 255) / outA : c; };
      const DWORD out = (static_cast<DWORD>(outA) << 24) | (static_cast<DWORD>(mix(r, (d >> 16) & 255)) << 16) |
                        (static_cast<DWORD>(mix(gr, (d >> 8) & 255)) << 8) | static_cast<DWORD>(mix(b, d & 255));
      WritePixel(row, x, lock.bytes, ArgbToPixel(fmt, out));
    }
  }
}

// The widest line (each cut to 511 bytes, measured by widthOf) and the height of all lines.
template <class Width>
TextSize MeasureLines(const char* text, int lineHeight, Width widthOf) {
  TextSize s;
  if (!text) return s;
  int lines = 0;
  const char* p = text;
  // Lines are counted by their ends, so an empty text is one line high and a trailing newline adds
  // another. "ab\ncde" at a line height of 16 is 32 high and as wide as its wider line.
  while (true) {
    const char* end = std::strchr(p, '\n');
    std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (n > 511) n = 511;
    s.width = std::max(s.width, widthOf(p, n));
    ++lines;
    if (!end) break;
    p = end + 1;
  }
  s.height = lines * lineHeight;
  return s;
}

}  // namespace

// When this holds, DrawLines leaves the cells of 'a' to 'z' empty and DrawSymbols fills them from
// the sheet; both ask here so that they agree.
bool Font::SymbolsOn() const { return m_bSymbol && m_lpSymbol && m_lpSymbol->nWidth > 0 && m_lpSymbol->nHeight > 0; }

// For fonts with a fixed pitch: each character takes one cell, whatever its glyph's advance. The
// line is copied because CountCharacters takes a terminated string.
TextSize Font::MeasureFontText(const char* text) const {
  return MeasureLines(text, m_nLineHeight,
                      [&](const char* p, std::size_t n) { return CountCharacters(std::string(p, n).c_str()) * m_nPitch; });
}

// For proportional fonts (pitch 0), using the face's own widths. Without a face the width is 0.
TextSize Font::MeasureGdi(const char* text) const {
  return MeasureLines(text, m_nLineHeight,
                      [&](const char* p, std::size_t n) { return m_lpFace ? m_lpFace->TextWidth(p, n) : 0; });
}

// Plots one character into the cell at (x, y); trail is 0 for a single-byte one. Centring uses the
// glyph's advance and the face's cell height: in a cell 24 wide an advance of 12 starts at x + 6.
// Uncentred single-byte glyphs are nudged instead, by 2 across and 0 down in a 16 x 16 cell, and
// uncentred pairs start at the corner.
void Font::DrawChar(Canvas& canvas, int x, int y, BYTE lead, BYTE trail) {
  if (!m_lpFace) return;
  const platform::GlyphImage& g = m_lpFace->Glyph(lead, trail, Antialiased());
  int px = x, py = y;
  if (m_bCentre) {
    px = x + m_nPitch / 2 - g.advance / 2;
    py = y + m_nLineHeight / 2 - m_lpFace->CellHeight() / 2;
  } else if (trail == 0) {
    px = x + m_nPitch / 8;
    py = y + m_nLineHeight / 16 - 1;
  }
  GlyphTarget* lock = canvas.Get();
  if (!lock) return;
  int r, gr, b;
  // m_dwColor is stored in two orders, as FontColour builds it: red in bits 16 to 23 for textures,
  // red in the lowest byte for software.
  if (DDTextured()) {
    r = static_cast<int>((m_dwColor >> 16) & 255), gr = static_cast<int>((m_dwColor >> 8) & 255), b = static_cast<int>(m_dwColor & 255);
  } else {
    r = static_cast<int>(m_dwColor & 255), gr = static_cast<int>((m_dwColor >> 8) & 255), b = static_cast<int>((m_dwColor >> 16) & 255);
  }
  PlotGlyph(*lock, g, px, py, r, gr, b, m_nColorIndex);
}

// Walks the text once but keeps two origins: (cx, cy) in the canvas for glyphs plotted now, and
// (ax, ay) in atlasDst for glyphs blitted from an atlas. They differ when the canvas is an
// intermediate surface that starts at 0, 0. A pitch of 0 uses no atlas, since there is no fixed
// cell.
void Font::DrawLines(Canvas& canvas, int cx, int cy, DDSURFACEDATA* atlasDst, int ax, int ay, const char* text) {
  DDBeginBatch(1);
  const auto* t = reinterpret_cast<const BYTE*>(text);
  if (m_nPitch == 0) {
    // Proportional: each line as one run of the face's own advances.
    int row = 0;
    int pen = 0;
    for (std::size_t i = 0; t[i]; ++i) {
      if (t[i] == '\n') {
        row += m_nLineHeight;
        pen = 0;
        continue;
      }
      BYTE trail = 0;
      // A lead byte without a valid trail byte is drawn as a single byte. The terminating zero is
      // no trail byte, so a stray lead byte at the end cannot carry the scan past it.
      if (IsLead(t[i]) && IsTrail(t[i + 1])) trail = t[++i];
      const BYTE lead = trail ? t[i - 1] : t[i];
      if (m_lpFace) {
        const platform::GlyphImage& g = m_lpFace->Glyph(lead, trail, Antialiased());
        if (GlyphTarget* lock = canvas.Get()) {
          int r = 0, gr = 0, b = 0;
          if (DDTextured()) r = (m_dwColor >> 16) & 255, gr = (m_dwColor >> 8) & 255, b = m_dwColor & 255;
          else r = m_dwColor & 255, gr = (m_dwColor >> 8) & 255, b = (m_dwColor >> 16) & 255;
          PlotGlyph(*lock, g, cx + pen, cy + row, r, gr, b, m_nColorIndex);
        }
        pen += g.advance;
      }
    }
  } else {
    const bool atlases = m_nAtlasOption && m_lpFastFont_Half && m_lpFastFont_FullAdd && atlasDst;
    if (atlases) {
      // Each atlas in one run, however the text mixes the two widths.
      DDRegisterBatchTexture(&m_lpFastFont_Half->surface);
      DDRegisterBatchTexture(&m_lpFastFont_FullAdd->surface);
    }
    const bool symbols = SymbolsOn();
    int col = 0, row = 0;
    for (std::size_t i = 0; t[i]; ++i) {
      const BYTE c = t[i];
      if (IsLead(c) && IsTrail(t[i + 1])) {
        const BYTE trail = t[++i];
        if (!(c == 0x81 && trail == 0x40)) {  // the full-width space draws nothing
          // Three steps for a pair: blit it from the atlas; if that fails, add it, rasterise its
          // new cell and blit again; if it cannot be added, plot it into the canvas. A character
          // added this way stays in the atlas for later texts.
          if (!atlases) {
            DrawChar(canvas, cx + col, cy + row, c, trail);
          } else if (!m_lpFastFont_FullAdd->DrawFullGlyph(atlasDst, ax + col, ay + row, c, trail, 1)) {
            if (m_lpFastFont_FullAdd->AddGlyph(c, trail)) {
              RenderFullGlyph(m_lpFastFont_FullAdd->glyphs.back());
              m_lpFastFont_FullAdd->DrawFullGlyph(atlasDst, ax + col, ay + row, c, trail, 1);
            } else {
              DrawChar(canvas, cx + col, cy + row, c, trail);
            }
          }
        }
        col += m_nPitch;
      } else if (c == ' ') {
        col += m_nPitch;
      } else if (c == '\n') {
        col = 0;
        // The cell is only skipped here, so that DrawSymbols can put its picture there without a
        // letter underneath.
        row += m_nLineHeight;
      } else if (symbols && c >= 'a' && c <= 'z') {
        col += m_nPitch;
      } else {
        if (atlases) m_lpFastFont_Half->DrawHalfGlyph(atlasDst, ax + col, ay + row, c, 1);
        else DrawChar(canvas, cx + col, cy + row, c, 0);
        col += m_nPitch;
      }
    }
  }
  canvas.Release();  // written back before the queued atlas quads land on it
  DDEndBatch();
}

// Repeats the cell walk of DrawLines so that each symbol lands in the gap left for it. The sheet
// is one row of cells from 'a' on: with a pitch of 16, 'c' is taken from x = 32.
void Font::DrawSymbols(DDSURFACEDATA* dst, int x, int y, const char* text) {
  if (!SymbolsOn() || m_nPitch == 0 || !text) return;
  DDBeginBatch(0);
  const auto* t = reinterpret_cast<const BYTE*>(text);
  int col = 0, row = 0;
  for (std::size_t i = 0; t[i]; ++i) {
    const BYTE c = t[i];
    // Pairs must be stepped over whole, because a trail byte can have the value of a lower-case
    // letter and would otherwise draw a symbol.
    if (IsLead(c) && IsTrail(t[i + 1])) {
      ++i;
      col += m_nPitch;
    } else if (c == '\n') {
      col = 0;
      row += m_nLineHeight;
    } else {
      if (c >= 'a' && c <= 'z')
        DDBltFast(dst, x + col, y + row, m_nPitch, m_nLineHeight, m_lpSymbol, m_nPitch * (c - 'a'), 0, 1);
      col += m_nPitch;
    }
  }
  DDEndBatch();
}

// Null or empty text draws nothing. A texture outside system memory takes the scratch route; other
// destinations go through Work, of which only the measured area is cleared and copied.
void Font::DrawString(DDSURFACEDATA* dst, int x, int y, const char* text) {
  if (!dst || !text || !*text) return;
  DDSURFACEDATA* d = dst;
  if (DDTextured()) {
    DDFollowAlias(d);
    DDRedirectBackBuffer(d);
  }
  if (DDTextured() && d->lpDT && d->lpDT->memoryType != DTMEMORYTYPE_SYSTEM) {
    // Glyphs that do not come from an atlas go into a small texture of the text's size, then
    // one blended quad: the destination is never read back.
    TextSize size = m_nPitch ? MeasureFontText(text) : MeasureGdi(text);
    size.width = std::min(size.width, DDScreenWidth);
    size.height = std::min(size.height, DDScreenHeight);
    DDSURFACEDATA* scratch = size.width > 0 && size.height > 0 ? Scratch(size.width, size.height) : nullptr;
    // Without a scratch texture the glyphs are plotted straight into the destination, which is why
    // the origin below changes from 0, 0 to x, y.
    Canvas canvas(scratch ? scratch : d, scratch != nullptr);
    if (scratch) DrawLines(canvas, 0, 0, d, x, y, text);
    else DrawLines(canvas, x, y, d, x, y, text);
    // If every glyph came from an atlas, the scratch was never written and may still hold an
    // earlier text, so it must not be copied.
    if (scratch && canvas.used) DDBltFast(d, x, y, size.width, size.height, scratch, 0, 0, 1);
    DrawSymbols(d, x, y, text);
    return;
  }
  if (Work.nWidth <= 0) return;
  TextSize size = m_nPitch ? MeasureFontText(text) : MeasureGdi(text);
  // The text is cut to the size of Work; whatever runs beyond it is clipped when plotted.
  size.width = std::min(size.width, Work.nWidth);
  size.height = std::min(size.height, Work.nHeight);
  if (size.width <= 0 || size.height <= 0) return;
  FillTransparent(&Work, 0, 0, size.width, size.height);
  Canvas canvas(&Work);
  DrawLines(canvas, 0, 0, d, x, y, text);
  if (DDTextured()) DrawSymbols(&Work, 0, 0, text);
  DDBltFast(d, x, y, size.width, size.height, &Work, 0, 0, 1);
  if (!DDTextured()) DrawSymbols(d, x, y, text);
}

void Font::DrawStringF(DDSURFACEDATA* dst, int x, int y, const char* format, ...) {
  char buffer[256];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, ap);
  va_end(ap);
  if (n < 0) return;
  // vsnprintf returns the length the whole text would have had, so a result of 256 or more means
  // that only 255 bytes were kept and the last pair may be split.
  if (n >= static_cast<int>(sizeof(buffer))) TrimSplitCharacter(buffer);
  DrawString(dst, x, y, buffer);
}

void Font::DrawWindow(DDSURFACEDATA* dst, int x, int y, int w, int h) {
  // 10000 centres on the window picture, which has the screen's size.
  const int areaW = m_lpWindow && m_lpWindow->nWidth > 0 ? m_lpWindow->nWidth : DDScreenWidth;
  const int areaH = m_lpWindow && m_lpWindow->nHeight > 0 ? m_lpWindow->nHeight : DDScreenHeight;
  // In an area 640 wide, a window of width 200 is placed at x = 220.
  if (x == 10000) x = (areaW - w) / 2;
  if (y == 10000) y = (areaH - h) / 2;
  DDDrawWindow(dst, x, y, w, h, m_lpWindow, m_nBorder, m_nBorderColor);
}

// A width or height of 0 fits the window to the text, and this must be settled before centring,
// which depends on the size. Text 120 wide with a margin of 8 gives a width of 128; centred in 640
// the window is at x = 256 and the text at 264. The margin applies only to the left side.
void Font::DrawStringInWindow(DDSURFACEDATA* dst, int x, int y, int w, int h, const char* text, int margin) {
  if (!text) text = "";
  const TextSize size = m_nPitch ? MeasureFontText(text) : MeasureGdi(text);
  if (w == 0) w = margin + size.width;
  if (h == 0) h = size.height;
  const int areaW = m_lpWindow && m_lpWindow->nWidth > 0 ? m_lpWindow->nWidth : DDScreenWidth;
  const int areaH = m_lpWindow && m_lpWindow->nHeight > 0 ? m_lpWindow->nHeight : DDScreenHeight;
  // Resolved here as well as in DrawWindow, because the text needs the real position too.
  if (x == 10000) x = (areaW - w) / 2;
  if (y == 10000) y = (areaH - h) / 2;
  DrawWindow(dst, x, y, w, h);
  DrawString(dst, x + margin, y, text);
}

void Font::DrawStringInWindowF(DDSURFACEDATA* dst, int x, int y, int w, int h, const char* format, ...) {
  char buffer[512];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, ap);
  va_end(ap);
  if (n < 0) return;
  // As in DrawStringF, but with room for 511 bytes.
  if (n >= static_cast<int>(sizeof(buffer))) TrimSplitCharacter(buffer);
  DrawStringInWindow(dst, x, y, w, h, buffer, 0);
}

namespace {
void RebuildRegisteredFontAtlases() {
  for (Font* f : FontRegistry) f->RebuildAtlases();
}

// Builds the colour in the byte order that the plotting code expects for the current back end. An
// index outside 0 to 255 takes the nearest palette entry.
DWORD FontColour(int index) {
  const PALETTEENTRY& e = BasePalette[std::clamp(index, 0, 255)];
  if (DDTextured()) return 0xFF000000u | (static_cast<DWORD>(e.peRed) << 16) | (static_cast<DWORD>(e.peGreen) << 8) | e.peBlue;
  int r = e.peRed, g = e.peGreen, b = e.peBlue;
  if (ScreenBpp == 16 && PixelInfo.nRedMax > 0 && PixelInfo.nGreenMax > 0 && PixelInfo.nBlueMax > 0) {
    // The 16-bit software palette holds channels at pixel width.
    r = r * 255 / PixelInfo.nRedMax;
    g = g * 255 / PixelInfo.nGreenMax;
    b = b * 255 / PixelInfo.nBlueMax;
  }
  return static_cast<DWORD>(std::min(r, 255)) | (static_cast<DWORD>(std::min(g, 255)) << 8) |
         (static_cast<DWORD>(std::min(b, 255)) << 16);
}

// The atlas is assigned even when this returns false, so the caller has to call DeleteAtlases
// after a failure. No columns or rows, as with a cell larger than the atlas limit, counts as
// failure.
bool MakeAtlas(FontGlyphAtlas*& atlas, int kind, int cellW, int cellH, int columns, int rows) {
  atlas = new FontGlyphAtlas();
  atlas->nKind = kind;
  atlas->nCellWidth = cellW;
  atlas->nCellHeight = cellH;
  atlas->nColumns = columns;
  atlas->nRows = rows;
  atlas->nCapacity = columns * rows;
  return columns > 0 && rows > 0 &&
         DDCreateSurface(&atlas->surface, columns * cellW, rows * cellH, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
}
}  // namespace

// The surface is a member of the atlas, so it is released before the atlas is deleted. The
// pointers become null, which makes a second call harmless and turns the atlas path of DrawLines
// off.
void Font::DeleteAtlases() {
  for (FontGlyphAtlas** a : {&m_lpFastFont_Half, &m_lpFastFont_FullAdd}) {
    if (*a) {
      DDReleaseSurface(&(*a)->surface);
      delete *a;
      *a = nullptr;
    }
  }
}

bool Font::Create(const char* face, int fontWidth, int fontHeight, int pitch, int lineHeight, int colorIndex,
                  DDSURFACEDATA* windowImage, int border, int borderColor, DDSURFACEDATA* symbolSheet,
                  int atlasOption) {
  m_strFaceName = face ? face : "";
  m_nFontWidth = fontWidth;
  m_nFontHeight = fontHeight;
  m_nPitch = pitch;
  m_nLineHeight = lineHeight;
  m_nColorIndex = colorIndex;
  m_dwColor = FontColour(colorIndex);
  m_lpWindow = windowImage;
  m_nBorder = border;
  m_nBorderColor = borderColor;
  m_lpSymbol = symbolSheet;
  m_bSymbol = symbolSheet ? 1 : 0;
  m_nAtlasOption = atlasOption;
  m_lpFace = platform::FontFace::Open(platform::FindFontFile(m_strFaceName), fontHeight, fontWidth);
  if (!m_lpFace) TraceF("CreateFont Err %s", m_strFaceName.c_str());  // text then draws as nothing
  // Work is created only while it has no width, so calling Create again keeps the existing one.
  if (Work.nWidth == 0 &&
      !DDCreateSurface(&Work, DDScreenWidth, DDScreenHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
    TraceLine("DDCreateSurface Font::Work");
    RequestClose();
    return false;
  }
  m_nId = DDActiveBackEnd().NextFontId();
  // Create may run more than once on a font; the search keeps it from being registered, and
  // rebuilt, twice.
  if (std::find(FontRegistry.begin(), FontRegistry.end(), this) == FontRegistry.end()) FontRegistry.push_back(this);
  DDRebuildFontAtlases = &RebuildRegisteredFontAtlases;

  // Old atlases go before the option is tested, since their cells were made for the previous face,
  // pitch and colour.
  DeleteAtlases();
  if (atlasOption == 0) return true;
  // The atlas cell is pitch by line height, and both are divisors below, so a font without them
  // does without atlases and still counts as created.
  if (pitch == 0 || lineHeight == 0) {
    TraceLine("※フォントクラスで文字間が未設定！");
    return true;
  }
  // 16 x 16 cells give each byte value a cell of its own.
  if (!MakeAtlas(m_lpFastFont_Half, 0, pitch, lineHeight, 16, 16)) {
    TraceLine("m_lpFastFont_Half Err");
    DeleteAtlases();
    RequestClose();
    return false;
  }
  // As many cells as fit, up to a limit: for textures a pitch of 24 would fit 42 columns and is
  // held to 32, while a pitch of 40 gives 25.
  const int columns = DDTextured() ? std::min(1024 / pitch, 32) : std::min(DDScreenWidth / pitch, 32);
  const int rows = DDTextured() ? std::min(1024 / lineHeight, 32) : std::min(DDScreenHeight / lineHeight, 30);
  if (!MakeAtlas(m_lpFastFont_FullAdd, 1, pitch, lineHeight, columns, rows)) {
    TraceLine("m_lpFastFont_FullAdd Err");
    DeleteAtlases();
    RequestClose();
    return false;
  }
  RenderHalfAtlas();
  RenderFullAtlas(false);
  return true;
}

void Font::RenderHalfAtlas() {
  FontGlyphAtlas* a = m_lpFastFont_Half;
  if (!a) return;
  FillTransparent(&a->surface, 0, 0, a->surface.nWidth, a->surface.nHeight);
  // Each byte in its own cell; row 0 (control codes) stays empty. A device atlas is written
  // whole from memory, never read back.
  Canvas canvas(&a->surface, DDTextured());
  for (int c = 16; c < 256; ++c) {
    if (c == ' ') continue;
    // The low four bits choose the column and the high four the row: 'A' (65) goes to column 1,
    // row 4, which for cells of 12 x 24 is (12, 96).
    DrawChar(canvas, (c % 16) * a->nCellWidth, (c / 16) * a->nCellHeight, static_cast<BYTE>(c), 0);
  }
  canvas.Release();
}

// On the first rendering the glyph list is filled from the seed text. On a rebuild the list is
// kept, including characters added while drawing, and each is plotted again into the cell it
// already had.
void Font::RenderFullAtlas(bool rebuild) {
  FontGlyphAtlas* a = m_lpFastFont_FullAdd;
  if (!a) return;
  if (!rebuild) {
    const auto* s = reinterpret_cast<const BYTE*>(FontAtlasSeed);
    // The seed is read as byte pairs until it ends or the atlas is full; repeated characters are
    // added once.
    for (std::size_t i = 0; s[i] && s[i + 1] && a->nCount < a->nCapacity; i += 2)
      if (!a->Find(s[i], s[i + 1])) a->AddGlyph(s[i], s[i + 1]);
  }
  FillTransparent(&a->surface, 0, 0, a->surface.nWidth, a->surface.nHeight);
  Canvas canvas(&a->surface, DDTextured());
  for (const FontGlyph& g : a->glyphs) DrawChar(canvas, g.x, g.y, g.lead, g.trail);
  canvas.Release();
}

void Font::RenderFullGlyph(const FontGlyph& g) {
  if (!m_lpFastFont_FullAdd) return;
  // Not an upload canvas: that one starts from a cleared copy and would wipe the other glyphs in
  // the atlas. The lock ends when the canvas goes out of scope.
  Canvas canvas(&m_lpFastFont_FullAdd->surface);
  DrawChar(canvas, g.x, g.y, g.lead, g.trail);
}

// Textured atlases are drawn again only if marked lost, and the mark is removed afterwards. In
// software both are redrawn on every call. Work needs no redrawing, as DrawString clears the part
// it uses each time.
void Font::RebuildAtlases() {
  auto restore = [](DDSURFACEDATA& sd) {
    if (sd.lpDDS && sd.lpDDS->lpSurface) sd.lpDDS->lpSurface->lost = false;
  };
  if (DDTextured()) {
    if (m_lpFastFont_Half && m_lpFastFont_Half->surface.bLost) {
      RenderHalfAtlas();
      m_lpFastFont_Half->surface.bLost = 0;
    }
    if (m_lpFastFont_FullAdd && m_lpFastFont_FullAdd->surface.bLost) {
      RenderFullAtlas(true);
      m_lpFastFont_FullAdd->surface.bLost = 0;
    }
    return;
  }
  restore(Work);
  if (m_lpFastFont_Half) {
    restore(m_lpFastFont_Half->surface);
    RenderHalfAtlas();
  }
  if (m_lpFastFont_FullAdd) {
    restore(m_lpFastFont_FullAdd->surface);
    RenderFullAtlas(true);
  }
}

// Returns a surface at least this large, reusing the current one when it fits. It only grows, and
// in steps of 64 by 16, so that slightly longer texts do not force a new texture each time: a
// first request for 130 x 20 creates 192 x 32.
DDSURFACEDATA* Font::Scratch(int width, int height) {
  if (m_Scratch.nWidth >= width && m_Scratch.nHeight >= height) return &m_Scratch;
  const int w = (std::max(width, m_Scratch.nWidth) + 63) / 64 * 64;
  const int h = (std::max(height, m_Scratch.nHeight) + 15) / 16 * 16;
  DDReleaseSurface(&m_Scratch);
  ClearSurfaceData(&m_Scratch);
  if (DDCreateSurface(&m_Scratch, w, h, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)) return &m_Scratch;
  ClearSurfaceData(&m_Scratch);
  // The caller must expect null; DrawString then plots into the destination itself.
  return nullptr;
}

void Font::Release() {
  DDReleaseSurface(&m_Scratch);
  ClearSurfaceData(&m_Scratch);
  DeleteAtlases();
  DDReleaseSurface(&Work);
  ClearSurfaceData(&Work);
  m_lpFace.reset();
  // Once off the list, the font is no longer reached by RebuildRegisteredFontAtlases, which calls
  // through plain pointers.
  FontRegistry.remove(this);
}
