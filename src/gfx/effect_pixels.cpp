/*
 * Holds the pixel loops behind the effects, working on plain views and a context without locking
 * or drawing through the device. A public function hands its work to AtDepth, which picks the loop
 * compiled for the depth; the fade chooses between its own row loops instead. A loop clips to both
 * views, reads with Get, mixes the channels and stores with Put. The back end in the context
 * decides what counts as transparent and what happens to the top bits. Palette mixing, palette
 * rotation and the stepping of fade angles work on the caller's data alone.
 */
#include "gfx/effect_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "runtime/report_log.h"

namespace fx {
namespace {

// Plain ints leave room for sums and products. The values may be at the pixel's own channel width
// (Split) or at 8 bits (Widened, Bytes), and the two must not be mixed in one formula.
struct Rgb {
  int r, g, b;
};

// Channels come out at their own width: 0xF800 in R5G6B5 gives red 31, not 255.
Rgb Split(std::uint32_t p, const ChannelLayout& l) {
  return {static_cast<int>((p >> l.redShift) & static_cast<std::uint32_t>(l.redMax)),
          static_cast<int>((p >> l.greenShift) & static_cast<std::uint32_t>(l.greenMax)),
          static_cast<int>((p >> l.blueShift) & static_cast<std::uint32_t>(l.blueMax))};
}

// Nothing is masked, so a value above its channel's maximum would spill into the neighbouring
// field. Alpha stays 0 unless the caller adds AlphaBit.
std::uint32_t Pack(int r, int g, int b, const ChannelLayout& l) {
  return (static_cast<std::uint32_t>(r) << l.redShift) | (static_cast<std::uint32_t>(g) << l.greenShift) |
         (static_cast<std::uint32_t>(b) << l.blueShift);
}

// Gives the lowest alpha bit, which is the whole alpha of a 16-bit A1R5G5B5 pixel, and 0 for a
// layout without alpha.
std::uint32_t AlphaBit(const ChannelLayout& l) { return static_cast<std::uint32_t>(l.alphaMax & 1) << l.alphaShift; }

// Widening and narrowing by table: the per-pixel loops would otherwise divide three times.
struct ScaleTables {
  std::uint8_t widen[256][256];   // [maximum][channel]
  std::uint8_t narrow[256][256];  // [maximum][8-bit value]
  // Fills 128 KB once, covering each possible maximum so that any channel layout can use the same
  // tables.
  ScaleTables() {
    for (int m = 0; m < 256; ++m)
      for (int v = 0; v < 256; ++v) {
        // A channel above its maximum cannot come from a masked pixel, and a maximum of 0 means
        // there is no such channel; both get 0 instead of being scaled.
        widen[m][v] = static_cast<std::uint8_t>(m > 0 && v <= m ? Widen(v, m) : 0);
        narrow[m][v] = static_cast<std::uint8_t>(Narrow(v, m));
      }
  }
};
const ScaleTables& Scales() {
  // Built on first use, and C++ guarantees that a static local is initialised once even when
  // threads arrive together.
  static const ScaleTables t;
  return t;
}

// Brings channels of any width to 0..255, so a 5-bit 16 becomes 131 and can be mixed with 8-bit
// colours.
Rgb Widened(std::uint32_t p, const ChannelLayout& l) {
  const Rgb c = Split(p, l);
  const ScaleTables& t = Scales();
  return {t.widen[l.redMax & 255][c.r & 255], t.widen[l.greenMax & 255][c.g & 255], t.widen[l.blueMax & 255][c.b & 255]};
}

// Expects values from 0 to 255: the masks keep the lookup inside the table, but 256 would wrap to
// 0 and turn white into black.
std::uint32_t PackNarrowed(int r, int g, int b, const ChannelLayout& l) {
  const ScaleTables& t = Scales();
  return Pack(t.narrow[l.redMax & 255][r & 255], t.narrow[l.greenMax & 255][g & 255], t.narrow[l.blueMax & 255][b & 255], l);
}

// The order of 32-bit channels is fixed here and does not follow ctx.pixel.
Rgb Bytes(std::uint32_t p) { return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)}; }
// Only the top byte of top is used. Callers pass 0xFF000000 for an opaque pixel or the old
// destination pixel to keep its top byte.
std::uint32_t FromBytes(int r, int g, int b, std::uint32_t top) {
  return (top & 0xFF000000u) | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// A hardware 16-bit surface pixel for the full-screen back buffer: fields moved, green doubled.
std::uint32_t ToBackBuffer(const PixelContext& ctx, std::uint32_t p) {
  // White shows the effect: 0xFFFF has green 31, which becomes 62, and the result is 0xFFDF. The
  // alpha bit is dropped.
  const Rgb c = Split(p, ctx.pixel);
  return Pack(c.r, c.g * 2, c.b, ctx.backBuffer);
}

bool Hardware(const PixelContext& ctx) { return ctx.backEnd == BackEnd::Hardware; }

// The image rows and columns [r0, r1) x [c0, c1) whose pixel lies inside both views.
struct Clip {
  int c0, c1, r0, r1;
};
// Column c is read at sx + c and written at x + c, so both views limit the same range. With x =
// -5, w = 20, a source 10 wide and sx = 0, columns 5 to 9 remain. Without an overlap the end is
// not above the start and the loops do not run.
Clip ClipBoth(const PixelView& dst, int x, int y, int w, int h, const PixelView& src, int sx, int sy) {
  Clip k;
  k.c0 = std::max({0, -x, -sx});
  k.c1 = std::min({w, dst.width - x, src.width - sx});
  k.r0 = std::max({0, -y, -sy});
  k.r1 = std::min({h, dst.height - y, src.height - sy});
  return k;
}

// Pixel access at a depth fixed when the loop is compiled, so no loop looks at the depth per
// pixel; 8, 16 or 32 (any other depth reads as 32, like ReadPixel).
template <int B>
struct PixelType {
  using T = std::uint32_t;
};
template <>
struct PixelType<8> {
  using T = std::uint8_t;
};
template <>
struct PixelType<16> {
  using T = std::uint16_t;
};

template <int B>
inline std::uint32_t Get(const PixelView& v, int x, int y) {
  // No bounds are checked, so callers must clip first. The pitch counts pixels, not bytes, because
  // the pointer is typed before the index is added.
  return static_cast<const typename PixelType<B>::T*>(v.bits)[static_cast<std::size_t>(y) * v.pitch + x];
}
template <int B>
inline void Put(const PixelView& v, int x, int y, std::uint32_t p) {
  using T = typename PixelType<B>::T;
  // The cast drops the bits above the depth, so an 8-bit store keeps just the palette index.
  static_cast<T*>(v.bits)[static_cast<std::size_t>(y) * v.pitch + x] = static_cast<T>(p);
}

// Calls f with the depth as a constant (std::integral_constant): one choice per call, not per pixel.
template <typename F>
void AtDepth(int bpp, F&& f) {
  // The callback is compiled for all three depths, so a loop body has to be valid C++ at each of
  // them, even in branches its depth never takes.
  switch (bpp) {
    case 8: f(std::integral_constant<int, 8>{}); break;
    case 16: f(std::integral_constant<int, 16>{}); break;
    default: f(std::integral_constant<int, 32>{}); break;
  }
}

}  // namespace

