// Stand-in for the 2D graphics layer until that subsystem lands (see graphics.h). DDInit takes
// the Direct3D path with nothing to draw on, so DDPresent paces frames on the per-second
// schedule and the frame loop runs at its frame rate; nothing is shown.
#include "app/least_forms/graphics.h"

#include "platform/clock.h"
#include "runtime/frame_timing.h"

namespace {
DTCON g_standInControl;
}

DTCON* lpDTCon = nullptr;
DDCON* lpDDCon = nullptr;
DDPaletteObject* lpDDPalette = nullptr;
int DDWindowed = 0;
int ScreenBpp = 32;
DDSURFACEDATA BackBuffer;
DDSURFACEFILE SurfaceFileTable[71];
PALETTEENTRY BasePalette[256];
PALETTEENTRY WorkPalette[256];
Font Fonts[3];

void DDPaletteObject::SetEntries(int first, int count, const PALETTEENTRY* source) {
  for (int i = 0; i < count && first + i < 256; ++i) entries[first + i] = source[i];
}

int Font::DrawStringF(DDSURFACEDATA*, int, int, const char*, ...) { return 1; }
int Font::DrawStringInWindowF(DDSURFACEDATA*, int, int, int, int, const char*, ...) { return 1; }

bool DDInit(int, HWND, int, int, int bpp, int, int windowed, int, int, int, DDSURFACEDATA*, DDSURFACEFILE*, int) {
  lpDTCon = &g_standInControl;
  lpDDCon = nullptr;
  ScreenBpp = bpp ? bpp : 32;
  DDWindowed = windowed;
  return true;
}

void DDUnInit() { lpDTCon = nullptr; }
void DDEnd() { DDUnInit(); }
void DDUpdateClientRect(HWND) {}
void DDAttachDrawingThread() {}
void DDDetachDrawingThread() {}

int DDPresent(int frameRate, int statistics, DDSURFACEDATA* statisticsSheet) {
  while (!IsFrameDueInSecond(static_cast<DWORD>(frameRate), statistics, statisticsSheet)) Sleep(1);
  return 1;
}

void DDWaitVBlank() {}
void DDPresentWindow() {}
void DDPresentFullScreen(int) {}
bool DDIsPrimaryLost() { return false; }
bool DDRestore() { return true; }
int DDRestoreSurface() { return 1; }
bool DDSetDialogMode(int) { return true; }
void DDBitmapTextF(DDSURFACEDATA*, int, int, int, int, DDSURFACEDATA*, const char*, ...) {}
bool DDLoadBlendTable(const char*) { return false; }
bool DDLoadPaletteFromFile(PALETTEENTRY*, DDSURFACEFILE*, int) { return false; }
