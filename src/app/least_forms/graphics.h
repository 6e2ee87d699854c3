// Stand-in for the 2D graphics layer until that subsystem lands: the names and signatures the
// shell calls, with the least behaviour that lets frames run. The graphics layer replaces this
// file (and graphics.cpp) with its own headers.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};

struct DDPaletteObject {
  PALETTEENTRY entries[256]{};
  void SetEntries(int first, int count, const PALETTEENTRY* source);
};

struct DDSURFACEDATA {
  int nDDMemoryType = 0;
  int bLost = 0;
};
struct DDSURFACEFILE {
  char szFileName[MAX_PATH]{};
};
struct DTCON {
  int bSceneOpen = 0;
};
struct DDCON {
  int nFontCounter = 0;
};

struct Font {
  int DrawStringF(DDSURFACEDATA* destination, int x, int y, const char* format, ...);
  int DrawStringInWindowF(DDSURFACEDATA* destination, int x, int y, int width, int height, const char* format, ...);
};

extern DTCON* lpDTCon;  // non-null exactly in the Direct3D mode
extern DDCON* lpDDCon;  // non-null exactly in the DirectDraw mode
extern DDPaletteObject* lpDDPalette;
extern int DDWindowed;
extern int ScreenBpp;
extern DDSURFACEDATA BackBuffer;
extern DDSURFACEFILE SurfaceFileTable[71];
extern PALETTEENTRY BasePalette[256];
extern PALETTEENTRY WorkPalette[256];
extern Font Fonts[3];

bool DDInit(int useD3D, HWND window, int width, int height, int bpp, int vsync, int windowed, int backBufferCount,
            int refreshRate, int useRefreshRate, DDSURFACEDATA* surfaceTable, DDSURFACEFILE* surfaceFileTable,
            int entryCount);
void DDUnInit();
void DDEnd();
void DDUpdateClientRect(HWND window);
void DDAttachDrawingThread();
void DDDetachDrawingThread();
int DDPresent(int frameRate, int statistics, DDSURFACEDATA* statisticsSheet);
void DDWaitVBlank();
void DDPresentWindow();
void DDPresentFullScreen(int byCopy);
bool DDIsPrimaryLost();
bool DDRestore();
int DDRestoreSurface();
bool DDSetDialogMode(int on);
void DDBitmapTextF(DDSURFACEDATA* destination, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet,
                   const char* format, ...);
bool DDLoadBlendTable(const char* fileName);
bool DDLoadPaletteFromFile(PALETTEENTRY* palette, DDSURFACEFILE* surfaceFileTable, int windowed);
