// Picture files (BMP of every depth, run-length encoded BMP, PNG, JPEG), as the format sniffing
// of the picture reader sees them.
#include "gfx/bitmap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BitmapImage image;
  if (DecodeBitmap(data, size, "fuzz.bmp", image) == BitmapLoadResult::Ok) {
    // What a good result promises its users: one pixel per place, and indices inside the table.
    if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) __builtin_trap();
    if (!image.indices.empty() && image.indices.size() != image.pixels.size()) __builtin_trap();
    for (std::uint8_t index : image.indices)
      if (index >= image.colorTable.size()) __builtin_trap();
  }
  return 0;
}