// Picks the depth on each call, which suits single pixels better than loops. The coordinates must
// already lie inside the view.
std::uint32_t ReadPixel(const PixelView& v, int bpp, int x, int y) {
  const std::size_t i = static_cast<std::size_t>(y) * v.pitch + x;
  switch (bpp) {
    case 8: return static_cast<const std::uint8_t*>(v.bits)[i];
    case 16: return static_cast<const std::uint16_t*>(v.bits)[i];
    default: return static_cast<const std::uint32_t*>(v.bits)[i];
  }
}

void WritePixel(const PixelView& v, int bpp, int x, int y, std::uint32_t p) {
  const std::size_t i = static_cast<std::size_t>(y) * v.pitch + x;
  switch (bpp) {
    case 8: static_cast<std::uint8_t*>(v.bits)[i] = static_cast<std::uint8_t>(p); break;
    case 16: static_cast<std::uint16_t*>(v.bits)[i] = static_cast<std::uint16_t>(p); break;
    default: static_cast<std::uint32_t*>(v.bits)[i] = p; break;
  }
}

bool IsTransparent(const PixelContext& ctx, std::uint32_t p) {
  // The software back end compares the whole pixel with the key, top byte included; the hardware
  // one looks at alpha and ignores the key.
  if (!Hardware(ctx)) return p == ctx.keyPixel;
  if (ctx.bpp == 16) return (p & 0x8000u) == 0;  // the alpha bit, as the layer's keyed copies test it
  return (p >> 24) == 0;
}

namespace {
// A box blur whose cost does not grow with the radius: summed tables are built first and each
// output pixel is then four lookups per table. When keyed, transparent pixels neither add to an
// average nor get painted.
template <int B>
bool BlurAt(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, int radiusX, int radiusY,
            const PixelView& src, int sx, int sy, int flags) {
  if (radiusX == 0 || radiusY == 0) return true;
  if (!Hardware(ctx) && B == 8) {
    TraceF("8ビットぼかしは不可能！");
    return true;
  }
  const bool keyed = flags == 1;
  // The part of the image rectangle that lies inside the source; nothing else is read.
  const int c0 = std::max(0, -sx), c1 = std::min(w, src.width - sx);
  // Offsets are relative to the image rectangle: with sx = -3 the first three columns have no
  // source and c0 is 3.
  const int r0 = std::max(0, -sy), r1 = std::min(h, src.height - sy);
  if (c1 <= c0 || r1 <= r0) return true;
  const int vw = c1 - c0, vh = r1 - r0;
  // Summed tables of the channels and of the counted pixels (the box sums, exact, in 32 bits
  // at every depth so that big boxes cannot wrap), built from the source as it was.
  const std::size_t stride = static_cast<std::size_t>(vw) + 1;
  // One extra row and column stay zero, so a box touching the top or left edge needs no special
  // case.
  std::vector<std::int32_t> tr(stride * (vh + 1), 0), tg(tr.size(), 0), tb(tr.size(), 0), tn(tr.size(), 0);
  std::vector<std::uint8_t> centreOk(static_cast<std::size_t>(vw) * vh, 0);
  for (int j = 0; j < vh; ++j) {
    std::int32_t rr = 0, rg = 0, rb = 0, rn = 0;
    for (int i = 0; i < vw; ++i) {
      const std::uint32_t p = Get<B>(src, sx + c0 + i, sy + r0 + j);
      // A skipped pixel adds neither colour nor count, but its table cells are still written
      // below, since later cells build on them.
      if (!(keyed && IsTransparent(ctx, p))) {
        const Rgb v = B == 16 ? Split(p, ctx.pixel) : Bytes(p);
        rr += v.r;
        rg += v.g;
        rb += v.b;
        ++rn;
        centreOk[static_cast<std::size_t>(j) * vw + i] = 1;
      }
      // Cell (j + 1, i + 1) holds the sum of all pixels up to and including (j, i): the cell above
      // plus the running sum of this row.
      const std::size_t at = (j + 1) * stride + i + 1, above = j * stride + i + 1;
      tr[at] = tr[above] + rr;
      tg[at] = tg[above] + rg;
      tb[at] = tb[above] + rb;
      tn[at] = tn[above] + rn;
    }
  }
  // Sum over columns a0 to a1 and rows b0 to b1, ends excluded. The top left part is taken away
  // twice by the two subtractions, so it is added back once.
  auto box = [&](const std::vector<std::int32_t>& t, int a0, int a1, int b0, int b1) {
    return t[b1 * stride + a1] - t[b0 * stride + a1] - t[b1 * stride + a0] + t[b0 * stride + a0];
  };
  for (int j = 0; j < vh; ++j) {
    const int r = r0 + j;
    // The tables cover the source part of the rectangle alone, so the destination's edges are
    // tested here and in the column loop.
    if (y + r < 0 || y + r >= dst.height) continue;
    // Box rows r - radius up to r + radius (exclusive), inside the valid part.
    const int b0 = std::clamp(r - radiusY, r0, r1) - r0, b1 = std::clamp(r + radiusY, r0, r1) - r0;
    for (int i = 0; i < vw; ++i) {
      const int c = c0 + i;
      if (x + c < 0 || x + c >= dst.width) continue;
      if (keyed && !centreOk[static_cast<std::size_t>(j) * vw + i]) continue;
      // The right end is excluded, so radius 2 at column 5 averages columns 3 to 6. Near an edge
      // the box shrinks, and a negative radius leaves it empty, which skips the pixel.
      const int a0 = std::clamp(c - radiusX, c0, c1) - c0, a1 = std::clamp(c + radiusX, c0, c1) - c0;
      if (a1 <= a0 || b1 <= b0) continue;
      const std::int32_t count = box(tn, a0, a1, b0, b1);
      if (count <= 0) continue;
      // Divided by the pixels counted rather than by the box area, so transparent neighbours and
      // cut boxes do not darken the result.
      const int ar = box(tr, a0, a1, b0, b1) / count, ag = box(tg, a0, a1, b0, b1) / count,
                ab = box(tb, a0, a1, b0, b1) / count;
      std::uint32_t out;
      if (B == 16) {
        // The averages are at the texture's 5-bit widths, so green is doubled to fill the 6-bit
        // field of the back buffer.
        if (Hardware(ctx) && ctx.destFullScreenBackBuffer) out = Pack(ar, ag * 2, ab, ctx.backBuffer);
        else out = Pack(ar, ag, ab, ctx.pixel) | (Hardware(ctx) ? AlphaBit(ctx.pixel) : 0);
      } else {
        // Hardware pixels become opaque; in software the destination's top byte is kept.
        const std::uint32_t top = Hardware(ctx) ? 0xFF000000u : Get<32>(dst, x + c, y + r);
        out = FromBytes(ar, ag, ab, top);
      }
      Put<B>(dst, x + c, y + r, out);
    }
  }
  return true;
}
}  // namespace

