// Scalable font faces for game text: finding a face by its project name, glyph metrics and
// rasterising. The only place above which nothing sees FreeType or fontconfig.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One rasterised character. Coverage is 0..255 per pixel (0 or 255 when monochrome).
struct GlyphImage {
  int width = 0, height = 0;
  int left = 0;      // from the pen position to the first column
  int top = 0;       // from the top of the character cell to the first row
  int advance = 0;   // pen advance in pixels
  bool missing = false;  // the face has no glyph: this is its missing-glyph box
  std::vector<std::uint8_t> coverage;
};

// The font file that stands for a face name of the project (CP932 text). Known Windows
// Japanese names go through the alias table; the rest, and names that find nothing, take the
// best Japanese match. Empty when the machine has no usable font at all.
std::string FindFontFile(const std::string& faceNameCp932);

// Unicode code point of one CP932 character (trail 0 for a single byte); 0 when the bytes
// do not form a character.
std::uint32_t Cp932CharToCodePoint(std::uint8_t lead, std::uint8_t trail);

// A Shift-JIS lead byte and a valid trail byte.
inline bool IsCp932LeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool IsCp932TrailByte(std::uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

class FontFace {
 public:
  // height is the character cell height in pixels (ascent + descent, as the old system font
  // layer counts it); width 0 keeps the face's own proportion, else it is the width of a
  // half-width character.
  static std::unique_ptr<FontFace> Open(const std::string& file, int height, int width);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int CellHeight() const { return cellHeight_; }
  int Ascent() const { return ascent_; }
  const std::string& File() const { return file_; }

  // The glyph of one CP932 character (1 or 2 bytes); cached per character and mode.
  const GlyphImage& Glyph(std::uint8_t lead, std::uint8_t trail, bool antialias);
  // Advance of one CP932 character.
  int Advance(std::uint8_t lead, std::uint8_t trail) { return Glyph(lead, trail, false).advance; }
  // Width (sum of advances) of a CP932 text without line feeds.
  int TextWidth(const char* text, std::size_t length);

 private:
  FontFace() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string file_;
  int cellHeight_ = 0, ascent_ = 0;
};

}  // namespace platform
