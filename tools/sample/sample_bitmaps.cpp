// The pictures of the fixed surface table, drawn from code as 8-bit bitmaps over one common
// palette: entry 0 (the first pixel of the palette picture) is the transparent colour,
// entry 16 the colour of empty screen areas.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sample/sample_parts.h"

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr int kKey = 0;
constexpr int kBlack = 1, kWhite = 2, kRed = 3, kGreen = 4, kBlue = 5, kYellow = 6, kCyan = 7, kGrey = 8;
constexpr int kDarkGrey = 9, kOrange = 10, kBrown = 11, kPink = 12, kPurple = 13, kDarkGreen = 14, kSky = 15;
constexpr int kBackground = 16;

// Hue h (0 red, 1 orange, 2 yellow, 3 green, 4 cyan, 5 blue, 6 purple, 7 grey), level 0..28.
int Ramp(int h, int level) { return 17 + h * 29 + std::max(0, std::min(28, level)); }

std::vector<Rgb> Palette() {
  std::vector<Rgb> p(256, Rgb{0, 0, 0});
  const Rgb fixed[17] = {{255, 0, 255}, {0, 0, 0},      {255, 255, 255}, {220, 40, 40},  {40, 200, 60},  {40, 80, 220},
                         {250, 220, 40}, {60, 220, 230}, {150, 150, 150}, {70, 70, 70},   {250, 140, 30}, {130, 80, 40},
                         {250, 150, 190}, {150, 60, 200}, {20, 110, 40},   {120, 180, 250}, {16, 24, 48}};
  for (int i = 0; i < 17; ++i) p[i] = fixed[i];
  const Rgb hues[8] = {{255, 60, 60}, {255, 150, 40}, {255, 235, 60}, {70, 220, 90},
                       {60, 220, 235}, {70, 110, 255}, {180, 80, 240}, {230, 230, 230}};
  for (int h = 0; h < 8; ++h)
    for (int l = 0; l < 29; ++l) {
      double f = 0.15 + 0.85 * l / 28.0;
      p[Ramp(h, l)] = Rgb{static_cast<std::uint8_t>(hues[h].r * f), static_cast<std::uint8_t>(hues[h].g * f),
                          static_cast<std::uint8_t>(hues[h].b * f)};
    }
  for (int i = 249; i < 256; ++i) {
    auto v = static_cast<std::uint8_t>((i - 249) * 40);
    p[i] = Rgb{v, v, v};
  }
  return p;
}

class Picture {
 public:
  Picture(int w, int h, int fill = kKey) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, static_cast<std::uint8_t>(fill)) {}
  int W() const { return w_; }
  int H() const { return h_; }
  void Set(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y) * w_ + x] = static_cast<std::uint8_t>(c);
  }
  void Rect(int x, int y, int w, int h, int c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
  void Frame(int x, int y, int w, int h, int c) {
    Rect(x, y, w, 1, c);
    Rect(x, y + h - 1, w, 1, c);
    Rect(x, y, 1, h, c);
    Rect(x + w - 1, y, 1, h, c);
  }
  void Disc(int cx, int cy, int r, int c) {
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i)
        if (i * i + j * j <= r * r) Set(cx + i, cy + j, c);
  }
  // A disc shaded from a dark rim to a light centre along a ramp.
  void Ball(int cx, int cy, int r, int hue) {
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i) {
        int d2 = (i + r / 3) * (i + r / 3) + (j + r / 3) * (j + r / 3);
        if (i * i + j * j <= r * r) Set(cx + i, cy + j, Ramp(hue, 28 - 20 * d2 / (r * r + 1)));
      }
  }
  bool Save(const std::string& name, const std::vector<Rgb>& palette) const {
    int stride = (w_ + 3) & ~3;
    std::vector<std::uint8_t> f;
    auto le32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto le16 = [&](std::uint16_t v) {
      f.push_back(static_cast<std::uint8_t>(v));
      f.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    std::uint32_t off = 14 + 40 + 1024;
    f.push_back('B');
    f.push_back('M');
    le32(off + static_cast<std::uint32_t>(stride * h_));
    le32(0);
    le32(off);
    le32(40);
    le32(static_cast<std::uint32_t>(w_));
    le32(static_cast<std::uint32_t>(h_));
    le16(1);
    le16(8);
    le32(0);
    le32(static_cast<std::uint32_t>(stride * h_));
    le32(2835);
    le32(2835);
    le32(256);
    le32(0);
    for (const Rgb& c : palette) {
      f.push_back(c.b);
      f.push_back(c.g);
      f.push_back(c.r);
      f.push_back(0);
    }
    for (int y = h_ - 1; y >= 0; --y) {
      f.insert(f.end(), px_.begin() + static_cast<long>(y) * w_, px_.begin() + static_cast<long>(y + 1) * w_);
      f.resize(f.size() + static_cast<size_t>(stride - w_), 0);
    }
    FILE* out = std::fopen(name.c_str(), "wb");
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return false;
    }
    bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
    return std::fclose(out) == 0 && ok;
  }

 private:
  int w_, h_;
  std::vector<std::uint8_t> px_;
};

