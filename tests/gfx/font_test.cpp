// Fonts of the layer on both back ends, with the IPA Gothic face the alias table picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/font.h"
#include "platform/encoding.h"
#include "runtime/report_log.h"
#include "gfx_fixture.h"

namespace {

using gfxtest::LayerSession;
using gfxtest::ReadRgb;

// Text literals have to reach the layer as CP932 bytes: the tests below count あ as two bytes and
// expect lead 0x82 and trail 0x4F for "０".
constexpr const char* kGothicFace = "ＭＳ ゴシック";

struct Backend {
  const char* name;
  bool gl;
  int bpp;
};
// The order matters, because tests pick kBackends[0] for 32-bit software and kBackends[3] for
// 32-bit OpenGL by position.
const Backend kBackends[] = {{"software32", false, 32}, {"software16", false, 16}, {"software8", false, 8},
                             {"opengl32", true, 32}, {"opengl16", true, 16}};

// A started layer with a white text colour (241) and a blue border colour (240).
class FontLayer {
 public:
  explicit FontLayer(const Backend& b) : layer_(b.gl, b.bpp) {
    if (!layer_.Started()) return;
    // The key and the palette are globals, written only after layer_ has started and not restored
    // here. Tests that want another text colour must set entry 241 after constructing this object.
    DDKeyPixel = b.gl ? 0 : b.bpp == 8 ? 0 : b.bpp == 16 ? 0xF81Fu : 0xFF00FFu;
    const bool narrow = !b.gl && b.bpp == 16;  // that palette holds channels at pixel width
    BasePalette[241] = narrow ? PALETTEENTRY{31, 63, 31, 0} : PALETTEENTRY{255, 255, 255, 255};
    BasePalette[240] = narrow ? PALETTEENTRY{0, 0, 31, 0} : PALETTEENTRY{0, 0, 255, 255};
    BasePalette[16] = PALETTEENTRY{0, 0, 0, 255};
  }
  bool Started() const { return layer_.Started(); }
  // Palette entry 16 was set to black above. Lit counts nonzero pixels, so it depends on this
  // background.
  void Clear() { DDFillRect(&BackBuffer, 0, 0, 640, 480, 16); }

 private:
  LayerSession layer_;
};

// A font on its own, released at the end of the test.
struct TestFont {
  // Declare a TestFont after the FontLayer it draws with: locals are destroyed in reverse order,
  // so Release then runs while the layer still exists. An atlas option of 2 asks for glyph
  // atlases, 0 for direct drawing.
  Font f;
  TestFont(int height, int pitch, int line, int atlas, DDSURFACEDATA* window = nullptr, DDSURFACEDATA* symbols = nullptr) {
    ok = f.Create(kGothicFace, 0, height, pitch, line, 241, window, 1, 240, symbols, atlas);
  }
  ~TestFont() { f.Release(); }
  bool ok;
};

// Assumes rows of 640 pixels and does no clipping, so it suits only back buffer readings with a
// rectangle inside the screen.
std::vector<std::uint32_t> Region(const std::vector<std::uint32_t>& px, int x, int y, int w, int h) {
  std::vector<std::uint32_t> out;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) out.push_back(px[static_cast<size_t>(j) * 640 + i]);
  return out;
}
int Lit(const std::vector<std::uint32_t>& px) {
  int n = 0;
  for (auto p : px) n += p != 0;
  return n;
}
// Compares the three colour bytes and ignores the top one. It stops at the end of the shorter
// vector, so a difference in size goes unnoticed.
int MaxChannelDiff(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int s = 0; s < 24; s += 8)
      worst = std::max(worst, std::abs(static_cast<int>((a[i] >> s) & 255) - static_cast<int>((b[i] >> s) & 255)));
  return worst;
}

}  // namespace

