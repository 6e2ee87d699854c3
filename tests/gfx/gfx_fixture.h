// Shared helpers of the graphics tests: BMP files built byte by byte, starting the layer on
// one back end, reading pixels back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "support/test_support.h"

namespace gfxtest {

// Log files are UTF-8 while narrow literals are compiled to CP932: compare with u8 literals.
inline std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// A BMP file: 40-byte info header, colour table for <= 8 bits, rows padded to 4 bytes.
// `values` are top row first: colour-table indices for <= 8 bits, else 0x00RRGGBB.
inline std::string MakeBmp(int width, int height, int bitCount, const std::vector<std::uint32_t>& values,
                           const std::vector<std::uint32_t>& colorTable = {}, bool topDown = false) {
  int stride = ((width * bitCount + 31) / 32) * 4;
  int tableBytes = bitCount <= 8 ? (1 << bitCount) * 4 : 0;
  int offBits = 14 + 40 + tableBytes;
  std::string f = "BM" + Le32(offBits + stride * height) + Le32(0) + Le32(offBits);
  f += Le32(40) + Le32(width) + Le32(topDown ? -height : height) + Le16(1) + Le16(static_cast<std::int16_t>(bitCount));
  f += Le32(0) + Le32(stride * height) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
  for (int i = 0; i < tableBytes / 4; ++i) {
    std::uint32_t c = i < static_cast<int>(colorTable.size()) ? colorTable[static_cast<size_t>(i)] : 0;
    f += static_cast<char>(c & 255);
    f += static_cast<char>((c >> 8) & 255);
    f += static_cast<char>((c >> 16) & 255);
    f += '\0';
  }
  for (int r = 0; r < height; ++r) {
    int y = topDown ? r : height - 1 - r;
    std::string row(static_cast<size_t>(stride), '\0');
    for (int x = 0; x < width; ++x) {
      std::uint32_t v = values[static_cast<size_t>(y) * width + x];
      if (bitCount == 24 || bitCount == 32) {
        size_t at = static_cast<size_t>(x) * (bitCount / 8);
        row[at] = static_cast<char>(v & 255);
        row[at + 1] = static_cast<char>((v >> 8) & 255);
        row[at + 2] = static_cast<char>((v >> 16) & 255);
      } else if (bitCount == 8) {
        row[static_cast<size_t>(x)] = static_cast<char>(v);
      } else if (bitCount == 4) {
        row[static_cast<size_t>(x / 2)] |= static_cast<char>((x & 1) ? (v & 15) : (v << 4));
      } else {
        if (v) row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x & 7));
      }
    }
    f += row;
  }
  return f;
}

// The common palette picture: first pixel = key colour, 16 x 16 swatches at rows 8..23.
inline std::string MakePaletteBmp24(std::uint32_t key, const std::vector<std::uint32_t>& colours) {
  std::vector<std::uint32_t> px(32 * 24, key);
  for (int i = 0; i < 256 && i < static_cast<int>(colours.size()); ++i)
    px[static_cast<size_t>(8 + i / 16) * 32 + i % 16] = colours[static_cast<size_t>(i)];
  return MakeBmp(32, 24, 24, px);
}

// Starts the layer for one test and shuts it down after.
class LayerSession {
 public:
  LayerSession(bool gl, int bpp, int windowed = 1) {
    started_ = DDInit(gl ? 1 : 0, nullptr, 640, 480, bpp, 0, windowed, 1, 60, 0, SurfaceTable, SurfaceFileTable,
                      kSurfaceTableSize);
  }
  ~LayerSession() { DDUnInit(); }
  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

// Pixels of a surface as 0x00RRGGBB, top row first.
inline std::vector<std::uint32_t> ReadRgb(DDSURFACEDATA* sd) {
  std::vector<std::uint32_t> out(static_cast<size_t>(sd->nWidth) * sd->nHeight);
  DDReadSurfaceRgb(sd, out.data(), sd->nWidth, sd->nHeight);
  return out;
}

// Raw stored pixel of a surface (either back end).
inline DWORD RawPixel(DDSURFACEDATA* sd, int x, int y) {
  DTLockGuard lock(sd, true);
  if (!lock.Locked()) return 0xDEADBEEF;
  DWORD p = 0;
  std::memcpy(&p, lock.Row(y) + static_cast<size_t>(x) * lock.m_nBytes, static_cast<size_t>(lock.m_nBytes));
  return p;
}

inline void WriteRaw(DDSURFACEDATA* sd, int x, int y, DWORD p) {
  DTLockGuard lock(sd);
  if (lock.Locked()) std::memcpy(lock.Row(y) + static_cast<size_t>(x) * lock.m_nBytes, &p, static_cast<size_t>(lock.m_nBytes));
}

}  // namespace gfxtest
