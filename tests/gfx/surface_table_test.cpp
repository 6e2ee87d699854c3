// The fixed surface table, the common palette and the colour key.
#include <gtest/gtest.h>

#include "gfx_fixture.h"
#include "runtime/report_log.h"
#include "support/param_names.h"

namespace {

using gfxtest::LayerSession;
using gfxtest::MakeBmp;
using gfxtest::RawPixel;
using gfxtest::U8;

// Spot checks on entries of the global SurfaceFileTable that BuildSurfaceFileTable fills. The load
// tests below rely on the same positions: 1 must have its picture, 63 is given a height without
// one, and 69 starts as DTMEMORYTYPE_VIDEO_NORT.
TEST(SurfaceTable, FixedEntries) {
  BuildSurfaceFileTable();
  EXPECT_STREQ(SurfaceFileTable[0].szFileName, "bmp\\plt\\Palette.bmp");
  EXPECT_EQ(SurfaceFileTable[0].bKey, 0);
  EXPECT_EQ(SurfaceFileTable[0].nDDMemoryType, 1);
  EXPECT_STREQ(SurfaceFileTable[19].szFileName, "bmp\\Character8.bmp");
  EXPECT_EQ(SurfaceFileTable[19].nMirrorWidth, 32);
  EXPECT_EQ(SurfaceFileTable[19].bOptional, 1);
  EXPECT_EQ(SurfaceFileTable[5].bOptional, 0);
  EXPECT_EQ(SurfaceFileTable[39].nMirrorWidth, 16);
  EXPECT_EQ(SurfaceFileTable[39].nDDMemoryType, 1);
  EXPECT_EQ(SurfaceFileTable[69].nDTMemoryType, DTMEMORYTYPE_VIDEO_NORT);
  EXPECT_EQ(SurfaceFileTable[68].bAlias, 1) << "no texture for 68";
  EXPECT_EQ(SurfaceFileTable[63].nEmptyHeight, 960);
  EXPECT_STREQ(SurfaceFileTable[62].szFileName, "背景その8.bmp");
}

// The parameter goes to LayerSession and picks the back end: false is Software, true is OpenGL.
class TableLoad : public ::testing::TestWithParam<bool> {};

TEST_P(TableLoad, OptionalEntriesMayBeMissingOthersMayNot) {
  AllowReportLine("LoadImage Err ");  // the hardware layer names each failed picture too
  // Two lines for two different failures of entry 1: the first when Debug.bmp is absent, the
  // second when it is cut short. Both are declared before the loads that report them.
  ExpectReportLine("bmp\\Debug.bmp の読み込みに失敗！");
  ExpectReportLine("画像ファイルが壊れています bmp\\Debug.bmp");
  ScopedGameFolder folder;
  BuildSurfaceFileTable();
  LayerSession s(GetParam(), 32);
  ASSERT_TRUE(s.Started());
  // Linking comes before the load, because the load is what leaves entry 5 without a texture of
  // its own. Without this call, as in the software run, lpAlias stays null.
  if (GetParam()) AliasSurfaceTableEntries();
  DDSetTransmit(255, 0, 255);
  std::vector<std::uint32_t> px(128 * 32, 0x336699);
  folder.WriteFile("bmp/Character1.bmp", MakeBmp(128, 32, 24, px));
  ReportLogCapture log;
  // Only Character1.bmp exists in the folder, so the group mixes an entry with a picture (4), one
  // whose optional picture is missing (6) and entries that get their size without a file (63, 69).
  // The call must still succeed as a whole.
  const int group[] = {4, 5, 6, 7, 22, 63, 69, 70};
  EXPECT_TRUE(DDLoadSurfaceTable(SurfaceTable, group, 8));
  EXPECT_EQ(SurfaceTable[4].nWidth, 128);
  EXPECT_EQ(SurfaceTable[6].nWidth, 0) << "missing optional Character2 stays empty";
  EXPECT_EQ(SurfaceTable[63].nWidth, 256);
  EXPECT_EQ(SurfaceTable[63].nHeight, 960);
  EXPECT_EQ(SurfaceTable[69].nWidth, 1024);
  if (GetParam()) {
    EXPECT_EQ(SurfaceTable[5].lpAlias, &SurfaceTable[4]);
    EXPECT_EQ(SurfaceTable[5].lpDT->texture, 0u) << "an alias makes no texture of its own";
    // Right after BuildSurfaceFileTable the file table says DTMEMORYTYPE_VIDEO_NORT for 69, but
    // the loaded surface must report DTMEMORYTYPE_VIDEO_RT, so the two fields cannot be compared
    // directly.
    EXPECT_EQ(SurfaceTable[69].lpDT->memoryType, DTMEMORYTYPE_VIDEO_RT);
    EXPECT_EQ(SurfaceTable[70].lpDT->memoryType, DTMEMORYTYPE_SYSTEM);
  } else {
    EXPECT_EQ(SurfaceTable[5].lpAlias, nullptr);
    EXPECT_EQ(SurfaceTable[22].nDDMemoryType, 1);
  }
  const int debug[] = {1};
  // Entry 1 is not optional: its missing picture makes the whole call return false, where the
  // missing picture of entry 6 did not.
  EXPECT_FALSE(DDLoadSurfaceTable(SurfaceTable, debug, 1));
  // The captured log is searched for UTF-8 text, while plain Japanese literals in this program are
  // code page 932 bytes, hence the u8 prefix.
  EXPECT_TRUE(log.Contains(U8(u8"bmp\\Debug.bmp の読み込みに失敗！")));
  // A damaged picture fails the same way, with its own report line.
  folder.WriteFile("bmp/Debug.bmp", MakeBmp(8, 8, 24, std::vector<std::uint32_t>(64, 1)).substr(0, 80));
  // With 54 bytes of headers, 8 rows of 24 bytes make a file of 246 bytes. Cut at 80, it keeps its
  // headers but only 26 bytes of pixels, so the failure comes from the pixel data and not from the
  // open.
  EXPECT_FALSE(DDLoadSurfaceTable(SurfaceTable, debug, 1));
  EXPECT_EQ(SurfaceTable[1].nWidth, 0);
  EXPECT_EQ(SurfaceTable[1].lpDT, nullptr);
  EXPECT_EQ(SurfaceTable[1].lpDDS, nullptr);
  // SurfaceTable is global and outlives the test, so it is handed back released and then cleared.
  // Releasing alone would leave lpAlias set, as the reload test below checks.
  for (auto& sd : SurfaceTable) DDReleaseSurface(&sd);
  for (auto& sd : SurfaceTable) ClearSurfaceData(&sd);
}

// A stage's background entries are renamed and reloaded per stage: an entry whose picture is gone
// must not keep the size and name of the last one, and a released alias keeps its table link.
TEST_P(TableLoad, ReloadedEntryWithNoPictureHoldsNothingOfTheLastOne) {
  ScopedGameFolder folder;
  BuildSurfaceFileTable();
  LayerSession s(GetParam(), 32);
  ASSERT_TRUE(s.Started());
  // Unlike the test above, the aliases are linked for both back ends, so the check on entry 5 at
  // the end holds in the software run too.
  DDLinkSurfaceTableAliases();
  folder.WriteFile("hills.bmp", MakeBmp(64, 16, 24, std::vector<std::uint32_t>(64 * 16, 0x208020)));
  const int entry[] = {56};
  std::snprintf(SurfaceFileTable[56].szFileName, MAX_PATH, "hills.bmp");
  ASSERT_TRUE(DDLoadSurfaceTable(SurfaceTable, entry, 1));
  ASSERT_EQ(SurfaceTable[56].nWidth, 64);
  // An empty name is how an entry says it has no picture. The reload must first drop the 64 by 16
  // surface loaded above, or the old size would show through.
  SurfaceFileTable[56].szFileName[0] = '\0';
  EXPECT_TRUE(DDLoadSurfaceTable(SurfaceTable, entry, 1)) << "the entry is optional";
  EXPECT_EQ(SurfaceTable[56].nWidth, 0);
  EXPECT_EQ(SurfaceTable[56].nHeight, 0);
  EXPECT_STREQ(SurfaceTable[56].szFileName, "");
  // Entry 5 was never loaded here; the point is that a release leaves lpAlias in place, so a later
  // load can share entry 4 without linking again.
  DDReleaseSurface(&SurfaceTable[5]);
  EXPECT_EQ(SurfaceTable[5].lpAlias, &SurfaceTable[4]);
  for (auto& sd : SurfaceTable) DDReleaseSurface(&sd);
  for (auto& sd : SurfaceTable) ClearSurfaceData(&sd);
  // Entry 56 was renamed in the global file table; building it again puts the fixed names back for
  // the tests that follow.
  BuildSurfaceFileTable();
}

// The generator at the end names the instances, so a failure reads Software or OpenGL instead of 0
// or 1.
INSTANTIATE_TEST_SUITE_P(BackEnds, TableLoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "OpenGL" : "Software"; });

