// The 8-bit pictures of the sample: one common palette (entry 0, the first pixel of the palette
// picture, is the transparent colour; entry 16 the colour of empty screen areas; shading ramps
// of eight hues above) and a picture class that draws into it and writes bitmap files.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sample {

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr int kKey = 0;
constexpr int kBlack = 1, kWhite = 2, kRed = 3, kGreen = 4, kBlue = 5, kYellow = 6, kCyan = 7, kGrey = 8;
constexpr int kDarkGrey = 9, kOrange = 10, kBrown = 11, kPink = 12, kPurple = 13, kDarkGreen = 14, kSky = 15;
constexpr int kBackground = 16;
constexpr int kSkinDark = 252, kSkin = 253, kSkinLight = 254;

// Hue h (0 red, 1 orange, 2 yellow, 3 green, 4 cyan, 5 blue, 6 purple, 7 grey), level 0..28.
inline int Ramp(int h, int level) { return 17 + h * 29 + std::max(0, std::min(28, level)); }

inline std::vector<Rgb> Palette() {
  std::vector<Rgb> p(256, Rgb{0, 0, 0});
  const Rgb fixed[17] = {{255, 0, 255},   {0, 0, 0},      {255, 255, 255}, {220, 40, 40},   {40, 200, 60},
                         {40, 80, 220},   {250, 220, 40}, {60, 220, 230},  {150, 150, 150}, {70, 70, 70},
                         {250, 140, 30},  {130, 80, 40},  {250, 150, 190}, {150, 60, 200},  {20, 110, 40},
                         {120, 180, 250}, {16, 24, 48}};
  for (int i = 0; i < 17; ++i) p[i] = fixed[i];
  const Rgb hues[8] = {{255, 60, 60},  {255, 150, 40}, {255, 235, 60}, {70, 220, 90},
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
  p[kSkinDark] = Rgb{170, 110, 80};
  p[kSkin] = Rgb{235, 175, 135};
  p[kSkinLight] = Rgb{250, 212, 178};
  return p;
}

class Picture {
 public:
  Picture(int w, int h, int fill = kKey)
      : w_(w), h_(h), px_(static_cast<size_t>(w) * h, static_cast<std::uint8_t>(fill)) {}
  int W() const { return w_; }
  int H() const { return h_; }
  int Get(int x, int y) const {
    return x >= 0 && y >= 0 && x < w_ && y < h_ ? px_[static_cast<size_t>(y) * w_ + x] : 0;
  }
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

// The sheets of play (block chips, characters, items, shots), written into bmp/.
bool WriteSpriteSheets(const std::vector<Rgb>& palette);
// The character sheet of the sample (the title shows its figures).
Picture SampleCharacterSheet();
// The title picture and the world map's chips and markers, written into bmp/.
bool WriteScenery(const std::vector<Rgb>& palette);

}  // namespace sample