// Needs the font installed at exactly this path; the tests that compare drawn text rely on the
// same face.
TEST(FontText, FaceOfTheProjectNameIsIpaGothic) {
  EXPECT_EQ(platform::FindFontFile(kGothicFace), "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
}

TEST(FontText, MeasureCountsCharactersOfEitherWidthAsOnePitch) {
  Font f;  // measuring needs no device
  f.m_nPitch = 10;
  f.m_nLineHeight = 12;
  // The longest line counts: 5 characters x 10 = 50 wide, 2 lines x 12 = 24 high. In the second
  // text the empty middle line still takes its height, 3 x 12 = 36, and double-byte characters
  // count once.
  const TextSize a = f.MeasureFontText("abcde\nfgh");
  EXPECT_EQ(a.width, 50);
  EXPECT_EQ(a.height, 24);
  const TextSize b = f.MeasureFontText("あいA\n\nソ表");
  EXPECT_EQ(b.width, 30);
  EXPECT_EQ(b.height, 36);
}

TEST(FontText, AtlasCellsAndCapacityPerBackEnd) {
  struct Case {
    Backend b;
    int pitch, line, columns, rows;
  };
  // The expected counts match cells fitted into 640 x 480 for software, 640 / 30 = 21 and 480 / 32
  // = 15, and into 1024 x 1024 for OpenGL, 1024 / 48 = 21 and 1024 / 40 = 25. Smaller cells stop
  // at 32 columns and at 30 or 32 rows.
  const Case cases[] = {{kBackends[0], 16, 16, 32, 30}, {kBackends[0], 10, 10, 32, 30}, {kBackends[0], 30, 32, 21, 15},
                        {kBackends[3], 16, 16, 32, 32}, {kBackends[3], 10, 10, 32, 32}, {kBackends[3], 48, 40, 21, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.b.name) + " pitch " + std::to_string(c.pitch));
    FontLayer layer(c.b);
    ASSERT_TRUE(layer.Started());
    TestFont t(16, c.pitch, c.line, 2);
    ASSERT_TRUE(t.ok);
    FontGlyphAtlas* half = t.f.m_lpFastFont_Half;
    FontGlyphAtlas* full = t.f.m_lpFastFont_FullAdd;
    ASSERT_TRUE(half && full);
    EXPECT_EQ(half->nColumns, 16);
    EXPECT_EQ(half->nRows, 16);
    EXPECT_EQ(half->surface.nWidth, 16 * c.pitch);
    EXPECT_EQ(half->surface.nHeight, 16 * c.line);
    EXPECT_EQ(full->nColumns, c.columns);
    EXPECT_EQ(full->nRows, c.rows);
    EXPECT_EQ(full->nCapacity, c.columns * c.rows);
    EXPECT_EQ(full->surface.nWidth, c.columns * c.pitch);
    EXPECT_EQ(full->nCount, std::min(256, full->nCapacity)) << "seeded";
    // Glyph i sits in column i mod columns, row i / columns.
    const FontGlyph& g = full->glyphs[static_cast<size_t>(full->nCount - 1)];
    EXPECT_EQ(g.x, (g.index % c.columns) * c.pitch);
    EXPECT_EQ(g.y, (g.index / c.columns) * c.line);
    EXPECT_EQ(full->glyphs[0].lead, 0x82);  // "０"
    EXPECT_EQ(full->glyphs[0].trail, 0x4F);
  }
}

TEST(FontText, ThroughTheAtlasEqualsDrawnDirectly) {
  // Half- and full-width, a seed character, ones whose trail byte is 0x5C, one that is new.
  const char* text = "Ab1 あソ表\\x\n漢字ﾃｽﾄ　!";
  for (const Backend& b : kBackends) {
    SCOPED_TRACE(b.name);
    FontLayer layer(b);
    ASSERT_TRUE(layer.Started());
    TestFont atlas(16, 16, 16, 2), direct(16, 16, 16, 0);
    ASSERT_TRUE(atlas.ok && direct.ok);
    ASSERT_EQ(direct.f.m_lpFastFont_Half, nullptr);
    // Taken after creation, so the seeded glyphs are already counted and only the characters added
    // by drawing make a difference.
    const int before = atlas.f.m_lpFastFont_FullAdd->nCount;
    layer.Clear();
    atlas.f.DrawString(&BackBuffer, 20, 30, text);
    const auto viaAtlas = ReadRgb(&BackBuffer);
    EXPECT_EQ(atlas.f.m_lpFastFont_FullAdd->nCount, before + 3) << "表, 漢 and 字 were added";
    layer.Clear();
    direct.f.DrawString(&BackBuffer, 20, 30, text);
    const auto viaDirect = ReadRgb(&BackBuffer);
    // Guards the comparison that follows: two blank screens would also be equal. OpenGL may then
    // differ by one step per channel, while software has to match exactly.
    EXPECT_GT(Lit(viaDirect), 200);
    if (b.gl)
      EXPECT_LE(MaxChannelDiff(viaAtlas, viaDirect), 1);
    else
      EXPECT_EQ(viaAtlas, viaDirect);
    // Drawn again, the added glyphs come from the atlas.
    layer.Clear();
    atlas.f.DrawString(&BackBuffer, 20, 30, text);
    EXPECT_EQ(atlas.f.m_lpFastFont_FullAdd->nCount, before + 3);
    EXPECT_EQ(ReadRgb(&BackBuffer), viaAtlas);
  }
}

