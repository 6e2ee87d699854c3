/*
 * Applies colour effects to surfaces and palettes, choosing between a hardware quad and a loop
 * over locked pixels. The blits that can use a quad try SourceQuad first and fall through to
 * WithLocks, which hands views of both surfaces to the loops in namespace fx. Palette calls are
 * passed on with their entries seen as byte arrays. Both fades share one routine whose angle
 * survives between calls, so a fade is a series of calls, one per frame. The software fade also
 * needs DDWorkSD left alone until it ends, as its starting picture is kept there.
 */
#include "gfx/effect_colour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/dd_backend.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/effect_lock.h"
#include "platform/path_layer.h"
#include "runtime/report_log.h"

// Static storage starts this at zero, so until a table is put into it each pair of colours mixes
// to palette index 0.
BYTE BlendTable[kBlendTableSize];

namespace {

// Pi / 180: the fade angles are kept in degrees and std::sin takes radians.
constexpr double kDegree = 0.017453292519943295;

// Bytes 0 to 2 of an entry are red, green and blue and byte 3 is its flags, the order in which
// fx::MixPalette writes them.
fx::PaletteQuad* Quads(PALETTEENTRY* p) { return reinterpret_cast<fx::PaletteQuad*>(p); }
const fx::PaletteQuad* Quads(const PALETTEENTRY* p) { return reinterpret_cast<const fx::PaletteQuad*>(p); }

// A palette entry as 8-bit channels; the 16-bit software palette holds them at pixel width.
void EntryColour(const PALETTEENTRY& e, std::uint8_t out[3]) {
  // The loops expect 8-bit colours, so a 5-bit red of 31 has to become 255 here; used as it stands
  // it would pass for a nearly black 31.
  if (!DDTextured() && ScreenBpp == 16) {
    out[0] = static_cast<std::uint8_t>(fx::Widen(e.peRed, PixelInfo.nRedMax));
    out[1] = static_cast<std::uint8_t>(fx::Widen(e.peGreen, PixelInfo.nGreenMax));
    out[2] = static_cast<std::uint8_t>(fx::Widen(e.peBlue, PixelInfo.nBlueMax));
  } else {
    out[0] = e.peRed;
    out[1] = e.peGreen;
    out[2] = e.peBlue;
  }
}

// Both surfaces locked, destination first; false when either lock fails.
template <typename Loop>
bool WithLocks(DDSURFACEDATA* dst, DDSURFACEDATA* src, Loop loop) {
  // Both pointers are tested before the first guard is built, so a null on either side leaves the
  // other surface unlocked.
  if (!dst || !src) return false;
  DTLockGuard d(dst);
  if (!d.Locked()) return false;
  DTLockGuard s(src, true);
  // The loops read both views with one pixel type, so surfaces of different depths are refused as
  // well; going on would step through the source at the wrong pixel size.
  if (!s.Locked() || s.m_nBpp != d.m_nBpp) return false;
  // The context comes from the destination, whose format decides how 16-bit pixels are packed. The
  // loop's own result is dropped: true means that it ran, not that a pixel changed.
  loop(fx::ContextFor(d), fx::ViewOf(d), fx::ViewOf(s));
  return true;
}

// Hardware quad of the source rectangle onto the destination rectangle, mirrored cells of an
// aliased source followed.
bool SourceQuad(DDSURFACEDATA*& dst, DDSURFACEDATA*& src, int x, int y, int w, int h, int& sx, int& sy,
                fx::QuadCorner q[4]) {
  // dst, src, sx and sy are references, so the changes below reach the caller even when this
  // returns false, and its locked loop then works on the followed surfaces and the adjusted
  // position.
  int sw = w, sh = h;
  DDMirrorSourceRect(src, sx, sy, sw, sh);
  DDFollowAlias(dst);
  DDFollowAlias(src);
  DDRedirectBackBuffer(dst);
  DDRedirectBackBuffer(src);
  if (!fx::QuadPath(dst, src)) {
    // Locked path: the unmirrored rectangle.
    if (sw < 0) sx += sw;
    // A mirrored cell has a negative size and starts at its far edge. With sy = 64 and sh = -32
    // the rectangle covers rows 32 to 63, so sy becomes 32 and the caller's positive height fits
    // again.
    if (sh < 0) sy += sh;
    return false;
  }
  // This must come before BlitCorners: the source may change to WorkSD here, and texture
  // coordinates are fractions of the allocated size of the texture actually read.
  src = fx::SeparateQuadSource(dst, src, sx, sy, sw, sh);
  fx::BlitCorners(q, src, x, y, w, h, sx, sy, sw, sh);
  return true;
}

}  // namespace

