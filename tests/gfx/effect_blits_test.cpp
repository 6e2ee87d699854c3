// Drawing helpers, strip effects, and the effect blits through the layer on both back ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/draw_helpers.h"
#include "gfx/effect_blits.h"
#include "gfx/effect_colour.h"
#include "gfx_fixture.h"

namespace {

using gfxtest::LayerSession;
using gfxtest::RawPixel;
using gfxtest::ReadRgb;
using gfxtest::WriteRaw;

// Compares two 0xRRGGBB colours channel by channel and returns the largest gap; the top byte is
// ignored. 0xFF0000 against 0xFD0100 gives 2, the gap in red.
int MaxChannelDiff(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int s = 0; s < 24; s += 8)
    worst = std::max(worst, std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)));
  return worst;
}

// A source picture whose every pixel differs: 0x00RRGGBB with red = x, green = y.
void FillPattern(DDSURFACEDATA* sd, int w, int h) {
  // Pixels are written one at a time through the layer's own fill, so the same helper serves both
  // back ends. The colours stay distinct only while width and height are at most 64, because x * 4
  // and y * 12 are both cut to eight bits.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = x * 4 & 255, g = y * 12 & 255;
      DDFillRectColor(sd, x, y, 1, 1, lpDTCon ? 0xFF000040u | (r << 16) | (g << 8) : DDPackPixel(PixelInfo, r, g, 0x40));
    }
}

}  // namespace

TEST(NumberCells, RightAlignedOrCentredInTheField) {
  // The expected cells are pairs of pixel offset and digit, for digits 10 pixels wide.
  struct Case {
    int value, field, centre;
    std::vector<NumberCell> cells;
  };
  // A field of 3 puts a lone 0 at (3 - 1) * 10 = 20, and centring 7 there gives (30 - 10) / 2 =
  // 10. A number longer than its field starts at 0 and keeps all its digits, and zero still yields
  // one cell.
  const Case cases[] = {
      {0, 1, 0, {{0, 0}}},
      {0, 3, 0, {{20, 0}}},
      {12345, 3, 1, {{0, 1}, {10, 2}, {20, 3}, {30, 4}, {40, 5}}},
      {7, 3, 1, {{10, 7}}},
      {42, 4, 1, {{10, 4}, {20, 2}}},
      {2147483647, 0, 0, {{0, 2}, {10, 1}, {20, 4}, {30, 7}, {40, 4}, {50, 8}, {60, 3}, {70, 6}, {80, 4}, {90, 7}}},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberCells(c.value, 10, c.field, c.centre), c.cells) << c.value;
}

TEST(StripEffects, WaveSplitsIntoStripsAndStopsAtTheWidth) {
  // Amplitude 0: a plain copy in strips; the last column strip is narrower.
  const auto flat = WaveCopies(10, 20, 100, 50, 2, 0.0, 30, 30, 5, 6, 1);
  // A width of 100 in strips of 30 gives 30, 30, 30 and 10. The last one starts 90 pixels in, both
  // on the target (10 + 90) and in the source (5 + 90).
  ASSERT_EQ(flat.size(), 4u);
  EXPECT_EQ(flat[3], (EffectCopy{100, 20, 10, 50, 95, 6, 10, 50}));
  for (const EffectCopy& c : flat) EXPECT_EQ(c.y, 20);
  // Rows: one wave over the height, strips of 1 line.
  const auto rows = WaveCopies(0, 0, 64, 90, 1, 10.0, 0, 1, 0, 0, 0);
  ASSERT_EQ(rows.size(), 90u);
  // One wave over 90 lines is 4 degrees a line, and the angle advances before it is used, so row
  // 21 already stands at 22 steps.
  EXPECT_EQ(rows[21].x, static_cast<int>(10.0 * std::sin(88.0 * 0.017453292519943295)));  // sum = 22 x 4 degrees
  // Row 67 is at 68 x 4 = 272 degrees, where the sine gives about -9.99. The offset is truncated
  // toward zero, hence -9 and not -10.
  EXPECT_EQ(rows[67].x, -9);
  // A strip size of 0 yields no copies at all, unlike the split below, which falls back to one
  // plain copy.
  EXPECT_TRUE(WaveCopies(0, 0, 64, 64, 1, 3.0, 0, 0, 0, 0, 1).empty());
}

