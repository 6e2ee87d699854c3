// The per-pixel effect loops at every colour depth, on plain pixel memory.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/effect_pixels.h"

using fx::BackEnd;
using fx::ChannelLayout;
using fx::PixelContext;
using fx::PixelView;

namespace {

// Each layout lists the shifts of red, green, blue and alpha, then the largest value of each field
// in the same order. A last value of 0 means there is no alpha field, as in both 565 layouts.
constexpr ChannelLayout kArgb1555{10, 5, 0, 15, 31, 31, 31, 1};
constexpr ChannelLayout kRgb565{11, 5, 0, 16, 31, 63, 31, 0};
constexpr ChannelLayout kArgb8888{16, 8, 0, 24, 255, 255, 255, 255};
constexpr ChannelLayout kRgb565Plain{11, 5, 0, 0, 31, 63, 31, 0};
constexpr ChannelLayout kRgb888Plain{16, 8, 0, 0, 255, 255, 255, 0};

struct Depth {
  const char* name;
  PixelContext ctx;
};

// The back buffer is 565 whatever the pixel layout, so a 1555 context can be made to draw into it
// by setting destFullScreenBackBuffer afterwards. At 8 bits callers pass an empty layout, since
// pixels are indexes without colour fields.
PixelContext Make(BackEnd be, int bpp, ChannelLayout px, std::uint32_t key) {
  PixelContext c;
  c.backEnd = be;
  c.bpp = bpp;
  c.pixel = px;
  c.backBuffer = kRgb565;
  c.keyPixel = key;
  return c;
}

// The four depths that average colours; 8 bits works on indexes and is tested apart.
const std::vector<Depth>& ColourDepths() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid. The
  // software keys are magenta in their own format, 0xF81F being red 31, green 0, blue 31.
  static const std::vector<Depth> d = {
      {"hardware16", Make(BackEnd::Hardware, 16, kArgb1555, 0)},
      {"hardware32", Make(BackEnd::Hardware, 32, kArgb8888, 0)},
      {"software16", Make(BackEnd::Software, 16, kRgb565Plain, 0xF81F)},
      {"software32", Make(BackEnd::Software, 32, kRgb888Plain, 0xFF00FF)},
  };
  return d;
}

// A surface of w x h pixels; padding columns beyond the width hold a loud colour so that a
// read past the edge changes the result.
struct Surface {
  // The pitch counts pixels, not bytes. It must stay declared before store, because members are
  // initialised in declaration order and the size of store is computed from it.
  int bpp, w, h, pitch;
  std::vector<std::uint32_t> store;
  Surface(int bpp_, int w_, int h_, std::uint32_t fill = 0, int pad = 3)
      : bpp(bpp_), w(w_), h(h_), pitch(w_ + pad), store(static_cast<std::size_t>(pitch) * h_ + 4, 0) {
    // Runs to the pitch rather than the width: with w = 3 and pad = 3, columns 3 to 5 receive all
    // ones. Put therefore has to reach columns past w.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < pitch; ++x) Put(x, y, x < w ? fill : 0xFFFFFFFFu);
  }
  // The view borrows store, so it is valid only while this surface lives. Put and At build a view
  // on each call, so a copied Surface reads and writes its own pixels.
  PixelView View() { return PixelView{store.data(), pitch, w, h}; }
  void Put(int x, int y, std::uint32_t p) { fx::WritePixel(PixelView{store.data(), pitch, w, h}, bpp, x, y, p); }
  std::uint32_t At(int x, int y) { return fx::ReadPixel(View(), bpp, x, y); }
};

// A colour given in channel units of the depth (5/6-bit fields at 16 bits, bytes at 32), with
// the opaque marker the depth uses.
std::uint32_t Colour(const PixelContext& c, int r, int g, int b) {
  // Components are neither clamped nor masked, so a value above its field's maximum would spill
  // into the next field. Colour 4, 8, 12 becomes 0x210C in plain 565 and 0x910C in 1555 with its
  // alpha bit.
  const ChannelLayout& l = c.pixel;
  std::uint32_t p = (static_cast<std::uint32_t>(r) << l.redShift) | (static_cast<std::uint32_t>(g) << l.greenShift) |
                    (static_cast<std::uint32_t>(b) << l.blueShift);
  if (c.backEnd == BackEnd::Hardware) p |= c.bpp == 16 ? 0x8000u : 0xFF000000u;
  return p;
}

// Equality lets gtest compare three fields at once, and the stream operator below prints them when
// they differ. That operator has to stay in this namespace so that argument-dependent lookup finds
// it.
struct Channels {
  int r, g, b;
  bool operator==(const Channels&) const = default;
};
// Drops alpha and the top byte, so tests that care about the opaque marker or the kept destination
// byte check them on the raw pixel.
Channels Fields(const PixelContext& c, std::uint32_t p) {
  const ChannelLayout& l = c.pixel;
  return {static_cast<int>((p >> l.redShift) & l.redMax), static_cast<int>((p >> l.greenShift) & l.greenMax),
          static_cast<int>((p >> l.blueShift) & l.blueMax)};
}
std::ostream& operator<<(std::ostream& o, const Channels& c) { return o << "(" << c.r << "," << c.g << "," << c.b << ")"; }

}  // namespace

