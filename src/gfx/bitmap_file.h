// Picture files read into memory: our own BMP reader (1, 4, 8, 24 and 32 bits, bottom-up and
// top-down), PNG through libpng and JPEG through libjpeg; the format is taken from the file's
// first bytes, whatever its extension.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

struct BitmapColor {
  std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

struct BitmapImage {
  int width = 0, height = 0;
  int bitCount = 0;                      // bits per pixel as stored (1, 4, 8, 24, 32)
  std::vector<BitmapColor> colorTable;   // paletted pictures only
  std::vector<std::uint8_t> indices;     // paletted pictures: one colour-table index per pixel, top row first
  std::vector<std::uint32_t> pixels;     // every picture: 0x00RRGGBB per pixel, top row first

  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

enum class BitmapLoadResult { Ok, Missing, Damaged };

// Reads a picture file. A damaged file (bad header, impossible size, truncated pixels) is
// reported in the report log with its name; a missing one is left to the caller to report.
BitmapLoadResult LoadBitmapFile(std::string_view sjisName, BitmapImage& out);
bool LoadBitmapFileOk(std::string_view sjisName, BitmapImage& out);
// The same from bytes in memory; the name is used only in the damage report.
BitmapLoadResult DecodeBitmap(const std::uint8_t* data, size_t size, std::string_view sjisName, BitmapImage& out);

// Writes 0x00RRGGBB pixels as a PNG file (test facility and screenshots).
bool WritePngFile(std::string_view sjisName, const std::uint32_t* xrgb, int width, int height, int pitchPixels);
