/*
 * Turns picture bytes into one in-memory form and writes such pixels back out as PNG.
 * LoadBitmapFile reads the file and hands its bytes to DecodeBitmap, which picks a decoder by
 * signature and reports a failure with the file's name. The decoders check the size with SaneSize
 * before they allocate pixels. The PNG and JPEG libraries signal errors by a long jump back into
 * their decoder, so the work there is kept in thread-local objects and moved to the caller only on
 * success.
 */
#include "gfx/bitmap_file.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/path_layer.h"
#include "runtime/report_log.h"

namespace {

constexpr int kMaxSide = 32767;
// The most pixels a picture may have, checked before anything is allocated for it: 64 million
// (256 MB as 32-bit pixels) is far past any picture of a 640x480 game.
constexpr long long kMaxPixels = 64LL << 20;

// The sides are tested before the product, so the multiplication sees values up to 32767 and
// cannot overflow. 8192 x 8192 is exactly the limit and passes; 8193 x 8192 is refused.
bool SaneSize(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

constexpr int kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

// Run-length encoded pixel indices, bottom row first as stored; what the runs leave out stays
// index 0. False when the data ends before the bitmap's end mark (a truncated file).
bool DecodeRle(const std::uint8_t* d, size_t size, int bitCount, long long width, long long height,
               std::vector<std::uint8_t>& indices) {
  long long x = 0, y = 0;  // y counts rows from the bottom
  // Pixels outside the picture are dropped while x still advances, so an overlong run cannot spill
  // into another row. With height 10, y = 0 lands in output row 9.
  auto put = [&](int index) {
    if (x < width && y < height) indices[static_cast<size_t>((height - 1 - y) * width + x)] = static_cast<std::uint8_t>(index);
    ++x;
  };
  size_t i = 0;
  while (i + 1 < size) {
    const int count = d[i], value = d[i + 1];
    i += 2;
    if (count > 0) {  // a run: one index (RLE8) or two alternating ones (RLE4)
      // RLE4 takes the high half first: count 5 with value 0x12 gives 1, 2, 1, 2, 1.
      for (int k = 0; k < count; ++k) put(bitCount == 8 ? value : (k & 1) ? (value & 15) : (value >> 4));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // move right and up
      if (i + 1 >= size) return false;
      x += d[i];
      y += d[i + 1];
      i += 2;
    } else {  // that many indices as they are, padded to a 16-bit boundary
      // Five RLE4 indices take (5 + 1) / 2 = 3 bytes; the odd byte count adds one of padding, so i
      // moves on by 4.
      const size_t bytes = bitCount == 8 ? static_cast<size_t>(value) : (static_cast<size_t>(value) + 1) / 2;
      if (i + bytes > size) return false;
      for (int k = 0; k < value; ++k)
        put(bitCount == 8 ? d[i + k] : (k & 1) ? (d[i + k / 2] & 15) : (d[i + k / 2] >> 4));
      i += bytes + (bytes & 1);
    }
    // Accepts data whose last row is closed by an end-of-line mark, even if no end-of-bitmap mark
    // follows.
    if (y >= height) return true;  // every row is done
  }
  return false;
}

std::uint32_t Le32(const std::uint8_t* p) {
  // The top byte is made unsigned before the shift, since 128 or more shifted by 24 does not fit a
  // signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A string_view need not end in a zero byte, which %s relies on, so the name is copied first.
void ReportDamaged(std::string_view name) {
  std::string n(name);
  WriteReport("画像ファイルが壊れています %s", n.c_str());
}

BitmapLoadResult DecodeBmp(const std::uint8_t* d, size_t size, BitmapImage& out) {
  // The file header plus the smallest info header; the core header's reads end at offset 25 and so
  // stay inside the data.
  if (size < 14 + 12) return BitmapLoadResult::Damaged;
  std::uint32_t offBits = Le32(d + 10);
  std::uint32_t headerSize = Le32(d + 14);
  long long width, height;
  int bitCount, compression = 0;
  std::uint32_t colorsUsed = 0;
  int entrySize = 4;
  if (headerSize == 12) {  // the old core header
    width = Le16(d + 18);
    height = static_cast<std::int16_t>(Le16(d + 20));
    bitCount = Le16(d + 24);
    entrySize = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
    if (size < 14 + static_cast<size_t>(headerSize)) return BitmapLoadResult::Damaged;
    width = static_cast<std::int32_t>(Le32(d + 18));
    height = static_cast<std::int32_t>(Le32(d + 22));
    bitCount = Le16(d + 28);
    compression = static_cast<int>(Le32(d + 30));
    colorsUsed = Le32(d + 46);
  } else {
    return BitmapLoadResult::Damaged;
  }
  bool topDown = height < 0;
  // A negative height marks rows stored top first. It is negated in 64 bits, so even -2147483648
  // does not overflow, and SaneSize then refuses it.
  if (topDown) height = -height;
  if (!SaneSize(width, height)) return BitmapLoadResult::Damaged;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    return BitmapLoadResult::Damaged;
  // Uncompressed, run-length encoded 8 and 4 bits (stored bottom-up), and 32 bits with the
  // standard masks.
  const bool rle = (compression == kBiRle8 && bitCount == 8) || (compression == kBiRle4 && bitCount == 4);
  if (!(compression == kBiRgb || rle || (compression == kBiBitfields && bitCount == 32)))
    return BitmapLoadResult::Damaged;
  if (rle && topDown) return BitmapLoadResult::Damaged;

  out = BitmapImage{};
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.bitCount = bitCount;
  if (bitCount <= 8) {
    std::uint32_t maxColors = 1u << bitCount;
    // Zero means a full table, and a count beyond the depth is cut: 300 in an 8-bit file becomes
    // 256.
    std::uint32_t count = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
    size_t tableAt = 14 + headerSize;
    if (headerSize >= 40 && compression == 3) tableAt += 12;
    if (tableAt + static_cast<size_t>(count) * entrySize > size) return BitmapLoadResult::Damaged;
    // Sized for the depth and not for the file's count, so every index the pixels can hold finds
    // an entry; entries the file leaves out stay black.
    out.colorTable.resize(maxColors);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = d + tableAt + static_cast<size_t>(i) * entrySize;
      out.colorTable[i] = BitmapColor{e[0], e[1], e[2], 0};
    }
  }
  // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 units, so
  // 12 bytes.
  long long stride = ((width * bitCount + 31) / 32) * 4;
  if (offBits > size) return BitmapLoadResult::Damaged;
  if (rle) {
    out.indices.assign(static_cast<size_t>(width * height), 0);
    if (!DecodeRle(d + offBits, size - offBits, bitCount, width, height, out.indices)) return BitmapLoadResult::Damaged;
    out.pixels.resize(static_cast<size_t>(width * height));
    for (size_t k = 0; k < out.pixels.size(); ++k) {
      const BitmapColor& c = out.colorTable[out.indices[k]];
      out.pixels[k] = (static_cast<std::uint32_t>(c.red) << 16) | (c.green << 8) | c.blue;
    }
    return BitmapLoadResult::Ok;
  }
  // This one test covers every row read below. offBits was compared with size before, so the
  // subtraction cannot wrap.
  if (static_cast<long long>(size - offBits) < stride * height) return BitmapLoadResult::Damaged;

  out.pixels.resize(static_cast<size_t>(width * height));
  if (bitCount <= 8) out.indices.resize(static_cast<size_t>(width * height));
  for (long long y = 0; y < height; ++y) {
    // In a bottom-up file of 10 rows, output row 0 reads stored row 9.
    const std::uint8_t* row = d + offBits + (topDown ? y : height - 1 - y) * stride;
    std::uint32_t* dst = out.pixels.data() + y * width;
    for (long long x = 0; x < width; ++x) {
      if (bitCount <= 8) {
        int index;
        if (bitCount == 8) {
          index = row[x];
        } else if (bitCount == 4) {
          index = (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
        } else {
          // The leftmost pixel is the highest bit: x = 10 takes byte 1, shifted right by 5.
          index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        out.indices[static_cast<size_t>(y * width + x)] = static_cast<std::uint8_t>(index);
        const BitmapColor& c = out.colorTable[static_cast<size_t>(index)];
        dst[x] = (static_cast<std::uint32_t>(c.red) << 16) | (c.green << 8) | c.blue;
      } else {
        // Both depths store blue, green, red; the fourth byte of a 32-bit pixel is ignored.
        const std::uint8_t* p = row + x * (bitCount / 8);
        dst[x] = (static_cast<std::uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
      }
    }
  }
  return BitmapLoadResult::Ok;
}

struct PngSource {
  const std::uint8_t* data;
  size_t size, at;
};

// libpng calls this for its input. at never passes size, so the subtraction cannot wrap; a request
// for more than is left ends in PngFail and does not return.
void PngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > src->size - src->at) png_error(png, "truncated");
  std::memcpy(out, src->data + src->at, length);
  src->at += length;
}

// libpng requires that its error handler does not return; the jump lands at the setjmp in
// DecodePng.
void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarn(png_structp, png_const_charp) {}

// Read row by row: the picture's memory grows with the rows that arrive, so a short file that
// claims a huge picture fails before much is allocated.
BitmapLoadResult DecodePng(const std::uint8_t* d, size_t size, BitmapImage& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn);
  if (!png) return BitmapLoadResult::Damaged;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return BitmapLoadResult::Damaged;
  }
  PngSource source{d, size, 0};
  // Everything that must survive a jump back here lives outside the jump's reach.
  static thread_local std::vector<std::uint8_t> row;
  static thread_local BitmapImage work;
  work = BitmapImage{};
  // setjmp gives 0 at first and 1 after a jump from PngFail. It has to come before the reading
  // calls, which may fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    work = BitmapImage{};
    return BitmapLoadResult::Damaged;
  }
  png_set_read_fn(png, &source, PngRead);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (!SaneSize(width, height)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return BitmapLoadResult::Damaged;
  }
  // Any stored form to 8-bit BGRA; transparent parts are composed over black, as a picture
  // without alpha shows them.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_color_16 black{};
  if (png_get_valid(png, info, PNG_INFO_tRNS) || (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA))
    png_set_background(png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  png_set_bgr(png);
  // Gives pictures without alpha a fourth byte, so that a pixel fills one 32-bit value.
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  // Has to follow the transformation settings, because the row size tested next is the one they
  // lead to.
  png_read_update_info(png, info);
  // The row buffer and the copies below assume four bytes per pixel; longer rows would overrun
  // them.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row size");
  work.width = static_cast<int>(width);
  work.height = static_cast<int>(height);
  work.bitCount = 32;
  row.resize(static_cast<size_t>(width) * 4);
  // An interlaced picture needs every pass in memory at once (its size is checked above).
  if (passes > 1) work.pixels.assign(static_cast<size_t>(width) * height, 0);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) {
      if (passes > 1) {
        // A pass fills in only some pixels and must find those of earlier passes in the same
        // buffer, so it reads straight into the picture.
        png_read_row(png, reinterpret_cast<png_bytep>(work.pixels.data() + static_cast<size_t>(y) * width), nullptr);
        continue;
      }
      png_read_row(png, row.data(), nullptr);
      const size_t at = work.pixels.size();
      work.pixels.resize(at + width);
      std::memcpy(work.pixels.data() + at, row.data(), row.size());
    }
  // Reads what follows the pixels; an error there still rejects the picture, since out is not yet
  // assigned.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // The bytes blue, green, red, filler read as 0xXXRRGGBB on a little-endian machine; the mask
  // clears the top one.
  for (auto& p : work.pixels) p &= 0x00FFFFFF;
  out = std::move(work);
  work = BitmapImage{};
  return BitmapLoadResult::Ok;
}