TEST(SurfaceTable, AliasedMirrorEntryDrawsTheCellMirroredFromTheSharedTexture) {
  ScopedGameFolder folder;
  BuildSurfaceFileTable();
  LayerSession s(true, 32);
  ASSERT_TRUE(s.Started());
  AliasSurfaceTableEntries();
  DDSetTransmit(255, 0, 255);
  std::vector<std::uint32_t> px(64 * 2);
  // Each of the 64 columns gets its own colour and both rows are alike. The largest factor is 64,
  // giving 0x4080C0, so no channel carries into the next.
  for (int i = 0; i < 128; ++i) px[i] = static_cast<std::uint32_t>(0x010203 * (i % 64 + 1));
  folder.WriteFile("bmp/Character1.bmp", MakeBmp(64, 2, 24, px));
  const int group[] = {4, 5};
  ASSERT_TRUE(DDLoadSurfaceTable(SurfaceTable, group, 2));
  // Asks entry 5, which has no texture of its own, for the cell at source columns 32 to 63.
  DDBltFast(&BackBuffer, 0, 0, 32, 2, &SurfaceTable[5], 32, 0, 1);
  // The mirroring is within the cell: x = 0 shows column 63 (0x4080C0) and x = 31 shows column 32
  // (0x214263). Mirroring the whole 64-pixel picture would give columns 31 down to 0 instead. The
  // mask leaves the top byte out of the comparison.
  for (int x = 0; x < 32; ++x)
    EXPECT_EQ(RawPixel(&BackBuffer, x, 0) & 0xFFFFFF, static_cast<DWORD>(0x010203 * (63 - x + 1))) << x;
  for (auto& sd : SurfaceTable) DDReleaseSurface(&sd);
  for (auto& sd : SurfaceTable) ClearSurfaceData(&sd);
}

