// Plain records of the 2D graphics layer: pixel layouts, surfaces, surface files and the two
// back-end control blocks. "Direct3D" is the OpenGL back end, "DirectDraw" the software one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};
constexpr BYTE PC_RESERVED = 1;
constexpr BYTE PC_EXPLICIT = 2;

struct RGBTRIPLE {
  BYTE rgbtBlue = 0;
  BYTE rgbtGreen = 0;
  BYTE rgbtRed = 0;
};

// Channel positions and widths of one pixel layout.
struct DDPIXELINFO {
  int nRedShift = 0, nGreenShift = 0, nBlueShift = 0, nAlphaShift = 0;
  int nRedMax = 0, nGreenMax = 0, nBlueMax = 0, nAlphaMax = 0;
};

// Texture-stage operation numbers the draw state uses.
enum : int {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
  D3DTOP_ADDSIGNED = 8,
  D3DTOP_SUBTRACT = 10,
  D3DTOP_BLENDDIFFUSEALPHA = 12,
  D3DTOP_BLENDTEXTUREALPHA = 13,
  D3DTOP_BLENDFACTORALPHA = 14,
};
// Stage arguments.
enum : int { D3DTA_DIFFUSE = 0, D3DTA_CURRENT = 1, D3DTA_TEXTURE = 2, D3DTA_TFACTOR = 3 };

enum DTMEMORYTYPE : int {
  DTMEMORYTYPE_VIDEO_RT = 0,
  DTMEMORYTYPE_SYSTEM = 1,
  DTMEMORYTYPE_VIDEO_NORT = 2,
};

// Pixel storage of a texture or software surface.
enum class PixelFormat : int { Index8, RGB565, ARGB1555, XRGB8888, ARGB8888 };

// The software back end's surface: pixels in memory with an optional source colour key.
struct SoftSurface {
  int width = 0, height = 0;
  int bpp = 0;    // 8, 16 or 32
  int pitch = 0;  // bytes per row
  std::vector<std::uint8_t> pixels;
  bool hasColorKey = false;
  DWORD colorKey = 0;
  bool lost = false;  // set only by an injected loss (tests); memory surfaces are never lost otherwise
  int memoryType = 0;
};

// The software back end's 256-entry display palette (8-bit screens).
struct DDPaletteObject {
  PALETTEENTRY entries[256]{};
  void SetEntries(int first, int count, const PALETTEENTRY* source);
};

// OpenGL record of a surface.
struct DTDATA {
  int nTextureNumber = 0;
  unsigned texture = 0;                  // platform texture handle; 0 = none
  std::vector<std::uint8_t> systemPixels;  // DTMEMORYTYPE_SYSTEM textures live here, not on the device
  PixelFormat format = PixelFormat::ARGB8888;
  int descWidth = 0, descHeight = 0;     // allocated texture size (the level description)
  DTMEMORYTYPE memoryType = DTMEMORYTYPE_VIDEO_RT;
  int bKey = 0;
  int bRenderTarget = 0;
  BYTE* lpPaletteMap = nullptr;
};

// Software record of a surface.
struct DDSHOLDER {
  SoftSurface* lpSurface = nullptr;
  BYTE* lpPaletteMap = nullptr;
};

struct DDSURFACEDATA {
  DTDATA* lpDT = nullptr;
  DDSHOLDER* lpDDS = nullptr;
  char szSurfaceType[MAX_PATH]{};
  int nWidth = 0, nHeight = 0;
  int nAllocWidth = 0, nAllocHeight = 0;
  char szFileName[MAX_PATH]{};
  int nDDMemoryType = 0;  // 0 video, 1 system
  int nMirrorWidth = 0, nMirrorHeight = 0;
  DDSURFACEDATA* lpAlias = nullptr;
  int bLost = 0;
};

struct DDSURFACEFILE {
  char szFileName[MAX_PATH]{};
  int bKey = 0;
  int nDDMemoryType = 0;
  int nDTMemoryType = 0;
  int bAlias = 0;  // file entry: shares another entry's texture; empty entry: no texture at all
  int bPaletteMap = 0;
  int bOptional = 0;
  int nMirrorWidth = 0, nMirrorHeight = 0;
  int nEmptyWidth = 0, nEmptyHeight = 0;

  void Set(const char* fileName, int key, int ddMemoryType, int dtMemoryType, int alias, int paletteMap,
           int optional, int mirrorWidth, int mirrorHeight, int emptyWidth, int emptyHeight);
};

// Control block of the OpenGL back end.
struct DTCON {
  PixelFormat backBufferFormat = PixelFormat::XRGB8888;
  PixelFormat textureFormat = PixelFormat::ARGB8888;
  int nAdapter = 0;
  int nDeviceType = 1;
  int nMaxTextureWidth = 0, nMaxTextureHeight = 0;
  int bPow2 = 0, bSquareOnly = 0, bDynamicTextures = 1;
  int bVirtualBackBuffer = 0;
  DDSURFACEDATA* lpDefaultRenderTarget = nullptr;  // the parking render target
  int bCopyingVirtualBackBuffer = 0;
  RGBTRIPLE rgbTransmit;
  RGBTRIPLE rgbTransmit16Source;  // exact key colour used when 16-bit textures are read from files
  DWORD dwTransparentColor = 0;
  DWORD dwKeyColor = 0xFF000000;
  WORD wTransparent16 = 0;
  WORD wTransmit_16 = 0;
  int bSceneOpen = 0;
  DWORD dwDrawColor = 0xFFFFFFFF;
  int nColorOp = D3DTOP_MODULATE;
  int nAlphaOp = D3DTOP_SELECTARG1;
  int nTextureCounter = 1;
  int nFontCounter = 0;
  std::string strTextureFailureMessage;
};

// Control block of the software back end.
struct DDCON {
  RGBTRIPLE rgbKey;
  RGBTRIPLE rgbTransmit16Source;
  int nFontCounter = 0;
};
