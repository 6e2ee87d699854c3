/*
 * Opens a font through FreeType at a given cell height and serves glyph images for CP932
 * characters. Each character goes from CP932 bytes to a Unicode code point to a glyph index, and
 * the rendered coverage is cached per character and smoothing mode. TextWidth splits text into the
 * same one- and two-byte characters and adds their advances.
 */
#include "platform/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <unordered_map>

#include "platform/encoding.h"

namespace platform {

// A trail of 0 marks a single-byte character. Returns 0 when there is no such character, which
// Glyph then treats as missing.
std::uint32_t Cp932CharToCodePoint(std::uint8_t lead, std::uint8_t trail) {
  std::string bytes(1, static_cast<char>(lead));
  if (trail != 0) {
    if (!IsCp932LeadByte(lead) || !IsCp932TrailByte(trail)) return 0;
    bytes.push_back(static_cast<char>(trail));
  } else if (lead < 0x80) {
    return lead;  // CP932 keeps ASCII, 0x5C and 0x7E included
  } else if (IsCp932LeadByte(lead)) {
    return 0;  // a lead byte alone is no character
  }
  // The UTF-8 result is decoded by hand below: 0xB1 becomes EF BD B1, which yields U+FF71. Any
  // other length leaves cp at 0.
  const std::string utf8 = Cp932ToUtf8(bytes);
  const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
  std::uint32_t cp = 0;
  if (utf8.size() == 1 && u[0] < 0x80) cp = u[0];
  else if (utf8.size() == 2 && (u[0] & 0xE0) == 0xC0) cp = ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
  else if (utf8.size() == 3 && (u[0] & 0xF0) == 0xE0)
    cp = ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
  else if (utf8.size() == 4 && (u[0] & 0xF8) == 0xF0)
    cp = ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
  return cp == 0xFFFD ? 0 : cp;
}

struct FontFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::unordered_map<std::uint32_t, GlyphImage> glyphs;  // key: bytes << 1 | antialias
  // The face belongs to the library, so it must go first. Early returns in Open rely on this
  // cleanup.
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Defined here because destroying impl_ needs the complete Impl type.
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(const std::string& file, int height, int width) {
  if (file.empty() || height <= 0) return nullptr;
  std::unique_ptr<FontFace> self(new FontFace());
  self->impl_ = std::make_unique<Impl>();
  Impl& im = *self->impl_;
  if (FT_Init_FreeType(&im.library) != 0) return nullptr;
  if (FT_New_Face(im.library, file.c_str(), 0, &im.face) != 0) {
    im.face = nullptr;
    return nullptr;
  }
  FT_Face f = im.face;
  // The cell height is ascent + descent of the face's Windows metrics, so the em is smaller.
  int winAscent = f->ascender, winDescent = -f->descender;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      winAscent = os2->usWinAscent;
      winDescent = os2->usWinDescent;
    }
  }
  const int units = winAscent + winDescent > 0 ? winAscent + winDescent : f->units_per_EM;
  if (FT_IS_SCALABLE(f)) {
    // Sizes are in 1/64 pixel. With height 16, 2048 units per em and ascent + descent of 2560, the
    // em is 16 * 2048 / 2560 = 12.8 pixels, or 819.
    const FT_F26Dot6 emY = static_cast<FT_F26Dot6>(std::lround(height * 64.0 * f->units_per_EM / units));
    // width is taken as half an em, so 8 asks for an em 16 pixels wide; 0 lets FreeType use the
    // height for both.
    const FT_F26Dot6 emX = width > 0 ? static_cast<FT_F26Dot6>(width) * 2 * 64 : 0;
    if (FT_Set_Char_Size(f, emX, emY, 72, 72) != 0) return nullptr;
  } else if (f->num_fixed_sizes > 0) {
    FT_Select_Size(f, 0);
  }
  self->file_ = file;
  self->cellHeight_ = height;
  self->ascent_ = static_cast<int>(std::lround(static_cast<double>(height) * winAscent / units));
  return self;
}

const GlyphImage& FontFace::Glyph(std::uint8_t lead, std::uint8_t trail, bool antialias) {
  // Bytes 0x82 0xA0 with smoothing give 0x82A0 * 2 + 1 = 0x10541.
  const std::uint32_t key = ((static_cast<std::uint32_t>(lead) << 8 | trail) << 1) | (antialias ? 1u : 0u);
  auto found = impl_->glyphs.find(key);
  if (found != impl_->glyphs.end()) return found->second;
  // Stored before rendering, so failures are cached too. References to unordered_map elements
  // survive later insertions, so returned images stay valid while the face lives.
  GlyphImage& g = impl_->glyphs[key];
  FT_Face f = impl_->face;
  const std::uint32_t cp = Cp932CharToCodePoint(lead, trail);
  if (trail == 0 && cp != 0 && cp < 0x20) {
    g.advance = 0;  // control codes draw and advance nothing
    return g;
  }
  FT_UInt index = cp != 0 ? FT_Get_Char_Index(f, cp) : 0;
  g.missing = index == 0;
  const FT_Int32 flags = FT_LOAD_RENDER | (antialias ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
  if (FT_Load_Glyph(f, index, flags) != 0) {
    g.missing = true;
    // Falls back to glyph 0, the font's own missing-character picture.
    if (index == 0 || FT_Load_Glyph(f, 0, flags) != 0) return g;
  }
  FT_GlyphSlot slot = f->glyph;
  // Rounds 1/64 pixels to the nearest whole: 550 (8.59) becomes 9.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  const FT_Bitmap& bm = slot->bitmap;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  // Turns height above the baseline into distance from the cell's top: ascent 12 and bitmap_top 9
  // give 3.
  g.top = ascent_ - slot->bitmap_top;
  g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y) {
    // Rows are pitch bytes apart, which can exceed the width because of padding.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < g.width; ++x) {
      std::uint8_t c = 0;
      // One bit per pixel, leftmost highest: x = 10 is byte 1, mask 0x20.
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) c = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) c = bm.num_grays == 256 ? row[x] : static_cast<std::uint8_t>(row[x] * 255 / (bm.num_grays - 1));
      // Without smoothing coverage must be 0 or 255, even if the font delivers a grey bitmap.
      if (!antialias && c < 128) c = 0;
      else if (!antialias) c = 255;
      g.coverage[static_cast<std::size_t>(y) * g.width + x] = c;
    }
  }
  if (g.missing && g.width == 0) {
    // A face without a drawn missing glyph still shows a hollow box.
    g.width = g.advance > 2 ? g.advance - 2 : 1;
    g.height = cellHeight_ > 2 ? cellHeight_ - 2 : 1;
    g.left = 1;
    g.top = 1;
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (y == 0 || x == 0 || y == g.height - 1 || x == g.width - 1) g.coverage[static_cast<std::size_t>(y) * g.width + x] = 255;
  }
  return g;
}

int FontFace::TextWidth(const char* text, std::size_t length) {
  int width = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    // The length test keeps the look-ahead inside the text. A lead byte without a valid trail is
    // measured alone, and the byte after it is then judged afresh.
    if (IsCp932LeadByte(b) && i + 1 < length && IsCp932TrailByte(static_cast<std::uint8_t>(text[i + 1]))) {
      width += Advance(b, static_cast<std::uint8_t>(text[i + 1]));
      ++i;
    } else {
      width += Advance(b, 0);
    }
  }
  return width;
}

}  // namespace platform