// The blur averages a box that reaches up and to the left of the pixel. The box is cut at the
// surface edge, and the divisor is the number of pixels left in it.
TEST(BlurPixels, RadiusOneAveragesPixelLeftAboveAndAboveLeftAtEveryDepth) {
  for (const Depth& d : ColourDepths()) {
    SCOPED_TRACE(d.name);
    Surface src(d.ctx.bpp, 3, 3);
    src.Put(0, 0, Colour(d.ctx, 4, 8, 12));
    src.Put(1, 0, Colour(d.ctx, 8, 4, 0));
    src.Put(0, 1, Colour(d.ctx, 12, 0, 4));
    src.Put(1, 1, Colour(d.ctx, 16, 12, 8));
    src.Put(2, 2, Colour(d.ctx, 30, 30, 30));
    const std::uint32_t top = d.ctx.backEnd == BackEnd::Software && d.ctx.bpp == 32 ? 0x5A000000u : 0;
    Surface dst(d.ctx.bpp, 3, 3, top);
    ASSERT_TRUE(fx::BlurPixels(d.ctx, dst.View(), 0, 0, 3, 3, 1, 1, src.View(), 0, 0, 0));
    // Red is (4 + 8 + 12 + 16) / 4 = 10, green (8 + 4 + 0 + 12) / 4 = 6 and blue (12 + 0 + 4 + 8)
    // / 4 = 6.
    EXPECT_EQ(Fields(d.ctx, dst.At(1, 1)), (Channels{10, 6, 6}));
    EXPECT_EQ(Fields(d.ctx, dst.At(0, 0)), (Channels{4, 8, 12})) << "the corner counts only itself";
    // Two of the four pixels in this box were left at zero. With flags 0 they count as black, so
    // the divisor stays 4: 46 / 4 = 11, 42 / 4 = 10 and 38 / 4 = 9.
    EXPECT_EQ(Fields(d.ctx, dst.At(2, 2)), (Channels{(16 + 30) / 4, (12 + 30) / 4, (8 + 30) / 4}));
    if (d.ctx.backEnd == BackEnd::Hardware) {
      const std::uint32_t opaque = d.ctx.bpp == 16 ? 0x8000u : 0xFF000000u;
      EXPECT_EQ(dst.At(1, 1) & opaque, opaque);
    }
    if (top) {
      EXPECT_EQ(dst.At(1, 1) & 0xFF000000u, top) << "the top byte of the destination stays";
    }
  }
}

// A zero in either radius alone is enough to make the call draw nothing, so the two calls each
// zero a different one.
TEST(BlurPixels, ZeroRadiusAndEightBitsLeaveTheDestination) {
  for (const Depth& d : ColourDepths()) {
    Surface src(d.ctx.bpp, 4, 4, Colour(d.ctx, 9, 9, 9));
    Surface dst(d.ctx.bpp, 4, 4, Colour(d.ctx, 1, 2, 3));
    fx::BlurPixels(d.ctx, dst.View(), 0, 0, 4, 4, 0, 3, src.View(), 0, 0, 0);
    fx::BlurPixels(d.ctx, dst.View(), 0, 0, 4, 4, 3, 0, src.View(), 0, 0, 0);
    EXPECT_EQ(dst.At(2, 2), Colour(d.ctx, 1, 2, 3)) << d.name;
  }
  const PixelContext c8 = Make(BackEnd::Software, 8, {}, 0);
  Surface src(8, 4, 4, 7), dst(8, 4, 4, 3);
  fx::BlurPixels(c8, dst.View(), 0, 0, 4, 4, 2, 2, src.View(), 0, 0, 0);
  EXPECT_EQ(dst.At(1, 1), 3u);
}

TEST(BlurPixels, KeyedDrawSkipsTransparentCentreAndUncountsTransparentNeighbours) {
  for (const Depth& d : ColourDepths()) {
    SCOPED_TRACE(d.name);
    // Transparent means alpha 0 on hardware and the key colour in software, so the fill has to
    // follow the back end.
    const std::uint32_t clear = d.ctx.backEnd == BackEnd::Hardware ? 0 : d.ctx.keyPixel;
    Surface src(d.ctx.bpp, 2, 2, clear);
    src.Put(1, 1, Colour(d.ctx, 20, 10, 4));
    src.Put(0, 1, Colour(d.ctx, 10, 20, 8));
    Surface dst(d.ctx.bpp, 2, 2, Colour(d.ctx, 1, 1, 1));
    fx::BlurPixels(d.ctx, dst.View(), 0, 0, 2, 2, 1, 1, src.View(), 0, 0, 1);
    // Only the two coloured pixels count: (20 + 10) / 2 = 15, (10 + 20) / 2 = 15, (4 + 8) / 2 = 6.
    // Dividing by the full box of 4 would darken the result.
    EXPECT_EQ(Fields(d.ctx, dst.At(1, 1)), (Channels{15, 15, 6}));
    EXPECT_EQ(dst.At(0, 0), Colour(d.ctx, 1, 1, 1)) << "transparent centre: not written";
  }
}