// mgr must stay the first member: libjpeg keeps a pointer to it, which the handlers cast to the
// whole JpegError to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Levels of 0 and above are trace messages and are dropped.
void JpegMessage(j_common_ptr info, int level) {
  // A warning (premature end of data, corrupt segment) is a damaged file, not a grey picture.
  if (level < 0) std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

BitmapLoadResult DecodeJpeg(const std::uint8_t* d, size_t size, BitmapImage& out) {
  jpeg_decompress_struct info;
  JpegError err;
  // Fills in all the standard handlers, so our two have to be set after it.
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegMessage;
  // Everything that must survive a jump back here lives outside the jump's reach.
  static thread_local std::vector<std::uint8_t> row;
  static thread_local BitmapImage work;
  work = BitmapImage{};
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return BitmapLoadResult::Damaged;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, d, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Checked before the decoder sets up its buffers, which a progressive picture sizes to the
  // whole image.
  if (!SaneSize(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return BitmapLoadResult::Damaged;
  }
  // Has to be set between reading the header and starting the decoder; grey pictures then also
  // arrive as three bytes per pixel.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (!SaneSize(info.output_width, info.output_height) || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return BitmapLoadResult::Damaged;
  }
  work.width = static_cast<int>(info.output_width);
  work.height = static_cast<int>(info.output_height);
  work.bitCount = 24;
  // The picture's memory grows with the rows that arrive.
  row.resize(static_cast<size_t>(work.width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    const size_t at = work.pixels.size();
    work.pixels.resize(at + static_cast<size_t>(work.width));
    for (int x = 0; x < work.width; ++x) {
      const std::uint8_t* p = row.data() + x * 3;
      // JPEG rows come as red, green, blue, the reverse of a BMP row.
      work.pixels[at + x] = (static_cast<std::uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
    }
  }
  if (work.pixels.size() != static_cast<size_t>(work.width) * work.height) {
    jpeg_destroy_decompress(&info);
    return BitmapLoadResult::Damaged;
  }
  // This may still fail and jump, so out is assigned after it.
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  out = std::move(work);
  return BitmapLoadResult::Ok;
}

}  // namespace

BitmapLoadResult DecodeBitmap(const std::uint8_t* data, size_t size, std::string_view sjisName, BitmapImage& out) {
  // This stands when no signature matches, so an unknown format is reported like a broken file.
  BitmapLoadResult r = BitmapLoadResult::Damaged;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    r = DecodeBmp(data, size, out);
  } else if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
    r = DecodePng(data, size, out);
  } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    r = DecodeJpeg(data, size, out);
  }
  if (r != BitmapLoadResult::Ok) {
    // A decoder may fail with out partly filled, as DecodeBmp sets the size before it checks the
    // pixels; the caller gets an empty picture instead.
    out = BitmapImage{};
    ReportDamaged(sjisName);
  }
  return r;
}

