/*
 * Builds BMP, PNG and JPEG pictures in memory, intact or deliberately spoilt, and checks what
 * DecodeBitmap and LoadBitmapFile make of them. Intact pictures must come out as 0x00RRGGBB pixels
 * with the top row first, whatever their stored form; spoilt ones must give Damaged, and the tests
 * that look at the image or the log expect no pixels and a report naming the file. Small encoders
 * produce the input, so a case can change a single header field. Allocation hooks record the
 * largest single request while a flag is set, which lets the limit test prove that a header's
 * claimed size is not allocated up front.
 */
#include "gfx/bitmap_file.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <new>
#include <vector>

#include "gfx_fixture.h"
#include "support/param_names.h"

// The largest single allocation while watched: a picture must not take the memory its header
// claims before its data shows it is real. Under AddressSanitizer its allocation hooks see every
// allocation; elsewhere the replaced operator new does.
namespace {
// Off except around the decode being measured. It is atomic because the hooks see allocations from
// every thread of the program.
std::atomic<bool> g_watchNew{false};
std::atomic<std::size_t> g_largestNew{0};

// Keeps the maximum without a lock: when another thread changes the value first,
// compare_exchange_weak reloads seen and the loop tests n against it again. Nothing in here may
// allocate, since it runs inside the allocation itself and would call itself again.
void NoteAllocation(std::size_t n) {
  if (!g_watchNew.load(std::memory_order_relaxed)) return;
  std::size_t seen = g_largestNew.load();
  while (n > seen && !g_largestNew.compare_exchange_weak(seen, n)) {
  }
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own entry (its header does not come with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, std::size_t n) { NoteAllocation(n); }
// Frees are ignored, because the figure wanted is the largest single request and not the total in
// use.
void OnFree(const volatile void*) {}
// Initialising this constant installs the hooks during static initialisation, before any test
// runs.
const int kHooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
// The replacement pair is malloc and free throughout; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  NoteAllocation(n);
  // A request for 0 bytes becomes 1: malloc(0) may return null, whereas operator new has to return
  // a usable pointer or throw.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is noted once and comes from malloc as well.
void* operator new[](std::size_t n) { return operator new(n); }
// All the delete forms must end in free, the counterpart of the malloc above; the sized ones have
// no use for the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Libraries (the OpenGL driver's compiler) allocate with the nothrow form and free with the
// plain delete above: it must come from malloc too.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
// The language calls this form only when a constructor throws after a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace {

using gfxtest::MakeBmp;

// Sixteen different colours as 0x00RRGGBB, so a wrong index shows up as a wrong pixel. One-bit
// pictures use only the first two.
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
  // The number of indices in use: 2 for 1 bit and 16 for 4 bits. At 8 bits it is held to 16 as
  // well, since kTable has no more entries. True-colour depths have no table and do not use it.
  int colours = c.bitCount <= 8 ? (1 << std::min(c.bitCount, 4)) : 0;
  for (int i = 0; i < w * h; ++i) {
    if (c.bitCount <= 8) {
      // With 16 colours the indices run 3, 10, 1, 8 and so on; 7 shares no factor with 16, so all
      // fifteen pixels differ and a misplaced one cannot hide.
      values[i] = static_cast<std::uint32_t>((i * 7 + 3) % colours);
      expected[i] = kTable[values[i]];
    } else {
      // Two pixels in three get extra red, so swapped channels show. The largest red is 14 * 13 +
      // 2 * 32 = 246, which still fits its byte.
      values[i] = expected[i] = 0x010101u * static_cast<std::uint32_t>(i * 13) + 0x00200000u * (i % 3);
    }
  }
  // The values are given top row first for both row orders; only the order in the file depends on
  // topDown.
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
        // Besides the colours, pictures of up to 8 bits keep their table indices, in the same
        // order as the pixels.
        EXPECT_EQ(image.indices[y * w + x], values[y * w + x]);
      }
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BmpDepths,
                         ::testing::Values(DepthCase{1, false}, DepthCase{1, true}, DepthCase{4, false},
                                           DepthCase{4, true}, DepthCase{8, false}, DepthCase{8, true},
                                           DepthCase{24, false}, DepthCase{24, true}, DepthCase{32, false},
                                           DepthCase{32, true}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                           return NumberName(info.param.bitCount) +
                                  (info.param.topDown ? "bit_top_down" : "bit_bottom_up");
                         });