bool BlurPixels(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, int radiusX, int radiusY,
                const PixelView& src, int sx, int sy, int flags) {
  bool result = true;
  AtDepth(ctx.bpp, [&](auto at) {
    result = BlurAt<decltype(at)::value>(ctx, dst, x, y, w, h, radiusX, radiusY, src, sx, sy, flags);
  });
  return result;
}

namespace {
// Fills each block with one colour, either its top left pixel or the average of its source pixels.
// The grid starts at the rectangle's corner and not at the clipped edge, so blocks do not shift
// when the picture slides off the screen.
template <int B>
bool MosaicAt(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, int block,
              const PixelView& src, int sx, int sy, int flags) {
  if (block <= 0) return true;  // a negative size would never end
  const bool keyed = flags == 1;
  for (int by = 0; by < h; by += block) {
    for (int bx = 0; bx < w; bx += block) {
      // Blocks at the right and bottom are cut to the rectangle: a width of 10 with blocks of 4
      // gives 4, 4 and 2.
      const int bh = std::min(block, h - by), bw = std::min(block, w - bx);
      std::uint32_t colour = 0;
      bool write = false;
      // Software 8-bit pixels are palette indexes, whose average would be an unrelated colour, so
      // the corner pixel stands for the block. Hardware 16-bit surfaces follow the same rule.
      const bool cornerRule = (Hardware(ctx) && B == 16) || (!Hardware(ctx) && B == 8);
      if (cornerRule) {
        // Under the corner rule a block whose corner lies outside the source is left alone, even
        // if other pixels of it lie inside.
        if (!src.Inside(sx + bx, sy + by)) continue;
        colour = Get<B>(src, sx + bx, sy + by);
        if (keyed && IsTransparent(ctx, colour)) continue;
        if (Hardware(ctx) && ctx.destFullScreenBackBuffer) colour = ToBackBuffer(ctx, colour);
        write = true;
      } else {
        std::int64_t sr = 0, sg = 0, sb = 0, count = 0;
        for (int i = 0; i < bh; ++i) {
          for (int j = 0; j < bw; ++j) {
            if (!src.Inside(sx + bx + j, sy + by + i)) continue;
            const std::uint32_t p = Get<B>(src, sx + bx + j, sy + by + i);
            if (keyed && IsTransparent(ctx, p)) continue;
            const Rgb v = B == 16 ? Widened(p, ctx.pixel) : Bytes(p);
            sr += v.r;
            sg += v.g;
            sb += v.b;
            ++count;
          }
        }
        // Nothing was counted, either because the block is outside the source or because it is
        // wholly transparent. Leaving here also avoids a division by zero.
        if (count == 0) continue;
        const int ar = static_cast<int>(sr / count), ag = static_cast<int>(sg / count), ab = static_cast<int>(sb / count);
        if (B == 16) {
          colour = PackNarrowed(ar, ag, ab, ctx.pixel);
          // An average can happen to equal the key colour; a keyed mosaic then leaves the block
          // unpainted instead of storing a key pixel.
          if (keyed && colour == ctx.keyPixel) continue;
        } else if (Hardware(ctx)) {
          colour = FromBytes(ar, ag, ab, 0xFF000000u);
        } else {
          colour = FromBytes(ar, ag, ab, 0);
          if (keyed && colour == ctx.keyPixel) continue;
        }
        write = true;
      }
      if (!write) continue;
      // The block has been read in full by now, so with source and destination at the same place
      // the painting cannot feed back into its own average.
      for (int i = 0; i < bh; ++i) {
        for (int j = 0; j < bw; ++j) {
          const int dx = x + bx + j, dy = y + by + i;
          if (!dst.Inside(dx, dy)) continue;
          std::uint32_t out = colour;
          if (!Hardware(ctx) && B == 32) out = (Get<32>(dst, dx, dy) & 0xFF000000u) | (colour & 0xFFFFFFu);
          Put<B>(dst, dx, dy, out);
        }
      }
    }
  }
  return true;
}
}  // namespace