// A 3 x 5 pixel font for the debug sheet: digits, capitals and a few signs.
const char* Glyph(unsigned char c) {
  static const char* digits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                   "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                   "111101111101111", "111101111001111"};
  static const char* letters[26] = {
      "010101111101101", "110101110101110", "011100100100011", "110101101101110", "111100110100111",
      "111100110100100", "011100101101011", "101101111101101", "111010010010111", "001001001101010",
      "101101110101101", "100100100100111", "101111111101101", "110101101101101", "010101101101010",
      "110101110100100", "010101101110011", "110101110101101", "011100010001110", "111010010010010",
      "101101101101111", "101101101101010", "101101111111101", "101101010101101", "101101010010010",
      "111001010100111"};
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

Picture Blocks() {
  Picture p(512, 512, kBackground);
  for (int n = 0; n < 256; ++n) {
    int x = (n % 16) * 32, y = (n / 16) * 32, hue = n % 8, kind = (n / 8) % 4;
    if (n == 0) {
      p.Rect(x, y, 32, 32, kKey);
      continue;
    }
    if (kind == 0) {  // bricks
      p.Rect(x, y, 32, 32, Ramp(hue, 14));
      for (int r = 0; r < 4; ++r) {
        p.Rect(x, y + r * 8, 32, 1, Ramp(hue, 6));
        int shift = (r % 2) * 8;
        for (int c = 0; c < 3; ++c) p.Rect(x + shift + c * 16, y + r * 8, 1, 8, Ramp(hue, 6));
      }
    } else if (kind == 1) {  // ground with grass
      p.Rect(x, y, 32, 32, Ramp(1, 8));
      p.Rect(x, y, 32, 8, Ramp(3, 18));
      for (int i = 0; i < 32; i += 4) p.Rect(x + i, y + 8, 2, 2, Ramp(3, 12));
    } else if (kind == 2) {  // bevelled block
      p.Rect(x, y, 32, 32, Ramp(hue, 16));
      p.Rect(x, y, 32, 3, Ramp(hue, 26));
      p.Rect(x, y, 3, 32, Ramp(hue, 26));
      p.Rect(x, y + 29, 32, 3, Ramp(hue, 6));
      p.Rect(x + 29, y, 3, 32, Ramp(hue, 6));
    } else {  // question box
      p.Rect(x, y, 32, 32, Ramp(2, 22));
      p.Frame(x, y, 32, 32, Ramp(1, 8));
      p.Disc(x + 16, y + 16, 5, Ramp(1, 10));
    }
  }
  return p;
}

// Cells of 32 x 32: a figure per column, walking poses per row; faces right.
Picture Characters(int hue) {
  Picture p(512, 256);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 16; ++col) {
      int x = col * 32, y = row * 32, step = (col % 4) - 1;
      p.Ball(x + 16, y + 10, 7, hue);
      p.Set(x + 19, y + 9, kBlack);
      p.Set(x + 20, y + 9, kBlack);
      p.Rect(x + 11, y + 17, 10, 8, Ramp(hue, 12));
      p.Rect(x + 21, y + 18, 4, 3, Ramp(hue, 20));
      p.Rect(x + 11 + step, y + 25, 3, 6, kDarkGrey);
      p.Rect(x + 18 - step, y + 25, 3, 6, kDarkGrey);
    }
  return p;
}

Picture Shots() {
  Picture p(256, 256);
  for (int n = 0; n < 256; ++n) {
    int x = (n % 16) * 16, y = (n / 16) * 16;
    if (n % 3 == 0) {
      p.Ball(x + 8, y + 8, 5, n % 8);
    } else if (n % 3 == 1) {
      p.Rect(x + 2, y + 6, 12, 4, Ramp(n % 8, 24));
      p.Rect(x + 10, y + 5, 4, 6, kWhite);
    } else {
      p.Disc(x + 8, y + 8, 3, Ramp(2, 28));
      p.Frame(x + 3, y + 3, 10, 10, Ramp(n % 8, 20));
    }
  }
  return p;
}