// Overwrites four bytes in a copy and leaves the length alone. The BMP offsets used below are 10
// for the pixel data's position, 14 for the header size, 18 for the width, 22 for the height and
// 30 for the compression.
std::string PatchLe32(std::string s, size_t at, std::int32_t v) {
  std::string b = Le32(v);
  s.replace(at, 4, b);
  return s;
}

TEST(BmpDamage, BadHeadersAndShortPixelArraysFailWithAReport) {
  ExpectReportLine("画像ファイルが壊れています bmp\\Broken.bmp");
  std::vector<std::uint32_t> px(8 * 8, 0x102030);
  // An 8-pixel row takes 24 bytes, so the pixel array is 192 bytes. A claimed height of 9 needs
  // 216, just one row too many, while 1 << 30 rows would need a byte count beyond 32 bits.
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
    // A new capture for each case, so the report of an earlier one cannot satisfy the check.
    ReportLogCapture log;
    BitmapImage image;
    EXPECT_EQ(DecodeBitmap(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), "bmp\\Broken.bmp",
                           image),
              BitmapLoadResult::Damaged)
        << c.what;
    EXPECT_TRUE(log.Contains("bmp\\Broken.bmp")) << c.what;
    // A failed decode must not leave half a picture behind.
    EXPECT_TRUE(image.pixels.empty()) << c.what;
  }
}

TEST(BmpDamage, TruncatedColourTableFails) {
  ExpectReportLine("画像ファイルが壊れています x.bmp");
  std::vector<std::uint32_t> px(4 * 4, 1);
  std::string bytes = MakeBmp(4, 4, 8, px, kTable);
  BitmapImage image;
  // The string is whole, but the length passed ends after the two headers and 100 bytes of the
  // table. That is 25 entries of four bytes, where 8-bit pixels can refer to 256.
  EXPECT_EQ(DecodeBitmap(reinterpret_cast<const std::uint8_t*>(bytes.data()), 14 + 40 + 100, "x.bmp", image),
            BitmapLoadResult::Damaged);
}

// A file that does not exist is a result of its own and is not reported as broken.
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
  // PNG data under a .bmp name: the reader has to go by the content.
  ASSERT_TRUE(WritePngFile("shot.bmp", px.data(), 6, 4, 6));
  BitmapImage image;
  ASSERT_EQ(LoadBitmapFile("shot.bmp", image), BitmapLoadResult::Ok);
  ASSERT_EQ(image.width, 6);
  ASSERT_EQ(image.height, 4);
  for (size_t i = 0; i < px.size(); ++i) EXPECT_EQ(image.pixels[i], px[i] & 0xFFFFFF);

  std::string bytes = folder.ReadFile("shot.bmp");
  // Half of the bytes keeps the signature, so the file is still recognised as a PNG and fails for
  // want of data.
  folder.WriteFile("cut.png", bytes.substr(0, bytes.size() / 2));
  ReportLogCapture log;
  EXPECT_EQ(LoadBitmapFile("cut.png", image), BitmapLoadResult::Damaged);
  EXPECT_TRUE(log.Contains("cut.png"));
}

