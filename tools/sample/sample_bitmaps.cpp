// The pictures of the fixed surface table, drawn from code as 8-bit bitmaps over the sample
// palette; the sprites of play (chips, characters, items, shots) come from the sprite part.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sample/sample_parts.h"
#include "sample/sample_picture.h"

namespace {

using namespace sample;

// A 3 x 5 pixel font for the debug sheet: digits, capitals and a few signs.
const char* Glyph(unsigned char c) {
  static const char* digits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                   "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                   "111101111101111", "111101111001111"};
  static const char* letters[26] = {
      "010101111101101", "110101110101110", "011100100100011", "110101101101110", "111100110100111", "111100110100100",
      "011100101101011", "101101111101101", "111010010010111", "001001001101010", "101101110101101", "100100100100111",
      "101111111101101", "110101101101101", "010101101101010", "110101110100100", "010101101110011", "110101110101101",
      "011100010001110", "111010010010010", "101101101101111", "101101101101010", "101101111111101", "101101010101101",
      "101101010010010", "111001010100111"};
  if (c >= '0' && c <= '9') return digits[c - '0'];
  if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
  if (c >= 'a' && c <= 'z') return letters[c - 'a'];
  switch (c) {
    case '(': return "010100100100010";
    case ')': return "010001001001010";
    case '.': return "000000000000010";
    case ':': return "000010000010000";
    case '-': return "000000111000000";
    case '/': return "001001010100100";
    case '%': return "101001010100101";
    default: return nullptr;
  }
}

Picture DebugSheet() {
  // 16 cells of 8 x 16 a row; the byte b sits in row b / 16, column b % 16.
  Picture p(128, 256);
  for (int b = 0; b < 256; ++b) {
    const char* g = Glyph(static_cast<unsigned char>(b));
    if (!g) continue;
    int cx = (b % 16) * 8, cy = (b / 16) * 16;
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 3; ++i)
        if (g[j * 3 + i] == '1') p.Rect(cx + 1 + i * 2, cy + 3 + j * 2, 2, 2, kWhite);
  }
  return p;
}

// Windows copy the picture's top-left corner at their own size, unstretched, and the program
// frames them; so the picture covers the largest window (the full-screen menus, 638 x 478) and
// has no frame of its own, which smaller windows would show on two sides only.
constexpr int kWindowWidth = 638, kWindowHeight = 478;

Picture Window() {
  Picture p(kWindowWidth, kWindowHeight);
  for (int y = 0; y < kWindowHeight; ++y) p.Rect(0, y, kWindowWidth, 1, Ramp(5, 3 + y * 12 / kWindowHeight));
  return p;
}

// The strip behind the status bar: dark blue, lighter toward its lower edge.
Picture StatusWindow() {
  Picture p(640, 64, Ramp(5, 3));
  for (int y = 0; y < 20; ++y) p.Rect(0, y, 640, 1, Ramp(5, 2 + y / 3));
  p.Rect(0, 19, 640, 1, Ramp(5, 20));
  return p;
}

// Behind the world map: sky and hills.
Picture Scenery() {
  Picture p(640, 480, kSky);
  for (int y = 0; y < 480; ++y) p.Rect(0, y, 640, 1, Ramp(5, 6 + y * 20 / 480));
  p.Ball(520, 90, 40, 2);
  for (int x = 0; x < 640; ++x) {
    int hill = 330 + static_cast<int>(40 * std::sin(x / 70.0) + 20 * std::sin(x / 23.0));
    p.Rect(x, hill, 1, 480 - hill, Ramp(3, 10 + (x / 40) % 6));
  }
  return p;
}

Picture Tiles(int w, int h, int cell, int hueBase) {
  Picture p(w, h);
  for (int y = 0; y < h; y += cell)
    for (int x = 0; x < w; x += cell) {
      int n = (x / cell + y / cell * 7) % 8;
      p.Rect(x + 1, y + 1, cell - 2, cell - 2, Ramp((hueBase + n) % 8, 10 + n * 2));
      p.Frame(x + 1, y + 1, cell - 2, cell - 2, Ramp((hueBase + n) % 8, 26));
    }
  return p;
}

Picture PalettePicture() {
  Picture p(32, 24, kKey);
  for (int i = 0; i < 256; ++i) p.Set(i % 16, 8 + i / 16, i);
  return p;
}

bool WriteBitmaps() {
  if (!MakeSampleFolder("bmp/plt")) return false;
  const std::vector<Rgb> pal = Palette();
  bool ok = PalettePicture().Save("bmp/plt/Palette.bmp", pal);
  ok = ok && DebugSheet().Save("bmp/Debug.bmp", pal);
  ok = ok && WriteSpriteSheets(pal);
  ok = ok && Tiles(256, 64, 16, 2).Save("bmp/Mark.bmp", pal);
  ok = ok && Window().Save("bmp/Window.bmp", pal);
  ok = ok && StatusWindow().Save("bmp/StatusWindow.bmp", pal);
  ok = ok && WriteScenery(pal);
  ok = ok && Tiles(256, 128, 32, 4).Save("bmp/GameMode.bmp", pal);
  ok = ok && Tiles(256, 256, 32, 1).Save("bmp/Accessory.bmp", pal);
  ok = ok && Tiles(256, 256, 16, 3).Save("bmp/Symbol.bmp", pal);
  ok = ok && Tiles(512, 256, 32, 5).Save("bmp/Word.bmp", pal);
  ok = ok && Scenery().Save("bmp/WorldBack.bmp", pal);
  return ok;
}

const SamplePart bitmapsPart(30, "pictures of the surface table", &WriteBitmaps);

}  // namespace
