#include "gfx/bitmap_file.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <vector>

#include "gfx_fixture.h"

namespace {

using gfxtest::MakeBmp;

const std::vector<std::uint32_t> kTable = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0x123456,
                                           0xABCDEF, 0x010203, 0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0,
                                           0xFEDCBA, 0x00FFFF};

struct DepthCase {
  int bitCount;
  bool topDown;
};

class BmpDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepths, ReadsEveryPixelInPlace) {
  const DepthCase c = GetParam();
  // 5 x 3: an odd width makes every depth pad its rows.
  const int w = 5, h = 3;
  std::vector<std::uint32_t> values(w * h), expected(w * h);
  int colours = c.bitCount <= 8 ? (1 << std::min(c.bitCount, 4)) : 0;
  for (int i = 0; i < w * h; ++i) {
    if (c.bitCount <= 8) {
      values[i] = static_cast<std::uint32_t>((i * 7 + 3) % colours);
      expected[i] = kTable[values[i]];
    } else {
      values[i] = expected[i] = 0x010101u * static_cast<std::uint32_t>(i * 13) + 0x00200000u * (i % 3);
    }
  }
  std::string bytes = MakeBmp(w, h, c.bitCount, values, kTable, c.topDown);
  BitmapImage image;
  ASSERT_EQ(DecodeBitmap(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "t.bmp", image),
            BitmapLoadResult::Ok);
  EXPECT_EQ(image.width, w);
  EXPECT_EQ(image.height, h);
  EXPECT_EQ(image.bitCount, c.bitCount);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(image.At(x, y), expected[y * w + x]) << "pixel " << x << "," << y;
      if (c.bitCount <= 8) {
        EXPECT_EQ(image.indices[y * w + x], values[y * w + x]);
      }
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BmpDepths,
                         ::testing::Values(DepthCase{1, false}, DepthCase{1, true}, DepthCase{4, false},
                                           DepthCase{4, true}, DepthCase{8, false}, DepthCase{8, true},
                                           DepthCase{24, false}, DepthCase{24, true}, DepthCase{32, false},
                                           DepthCase{32, true}));

std::string PatchLe32(std::string s, size_t at, std::int32_t v) {
  std::string b = Le32(v);
  s.replace(at, 4, b);
  return s;
}

TEST(BmpDamage, BadHeadersAndShortPixelArraysFailWithAReport) {
  ExpectReportLine("画像ファイルが壊れています bmp\\Broken.bmp");
  std::vector<std::uint32_t> px(8 * 8, 0x102030);
  const std::string good = MakeBmp(8, 8, 24, px);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated pixel array", good.substr(0, good.size() - 5)},
      {"header only", good.substr(0, 30)},
      {"zero width", PatchLe32(good, 18, 0)},
      {"negative width", PatchLe32(good, 18, -8)},
      {"huge height", PatchLe32(good, 22, 1 << 30)},
      {"height larger than the data", PatchLe32(good, 22, 9)},
      {"pixel offset past the end", PatchLe32(good, 10, 100000)},
      {"unknown header size", PatchLe32(good, 14, 77)},
      {"16-bit pixels", good.substr(0, 28) + Le16(16) + good.substr(30)},
      {"run-length compression", PatchLe32(good, 30, 1)},
      {"not a picture", std::string("hello, this is text")},
  };
  for (const Case& c : cases) {
    ReportLogCapture log;
    BitmapImage image;
    EXPECT_EQ(DecodeBitmap(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), "bmp\\Broken.bmp",
                           image),
              BitmapLoadResult::Damaged)
        << c.what;
    EXPECT_TRUE(log.Contains("bmp\\Broken.bmp")) << c.what;
    EXPECT_TRUE(image.pixels.empty()) << c.what;
  }
}

TEST(BmpDamage, TruncatedColourTableFails) {
  ExpectReportLine("画像ファイルが壊れています x.bmp");
  std::vector<std::uint32_t> px(4 * 4, 1);
  std::string bytes = MakeBmp(4, 4, 8, px, kTable);
  BitmapImage image;
  EXPECT_EQ(DecodeBitmap(reinterpret_cast<const std::uint8_t*>(bytes.data()), 14 + 40 + 100, "x.bmp", image),
            BitmapLoadResult::Damaged);
}

TEST(BitmapFiles, MissingFileIsMissingNotDamaged) {
  ScopedGameFolder folder;
  ReportLogCapture log;
  BitmapImage image;
  EXPECT_EQ(LoadBitmapFile("bmp\\Nothing.bmp", image), BitmapLoadResult::Missing);
  EXPECT_FALSE(log.Contains("Nothing.bmp"));
}

TEST(BitmapFiles, PngIsReadWhateverTheExtensionAndATruncatedOneFails) {
  ExpectReportLine("画像ファイルが壊れています cut.png");
  ScopedGameFolder folder;
  std::vector<std::uint32_t> px(6 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint32_t>(i * 0x0A0B0C);
  ASSERT_TRUE(WritePngFile("shot.bmp", px.data(), 6, 4, 6));
  BitmapImage image;
  ASSERT_EQ(LoadBitmapFile("shot.bmp", image), BitmapLoadResult::Ok);
  ASSERT_EQ(image.width, 6);
  ASSERT_EQ(image.height, 4);
  for (size_t i = 0; i < px.size(); ++i) EXPECT_EQ(image.pixels[i], px[i] & 0xFFFFFF);

  std::string bytes = folder.ReadFile("shot.bmp");
  folder.WriteFile("cut.png", bytes.substr(0, bytes.size() / 2));
  ReportLogCapture log;
  EXPECT_EQ(LoadBitmapFile("cut.png", image), BitmapLoadResult::Damaged);
  EXPECT_TRUE(log.Contains("cut.png"));
}

std::string MakeJpeg(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int x = 0; x < w; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

TEST(BitmapFiles, JpegDecodesAndATruncatedOneFails) {
  ExpectReportLine("画像ファイルが壊れています cut.jpg");
  ScopedGameFolder folder;
  std::string bytes = MakeJpeg(16, 8, 200, 40, 90);
  folder.WriteFile("bg.jpg", bytes);
  BitmapImage image;
  ASSERT_EQ(LoadBitmapFile("bg.jpg", image), BitmapLoadResult::Ok);
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 8);
  std::uint32_t p = image.At(7, 3);
  EXPECT_NEAR(static_cast<int>(p >> 16), 200, 3);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 255), 40, 3);
  EXPECT_NEAR(static_cast<int>(p & 255), 90, 3);

  folder.WriteFile("cut.jpg", bytes.substr(0, bytes.size() * 2 / 3));
  ReportLogCapture log;
  EXPECT_EQ(LoadBitmapFile("cut.jpg", image), BitmapLoadResult::Damaged);
  EXPECT_TRUE(log.Contains("cut.jpg"));
}

}  // namespace