TEST(StripEffects, SplitDrawsWholeStripsOnly) {
  const auto s = SplitCopies(0, 0, 100, 40, 30, 5, 0, 0, 1);
  // 100 / 30 leaves three whole strips; the remaining 10 columns are not copied.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], (EffectCopy{30, -5, 30, 40, 30, 0, 30, 40})) << "odd strips first, moved up";
  EXPECT_EQ(s[1], (EffectCopy{0, 5, 30, 40, 0, 0, 30, 40}));
  EXPECT_EQ(s[2], (EffectCopy{60, 5, 30, 40, 60, 0, 30, 40}));
  const auto rows = SplitCopies(0, 0, 50, 20, 10, 3, 0, 0, 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].x, -3);
  EXPECT_EQ(rows[1].x, 3);
  // With strip size 0 the whole rectangle comes back as a single copy, without the shift of 5.
  EXPECT_EQ(SplitCopies(4, 5, 100, 40, 0, 5, 1, 2, 1), (std::vector<EffectCopy>{{4, 5, 100, 40, 1, 2, 100, 40}}));
}

TEST(StripEffects, BurstQuartersLeaveTheOddColumn) {
  // A width of 9 halves to 4, so the two right quarters end at 100 + 8 = 108 and column 108 itself
  // is not covered.
  const auto b = BurstCopies(100, 100, 9, 8, 0, 0, 0);
  ASSERT_EQ(b.size(), 4u);
  int right = 0;
  for (const EffectCopy& c : b) right = std::max(right, c.x + c.w);
  EXPECT_EQ(right, 108);
  // The fourth entry is the lower right quarter: its source starts at (3 + 5, 4 + 5), and its
  // target is pushed out by 2 from (5, 5) to (7, 7).
  EXPECT_EQ(BurstCopies(0, 0, 10, 10, 3, 4, 2)[3], (EffectCopy{7, 7, 5, 5, 8, 9, 5, 5}));
}

TEST(StripEffects, CardFlipNarrowsAndTurnsAtTheMiddle) {
  struct Case {
    int counter, x, w;
    bool sideB;
  };
  // Each count takes one column off both sides: at 31 the picture is 64 - 62 = 2 wide. At 32 side
  // B appears at the same width and grows until 63. Count 64 starts the next half turn with B at
  // full width, and 96 is back on side A.
  const Case cases[] = {{0, 0, 64, false}, {31, 31, 2, false}, {32, 31, 2, true}, {63, 0, 64, true}, {64, 0, 64, true},
                        {96, 31, 2, false}};
  for (const Case& c : cases) {
    EffectCopy copy{};
    bool b = false;
    ASSERT_TRUE(DepthRotateCopy(0, 0, 64, 48, 64, 48, c.counter, 0, copy, b));
    EXPECT_EQ(copy.x, c.x) << c.counter;
    EXPECT_EQ(copy.w, c.w) << c.counter;
    EXPECT_EQ(b, c.sideB) << c.counter;
    // The source width stays whole, so the narrowing is a squeeze of the full picture and not a
    // crop.
    EXPECT_EQ(copy.sw, 64);
  }
  EffectCopy copy{};
  bool b = false;
  // Direction 1 turns about the other axis: count 5 takes 5 lines from top and bottom, 48 - 10 =
  // 38. Direction 2 is not accepted and returns false.
  ASSERT_TRUE(DepthRotateCopy(0, 0, 64, 48, 64, 48, 5, 1, copy, b));
  EXPECT_EQ(copy.y, 5);
  EXPECT_EQ(copy.h, 38);
  EXPECT_FALSE(DepthRotateCopy(0, 0, 64, 48, 64, 48, 5, 2, copy, b));
  EXPECT_FALSE(DepthRotateCopy(0, 0, 1, 48, 1, 48, 5, 0, copy, b)) << "too narrow to turn";
}