TEST(BlurPixels, HugeRadiusAndOutOfRangeSourceStayInsideTheSurfaces) {
  for (const Depth& d : ColourDepths()) {
    SCOPED_TRACE(d.name);
    // The source is one flat colour, so an average taken inside it is 8 again whatever the box
    // size. A third colour in the result means that padding was read or that the divisor did not
    // match the pixels summed.
    Surface src(d.ctx.bpp, 4, 3, Colour(d.ctx, 8, 8, 8));
    Surface dst(d.ctx.bpp, 5, 5, Colour(d.ctx, 2, 2, 2));
    // A rectangle larger than the source, starting left of and above it.
    fx::BlurPixels(d.ctx, dst.View(), -2, -1, 40, 40, 1000, 1000, src.View(), -1, -2, 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        // Destination (x, y) lines up with source (x + 1, y - 1), so some pixels have no source
        // and keep 2. The test accepts either colour and does not pin down where the boundary
        // falls.
        const Channels c = Fields(d.ctx, dst.At(x, y));
        EXPECT_TRUE(c == (Channels{8, 8, 8}) || c == (Channels{2, 2, 2})) << x << "," << y << " " << c;
      }
    // Large boxes of bright 5-bit pixels overflowed 16-bit sums; 32-bit sums keep the average.
    Surface big(d.ctx.bpp, 50, 50, Colour(d.ctx, 31, 31, 31));
    Surface out(d.ctx.bpp, 50, 50);
    // The box at (49, 49) is cut to the whole 50 x 50 image. Its sum is 2500 x 31 = 77500, more
    // than the 65535 that 16 bits can hold.
    fx::BlurPixels(d.ctx, out.View(), 0, 0, 50, 50, 50, 50, big.View(), 0, 0, 0);
    EXPECT_EQ(Fields(d.ctx, out.At(49, 49)), (Channels{31, 31, 31}));
  }
}

TEST(BlurPixels, HardwareSixteenBitsIntoFullScreenBackBufferDoublesGreen) {
  PixelContext c = Make(BackEnd::Hardware, 16, kArgb1555, 0);
  // The target is now 565 while the source is 1555. A 5-bit green of 9 must become 18 in the 6-bit
  // field, red moves up to bit 11, and the alpha bit disappears.
  c.destFullScreenBackBuffer = true;
  Surface src(16, 1, 1, Colour(c, 7, 9, 11));
  Surface dst(16, 1, 1);
  fx::BlurPixels(c, dst.View(), 0, 0, 1, 1, 1, 1, src.View(), 0, 0, 0);
  EXPECT_EQ(dst.At(0, 0), (7u << 11) | (18u << 5) | 11u);
}

TEST(MosaicPixels, BlockSizeOneAtEveryDepth) {
  struct Case {
    const char* name;
    PixelContext ctx;
    std::uint32_t in, out;
  };
  // With one-pixel blocks nothing is mixed, so a difference between in and out comes from the
  // format alone. In the software 16-bit case red 1 widens to 1 x 255 / 31 = 8 and narrows to 8 x
  // 31 / 255 = 0, while 31 survives through 255.
  const Case cases[] = {
      {"hardware16 copies the pixel", Make(BackEnd::Hardware, 16, kArgb1555, 0), 0x8421u, 0x8421u},
      {"hardware32 copies the colour, opaque", Make(BackEnd::Hardware, 32, kArgb8888, 0), 0x80123456u, 0xFF123456u},
      {"software8 copies the index", Make(BackEnd::Software, 8, {}, 0), 0x37u, 0x37u},
      {"software16 loses one step in the round trip", Make(BackEnd::Software, 16, kRgb565Plain, 0),
       (1u << 11) | (31u << 0), (0u << 11) | 31u},
      {"software32 copies the colour", Make(BackEnd::Software, 32, kRgb888Plain, 0), 0x00ABCDEFu, 0x00ABCDEFu},
  };
  for (const Case& k : cases) {
    Surface src(k.ctx.bpp, 2, 2, k.in), dst(k.ctx.bpp, 2, 2);
    fx::MosaicPixels(k.ctx, dst.View(), 0, 0, 2, 2, 1, src.View(), 0, 0, 0);
    EXPECT_EQ(dst.At(1, 1), k.out) << k.name;
  }
}

TEST(MosaicPixels, BlocksAverageOrTakeTheCornerAndAreCutAtTheEdges) {
  for (const Depth& d : ColourDepths()) {
    SCOPED_TRACE(d.name);
    Surface src(d.ctx.bpp, 3, 3, Colour(d.ctx, 4, 4, 4));
    src.Put(0, 0, Colour(d.ctx, 16, 8, 0));
    Surface dst(d.ctx.bpp, 4, 4, Colour(d.ctx, 1, 1, 1));
    // A block bigger than the image is one block.
    fx::MosaicPixels(d.ctx, dst.View(), 0, 0, 3, 3, 50, src.View(), 0, 0, 0);
    // 16-bit hardware colours the block with its top left pixel; the other depths average it.
    const bool corner = d.ctx.backEnd == BackEnd::Hardware && d.ctx.bpp == 16;
    // In 16-bit software red 16 widens to 131 and red 4 to 32, so the block gives (131 + 8 x 32) /
    // 9 = 43, narrowed to 43 x 31 / 255 = 5.
    const Channels got = Fields(d.ctx, dst.At(2, 2));
    if (corner) {
      EXPECT_EQ(got, (Channels{16, 8, 0}));
    } else if (d.ctx.bpp == 32) {
      // The sums are 48 / 9 = 5, 40 / 9 = 4 and 32 / 9 = 3. The divisor is the 9 pixels inside the
      // image, not the 50 x 50 of the block.
      EXPECT_EQ(got, (Channels{(16 + 8 * 4) / 9, (8 + 8 * 4) / 9, 32 / 9}));
    } else {
      // Averaged in 8-bit units, then narrowed.
      EXPECT_EQ(got.r, ((16 * 255 / 31) + 8 * (4 * 255 / 31)) / 9 * 31 / 255);
    }
    EXPECT_EQ(dst.At(3, 3), Colour(d.ctx, 1, 1, 1)) << "outside the image";
  }
  const PixelContext c = Make(BackEnd::Software, 32, kRgb888Plain, 0);
  Surface src(32, 2, 2, 0x00FF00FFu);
  Surface dst(32, 2, 2, 0x11000000u);
  fx::MosaicPixels(c, dst.View(), 0, 0, 2, 2, -4, src.View(), 0, 0, 0);  // refused, never loops
  EXPECT_EQ(dst.At(0, 0), 0x11000000u);
  fx::MosaicPixels(c, dst.View(), 0, 0, 2, 2, 2, src.View(), 0, 0, 0);
  EXPECT_EQ(dst.At(0, 0), 0x11FF00FFu) << "byte 3 of the destination stays";
}

