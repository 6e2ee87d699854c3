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

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void ReportDamaged(std::string_view name) {
  std::string n(name);
  WriteReport("画像ファイルが壊れています %s", n.c_str());
}

BitmapLoadResult DecodeBmp(const std::uint8_t* d, size_t size, BitmapImage& out) {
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
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return BitmapLoadResult::Damaged;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    return BitmapLoadResult::Damaged;
  // Uncompressed only; 32-bit files may carry the standard masks.
  if (!(compression == 0 || (compression == 3 && bitCount == 32))) return BitmapLoadResult::Damaged;

  out = BitmapImage{};
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.bitCount = bitCount;
  if (bitCount <= 8) {
    std::uint32_t maxColors = 1u << bitCount;
    std::uint32_t count = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
    size_t tableAt = 14 + headerSize;
    if (headerSize >= 40 && compression == 3) tableAt += 12;
    if (tableAt + static_cast<size_t>(count) * entrySize > size) return BitmapLoadResult::Damaged;
    out.colorTable.resize(maxColors);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = d + tableAt + static_cast<size_t>(i) * entrySize;
      out.colorTable[i] = BitmapColor{e[0], e[1], e[2], 0};
    }
  }
  long long stride = ((width * bitCount + 31) / 32) * 4;
  if (offBits > size || static_cast<long long>(size - offBits) < stride * height) return BitmapLoadResult::Damaged;

  out.pixels.resize(static_cast<size_t>(width * height));
  if (bitCount <= 8) out.indices.resize(static_cast<size_t>(width * height));
  for (long long y = 0; y < height; ++y) {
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
          index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        out.indices[static_cast<size_t>(y * width + x)] = static_cast<std::uint8_t>(index);
        const BitmapColor& c = out.colorTable[static_cast<size_t>(index)];
        dst[x] = (static_cast<std::uint32_t>(c.red) << 16) | (c.green << 8) | c.blue;
      } else {
        const std::uint8_t* p = row + x * (bitCount / 8);
        dst[x] = (static_cast<std::uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
      }
    }
  }
  return BitmapLoadResult::Ok;
}

BitmapLoadResult DecodePng(const std::uint8_t* d, size_t size, BitmapImage& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, d, size)) return BitmapLoadResult::Damaged;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return BitmapLoadResult::Damaged;
  }
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> buffer(static_cast<size_t>(image.width) * image.height);
  // Transparent parts are composed over black, as a picture without alpha shows them.
  png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    return BitmapLoadResult::Damaged;
  }
  out = BitmapImage{};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.bitCount = 32;
  for (auto& p : buffer) p &= 0x00FFFFFF;
  out.pixels = std::move(buffer);
  return BitmapLoadResult::Ok;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegMessage(j_common_ptr info, int level) {
  // A warning (premature end of data, corrupt segment) is a damaged file, not a grey picture.
  if (level < 0) std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

BitmapLoadResult DecodeJpeg(const std::uint8_t* d, size_t size, BitmapImage& out) {
  jpeg_decompress_struct info;
  JpegError err;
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
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_width == 0 || info.output_height == 0 || info.output_width > kMaxSide ||
      info.output_height > kMaxSide || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return BitmapLoadResult::Damaged;
  }
  work.width = static_cast<int>(info.output_width);
  work.height = static_cast<int>(info.output_height);
  work.bitCount = 24;
  work.pixels.assign(static_cast<size_t>(work.width) * work.height, 0);
  row.resize(static_cast<size_t>(work.width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    size_t y = info.output_scanline;
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    for (int x = 0; x < work.width; ++x) {
      const std::uint8_t* p = row.data() + x * 3;
      work.pixels[y * work.width + x] = (static_cast<std::uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  out = std::move(work);
  return BitmapLoadResult::Ok;
}

}  // namespace

BitmapLoadResult DecodeBitmap(const std::uint8_t* data, size_t size, std::string_view sjisName, BitmapImage& out) {
  BitmapLoadResult r = BitmapLoadResult::Damaged;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    r = DecodeBmp(data, size, out);
  } else if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
    r = DecodePng(data, size, out);
  } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    r = DecodeJpeg(data, size, out);
  }
  if (r != BitmapLoadResult::Ok) {
    out = BitmapImage{};
    ReportDamaged(sjisName);
  }
  return r;
}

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
    return png_image_write_to_stdio(&image, f, 0, packed.data(), 0, nullptr) != 0;
  });
}