TEST(StripEffects, CircleSpans) {
  // Radii 1 and 0 give no spans, so callers must accept an empty list.
  EXPECT_TRUE(CircleCopies(50, 50, 100, 100, 1, 1, 50, 50, 200).empty());
  EXPECT_TRUE(CircleCopies(50, 50, 100, 100, 0, 1, 50, 50, 200).empty());
  const auto c = CircleCopies(50, 50, 100, 100, 10, 1, 60, 40, 200);
  // Radius 10 with one-line rows gives 19 spans, with index 9 on the centre line. Its half width
  // is 9, so it starts at 50 - 9 = 41 on the target and 60 - 9 = 51 in the source.
  ASSERT_EQ(c.size(), 19u);
  const EffectCopy& middle = c[9];
  EXPECT_EQ(middle.y, 50);
  EXPECT_EQ(middle.w, 18);
  EXPECT_EQ(middle.x, 41);
  EXPECT_EQ(middle.sx, 51);
  // Cut at the left limit and at the source's right edge.
  const auto cut = CircleCopies(50, 50, 100, 100, 10, 1, 4, 40, 12);
  // The span would start at source column 4 - 9 = -5. Cutting those 5 columns moves the target
  // from 41 to 46 and leaves 13, which the source width of 12 then cuts to 12.
  EXPECT_EQ(cut[9].sx, 0);
  EXPECT_EQ(cut[9].x, 46);
  EXPECT_EQ(cut[9].w, 12);
  // Rows of 4 lines inside a half height of 6.
  const auto rows = CircleCopies(50, 50, 100, 6, 10, 4, 60, 40, 200);
  ASSERT_FALSE(rows.empty());
  for (const EffectCopy& r : rows) {
    EXPECT_GE(r.y, 44);
    EXPECT_LE(r.y + r.h, 56);
  }
}

// Runs each test below once per pair of back end (true for OpenGL) and bit depth. Slots 16, 200
// and 201 are set to black, red and green, so tests can name colours by index at any depth.
class EffectLayer : public ::testing::TestWithParam<std::pair<bool, int>> {
 protected:
  void SetUp() override {
    // The session has to be up before the lines below, which choose their values by lpDTCon.
    layer_ = std::make_unique<LayerSession>(GetParam().first, GetParam().second);
    ASSERT_TRUE(layer_->Started());
    const int bpp = GetParam().second;
    DDKeyPixel = lpDTCon ? 0 : bpp == 8 ? 0 : bpp == 16 ? 0xF81Fu : 0xFF00FFu;
    BasePalette[16] = PALETTEENTRY{0, 0, 0, 255};
    // At 16 bits in software the palette entries hold channels already scaled to 5, 6 and 5 bits,
    // so full red is 31 and full green is 63; elsewhere they are 255.
    BasePalette[200] = lpDTCon || bpp != 16 ? PALETTEENTRY{255, 0, 0, 255} : PALETTEENTRY{31, 0, 0, 0};
    BasePalette[201] = lpDTCon || bpp != 16 ? PALETTEENTRY{0, 255, 0, 255} : PALETTEENTRY{0, 63, 0, 0};
    if (bpp == 8 && lpDDPalette) lpDDPalette->SetEntries(0, 256, BasePalette);  // what 8-bit pixels show
  }
  void TearDown() override { layer_.reset(); }
  bool Gl() const { return GetParam().first; }
  int Bpp() const { return GetParam().second; }
  std::unique_ptr<LayerSession> layer_;
};