TEST(ColorChangePixels, SoftwareLevelsHalveTheDistanceEachStep) {
  const std::uint8_t red[3] = {255, 0, 0};
  const PixelContext c32 = Make(BackEnd::Software, 32, kRgb888Plain, 0xFF00FF);
  // Each level averages the previous result with the target, rounding down: (0 + 255) / 2 = 127,
  // (127 + 255) / 2 = 191, then 223 and 239. Entry 0 is a filler so that the level can index the
  // array.
  const int expected[] = {0, 127, 191, 223, 239};
  for (int level = 1; level <= 4; ++level) {
    Surface src(32, 1, 1, 0x00000000u), dst(32, 1, 1, 0x77000000u);
    fx::ColorChangePixels(c32, dst.View(), 0, 0, 1, 1, src.View(), 0, 0, 0, red, 5, level, nullptr);
    EXPECT_EQ(dst.At(0, 0), 0x77000000u | (static_cast<std::uint32_t>(expected[level]) << 16)) << level;
  }
  // 16 bits works in 8-bit units: black toward white at level 1 is 127, narrowed to 15 of 31.
  const std::uint8_t white[3] = {255, 255, 255};
  const PixelContext c16 = Make(BackEnd::Software, 16, kRgb565Plain, 0xF81F);
  Surface src(16, 1, 1, 0), dst(16, 1, 1);
  fx::ColorChangePixels(c16, dst.View(), 0, 0, 1, 1, src.View(), 0, 0, 0, white, 1, 1, nullptr);
  EXPECT_EQ(Fields(c16, dst.At(0, 0)), (Channels{15, 31, 15}));
  // Level 0 draws nothing; a negative level copies without blending.
  Surface d0(32, 1, 1, 0x12345678u);
  Surface s0(32, 1, 1, 0x00000010u);
  fx::ColorChangePixels(c32, d0.View(), 0, 0, 1, 1, s0.View(), 0, 0, 0, red, 5, 0, nullptr);
  EXPECT_EQ(d0.At(0, 0), 0x12345678u);
  fx::ColorChangePixels(c32, d0.View(), 0, 0, 1, 1, s0.View(), 0, 0, 0, red, 5, -3, nullptr);
  EXPECT_EQ(d0.At(0, 0), 0x12000010u);
}

TEST(ColorChangePixels, EightBitsLooksTheTableUpOncePerLevel) {
  std::vector<std::uint8_t> table(65536);
  // Entry lo + 256 x hi holds the mean of the two indexes. Being symmetric, it gives the same
  // answer whichever index is used as the low byte.
  for (int i = 0; i < 65536; ++i) table[i] = static_cast<std::uint8_t>(((i & 0xFF) + (i >> 8)) / 2);
  const PixelContext c8 = Make(BackEnd::Software, 8, {}, 0);
  const std::uint8_t unused[3] = {0, 0, 0};
  Surface src(8, 2, 1, 0), dst(8, 2, 1, 9);
  src.Put(0, 0, 100);
  src.Put(1, 0, 0);  // the key index
  fx::ColorChangePixels(c8, dst.View(), 0, 0, 2, 1, src.View(), 0, 0, 1, unused, 200, 2, table.data());
  // Index 100 becomes (200 + 100) / 2 = 150 at the first lookup and (200 + 150) / 2 = 175 at the
  // second.
  EXPECT_EQ(dst.At(0, 0), static_cast<std::uint32_t>((200 + (200 + 100) / 2) / 2));
  EXPECT_EQ(dst.At(1, 0), 9u) << "keyed source pixel skipped";
}