// The return value and the flag answer different questions: the return is 1 when the picture could
// be read, the flag is 1 when it exceeds a limit.
TEST(SurfaceTable, CheckBitmapSizeFlagsPicturesLargerThanTheLimits) {
  ScopedGameFolder folder;
  folder.WriteFile("big.bmp", MakeBmp(641, 480, 8, std::vector<std::uint32_t>(641 * 480, 0), {0}));
  folder.WriteFile("fit.bmp", MakeBmp(640, 480, 8, std::vector<std::uint32_t>(640 * 480, 0), {0}));
  LayerSession s(false, 16);
  ASSERT_TRUE(s.Started());
  // 7 is neither answer, so a call that left the flag alone would be noticed.
  int flag = 7;
  EXPECT_EQ(DDCheckBitmapSize(&flag, "big.bmp", 640, 480), 1);
  EXPECT_EQ(flag, 1);
  // The limits are inclusive: exactly 640 by 480 still fits, and the flag falls back from 1 to 0.
  EXPECT_EQ(DDCheckBitmapSize(&flag, "fit.bmp", 640, 480), 1);
  EXPECT_EQ(flag, 0);
  flag = 7;
  // A missing file returns 0 but still writes the flag, so a caller cannot tell it from a fitting
  // picture by the flag alone.
  EXPECT_EQ(DDCheckBitmapSize(&flag, "none.bmp", 640, 480), 0);
  EXPECT_EQ(flag, 0);
}

// Colour i is (i, 255 - i, 3i mod 256), so every entry differs and a test can work out what to
// expect: entry 100 is (100, 155, 44).
std::vector<std::uint32_t> Colours() {
  std::vector<std::uint32_t> c(256);
  for (int i = 0; i < 256; ++i) c[i] = static_cast<std::uint32_t>(i << 16 | (255 - i) << 8 | (i * 3 % 256));
  return c;
}

