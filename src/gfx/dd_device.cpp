/*
 * Holds the global state of the graphics layer and starts and stops it. DDInit stores its
 * arguments in the globals, picks a back end and starts it; DDUnInit stops both back ends and
 * resets the shared records. The short functions at the end pass a question or an order to the
 * current back end, so callers need not know which one runs. Two helpers convert between 8-bit
 * channels and a pixel layout.
 */
#include "gfx/dd_device.h"

#include <cstring>

#include "gfx/dd_backend.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_recovery.h"
#include "runtime/report_log.h"

int DDInitialized = 0;
int DDUseD3D = 0;
HWND DDWindow = nullptr;
int DDScreenWidth = 0, DDScreenHeight = 0;
int ScreenBpp = 0;
int DDBytesPerPixel = 0;
int DDWindowed = 0;
int DDBackBufferCount = 0;
int DDVSync = 0;
int DDRefreshRate = 0, DDUseRefreshRate = 0;
DDSURFACEDATA* DDSurfaceTableArg = nullptr;
DDSURFACEFILE* DDSurfaceFileTableArg = nullptr;
int DDSurfaceCountArg = 0;

DDPaletteObject* lpDDPalette = nullptr;
DTCON* lpDTCon = nullptr;
DDCON* lpDDCon = nullptr;
RECT DDClientRect;
int DesktopBpp = 0;
DDPIXELINFO BackBufferPixelInfo;
DDPIXELINFO PixelInfo;
DWORD DDKeyPixel = 0;
PALETTEENTRY BasePalette[256];
PALETTEENTRY WorkPalette[256];
std::list<DDSURFACEDATA*> SurfaceRestoreList;
std::list<Font*> FontRegistry;

DDSURFACEDATA PrimarySurface;
DDSURFACEDATA BackBuffer;
DDSURFACEDATA DDWorkSD;
DDSURFACEDATA VirBackBuffer;
DDSURFACEDATA WorkSD;

namespace {
// Set by the first successful DDInit and not cleared by DDUnInit.
bool g_startedBefore = false;
// Null until the first choice; DDActiveBackEnd then answers with the software back end, so calls
// before DDInit still have a target.
DDBackEnd* g_backEnd = nullptr;

// Gives DDMesBox the form of a message-box hook, so that boxes shown in full screen leave it
// first.
int FullScreenBox(const char* text, const char* caption, UINT type) { return DDMesBox(text, caption, type); }
}  // namespace

DDBackEnd& DDActiveBackEnd() { return g_backEnd ? *g_backEnd : DDSoftwareBackEnd(); }
void DDChooseBackEnd(bool openGl) { g_backEnd = openGl ? &DDOpenGlBackEnd() : &DDSoftwareBackEnd(); }

// The source is read from its own index 0, not from first. Entries past 255 are dropped: first =
// 250 with count = 10 copies source[0] to source[5].
void DDPaletteObject::SetEntries(int first, int count, const PALETTEENTRY* source) {
  if (!source || first < 0 || count <= 0) return;
  for (int i = 0; i < count && first + i < 256; ++i) entries[first + i] = source[i];
}

void DDSURFACEFILE::Set(const char* fileName, int key, int ddMemoryType, int dtMemoryType, int alias, int paletteMap,
                        int optional, int mirrorWidth, int mirrorHeight, int emptyWidth, int emptyHeight) {
  // Zeroing first and copying at most MAX_PATH - 1 characters keeps a long name terminated. A null
  // name leaves the field empty.
  std::memset(szFileName, 0, sizeof szFileName);
  if (fileName) std::strncpy(szFileName, fileName, MAX_PATH - 1);
  bKey = key, nDDMemoryType = ddMemoryType, nDTMemoryType = dtMemoryType, bAlias = alias;
  bPaletteMap = paletteMap, bOptional = optional, nMirrorWidth = mirrorWidth, nMirrorHeight = mirrorHeight;
  nEmptyWidth = emptyWidth, nEmptyHeight = emptyHeight;
}

// Scales each channel to its maximum, rounding down. With a maximum of 31 and a shift of 11, red
// 128 becomes 128 * 31 / 255 = 15, stored as 15 << 11. Channels must lie in 0..255, because a
// larger value could spill into the neighbouring bits.
DWORD DDPackPixel(const DDPIXELINFO& info, int red, int green, int blue) {
  return (static_cast<DWORD>(red * info.nRedMax / 255) << info.nRedShift) |
         (static_cast<DWORD>(green * info.nGreenMax / 255) << info.nGreenShift) |
         (static_cast<DWORD>(blue * info.nBlueMax / 255) << info.nBlueShift);
}

