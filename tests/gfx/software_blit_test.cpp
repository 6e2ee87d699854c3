// The software back end, pixel by pixel, at 8, 16 and 32 bits.
#include <gtest/gtest.h>

#include "gfx_fixture.h"
#include "support/param_names.h"

namespace {

using gfxtest::LayerSession;
using gfxtest::RawPixel;
using gfxtest::WriteRaw;

DWORD KeyFor(int bpp) { return bpp == 8 ? 0u : bpp == 16 ? 0xF81Fu : 0xFF00FFu; }

// A value for every source pixel that differs from its neighbours and from the key.
DWORD Pattern(int bpp, int x, int y) {
  if (bpp == 8) return static_cast<DWORD>((x + y * 7) % 250 + 1);
  if (bpp == 16) return static_cast<DWORD>(((y & 63) << 6) | (x & 63)) + 1;
  return 0x010000u * static_cast<DWORD>(y + 1) + static_cast<DWORD>(x + 1);
}

class SoftwareDepth : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    session_ = std::make_unique<LayerSession>(false, GetParam());
    ASSERT_TRUE(session_->Started());
    ASSERT_EQ(lpDTCon, nullptr);
    ASSERT_NE(lpDDCon, nullptr);
    DDKeyPixel = KeyFor(GetParam());
  }
  void TearDown() override { session_.reset(); }

  // A keyed w x h surface holding the pattern.
  void MakeSource(DDSURFACEDATA& sd, int w, int h, int key = 1) {
    ASSERT_TRUE(DDCreateSurface(&sd, w, h, key, 1, 0, 0, 0));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) WriteRaw(&sd, x, y, Pattern(GetParam(), x, y));
  }

  std::unique_ptr<LayerSession> session_;
};

TEST_P(SoftwareDepth, SameSizeBlitIsClippedAtEveryEdge) {
  const int bpp = GetParam();
  DDSURFACEDATA src;
  MakeSource(src, 32, 32);
  struct Case {
    int x, y;
  } cases[] = {{-8, 0}, {630, 0}, {0, -5}, {100, 470}, {-40, 10}, {700, 10}, {-3, -3}, {620, 460}};
  for (const Case& c : cases) {
    DDFillRectColor(&BackBuffer, 0, 0, 640, 480, 7);
    DDBltFast(&BackBuffer, c.x, c.y, 32, 32, &src, 0, 0, 0);
    for (int y = std::max(0, c.y - 1); y < std::min(480, c.y + 33); ++y) {
      for (int x = std::max(0, c.x - 1); x < std::min(640, c.x + 33); ++x) {
        bool inside = x >= c.x && x < c.x + 32 && y >= c.y && y < c.y + 32;
        DWORD expect = inside ? Pattern(bpp, x - c.x, y - c.y) : 7u;
        ASSERT_EQ(RawPixel(&BackBuffer, x, y), expect) << "at " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
    }
  }
  DDReleaseSurface(&src);
}

TEST_P(SoftwareDepth, PictureWiderThanTheDestinationIsCutOnBothSides) {
  DDSURFACEDATA wide, small;
  MakeSource(wide, 100, 4);
  ASSERT_TRUE(DDCreateSurface(&small, 40, 4, 0, 1, 0, 0, 0));
  DDBltFast(&small, -30, 0, 100, 4, &wide, 0, 0, 0);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(RawPixel(&small, x, 2), Pattern(GetParam(), x + 30, 2)) << x;
  DDReleaseSurface(&wide);
  DDReleaseSurface(&small);
}

TEST_P(SoftwareDepth, ColourKeyIsTransparentOnlyWithFlagOne) {
  const int bpp = GetParam();
  DDSURFACEDATA src;
  MakeSource(src, 4, 1);
  WriteRaw(&src, 1, 0, KeyFor(bpp));
  for (int flags : {0, 1}) {
    DDFillRectColor(&BackBuffer, 0, 0, 8, 1, 9);
    DDBltFast(&BackBuffer, 0, 0, 4, 1, &src, 0, 0, flags);
    EXPECT_EQ(RawPixel(&BackBuffer, 0, 0), Pattern(bpp, 0, 0));
    EXPECT_EQ(RawPixel(&BackBuffer, 1, 0), flags ? 9u : KeyFor(bpp)) << "flags " << flags;
    EXPECT_EQ(RawPixel(&BackBuffer, 2, 0), Pattern(bpp, 2, 0));
  }
  // A surface made without the key flag copies its key-coloured pixels even with flag 1.
  DDSURFACEDATA plain;
  MakeSource(plain, 4, 1, 0);
  WriteRaw(&plain, 1, 0, KeyFor(bpp));
  DDFillRectColor(&BackBuffer, 0, 0, 8, 1, 9);
  DDBltFast(&BackBuffer, 0, 0, 4, 1, &plain, 0, 0, 1);
  EXPECT_EQ(RawPixel(&BackBuffer, 1, 0), KeyFor(bpp));
  DDReleaseSurface(&src);
  DDReleaseSurface(&plain);
}

// Keyed copies go block by block with a pixel-by-pixel rest: every width, and cuts at the
// left and right edges, must leave exactly the key pixels showing what was there.
TEST_P(SoftwareDepth, KeyedBlitOfEveryWidthKeepsTheDestinationUnderKeyPixels) {
  const int bpp = GetParam();
  DDSURFACEDATA src;
  MakeSource(src, 80, 3);
  auto isKey = [](int x, int y) { return (x * 5 + y * 3) % 7 < 3; };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 80; ++x)
      if (isKey(x, y)) WriteRaw(&src, x, y, KeyFor(bpp));
  const int widths[] = {1, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 80};
  const int lefts[] = {10, -5, 600};
  for (int w : widths) {
    for (int left : lefts) {
      DDFillRectColor(&BackBuffer, 0, 0, 640, 4, 9);
      DDBltFast(&BackBuffer, left, 0, w, 3, &src, 0, 0, 1);
      for (int y = 0; y < 4; ++y) {
        for (int x = std::max(0, left - 1); x < std::min(640, left + w + 1); ++x) {
          int u = x - left;
          bool drawn = y < 3 && u >= 0 && u < w && !isKey(u, y);
          DWORD expect = drawn ? Pattern(bpp, u, y) : 9u;
          ASSERT_EQ(RawPixel(&BackBuffer, x, y), expect) << "width " << w << " at " << left << ", pixel " << x << ","
                                                         << y;
        }
      }
    }
  }
  DDReleaseSurface(&src);
}