TEST(FontText, EachCharacterTakesOnePitchAndDoubleByteIsOneGlyph) {
  for (const Backend& b : {kBackends[0], kBackends[3]}) {
    SCOPED_TRACE(b.name);
    FontLayer layer(b);
    ASSERT_TRUE(layer.Started());
    TestFont t(16, 16, 16, 2);
    ASSERT_TRUE(t.ok);
    layer.Clear();
    t.f.DrawString(&BackBuffer, 0, 0, "Aソ表B");
    const auto whole = ReadRgb(&BackBuffer);
    layer.Clear();
    t.f.DrawString(&BackBuffer, 0, 0, "A");
    t.f.DrawString(&BackBuffer, 16, 0, "ソ");
    t.f.DrawString(&BackBuffer, 32, 0, "表");
    t.f.DrawString(&BackBuffer, 48, 0, "B");
    // The region is 80 wide for four cells of 16, so it also shows that nothing spills into a
    // fifth.
    EXPECT_EQ(Region(ReadRgb(&BackBuffer), 0, 0, 80, 16), Region(whole, 0, 0, 80, 16));
    // 0x83 0x5C is ソ, not a lead byte followed by a backslash.
    layer.Clear();
    t.f.DrawString(&BackBuffer, 0, 0, "ソ");
    const auto so = ReadRgb(&BackBuffer);
    layer.Clear();
    t.f.DrawString(&BackBuffer, 16, 0, "\\");
    const auto backslash = Region(ReadRgb(&BackBuffer), 16, 0, 16, 16);
    EXPECT_EQ(Lit(Region(so, 16, 0, 16, 16)), 0) << "nothing in the next cell";
    // The backslash does leave pixels in this cell when drawn, so the empty cell above proves that
    // the trail byte was not drawn as a character.
    EXPECT_GT(Lit(backslash), 0);
    // The full-width space advances and draws nothing.
    layer.Clear();
    t.f.DrawString(&BackBuffer, 0, 0, "　A");
    const auto ideographic = ReadRgb(&BackBuffer);
    layer.Clear();
    t.f.DrawString(&BackBuffer, 0, 0, " A");
    EXPECT_EQ(ReadRgb(&BackBuffer), ideographic);
  }
}

TEST(FontText, SingleByteGlyphGlyphsComeFromTheirHalfAtlasCell) {
  FontLayer layer(kBackends[0]);
  ASSERT_TRUE(layer.Started());
  TestFont t(16, 16, 16, 2);
  ASSERT_TRUE(t.ok);
  layer.Clear();
  t.f.DrawString(&BackBuffer, 40, 40, "\xB1");  // ｱ
  const auto drawn = Region(ReadRgb(&BackBuffer), 40, 40, 16, 16);
  ASSERT_GT(Lit(drawn), 0);
  layer.Clear();
  // The half-width atlas is a 16 x 16 grid indexed by character code: 0xB1 = 177 = 11 x 16 + 1.
  DDBltFast(&BackBuffer, 40, 40, 16, 16, &t.f.m_lpFastFont_Half->surface, 1 * 16, 11 * 16, 1);
  EXPECT_EQ(Region(ReadRgb(&BackBuffer), 40, 40, 16, 16), drawn) << "row 11, column 1";
}

TEST(FontText, FullAtlasDrawsDirectlyOnceFull) {
  FontLayer layer(kBackends[0]);
  ASSERT_TRUE(layer.Started());
  TestFont t(16, 200, 200, 2);  // 3 x 2 cells
  ASSERT_TRUE(t.ok);
  FontGlyphAtlas* full = t.f.m_lpFastFont_FullAdd;
  EXPECT_EQ(full->nCapacity, 6);
  // Seeding has already used the six cells, so 漢, whose bytes are 0x8A 0xBF, finds no room and
  // AddGlyph reports false. DrawString must then fall back to direct drawing and leave the count
  // alone.
  EXPECT_EQ(full->nCount, 6);
  EXPECT_FALSE(full->AddGlyph(0x8A, 0xBF));
  layer.Clear();
  t.f.DrawString(&BackBuffer, 0, 0, "漢");
  EXPECT_EQ(full->nCount, 6);
  EXPECT_GT(Lit(Region(ReadRgb(&BackBuffer), 0, 0, 32, 32)), 20) << "drawn without the atlas";
}

