// The sprites of play: map chips, characters, items and shots of the sample, drawn pixel by
// pixel over the sample palette with shading ramps and a dark outline, each character in four
// frames of its walk (and the same four brightened, shown while it is invincible).
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "sample/sample_parts.h"
#include "sample/sample_picture.h"

namespace sample {
namespace {

// Dark outline around everything drawn in the cell: a transparent pixel next to a drawn one.
void Outline(Picture& p, int x0, int y0, int w, int h, int colour = kBlack) {
  // Pixels next to a drawn one are collected first and painted afterwards. Neighbours already in
  // the outline colour do not count, so the line stays one pixel wide and a second call adds
  // nothing. A figure that touches the cell's border gets no line on that side.
  std::vector<std::pair<int, int>> edge;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      if (p.Get(x, y) != kKey) continue;
      const int n[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& q : n)
        if (q[0] >= x0 && q[0] < x0 + w && q[1] >= y0 && q[1] < y0 + h && p.Get(q[0], q[1]) != kKey &&
            p.Get(q[0], q[1]) != colour) {
          edge.emplace_back(x, y);
          break;
        }
    }
  for (const auto& e : edge) p.Set(e.first, e.second, colour);
}

// An ellipse shaded from a lit upper left to a dark lower right along a hue's ramp.
void ShadedEllipse(Picture& p, int cx, int cy, int rx, int ry, int hue, int bright = 22, int dark = 8) {
  for (int j = -ry; j <= ry; ++j)
    for (int i = -rx; i <= rx; ++i) {
      // The added 1 avoids a division by zero for a radius of 0 and keeps the outermost pixel
      // inside: for a radius of 4 it gives 16 / 17.
      const double d = (i * i) / double(rx * rx + 1) + (j * j) / double(ry * ry + 1);
      if (d > 1.0) continue;
      // The light is strongest up and to the left of the centre. With both radii 4 the centre gets
      // 0.68, which the default range turns into level 8 + 9 = 17. The clamp below holds levels
      // between dark and bright.
      const double light = 1.0 - 0.5 * ((i + rx * 0.4) / (rx + 1) + (j + ry * 0.4) / (ry + 1));
      p.Set(cx + i, cy + j, Ramp(hue, dark + static_cast<int>((bright - dark) * std::min(1.0, std::max(0.0, light)))));
    }
}

// The edges reach from 5 below the level to 6 above it, so the level needs that much room within
// the ramp. The bottom and right edges are drawn last and take the corners they share with the lit
// ones.
void ShadedRect(Picture& p, int x, int y, int w, int h, int hue, int level) {
  p.Rect(x, y, w, h, Ramp(hue, level));
  p.Rect(x, y, w, 1, Ramp(hue, level + 6));
  p.Rect(x, y, 1, h, Ramp(hue, level + 4));
  p.Rect(x, y + h - 1, w, 1, Ramp(hue, level - 5));
  p.Rect(x + w - 1, y, 1, h, Ramp(hue, level - 4));
}

// Same cell brightened toward white: the blinking frames.
void Brighten(Picture& p, int sx, int sy, int dx, int dy) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int c = p.Get(sx + x, sy + y);
      // Transparent pixels are copied too, so the target cell ends up with the same silhouette
      // whatever it held before.
      if (c == kKey) {
        p.Set(dx + x, dy + y, kKey);
      } else if (c >= 17 && c < 17 + 8 * 29) {
        // Undoes the palette layout assumed here: eight hues of 29 levels starting at index 17.
        // Index 114 is hue 3, level 10, and becomes level 20; levels above 18 stop at 28. A change
        // to the layout must be repeated here.
        const int hue = (c - 17) / 29, level = (c - 17) % 29;
        p.Set(dx + x, dy + y, Ramp(hue == 7 ? 7 : hue, std::min(28, level + 10)));
      } else {
        // Colours outside the ramps have no level to raise. The black outline turns a dark tone of
        // hue 7 so that the figure keeps its edge, the two darker skin tones become the light one,
        // and the rest goes white.
        p.Set(dx + x, dy + y, c == kBlack ? Ramp(7, 10) : c == kSkinDark || c == kSkin ? kSkinLight : kWhite);
      }
    }
}