TEST_P(SoftwareDepth, StretchedAndMirroredKeyedBlitsSkipKeyPixels) {
  const int bpp = GetParam();
  DDSURFACEDATA src;
  MakeSource(src, 6, 2);
  WriteRaw(&src, 1, 0, KeyFor(bpp));
  WriteRaw(&src, 4, 1, KeyFor(bpp));
  auto shown = [&](int u, int v) { return (u == 1 && v == 0) || (u == 4 && v == 1) ? 9u : Pattern(bpp, u, v); };
  struct Case {
    int x, w, sx, sw;  // rows: destination 0..3 from source rows 0..1
    bool mirrored;
  } cases[] = {{0, 12, 0, 6, false}, {100, 12, 6, -6, true}, {-4, 12, 0, 6, false}, {634, 12, 6, -6, true}};
  for (const Case& c : cases) {
    DDFillRectColor(&BackBuffer, 0, 0, 640, 5, 9);
    DDBlt(&BackBuffer, c.x, 0, c.w, 4, &src, c.sx, 0, c.sw, 2, 1);
    for (int y = 0; y < 5; ++y) {
      for (int x = std::max(0, c.x); x < std::min(640, c.x + c.w); ++x) {
        int u = (x - c.x) / 2;
        if (c.mirrored) u = 5 - u;
        DWORD expect = y < 4 ? shown(u, y / 2) : 9u;
        ASSERT_EQ(RawPixel(&BackBuffer, x, y), expect) << "blit at " << c.x << ", pixel " << x << "," << y;
      }
    }
  }
  DDReleaseSurface(&src);
}