Picture Items(int cell) {
  Picture p(cell * 16, cell * 8);
  for (int n = 0; n < 128; ++n) {
    int x = (n % 16) * cell, y = (n / 16) * cell, r = cell / 3;
    if (n % 2) {
      p.Ball(x + cell / 2, y + cell / 2, r, n % 8);
    } else {
      for (int j = 0; j < cell - 4; ++j) {
        int half = j < (cell - 4) / 2 ? j : cell - 5 - j;
        p.Rect(x + cell / 2 - half / 2, y + 2 + j, half + 1, 1, Ramp(n % 8, 12 + j % 12));
      }
    }
  }
  return p;
}

Picture Window() {
  Picture p(256, 256, Ramp(5, 4));
  for (int y = 0; y < 256; ++y) p.Rect(0, y, 256, 1, Ramp(5, 3 + y / 40));
  p.Frame(0, 0, 256, 256, kWhite);
  p.Frame(2, 2, 252, 252, Ramp(5, 20));
  return p;
}

Picture StatusWindow() {
  Picture p(640, 64, Ramp(7, 3));
  p.Frame(0, 0, 640, 64, Ramp(7, 20));
  for (int i = 0; i < 10; ++i) p.Ball(24 + i * 20, 32, 6, 0);
  return p;
}

Picture Scenery(bool title) {
  Picture p(640, 480, kSky);
  for (int y = 0; y < 480; ++y) p.Rect(0, y, 640, 1, Ramp(5, 6 + y * 20 / 480));
  p.Ball(520, 90, 40, 2);
  for (int x = 0; x < 640; ++x) {
    int hill = 330 + static_cast<int>(40 * std::sin(x / 70.0) + 20 * std::sin(x / 23.0));
    p.Rect(x, hill, 1, 480 - hill, Ramp(3, 10 + (x / 40) % 6));
  }
  if (title) {
    p.Rect(120, 140, 400, 90, Ramp(6, 8));
    p.Frame(120, 140, 400, 90, kWhite);
    const char* word = "VELMAROTH";
    for (int i = 0; word[i]; ++i) {
      const char* g = Glyph(static_cast<unsigned char>(word[i]));
      for (int j = 0; j < 5; ++j)
        for (int k = 0; k < 3; ++k)
          if (g[j * 3 + k] == '1') p.Rect(146 + i * 40 + k * 10, 160 + j * 10, 10, 10, Ramp(2, 26));
    }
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
  ok = ok && Blocks().Save("bmp/Block.bmp", pal);
  for (int c = 1; c <= 8; ++c) ok = ok && Characters(c % 8).Save("bmp/Character" + std::to_string(c) + ".bmp", pal);
  ok = ok && Shots().Save("bmp/Shot.bmp", pal);
  ok = ok && Items(32).Save("bmp/Item.bmp", pal);
  ok = ok && Items(16).Save("bmp/Item_Mini.bmp", pal);
  ok = ok && Tiles(256, 64, 16, 2).Save("bmp/Mark.bmp", pal);
  ok = ok && Window().Save("bmp/Window.bmp", pal);
  ok = ok && StatusWindow().Save("bmp/StatusWindow.bmp", pal);
  ok = ok && Scenery(true).Save("bmp/Title.bmp", pal);
  ok = ok && Tiles(256, 128, 32, 4).Save("bmp/GameMode.bmp", pal);
  ok = ok && Tiles(256, 256, 32, 1).Save("bmp/Accessory.bmp", pal);
  ok = ok && Tiles(256, 256, 16, 3).Save("bmp/Symbol.bmp", pal);
  ok = ok && Tiles(512, 256, 32, 5).Save("bmp/Word.bmp", pal);
  ok = ok && Tiles(512, 512, 32, 3).Save("bmp/WorldMapChip.bmp", pal);
  ok = ok && Tiles(256, 256, 32, 6).Save("bmp/WorldEvent.bmp", pal);
  ok = ok && Scenery(false).Save("bmp/WorldBack.bmp", pal);
  return ok;
}

const SamplePart bitmapsPart(30, "pictures of the surface table", &WriteBitmaps);

}  // namespace