TEST_P(EffectLayer, FrameWindowAndNumber) {
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
  DDDrawFrame(&BackBuffer, 10, 10, 20, 10, 2, 200);
  const auto px = ReadRgb(&BackBuffer);
  // The 20 x 10 frame covers columns 10 to 29 and rows 10 to 19. The probes take its first and
  // last pixel, the first pixel inside the 2-pixel bars, and the one just above.
  EXPECT_EQ(px[10 * 640 + 10], 0xFF0000u);
  EXPECT_EQ(px[19 * 640 + 29], 0xFF0000u);
  EXPECT_EQ(px[12 * 640 + 12], 0u) << "inside the bars";
  EXPECT_EQ(px[9 * 640 + 10], 0u) << "the frame lies inside the rectangle";
  DDSURFACEDATA digits;
  ASSERT_TRUE(DDCreateSurface(&digits, 100, 8, 0, 1, 0, 0, 0));
  // The digit sheet is a row of ten 10 x 8 cells in which only digit 3 is red; the rest are black,
  // so a probe can tell 3 from 0 and both from the green ground.
  for (int d = 0; d < 10; ++d) DDFillRect(&digits, d * 10, 0, 10, 8, static_cast<DWORD>(d == 3 ? 200 : 16));
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 201);
  // Two digits in a field of four are right aligned: 3 starts at 100 + 20 and 0 at 100 + 30, and
  // the field ends before column 140.
  DDDrawNumber(&BackBuffer, 100, 100, 10, 8, &digits, 0, 0, 0, 30, 4, 0);  // "  30"
  const auto n = ReadRgb(&BackBuffer);
  EXPECT_EQ(n[100 * 640 + 119], 0x00FF00u) << "blank field cells untouched";
  EXPECT_EQ(n[100 * 640 + 120], 0xFF0000u) << "digit 3";
  EXPECT_EQ(n[100 * 640 + 130], 0u) << "digit 0";
  EXPECT_EQ(n[100 * 640 + 140], 0x00FF00u);
  DDReleaseSurface(&digits);
}

TEST_P(EffectLayer, SplitAndWaveMoveThePicture) {
  if (Bpp() == 8) GTEST_SKIP() << "an 8-bit back buffer cannot hold the colour pattern this test moves";
  DDSURFACEDATA src;
  ASSERT_TRUE(DDCreateSurface(&src, 60, 20, 0, 1, 0, 0, 0));
  FillPattern(&src, 60, 20);
  // The expected colours are read back from the source surface, not computed, so rounding to 16
  // bits affects both sides alike.
  const auto picture = ReadRgb(&src);
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
  DDSplitBlt(&BackBuffer, 100, 100, 60, 20, 20, 4, &src, 0, 0, 0, 1);
  auto px = ReadRgb(&BackBuffer);
  EXPECT_LE(MaxChannelDiff(px[96 * 640 + 125], picture[0 * 60 + 25]), 1) << "second strip moved up";
  EXPECT_LE(MaxChannelDiff(px[104 * 640 + 105], picture[0 * 60 + 5]), 1) << "first strip moved down";
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
  DDWaveBlt(&BackBuffer, 100, 100, 60, 20, 1, 0.0, 0, 7, &src, 0, 0, 0, 1);
  px = ReadRgb(&BackBuffer);
  // Steps of 7 match the strip width, so the loop samples the first column of each strip,
  // including the last one, which is only 4 wide.
  for (int x = 0; x < 60; x += 7) EXPECT_LE(MaxChannelDiff(px[110 * 640 + 100 + x], picture[10 * 60 + x]), 1);
  EXPECT_EQ(px[110 * 640 + 160], 0u) << "nothing past the width";
  DDReleaseSurface(&src);
}

TEST_P(EffectLayer, TranslucentAndColourChangeAtTheirDepth) {
  DDSURFACEDATA src;
  ASSERT_TRUE(DDCreateSurface(&src, 8, 8, 0, 1, 0, 0, 0));
  DDFillRect(&src, 0, 0, 8, 8, 200);
  if (Bpp() == 8) {
    // Through the table: source 200 over destination 16 is whatever the table says.
    std::memset(BlendTable, 0, sizeof(BlendTable));
    // The table is indexed by source + destination * 256. Everything else is zeroed, so 77 can
    // only come from this entry.
    BlendTable[200 + 16 * 256] = 77;
    DDFillRect(&BackBuffer, 0, 0, 16, 16, 16);
    DDTranslucentBlt(&BackBuffer, 0, 0, 8, 8, &src, 0, 0, 0, BlendTable, 128);
    EXPECT_EQ(RawPixel(&BackBuffer, 3, 3), 77u);
    // The second blit tints what the first one left, so its lookup is colour 200 over destination
    // 77. The order of the two blits matters.
    BlendTable[200 + 77 * 256] = 9;
    DDColorChangeBlt(&BackBuffer, 0, 0, 8, 8, &BackBuffer, 0, 0, 0, BasePalette, BlendTable, 200, 1);
    EXPECT_EQ(RawPixel(&BackBuffer, 3, 3), 9u);
  } else {
    DDFillRect(&BackBuffer, 0, 0, 16, 16, 16);
    DDHalfTranslucentBlt(&BackBuffer, 0, 0, 8, 8, &src, 0, 0, 0, BlendTable);
    const std::uint32_t half = ReadRgb(&BackBuffer)[3 * 640 + 3];
    // Red 255 over black: 127 by the processor loops, 127 or 128 by the quad.
    EXPECT_LE(std::abs(static_cast<int>(half >> 16) - 127), Bpp() == 16 ? 8 : 1) << std::hex << half;
    EXPECT_EQ(half & 0xFFFF, 0u);
    DDFillRect(&BackBuffer, 0, 0, 16, 16, 16);
    DDColorChangeBlt(&BackBuffer, 0, 0, 8, 8, &BackBuffer, 0, 0, 0, BasePalette, BlendTable, 200, 2);
    const std::uint32_t tinted = ReadRgb(&BackBuffer)[3 * 640 + 3];
    // Level 2: three quarters toward red (software); the quad keeps 80/255 of the texel.
    const int expect = Gl() ? 255 - 80 : 191;
    EXPECT_LE(std::abs(static_cast<int>(tinted >> 16) - expect), Bpp() == 16 ? 8 : 1) << std::hex << tinted;
  }
  DDReleaseSurface(&src);
}

