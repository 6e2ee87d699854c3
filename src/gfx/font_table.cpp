// The glyph atlases' bookkeeping, the three font definitions, the font table and the
// number images.
#include <cstring>

#include "gfx/dd_backend.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"
#include "gfx/font.h"
#include "gfx/surface_table.h"

FontDefinition FontDefinitions[3];
Font Fonts[3];
DDSURFACEFILE NumberImageFiles[3];
DDSURFACEDATA NumberImages[3];

const char* const FontAtlasSeed =
    "０１２３４５６７８９ー～、。．！？「」（）・…※→↑↓←＋－＝○●×ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
    "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも"
    "やゆよらりるれろわをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょアイウエオカキクケコサシスセソ"
    "タチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンガギグゲゴザジズゼゾダヂヅデドバビブベボヴパピプペポァィゥ"
    "ェォッャュョ□■☆★％＆＜＞：";

// Cells fill row by row: with 16 columns, glyph 17 lands in column 1 of row 1. A full atlas, or
// one without columns, is left unchanged; a character added twice still uses up a second cell.
bool FontGlyphAtlas::AddGlyph(BYTE lead, BYTE trail) {
  if (nCount >= nCapacity || nColumns <= 0) return false;
  FontGlyph g;
  g.lead = lead;
  g.trail = trail;
  g.index = nCount;
  g.x = (nCount % nColumns) * nCellWidth;
  g.y = (nCount / nColumns) * nCellHeight;
  glyphs.push_back(g);
  byChar_.emplace(lead << 8 | trail, nCount);  // the first glyph of a character is the one drawn
  ++nCount;
  return true;
}

// The pointer aims into glyphs, so it must not be kept across AddGlyph, which may move the
// vector's storage. Null means the character has no cell.
const FontGlyph* FontGlyphAtlas::Find(BYTE lead, BYTE trail) const {
  auto it = byChar_.find(lead << 8 | trail);
  return it == byChar_.end() ? nullptr : &glyphs[static_cast<std::size_t>(it->second)];
}

// Nothing is looked up: the byte itself is the cell number, so with 16 columns 0x41 is read from
// column 1 of row 4. The atlas must be laid out by character code, with nColumns above 0.
void FontGlyphAtlas::DrawHalfGlyph(DDSURFACEDATA* dst, int x, int y, BYTE c, int flags) {
  DDBltFast(dst, x, y, nCellWidth, nCellHeight, &surface, (c % nColumns) * nCellWidth, (c / nColumns) * nCellHeight,
            flags);
}

bool FontGlyphAtlas::DrawFullGlyph(DDSURFACEDATA* dst, int x, int y, BYTE lead, BYTE trail, int flags) {
  const FontGlyph* g = Find(lead, trail);
  if (!g) return false;
  DDBltFast(dst, x, y, nCellWidth, nCellHeight, &surface, g->x, g->y, flags);
  return true;
}

void InitFontDefinitions() {
  const int heights[3] = {9, 16, 30};
  const int pitches[3] = {10, 16, 32};
  const int atlas[3] = {2, 2, 0};
  for (int i = 0; i < 3; ++i) {
    FontDefinition& d = FontDefinitions[i];
    d = FontDefinition{};
    // The copy stops one byte short of the buffer, and the reset above left that byte 0, so a name
    // of any length stays terminated.
    std::strncpy(d.szFaceName, "ＭＳ ゴシック", sizeof(d.szFaceName) - 1);
    d.nFontWidth = 0;
    d.nFontHeight = heights[i];
    d.nPitch = pitches[i];
    d.nLineHeight = pitches[i];
    d.nColorIndex = 241;
    d.nWindowImage = 45;  // "bmp\Window.bmp"
    d.nBorder = 1;
    d.nBorderColor = 240;
    d.nSymbolSheet = 50;  // "bmp\Symbol.bmp"
    d.nAtlasOption = atlas[i];
  }
}

void BuildNumberImageFiles() {
  for (DDSURFACEFILE& f : NumberImageFiles) f.Set("", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

int CreateFontTable(Font* fonts, const FontDefinition* definitions, int count) {
  // An index outside SurfaceTable gives a null surface instead of a stray pointer.
  auto table = [](int index) -> DDSURFACEDATA* {
    return index >= 0 && index < kSurfaceTableSize ? &SurfaceTable[index] : nullptr;
  };
  int ok = 1;
  for (int i = 0; i < count; ++i) {
    const FontDefinition& d = definitions[i];
    // A failure does not end the loop: the later fonts are still created, and the result 0 tells
    // that at least one failed.
    if (!fonts[i].Create(d.szFaceName, d.nFontWidth, d.nFontHeight, d.nPitch, d.nLineHeight, d.nColorIndex,
                         table(d.nWindowImage), d.nBorder, d.nBorderColor, table(d.nSymbolSheet), d.nAtlasOption))
      ok = 0;  // the close request is already posted
  }
  return ok;
}

void RenderNumberImage(DDSURFACEDATA* image, Font* font) {
  if (!image || !font) return;
  // The digits need a transparent ground: palette number 0 gives it on a textured back end,
  // DDKeyPixel on the other.
  if (DDTextured()) DDFillRect(image, 0, 0, image->nWidth, image->nHeight, 0);
  else DDFillRectColor(image, 0, 0, image->nWidth, image->nHeight, DDKeyPixel);
  font->DrawString(image, 0, 0, "0123456789");
}

int CreateNumberImages(DDSURFACEDATA* images, const DDSURFACEFILE* files, int count, Font* fonts,
                       const FontDefinition* definitions) {
  for (int i = 0; i < count; ++i) {
    const FontDefinition& d = definitions[i];
    DDReleaseSurface(&images[i]);
    // Ten digits, one pitch each: a pitch of 16 makes the image 160 wide, with the cell of digit 7
    // at x = 112. The first failure ends the loop and leaves the later images as they were.
    if (!DDCreateSurface(&images[i], 10 * d.nPitch, d.nLineHeight, files[i].bKey, files[i].nDDMemoryType,
                         files[i].nDTMemoryType, files[i].bAlias, 0))
      return 0;
    RenderNumberImage(&images[i], &fonts[i]);
  }
  return 1;
}

void ReleaseFont(Font* font) {
  if (font) font->Release();
}

void ReleaseFontTable(Font* fonts, DDSURFACEDATA* images, int count) {
  for (int i = 0; i < count; ++i) {
    ReleaseFont(&fonts[i]);
    if (images) {
      DDReleaseSurface(&images[i]);
      ClearSurfaceData(&images[i]);
    }
  }
}
