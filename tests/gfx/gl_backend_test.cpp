// The OpenGL back end: the same drawing script as the software back end, read back and
// compared, and the paths only the OpenGL back end has.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/effect_colour.h"
#include "gfx_fixture.h"
#include "runtime/report_log.h"
#include "support/param_names.h"

namespace {

using gfxtest::LayerSession;
using gfxtest::MakeBmp;
using gfxtest::RawPixel;
using gfxtest::ReadRgb;

// Pure magenta. DrawScript hands it to the layer through the first pixel of pal.bmp, the GlOnly
// fixture through DDSetTransmit(255, 0, 255), so both routes have to name the same colour as the
// pictures built here.
constexpr std::uint32_t kKey = 0xFF00FF;

// 256 distinct colours: 37 and 91 are odd, so red and green each run through 0..255 without
// repeating, and blue counts down. Entry 1 is 0x255BFE and entry 16 is 0x50B0EF. Green is 0 only
// in entry 0, which is 0x0000FF, so no entry equals the key.
std::vector<std::uint32_t> PaletteColours() {
  std::vector<std::uint32_t> c(256);
  for (int i = 0; i < 256; ++i) c[i] = static_cast<std::uint32_t>((i * 37 % 256) << 16 | (i * 91 % 256) << 8 | (255 - i));
  return c;
}

// A 64 x 32 sheet: two 32 x 32 cells of a gradient with a key-coloured hole and border.
std::vector<std::uint32_t> SheetPixels() {
  std::vector<std::uint32_t> px(64 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      // The hole covers columns 10..13 and rows 8..19 of each cell; row 0 and the cell's last
      // column are key too. With the border on the right side alone, a mirrored cell cannot pass
      // for an unmirrored one.
      bool hole = (x % 32 >= 10 && x % 32 < 14 && y >= 8 && y < 20) || y == 0 || x % 32 == 31;
      // Red reaches at most 62 * 4 = 248 outside the border, so no gradient pixel is the key
      // colour by accident.
      px[y * 64 + x] = hole ? kKey : static_cast<std::uint32_t>((x * 4) << 16 | (y * 8) << 8 | (x + y) * 3);
    }
  return px;
}

// The folder must hold both pictures before DrawScript loads the palette, the key and the sheet by
// file name.
void WriteFixtures(const ScopedGameFolder& folder) {
  folder.WriteFile("pal.bmp", gfxtest::MakePaletteBmp24(kKey, PaletteColours()));
  folder.WriteFile("sheet.bmp", MakeBmp(64, 32, 24, SheetPixels()));
}

// Passed to DDChangeColor in this order. Alpha runs against the usual sense of opacity: 0 is the
// full tint and 255 leaves the frame as it was.
struct Tint {
  int alpha, red, green, blue;
};

// One frame drawn through the layer's public operations only, tinted at the end when asked.
std::vector<std::uint32_t> DrawScript(bool gl, int bpp, const Tint* tint = nullptr) {
  // Declared before the session, so it is destroyed after it: the layer is shut down while the
  // folder still exists.
  ScopedGameFolder folder;
  WriteFixtures(folder);
  LayerSession s(gl, bpp);
  EXPECT_TRUE(s.Started());
  // The control pointers show which back end really runs. Without these two checks a run on the
  // wrong one would compare a picture with itself and pass.
  EXPECT_EQ(lpDTCon != nullptr, gl);
  EXPECT_EQ(lpDDCon != nullptr, !gl);
  EXPECT_TRUE(DDLoadPaletteFromFile(BasePalette, "pal.bmp"));
  // The key is set before the sheet is loaded as a keyed surface.
  EXPECT_TRUE(DDSetTransmit("pal.bmp"));
  DDSURFACEDATA sheet, work;
  // Success is 0 here, unlike DDCreateSurface below, which returns true.
  EXPECT_EQ(DDCreateSurfaceFromFile(&sheet, "sheet.bmp", 1, bpp, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0), 0);
  EXPECT_TRUE(DDCreateSurface(&work, 64, 64, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));

  // Covers the whole screen, so nothing compared later depends on what the buffer held before. The
  // last argument is a palette number, not a colour.
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
  // This blit and the next two hang over the left, right and bottom edges. At x = -8 the source
  // columns 8..31 land on screen columns 0..23; at x = 630 and at y = 470 ten columns or rows
  // remain.
  DDBltFast(&BackBuffer, -8, 5, 32, 32, &sheet, 0, 0, 1);
  DDBltFast(&BackBuffer, 630, 100, 32, 32, &sheet, 32, 0, 1);
  DDBltFast(&BackBuffer, 100, 470, 32, 32, &sheet, 0, 0, 1);
  DDBltFast(&BackBuffer, 200, 200, 32, 32, &sheet, 0, 0, 0);  // opaque copy: the key colour shows
  // The 32 x 32 cell is stretched to twice its size in both directions.
  DDBlt(&BackBuffer, 300, 50, 64, 64, &sheet, 0, 0, 32, 32, 1);
  // A negative source width mirrors: the start is the edge just past the first column read, so 32
  // with width -32 reads columns 31 down to 0.
  DDBlt(&BackBuffer, 400, 50, 32, 32, &sheet, 32, 0, -32, 32, 1);
  // Fills are clipped as well: this one keeps columns 0..9, the next one 40 columns and 10 rows in
  // the bottom right corner.
  DDFillRect(&BackBuffer, -10, 300, 20, 10, 5);
  DDFillRect(&BackBuffer, 600, 470, 100, 100, 200);
  // Number 0 clears the keyed surface, so when it is blitted with the key at 500,300 the screen
  // shows through around the cell and the small square.
  DDFillSurface(&work, 0);
  DDBltFast(&work, 16, 16, 32, 32, &sheet, 32, 0, 1);
  DDFillRect(&work, 0, 0, 8, 8, 77);
  DDBltFast(&BackBuffer, 500, 300, 64, 64, &work, 0, 0, 1);
  DDBeginBatch(1);
  DDRegisterBatchTexture(&sheet);
  // The blits are 40 pixels apart and 32 wide and share one texture, so the sorting of this batch
  // cannot change the picture. The source alternates between the two cells.
  for (int i = 0; i < 10; ++i) DDBltFast(&BackBuffer, 20 + i * 40, 400, 32, 32, &sheet, (i % 2) * 32, 0, 1);
  DDEndBatch();
  DDBeginFillBatch();
  DDFillRect(&BackBuffer, 10, 150, 30, 4, 9);
  DDFillRect(&BackBuffer, 10, 160, 30, 4, 10);
  DDEndFillBatch();
  // The tint comes last so that it covers everything drawn above, and before the frame is read
  // back.
  if (tint) {
    EXPECT_EQ(DDChangeColor(&BackBuffer, 0, 0, 640, 480, tint->alpha, tint->red, tint->green, tint->blue), 1);
  }
  // A copy in ordinary memory, which stays valid after the surfaces are released and the session
  // ends.
  std::vector<std::uint32_t> frame = ReadRgb(&BackBuffer);
  DDReleaseSurface(&sheet);
  DDReleaseSurface(&work);
  return frame;
}

struct CompareCase {
  int bpp;
  int tolerance;      // per channel, 8-bit units
  int tintTolerance;  // the same after a tint, which the OpenGL back end rounds to its texture depth once more
};

class BackEndsAgree : public ::testing::TestWithParam<CompareCase> {};

// The pixels where two frames differ by more than the tolerance in a channel (at most ten).
void ExpectSamePicture(const std::vector<std::uint32_t>& soft, const std::vector<std::uint32_t>& gl, int tolerance) {
  // Ends this helper on a mismatch; the loop below indexes both frames by the size of the first.
  ASSERT_EQ(soft.size(), gl.size());
  int bad = 0;
  for (size_t i = 0; i < soft.size() && bad < 10; ++i) {
    for (int shift : {16, 8, 0}) {
      int a = static_cast<int>((soft[i] >> shift) & 255), b = static_cast<int>((gl[i] >> shift) & 255);
      // One failure is reported per pixel: the break skips its remaining channels, so the limit of
      // ten counts pixels and not channels.
      if (std::abs(a - b) > tolerance) {
        // The position assumes frames 640 pixels wide: index 3841 is printed as 1,6. It is written
        // before std::hex switches the stream over for the colours.
        ADD_FAILURE() << "pixel " << i % 640 << "," << i / 640 << " software " << std::hex << soft[i] << " OpenGL "
                      << gl[i];
        ++bad;
        break;
      }
    }
  }
}

TEST_P(BackEndsAgree, SameScriptSamePicture) {
  const CompareCase c = GetParam();
  // The two runs follow each other, each with its own session, because the layer keeps its state
  // in globals and one back end is up at a time.
  std::vector<std::uint32_t> soft = DrawScript(false, c.bpp);
  ExpectSamePicture(soft, DrawScript(true, c.bpp), c.tolerance);
  // The script must have drawn something, not two empty frames.
  EXPECT_NE(soft[6 * 640 + 1], soft[0]);
  // Pixel 211,210 lies in the opaque copy placed at 200,200, so it shows sheet column 11, row 10,
  // which is inside the hole.
  EXPECT_EQ(soft[210 * 640 + 200 + 11], kKey);
}

// The screen tint: full, partial and none, in a colour that keeps some of every channel.
TEST_P(BackEndsAgree, TintedScriptSamePicture) {
  const CompareCase c = GetParam();
  // The untinted software frame is the reference for the direction checks at the end of the loop.
  const std::vector<std::uint32_t> plain = DrawScript(false, c.bpp);
  for (const Tint& tint : {Tint{0, 255, 160, 40}, Tint{150, 90, 200, 255}, Tint{255, 0, 0, 0}}) {
    SCOPED_TRACE(tint.alpha);
    const std::vector<std::uint32_t> soft = DrawScript(false, c.bpp, &tint);
    ExpectSamePicture(soft, DrawScript(true, c.bpp, &tint), c.tintTolerance);
    // Pixel 1,6 comes from the blit at -8,5, so it holds sheet column 9, row 1: 0x24081E at 32
    // bits, a gradient pixel and neither key nor background.
    const std::uint32_t before = plain[6 * 640 + 1], after = soft[6 * 640 + 1];
    if (tint.alpha == 255) {
      EXPECT_EQ(after, before) << "alpha 255 leaves the frame";
    } else {
      EXPECT_NE(after, before) << "the frame is tinted";
      // Compares blue alone; the check before it covers the pixel as a whole.
      EXPECT_LE(after & 0xFF, before & 0xFF) << "a tint only darkens toward its colour";
    }
  }
}

// 32 bits agree exactly (a tint within its rounding); at 16 bits the OpenGL textures hold 5-bit
// green where the software screen holds 6 bits, so a channel may differ by one 5-bit step plus
// the truncation of widening, and by one step more after a tint.
INSTANTIATE_TEST_SUITE_P(Depths, BackEndsAgree, ::testing::Values(CompareCase{32, 0, 1}, CompareCase{16, 9, 12}),
                         [](const ::testing::TestParamInfo<CompareCase>& info) {
                           // Gives the instances the suffixes 32bit and 16bit, which must stay
                           // unique within the suite.
                           return NumberName(info.param.bpp) + "bit";
                         });

class GlOnly : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, but TearDown still runs and shuts the layer down.
  void SetUp() override {
    session_ = std::make_unique<LayerSession>(true, 32);
    ASSERT_TRUE(session_->Started());
    ASSERT_NE(lpDTCon, nullptr);
    ASSERT_EQ(lpDDCon, nullptr);
    // These tests load no palette picture, so the key is set by its channels, before a test loads
    // a keyed file.
    DDSetTransmit(255, 0, 255);
  }
  // Destroying the session calls DDUnInit, so the next test starts from a layer that is down.
  void TearDown() override { session_.reset(); }
  std::unique_ptr<LayerSession> session_;
};