bool DDBlurBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int radiusX, int radiusY, DDSURFACEDATA* src,
               int sx, int sy, int flags) {
  // A zero radius on either axis counts as done: nothing is drawn, not even a plain copy, and the
  // surfaces are not locked.
  if (radiusX == 0 || radiusY == 0) return true;
  // Palette indexes cannot be averaged into a colour. The call still reports success, so callers
  // cannot tell from the result that no blur was drawn.
  if (!DDTextured() && ScreenBpp == 8) {
    TraceF("8ビットぼかしは不可能！");
    return true;
  }
  return WithLocks(dst, src, [&](const fx::PixelContext& c, const fx::PixelView& d, const fx::PixelView& s) {
    fx::BlurPixels(c, d, x, y, width, height, radiusX, radiusY, s, sx, sy, flags);
  });
}

bool DDMosaicBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int block, DDSURFACEDATA* src, int sx, int sy,
                 int flags) {
  // Zero stops here without a lock; a negative block size goes through and is turned away by the
  // mosaic loop itself.
  if (block == 0) return true;
  return WithLocks(dst, src, [&](const fx::PixelContext& c, const fx::PixelView& d, const fx::PixelView& s) {
    fx::MosaicPixels(c, d, x, y, width, height, block, s, sx, sy, flags);
  });
}

bool DDColorChangeBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                      int flags, const PALETTEENTRY* palette, const BYTE* blendTable, int colourNumber, int level) {
  (void)blendTable;  // the loop reads BlendTable itself; callers pass that same table
  if (!dst || !src || !palette) return false;
  // The mask keeps the index inside 256 entries, so 256 wraps round to entry 0.
  const PALETTEENTRY& entry = palette[colourNumber & 0xFF];
  std::uint8_t colour[3];
  EntryColour(entry, colour);
  if (DDTextured()) {
    // Level 0 and below leave the destination untouched on this back end. The software branch
    // stops at 0 alone; a negative level there reaches the loop, which copies the pixels without
    // tinting them.
    if (level <= 0) return true;
    fx::QuadCorner q[4];
    if (SourceQuad(dst, src, x, y, width, height, sx, sy, q)) {
      // The weight left to the texture out of 255: level 1 keeps about half of the source (128),
      // level 4 about a sixteenth (16), and from level 5 on only the flat colour is seen.
      const std::uint32_t w = level == 1 ? 128 : level == 2 ? 80 : level == 3 ? 48 : level == 4 ? 16 : 0;
      // The weight sits in the top byte because D3DTOP_BLENDFACTORALPHA blends by the alpha of the
      // texture factor, while the lower three bytes are the colour blended towards. Alpha is taken
      // from the texture alone, so transparent pixels keep their shape.
      const std::uint32_t factor = (w << 24) | (static_cast<std::uint32_t>(colour[0]) << 16) |
                                   (static_cast<std::uint32_t>(colour[1]) << 8) | colour[2];
      fx::DrawEffectQuad(dst, src, q, 0xFFFFFFFFu, D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR,
                         D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, factor);
      return true;
    }
  } else if (level == 0) {
    return true;
  }
  // Reached by the software back end, and by the hardware one when SourceQuad refused; in that
  // case the pointers and source position are already the adjusted ones.
  return WithLocks(dst, src, [&](const fx::PixelContext& c, const fx::PixelView& d, const fx::PixelView& s) {
    fx::ColorChangePixels(c, d, x, y, width, height, s, sx, sy, flags, colour, colourNumber, level,
                          BlendTable);
  });
}