TEST_P(EffectLayer, FadesFinishOnTheEleventhCallAtNineDegrees) {
  if (Bpp() == 8) GTEST_SKIP() << "at 8 bits this fade works on the palette, not on the pixels this test reads";
  PALETTEENTRY work[256], base[256];
  std::memcpy(base, BasePalette, sizeof(base));
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 200);
  int calls = 0;
  bool done = false;
  std::uint32_t first = 0;
  // Steps of 9 degrees run from 0 to 90 inclusive, which makes 11 calls. The limit of 20 turns a
  // fade that does not end into a failed count instead of a hang.
  while (!done && calls < 20) {
    done = DDFadeOut(work, 0, 255, 0, 0, 0, 9, base, false);
    // The picture is sampled after the first call and before the black fill below, which would
    // otherwise hide it.
    if (calls++ == 0) first = ReadRgb(&BackBuffer)[240 * 640 + 320];
    if (!Gl()) DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);  // later drawing does not show
  }
  EXPECT_EQ(calls, 11);
  EXPECT_LE(MaxChannelDiff(first, 0xFF0000u), 1) << "the first call leaves the picture";
  if (Gl()) DDFillRect(&BackBuffer, 0, 0, 640, 480, 200);
  EXPECT_TRUE(DDFadeOut(work, 0, 255, 0, 0, 0, 9, base, true)) << "finish: one call";
  EXPECT_EQ(ReadRgb(&BackBuffer)[240 * 640 + 320], 0u) << "solid black";
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 200);
  EXPECT_FALSE(DDFadeIn(work, 0, 255, 0, 0, 0, 9, base, false));
  EXPECT_EQ(ReadRgb(&BackBuffer)[240 * 640 + 320], 0u) << "a fade-in starts black";
  // This finishing call also ends the fade-in begun above, so no half-run angle is carried over
  // into the next test.
  EXPECT_TRUE(DDFadeIn(work, 0, 255, 0, 0, 0, 9, base, true)) << "its angle kept for the next call, until finished";
}

TEST_P(EffectLayer, EffectsNeverReadOutsideTheirSource) {
  DDSURFACEDATA src;
  ASSERT_TRUE(DDCreateSurface(&src, 5, 3, 1, 1, 0, 0, 0));
  // No pixel is compared here. The calls mix negative and positive source offsets, a mosaic cell
  // of 1000 and a colour index of 999, which lies beyond the 256 palette entries.
  DDFillRect(&src, 0, 0, 5, 3, 200);
  // Rectangles, radii and cells far larger than the source, from outside it.
  DDBlurBlt(&BackBuffer, -10, -10, 700, 500, 300, 300, &src, -20, -20, 1);
  DDMosaicBlt(&BackBuffer, 0, 0, 640, 480, 1000, &src, 3, 2, 0);
  DDTranslucentBlt(&BackBuffer, 0, 0, 640, 480, &src, -2, -2, 1, BlendTable, 0);
  DDColorChangeBlt(&BackBuffer, 0, 0, 640, 480, &src, 4, 2, 0, BasePalette, BlendTable, 999, 3);
  DDLensBlt(&BackBuffer, 320, 240, 200, 50, &src, 2, 1, 0, 1);
  DDRotateBlt(&BackBuffer, 320, 240, 400, 400, 200, 200, 33, &src, 1, 1, 0);
  DDCircleBlt(&BackBuffer, 320, 240, 300, 300, 250, 3, &src, 2, 1, 0);
  DDReleaseSurface(&src);
  SUCCEED();  // the sanitizer run checks the memory
}