bool MosaicPixels(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, int block,
                  const PixelView& src, int sx, int sy, int flags) {
  bool result = true;
  AtDepth(ctx.bpp,
          [&](auto at) { result = MosaicAt<decltype(at)::value>(ctx, dst, x, y, w, h, block, src, sx, sy, flags); });
  return result;
}

namespace {
// Moves pixels towards one colour. Hardware surfaces get a single weighted mix; software ones
// repeat a half mix level times, through the blend table at 8 bits and by arithmetic otherwise.
template <int B>
void ColorChangeAt(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, const PixelView& src,
                   int sx, int sy, int flags, const std::uint8_t colour[3], int colourNumber, int level,
                   const std::uint8_t* blendTable) {
  const bool keyed = flags == 1;
  if (Hardware(ctx)) {
    if (level <= 0) return;
    // The weight is the source's share: 128 is handled as an exact half, and from level 5 on it is
    // 0, leaving the flat colour.
    const int weight = level == 1 ? 128 : level == 2 ? 64 : level == 3 ? 32 : level == 4 ? 16 : 0;
    const float f = static_cast<float>(weight) * 0.003921569f;
    Rgb c{colour[0], colour[1], colour[2]};
    // The source channels stay at 5 bits in this branch, so the colour is narrowed to match before
    // they meet.
    if (B == 16) c = {Narrow(c.r, ctx.pixel.redMax), Narrow(c.g, ctx.pixel.greenMax), Narrow(c.b, ctx.pixel.blueMax)};
    // Level 2 has f of about 0.251, so a source of 200 and a colour of 100 give 50.2 + 74.9, cut
    // to 125.
    auto mix = [&](int s, int k) { return level == 1 ? (s + k) >> 1 : static_cast<int>(static_cast<float>(s) * f + static_cast<float>(k) * (1.0f - f)); };
    const Clip k = ClipBoth(dst, x, y, w, h, src, sx, sy);
    for (int r = k.r0; r < k.r1; ++r) {
      for (int col = k.c0; col < k.c1; ++col) {
        const std::uint32_t p = Get<B>(src, sx + col, sy + r);
        if (keyed && IsTransparent(ctx, p)) continue;
        std::uint32_t out;
        if (B == 16) {
          const Rgb s = Split(p, ctx.pixel);
          const int rr = mix(s.r, c.r), gg = mix(s.g, c.g), bb = mix(s.b, c.b);
          // At level 1 the plain sum is already twice the average and keeps the half that the
          // shift would lose: 10 and 5 give 15, not 14. The largest sum, 62, still fits 6 bits.
          if (ctx.destFullScreenBackBuffer) out = Pack(rr, level == 1 ? s.g + c.g : gg * 2, bb, ctx.backBuffer);
          else out = Pack(rr, gg, bb, ctx.pixel) | AlphaBit(ctx.pixel);
        } else {
          const Rgb s = Bytes(p);
          out = FromBytes(mix(s.r, c.r), mix(s.g, c.g), mix(s.b, c.b), 0xFF000000u);
        }
        Put<B>(dst, x + col, y + r, out);
      }
    }
    return;
  }
  if (level == 0) return;
  // A negative level does no steps, and the pixels are simply copied.
  const int steps = level < 0 ? 0 : level;
  const std::uint8_t colourIndex = static_cast<std::uint8_t>(colourNumber & 0xFF);
  const Clip k = ClipBoth(dst, x, y, w, h, src, sx, sy);
  for (int r = k.r0; r < k.r1; ++r) {
    for (int col = k.c0; col < k.c1; ++col) {
      const std::uint32_t p = Get<B>(src, sx + col, sy + r);
      if (keyed && p == ctx.keyPixel) continue;
      std::uint32_t out = p;
      if (B == 8) {
        std::uint32_t index = p & 0xFF;
        // Each step looks up the mix of the current index and the target colour, the result being
        // the next index. Without a table the source index is stored unchanged.
        if (blendTable)
          for (int i = 0; i < steps; ++i) index = blendTable[colourIndex + index * 256];
        out = index;
      } else if (B == 16) {
        Rgb v = Widened(p, ctx.pixel);
        // Each step halves the distance to the colour: 200 towards 0 gives 100, 50 and then 25 at
        // level 3. It runs at 8 bits so that repeated shifts lose less than they would at 5.
        for (int i = 0; i < steps; ++i) v = {(v.r + colour[0]) >> 1, (v.g + colour[1]) >> 1, (v.b + colour[2]) >> 1};
        out = PackNarrowed(v.r, v.g, v.b, ctx.pixel);
      } else {
        Rgb v = Bytes(p);
        for (int i = 0; i < steps; ++i) v = {(v.r + colour[0]) >> 1, (v.g + colour[1]) >> 1, (v.b + colour[2]) >> 1};
        out = FromBytes(v.r, v.g, v.b, Get<32>(dst, x + col, y + r));
      }
      Put<B>(dst, x + col, y + r, out);
    }
  }
}
}  // namespace