// --- map chips --------------------------------------------------------------------------------

// A fixed pattern of speckles: the same picture on every build.
int Noise(int x, int y, int seed) {
  // Unsigned arithmetic wraps by definition, which keeps the pattern the same everywhere. The
  // result is 0 to 99, so the thresholds used by the callers read roughly as percentages.
  unsigned v = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
               static_cast<unsigned>(seed) * 83492791u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  v ^= v >> 15;
  return static_cast<int>(v % 100);
}

// Coordinates are relative to the cell, so the seed alone sets one dirt chip apart from another.
void Dirt(Picture& p, int x0, int y0, int seed) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int n = Noise(x, y, seed);
      p.Set(x0 + x, y0 + y, Ramp(1, n < 8 ? 5 : n < 20 ? 7 : n > 94 ? 12 : 9));
    }
  // a few pebbles
  for (int k = 0; k < 3; ++k) {
    // The offsets stay within 4 to 27 across and 6 to 27 down, so a pebble of 3 by 2 pixels fits
    // in the cell.
    const int px = 4 + Noise(k, seed, 7) % 24, py = 6 + Noise(seed, k, 9) % 22;
    p.Rect(x0 + px, y0 + py, 3, 2, Ramp(7, 12));
    p.Rect(x0 + px, y0 + py, 2, 1, Ramp(7, 18));
  }
}

void GrassTop(Picture& p, int x0, int y0) {
  for (int x = 0; x < 32; ++x) {
    // The grass is 7 to 11 pixels deep, with a dark line beneath it. It covers just the top of the
    // cell, so the dirt has to be drawn first.
    const int depth = 7 + (Noise(x, 1, 3) % 3) + ((x % 6) < 2 ? 2 : 0);
    for (int y = 0; y < depth; ++y) p.Set(x0 + x, y0 + y, Ramp(3, y < 2 ? 24 : y < 4 ? 18 : 14));
    p.Set(x0 + x, y0 + depth, Ramp(3, 7));
  }
  for (int x = 1; x < 32; x += 5) p.Set(x0 + x, y0, Ramp(3, 27));
}

void Bricks(Picture& p, int x0, int y0, int hue, int level) {
  p.Rect(x0, y0, 32, 32, Ramp(7, 6));  // mortar
  for (int r = 0; r < 4; ++r) {
    const int shift = (r % 2) * 8;
    for (int c = -1; c < 3; ++c) {
      const int bx = shift + c * 16, by = r * 8;
      // Bricks that cross the cell's sides are clipped. Odd rows begin with an 8 pixel piece and
      // end with a 7 pixel one, so the pattern carries on into a neighbouring chip.
      const int left = std::max(0, bx + 1), right = std::min(32, bx + 16);
      if (right <= left) continue;
      // A brick's tone varies by up to 2 levels either way. With the highlight and shadow lines, a
      // level of 14 spans 7 to 22.
      const int l = level + (Noise(c + 5, r, hue) % 5) - 2;
      p.Rect(x0 + left, y0 + by + 1, right - left, 6, Ramp(hue, l));
      p.Rect(x0 + left, y0 + by + 1, right - left, 1, Ramp(hue, l + 6));
      p.Rect(x0 + left, y0 + by + 6, right - left, 1, Ramp(hue, l - 5));
    }
  }
}

// The crack is 7 levels below the given one, the darkest tone used here, so the level should be at
// least 7.
void StoneBlock(Picture& p, int x0, int y0, int hue, int level, int seed) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) p.Set(x0 + x, y0 + y, Ramp(hue, level + (Noise(x, y, seed) % 4) - 1));
  p.Rect(x0, y0, 32, 2, Ramp(hue, level + 8));
  p.Rect(x0, y0, 2, 32, Ramp(hue, level + 6));
  p.Rect(x0, y0 + 30, 32, 2, Ramp(hue, level - 6));
  p.Rect(x0 + 30, y0, 2, 32, Ramp(hue, level - 5));
  // a crack
  int cx = 8 + Noise(seed, 1, 2) % 16, cy = 6;
  for (int k = 0; k < 12; ++k) {
    p.Set(x0 + cx, y0 + cy, Ramp(hue, level - 7));
    cy += 1;
    // The crack moves down a row at a time and drifts by -1, 0 or 1 column.
    cx += (Noise(k, seed, 4) % 3) - 1;
  }
}

