// Per-pixel loops of the effect blits, on locked pixel memory. The DD* operations lock their
// surfaces and call these; they know nothing of surfaces, so each depth can be checked
// pixel by pixel.
#pragma once
#include <cstdint>

namespace fx {

// Shift and maximum per channel, in the field order of the layer's pixel-layout record.
struct ChannelLayout {
  int redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
  int redMax = 0, greenMax = 0, blueMax = 0, alphaMax = 0;
};

enum class BackEnd { Hardware, Software };  // the quad (texture) back end, the plain-memory one

// Locked pixels of one surface; pitch in pixels.
struct PixelView {
  void* bits = nullptr;
  int pitch = 0;
  int width = 0, height = 0;
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

struct PixelContext {
  BackEnd backEnd = BackEnd::Software;
  int bpp = 32;                 // 8, 16 or 32
  ChannelLayout pixel;          // texture / surface layout
  ChannelLayout backBuffer;     // layout of the 16-bit full-screen back buffer (hardware)
  std::uint32_t keyPixel = 0;   // the colour key as a pixel value
  bool destFullScreenBackBuffer = false;
};

// One palette entry: red, green, blue, flags.
using PaletteQuad = std::uint8_t[4];

std::uint32_t ReadPixel(const PixelView& v, int bpp, int x, int y);
void WritePixel(const PixelView& v, int bpp, int x, int y, std::uint32_t p);
// Pixel parts to 8 bits and back: c x 255 / maximum and v x maximum / 255.
inline int Widen(int c, int max) { return max > 0 ? c * 255 / max : 0; }
inline int Narrow(int v, int max) { return v * max / 255; }

// Whether a source pixel counts as transparent for a keyed (flags 1) draw at this depth.
bool IsTransparent(const PixelContext& ctx, std::uint32_t p);

// The effect loops. Rectangles are w x h at (x, y) of the destination from (sx, sy) of the
// source; no pixel outside either view is read or written, whatever the arguments.
bool BlurPixels(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, int radiusX,
                int radiusY, const PixelView& src, int sx, int sy, int flags);
bool MosaicPixels(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, int block,
                  const PixelView& src, int sx, int sy, int flags);
// colour: the palette entry's 8-bit red, green, blue; colourNumber indexes the blend table.
void ColorChangePixels(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h,
                       const PixelView& src, int sx, int sy, int flags, const std::uint8_t colour[3],
                       int colourNumber, int level, const std::uint8_t* blendTable);
void TranslucentPixels(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h,
                       const PixelView& src, int sx, int sy, int flags, const std::uint8_t* blendTable);
// False when the radius and depth are refused.
bool LensPixels(const PixelContext& ctx, const PixelView& dst, int cx, int cy, int radius, int depth,
                const PixelView& src, int scx, int scy, int flags, bool clear);
void RotatePixels(const PixelContext& ctx, const PixelView& dst, int x, int y, int w, int h, int pivotX,
                  int pivotY, int angle, const PixelView& src, int sx, int sy, int flags);
// The pixel fade: every destination pixel mixed from the source toward an 8-bit colour.
void FadePixels(const PixelContext& ctx, const PixelView& dst, int level, int red, int green, int blue,
                const PixelView& src);
// The whole-surface tint: destination and source may be the same surface.
void TintPixels(const PixelContext& ctx, const PixelView& dst, int alpha, int red, int green, int blue,
                const PixelView& src);
// Palette operations; destination and source may be the same array.
void MixPalette(PaletteQuad* dst, int first, int last, int level, int red, int green, int blue,
                const PaletteQuad* src);
void RotatePalette(int bpp, PaletteQuad* dst, int first, int last, int places, int direction,
                   const PaletteQuad* src);

// Fade angle stepping: returns true on the call that completes; the angle is set back to its
// start then.
bool StepFadeOutAngle(double& angle, double step);
bool StepFadeInAngle(double& angle, double step);

}  // namespace fx
