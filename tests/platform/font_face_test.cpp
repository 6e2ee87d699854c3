// Face lookup, CP932 characters and glyph rasterising, pinned to the IPA faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/font_face.h"

namespace {
// The metrics below are exact pixel values of this one face, so the tests need it installed at
// this path.
const std::string kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
}

TEST(FindFontFile, WindowsJapaneseNamesGoToTheIpaFaces) {
  struct Case {
    const char* face;
    const char* file;
  };
  const Case cases[] = {
      {"ＭＳ ゴシック", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"},
      {"ＭＳ Ｐゴシック", "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"},
      {"ＭＳ 明朝", "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"},
      {"ＭＳ Ｐ明朝", "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::FindFontFile(c.face), c.file) << c.face;
}

TEST(FindFontFile, UnknownAndLatinNamesTakeAFaceWithJapanese) {
  for (const char* face : {"Arial", "Wingdings", "", "no such face at all"}) {
    const std::string file = platform::FindFontFile(face);
    ASSERT_FALSE(file.empty()) << face;
    auto f = platform::FontFace::Open(file, 16, 0);
    ASSERT_TRUE(f) << file;
    // A name that matches nothing must still lead to a face that has あ, not merely to some file
    // that opens.
    EXPECT_FALSE(f->Glyph(0x82, 0xA0, false).missing) << face << " -> " << file << " lacks あ";
  }
}

TEST(Cp932CharToCodePoint, SingleAndDoubleByteCharacters) {
  struct Case {
    std::uint8_t lead, trail;
    std::uint32_t cp;
  };
  // A trail of 0 marks a single-byte character, and a result of 0 means there is none. Half-width
  // katakana map by offset: 0xB1 is 0x10 past 0xA1, giving 0xFF61 + 0x10 = 0xFF71. The last three
  // are a lead byte with trails that code page 932 does not allow: 0x7F, 0x20 and nothing.
  const Case cases[] = {
      {'A', 0, 'A'},          {0x5C, 0, 0x5C},        {0x7E, 0, 0x7E},     {0xB1, 0, 0xFF71},
      {0x82, 0xA0, 0x3042},   {0x83, 0x5C, 0x30BD},   {0x95, 0x5C, 0x8868}, {0x81, 0x40, 0x3000},
      {0x82, 0x4F, 0xFF10},   {0x81, 0x7F, 0},        {0x82, 0x20, 0},      {0x82, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::Cp932CharToCodePoint(c.lead, c.trail), c.cp) << std::hex << int(c.lead) << " " << int(c.trail);
}

TEST(FontFace, CellHeightAscentAndAdvancesOfIpaGothic) {
  struct Case {
    int height;
    int ascent, half, full;
  };
  // The cell height is ascent + descent, as the project's font heights mean it.
  const Case cases[] = {{16, 13, 8, 15}, {9, 7, 4, 8}, {30, 25, 14, 28}};
  // The full width is less than the cell height because the height covers ascent and descent.
  // Widths are whole pixels, so two halves need not make a full: 8 + 8 against 15 at height 16.
  for (const Case& c : cases) {
    auto f = platform::FontFace::Open(kGothic, c.height, 0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CellHeight(), c.height);
    EXPECT_EQ(f->Ascent(), c.ascent) << c.height;
    EXPECT_EQ(f->Advance('A', 0), c.half) << c.height;
    EXPECT_EQ(f->Advance(0x82, 0xA0), c.full) << c.height;
    // The literal is split because \xA0B would be read as a single escape. The 4 counts bytes, not
    // characters; at height 16 the width is 8 + 15 + 8 = 31.
    EXPECT_EQ(f->TextWidth("A\x82\xA0" "B", 4), 2 * c.half + c.full);
  }
  EXPECT_FALSE(platform::FontFace::Open("/no/such/font.ttf", 16, 0));
  EXPECT_FALSE(platform::FontFace::Open(kGothic, 0, 0));
}

TEST(FontFace, MonochromeAndAntialiasedGlyphsStayInTheirCell) {
  auto f = platform::FontFace::Open(kGothic, 16, 0);
  ASSERT_TRUE(f);
  for (const char* ch : {"A", "g", "\x82\xA0", "\x83\x5C", "\x95\x5C", "\x81\x79"}) {
    const auto lead = static_cast<std::uint8_t>(ch[0]);
    // For a one-byte string this reads the terminating zero, which is just the trail that marks a
    // single-byte character.
    const auto trail = static_cast<std::uint8_t>(ch[1]);
    const platform::GlyphImage& mono = f->Glyph(lead, trail, false);
    ASSERT_GT(mono.width * mono.height, 0) << ch;
    // Monochrome glyphs use one byte per pixel as well, but only the two extremes.
    EXPECT_TRUE(std::all_of(mono.coverage.begin(), mono.coverage.end(), [](std::uint8_t c) { return c == 0 || c == 255; }));
    EXPECT_GE(mono.top, 0) << ch;
    EXPECT_LE(mono.top + mono.height, 16) << ch;
    // Allows the ink to reach one pixel past the advance.
    EXPECT_LE(mono.left + mono.width, mono.advance + 1) << ch;
    const platform::GlyphImage& aa = f->Glyph(lead, trail, true);
    EXPECT_TRUE(std::any_of(aa.coverage.begin(), aa.coverage.end(), [](std::uint8_t c) { return c > 0 && c < 255; }))
        << ch << ": antialiased edges";
  }
  EXPECT_NE(f->Glyph(0x83, 0x5C, false).coverage, f->Glyph(0x83, 0x5B, false).coverage) << "ソ is not ゼ";
}

TEST(FontFace, MissingCharactersDrawTheMissingGlyphBox) {
  auto f = platform::FontFace::Open(kGothic, 16, 0);
  ASSERT_TRUE(f);
  // A user-defined character (private use area) and a lead byte with a broken trail.
  for (auto [lead, trail] : {std::pair<int, int>{0xF0, 0x40}, {0x81, 0x7F}}) {
    // Neither pair has a glyph in the face, yet both must draw something and move the pen, so the
    // rest of the line keeps its place.
    const platform::GlyphImage& g = f->Glyph(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail), false);
    EXPECT_TRUE(g.missing);
    EXPECT_GT(g.advance, 0);
    EXPECT_TRUE(std::any_of(g.coverage.begin(), g.coverage.end(), [](std::uint8_t c) { return c != 0; }));
  }
  EXPECT_FALSE(f->Glyph('A', 0, false).missing);
  // A control character is not treated as missing ink: it has no box, no coverage and no width.
  const platform::GlyphImage& control = f->Glyph('\n', 0, false);
  EXPECT_EQ(control.advance, 0);
  EXPECT_TRUE(control.coverage.empty());
}