void Spikes(Picture& p, int x0, int y0) {
  p.Rect(x0, y0, 32, 32, kKey);
  p.Rect(x0, y0 + 26, 32, 6, Ramp(7, 8));
  p.Rect(x0, y0 + 26, 32, 1, Ramp(7, 16));
  for (int k = 0; k < 4; ++k) {
    const int bx = x0 + k * 8;
    for (int y = 0; y < 22; ++y) {
      // A spike widens from 1 to 7 pixels in its 8 pixel slot. The one pixel gap left between two
      // spikes is filled by the outline.
      const int half = (y * 4) / 22;
      for (int i = -half; i <= half; ++i) p.Set(bx + 4 + i, y0 + 4 + y, Ramp(7, i < 0 ? 24 : i == 0 ? 20 : 11));
    }
    p.Set(bx + 4, y0 + 3, Ramp(0, 20));
  }
  // The outline has to follow the spikes, their tips and the base, because it looks for drawn
  // pixels.
  Outline(p, x0, y0, 32, 32);
}

void Plank(Picture& p, int x0, int y0) {
  p.Rect(x0, y0, 32, 32, kKey);
  ShadedRect(p, x0, y0, 32, 12, 1, 14);
  for (int x = 3; x < 32; x += 10) p.Rect(x0 + x, y0 + 3, 1, 7, Ramp(1, 8));
  p.Rect(x0 + 4, y0 + 12, 4, 10, Ramp(1, 9));
  p.Rect(x0 + 24, y0 + 12, 4, 10, Ramp(1, 9));
  Outline(p, x0, y0, 32, 32);
}

Picture BlockSheet() {
  Picture p(512, 480, kKey);
  // Chips are numbered down columns of fifteen, so chip 16 lies at (32, 32). Sixteen columns make
  // room for 240.
  auto at = [](int n, int& x, int& y) {
    x = (n / 15) * 32;
    y = (n % 15) * 32;
  };
  int x, y;
  at(kSampleChipGrass, x, y);
  Dirt(p, x, y, 1);
  GrassTop(p, x, y);
  at(kSampleChipDirt, x, y);
  Dirt(p, x, y, 2);
  at(kSampleChipBrick, x, y);
  Bricks(p, x, y, 0, 14);
  at(kSampleChipPlatform, x, y);
  Plank(p, x, y);
  at(kSampleChipSpikes, x, y);
  Spikes(p, x, y);
  at(kSampleChipRock, x, y);
  StoneBlock(p, x, y, 6, 9, 3);
  at(kSampleChipStone, x, y);
  Bricks(p, x, y, 7, 14);
  // Spare chips for other stages a user may add: bricks and stones in every hue.
  for (int n = 16; n < 240; ++n) {
    at(n, x, y);
    if (n % 2)
      Bricks(p, x, y, n % 8, 14);
    else
      StoneBlock(p, x, y, n % 8, 12, n);
  }
  return p;
}

// --- characters -------------------------------------------------------------------------------