TEST(ColorChangePixels, HardwareWeightsAndFullScreenGreen) {
  const std::uint8_t colour[3] = {200, 100, 40};
  const PixelContext c32 = Make(BackEnd::Hardware, 32, kArgb8888, 0);
  Surface src(32, 3, 1, 0xFF102030u), dst(32, 3, 1, 0xAAAAAAAAu);
  src.Put(2, 0, 0x00FFFFFFu);  // transparent
  fx::ColorChangePixels(c32, dst.View(), 0, 0, 2, 1, src.View(), 0, 0, 1, colour, 0, 1, nullptr);
  EXPECT_EQ(dst.At(0, 0), 0xFF000000u | ((0x10 + 200) >> 1) << 16 | ((0x20 + 100) >> 1) << 8 | ((0x30 + 40) >> 1));
  fx::ColorChangePixels(c32, dst.View(), 0, 0, 3, 1, src.View(), 0, 0, 1, colour, 0, 5, nullptr);
  EXPECT_EQ(dst.At(0, 0), 0xFFC86428u) << "above level 4 the pure colour";
  EXPECT_EQ(dst.At(2, 0), 0xAAAAAAAAu) << "transparent texel skipped";
  // Flags are 0 here, so the key rule no longer protects the transparent pixel; it stays because
  // of the level.
  fx::ColorChangePixels(c32, dst.View(), 0, 0, 3, 1, src.View(), 0, 0, 0, colour, 0, 0, nullptr);
  EXPECT_EQ(dst.At(2, 0), 0xAAAAAAAAu) << "level 0 draws nothing";

  PixelContext c16 = Make(BackEnd::Hardware, 16, kArgb1555, 0);
  const std::uint8_t white[3] = {255, 255, 255};
  Surface s16(16, 1, 1, Colour(c16, 1, 3, 5)), d16(16, 1, 1);
  fx::ColorChangePixels(c16, d16.View(), 0, 0, 1, 1, s16.View(), 0, 0, 0, white, 0, 1, nullptr);
  // White narrows to 31 in each field: (1 + 31) / 2 = 16, (3 + 31) / 2 = 17 and (5 + 31) / 2 = 18.
  EXPECT_EQ(d16.At(0, 0), 0x8000u | (16u << 10) | (17u << 5) | 18u);
  c16.destFullScreenBackBuffer = true;
  fx::ColorChangePixels(c16, d16.View(), 0, 0, 1, 1, s16.View(), 0, 0, 0, white, 0, 1, nullptr);
  // The 6-bit field has twice the steps, so the sum 3 + 31 = 34 already stands for the average and
  // is not halved.
  EXPECT_EQ(d16.At(0, 0), (16u << 11) | (34u << 5) | 18u) << "green field is the sum of both greens";
}

TEST(TranslucentPixels, EvenMixAndKeyRulesAtEveryDepth) {
  for (const Depth& d : ColourDepths()) {
    SCOPED_TRACE(d.name);
    Surface src(d.ctx.bpp, 2, 1, Colour(d.ctx, 20, 10, 6));
    src.Put(1, 0, d.ctx.backEnd == BackEnd::Hardware ? 0 : d.ctx.keyPixel);
    Surface dst(d.ctx.bpp, 2, 1, Colour(d.ctx, 10, 30, 2));
    fx::TranslucentPixels(d.ctx, dst.View(), 0, 0, 2, 1, src.View(), 0, 0, 1, nullptr);
    // Widening and narrowing round down on the way. Red 20 and 10 widen to 164 and 82, average 123
    // and narrow to 14; green 40 and 121 give 80, then 19; blue 49 and 16 give 32, then 3.
    if (d.ctx.bpp == 16 && d.ctx.backEnd == BackEnd::Software)
      EXPECT_EQ(Fields(d.ctx, dst.At(0, 0)), (Channels{14, 19, 3})) << "mixed in 8-bit units";
    else
      EXPECT_EQ(Fields(d.ctx, dst.At(0, 0)), (Channels{15, 20, 4}));
    EXPECT_EQ(dst.At(1, 0), Colour(d.ctx, 10, 30, 2)) << "transparent source skipped";
  }
  // Onto a key-coloured destination the software back end copies the source.
  const PixelContext c16 = Make(BackEnd::Software, 16, kRgb565Plain, 0xF81F);
  Surface s(16, 1, 1, 0x1234u), k(16, 1, 1, 0xF81Fu);
  fx::TranslucentPixels(c16, k.View(), 0, 0, 1, 1, s.View(), 0, 0, 1, nullptr);
  EXPECT_EQ(k.At(0, 0), 0x1234u);
}

TEST(TranslucentPixels, HardwareSixteenBitsTestsTheAlphaBitOnly) {
  const PixelContext c = Make(BackEnd::Hardware, 16, kArgb1555, 0);
  Surface src(16, 3, 1), dst(16, 3, 1, 0x8000u);
  src.Put(0, 0, 0x2000u | (4u << 10));  // red bit 3 set, alpha clear: transparent
  src.Put(1, 0, 0x7FFFu);               // white without alpha: transparent
  src.Put(2, 0, 0x8000u | 31u);
  fx::TranslucentPixels(c, dst.View(), 0, 0, 3, 1, src.View(), 0, 0, 1, nullptr);
  EXPECT_EQ(dst.At(0, 0), 0x8000u);
  EXPECT_EQ(dst.At(1, 0), 0x8000u);
  EXPECT_EQ(dst.At(2, 0), 0x8000u | 15u);
}

TEST(TranslucentPixels, EightBitsUsesTheTableAndCopiesOntoIndexZero) {
  std::vector<std::uint8_t> table(65536, 0);
  // The source index is the low byte and the destination index the high byte. Only this entry is
  // nonzero, so swapped indexes would give 0 rather than 42.
  table[5 + 7 * 256] = 42;
  const PixelContext c8 = Make(BackEnd::Software, 8, {}, 0);
  Surface src(8, 3, 1, 5), dst(8, 3, 1, 7);
  dst.Put(1, 0, 0);
  src.Put(2, 0, 0);
  fx::TranslucentPixels(c8, dst.View(), 0, 0, 3, 1, src.View(), 0, 0, 0, table.data());
  EXPECT_EQ(dst.At(0, 0), 42u);
  EXPECT_EQ(dst.At(1, 0), 5u) << "index 0 underneath takes the source index";
  // The entry is 0, which differs from the 7 underneath, so a skipped pixel cannot pass for a
  // drawn one.
  EXPECT_EQ(dst.At(2, 0), static_cast<std::uint32_t>(table[0 + 7 * 256])) << "source index 0 is drawn without flags 1";
  Surface again(8, 3, 1, 7);
  fx::TranslucentPixels(c8, again.View(), 0, 0, 3, 1, src.View(), 0, 0, 1, table.data());
  EXPECT_EQ(again.At(2, 0), 7u) << "with flags 1 source index 0 is transparent";
}