// A 4 x 1 keyed texture from a file: opaque red, key, opaque green, opaque blue.
void MakeKeyedStrip(const ScopedGameFolder& folder, DDSURFACEDATA& sd, int dtMemory = DTMEMORYTYPE_VIDEO_RT) {
  folder.WriteFile("strip.bmp", MakeBmp(4, 1, 24, {0xFF0000, kKey, 0x00FF00, 0x0000FF}));
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "strip.bmp", 1, 32, 0, dtMemory, 0, 0, 0, 0, 0), 0);
}

TEST_F(GlOnly, OpaqueCopyOfAKeyedPictureLeavesTransparencyInTargetsAndKeyColourInTheBackBuffer) {
  ScopedGameFolder folder;
  DDSURFACEDATA strip, target;
  MakeKeyedStrip(folder, strip);
  ASSERT_TRUE(DDCreateSurface(&target, 8, 8, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDFillRectColor(&target, 0, 0, 8, 8, 0xFF404040);
  // The last argument 0 asks for a copy without the key test. The key texel is therefore written
  // too, replacing the grey with a stored value of alpha 0.
  DDBltFast(&target, 0, 0, 4, 1, &strip, 0, 0, 0);
  EXPECT_EQ(RawPixel(&target, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(RawPixel(&target, 1, 0), 0x00000000u) << "the key texel is transparent in the target";
  DDFillRectColor(&BackBuffer, 0, 0, 8, 8, 0xFF404040);
  DDBltFast(&BackBuffer, 0, 0, 4, 1, &strip, 0, 0, 0);
  // The mask drops the alpha byte, so just the visible colour is compared.
  EXPECT_EQ(RawPixel(&BackBuffer, 1, 0) & 0xFFFFFF, 0xFF00FFu) << "the back buffer shows the key colour";
  DDBltFast(&BackBuffer, 0, 2, 4, 1, &strip, 0, 0, 1);
  EXPECT_EQ(RawPixel(&BackBuffer, 1, 2) & 0xFFFFFF, 0x404040u) << "a keyed copy leaves the destination";
  DDReleaseSurface(&strip);
  DDReleaseSurface(&target);
}

TEST_F(GlOnly, ProcessorCopyFromSystemTexturesSkipsTransparentTexels) {
  ScopedGameFolder folder;
  DDSURFACEDATA strip;
  MakeKeyedStrip(folder, strip, DTMEMORYTYPE_SYSTEM);
  // No texture object stands behind a system surface, which is what sends the blit below down the
  // processor path.
  ASSERT_EQ(strip.lpDT->texture, 0u);
  DDFillRectColor(&BackBuffer, 0, 0, 8, 8, 0xFF404040);
  DDBltFast(&BackBuffer, 2, 3, 4, 1, &strip, 0, 0, 1);
  EXPECT_EQ(RawPixel(&BackBuffer, 2, 3) & 0xFFFFFF, 0xFF0000u);
  // The strip covers x = 2..5, so x = 3 is its key texel and must still show the grey fill.
  EXPECT_EQ(RawPixel(&BackBuffer, 3, 3) & 0xFFFFFF, 0x404040u);
  EXPECT_EQ(RawPixel(&BackBuffer, 5, 3) & 0xFFFFFF, 0x0000FFu);
  DDReleaseSurface(&strip);
}

// One quad from a texel of known colour with a given stage state, read back.
DWORD DrawWithStage(DDSURFACEDATA& texel, DWORD dest, DWORD diffuse, const DTSTAGE& st) {
  // The fill gives the blend a known destination, so the result depends on the stage, the diffuse
  // colour and this value alone.
  DDFillRectColor(&BackBuffer, 0, 0, 4, 4, dest);
  // Corners at -0.5 and 3.5 make the quad cover pixels 0..3 in both directions. The order is top
  // left, bottom left, top right, bottom right, each with position, diffuse colour and texture
  // coordinates.
  DTVERTEX v[4] = {{-0.5f, -0.5f, diffuse, 0, 0}, {-0.5f, 3.5f, diffuse, 0, 1}, {3.5f, -0.5f, diffuse, 1, 0},
                   {3.5f, 3.5f, diffuse, 1, 1}};
  EXPECT_TRUE(DDDrawQuads(&BackBuffer, &texel, v, 1, st));
  return RawPixel(&BackBuffer, 1, 1) & 0xFFFFFF;
}

TEST_F(GlOnly, ShaderReproducesTheTextureStageOperations) {
  DDSURFACEDATA texel;
  ASSERT_TRUE(DDCreateSurface(&texel, 1, 1, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDFillRectColor(&texel, 0, 0, 1, 1, 0xFF806040);  // the texture colour
  // Sets the operations and second arguments; the first arguments keep their defaults, which the
  // "select texture" case shows to be the texture.
  auto stage = [](int cop, int carg2, int aop, int aarg2, DWORD factor) {
    DTSTAGE s;
    s.colorOp = cop, s.colorArg2 = carg2, s.alphaOp = aop, s.alphaArg2 = aarg2, s.textureFactor = factor;
    return s;
  };
  // Worked per channel against texture 0x806040. Modulate: 0x80 * 0x80 / 255 is 0x40. Add: 0x80 +
  // 0xA0 stops at 0xFF. Subtract: 0x80 - 0x90 stops at 0. Factor alpha 0x80 mixes half the texture
  // with half of a black factor. In the last case the alpha halves the colour over black; dividing
  // the whole number works because each channel is even.
  struct Case {
    const char* name;
    DTSTAGE st;
    DWORD diffuse;
    DWORD expect;
  } cases[] = {
      {"select texture", stage(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0), 0xFF000000,
       0x806040},
      {"select diffuse", stage(D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0), 0xFF102030,
       0x102030},
      {"modulate", stage(D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0), 0xFF80FF00, 0x406000},
      {"add saturates", stage(D3DTOP_ADD, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0), 0xFFA01010, 0xFF7050},
      {"subtract clamps", stage(D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0), 0xFF90201F,
       0x004021},
      {"blend by factor alpha", stage(D3DTOP_BLENDFACTORALPHA, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0x80000000),
       0xFFFFFFFF, 0x403020},
      {"half alpha from diffuse", stage(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_DIFFUSE, 0),
       0x80000000, 0x806040 / 2 + 0x000000},
  };
  for (const Case& c : cases) {
    // The black destination adds nothing, so a source alpha below 255 shows up as a plain
    // darkening.
    DWORD got = DrawWithStage(texel, 0xFF000000, c.diffuse, c.st);
    for (int shift : {16, 8, 0}) {
      int a = static_cast<int>((got >> shift) & 255), b = static_cast<int>((c.expect >> shift) & 255);
      // One unit is allowed for rounding, since 0x80 / 255 is not exactly a half.
      EXPECT_NEAR(a, b, 1) << c.name << " got " << std::hex << got;
    }
  }
  DDReleaseSurface(&texel);
}

TEST_F(GlOnly, DrawStateModulatesAndBlendsBlits) {
  DDSURFACEDATA white;
  ASSERT_TRUE(DDCreateSurface(&white, 2, 2, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDFillRectColor(&white, 0, 0, 2, 2, 0xFFFFFFFF);
  DDFillRectColor(&BackBuffer, 0, 0, 4, 4, 0xFF0000FF);
  // Modulating white yields the draw colour itself, so the pixel must read 0xFF8000.
  DDDRAWSTATE tint{0xFFFF8000, D3DTOP_MODULATE};
  DDBltFastWithState(&BackBuffer, 0, 0, 2, 2, &white, 0, 0, 0, tint);
  EXPECT_EQ(RawPixel(&BackBuffer, 0, 0) & 0xFFFFFF, 0xFF8000u);
  EXPECT_EQ(lpDTCon->dwDrawColor, 0xFFFFFFFFu) << "the state is reset after the blit";
  // Set this way the state stays in force until the two reset calls below. White at alpha 0x80
  // over blue gives red 128, while blue stays 255 because both sides have it in full.
  DDSetDrawColor(0x80FFFFFF);
  DDSetAlphaOp(D3DTOP_MODULATE);
  DDBltFast(&BackBuffer, 2, 0, 2, 2, &white, 0, 0, 0);
  DDResetAlphaOp();
  DDResetDrawColor();
  DWORD p = RawPixel(&BackBuffer, 2, 0);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 128, 1);
  EXPECT_NEAR(static_cast<int>(p & 255), 255, 1);
  DDReleaseSurface(&white);
}

TEST_F(GlOnly, SortedBatchDrawsUnregisteredThenRegisteredInRegistrationOrder) {
  DDSURFACEDATA a, b, c;
  for (auto* s : {&a, &b, &c}) ASSERT_TRUE(DDCreateSurface(s, 2, 2, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDFillRectColor(&a, 0, 0, 2, 2, 0xFFAA0000);
  DDFillRectColor(&b, 0, 0, 2, 2, 0xFF00BB00);
  DDFillRectColor(&c, 0, 0, 2, 2, 0xFF0000CC);
  // The same calls run in both modes. The three blits cover the same pixels, so the colour left at
  // the end tells which was drawn last.
  for (int sort : {1, 0}) {
    DDFillRectColor(&BackBuffer, 0, 0, 2, 2, 0xFF000000);
    DDBeginBatch(sort);
    DDRegisterBatchTexture(&a);
    DDRegisterBatchTexture(&b);
    // Drawn in the order b, a, c but registered as a, b, so sorting by registration and keeping
    // the call order end in different colours.
    DDBltFast(&BackBuffer, 0, 0, 2, 2, &b, 0, 0, 0);
    DDBltFast(&BackBuffer, 0, 0, 2, 2, &a, 0, 0, 0);
    DDBltFast(&BackBuffer, 0, 0, 2, 2, &c, 0, 0, 0);
    if (sort)
      EXPECT_EQ(RawPixel(&BackBuffer, 0, 0) & 0xFFFFFF, 0u) << "a sorted batch draws nothing before it ends";
    else
      EXPECT_EQ(RawPixel(&BackBuffer, 0, 0) & 0xFFFFFF, 0x0000CCu) << "a lock sees what was queued before it";
    DDEndBatch();
    // Sorted: c (unregistered), then a, then b; in call order: b, a, c.
    EXPECT_EQ(RawPixel(&BackBuffer, 0, 0) & 0xFFFFFF, sort ? 0x00BB00u : 0x0000CCu) << "sort " << sort;
  }
  EXPECT_FALSE(DDSpriteBatchOn());
  DDBeginBatch(0);
  DDEndBatch();
  EXPECT_FALSE(DDSpriteBatchOn()) << "an empty batch only turns batching off";
  // A begin inside an open batch keeps what was queued.
  DDFillRectColor(&BackBuffer, 0, 0, 2, 2, 0xFF000000);
  DDBeginBatch(0);
  DDBltFast(&BackBuffer, 0, 0, 2, 2, &a, 0, 0, 0);
  DDBeginBatch(0);
  // A single end closes the batch despite the two begins, and draws the blit queued before the
  // second one.
  DDEndBatch();
  EXPECT_EQ(RawPixel(&BackBuffer, 0, 0) & 0xFFFFFF, 0xAA0000u);
  for (auto* s : {&a, &b, &c}) DDReleaseSurface(s);
}

// Drawing outside the queue of a batch in call order (a fill, an effect quad, a processor copy)
// lands where the calls put it, as on the software back end.
TEST_F(GlOnly, DrawingOutsideTheQueueKeepsTheCallOrderOfAnUnsortedBatch) {
  DDSURFACEDATA a, sys;
  ASSERT_TRUE(DDCreateSurface(&a, 2, 2, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  ASSERT_TRUE(DDCreateSurface(&sys, 2, 2, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  DDFillRectColor(&a, 0, 0, 2, 2, 0xFFAA0000);
  DDFillRectColor(&sys, 0, 0, 2, 2, 0xFF00BB00);
  DDFillRectColor(&BackBuffer, 0, 0, 4, 1, 0xFF000000);
  DDBeginBatch(0);
  DDBltFast(&BackBuffer, 0, 0, 2, 1, &a, 0, 0, 0);
  // Each of the four pixels checks one step: first red on 0 and 1, this fill turns 0 blue, the
  // next blit makes 1 and 2 red, the system copy makes 2 and 3 green, the last blit turns 3 red. A
  // fill drawn too early would leave pixel 0 red; a system copy drawn too late would leave pixel 3
  // green.
  DDFillRectColor(&BackBuffer, 0, 0, 1, 1, 0xFF0000CC);  // over the first blit
  DDBltFast(&BackBuffer, 1, 0, 2, 1, &a, 0, 0, 0);       // over the fill's neighbour
  DDBltFast(&BackBuffer, 2, 0, 2, 1, &sys, 0, 0, 0);     // a copy the processor makes
  DDBltFast(&BackBuffer, 3, 0, 1, 1, &a, 0, 0, 0);
  DDEndBatch();
  EXPECT_EQ(RawPixel(&BackBuffer, 0, 0) & 0xFFFFFF, 0x0000CCu);
  EXPECT_EQ(RawPixel(&BackBuffer, 1, 0) & 0xFFFFFF, 0xAA0000u);
  EXPECT_EQ(RawPixel(&BackBuffer, 2, 0) & 0xFFFFFF, 0x00BB00u);
  EXPECT_EQ(RawPixel(&BackBuffer, 3, 0) & 0xFFFFFF, 0xAA0000u);
  DDReleaseSurface(&a);
  DDReleaseSurface(&sys);
}

TEST_F(GlOnly, FillsOfNumberZeroAndOutOfRangeNumbers) {
  ReportLogCapture log;
  SetTraceLog(0, nullptr);
  DDSURFACEDATA target;
  ASSERT_TRUE(DDCreateSurface(&target, 4, 4, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  // Written straight into the palette, so that number 3 has a known colour without loading a file.
  BasePalette[3] = PALETTEENTRY{1, 2, 3, 255};
  DDFillRect(&target, 0, 0, 4, 4, 3);
  EXPECT_EQ(RawPixel(&target, 0, 0), 0xFF010203u);
  DDFillRect(&target, 0, 0, 2, 4, 0);
  EXPECT_EQ(RawPixel(&target, 1, 1), 0u) << "number 0 clears a keyed target to full transparency";
  // 300 is past the 256 palette entries. Columns 2 and 3 still hold entry 3 at this point, so
  // reading 0 afterwards shows that the fill cleared them just as number 0 does.
  DDFillRect(&target, 2, 0, 2, 4, 300);
  EXPECT_EQ(RawPixel(&target, 3, 1), 0u);
  EXPECT_EQ(RawPixel(&target, 1, 1), 0u);
  DDReleaseSurface(&target);
}

TEST_F(GlOnly, AliasedMirrorEntriesMirrorTheSourceRectangleInItsCell) {
  // Plain structures without pixels: the call below works on the alias link, the mirror width and
  // the rectangle.
  DDSURFACEDATA base, alias;
  base.nMirrorWidth = 0;
  alias.lpAlias = &base;
  alias.nMirrorWidth = 32;
  int sx = 64, sy = 0, sw = 32, sh = 32;
  // The rectangle is changed in place. The cell 64..95 becomes start 96 with width -32, read from
  // column 95 down to 64.
  DDMirrorSourceRect(&alias, sx, sy, sw, sh);
  EXPECT_EQ(sx, 96);
  EXPECT_EQ(sw, -32);
  // Column 70 is 6 into its cell, so the mirrored start is 96 - 6 = 90. Both values are set again
  // because the previous call changed them.
  sx = 70, sw = 16;
  DDMirrorSourceRect(&alias, sx, sy, sw, sh);
  EXPECT_EQ(sx, 90);  // columns 89 down to 74
  EXPECT_EQ(sw, -16);
  sx = 0, sw = 64;
  DDMirrorSourceRect(&alias, sx, sy, sw, sh);
  EXPECT_EQ(sw, 64) << "a rectangle wider than a cell is left alone";
  EXPECT_EQ(sh, 32);
}

TEST_F(GlOnly, TextureSizeRules) {
  ExpectReportLine("このビデオカードでは横幅512を超える画像はサポートされていません！");
  // Forces the two size limits on, whatever the device reports, so the expected sizes do not
  // depend on the machine.
  lpDTCon->bPow2 = 1;
  lpDTCon->bSquareOnly = 1;
  // Sides are rounded up to a power of two, then the smaller is raised to the larger: 100 x 60
  // gives 128 x 64 and ends as 128 x 128; 1 x 3 gives 1 x 4 and ends as 4 x 4.
  struct Case {
    int w, h, aw, ah;
  } cases[] = {{100, 60, 128, 128}, {64, 64, 64, 64}, {64, 16, 64, 64}, {1, 3, 4, 4}};
  for (const Case& c : cases) {
    int w = c.w, h = c.h;
    DDAdjustTextureSize(w, h);
    EXPECT_EQ(w, c.aw) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.ah) << c.w << "x" << c.h;
  }
  DDSURFACEDATA sd;
  ASSERT_TRUE(DDCreateSurface(&sd, 100, 60, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  // The surface keeps the size asked for; the enlarged texture shows in the separate allocation
  // fields.
  EXPECT_EQ(sd.nWidth, 100);
  EXPECT_EQ(sd.nHeight, 60);
  EXPECT_EQ(sd.nAllocWidth, 128);
  EXPECT_EQ(sd.nAllocHeight, 128);
  DDReleaseSurface(&sd);
  lpDTCon->bPow2 = lpDTCon->bSquareOnly = 0;
  ReportLogCapture log;
  lpDTCon->nMaxTextureWidth = 512;
  EXPECT_FALSE(DDCheckTextureSize(600, 10));
  EXPECT_TRUE(log.Contains(gfxtest::U8(u8"このビデオカードでは横幅512を超える画像はサポートされていません！")));
  // The limit itself is still accepted.
  EXPECT_TRUE(DDCheckTextureSize(512, 10));
}

TEST_F(GlOnly, VirtualBackBufferHoldsTheFrameUntilSwitchedOff) {
  DDFillRectColor(&BackBuffer, 0, 0, 640, 480, 0xFF101010);
  DDSetVirtualBackBuffer(1);
  DDFillRectColor(&BackBuffer, 0, 0, 10, 10, 0xFF00FF00);
  // The fill named BackBuffer but landed in the virtual buffer, so callers need not know that it
  // is on.
  EXPECT_EQ(RawPixel(&VirBackBuffer, 5, 5) & 0xFFFFFF, 0x00FF00u);
  DDSURFACEDATA* target = &BackBuffer;
  // Takes the pointer by reference: it returns 1 and swaps the target while the virtual buffer is
  // on, and returns 0 once it is off.
  EXPECT_EQ(DDRedirectBackBuffer(target), 1);
  EXPECT_EQ(target, &VirBackBuffer);
  DDSetVirtualBackBuffer(0);
  target = &BackBuffer;
  EXPECT_EQ(DDRedirectBackBuffer(target), 0);
  DTLockGuard lock(&BackBuffer, true);
  ASSERT_TRUE(lock.Locked());
  DWORD p;
  std::memcpy(&p, lock.Row(5) + 5 * 4, 4);
  EXPECT_EQ(p & 0xFFFFFF, 0x00FF00u) << "switching off copies the frame onto the back buffer";
}

TEST(GlFallback, RefusedDeviceFallsBackToSoftware) {
  ReportLogCapture log;
  // Makes the following start fail, so the refusal can be tested on a machine whose device works.
  DDFailNextDeviceStart();
  ASSERT_FALSE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, SurfaceTable, SurfaceFileTable, kSurfaceTableSize));
  EXPECT_NE(lpDTCon, nullptr) << "the control block exists after a refused device";
  // Needed even though the start failed, because the control block is still there; the software
  // start below expects it gone.
  DDUnInit();
  EXPECT_EQ(lpDTCon, nullptr);
  ASSERT_TRUE(DDInit(0, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, SurfaceTable, SurfaceFileTable, kSurfaceTableSize));
  EXPECT_EQ(lpDTCon, nullptr);
  EXPECT_NE(lpDDCon, nullptr);
  EXPECT_EQ(PixelInfo.nRedShift, 16);
  DDFillRectColor(&BackBuffer, 0, 0, 2, 2, 0x123456);
  // The software screen stores the colour without an alpha byte, so the raw value is compared
  // unmasked.
  EXPECT_EQ(RawPixel(&BackBuffer, 1, 1), 0x123456u);
  DDUnInit();
  EXPECT_EQ(lpDDCon, nullptr);
}

TEST(GlFallback, OperationsTheRunningBackEndLacksTraceAndDoNothing) {
  ScopedGameFolder folder;
  // Tracing is turned on before either session starts, so the lines of both end up in one file.
  SetTraceLog(1, "EC_Game.txt");
  {
    LayerSession gl(true, 32);
    ASSERT_TRUE(gl.Started());
    // Full channels would not pack to 0, so this 0 means that no conversion took place.
    EXPECT_EQ(DDPalToRGB16(PALETTEENTRY{31, 63, 31, 0}), 0);
    void* bits = nullptr;
    EXPECT_FALSE(DDLock(&BackBuffer, nullptr, &bits, 32)) << "no success without pixels";
    EXPECT_EQ(bits, nullptr);
    EXPECT_TRUE(DDRestore());
  }
  {
    LayerSession soft(false, 16);
    ASSERT_TRUE(soft.Started());
    EXPECT_EQ(DDRestoreSurface(), 1);
  }
  // Tracing is switched off before the file is read.
  SetTraceLog(0, nullptr);
  std::string trace = folder.ReadFile("EC_Game.txt");
  for (const char8_t* line : {u8"DDPalToRGB16はDirect3Dでは未対応", u8"D3DではDDLockは未対応", u8"D3DではDDRestoreは未対応",
                              u8"DDではDDRestoreSurfaceは未対応"})
    EXPECT_NE(trace.find(gfxtest::U8(line)), std::string::npos) << gfxtest::U8(line);
}

}  // namespace

namespace {

TEST(GlSixteenBits, ProcessorPathTestsTheAlphaBitAndConvertsIntoTheFullScreenBackBuffer) {
  gfxtest::LayerSession s(true, 16, 0);
  ASSERT_TRUE(s.Started());
  // Windowed 0 selects the full-screen path; the conversions below rest on this buffer being
  // R5G6B5 while the texels have an alpha bit and five bits per channel.
  ASSERT_EQ(BackBuffer.lpDT->format, PixelFormat::RGB565);
  DDSURFACEDATA sys;
  ASSERT_TRUE(DDCreateSurface(&sys, 4, 1, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
  // Opaque red, a transparent texel that has red bit 3 set, opaque white, fully transparent.
  const DWORD texels[4] = {0xFC00, 0x2000, 0xFFFF, 0x0000};
  for (int x = 0; x < 4; ++x) gfxtest::WriteRaw(&sys, x, 0, texels[x]);
  DDFillRectColor(&BackBuffer, 0, 0, 8, 1, 0xFF0000FF);
  DDBltFast(&BackBuffer, 0, 0, 4, 1, &sys, 0, 0, 1);
  // 0xFC00 is the alpha bit plus red 31 in bits 10..14; without alpha and shifted to bits 11..15
  // it is 0xF800.
  EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 0, 0), 0xF800u) << "red moved to its R5G6B5 place";
  // The skipped texel has colour bits set, so it is the alpha bit that decides and not a zero
  // value. The blue fill remains.
  EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 1, 0), 0x001Fu) << "no alpha bit: transparent";
  // Green 31 becomes 62, one below the six-bit maximum, so white arrives as 0xFFDF and not 0xFFFF.
  EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 2, 0), 0xFFDFu) << "green doubled into six bits";
  EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 3, 0), 0x001Fu);
  // Read back out of the back buffer into a texture, the layout converts the other way.
  DDBltFast(&sys, 0, 0, 1, 1, &BackBuffer, 0, 0, 0);
  // Red 31 returns to bits 10..14 as 0x7C00, and the alpha bit 0x8000 is added because the back
  // buffer pixel counts as opaque.
  EXPECT_EQ(gfxtest::RawPixel(&sys, 0, 0), 0xFC00u);
  DDReleaseSurface(&sys);
}

}  // namespace

namespace {

TEST(SelfCopy, ABlitWithinOneSurfaceCopiesOnBothBackEnds) {
  for (bool gl : {false, true}) {
    gfxtest::LayerSession s(gl, 32);
    ASSERT_TRUE(s.Started());
    // Raw values differ in the top byte: the OpenGL surface gets alpha 255, the software one 0.
    // The checks below mask it off.
    DWORD a = gl ? 0xFF102030 : 0x102030, b = gl ? 0xFF405060 : 0x405060;
    DDFillRectColor(&BackBuffer, 0, 0, 640, 2, a);
    DDFillRectColor(&BackBuffer, 0, 0, 4, 2, b);
    // Copies columns 0..7 to 100..107, so the change of colour after column 3 must reappear
    // between 103 and 104. Source and destination do not overlap.
    DDBltFast(&BackBuffer, 100, 0, 8, 2, &BackBuffer, 0, 0, 0);
    EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 103, 1) & 0xFFFFFF, 0x405060u) << (gl ? "OpenGL" : "software");
    EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 104, 1) & 0xFFFFFF, 0x102030u) << (gl ? "OpenGL" : "software");
  }
}

}  // namespace