bool DDTranslucentBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                      int flags, const BYTE* blendTable, int level) {
  if (!dst || !src) return false;
  if (DDTextured()) {
    fx::QuadCorner q[4];
    if (SourceQuad(dst, src, x, y, width, height, sx, sy, q)) {
      // Level counts transparency, so it is inverted into alpha: 0 gives 255 (opaque), 128 gives
      // 127, and anything from 255 up gives 0. The white diffuse colour leaves the texture's
      // colours unchanged when multiplied.
      const std::uint32_t a = static_cast<std::uint32_t>(255 - std::clamp(level, 0, 255));
      fx::DrawEffectQuad(dst, src, q, (a << 24) | 0xFFFFFFu, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                         D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      return true;
    }
  }
  // The level is not passed on: the locked loop mixes source and destination half and half.
  return WithLocks(dst, src, [&](const fx::PixelContext& c, const fx::PixelView& d, const fx::PixelView& s) {
    fx::TranslucentPixels(c, d, x, y, width, height, s, sx, sy, flags, blendTable);
  });
}

bool DDHalfTranslucentBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                          int flags, const BYTE* blendTable) {
  return DDTranslucentBlt(dst, x, y, width, height, src, sx, sy, flags, blendTable, 128);
}

bool DDLoadBlendTable(BYTE* table, const char* fileName) {
  if (DDTextured()) return true;
  if (!table || !fileName) return false;
  FILE* f = OpenFile(fileName, "rb");
  if (!f) return false;
  // The file is read into a separate buffer so that a failed read cannot disturb the table. A
  // longer file is accepted and its first 65536 bytes are used.
  std::vector<BYTE> buffer(kBlendTableSize + 1);
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
  std::fclose(f);
  if (got < static_cast<std::size_t>(kBlendTableSize)) {
    // A short table would mix two variants; keep the old one whole.
    WriteReport("%s が壊れています（%d / %d バイト）", fileName, static_cast<int>(got), kBlendTableSize);
    return false;
  }
  std::memcpy(table, buffer.data(), kBlendTableSize);
  return true;
}

bool DDLoadBlendTable(const char* fileName) { return DDLoadBlendTable(BlendTable, fileName); }

// Tries all 256 entries for each of the 65536 pairs, about 16.7 million distances, so it is work
// for a build step and not for a frame. The mix is the same both ways round, which makes the table
// symmetric in low and high.
void BuildBlendTable(const PALETTEENTRY* palette, BYTE* table) {
  for (int high = 0; high < 256; ++high) {
    for (int low = 0; low < 256; ++low) {
      const int r = (palette[low].peRed + palette[high].peRed) >> 1;
      const int g = (palette[low].peGreen + palette[high].peGreen) >> 1;
      const int b = (palette[low].peBlue + palette[high].peBlue) >> 1;
      // The largest possible distance is 3 x 255 x 255 = 195075, far below 1 << 30, so entry 0 is
      // accepted first and best is valid for any palette.
      int best = 0, bestDistance = 1 << 30;
      for (int i = 0; i < 256; ++i) {
        const int dr = palette[i].peRed - r, dg = palette[i].peGreen - g, db = palette[i].peBlue - b;
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly less keeps the lowest index among equal colours, so a palette with duplicates
        // still gives one fixed table.
        if (distance < bestDistance) {
          bestDistance = distance;
          best = i;
        }
      }
      table[low + high * 256] = static_cast<BYTE>(best);
    }
  }
}

bool WriteBlendTable(const char* fileName, const BYTE* table) {
  if (!fileName || !table) return false;
  // The folders first, one level at a time ("bmp", then "bmp/hbt").
  const std::string name = NormalizeSeparators(fileName);
  // Position 0 is skipped because a leading slash has no folder name before it. The results of
  // creating folders are not looked at; the return value is that of the file write.
  for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
    if (slash > 0 && !DirectoryExists(name.substr(0, slash))) CreateDirectoryPath(name.substr(0, slash));
  return WriteFileAtomically(fileName, [table](FILE* f) {
    return std::fwrite(table, 1, kBlendTableSize, f) == static_cast<std::size_t>(kBlendTableSize);
  });
}