// Encodes a picture of a single colour in memory and returns the file's bytes.
std::string MakeJpeg(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With out null, libjpeg allocates the buffer itself, using malloc. It belongs to the caller,
  // which is why free is called on it below, after the bytes have been copied.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that has to be set first; the quality call
  // then adjusts what the defaults set up.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  // One row is enough, since the loop below hands the same row to every scanline.
  for (int x = 0; x < w; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    // Advances next_scanline, which is what ends the loop.
    jpeg_write_scanlines(&info, rows, 1);
  }
  // out and size are final only after this call, as it flushes the remaining data.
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
  // JPEG is lossy even at quality 100, so each channel may be off by up to 3. In a picture of one
  // colour, any pixel would serve.
  EXPECT_NEAR(static_cast<int>(p >> 16), 200, 3);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 255), 40, 3);
  EXPECT_NEAR(static_cast<int>(p & 255), 90, 3);

  // libjpeg's stock data sources only warn about an early end and carry on with made-up data. The
  // Damaged result asks for more than that: missing data must count as a failure.
  folder.WriteFile("cut.jpg", bytes.substr(0, bytes.size() * 2 / 3));
  ReportLogCapture log;
  EXPECT_EQ(LoadBitmapFile("cut.jpg", image), BitmapLoadResult::Damaged);
  EXPECT_TRUE(log.Contains("cut.jpg"));
}

// --- pictures that claim more than they hold -------------------------------------------------

std::string Be32(std::uint32_t v) {
  // PNG stores its numbers with the high byte first, unlike the BMP fields written by Le32.
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

std::string PngChunk(const std::string& type, const std::string& body) {
  // The checksum covers the type and the body but not the length, and the length counts the body
  // alone. IEND therefore has length 0 and still carries a checksum.
  const std::string typed = type + body;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return Be32(static_cast<std::uint32_t>(body.size())) + typed + Be32(static_cast<std::uint32_t>(crc));
}

// A PNG header for the given size (8-bit RGB) followed by a few bytes of compressed rows.
std::string ClaimingPng(std::uint32_t w, std::uint32_t h) {
  // The explicit length of 5 is needed because the literal contains zero bytes, at which the
  // string would otherwise end. With the two sizes this makes the 13 bytes of an IHDR body.
  std::string ihdr = Be32(w) + Be32(h) + std::string("\x08\x02\x00\x00\x00", 5);
  // Far less than one row: at a width of 8000, an 8-bit RGB row takes 1 + 24000 bytes.
  std::string rows(64, '\0');
  std::string packed(compressBound(rows.size()), '\0');
  // Holds the buffer's capacity going in and the compressed length coming out; the string is cut
  // to that length afterwards.
  uLongf packedSize = packed.size();
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
           rows.size());
  packed.resize(packedSize);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", packed) +
         PngChunk("IEND", "");
}

// A real JPEG with its frame header rewritten to claim another size.
std::string ClaimingJpeg(std::uint16_t w, std::uint16_t h) {
  std::string bytes = MakeJpeg(16, 16, 10, 20, 30);
  // Looks for FF C0, the marker of a baseline frame header. Two length bytes and one precision
  // byte follow it, so the height sits at i + 5 and the width at i + 7, high byte first: 8000 is
  // 1F 40. The loop bound keeps i + 8 inside the string.
  for (size_t i = 0; i + 8 < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && static_cast<unsigned char>(bytes[i + 1]) == 0xC0) {
      bytes[i + 5] = static_cast<char>(h >> 8), bytes[i + 6] = static_cast<char>(h & 255);
      bytes[i + 7] = static_cast<char>(w >> 8), bytes[i + 8] = static_cast<char>(w & 255);
      break;
    }
  return bytes;
}