TEST_P(SoftwareDepth, StretchAndMirrorSampleTheNearestSourcePixel) {
  const int bpp = GetParam();
  DDSURFACEDATA src;
  MakeSource(src, 4, 2);
  DDFillRectColor(&BackBuffer, 0, 0, 16, 8, 3);
  DDBlt(&BackBuffer, 0, 0, 8, 4, &src, 0, 0, 4, 2, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(RawPixel(&BackBuffer, x, y), Pattern(bpp, x / 2, y / 2)) << x << "," << y;
  // A negative source width draws the picture mirrored.
  DDBlt(&BackBuffer, 0, 4, 4, 1, &src, 4, 0, -4, 1, 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(RawPixel(&BackBuffer, x, 4), Pattern(bpp, 3 - x, 0)) << x;
  // Stretched past the destination's edge: only the visible part is drawn.
  DDBlt(&BackBuffer, 636, 0, 8, 2, &src, 0, 0, 4, 1, 0);
  EXPECT_EQ(RawPixel(&BackBuffer, 639, 0), Pattern(bpp, 1, 0));
  DDReleaseSurface(&src);
}

TEST_P(SoftwareDepth, FillsByPaletteNumberAndColour) {
  const int bpp = GetParam();
  BasePalette[5] = bpp == 16 ? PALETTEENTRY{31, 40, 3, 0} : PALETTEENTRY{250, 128, 3, 0};
  DWORD five = bpp == 8 ? 5u : bpp == 16 ? (31u << 11) | (40u << 5) | 3u : 0xFA8003u;
  DDFillRectColor(&BackBuffer, 0, 0, 640, 480, 1);
  // A rectangle starting at x = -10 with width 20 fills columns 0 to 9.
  DDFillRect(&BackBuffer, -10, 2, 20, 2, 5);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(RawPixel(&BackBuffer, x, 2), x < 10 ? five : 1u) << x;
  EXPECT_EQ(RawPixel(&BackBuffer, 3, 1), 1u);
  EXPECT_EQ(RawPixel(&BackBuffer, 3, 4), 1u);
  // Number 0 is the transparent colour; a number above 255 fills with it too.
  DDFillRect(&BackBuffer, 0, 10, 4, 1, 0);
  EXPECT_EQ(RawPixel(&BackBuffer, 0, 10), KeyFor(bpp));
  DDFillRect(&BackBuffer, 0, 11, 4, 1, 300);
  EXPECT_EQ(RawPixel(&BackBuffer, 0, 11), KeyFor(bpp));
  DDFillSurface(&BackBuffer, 5);
  EXPECT_EQ(RawPixel(&BackBuffer, 639, 479), five);
}

INSTANTIATE_TEST_SUITE_P(Depths, SoftwareDepth, ::testing::Values(8, 16, 32), NameOfNumber{});

TEST(SoftwareBitmaps, SixteenBitCopyMovesVisiblePixelsOffTheKey) {
  ScopedGameFolder folder;
  LayerSession s(false, 16);
  ASSERT_TRUE(s.Started());
  lpDDCon->rgbTransmit16Source = RGBTRIPLE{255, 0, 255};  // key colour magenta (blue, green, red)
  DDSetTransmit(255, 0, 255);
  ASSERT_EQ(DDKeyPixel, 0xF81Fu);
  // (255,0,255) is the key; (255,3,255) packs to the key value without being the key colour;
  // (255,0,0) packs to a blue field of 0, (0,0,255) to a blue field at its maximum.
  std::vector<std::uint32_t> px = {0xFF00FF, 0xFF03FF, 0xFF0000, 0x0000FF};
  folder.WriteFile("k.bmp", gfxtest::MakeBmp(4, 1, 24, px));
  DDSURFACEDATA sd;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "k.bmp", 1, 16, 1, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(RawPixel(&sd, 0, 0), 0xF81Fu);
  EXPECT_EQ(RawPixel(&sd, 1, 0), 0xF81Eu) << "blue at its maximum steps down";
  EXPECT_EQ(RawPixel(&sd, 2, 0), 0xF800u);
  EXPECT_EQ(RawPixel(&sd, 3, 0), 0x001Fu);
  // Drawn with the key, only the real key pixel stays out.
  DDFillRectColor(&BackBuffer, 0, 0, 4, 1, 0x1234);
  DDBltFast(&BackBuffer, 0, 0, 4, 1, &sd, 0, 0, 1);
  EXPECT_EQ(RawPixel(&BackBuffer, 0, 0), 0x1234u);
  EXPECT_EQ(RawPixel(&BackBuffer, 1, 0), 0xF81Eu);
  DDReleaseSurface(&sd);
}

TEST(SoftwareBitmaps, MirrorCellsReverseColumnsWithinEachCell) {
  ScopedGameFolder folder;
  LayerSession s(false, 32);
  ASSERT_TRUE(s.Started());
  const int w = 100;
  std::vector<std::uint32_t> px(w * 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < w; ++x) px[y * w + x] = static_cast<std::uint32_t>(0x100 * y + x + 1);
  folder.WriteFile("m.bmp", gfxtest::MakeBmp(w, 2, 24, px));
  DDSURFACEDATA sd;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "m.bmp", 1, 32, 1, 0, 0, 0, 32, 0, 0), 0);
  for (int x = 0; x < 96; ++x) {
    int source = 32 * (x / 32) + 31 - x % 32;
    ASSERT_EQ(RawPixel(&sd, x, 1), static_cast<DWORD>(0x100 + source + 1)) << x;
  }
  // The partial fourth cell ends where its mirrored column would leave the picture.
  for (int x = 96; x < 100; ++x) EXPECT_EQ(RawPixel(&sd, x, 0), DDKeyPixel) << x;
  DDReleaseSurface(&sd);
}