// The hero facing right, in walk frame f (0..3).
void Hero(Picture& p, int x0, int y0, int f) {
  // Frames 0 and 2 are the same standing pose. Frames 1 and 3 swing the limbs in opposite
  // directions, and the body rises by one pixel.
  const int swing[4] = {0, 3, 0, -3};
  const int s = swing[f];
  const int bob = (f % 2) ? -1 : 0;
  // legs and boots
  p.Rect(x0 + 12 - s / 2, y0 + 23, 4, 6, Ramp(7, 9));
  p.Rect(x0 + 17 + s / 2, y0 + 23, 4, 6, Ramp(7, 7));
  // The boots move by the full swing and the legs by half of it, cut to 1 pixel, so the stride
  // opens towards the ground.
  p.Rect(x0 + 11 - s, y0 + 28, 6, 3, Ramp(1, 8));
  p.Rect(x0 + 17 + s, y0 + 28, 6, 3, Ramp(1, 7));
  // back arm, body, front arm
  p.Rect(x0 + 10 + s / 2, y0 + 15 + bob, 3, 7, kSkinDark);
  // The body is drawn between the two arms: it covers part of the back arm, and the front arm
  // covers part of it. The arms swing against each other.
  ShadedRect(p, x0 + 11, y0 + 13 + bob, 11, 11, 6, 16);
  p.Rect(x0 + 11, y0 + 21 + bob, 11, 2, Ramp(1, 10));  // belt
  p.Rect(x0 + 20 - s / 2, y0 + 15 + bob, 3, 7, kSkin);
  // scarf, head and spiky hair
  p.Rect(x0 + 11, y0 + 12 + bob, 11, 3, Ramp(0, 20));
  p.Rect(x0 + 8, y0 + 13 + bob - s / 3, 4, 2, Ramp(0, 16));  // its loose end
  // The head comes before the hair and the eye, which are painted on top of it.
  for (int j = -6; j <= 6; ++j)
    for (int i = -6; i <= 6; ++i)
      if (i * i + j * j <= 36)
        p.Set(x0 + 16 + i, y0 + 8 + bob + j, i + j < -5 ? kSkinLight : i + j > 5 ? kSkinDark : kSkin);
  for (int k = 0; k < 5; ++k) p.Rect(x0 + 10 + 3 * k, y0 + 1 + bob + (k % 2), 3, 4 - (k % 2), Ramp(2, 20 + 2 * k));
  p.Rect(x0 + 10, y0 + 4 + bob, 13, 2, Ramp(2, 22));
  p.Rect(x0 + 10, y0 + 6 + bob, 3, 4, Ramp(2, 18));  // hair at the back of the head
  p.Rect(x0 + 18, y0 + 8 + bob, 2, 3, kBlack);       // eye
  p.Set(x0 + 18, y0 + 8 + bob, kWhite);
}

void Slime(Picture& p, int x0, int y0, int f) {
  const int squash[4] = {0, 2, 0, -2};
  // As the slime grows taller it gets narrower: 12 by 9, 11 by 10, 12 by 9, then 13 by 8. The
  // centre at 31 - ry keeps its foot on the cell's last row, and the eyes follow ry too.
  const int ry = 9 + squash[f] / 2, rx = 12 - squash[f] / 2;
  ShadedEllipse(p, x0 + 16, y0 + 31 - ry, rx, ry, 3, 26, 8);
  p.Rect(x0 + 4, y0 + 30, 24, 1, Ramp(3, 6));
  p.Rect(x0 + 18, y0 + 24 - ry, 3, 4, kWhite);
  p.Rect(x0 + 23, y0 + 24 - ry, 3, 4, kWhite);
  p.Rect(x0 + 19, y0 + 25 - ry, 2, 3, kBlack);
  p.Rect(x0 + 24, y0 + 25 - ry, 2, 3, kBlack);
  p.Rect(x0 + 10, y0 + 31 - 2 * ry + 3, 3, 2, Ramp(3, 28));  // shine
}

void Bat(Picture& p, int x0, int y0, int f) {
  const int wing[4] = {-6, 0, 6, 0};
  const int w = wing[f];
  for (int side : {-1, 1}) {
    for (int i = 0; i < 12; ++i) {
      const int wx = x0 + 16 + side * (5 + i);
      // The wing bends more towards its tip. In frame 2 the outermost column is 6 * 11 / 12 = 5
      // pixels higher, in frame 0 as much lower. Every fourth column stands 2 pixels higher for a
      // ragged edge.
      const int top = y0 + 14 - w * i / 12 - (i % 4 == 3 ? 2 : 0);
      p.Rect(wx, top, 1, 6 - i / 3, Ramp(6, 10 + (i % 3)));
    }
  }
  // The body follows the wings to cover their roots.
  ShadedEllipse(p, x0 + 16, y0 + 16, 6, 7, 6, 20, 8);
  p.Rect(x0 + 12, y0 + 8, 2, 3, Ramp(6, 12));  // ears
  p.Rect(x0 + 19, y0 + 8, 2, 3, Ramp(6, 12));
  p.Rect(x0 + 17, y0 + 14, 2, 2, Ramp(0, 26));
  p.Rect(x0 + 20, y0 + 14, 2, 2, Ramp(0, 26));
  p.Set(x0 + 18, y0 + 19, kWhite);
  p.Set(x0 + 20, y0 + 19, kWhite);
}