// The cases come in two sorts. Some claim sizes to be refused from the header alone, such as 20000
// x 20000, which is 400 million pixels. The two of 8000 x 8000 stay within the limits and may fail
// only when their rows run out; at four bytes a pixel they would take 256,000,000 bytes if the
// claim were allocated at once.
TEST(BitmapLimits, HugeClaimsFailBeforeTheirMemoryIsTaken) {
  ExpectReportLine("画像ファイルが壊れています big");
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"PNG past the side limit", ClaimingPng(40000, 10)},
      {"PNG of 32767 x 32767", ClaimingPng(32767, 32767)},
      {"PNG within the sides, past the pixel limit", ClaimingPng(20000, 20000)},
      {"PNG within every limit, short of rows", ClaimingPng(8000, 8000)},
      {"JPEG of 32767 x 32767", ClaimingJpeg(32767, 32767)},
      {"JPEG within every limit, short of rows", ClaimingJpeg(8000, 8000)},
      {"BMP of 32767 x 32767", MakeBmp(2, 2, 24, {0, 0, 0, 0}).replace(18, 8, Le32(32767) + Le32(32767))},
  };
  for (const Case& c : cases) {
    BitmapImage image;
    g_largestNew = 0;
    // Watching starts after the case's bytes exist and stops right after the decode, so neither
    // the table nor the checks count.
    g_watchNew = true;
    const BitmapLoadResult r = DecodeBitmap(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(),
                                            "big", image);
    g_watchNew = false;
    EXPECT_EQ(r, BitmapLoadResult::Damaged) << c.what;
    // The bound is 1 MiB for any single request.
    EXPECT_LT(g_largestNew.load(), std::size_t{1} << 20) << c.what;  // rows arrive; the claim is never taken
    EXPECT_TRUE(image.pixels.empty()) << c.what;
  }
}

// Every stored form of PNG reads to the same 0x00RRGGBB pixels; alpha is composed over black.
std::string WritePng(int w, int h, int colorType, int bitDepth, bool interlaced,
                     const std::function<void(std::vector<png_byte>&, int y)>& row, png_color* palette = nullptr,
                     int paletteSize = 0) {
  // Collects the whole file; libpng reaches it through the io pointer that is passed with the
  // write callback.
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), bitDepth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The palette has to be set before png_write_info, which writes the chunks that precede the
  // pixels.
  if (palette) png_set_PLTE(png, info, palette, paletteSize);
  png_write_info(png, info);
  // Returns 7 for Adam7 and 1 otherwise. After this call libpng picks the pixels of each pass
  // itself, so every pass must be given all the rows in full.
  const int passes = png_set_interlace_handling(png);
  std::vector<png_byte> bytes(png_get_rowbytes(png, info));
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < h; ++y) {
      // The callback refills the shared buffer each time, because an interlaced picture asks for
      // the same row once per pass.
      row(bytes, y);
      png_write_row(png, bytes.data());
    }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(BitmapFiles, EveryPngFormReadsToTheSamePixels) {
  const int w = 5, h = 3;
  png_color palette[3] = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
  struct Case {
    const char* what;
    std::string bytes;
    std::function<std::uint32_t(int x, int y)> expected;
  } cases[] = {
      {"gray 8", WritePng(w, h, PNG_COLOR_TYPE_GRAY, 8, false,
                          [](std::vector<png_byte>& r, int y) {
                            for (int x = 0; x < w; ++x) r[x] = static_cast<png_byte>(x * 40 + y);
                          }),
       [](int x, int y) { std::uint32_t g = static_cast<std::uint32_t>(x * 40 + y); return g << 16 | g << 8 | g; }},
      {"palette 8", WritePng(w, h, PNG_COLOR_TYPE_PALETTE, 8, false,
                             [](std::vector<png_byte>& r, int y) {
                               for (int x = 0; x < w; ++x) r[x] = static_cast<png_byte>((x + y) % 3);
                             },
                             palette, 3),
       [&](int x, int y) {
         // The same (x + y) % 3 as the writer used, looked up in the same palette.
         const png_color& c = palette[(x + y) % 3];
         return static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue;
       }},
      {"RGB 16, interlaced", WritePng(w, h, PNG_COLOR_TYPE_RGB, 16, true,
                                      [](std::vector<png_byte>& r, int y) {
                                        for (int x = 0; x < w; ++x)
                                          for (int k = 0; k < 3; ++k) {
                                            // A 16-bit sample is stored high byte first. Only this
                                            // byte is expected back, as the low byte's 0x80 is
                                            // dropped in the reduction to 8 bits. The largest
                                            // value, 4 * 50 + 14 + 2 = 216, fits a byte.
                                            r[(x * 3 + k) * 2] = static_cast<png_byte>(x * 50 + k * 7 + y);
                                            r[(x * 3 + k) * 2 + 1] = 0x80;
                                          }
                                      }),
       [](int x, int y) {
         std::uint32_t v[3];
         for (int k = 0; k < 3; ++k) v[k] = static_cast<std::uint32_t>(x * 50 + k * 7 + y);
         return v[0] << 16 | v[1] << 8 | v[2];
       }},
      {"RGBA 8, alpha 0 and 255", WritePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
                                           [](std::vector<png_byte>& r, int y) {
                                             for (int x = 0; x < w; ++x) {
                                               r[x * 4] = 250, r[x * 4 + 1] = 100, r[x * 4 + 2] = static_cast<png_byte>(y);
                                               // Odd columns are opaque and keep their colour. Even
                                               // columns are fully transparent and must read as 0,
                                               // although 250 and 100 are stored there.
                                               r[x * 4 + 3] = x % 2 ? 255 : 0;
                                             }
                                           }),
       [](int x, int y) { return x % 2 ? (250u << 16 | 100u << 8 | static_cast<std::uint32_t>(y)) : 0u; }},
  };
  for (const Case& c : cases) {
    BitmapImage image;
    ASSERT_EQ(DecodeBitmap(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), "p.png", image),
              BitmapLoadResult::Ok)
        << c.what;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(image.At(x, y), c.expected(x, y)) << c.what << " " << x << "," << y;
  }
}