TEST(Palette, EightBitPaletteBitmapGivesItsColourTable) {
  ScopedGameFolder folder;
  std::vector<std::uint32_t> idx(32 * 24, 0);
  // Lays the 256 indices out as a 16 by 16 block below eight rows of index 0: index 100 lands in
  // row 14, column 4. The first pixel therefore stays index 0, which the key checks below depend
  // on.
  for (int i = 0; i < 256; ++i) idx[(8 + i / 16) * 32 + i % 16] = static_cast<std::uint32_t>(i);
  folder.WriteFile("pal8.bmp", MakeBmp(32, 24, 8, idx, Colours()));
  {
    LayerSession s(false, 8, 0);
    ASSERT_TRUE(s.Started());
    PALETTEENTRY pal[256];
    ASSERT_TRUE(DDLoadPaletteFromFile(pal, "pal8.bmp"));
    EXPECT_EQ(pal[100].peRed, 100);
    EXPECT_EQ(pal[100].peGreen, 155);
    // At 8 bits the flags depend on the position: indices near either end, such as 5 and 250, are
    // PC_EXPLICIT, while 100 in the middle is PC_RESERVED.
    EXPECT_EQ(pal[5].peFlags, PC_EXPLICIT);
    EXPECT_EQ(pal[100].peFlags, PC_RESERVED);
    EXPECT_EQ(pal[250].peFlags, PC_EXPLICIT);
    EXPECT_EQ(lpDDPalette->entries[100].peRed, 100) << "the display palette is set at 8 bits";
    ASSERT_TRUE(DDSetTransmit("pal8.bmp"));
    EXPECT_EQ(DDKeyPixel, 0u) << "the first pixel's index";
  }
  {
    LayerSession s(true, 16);
    ASSERT_TRUE(s.Started());
    PALETTEENTRY pal[256];
    ASSERT_TRUE(DDLoadPaletteFromFile(pal, "pal8.bmp"));
    EXPECT_EQ(pal[0].peFlags, 255);
    ASSERT_TRUE(DDSetTransmit("pal8.bmp"));
    // Entry 0 (0, 255, 0) is the key source; the key colour keeps its 8-bit channels.
    EXPECT_EQ(lpDTCon->rgbTransmit16Source.rgbtGreen, 255);
    EXPECT_EQ(lpDTCon->rgbTransmit.rgbtGreen, 255);
    // The same green in two forms: 0xFF00FF00 has full alpha above 8-bit channels, and 0x83E0 is
    // the alpha bit 0x8000 plus five green bits, 31 << 5 = 0x03E0.
    EXPECT_EQ(lpDTCon->dwKeyColor, 0xFF00FF00u);
    EXPECT_EQ(lpDTCon->wTransmit_16, 0x83E0u);
  }
  PALETTEENTRY untouched[256]{};
  LayerSession s(false, 32);
  EXPECT_FALSE(DDLoadPaletteFromFile(untouched, "missing.bmp"));
}

TEST(Palette, DeeperScreensReadTheSwatchesBack) {
  ScopedGameFolder folder;
  folder.WriteFile("pal.bmp", gfxtest::MakePaletteBmp24(0xFF00FF, Colours()));
  struct Case {
    bool gl;
    int bpp;
  } cases[] = {{false, 16}, {false, 32}, {true, 16}, {true, 32}};
  for (const Case& c : cases) {
    LayerSession s(c.gl, c.bpp);
    ASSERT_TRUE(s.Started());
    PALETTEENTRY pal[256]{};
    ASSERT_TRUE(DDLoadPaletteFromFile(pal, "pal.bmp"));
    // Both ends, the entry next to the first, and one from the middle whose channels do not divide
    // evenly at 16 bits.
    for (int i : {0, 1, 100, 255}) {
      std::uint32_t rgb = Colours()[i];
      int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 255), b = static_cast<int>(rgb & 255);
      if (!c.gl && c.bpp == 16) {
        // Held at the screen's channel widths.
        EXPECT_EQ(pal[i].peRed, r * 31 / 255) << i;
        // Green has six bits here against five for red and blue, so colour 100, (100, 155, 44),
        // comes back as (12, 38, 5).
        EXPECT_EQ(pal[i].peGreen, g * 63 / 255) << i;
        EXPECT_EQ(pal[i].peBlue, b * 31 / 255) << i;
        // The entry already holds narrowed channels, so DDPalToRGB16 must join them without
        // scaling again to match the word packed from the 8-bit colour.
        EXPECT_EQ(DDPalToRGB16(pal[i]), DDPackPixel(PixelInfo, r, g, b));
      } else if (c.bpp == 16) {
        // OpenGL at 16 bits narrows to five bits and widens again, losing a little: red 100
        // becomes 12 and then 98, green 155 becomes 18 and then 148.
        EXPECT_EQ(pal[i].peRed, (r * 31 / 255) * 255 / 31) << i;
        EXPECT_EQ(pal[i].peGreen, (g * 31 / 255) * 255 / 31) << i;
      } else {
        EXPECT_EQ(pal[i].peRed, r) << i;
        EXPECT_EQ(pal[i].peGreen, g) << i;
        EXPECT_EQ(pal[i].peBlue, b) << i;
      }
    }
  }
}