TEST(FontText, NoAtlasesWithoutOptionOrWithoutPitch) {
  ScopedGameFolder folder;
  SetTraceLog(1, "trace.txt");
  FontLayer layer(kBackends[0]);
  ASSERT_TRUE(layer.Started());
  TestFont third(30, 32, 32, 0);
  EXPECT_EQ(third.f.m_lpFastFont_Half, nullptr);
  EXPECT_EQ(third.f.m_lpFastFont_FullAdd, nullptr);
  // A pitch of 0 gives no fixed cell width to lay an atlas out with. Creation still succeeds, but
  // without atlases and with a line in the trace log, which is why logging is on around this call.
  TestFont proportional(16, 0, 16, 2);
  SetTraceLog(0, nullptr);
  EXPECT_TRUE(proportional.ok);
  EXPECT_EQ(proportional.f.m_lpFastFont_Half, nullptr);
  EXPECT_NE(folder.ReadFile("trace.txt").find(Cp932ToUtf8("※フォントクラスで文字間が未設定！")), std::string::npos);
  layer.Clear();
  proportional.f.DrawString(&BackBuffer, 0, 0, "Hi");
  EXPECT_GT(Lit(ReadRgb(&BackBuffer)), 10) << "drawn directly";
}

TEST(FontText, SymbolSheetReplacesLowercaseLetters) {
  FontLayer layer(kBackends[0]);
  ASSERT_TRUE(layer.Started());
  DDSURFACEDATA sheet;
  // One 16-pixel cell for each of the 26 lowercase letters. Only the first two are coloured, as
  // the text is "ab".
  ASSERT_TRUE(DDCreateSurface(&sheet, 16 * 26, 16, 1, 1, 0, 0, 0));
  DDFillRectColor(&sheet, 0, 0, 16, 16, 0x00FF0000);   // symbol 0: red
  DDFillRectColor(&sheet, 16, 0, 16, 16, 0x0000FF00);  // symbol 1: green
  for (int flag : {1, 0}) {
    TestFont t(16, 16, 16, 2, nullptr, &sheet);
    t.f.m_bSymbol = flag;
    layer.Clear();
    t.f.DrawString(&BackBuffer, 100, 50, "ab");
    const auto px = ReadRgb(&BackBuffer);
    if (flag) {
      // This pixel and the next one checked are opposite corners of the first cell, x 100 to 115
      // and y 50 to 65. A letter would not fill them, a solid symbol does.
      EXPECT_EQ(px[50 * 640 + 100], 0xFF0000u);
      EXPECT_EQ(px[65 * 640 + 115], 0xFF0000u);
      EXPECT_EQ(px[50 * 640 + 116], 0x00FF00u);
      EXPECT_EQ(px[50 * 640 + 132], 0u);
    } else {
      EXPECT_EQ(px[50 * 640 + 100], 0u);
      EXPECT_GT(Lit(Region(px, 100, 50, 32, 16)), 10) << "the letters themselves";
      const auto cells = Region(px, 100, 50, 32, 16);
      EXPECT_EQ(std::count(cells.begin(), cells.end(), 0xFF0000u), 0) << "no symbol drawn";
    }
  }
  DDReleaseSurface(&sheet);
}

TEST(FontText, WindowAroundTextTakesItsMeasuredSize) {
  FontLayer layer(kBackends[0]);
  ASSERT_TRUE(layer.Started());
  DDSURFACEDATA window;
  ASSERT_TRUE(DDCreateSurface(&window, 640, 480, 0, 1, 0, 0, 0));
  DDFillRectColor(&window, 0, 0, 640, 480, 0x00404040);
  TestFont t(16, 16, 16, 2, &window);
  layer.Clear();
  // The width is 3 x 16 for the text plus the margin of 8 once, 56 in total, so the window covers
  // columns 100 to 155 and rows 100 to 115.
  t.f.DrawStringInWindow(&BackBuffer, 100, 100, 0, 0, "ABC", 8);
  const auto px = ReadRgb(&BackBuffer);
  EXPECT_EQ(px[100 * 640 + 155], 0x404040u) << "last column of a 56-wide window";
  EXPECT_EQ(px[100 * 640 + 156], 0x0000FFu) << "the border outside it";
  EXPECT_EQ(px[99 * 640 + 120], 0x0000FFu);
  EXPECT_EQ(px[116 * 640 + 120], 0x0000FFu) << "one line high";
  EXPECT_GT(Lit(Region(px, 108, 100, 48, 16)), 0) << "the text at x + margin";
  // 10000 centres on the window picture's size.
  layer.Clear();
  t.f.DrawWindow(&BackBuffer, 10000, 10000, 100, 50);
  const auto centred = ReadRgb(&BackBuffer);
  // (640 - 100) / 2 = 270 and (480 - 50) / 2 = 215 give the top left corner; the border lies one
  // row above it.
  EXPECT_EQ(centred[215 * 640 + 270], 0x404040u);
  EXPECT_EQ(centred[214 * 640 + 270], 0x0000FFu);
  DDReleaseSurface(&window);
}