// --- run-length encoded BMPs -------------------------------------------------------------------

// A BMP of the given compression around the encoded bytes, with kTable as its colours.
std::string RleBmp(int width, int height, int bitCount, const std::string& encoded, bool topDown = false) {
  const int colours = 1 << bitCount;
  // File header, info header and table: 54 + 256 * 4 = 1078 for 8 bits, 54 + 16 * 4 = 118 for 4
  // bits.
  const int offBits = 14 + 40 + colours * 4;
  std::string f = "BM" + Le32(offBits + static_cast<int>(encoded.size())) + Le32(0) + Le32(offBits);
  // A negative height marks a top-down picture.
  f += Le32(40) + Le32(width) + Le32(topDown ? -height : height) + Le16(1) + Le16(static_cast<std::int16_t>(bitCount));
  // Compression 1 is RLE8 and 2 is RLE4; the encoded length follows it.
  f += Le32(bitCount == 8 ? 1 : 2) + Le32(static_cast<int>(encoded.size())) + Le32(2835) + Le32(2835) + Le32(0) +
       Le32(0);
  for (int i = 0; i < colours; ++i) {
    // Entries past the end of kTable are black, so an 8-bit table still has its 256 entries.
    std::uint32_t c = i < static_cast<int>(kTable.size()) ? kTable[static_cast<size_t>(i)] : 0;
    // Table entries are stored blue, green, red and then a zero byte.
    f += static_cast<char>(c & 255);
    f += static_cast<char>((c >> 8) & 255);
    f += static_cast<char>((c >> 16) & 255);
    f += '\0';
  }
  return f + encoded;
}

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  // The cast keeps the low eight bits, so zeros and values such as 0xAB go in as they are.
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// A pair is a count and a value; a count of 0 introduces a command: 0 ends the line, 1 ends the
// picture, 2 moves by the next two bytes, and 3 or more copies that many indices, padded to an
// even number of bytes. Encoding begins at the bottom row. In the first case 3,5 and 1,6 give the
// bottom row 5 5 5 6, and 4,2 fills the top. In the third, the move goes from column 1 to column 3
// of the row above, where 9 lands.
TEST(BmpRle, RunsAbsoluteRunsMovesAndEndsReadAsTheWindowsLoaderReadsThem) {
  struct Case {
    const char* what;
    int bitCount, width, height;
    std::string encoded;
    std::vector<int> indices;  // top row first; what the runs leave out is index 0
  } cases[] = {
      {"RLE8 runs and lines", 8, 4, 2, B({3, 5, 1, 6, 0, 0, 4, 2, 0, 1}), {2, 2, 2, 2, 5, 5, 5, 6}},
      {"RLE8 absolute run of odd length is padded", 8, 4, 2, B({0, 3, 7, 8, 9, 0, 1, 10, 0, 0, 2, 1, 0, 1}),
       {1, 1, 0, 0, 7, 8, 9, 10}},
      {"RLE8 move right and up, rest stays 0", 8, 4, 3, B({1, 4, 0, 2, 2, 1, 1, 9, 0, 1}),
       {0, 0, 0, 0, 0, 0, 0, 9, 4, 0, 0, 0}},
      {"RLE8 end of bitmap early", 8, 3, 2, B({2, 3, 0, 1}), {0, 0, 0, 3, 3, 0}},
      {"RLE8 a run past the row is cut", 8, 2, 1, B({5, 1, 0, 1}), {1, 1}},
      {"RLE4 runs alternate two indices", 4, 5, 1, B({5, 0x12, 0, 1}), {1, 2, 1, 2, 1}},
      {"RLE4 absolute run", 4, 4, 1, B({0, 3, 0xAB, 0xC0, 0, 1}), {10, 11, 12, 0}},
      {"RLE4 absolute run padded to a word", 4, 6, 1, B({0, 5, 0x12, 0x34, 0x50, 0, 1, 0xF0, 0, 1}), {1, 2, 3, 4, 5, 15}},
  };
  for (const Case& c : cases) {
    const std::string file = RleBmp(c.width, c.height, c.bitCount, c.encoded);
    BitmapImage image;
    ASSERT_EQ(DecodeBitmap(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "r.bmp", image),
              BitmapLoadResult::Ok)
        << c.what;
    ASSERT_EQ(image.width, c.width) << c.what;
    ASSERT_EQ(image.height, c.height) << c.what;
    EXPECT_EQ(image.bitCount, c.bitCount) << c.what;
    // Stops here on a wrong size, since the loop below indexes the picture by the expected length.
    ASSERT_EQ(image.indices.size(), c.indices.size()) << c.what;
    for (size_t i = 0; i < c.indices.size(); ++i) {
      EXPECT_EQ(image.indices[i], c.indices[i]) << c.what << " pixel " << i;
      // Pixels that no run touched must also carry a colour, that of index 0.
      EXPECT_EQ(image.pixels[i], kTable[static_cast<size_t>(c.indices[i])]) << c.what << " pixel " << i;
    }
  }
}

// The first three streams stop early: without the closing 0, 1, with two of four promised indices,
// and with a move that lacks its vertical part. The other two carry the stream 4, 1, 0, 1, which
// is complete, so only the header can be the reason: a negative height, or a bit count of 4 beside
// the compression for 8 bits.
TEST(BmpRle, CutOrImpossibleRunLengthFilesAreDamaged) {
  ExpectReportLine("画像ファイルが壊れています r.bmp");
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"no end mark", RleBmp(4, 2, 8, B({4, 1, 0, 0}))},
      {"cut inside an absolute run", RleBmp(4, 1, 8, B({0, 4, 1, 2}))},
      {"cut inside a move", RleBmp(4, 2, 8, B({0, 2, 1}))},
      {"top-down", RleBmp(4, 1, 8, B({4, 1, 0, 1}), true)},
      {"RLE8 on a 4-bit picture", RleBmp(4, 1, 8, B({4, 1, 0, 1})).replace(28, 2, Le16(4))},
  };
  for (const Case& c : cases) {
    BitmapImage image;
    EXPECT_EQ(DecodeBitmap(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size(), "r.bmp", image),
              BitmapLoadResult::Damaged)
        << c.what;
  }
}

}  // namespace