// An empty name and an absent file both give Missing. A read failure is reported here because
// DecodeBitmap, which reports its own failures, is not reached.
BitmapLoadResult LoadBitmapFile(std::string_view sjisName, BitmapImage& out) {
  out = BitmapImage{};
  if (sjisName.empty()) return BitmapLoadResult::Missing;
  if (!FileExists(sjisName)) return BitmapLoadResult::Missing;
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(sjisName, bytes, kPictureFileLimit)) {
    ReportDamaged(sjisName);
    return BitmapLoadResult::Damaged;
  }
  return DecodeBitmap(bytes.data(), bytes.size(), sjisName, out);
}

bool LoadBitmapFileOk(std::string_view sjisName, BitmapImage& out) {
  return LoadBitmapFile(sjisName, out) == BitmapLoadResult::Ok;
}

// pitchPixels is the distance between source rows, at least width. With width 640 and pitch 1024,
// pixel (3, 2) is read at 2 * 1024 + 3 = 2051 and packed at 2 * 640 + 3 = 1283. The top byte
// becomes 255, so the PNG is opaque.
bool WritePngFile(std::string_view sjisName, const std::uint32_t* xrgb, int width, int height, int pitchPixels) {
  if (!xrgb || width <= 0 || height <= 0) return false;
  std::vector<std::uint32_t> packed(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      packed[static_cast<size_t>(y) * width + x] = xrgb[static_cast<size_t>(y) * pitchPixels + x] | 0xFF000000u;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  return WriteFileAtomically(sjisName, [&](FILE* f) {
    // Row stride 0 tells libpng that the rows lie without gaps, which the packing above ensures.
    return png_image_write_to_stdio(&image, f, 0, packed.data(), 0, nullptr) != 0;
  });
}