INSTANTIATE_TEST_SUITE_P(BackEnds, EffectLayer,
                         ::testing::Values(std::make_pair(false, 8), std::make_pair(false, 16),
                                           std::make_pair(false, 32), std::make_pair(true, 16),
                                           std::make_pair(true, 32)),
                         [](const auto& info) {
                           // Builds names such as software8 and opengl32. The test framework
                           // accepts only letters, digits and underscores here, and each name must
                           // be unique.
                           return std::string(info.param.first ? "opengl" : "software") +
                                  std::to_string(info.param.second);
                         });

TEST(BlendTableFile, WholeTableOnlyAndHardwareReadsNothing) {
  ExpectReportLine("bmp\\hbt\\hbt04.dat が壊れています");
  ScopedGameFolder folder;
  ReportLogCapture log;
  LayerSession layer(false, 8);
  ASSERT_TRUE(layer.Started());
  std::string full(65536, '\0');
  // Each byte is the low eight bits of i * 7, so entry 1000 is 7000 - 27 * 256 = 88 and a shifted
  // read would show.
  for (int i = 0; i < 65536; ++i) full[static_cast<size_t>(i)] = static_cast<char>(i * 7);
  folder.WriteFile("bmp/hbt/hbt03.dat", full);
  // One byte short of 65536, the smallest possible shortfall.
  folder.WriteFile("bmp/hbt/hbt04.dat", full.substr(0, 65535));
  std::vector<BYTE> table(65536, 0xAB);
  EXPECT_TRUE(DDLoadBlendTable(table.data(), "bmp\\hbt\\hbt03.dat"));
  EXPECT_EQ(table[1000], static_cast<BYTE>(7000));
  EXPECT_EQ(table[65535], static_cast<BYTE>(65535 * 7));
  std::vector<BYTE> before = table;
  EXPECT_FALSE(DDLoadBlendTable(table.data(), "bmp\\hbt\\hbt04.dat")) << "a short table is damaged";
  EXPECT_EQ(table, before) << "and leaves the table as it was";
  EXPECT_TRUE(log.Contains("hbt04.dat"));
  EXPECT_FALSE(DDLoadBlendTable(table.data(), "bmp\\hbt\\hbt05.dat"));
  // The form without a buffer loads into the global BlendTable.
  EXPECT_TRUE(DDLoadBlendTable("bmp\\hbt\\hbt03.dat"));
  EXPECT_EQ(BlendTable[1000], static_cast<BYTE>(7000));
}

TEST(BlendTableFile, BuiltFromAPaletteAndWrittenWhole) {
  ScopedGameFolder folder;
  PALETTEENTRY pal[256];
  // White fillers keep the nearest-colour search away from unused slots: the mix of 0 and 200 is
  // 100, which slot 2 matches exactly.
  for (auto& e : pal) e = PALETTEENTRY{255, 255, 255, 0};  // far from the mixes below
  pal[0] = {0, 0, 0, 0};
  pal[1] = {200, 200, 200, 0};
  pal[2] = {100, 100, 100, 0};
  pal[3] = {200, 0, 0, 0};
  pal[4] = {100, 0, 0, 0};
  std::vector<BYTE> table(65536);
  BuildBlendTable(pal, table.data());
  EXPECT_EQ(table[0 + 1 * 256], 2) << "black and light grey mix to mid grey";
  EXPECT_EQ(table[3 + 0 * 256], 4);
  EXPECT_EQ(table[1 + 1 * 256], 1) << "a colour with itself";
  ASSERT_TRUE(WriteBlendTable("bmp\\hbt\\hbt00.dat", table.data()));
  const std::string written = folder.ReadFile("bmp/hbt/hbt00.dat");
  ASSERT_EQ(written.size(), 65536u);
  // Offset 256 in the file is the pair 0 + 1 * 256 checked above, so the file has the same layout
  // as the table in memory.
  EXPECT_EQ(static_cast<BYTE>(written[256]), 2);
}