TEST(LensPixels, MagnifiesTheCentreAndRefusesFlatLenses) {
  const PixelContext c = Make(BackEnd::Software, 32, kRgb888Plain, 0xFF00FF);
  Surface sourceGrid(32, 41, 41);
  // Each pixel stores its own coordinates, x in the second byte and y in the lowest, so a value
  // found in the destination tells which source pixel was read.
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x) sourceGrid.Put(x, y, static_cast<std::uint32_t>(x << 8 | y));
  Surface dst(32, 41, 41, 0x00FFFFFFu);
  ASSERT_TRUE(fx::LensPixels(c, dst.View(), 20, 20, 10, 10, sourceGrid.View(), 20, 20, 0, false));
  EXPECT_EQ(dst.At(20, 20), static_cast<std::uint32_t>(20 << 8 | 20)) << "centre samples the source centre";
  EXPECT_EQ(dst.At(25, 20), static_cast<std::uint32_t>(24 << 8 | 20)) << "i = 5 samples offset 4";
  // Offset -5 samples -3 where +5 samples +4, so the two halves are not mirror images. Rounding
  // both sides alike would change this pixel.
  EXPECT_EQ(dst.At(15, 20), static_cast<std::uint32_t>(17 << 8 | 20)) << "truncated toward zero on the left";
  EXPECT_EQ(dst.At(30, 20), static_cast<std::uint32_t>(30 << 8 | 20)) << "the rim maps onto itself";
  EXPECT_EQ(dst.At(29, 29), 0x00FFFFFFu) << "outside the circle";
  EXPECT_FALSE(fx::LensPixels(c, dst.View(), 20, 20, 1, 10, sourceGrid.View(), 20, 20, 0, false));
  EXPECT_FALSE(fx::LensPixels(c, dst.View(), 20, 20, -1, 3, sourceGrid.View(), 20, 20, 0, false));
  EXPECT_FALSE(fx::LensPixels(c, dst.View(), 20, 20, 5, -1, sourceGrid.View(), 20, 20, 0, false));
}

TEST(LensPixels, KeyAndClearRules) {
  // Software: key-coloured source pixels are not written, flags or not.
  const PixelContext sw = Make(BackEnd::Software, 16, kRgb565Plain, 0xF81F);
  Surface s(16, 9, 9, 0xF81Fu), d(16, 9, 9, 0x0001u);
  fx::LensPixels(sw, d.View(), 4, 4, 3, 2, s.View(), 4, 4, 0, false);
  EXPECT_EQ(d.At(4, 4), 0x0001u);
  // Hardware 32 with the clear flag: transparent, outside-source and outside-circle pixels become 0.
  const PixelContext hw = Make(BackEnd::Hardware, 32, kArgb8888, 0);
  Surface s32(32, 5, 5, 0xFF112233u), d32(32, 20, 20, 0xFFFFFFFFu);
  s32.Put(2, 2, 0x00445566u);
  fx::LensPixels(hw, d32.View(), 10, 10, 4, 3, s32.View(), 2, 2, 0, true);
  EXPECT_EQ(d32.At(10, 10), 0u) << "transparent source";
  EXPECT_EQ(d32.At(11, 10), 0xFF112233u);
  // With radius 4 the square spans 6 to 14. Its corner has a squared distance of 16 + 16 = 32 from
  // the centre, against 16 for the circle.
  EXPECT_EQ(d32.At(14, 14), 0u) << "outside the circle, inside the square";
  EXPECT_EQ(d32.At(15, 15), 0xFFFFFFFFu) << "outside the square";
  // Offset 4 lies on the rim and maps to itself, so it asks for source row 6 of a surface with 5
  // rows.
  EXPECT_EQ(d32.At(10, 14), 0u) << "source outside its surface";
  // A lens reaching past every edge writes only inside the destination.
  Surface edge(32, 3, 3, 0xFFFFFFFFu);
  EXPECT_TRUE(fx::LensPixels(hw, edge.View(), 0, 0, 30, 5, s32.View(), 0, 0, 0, true));
}

