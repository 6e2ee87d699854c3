// The 8-bit blend tables "bmp\hbt\hbt00.dat" .. "hbt23.dat": one per palette set, built from the
// sample's palette picture recoloured for that set, as the 8-bit translucency reads them.
#include <algorithm>
#include <cstdio>

#include "scene/palette.h"
#include "gfx/bitmap_file.h"
#include "gfx/effect_colour.h"
#include "sample/sample_parts.h"

namespace {

constexpr int kPaletteSets = 24;

bool WriteBlendTables() {
  BitmapImage picture;
  if (!LoadBitmapFileOk("bmp\\plt\\Palette.bmp", picture) || picture.colorTable.size() != 256) {
    std::fprintf(stderr, "bmp/plt/Palette.bmp is missing or has no 256-colour table\n");
    return false;
  }
  PALETTEENTRY loaded[256];
  for (int i = 0; i < 256; ++i) {
    const BitmapColor& c = picture.colorTable[static_cast<size_t>(i)];
    loaded[i].peRed = c.red;
    loaded[i].peGreen = c.green;
    loaded[i].peBlue = c.blue;
  }
  static BYTE table[256 * 256];
  for (int n = 0; n < kPaletteSets; ++n) {
    PALETTEENTRY palette[256];
    std::copy(loaded, loaded + 256, palette);
    RecolourPaletteForSet(palette, n);
    BuildBlendTable(palette, table);
    char name[64];
    std::snprintf(name, sizeof name, "bmp\\hbt\\hbt%02d.dat", n);
    if (!WriteBlendTable(name, table)) {
      std::fprintf(stderr, "cannot write %s\n", name);
      return false;
    }
  }
  return true;
}

// After the pictures (the palette picture is one of them).
const SamplePart blendPart(60, "8-bit blend tables", &WriteBlendTables);

}  // namespace
