// Game text: fonts of the layer, their glyph atlases, the font table and the number images.
// Text is Shift-JIS; fixed-pitch fonts put every character, single- or double-byte, in a cell
// of the font's pitch.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/dd_types.h"
#include "platform/font_face.h"

struct FontDefinition {
  char szFaceName[256]{};
  int nFontWidth = 0;   // 0: the face's own proportion
  int nFontHeight = 0;
  int nPitch = 0;       // fixed advance of every character; 0 = proportional
  int nLineHeight = 0;
  int nColorIndex = 0;  // palette colour
  int nWindowImage = 0; // index into SurfaceTable
  int nBorder = 0;
  int nBorderColor = 0;
  int nSymbolSheet = 0; // index into SurfaceTable
  int nAtlasOption = 0; // 0: no glyph atlases
};

struct FontGlyph {
  BYTE lead = 0, trail = 0;  // the two bytes of the character
  int index = 0;
  int x = 0, y = 0;          // its cell in the atlas surface
};

struct FontGlyphAtlas {
  int nKind = 0;  // 0 half-width, 1 full-width
  int nCellWidth = 0, nCellHeight = 0;
  int nColumns = 0, nRows = 0, nCapacity = 0;
  DDSURFACEDATA surface;
  int nCount = 0;
  std::vector<FontGlyph> glyphs;

  // Appends a glyph in the next cell; false when the atlas is full.
  bool AddGlyph(BYTE lead, BYTE trail);
  const FontGlyph* Find(BYTE lead, BYTE trail) const;
  void DrawHalfGlyph(DDSURFACEDATA* dst, int x, int y, BYTE c, int flags);
  // False when the character has no glyph in the atlas.
  bool DrawFullGlyph(DDSURFACEDATA* dst, int x, int y, BYTE lead, BYTE trail, int flags);

 private:
  std::unordered_map<int, int> byChar_;  // lead << 8 | trail -> glyph
};

struct TextSize {
  int width = 0, height = 0;
};

struct Font {
  int m_nId = 0;
  std::unique_ptr<platform::FontFace> m_lpFace;  // the scalable face standing for the system font
  std::string m_strFaceName;
  int m_nFontWidth = 0, m_nFontHeight = 0, m_nPitch = 0, m_nLineHeight = 0;
  int m_nColorIndex = 0;
  // Hardware back end: ARGB with alpha 255; software: a GDI-style colour (red in the low byte).
  DWORD m_dwColor = 0;
  int m_bCentre = 0;
  DDSURFACEDATA Work;
  DDSURFACEDATA* m_lpWindow = nullptr;
  int m_nBorder = 0, m_nBorderColor = 0;
  DDSURFACEDATA* m_lpSymbol = nullptr;
  int m_bSymbol = 0;
  int m_nAtlasOption = 0;
  FontGlyphAtlas* m_lpFastFont_Half = nullptr;
  FontGlyphAtlas* m_lpFastFont_FullAdd = nullptr;

  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool Create(const char* face, int fontWidth, int fontHeight, int pitch, int lineHeight, int colorIndex,
              DDSURFACEDATA* windowImage, int border, int borderColor, DDSURFACEDATA* symbolSheet, int atlasOption);
  void DrawString(DDSURFACEDATA* dst, int x, int y, const char* text);
  void DrawStringF(DDSURFACEDATA* dst, int x, int y, const char* format, ...) __attribute__((format(printf, 5, 6)));
  void DrawWindow(DDSURFACEDATA* dst, int x, int y, int w, int h);
  void DrawStringInWindow(DDSURFACEDATA* dst, int x, int y, int w, int h, const char* text, int margin);
  void DrawStringInWindowF(DDSURFACEDATA* dst, int x, int y, int w, int h, const char* format, ...)
      __attribute__((format(printf, 7, 8)));
  void RebuildAtlases();
  // Frees the atlases, the work surface and the face and leaves the registry; before the
  // layer shuts down.
  void Release();

  TextSize MeasureFontText(const char* text) const;
  TextSize MeasureGdi(const char* text) const;

  // Parts of the drawing (used by the atlases and the tests).
  struct Canvas;
  void DrawLines(Canvas& canvas, int cx, int cy, DDSURFACEDATA* atlasDst, int ax, int ay, const char* text);
  void DrawChar(Canvas& canvas, int x, int y, BYTE lead, BYTE trail);
  void DrawSymbols(DDSURFACEDATA* dst, int x, int y, const char* text);
  void RenderHalfAtlas();
  void RenderFullAtlas(bool rebuild);
  // Renders one full-width glyph into its atlas cell.
  void RenderFullGlyph(const FontGlyph& g);

 private:
  void DeleteAtlases();
  bool SymbolsOn() const;
  // Hardware back end: a texture at least width x height for text drawn without atlases.
  DDSURFACEDATA* Scratch(int width, int height);
  DDSURFACEDATA m_Scratch;
};

extern FontDefinition FontDefinitions[3];
extern Font Fonts[3];
extern DDSURFACEFILE NumberImageFiles[3];
extern DDSURFACEDATA NumberImages[3];
// The seed characters of every full-width atlas, in order.
extern const char* const FontAtlasSeed;

// The three definitions as built at program start.
void InitFontDefinitions();
// Number-image surface files: empty name, keyed, everything else 0.
void BuildNumberImageFiles();
int CreateFontTable(Font* fonts, const FontDefinition* definitions, int count);
int CreateNumberImages(DDSURFACEDATA* images, const DDSURFACEFILE* files, int count, Font* fonts,
                       const FontDefinition* definitions);
void RenderNumberImage(DDSURFACEDATA* image, Font* font);
// Releases fonts and their number images (shut-down, before the layer ends).
void ReleaseFont(Font* font);
void ReleaseFontTable(Font* fonts, DDSURFACEDATA* images, int count);