TEST(ColourKey, KeyFromColourAndFromThePaletteBitmap) {
  ScopedGameFolder folder;
  folder.WriteFile("pal.bmp", gfxtest::MakePaletteBmp24(0xFF00FF, Colours()));
  {
    LayerSession s(false, 32);
    DDSetTransmit(255, 0, 255);
    EXPECT_EQ(DDKeyPixel, 0xFF00FFu);
    EXPECT_EQ(lpDDCon->rgbKey.rgbtRed, 255);
    // Moves the key away from magenta first, so the next check can only pass if the bitmap really
    // set it.
    DDSetTransmit(1, 2, 3);
    ASSERT_TRUE(DDSetTransmit("pal.bmp"));
    EXPECT_EQ(DDKeyPixel, 0xFF00FFu);
  }
  {
    LayerSession s(false, 16);
    ASSERT_TRUE(DDSetTransmit("pal.bmp"));
    // Magenta in 5-6-5: 31 << 11 plus 31.
    EXPECT_EQ(DDKeyPixel, 0xF81Fu);
    EXPECT_EQ(lpDDCon->rgbTransmit16Source.rgbtRed, 255) << "the 24-bit picture's key source colour";
    EXPECT_EQ(lpDDCon->rgbTransmit16Source.rgbtGreen, 0);
  }
  {
    LayerSession s(true, 32);
    ASSERT_TRUE(DDSetTransmit("pal.bmp"));
    EXPECT_EQ(lpDTCon->dwKeyColor, 0xFFFF00FFu);
    // Under OpenGL the key lives in lpDTCon, and DDKeyPixel stays 0.
    EXPECT_EQ(DDKeyPixel, 0u);
    EXPECT_FALSE(DDSetTransmit("missing.bmp"));
    EXPECT_EQ(lpDTCon->dwKeyColor, 0xFFFF00FFu) << "a failed read keeps the key";
  }
  {
    LayerSession s(true, 16);
    ASSERT_TRUE(DDSetTransmit("pal.bmp"));
    // Magenta with one alpha bit and five bits per channel: 0x8000 + (31 << 10) + 31.
    EXPECT_EQ(lpDTCon->wTransmit_16, 0xFC1Fu);
    EXPECT_EQ(lpDTCon->rgbTransmit.rgbtRed, 255) << "the key colour is widened to 8 bits";
    // A 16-bit texture from a 24-bit picture turns exactly the key colour transparent.
    folder.WriteFile("k.bmp", MakeBmp(2, 1, 24, {0xFF00FF, 0xFE00FF}));
    DDSURFACEDATA sd;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "k.bmp", 1, 16, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(RawPixel(&sd, 0, 0), 0u);
    // Not the 5-6-5 magenta seen above: with the alpha bit on top, red 0xFE narrows to 254 * 31 /
    // 255 = 30, so the word is 0x8000 + (30 << 10) + 31. One step away from the key, the pixel
    // must stay opaque.
    EXPECT_EQ(RawPixel(&sd, 1, 0), 0xF81Fu);
    DDReleaseSurface(&sd);
  }
}

}  // namespace