TEST(RotatePixels, QuarterTurnsAndKeys) {
  const PixelContext c = Make(BackEnd::Software, 8, {}, 0xEE);
  // 5 x 5 image, pivot at its centre; value = 10 * row + column.
  Surface src(8, 5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) src.Put(x, y, static_cast<std::uint32_t>(10 * y + x));
  Surface same(8, 9, 9, 0xFF);
  // Pivot (2, 2) is put at (4, 4), so the unrotated image covers 2 to 6 in both directions. Its
  // values stop at 44 and cannot be mistaken for the 0xFF background.
  fx::RotatePixels(c, same.View(), 4, 4, 5, 5, 2, 2, 0, src.View(), 0, 0, 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(same.At(x + 2, y + 2), src.At(x, y)) << "angle 0 is a copy";
  EXPECT_EQ(same.At(1, 1), 0xFFu);

  Surface turned(8, 9, 9, 0xFF);
  // Source (k, 0) lies at (k - 2, -2) from the pivot. A clockwise quarter turn takes it to (2, k -
  // 2), which is destination (6, 2 + k).
  fx::RotatePixels(c, turned.View(), 4, 4, 5, 5, 2, 2, 90, src.View(), 0, 0, 0);
  // Clockwise: the top row (0..4) runs down the right column.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(turned.At(6, 2 + k), src.At(k, 0)) << k;

  Surface keyed(8, 9, 9, 0x55);
  Surface keySrc(8, 5, 5, 0xEE);
  fx::RotatePixels(c, keyed.View(), 4, 4, 5, 5, 2, 2, 45, keySrc.View(), 0, 0, 1);
  EXPECT_EQ(keyed.At(4, 4), 0x55u) << "key pixels are not written with flags 1";
  // A source rectangle hanging off the source writes only what lies inside it.
  Surface tiny(8, 2, 2, 0x33);
  fx::RotatePixels(c, turned.View(), 0, 0, 40, 40, 20, 20, 30, tiny.View(), 1, 1, 0);
}

TEST(FadePixels, MixesTowardTheColourBySixteenBitsAndThirtyTwo) {
  const PixelContext c32 = Make(BackEnd::Software, 32, kRgb888Plain, 0);
  Surface src(32, 2, 1, 0x00C08040u), dst(32, 2, 1, 0x99000000u);
  // The level is the weight of the picture out of 256, and the colour gets the rest. At 128 over
  // black, 0xC0, 0x80 and 0x40 halve to 0x60, 0x40 and 0x20; at 0 only the colour remains.
  fx::FadePixels(c32, dst.View(), 128, 0, 0, 0, src.View());
  EXPECT_EQ(dst.At(1, 0), 0x99604020u);
  fx::FadePixels(c32, dst.View(), 0, 10, 20, 30, src.View());
  EXPECT_EQ(dst.At(0, 0), 0x990A141Eu);
  const PixelContext c16 = Make(BackEnd::Software, 16, kRgb565Plain, 0);
  Surface s16(16, 1, 1, (31u << 11) | (63u << 5) | 31u), d16(16, 1, 1);
  fx::FadePixels(c16, d16.View(), 256, 0, 0, 0, s16.View());
  EXPECT_EQ(d16.At(0, 0), (31u << 11) | (63u << 5) | 31u);
  // A smaller source leaves the pixels it cannot cover.
  Surface wide(32, 4, 1, 0x01010101u);
  fx::FadePixels(c32, wide.View(), 0, 0, 0, 0, src.View());
  EXPECT_EQ(wide.At(3, 0), 0x01010101u);
}

// The fade written out plainly, per pixel: each field widened to 8 bits (v x 255 / max), mixed
// toward the colour, and narrowed back (v x max / 255) at 16 bits; bytes at 32 bits, the
// destination's top byte kept.
std::uint32_t PlainFadePixel(const PixelContext& c, std::uint32_t src, std::uint32_t dst, int level, int red, int green,
                             int blue) {
  // Negative once the level passes 256, as at 300 where it is -44. The mix can then leave the byte
  // range: colour 20 and value 255 give (-880 + 76500) >> 8 = 295.
  const int keep = 256 - level;
  auto mix = [&](int colour, int v) { return (colour * keep + level * v) >> 8; };
  if (c.bpp == 32) {
    const int r = static_cast<int>((src >> 16) & 255), g = static_cast<int>((src >> 8) & 255),
              b = static_cast<int>(src & 255);
    return (dst & 0xFF000000u) | (static_cast<std::uint32_t>(mix(red, r)) << 16) |
           (static_cast<std::uint32_t>(mix(green, g)) << 8) | static_cast<std::uint32_t>(mix(blue, b));
  }
  const ChannelLayout& l = c.pixel;
  auto field = [&](int shift, int max, int colour) {
    const int v = static_cast<int>((src >> shift) & static_cast<std::uint32_t>(max));
    // The mask wraps the mix to a byte before narrowing, so 295 becomes 39. In range, level 77
    // with colour 13 takes a full red to (13 x 179 + 77 x 255) >> 8 = 85, then 85 x 31 / 255 = 10.
    const int m = mix(colour, v * 255 / max) & 255;
    return static_cast<std::uint32_t>(m * max / 255) << shift;
  };
  return field(l.redShift, l.redMax, red) | field(l.greenShift, l.greenMax, green) |
         field(l.blueShift, l.blueMax, blue);
}

TEST(FadePixels, EveryPixelMatchesThePlainFormula) {
  struct Case {
    const char* name;
    PixelContext ctx;
    int level, red, green, blue;
  };
  const PixelContext s16 = Make(BackEnd::Software, 16, kRgb565Plain, 0);
  const PixelContext s1555 = Make(BackEnd::Software, 16, kArgb1555, 0);
  const PixelContext s32 = Make(BackEnd::Software, 32, kRgb888Plain, 0);
  const Case cases[] = {
      {"16 bits toward black", s16, 0, 0, 0, 0},
      {"16 bits half way", s16, 128, 255, 255, 255},
      {"16 bits odd level", s16, 77, 13, 200, 91},
      {"16 bits whole picture", s16, 256, 40, 50, 60},
      {"16 bits, 5-5-5 fields", s1555, 150, 250, 10, 128},
      {"16 bits, level past the picture", s16, 300, 20, 30, 40},
      {"16 bits, colour past a byte", s16, 100, 400, -3, 255},
      {"32 bits toward black", s32, 0, 0, 0, 0},
      {"32 bits odd level", s32, 201, 17, 255, 99},
      {"32 bits whole picture", s32, 256, 255, 0, 255},
      {"32 bits, level past the picture", s32, 260, 1, 2, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Every 16-bit value once; at 32 bits a spread of colours with every byte value in each field.
    const int w = 256, h = 256;
    Surface src(k.ctx.bpp, w, h), dst(k.ctx.bpp, w, h);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The fixed seed gives the same pixels on each run. Source and destination take their top
        // bytes from opposite ends of it, so keeping the wrong one shows up at 32 bits.
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t i = static_cast<std::uint32_t>(y * w + x);
        // At 16 bits i is the pixel itself, 0 to 65535. At 32 bits i fills red and green, and blue
        // follows from i >> 3.
        src.Put(x, y, k.ctx.bpp == 16 ? i : (seed & 0xFF000000u) | (i << 8) | ((i >> 3) & 255));
        dst.Put(x, y, k.ctx.bpp == 16 ? 0x1234u : (seed << 24) | 0x00ABCDEFu);
      }
    // A deep copy, needed because the expected 32-bit pixel takes its top byte from the
    // destination as it was before the call.
    Surface before = dst;
    fx::FadePixels(k.ctx, dst.View(), k.level, k.red, k.green, k.blue, src.View());
    int wrong = 0;
    // Both loops stop after five mismatches, so a wrong formula does not print a failure for each
    // of 65536 pixels.
    for (int y = 0; y < h && wrong < 5; ++y)
      for (int x = 0; x < w && wrong < 5; ++x) {
        const std::uint32_t want =
            PlainFadePixel(k.ctx, src.At(x, y), before.At(x, y), k.level, k.red, k.green, k.blue);
        if (dst.At(x, y) != want) {
          ++wrong;
          ADD_FAILURE() << "pixel " << x << "," << y << " from " << std::hex << src.At(x, y) << ": " << dst.At(x, y)
                        << ", want " << want;
        }
      }
    // The padding past the width is never written.
    for (int y = 0; y < h; ++y) EXPECT_EQ(dst.At(w, y), before.At(w, y));
  }
}

TEST(PaletteOps, MixAndRotate) {
  fx::PaletteQuad pal[256];
  std::memset(pal, 0, sizeof(pal));
  pal[10][0] = pal[10][1] = pal[10][2] = 255;
  fx::PaletteQuad out[256];
  std::memset(out, 9, sizeof(out));
  fx::MixPalette(out, 10, 10, 128, 0, 0, 0, pal);
  EXPECT_EQ(out[10][0], 127);
  EXPECT_EQ(out[10][2], 127);
  EXPECT_EQ(out[10][3], 1);
  EXPECT_EQ(out[11][0], 9) << "outside the range untouched";
  fx::MixPalette(out, 10, 10, 256, 0, 0, 0, pal);
  EXPECT_EQ(out[10][0], 255);

  struct Case {
    int places, direction;
    const char* expect;
  };
  // Direction 1 moves entries toward the start and 0 toward the end. In a range of 4, 5 places
  // equal 1, and -1 is one step the other way. Two places in either direction would give CDAB, so
  // ABCD for direction 7 shows that it does nothing.
  const Case cases[] = {{1, 1, "BCDA"}, {1, 0, "DABC"}, {5, 1, "BCDA"}, {-1, 0, "BCDA"}, {0, 0, "ABCD"}, {2, 7, "ABCD"}};
  for (const Case& k : cases) {
    fx::PaletteQuad p[256];
    std::memset(p, 0, sizeof(p));
    for (int i = 0; i < 4; ++i) p[208 + i][0] = static_cast<std::uint8_t>('A' + i);
    // Source and destination are the same array, so no entry may be read after it has been
    // overwritten.
    fx::RotatePalette(8, p, 208, 211, k.places, k.direction, p);  // in place
    std::string got;
    for (int i = 0; i < 4; ++i) got.push_back(static_cast<char>(p[208 + i][0]));
    EXPECT_EQ(got, k.expect) << k.places << " " << k.direction;
  }
  fx::PaletteQuad p[256];
  std::memset(p, 3, sizeof(p));
  fx::RotatePalette(8, p, 250, 400, 1000, 0, p);  // range and places brought inside the palette
  fx::RotatePalette(24, p, 0, 3, 1, 0, p);        // other depths: nothing
}

TEST(FadeAngles, NineDegreeStepsFinishOnTheEleventhCall) {
  double out = 90;
  std::vector<double> drawn;
  int calls = 0;
  bool done = false;
  while (!done && calls < 20) {
    // Recorded before the step: 90, 81 and so on down to 0 make 11 values. The call made at 0
    // reports completion and resets the angle.
    drawn.push_back(out);
    done = fx::StepFadeOutAngle(out, 9);
    ++calls;
  }
  EXPECT_EQ(calls, 11);
  EXPECT_DOUBLE_EQ(drawn.front(), 90);
  EXPECT_DOUBLE_EQ(drawn.back(), 0);
  EXPECT_DOUBLE_EQ(out, 90) << "back to the start for the next fade";
  double in = 0;
  calls = 0;
  done = false;
  while (!done && calls < 20) {
    done = fx::StepFadeInAngle(in, 9);
    ++calls;
  }
  EXPECT_EQ(calls, 11);
  EXPECT_DOUBLE_EQ(in, 0);
  // 5 - 9 would be -4. Reaching 0 by the clamp is not yet the end, since the angle 0 has still to
  // be drawn, so the call returns false.
  double odd = 5;
  EXPECT_FALSE(fx::StepFadeOutAngle(odd, 9));
  EXPECT_DOUBLE_EQ(odd, 0) << "clamped at the end";
}