void Cannon(Picture& p, int x0, int y0, int f) {
  // Frame 1 throws the barrel back 2 pixels, frame 2 has it halfway home, and the carriage stays
  // put. The barrel's parts below must share this offset to stay together.
  const int recoil = f == 1 ? -2 : f == 2 ? -1 : 0;
  // wheels and carriage
  ShadedRect(p, x0 + 6, y0 + 20, 18, 6, 1, 12);
  ShadedEllipse(p, x0 + 10, y0 + 27, 4, 4, 1, 16, 6);
  ShadedEllipse(p, x0 + 21, y0 + 27, 4, 4, 1, 16, 6);
  p.Rect(x0 + 10, y0 + 27, 1, 1, Ramp(7, 20));
  p.Rect(x0 + 21, y0 + 27, 1, 1, Ramp(7, 20));
  // barrel pointing ahead
  ShadedEllipse(p, x0 + 13 + recoil, y0 + 15, 8, 6, 7, 18, 5);
  ShadedRect(p, x0 + 14 + recoil, y0 + 11, 14, 8, 7, 11);
  p.Rect(x0 + 27 + recoil, y0 + 10, 3, 10, Ramp(7, 16));
  p.Rect(x0 + 28 + recoil, y0 + 13, 2, 4, kBlack);
  // The muzzle flash belongs to the frame of the strongest recoil and sits at the cell's right
  // edge without moving with the barrel.
  if (f == 1) {
    p.Rect(x0 + 30, y0 + 12, 2, 6, Ramp(1, 26));
  }
}

void Golem(Picture& p, int x0, int y0, int f) {
  const int step[4] = {0, 2, 0, -2};
  // Halved, the step moves the limbs by one pixel, and frames 0 and 2 are alike. The order of
  // drawing puts one arm behind the body and the other before it.
  const int s = step[f];
  p.Rect(x0 + 8 - s / 2, y0 + 24, 6, 7, Ramp(1, 8));
  p.Rect(x0 + 18 + s / 2, y0 + 24, 6, 7, Ramp(1, 7));
  ShadedRect(p, x0 + 4 + s / 2, y0 + 12, 5, 12, 1, 12);   // arm behind
  ShadedRect(p, x0 + 7, y0 + 9, 18, 16, 1, 14);           // body
  p.Rect(x0 + 12, y0 + 14, 8, 6, Ramp(1, 10));            // chest plate
  p.Rect(x0 + 15, y0 + 16, 2, 2, Ramp(4, 26));            // core
  ShadedRect(p, x0 + 23 - s / 2, y0 + 12, 5, 12, 1, 16);  // arm before
  ShadedRect(p, x0 + 10, y0 + 2, 13, 8, 1, 15);           // head
  p.Rect(x0 + 18, y0 + 5, 3, 2, Ramp(2, 28));             // eye
  p.Rect(x0 + 13, y0 + 5, 2, 2, Ramp(2, 22));
}

// The frame number goes unused: the tile looks the same in all four frames, and the parameter is
// there to fit SpriteFn. It fills its cell, which leaves no transparent pixel for an outline.
void PlatformTile(Picture& p, int x0, int y0, int) {
  ShadedRect(p, x0, y0, 32, 32, 2, 12);
  p.Rect(x0 + 2, y0 + 2, 28, 28, Ramp(1, 14));
  p.Rect(x0 + 2, y0 + 2, 28, 2, Ramp(2, 22));
  for (int k = 0; k < 3; ++k) p.Rect(x0 + 2, y0 + 10 + k * 7, 28, 1, Ramp(1, 8));
  for (int cx : {4, 27})
    for (int cy : {4, 27}) p.Rect(x0 + cx, y0 + cy, 2, 2, Ramp(7, 24));
}

using SpriteFn = void (*)(Picture&, int, int, int);