// The inverse of DDPackPixel, less the rounding loss: 15 of 31 comes back as 123, not 128, while
// 31 gives 255. The maximum also serves as the bit mask, so it must be all ones. A channel with
// maximum 0 reads as 0, which avoids a division by zero.
void DDUnpackPixel(const DDPIXELINFO& info, DWORD pixel, int& red, int& green, int& blue) {
  red = info.nRedMax ? static_cast<int>((pixel >> info.nRedShift) & info.nRedMax) * 255 / info.nRedMax : 0;
  green = info.nGreenMax ? static_cast<int>((pixel >> info.nGreenShift) & info.nGreenMax) * 255 / info.nGreenMax : 0;
  blue = info.nBlueMax ? static_cast<int>((pixel >> info.nBlueShift) & info.nBlueMax) * 255 / info.nBlueMax : 0;
}

bool DDInit(int useD3D, HWND window, int width, int height, int bpp, int vsync, int windowed, int backBufferCount,
            int refreshRate, int useRefreshRate, DDSURFACEDATA* surfaceTable, DDSURFACEFILE* surfaceFileTable,
            int entryCount) {
  // Start takes no arguments, so the settings must be in the globals before it runs.
  DDUseD3D = useD3D;
  DDWindow = window;
  DDScreenWidth = width;
  DDScreenHeight = height;
  ScreenBpp = bpp;
  DDBytesPerPixel = bpp / 8;
  DDVSync = vsync;
  DDWindowed = windowed;
  DDBackBufferCount = backBufferCount;
  DDRefreshRate = refreshRate;
  DDUseRefreshRate = useRefreshRate;
  DDSurfaceTableArg = surfaceTable;
  DDSurfaceFileTableArg = surfaceFileTable;
  DDSurfaceCountArg = entryCount;
  // A software start over a running layer ends that one first. This has to precede the choice
  // below, because DDUnInit resets the back end. It leaves the settings stored above alone.
  if (!useD3D && g_startedBefore && DDInitialized) DDEnd();
  DDChooseBackEnd(useD3D != 0);
  // On failure DDInitialized keeps its former value and no message-box hook is set.
  if (!DDActiveBackEnd().Start()) {
    // A device that could not even be asked for leaves no OpenGL block behind to work on.
    if (!lpDTCon) DDChooseBackEnd(false);
    return false;
  }
  DDInitialized = 1;
  g_startedBefore = true;
  // In a window, boxes need no mode switch, so the hook is removed.
  SetFullScreenMessageBox(DDWindowed ? nullptr : FullScreenBox);
  return true;
}

// The message-box hook goes first, so no box is routed through a layer being taken down. Both back
// ends are stopped whichever one ran, so Stop must cope with one that was not started.
void DDUnInit() {
  SetFullScreenMessageBox(nullptr);
  DDSoftwareBackEnd().Stop();
  DDOpenGlBackEnd().Stop();
  DDChooseBackEnd(false);
  // ClearSurfaceData overwrites the records without freeing anything, so whatever they own must be
  // released before this point.
  ClearSurfaceData(&PrimarySurface);
  ClearSurfaceData(&BackBuffer);
  ClearSurfaceData(&DDWorkSD);
  ClearSurfaceData(&VirBackBuffer);
  ClearSurfaceData(&WorkSD);
  DDEndBatchStateReset();
  DDResetRecoveryState();
  PixelInfo = DDPIXELINFO{};
  BackBufferPixelInfo = DDPIXELINFO{};
  DDKeyPixel = 0;
  DDInitialized = 0;
}

void DDEnd() { DDUnInit(); }

WORD DDPalToRGB16(const PALETTEENTRY& e) { return DDActiveBackEnd().PalToRGB16(e); }
void DDUpdateClientRect(HWND) { DDActiveBackEnd().UpdateClientRect(); }
void DDAttachDrawingThread() { DDActiveBackEnd().AttachDrawingThread(); }
void DDDetachDrawingThread() { DDActiveBackEnd().DetachDrawingThread(); }

void DDWaitFrameDue(int frameRate) { DDActiveBackEnd().WaitFrameDue(frameRate); }
int DDPresentFrame(int frameRate, int fast, int byCopy) {
  return DDActiveBackEnd().PresentFrame(frameRate, fast, byCopy);
}
bool DDWindowResizable() { return DDActiveBackEnd().WindowResizable(); }
bool DDTakesWholeScreen() { return DDActiveBackEnd().TakesWholeScreen(); }
bool DDHasDisplayPalette() { return DDActiveBackEnd().HasDisplayPalette(); }
void DDSetDisplayPaletteEntries(int first, int count, const PALETTEENTRY* entries) {
  if (lpDDPalette) lpDDPalette->SetEntries(first, count, entries);
}
bool DDSurfaceTableAliased() { return DDActiveBackEnd().Textured(); }
bool DDPaintsWindow() { return DDActiveBackEnd().PaintsWindow(); }
bool DDHasColourOperations() { return DDActiveBackEnd().HasColourOperations(); }
void DDSetTextureFailureMessage(const char* text) { DDActiveBackEnd().SetTextureFailureMessage(text); }
void DDSetTransmit16Source(const RGBTRIPLE& key) { DDActiveBackEnd().SetTransmit16Source(key); }
int DDFontCacheSetting(int openGlSetting, int softwareSetting) {
  return DDActiveBackEnd().FontCacheSetting(openGlSetting, softwareSetting);
}