TEST(HardwareQuads, RotationAndTintOnTheOpenGlBackEnd) {
  LayerSession layer(true, 32);
  ASSERT_TRUE(layer.Started());
  DDSURFACEDATA src;
  ASSERT_TRUE(DDCreateSurface(&src, 16, 16, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  FillPattern(&src, 16, 16);
  DDFillRectColor(&BackBuffer, 0, 0, 640, 480, 0xFF000000);
  // Angle 0 through the quad is the plain copy, pivot at the image centre.
  ASSERT_TRUE(DDRotateBlt(&BackBuffer, 108, 108, 16, 16, 8, 8, 0, &src, 0, 0, 1));
  const auto turned0 = ReadRgb(&BackBuffer);
  const auto picture = ReadRgb(&src);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_LE(MaxChannelDiff(turned0[(100 + y) * 640 + 100 + x], picture[y * 16 + x]), 1) << x << "," << y;
  // A quarter turn clockwise: the top row runs down the right column.
  DDFillRectColor(&BackBuffer, 0, 0, 640, 480, 0xFF000000);
  DDRotateBlt(&BackBuffer, 108, 108, 16, 16, 8, 8, 90, &src, 0, 0, 1);
  const auto turned = ReadRgb(&BackBuffer);
  for (int k = 1; k < 15; ++k) EXPECT_LE(MaxChannelDiff(turned[(100 + k) * 640 + 115], picture[k]), 1) << k;
  // The tint: alpha 0 gives the full colour times the picture, 255 leaves it.
  DDFillRectColor(&BackBuffer, 0, 0, 640, 480, 0xFF8040C0);
  // The first number is the alpha, followed by red, green and blue. At 255 even a black tint
  // changes nothing, so the next call still starts from the original colour.
  DDChangeColor(&BackBuffer, 0, 0, 640, 480, 255, 0, 0, 0);
  EXPECT_LE(MaxChannelDiff(ReadRgb(&BackBuffer)[5000], 0x8040C0), 1);
  DDChangeColor(&BackBuffer, 0, 0, 640, 480, 0, 255, 255, 0);
  EXPECT_LE(MaxChannelDiff(ReadRgb(&BackBuffer)[5000], 0x804000), 1) << "blue multiplied away";
  DDReleaseSurface(&src);
}

TEST(HardwareQuads, EachBackEndRefusesWhatItLacks) {
  {
    // The inner block ends this session before the OpenGL one starts, as both work on the same
    // global BackBuffer.
    LayerSession layer(false, 8);
    ASSERT_TRUE(layer.Started());
    DDFillRect(&BackBuffer, 0, 0, 640, 480, 7);
    // A return of 1 does not prove that anything was drawn, so the pixel is checked as well.
    EXPECT_EQ(DDChangeColor(&BackBuffer, 0, 0, 640, 480, 0, 255, 0, 0), 1);
    EXPECT_EQ(RawPixel(&BackBuffer, 7, 7), 7u) << "no tint on a palette screen";
  }
  LayerSession gl(true, 32);
  ASSERT_TRUE(gl.Started());
  DDFillRectColor(&BackBuffer, 0, 0, 640, 480, 0xFF123456);
  EXPECT_EQ(DDFade_UnPal(&BackBuffer, 0, 0, 0, 0, &BackBuffer), 1);
  EXPECT_EQ(RawPixel(&BackBuffer, 7, 7) & 0xFFFFFF, 0x123456u) << "no pixel fade in hardware";
  // No such file is created here, yet the call succeeds on this back end; in 8-bit software a
  // missing table returns false.
  EXPECT_TRUE(DDLoadBlendTable("bmp\\hbt\\hbt99.dat")) << "and no blend table to read";
}