TEST(FontText, FormattedTextIsCutAtACharacterBoundary) {
  FontLayer layer(kBackends[0]);
  ASSERT_TRUE(layer.Started());
  // A pitch of 2 keeps the 128 characters that remain within 256 pixels, so the place of the cut
  // is visible on screen.
  TestFont t(9, 2, 10, 0);
  std::string pairs;
  for (int i = 0; i < 200; ++i) pairs += "あ";
  layer.Clear();
  t.f.DrawStringF(&BackBuffer, 0, 0, "AB%s", pairs.c_str());
  const auto formatted = ReadRgb(&BackBuffer);
  // 2 + 126 x 2 = 254. A 255th byte would be the lead byte of the next あ without its trail byte.
  const std::string kept = "AB" + pairs.substr(0, 252);  // 254 bytes: the split pair is dropped
  layer.Clear();
  t.f.DrawString(&BackBuffer, 0, 0, kept.c_str());
  EXPECT_EQ(ReadRgb(&BackBuffer), formatted);
  layer.Clear();
  t.f.DrawString(&BackBuffer, 0, 0, (kept + "\x82").c_str());
  EXPECT_NE(ReadRgb(&BackBuffer), formatted) << "a lone lead byte would draw a box";
}

TEST(FontText, NumberImagesHoldTheTenDigits) {
  for (const Backend& b : {kBackends[0], kBackends[3]}) {
    SCOPED_TRACE(b.name);
    FontLayer layer(b);
    ASSERT_TRUE(layer.Started());
    // Order matters: the definitions are filled in before the fonts are created from them, and the
    // number images are made with those fonts.
    InitFontDefinitions();
    BuildNumberImageFiles();
    Font fonts[3];
    ASSERT_EQ(CreateFontTable(fonts, FontDefinitions, 3), 1);
    ASSERT_EQ(CreateNumberImages(NumberImages, NumberImageFiles, 3, fonts, FontDefinitions), 1);
    EXPECT_EQ(NumberImages[1].nWidth, 160);
    EXPECT_EQ(NumberImages[1].nHeight, 16);
    EXPECT_EQ(NumberImages[2].nWidth, 320);
    EXPECT_EQ(fonts[2].m_lpFastFont_Half, nullptr);
    EXPECT_NE(fonts[1].m_nId, fonts[0].m_nId);
    layer.Clear();
    // Ten digits of 16 pixels make the 160-wide image, so the 7 starts at x = 112.
    DDBltFast(&BackBuffer, 0, 0, 16, 16, &NumberImages[1], 7 * 16, 0, 1);
    const auto fromImage = Region(ReadRgb(&BackBuffer), 0, 0, 16, 16);
    layer.Clear();
    fonts[1].DrawString(&BackBuffer, 0, 0, "7");
    const auto direct = Region(ReadRgb(&BackBuffer), 0, 0, 16, 16);
    if (b.gl) {
      // Blending into a transparent target thins the antialiased edge; the strokes stay.
      for (size_t i = 0; i < direct.size(); ++i)
        EXPECT_EQ((direct[i] & 0xFF) >= 192, (fromImage[i] & 0xFF) >= 128) << i;
    } else {
      EXPECT_EQ(direct, fromImage);
    }
    // Releasing the table must also take its three fonts out of the global registry, which may
    // hold others.
    const size_t registered = FontRegistry.size();
    ReleaseFontTable(fonts, NumberImages, 3);
    EXPECT_EQ(FontRegistry.size(), registered - 3);
    EXPECT_EQ(fonts[0].m_lpFastFont_FullAdd, nullptr);
  }
}