// Level runs from 0 (the given colour) to 256 (the source palette). Only the memory is changed
// here; SoftwareFadeFrame hands the entries to the screen palette itself.
void DDMixPalette(PALETTEENTRY* dst, int first, int last, int level, int red, int green, int blue,
                  const PALETTEENTRY* src) {
  fx::MixPalette(Quads(dst), first, last, level, red, green, blue, Quads(src));
}

void DDRotatePalette(PALETTEENTRY* dst, int first, int last, int places, int direction, const PALETTEENTRY* src) {
  // The screen depth goes along because fx::RotatePalette does nothing at depths other than 8, 16
  // and 32.
  fx::RotatePalette(ScreenBpp, Quads(dst), first, last, places, direction, Quads(src));
}

namespace {

// Fade angles, one per fade and back end, kept for the whole run.
double FadeOutAngle[2] = {90, 90};
// Index 0 is the hardware back end and 1 the software one. An angle of 90 shows the whole picture
// and 0 covers it. The completing call puts the start value back, so a fade dropped half way goes
// on from its angle when called again.
double FadeInAngle[2] = {0, 0};

// The hardware fade: one black quad over the back buffer with the given alpha.
bool DrawFadeQuad(int alpha) {
  // The redirect may point target at another surface, so the size is read after it. SELECTARG2
  // picks the diffuse value for colour and alpha, which is why the quad needs no texture.
  DDSURFACEDATA* target = &BackBuffer;
  DDRedirectBackBuffer(target);
  fx::QuadCorner q[4];
  fx::BlitCorners(q, target, 0, 0, target->nWidth, target->nHeight, 0, 0, target->nWidth, target->nHeight);
  return fx::DrawEffectQuad(target, nullptr, q, static_cast<std::uint32_t>(alpha) << 24, D3DTOP_SELECTARG2,
                            D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
}

void SoftwareFadeFrame(PALETTEENTRY* palette, int first, int last, int red, int green, int blue,
                       const PALETTEENTRY* source, double angle) {
  // The sine makes the fade ease near the full picture: 90 degrees gives 256, 45 gives 181 and 0
  // gives 0.
  const int level = static_cast<int>(256 * std::sin(angle * kDegree));
  if (ScreenBpp == 8) {
    DDMixPalette(palette, first, last, level, red, green, blue, source);
    // fx::MixPalette brings a bad range inside 0 to 255 by itself, but SetEntries would be given
    // the raw numbers, so they are checked here. Entries 10 to 245 make a count of 236.
    if (lpDDPalette && first >= 0 && last <= 255 && first <= last)
      lpDDPalette->SetEntries(first, last - first + 1, palette + first);
  } else if (ScreenBpp == 16 || ScreenBpp == 24 || ScreenBpp == 32) {
    DDFade_UnPal(&BackBuffer, level, red, green, blue, &DDWorkSD);
  }
}

// Draws the frame for the current angle and then steps it. Fading out with step 30 draws 90, 60,
// 30 and 0, and the fourth call returns true. The step must be above zero, or the angle stands
// still and only finish ends the fade.
bool Fade(bool out, PALETTEENTRY* palette, int first, int last, int red, int green, int blue, double step,
          const PALETTEENTRY* source, bool finish) {
  const int be = DDTextured() ? 0 : 1;
  double& angle = out ? FadeOutAngle[be] : FadeInAngle[be];
  if (DDTextured()) {
    if (finish) angle = out ? 0 : 90;
    const int alpha = 255 - static_cast<int>(255 * std::sin(angle * kDegree));
    // A failed draw returns before the angle is stepped, so the next call tries the same frame
    // again.
    if (!DrawFadeQuad(alpha)) return false;
  } else {
    // The picture to fade is the frame of the first call.
    if (angle == (out ? 90 : 0) && ScreenBpp != 8)
      DDBltFast(&DDWorkSD, 0, 0, DDWorkSD.nWidth, DDWorkSD.nHeight, &BackBuffer, 0, 0, 0);
    // Set after the start test above, so a fade finished on its very first call still saves its
    // picture. The end angle makes this frame the last one, and the step below then resets the
    // angle and returns true.
    if (finish) angle = out ? 0 : 90;
    SoftwareFadeFrame(palette, first, last, red, green, blue, source, angle);
  }
  return out ? fx::StepFadeOutAngle(angle, step) : fx::StepFadeInAngle(angle, step);
}

}  // namespace

bool DDFadeOut(PALETTEENTRY* palette, int first, int last, int red, int green, int blue, double step,
               const PALETTEENTRY* source, bool finish) {
  return Fade(true, palette, first, last, red, green, blue, step, source, finish);
}

bool DDFadeIn(PALETTEENTRY* palette, int first, int last, int red, int green, int blue, double step,
              const PALETTEENTRY* source, bool finish) {
  return Fade(false, palette, first, last, red, green, blue, step, source, finish);
}

// Returns 0 when WithLocks refuses the surfaces. The hardware back end draws nothing and answers
// 1, so 1 alone does not prove that a fade was drawn.
int DDFade_UnPal(DDSURFACEDATA* dst, int level, int red, int green, int blue, DDSURFACEDATA* src) {
  if (DDTextured()) {
    TraceLine("D3DではDDFade_UnPalは未対応");
    return 1;
  }
  return WithLocks(dst, src, [&](const fx::PixelContext& c, const fx::PixelView& d, const fx::PixelView& s) {
           fx::FadePixels(c, d, level, red, green, blue, s);
         })
             ? 1
             : 0;
}

int DDChangeColor(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, int bRed, int bGreen,
                  int bBlue) {
  return DDChangeColorEx(lpDstSD, x, y, nWidth, nHeight, lpDstSD, nAlpha, bRed, bGreen, bBlue);
}

// The rectangle parameters are unnamed because the tint covers the whole surface. Each path
// returns 1, null surfaces and failed locks included.
int DDChangeColorEx(DDSURFACEDATA* dst, int, int, int, int, DDSURFACEDATA* src, int alpha, int red, int green,
                    int blue) {
  if (!dst || !src) return 1;
  if (!DDTextured()) {
    // A palette screen has no colours to mix; 16 and 32 bits tint as the hardware does.
    if (ScreenBpp == 8) {
      TraceLine(
          "DDrawでは DDChangeColor(DDSURFACEDATA *lpDstSD,int x,int y,int nWidth,int nHeight,int nAlpha,BYTE bRed,BYTE "
          "bGreen,BYTE bBlue) は未対応");
      return 1;
    }
    WithLocks(dst, src, [&](const fx::PixelContext& c, const fx::PixelView& d, const fx::PixelView& s) {
      fx::TintPixels(c, d, alpha, red, green, blue, s);
    });
    return 1;
  }
  DDFollowAlias(dst);
  DDFollowAlias(src);
  DDRedirectBackBuffer(dst);
  DDRedirectBackBuffer(src);
  // The pointers are compared after the redirects, since two different records may lead to one
  // surface by then. DDChangeColor passes the same surface twice and relies on this copy.
  src = fx::SeparateQuadSource(dst, src, 0, 0, dst->nWidth, dst->nHeight);
  fx::QuadCorner q[4];
  fx::BlitCorners(q, src, 0, 0, dst->nWidth, dst->nHeight, 0, 0, dst->nWidth, dst->nHeight);
  // Alpha is how much of the destination stays: 0 lays the tint on fully and 255 makes it
  // invisible. Only the low byte of each value counts, so 256 acts as 0.
  const std::uint32_t diffuse = (static_cast<std::uint32_t>(255 - (alpha & 0xFF)) << 24) |
                                (static_cast<std::uint32_t>(red & 0xFF) << 16) |
                                (static_cast<std::uint32_t>(green & 0xFF) << 8) | static_cast<std::uint32_t>(blue & 0xFF);
  fx::DrawEffectQuad(dst, src, q, diffuse, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE,
                     D3DTA_TEXTURE, D3DTA_DIFFUSE);
  return 1;
}