TEST(SoftwareBitmaps, EightBitScreenCopiesIndicesOfPalettedPicturesOnly) {
  ScopedGameFolder folder;
  LayerSession s(false, 8);
  ASSERT_TRUE(s.Started());
  std::vector<std::uint32_t> idx = {3, 1, 0, 2, 1, 3};
  folder.WriteFile("p4.bmp", gfxtest::MakeBmp(3, 2, 4, idx, {0, 0x111111, 0x222222, 0x333333}));
  folder.WriteFile("rgb.bmp", gfxtest::MakeBmp(3, 2, 24, std::vector<std::uint32_t>(6, 0x445566)));
  DDSURFACEDATA a, b;
  ASSERT_EQ(DDCreateSurfaceFromFile(&a, "p4.bmp", 0, 8, 1, 0, 0, 0, 0, 0, 0), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(RawPixel(&a, i % 3, i / 3), idx[i]);
  // A picture without a colour table has no indices to copy at 8 bits.
  EXPECT_EQ(DDCreateSurfaceFromFile(&b, "rgb.bmp", 0, 8, 1, 0, 0, 0, 0, 0, 0), 8);
  DDReleaseSurface(&a);
  DDReleaseSurface(&b);
}

TEST(SoftwareBitmaps, PaletteMapGivesTheFirstMatchingEntryAndZeroForStrangers) {
  ScopedGameFolder folder;
  LayerSession s(false, 32);
  ASSERT_TRUE(s.Started());
  for (int i = 0; i < 256; ++i) BasePalette[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, 0};
  BasePalette[200] = PALETTEENTRY{10, 0, 0, 0};  // a duplicate of entry 10
  std::vector<std::uint32_t> px = {0x0A0000, 0x640000, 0x00FF00};
  folder.WriteFile("map.bmp", gfxtest::MakeBmp(3, 1, 24, px));
  DDSURFACEDATA sd;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "map.bmp", 0, 32, 1, 0, 0, 1, 0, 0, 0), 0);
  BYTE* map = DDPaletteMapOf(&sd);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map[0], 10);
  EXPECT_EQ(map[1], 100);
  EXPECT_EQ(map[2], 0);
  DDReleaseSurface(&sd);
}

TEST(SoftwareText, BitmapTextWalksTheSheetByByte) {
  LayerSession s(false, 32);
  ASSERT_TRUE(s.Started());
  DDKeyPixel = 0xFF00FF;
  // A sheet of 16 x 16 cells of 2 x 2 pixels; every cell's colour is its byte.
  DDSURFACEDATA sheet;
  ASSERT_TRUE(DDCreateSurface(&sheet, 32, 32, 1, 1, 0, 0, 0));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) WriteRaw(&sheet, x, y, static_cast<DWORD>((y / 2) * 16 + x / 2 + 0x100));
  DDFillRectColor(&BackBuffer, 0, 0, 640, 480, 0);
  DDBitmapText(&BackBuffer, 10, 20, 2, 2, &sheet, "AB\nC\xB1");
  EXPECT_EQ(RawPixel(&BackBuffer, 10, 20), 0x100u + 'A');
  EXPECT_EQ(RawPixel(&BackBuffer, 12, 21), 0x100u + 'B');
  EXPECT_EQ(RawPixel(&BackBuffer, 10, 22), 0x100u + 'C');
  // Half-width katakana 0xB1 sits in row 1, column 1 of the sheet.
  EXPECT_EQ(RawPixel(&BackBuffer, 12, 22), 0x100u + 0x11);
  DDReleaseSurface(&sheet);
}

}  // namespace

namespace {

TEST(SoftwareText, LongFormattedTextIsCutBeforeASplitDoubleByteCharacter) {
  gfxtest::LayerSession s(false, 32);
  ASSERT_TRUE(s.Started());
  DDSURFACEDATA sheet;
  ASSERT_TRUE(DDCreateSurface(&sheet, 16, 16, 0, 1, 0, 0, 0));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) gfxtest::WriteRaw(&sheet, x, y, static_cast<DWORD>(y * 16 + x + 0x100));
  // 254 letters fill the 255 characters the text may hold up to a double-byte pair whose
  // second byte does not fit; 1 x 1 cells, so the 640-wide screen never wraps.
  std::string letters(254, 'A');
  DDFillRectColor(&BackBuffer, 0, 0, 640, 2, 0);
  DDBitmapTextF(&BackBuffer, 0, 0, 1, 1, &sheet, "%s%s", letters.c_str(), "\x82\xA0");
  EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 253, 0), 0x100u + 'A');
  EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 254, 0), 0u) << "the lead byte alone is not drawn";
  DDBitmapTextF(&BackBuffer, 0, 1, 1, 1, &sheet, "%d%s", 42, "\x82\xA0");
  EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 2, 1), 0x100u + 0x82);
  EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 3, 1), 0x100u + 0xA0);
  DDReleaseSurface(&sheet);
}

}  // namespace