TEST(FontText, AtlasesComeBackAfterADeviceLoss) {
  FontLayer layer(kBackends[3]);
  ASSERT_TRUE(layer.Started());
  TestFont t(16, 16, 16, 2);
  layer.Clear();
  t.f.DrawString(&BackBuffer, 0, 0, "ＡB漢");
  const auto before = ReadRgb(&BackBuffer);
  for (FontGlyphAtlas* a : {t.f.m_lpFastFont_Half, t.f.m_lpFastFont_FullAdd}) {
    // Overwrites the glyphs with red and marks the surfaces lost. Clearing the flag alone would
    // not pass: RebuildAtlases has to draw the glyphs again, including 漢.
    DDFillRectColor(&a->surface, 0, 0, a->surface.nWidth, a->surface.nHeight, 0xFFFF0000);
    a->surface.bLost = 1;
  }
  t.f.RebuildAtlases();
  EXPECT_EQ(t.f.m_lpFastFont_FullAdd->surface.bLost, 0);
  layer.Clear();
  t.f.DrawString(&BackBuffer, 0, 0, "ＡB漢");
  EXPECT_EQ(ReadRgb(&BackBuffer), before);
}

TEST(FontText, TextTakesThePaletteColourExactlyAtEverySoftwareDepth) {
  struct Case {
    int bpp;
    PALETTEENTRY entry;
    DWORD pixel;
  };
  // At 8 bits the pixel is the palette index itself, so the entry's colour has no influence. At
  // the other depths the three channels are packed without scaling.
  const Case cases[] = {{8, {1, 2, 3, 0}, 241u},
                        {16, {15, 40, 7, 0}, (15u << 11) | (40u << 5) | 7u},  // fields at pixel width
                        {32, {0x12, 0x34, 0x56, 0}, 0x123456u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    FontLayer layer(Backend{"software", false, c.bpp});
    ASSERT_TRUE(layer.Started());
    BasePalette[241] = c.entry;
    for (int atlas : {2, 0}) {
      TestFont t(16, 16, 16, atlas);
      layer.Clear();
      // A solid square, so pixel (8, 8) lies well inside the shape and away from its edges.
      t.f.DrawString(&BackBuffer, 0, 0, "■");
      EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 8, 8), c.pixel) << "atlas option " << atlas;
    }
  }
}

TEST(FontText, CharactersTheFaceLacksDrawItsMissingGlyphBox) {
  for (const Backend& b : {kBackends[0], kBackends[3]}) {
    SCOPED_TRACE(b.name);
    FontLayer layer(b);
    ASSERT_TRUE(layer.Started());
    for (int atlas : {2, 0}) {
      TestFont t(16, 16, 16, atlas);
      layer.Clear();
      // The literal is split because a hex escape takes as many hex digits as follow, so \x40A
      // would be read as one number.
      t.f.DrawString(&BackBuffer, 0, 0, "\xF0\x40" "A");  // a user-defined character, then A
      const auto px = ReadRgb(&BackBuffer);
      EXPECT_GT(Lit(Region(px, 0, 0, 16, 16)), 10) << "the box";
      EXPECT_GT(Lit(Region(px, 16, 0, 16, 16)), 10) << "and the text goes on";
    }
  }
}

TEST(FontText, SystemMemoryTexturesGetTheirTextThroughTheWorkSurface) {
  FontLayer layer(kBackends[3]);
  ASSERT_TRUE(layer.Started());
  TestFont t(16, 16, 16, 2);
  DDSURFACEDATA video, system;
  ASSERT_TRUE(DDCreateSurface(&video, 128, 32, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  ASSERT_TRUE(DDCreateSurface(&system, 128, 32, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
  for (DDSURFACEDATA* sd : {&video, &system}) {
    // Starts both surfaces at black so that pixels without text read as 0 in the comparison below.
    DDFillRectColor(sd, 0, 0, 128, 32, 0xFF000000);
    t.f.DrawString(sd, 2, 3, "Aあ表");
  }
  // The processor copies into system memory do not blend, so edges keep their texel colour;
  // the strokes are the same.
  const auto a = ReadRgb(&video), b = ReadRgb(&system);
  int lit = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    lit += a[i] != 0;
    // Only strong strokes and empty pixels are compared. Values from 1 to 191 are edges, where the
    // two surfaces may differ, and the count of lit pixels makes sure that text was drawn at all.
    if ((a[i] & 0xFF) >= 192) {
      EXPECT_NE(b[i], 0u) << i;
    }
    if (a[i] == 0) {
      EXPECT_EQ(b[i], 0u) << i;
    }
  }
  EXPECT_GT(lit, 40);
  DDReleaseSurface(&video);
  DDReleaseSurface(&system);
}