void ColorChangePixels(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, const PixelView& src,
                       int sx, int sy, int flags, const std::uint8_t colour[3], int colourNumber, int level,
                       const std::uint8_t* blendTable) {
  AtDepth(ctx.bpp, [&](auto at) {
    ColorChangeAt<decltype(at)::value>(ctx, dst, x, y, w, h, src, sx, sy, flags, colour, colourNumber, level,
                                       blendTable);
  });
}

namespace {
// Mixes source and destination evenly; no level comes in here. The destination is read for each
// pixel, so what has already been drawn there shows through.
template <int B>
void TranslucentAt(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, const PixelView& src,
                   int sx, int sy, int flags, const std::uint8_t* blendTable) {
  const bool keyed = flags == 1;
  const Clip k = ClipBoth(dst, x, y, w, h, src, sx, sy);
  for (int r = k.r0; r < k.r1; ++r) {
    for (int c = k.c0; c < k.c1; ++c) {
      const std::uint32_t s = Get<B>(src, sx + c, sy + r);
      const std::uint32_t d = Get<B>(dst, x + c, y + r);
      std::uint32_t out;
      if (Hardware(ctx)) {
        if (keyed && IsTransparent(ctx, s)) continue;
        if (B == 16) {
          const Rgb a = Split(s, ctx.pixel);
          if (ctx.destFullScreenBackBuffer) {
            const Rgb b = Split(d, ctx.backBuffer);
            // The texture's green has 5 bits and the back buffer's 6, so it is doubled before the
            // average: 10 over 31 gives (20 + 31) >> 1 = 25.
            out = Pack((a.r + b.r) >> 1, (2 * a.g + b.g) >> 1, (a.b + b.b) >> 1, ctx.backBuffer);
          } else {
            const Rgb b = Split(d, ctx.pixel);
            out = Pack((a.r + b.r) >> 1, (a.g + b.g) >> 1, (a.b + b.b) >> 1, ctx.pixel) | AlphaBit(ctx.pixel);
          }
        } else {
          const Rgb a = Bytes(s), b = Bytes(d);
          out = FromBytes((a.r + b.r) >> 1, (a.g + b.g) >> 1, (a.b + b.b) >> 1, 0xFF000000u);
        }
      } else if (B == 8) {
        // At 8 bits index 0 is the transparent one, whatever the context's key pixel is.
        if (keyed && s == 0) continue;
        // Over an empty destination (index 0), or without a table, the source index goes in
        // unmixed. Otherwise the source is the low and the destination the high part of the table
        // index.
        out = d == 0 || !blendTable ? s : blendTable[s + d * 256];
      } else {
        if (keyed && s == ctx.keyPixel) continue;
        if (B == 16) {
          // A destination pixel still holding the key has no picture to mix with, so it takes the
          // source as it is and the key colour does not bleed in.
          if (d == ctx.keyPixel) {
            out = s;
          } else {
            const Rgb a = Widened(s, ctx.pixel), b = Widened(d, ctx.pixel);
            out = PackNarrowed((a.r + b.r) >> 1, (a.g + b.g) >> 1, (a.b + b.b) >> 1, ctx.pixel);
          }
        } else if (d == ctx.keyPixel) {
          out = (d & 0xFF000000u) | (s & 0xFFFFFFu);
        } else {
          const Rgb a = Bytes(s), b = Bytes(d);
          out = FromBytes((a.r + b.r) >> 1, (a.g + b.g) >> 1, (a.b + b.b) >> 1, d);
        }
      }
      Put<B>(dst, x + c, y + r, out);
    }
  }
}
}  // namespace

void TranslucentPixels(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, const PixelView& src,
                       int sx, int sy, int flags, const std::uint8_t* blendTable) {
  AtDepth(ctx.bpp,
          [&](auto at) { TranslucentAt<decltype(at)::value>(ctx, dst, x, y, w, h, src, sx, sy, flags, blendTable); });
}

namespace {
// Draws the source through a round lens, seen as the cap of a sphere cut off at height depth. A
// point's offset from the centre is scaled by depth over the sphere's height there, which enlarges
// the middle and brings the rim back to normal size.
template <int B>
bool LensAt(const PixelContext& ctx, const PixelView& dst, int cx, int cy, int radius, int depth, const PixelView& src,
            int scx, int scy, int flags, bool clear) {
  if (depth < 0 || radius < 0) return false;
  // The sphere's radius: a lens of radius 30 and depth 40 gives 50.
  const int g = static_cast<int>(std::floor(std::sqrt(static_cast<double>(radius) * radius + static_cast<double>(depth) * depth)));
  // Rounding down can leave no cap above the cut: radius 3 with depth 10 gives 10, and the lens is
  // refused.
  if (g <= depth) return false;
  // Only 32-bit hardware surfaces can be cleared; there the parts of the square outside the circle
  // or the source become fully transparent.
  const bool clearing = Hardware(ctx) && B == 32 && clear;
  for (int j = -radius; j <= radius; ++j) {
    for (int i = -radius; i <= radius; ++i) {
      const int dx = cx + i, dy = cy + j;
      if (!dst.Inside(dx, dy)) continue;
      if (i * i + j * j > radius * radius) {
        if (clearing) Put<32>(dst, dx, dy, 0);
        continue;
      }
      // Never the root of a negative number: g is at least radius, and points beyond radius were
      // skipped above.
      const double a = std::sqrt(static_cast<double>(g) * g - static_cast<double>(i) * i - static_cast<double>(j) * j);
      int ox = i, oy = j;
      // At the rim the height can be 0, for instance with depth 0; the offset then stays as it is
      // instead of dividing by zero.
      if (a != 0) {
        // With the 30 and 40 lens, i = 10 in the middle row has a height of 48.99 and reads offset
        // 8, while i = 30 has a height of 40 and reads 30.
        ox = static_cast<int>(i * depth / a + 0.5);
        oy = static_cast<int>(j * depth / a + 0.5);
      }
      const int px = scx + ox, py = scy + oy;
      if (!src.Inside(px, py)) {
        if (clearing) Put<32>(dst, dx, dy, 0);
        continue;
      }
      const std::uint32_t p = Get<B>(src, px, py);
      if (Hardware(ctx)) {
        if (B == 16) {
          if (flags == 1 && IsTransparent(ctx, p)) continue;
          Put<16>(dst, dx, dy, ctx.destFullScreenBackBuffer ? ToBackBuffer(ctx, p) : p);
        } else if ((p >> 24) != 0) {
          Put<32>(dst, dx, dy, p);
        } else if (clearing) {
          Put<32>(dst, dx, dy, 0);
        }
      } else if (p != ctx.keyPixel) {
        Put<B>(dst, dx, dy, p);
      }
    }
  }
  return true;
}
}  // namespace