Picture CharacterSheet() {
  Picture p(512, 256, kKey);
  const struct {
    int row;
    SpriteFn draw;
    bool outline;
  } sprites[] = {{kSampleRowHero, Hero, true},   {kSampleRowSlime, Slime, true},
                 {kSampleRowBat, Bat, true},     {kSampleRowCannon, Cannon, true},
                 {kSampleRowGolem, Golem, true}, {kSampleRowPlatform, PlatformTile, false}};
  for (const auto& s : sprites) {
    for (int f = 0; f < 4; ++f) {
      // A sprite takes one row: columns 0 to 3 hold the walk and columns 4 to 7 the brightened
      // copies.
      const int x = f * 32, y = s.row * 32;
      s.draw(p, x, y, f);
      // The outline goes on before the copy is made, so the brightened frames carry it too.
      if (s.outline) Outline(p, x, y, 32, 32);
      Brighten(p, x, y, x + 128, y);
    }
  }
  // Row 0 and the other sheets: the hero again, so a stray graphic number still shows a figure.
  for (int f = 0; f < 8; ++f) {
    // This must follow the loop above, which draws the hero's row with its brightened half.
    // Another sprite placed in row 0 would be lost here.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) p.Set(f * 32 + x, y, p.Get(f * 32 + x, kSampleRowHero * 32 + y));
  }
  return p;
}

// --- items and shots --------------------------------------------------------------------------

void Coin(Picture& p, int x0, int y0, int f) {
  // The narrower second frame makes the coin seem to turn. The bar on its face shrinks with it
  // from 3 pixels to 1.
  const int rx = f ? 5 : 9;
  ShadedEllipse(p, x0 + 16, y0 + 16, rx, 10, 2, 28, 12);
  p.Rect(x0 + 16 - rx / 3, y0 + 10, std::max(1, rx / 3), 12, Ramp(1, 18));
  p.Rect(x0 + 14 - rx / 2, y0 + 9, 2, 3, kWhite);
  Outline(p, x0, y0, 32, 32);
}

void Heart(Picture& p, int x0, int y0, int f) {
  // The heart beats by switching its radius between 6 and 5. Two circles form the top, and rows
  // narrowing from 4r + 1 to 3 pixels form the point.
  const int r = f ? 5 : 6;
  ShadedEllipse(p, x0 + 16 - r + 1, y0 + 13, r, r, 0, 26, 12);
  ShadedEllipse(p, x0 + 16 + r - 1, y0 + 13, r, r, 0, 24, 10);
  for (int y = 0; y < 2 * r; ++y) {
    const int half = 2 * r - y;
    p.Rect(x0 + 16 - half, y0 + 14 + y, 2 * half + 1, 1, Ramp(0, 18 - y / 2));
  }
  p.Rect(x0 + 12 - (6 - r), y0 + 10, 2, 2, kWhite);
  Outline(p, x0, y0, 32, 32);
}

void Flag(Picture& p, int x0, int y0, int f) {
  p.Rect(x0 + 6, y0 + 2, 3, 30, Ramp(7, 20));
  p.Rect(x0 + 6, y0 + 2, 1, 30, Ramp(7, 27));
  p.Rect(x0 + 5, y0 + 0, 5, 3, Ramp(2, 26));
  for (int x = 0; x < 20; ++x) {
    // The second frame moves the wave on by five columns. Cutting off the fraction limits the
    // shift to about a pixel up or down.
    const int wave = static_cast<int>(2 * std::sin((x + f * 5) / 3.0));
    for (int y = 0; y < 12; ++y) p.Set(x0 + 9 + x, y0 + 4 + y + wave, Ramp((x / 5 + y / 4) % 2 ? 0 : 2, 22 - y / 2));
  }
  p.Rect(x0 + 3, y0 + 29, 9, 3, Ramp(7, 12));
  Outline(p, x0, y0, 32, 32);
}

void Fruit(Picture& p, int x0, int y0, int f) {
  ShadedEllipse(p, x0 + 16, y0 + 19, 9, 9, 6, 26, 10);
  p.Rect(x0 + 16, y0 + 6, 2, 5, Ramp(1, 10));
  ShadedEllipse(p, x0 + 21, y0 + 8, 4, 2, 3, 22, 10);
  p.Rect(x0 + 11, y0 + 14, 3, 3, kWhite);
  if (f) {
    p.Rect(x0 + 25, y0 + 12, 1, 5, kWhite);
    p.Rect(x0 + 23, y0 + 14, 5, 1, kWhite);
  }
  Outline(p, x0, y0, 32, 32);
}

