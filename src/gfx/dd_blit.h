// Blits, fills, draw state, render targets, the virtual back buffer and frame presentation.
// Blit flags: 0 opaque copy, 1 the source's colour key is transparent.
#pragma once
#include "gfx/dd_types.h"

constexpr int DDBLT_OPAQUE = 0;
constexpr int DDBLT_KEYED = 1;

// A draw state pair {draw colour, colour operation} for the blits "WithState".
struct DDDRAWSTATE {
  DWORD dwColor = 0xFFFFFFFF;
  int nColorOp = D3DTOP_MODULATE;
};

int DDBltFast(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags);
int DDBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
          int flags);
int DDBltFastWithState(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags,
                       const DDDRAWSTATE& state);
int DDBltWithState(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                   int flags, const DDDRAWSTATE& state);

void DDSetDrawColor(DWORD argb);
void DDResetDrawColor();
void DDSetColorOp(int op);
void DDResetColorOp();
void DDSetAlphaOp(int op);
void DDResetAlphaOp();

void DDFillRect(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD paletteNumber);
void DDFillSurface(DDSURFACEDATA* sd, DWORD paletteNumber);
void DDFillRectColor(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD color);
void DDFillSurfaceColor(DDSURFACEDATA* sd, DWORD color);

int DDBeginScene();
void DDEndScene();
int DDSetRenderTarget(DDSURFACEDATA* sd);
void DDSetVirtualBackBuffer(int on);
int DDRedirectBackBuffer(DDSURFACEDATA*& sd);
void DDFollowAlias(DDSURFACEDATA*& sd);
void DDCopyVirtualBackBuffer();

int DDPresent(int frameRate, int statistics, DDSURFACEDATA* statisticsSheet);
void DDWaitVBlank();
void DDPresentWindow();
void DDPresentFullScreen(int byCopy);
int DDGetMonitorFrequency();

void DDMirrorSourceRect(DDSURFACEDATA* src, int& sx, int& sy, int& sw, int& sh);
bool DDClipBlt(DDSURFACEDATA* dst, int& x, int& y, int& w, int& h, DDSURFACEDATA* src, int& sx, int& sy, int& sw,
               int& sh);

void DDBitmapText(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet,
                  const char* text);
void DDBitmapTextF(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet,
                   const char* format, ...) __attribute__((format(printf, 7, 8)));

// One pre-transformed corner of a quad: position (with the -0.5 shift), ARGB diffuse, texture
// coordinates against the source's allocated size.
struct DTVERTEX {
  float x, y;
  DWORD diffuse;
  float u, v;
};
// Texture stage 0: operations with their arguments (D3DTA_*) and the texture factor.
struct DTSTAGE {
  int colorOp = D3DTOP_MODULATE, colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_DIFFUSE;
  int alphaOp = D3DTOP_SELECTARG1, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_DIFFUSE;
  DWORD textureFactor = 0;
};
// Draws quads (4 vertices each, left-top, left-bottom, right-top, right-bottom) from a source
// texture (or none) into a render-target surface; OpenGL only, aliases and the virtual back
// buffer followed. False when the destination is no render target or a texture is missing.
bool DDDrawQuads(DDSURFACEDATA* dst, DDSURFACEDATA* src, const DTVERTEX* vertices, int quadCount, const DTSTAGE& stage);
// Writes the visible frame (BackBuffer) as a PNG file; both back ends.
bool DDSaveBackBufferPng(const char* fileName);
// The back buffer as 0x00RRGGBB pixels, top row first (tests and screenshots).
bool DDReadSurfaceRgb(DDSURFACEDATA* sd, std::uint32_t* out, int width, int height);