bool LensPixels(const PixelContext& ctx, const PixelView& dst, int cx, int cy, int radius, int depth,
                const PixelView& src, int scx, int scy, int flags, bool clear) {
  bool result = true;
  AtDepth(ctx.bpp, [&](auto at) {
    result = LensAt<decltype(at)::value>(ctx, dst, cx, cy, radius, depth, src, scx, scy, flags, clear);
  });
  return result;
}

namespace {
// Turns a rectangle about its pivot, which lands on (x, y). The corners are turned forwards to
// find the area to visit, then each destination pixel is turned backwards to find its source, so
// the result has no holes.
template <int B>
void RotateAt(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, int pivotX, int pivotY,
              int angle, const PixelView& src, int sx, int sy, int flags) {
  if (w <= 0 || h <= 0) return;
  const double rad = angle * 3.14159265358979 / 180;
  // Sine and cosine as whole numbers with 10 fraction bits: 1024 stands for 1, and the shifts by
  // 10 below take the fraction off again.
  const int S = static_cast<int>(std::sin(rad) * 1024), C = static_cast<int>(std::cos(rad) * 1024);
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  const int corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
  for (int k = 0; k < 4; ++k) {
    const int dx = corners[k][0] - pivotX, dy = corners[k][1] - pivotY;
    // At 90 degrees S is 1024 and C is 0, so with the pivot at the origin the corner (9, 0) goes
    // to (0, 9): positive angles turn clockwise on a screen whose y points down.
    const int tx = pivotX + ((C * dx - S * dy) >> 10), ty = pivotY + ((S * dx + C * dy) >> 10);
    if (k == 0 || tx < minX) minX = tx;
    if (k == 0 || tx > maxX) maxX = tx;
    if (k == 0 || ty < minY) minY = ty;
    if (k == 0 || ty > maxY) maxY = ty;
  }
  const int S2 = static_cast<int>(std::sin(-rad) * 1024), C2 = static_cast<int>(std::cos(-rad) * 1024);
  const bool keyed = flags == 1;
  // Two pixels of margin on each side make up for the rounding of the corners; positions without a
  // source are rejected inside.
  for (int Y = minY - 2; Y < maxY + 2; ++Y) {
    const int dy = y - pivotY + Y;
    if (dy < 0 || dy >= dst.height) continue;
    const int oy = Y - pivotY;
    int ox = minX - 2 - pivotX;
    // The full product is worked out once per row. One step to the right changes it by just C2 and
    // S2, so the loop header adds those, which also keeps the sums right when a pixel is skipped
    // by continue.
    int sumX = C2 * ox - S2 * oy, sumY = S2 * ox + C2 * oy;
    for (int X = minX - 2; X < maxX + 2; ++X, sumX += C2, sumY += S2) {
      const int dx = x - pivotX + X;
      if (dx < 0 || dx >= dst.width) continue;
      const int ix = pivotX + (sumX >> 10), iy = pivotY + (sumY >> 10);
      // Tested against the rectangle as well as the view, or neighbouring cells of a sheet would
      // show in the margin.
      if (ix < 0 || iy < 0 || ix >= w || iy >= h || !src.Inside(sx + ix, sy + iy)) continue;
      const std::uint32_t p = Get<B>(src, sx + ix, sy + iy);
      if (keyed && p == ctx.keyPixel) continue;
      Put<B>(dst, dx, dy, p);
    }
  }
}
}  // namespace

void RotatePixels(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, int pivotX, int pivotY,
                  int angle, const PixelView& src, int sx, int sy, int flags) {
  AtDepth(ctx.bpp, [&](auto at) {
    RotateAt<decltype(at)::value>(ctx, dst, x, y, w, h, pivotX, pivotY, angle, src, sx, sy, flags);
  });
}

namespace {

// The general fade, used when the fast rows cannot be: unusual levels or colours, or a 16-bit
// layout other than R5G6B5.
template <int B>
void FadeAt(const PixelContext& ctx, const PixelView& dst, int level, int red, int green, int blue,
            const PixelView& src, int rows, int cols) {
  // The weights add up to 256, so the division is a shift: level 64 over black turns 200 into 50,
  // and level 256 gives the source back.
  const int keep = 256 - level;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const std::uint32_t p = Get<B>(src, c, r);
      if (B == 16) {
        const Rgb v = Widened(p, ctx.pixel);
        Put<16>(dst, c, r,
                PackNarrowed((red * keep + level * v.r) >> 8, (green * keep + level * v.g) >> 8,
                             (blue * keep + level * v.b) >> 8, ctx.pixel));
      } else {
        const Rgb v = Bytes(p);
        Put<32>(dst, c, r,
                FromBytes((red * keep + level * v.r) >> 8, (green * keep + level * v.g) >> 8,
                          (blue * keep + level * v.b) >> 8, Get<32>(dst, c, r)));
      }
    }
  }
}