Picture ItemSheet(int cell) {
  Picture p(8 * cell, 15 * cell, kKey);
  // Items are drawn at full size whichever sheet is wanted, since the painters work in 32 pixel
  // cells.
  Picture full(256, 480, kKey);
  const struct {
    int n;
    SpriteFn draw;
  } items[] = {{kSampleItemCoin, Coin}, {kSampleItemHeart, Heart}, {kSampleItemGoal, Flag}, {kSampleItemLifeUp, Fruit}};
  for (const auto& item : items)
    for (int f = 0; f < 2; ++f) item.draw(full, (item.n / 15) * 64 + f * 32, (item.n % 15) * 32, f);
  // The small sheet takes one pixel out of each block of four, the lower right one. Palette
  // numbers cannot be averaged as colours can. The reduction has 16 built in, so 32 and 16 are the
  // cell sizes that work.
  if (cell == 32) return full;
  // The small sheet: frame 0 of each at half size, 16 x 16 cells two columns apart.
  for (const auto& item : items)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        p.Set((item.n / 15) * 32 + x, (item.n % 15) * 16 + y,
              full.Get((item.n / 15) * 64 + 2 * x + 1, (item.n % 15) * 32 + 2 * y + 1));
  return p;
}

void Orb(Picture& p, int x0, int y0, int f, int hue, int r) {
  // The second frame is one pixel wider on both sides. With the largest radius used, 5, the orb
  // spans columns 2 to 14, and its outline still fits in the 16 pixel cell.
  ShadedEllipse(p, x0 + 8, y0 + 8, r + (f ? 1 : 0), r, hue, 28, 14);
  p.Rect(x0 + 6, y0 + 5, 2, 2, kWhite);
  // The outline is a dark tone of the orb's own hue. The shading goes no lower than level 14, so
  // it cannot be mistaken for the outline.
  Outline(p, x0, y0, 16, 16, Ramp(hue, 6));
}

Picture ShotSheet() {
  // Shot n: cells of 16 x 16, two frames side by side; 30 rows, four column pairs.
  Picture p(128, 480, kKey);
  auto cell = [](int n, int frame, int& x, int& y) {
    // Shots count down columns of thirty, and a column is two frames wide: shot 31 starts at (32,
    // 16).
    x = (n / 30) * 32 + frame * 16;
    y = (n % 30) * 16;
  };
  for (int f = 0; f < 2; ++f) {
    int x, y;
    cell(kSampleShotHero, f, x, y);
    Orb(p, x, y, f, 2, 4);
    cell(kSampleShotEnemy, f, x, y);
    Orb(p, x, y, f, 6, 4);
    cell(kSampleShotBoss, f, x, y);
    Orb(p, x, y, f, 1, 5);
  }
  // Fills the other numbers with orbs of varying hue and size: shot 10 gets hue 2 and radius 4.
  // Named shots must stay below 4, or a second orb is drawn over them.
  for (int n = 4; n < 120; ++n)
    for (int f = 0; f < 2; ++f) {
      int x, y;
      cell(n, f, x, y);
      Orb(p, x, y, f, n % 8, 3 + n % 3);
    }
  return p;
}

}  // namespace

// Gives the title picture access to the sheet, which is drawn afresh on each call.
Picture SampleCharacterSheet() { return CharacterSheet(); }

bool WriteSpriteSheets(const std::vector<Rgb>& palette) {
  bool ok = BlockSheet().Save("bmp/Block.bmp", palette);
  // Eight character sheets: the sample's are on the first, the others repeat it.
  const Picture characters = CharacterSheet();
  // The sheet is drawn once and saved under eight names.
  for (int c = 1; c <= 8; ++c) ok = ok && characters.Save("bmp/Character" + std::to_string(c) + ".bmp", palette);
  // Testing ok first means that nothing more is drawn or saved after a failure. Files written
  // before it stay in place.
  ok = ok && ShotSheet().Save("bmp/Shot.bmp", palette);
  ok = ok && ItemSheet(32).Save("bmp/Item.bmp", palette);
  ok = ok && ItemSheet(16).Save("bmp/Item_Mini.bmp", palette);
  return ok;
}

}  // namespace sample