// Within these bounds every channel's mix, colour x (256 - level) + level x value, stays below
// 65536 and below 256 after the shift, so the rows below need no table and no wider lanes.
bool PlainFade(int level, int red, int green, int blue) {
  auto byte = [](int v) { return v >= 0 && v <= 255; };
  // Both weights then lie between 0 and 256, and the largest sum is 255 x 256 = 65280.
  return level >= 0 && level <= 256 && byte(red) && byte(green) && byte(blue);
}

// FadeRow565 has its shifts and masks written in, so any other 16-bit layout must take the general
// loop.
bool IsRgb565(const ChannelLayout& l) {
  return l.redShift == 11 && l.greenShift == 5 && l.blueShift == 0 && l.redMax == 31 && l.greenMax == 63 &&
         l.blueMax == 31;
}

// Built for the wider vector registers too where the processor has them.
#if defined(__x86_64__)
#define VELMAROTH_EFFECT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELMAROTH_EFFECT_CLONES
#endif

// One 32-bit row: red and blue mixed together in one word (each field's sum fits its 16 bits),
// green apart; the destination keeps its top byte.
VELMAROTH_EFFECT_CLONES void FadeRow32(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t level,
                                       std::uint32_t redBlueBase, std::uint32_t greenBase) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t p = s[i];
    // Blue's sum is at most 65280 and cannot carry into red, which starts at bit 16. The mask
    // removes the fraction of red that the shift drops into the bits above blue.
    const std::uint32_t rb = (((p & 0xFF00FFu) * level + redBlueBase) >> 8) & 0xFF00FFu;
    // Green's result already stands in bits 8 to 15, its place in the pixel, so masking the low
    // byte replaces a shift down and back up.
    const std::uint32_t g = (((p >> 8) & 0xFFu) * level + greenBase) & 0xFF00u;
    d[i] = (d[i] & 0xFF000000u) | rb | g;
  }
}

// 16-bit products: the low half, and the high half of the full product.
inline std::uint16_t MulLo(std::uint32_t a, std::uint32_t b) { return static_cast<std::uint16_t>(a * b); }
inline std::uint16_t MulHi(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(a) * b) >> 16);
}

// One R5G6B5 row in 16-bit lanes. The table steps as arithmetic, exact over each field's range:
// c x 255 / 31 = c x 1053 >> 7, g x 255 / 63 = (g x 255) x 16645 >> 20, v x 31 / 255 = v x 7968 >> 16
// and v x 63 / 255 = v x 16192 >> 16.
VELMAROTH_EFFECT_CLONES void FadeRow565(std::uint16_t* d, const std::uint16_t* s, int n, std::uint16_t level,
                                        std::uint16_t redBase, std::uint16_t greenBase, std::uint16_t blueBase) {
  for (int i = 0; i < n; ++i) {
    const std::uint16_t p = s[i];
    // The top value checks the constants: 31 x 1053 = 32643, which fits 16 bits, and >> 7 gives
    // 255.
    const std::uint16_t r = MulLo(p >> 11, 1053) >> 7;
    // 63 x 255 = 16065; its high product with 16645 is 4080, and >> 4 gives 255. The two shifts of
    // 16 and 4 make up the 20.
    const std::uint16_t g = MulHi(MulLo((p >> 5) & 63u, 255), 16645) >> 4;
    const std::uint16_t b = MulLo(p & 31u, 1053) >> 7;
    // The cast back to 16 bits loses nothing, because the caller guarantees through PlainFade that
    // the sum stays below 65536.
    const std::uint16_t mr = static_cast<std::uint16_t>(redBase + MulLo(level, r)) >> 8;
    const std::uint16_t mg = static_cast<std::uint16_t>(greenBase + MulLo(level, g)) >> 8;
    const std::uint16_t mb = static_cast<std::uint16_t>(blueBase + MulLo(level, b)) >> 8;
    // Back to the field widths: 255 gives 2031840 >> 16 = 31 for red and blue and 4128960 >> 16 =
    // 63 for green.
    d[i] = static_cast<std::uint16_t>(MulHi(mr, 7968) << 11 | MulHi(mg, 16192) << 5 | MulHi(mb, 7968));
  }
}

}  // namespace

void FadePixels(const PixelContext& ctx, const PixelView& dst, int level, int red, int green, int blue,
                const PixelView& src) {
  // Other depths are left untouched; an 8-bit screen fades through its palette instead.
  if (ctx.bpp != 16 && ctx.bpp != 32) return;
  // Both surfaces start at their top left corner and just the area they share is faded.
  const int rows = std::min(dst.height, src.height), cols = std::min(dst.width, src.width);
  if (rows <= 0 || cols <= 0) return;
  // The fast rows rely on sums that fit 16 bits and on fixed field positions, so both are checked
  // once here and not per pixel.
  if (!PlainFade(level, red, green, blue) || (ctx.bpp == 16 && !IsRgb565(ctx.pixel))) {
    if (ctx.bpp == 16)
      FadeAt<16>(ctx, dst, level, red, green, blue, src, rows, cols);
    else
      FadeAt<32>(ctx, dst, level, red, green, blue, src, rows, cols);
    return;
  }
  const std::uint32_t keep = 256u - static_cast<std::uint32_t>(level), lv = static_cast<std::uint32_t>(level);
  // The fade colour's share is the same for the whole surface, so it is multiplied out before the
  // rows.
  const std::uint32_t rk = static_cast<std::uint32_t>(red) * keep, gk = static_cast<std::uint32_t>(green) * keep,
                      bk = static_cast<std::uint32_t>(blue) * keep;
  for (int r = 0; r < rows; ++r) {
    const std::size_t ds = static_cast<std::size_t>(r) * dst.pitch, ss = static_cast<std::size_t>(r) * src.pitch;
    if (ctx.bpp == 16)
      FadeRow565(static_cast<std::uint16_t*>(dst.bits) + ds, static_cast<const std::uint16_t*>(src.bits) + ss, cols,
                 static_cast<std::uint16_t>(lv), static_cast<std::uint16_t>(rk), static_cast<std::uint16_t>(gk),
                 static_cast<std::uint16_t>(bk));
    else
      FadeRow32(static_cast<std::uint32_t*>(dst.bits) + ds, static_cast<const std::uint32_t*>(src.bits) + ss, cols, lv,
                (rk << 16) | bk, gk);
  }
}

namespace {
template <int B>
void TintAt(const PixelContext& ctx, const PixelView& dst, int alpha, int red, int green, int blue,
            const PixelView& src) {
  if (ctx.bpp != 16 && ctx.bpp != 32) return;
  // The source times the colour, laid over the destination with weight 255 - alpha, rounded:
  // the same picture the hardware back end's modulated quad gives.
  const int weight = 255 - (alpha & 0xFF);
  // Scaled by an extra 255 because the source side carries two factors, colour and weight; both
  // sides then share the divisor 255 x 255 = 65025.
  const int keep = (255 - weight) * 255;
  // 32512 is half the divisor, for rounding. With weight 128, a destination of 100, a source of
  // 200 and colour 255, the sum 9799012 gives 150. Weight 0 gives the destination back exactly.
  auto mix = [&](int d, int s, int colour) { return (d * keep + s * (colour & 0xFF) * weight + 32512) / 65025; };
  const int rows = std::min(dst.height, src.height), cols = std::min(dst.width, src.width);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const std::uint32_t sp = Get<B>(src, c, r), dp = Get<B>(dst, c, r);
      if (B == 16) {
        // At the pixel's own channel widths: the mix is linear, and alpha 255 then leaves every pixel.
        const Rgb s = Split(sp, ctx.pixel), d = Split(dp, ctx.pixel);
        Put<16>(dst, c, r, Pack(mix(d.r, s.r, red), mix(d.g, s.g, green), mix(d.b, s.b, blue), ctx.pixel));
      } else {
        const Rgb s = Bytes(sp), d = Bytes(dp);
        // The destination pixel is passed as top, so its highest byte survives the tint.
        Put<32>(dst, c, r, FromBytes(mix(d.r, s.r, red), mix(d.g, s.g, green), mix(d.b, s.b, blue), dp));
      }
    }
  }
}
}  // namespace

void TintPixels(const PixelContext& ctx, const PixelView& dst, int alpha, int red, int green, int blue,
                const PixelView& src) {
  AtDepth(ctx.bpp, [&](auto at) { TintAt<decltype(at)::value>(ctx, dst, alpha, red, green, blue, src); });
}

// Uses the same formula as the pixel fades, so a palette screen fades alike. Source bytes are read
// before the entry is written, so dst and src may be one palette; byte 3 is set to 1 and not
// copied.
void MixPalette(PaletteQuad* dst, int first, int last, int level, int red, int green, int blue,
                const PaletteQuad* src) {
  // After clamping, first can still be above last, and then no entry is touched.
  first = std::clamp(first, 0, 255);
  last = std::clamp(last, 0, 255);
  for (int i = first; i <= last; ++i) {
    const std::uint8_t sr = src[i][0], sg = src[i][1], sb = src[i][2];
    dst[i][0] = static_cast<std::uint8_t>((red * (256 - level) + sr * level) >> 8);
    dst[i][1] = static_cast<std::uint8_t>((green * (256 - level) + sg * level) >> 8);
    dst[i][2] = static_cast<std::uint8_t>((blue * (256 - level) + sb * level) >> 8);
    dst[i][3] = 1;
  }
}

// Direction 0 moves entries up by places and 1 moves them down. In the range 10 to 13 with one
// place, direction 0 puts entry 10 at 11 and entry 13 at 10.
void RotatePalette(int bpp, PaletteQuad* dst, int first, int last, int places, int direction,
                   const PaletteQuad* src) {
  if (bpp != 8 && bpp != 16 && bpp != 32) return;
  PaletteQuad copy[256];
  // All 256 entries are read, so src must be a full palette. The copy lets dst and src be the
  // same, as entries would otherwise be overwritten before they are moved.
  std::memcpy(copy, src, sizeof(copy));
  // Done before the checks below, so a bad direction or range still leaves dst as a plain copy of
  // src.
  if (dst != src) std::memcpy(dst, src, sizeof(copy));
  // Out-of-range entries and places are brought into the range instead of running off it.
  first = std::clamp(first, 0, 255);
  last = std::clamp(last, 0, 255);
  if (last < first || (direction != 0 && direction != 1)) return;
  const int length = last - first + 1;
  // The remainder of a negative number is negative in C++, so length is added and the remainder
  // taken again: -1 place in a range of 8 becomes 7. The check above keeps length at 1 or more.
  const int n = ((places % length) + length) % length;
  for (int k = 0; k < length; ++k) {
    const int to = direction == 0 ? first + (k + n) % length : first + k;
    const int from = direction == 0 ? first + k : first + (k + n) % length;
    std::memcpy(dst[to], copy[from], 4);
  }
}

// The call that brings the angle to 0 still returns false, so the caller draws one fully covered
// frame; the call after it returns true and sets 90 for the next fade.
bool StepFadeOutAngle(double& angle, double step) {
  if (angle > 0) {
    angle = std::max(0.0, angle - step);
    return false;
  }
  angle = 90;
  return true;
}

bool StepFadeInAngle(double& angle, double step) {
  if (angle < 90) {
    // Held at 90 so that a step that does not divide evenly cannot overshoot: 80 with step 30
    // stops at 90, and the full picture is drawn before the fade reports its end.
    angle = std::min(90.0, angle + step);
    return false;
  }
  angle = 0;
  return true;
}

}  // namespace fx
