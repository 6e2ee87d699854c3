#include "gfx/dd_device.h"

#include <cstring>

#include "gfx/dd_batch.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_recovery.h"
#include "gfx/dd_surface.h"
#include "gfx/gpu_bridge.h"
#include "platform/clock.h"
#include "platform/video_output.h"
#include "runtime/frame_timing.h"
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
bool g_startedBefore = false;
bool g_failNextDevice = false;

const DDPIXELINFO kInfo1555{10, 5, 0, 15, 31, 31, 31, 1};
const DDPIXELINFO kInfo8888{16, 8, 0, 24, 255, 255, 255, 255};
const DDPIXELINFO kInfo565{11, 5, 0, 16, 31, 63, 31, 0};
// The software primary surface has no alpha channel.
const DDPIXELINFO kSoft565{11, 5, 0, 0, 31, 63, 31, 0};
const DDPIXELINFO kSoft888{16, 8, 0, 0, 255, 255, 255, 0};

int FullScreenBox(const char* text, const char* caption, UINT type) { return DDMesBox(text, caption, type); }

void SetCopyName(char* dest, const char* text) {
  std::strncpy(dest, text, MAX_PATH - 1);
  dest[MAX_PATH - 1] = 0;
}

bool StartGl() {
  if (g_failNextDevice || !VideoOpenGl()) {
    bool refused = g_failNextDevice;
    g_failNextDevice = false;
    if (!refused) {
      WriteReportAndTrace("ビデオカードがDirectX9をサポートしていません！");
      return false;
    }
    lpDTCon = new DTCON;
    TraceLine("CreateDevice Err");
    return false;
  }
  lpDTCon = new DTCON;
  DTCON& c = *lpDTCon;
  c.nMaxTextureWidth = c.nMaxTextureHeight = GpuMaxTextureSize();
  c.bPow2 = 0;
  c.bSquareOnly = 0;
  c.bDynamicTextures = 1;
  if (ScreenBpp == 32) {
    c.backBufferFormat = PixelFormat::XRGB8888;
    c.textureFormat = PixelFormat::ARGB8888;
    PixelInfo = kInfo8888;
  } else if (ScreenBpp == 16) {
    c.backBufferFormat = DDWindowed ? PixelFormat::ARGB1555 : PixelFormat::RGB565;
    c.textureFormat = PixelFormat::ARGB1555;
    PixelInfo = kInfo1555;
    BackBufferPixelInfo = DDWindowed ? kInfo1555 : kInfo565;
  } else {
    return false;
  }
  WriteReportAndTrace("Device HAL-HARD");
  WriteReportAndTrace("%s", ScreenBpp == 32 ? "X8R8G8B8" : (DDWindowed ? "A1R5G5B5" : "R5G6B5"));
  DDResetDrawColor();
  DDResetColorOp();
  DDResetAlphaOp();

  DDAttachBackEndRecord(&BackBuffer);
  BackBuffer.nWidth = BackBuffer.nAllocWidth = DDScreenWidth;
  BackBuffer.nHeight = BackBuffer.nAllocHeight = DDScreenHeight;
  SetCopyName(BackBuffer.szSurfaceType, "BackBuffer");
  BackBuffer.lpDT->nTextureNumber = 0;
  BackBuffer.lpDT->bRenderTarget = 1;
  BackBuffer.lpDT->bKey = 0;
  BackBuffer.lpDT->memoryType = DTMEMORYTYPE_VIDEO_RT;
  BackBuffer.lpDT->format = c.backBufferFormat;
  if (!GpuCreateBackBuffer(BackBuffer)) {
    TraceLine("CreateDevice Err");
    return false;
  }
  c.nTextureCounter = 1;
  c.nFontCounter = 0;

  DDSetVirtualBackBuffer(0);
  c.bCopyingVirtualBackBuffer = 0;
  if (!DDCreateSurface(&VirBackBuffer, DDScreenWidth, DDScreenHeight, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)) return false;
  SetCopyName(VirBackBuffer.szSurfaceType, "VirBackBuffer");
  if (!DDCreateSurface(&WorkSD, DDScreenWidth, DDScreenHeight, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)) return false;
  SetCopyName(WorkSD.szSurfaceType, "WorkSD");
  // The parking target names BackBuffer or VirBackBuffer; both exist now.
  DDSetVirtualBackBuffer(0);
  VideoSetFullScreen(!DDWindowed);
  VideoShowCursor(DDWindowed != 0);
  GpuClear(BackBuffer, 0, 0, DDScreenWidth, DDScreenHeight, 0xFF000000);
  return true;
}

bool MakeSoftSurface(DDSURFACEDATA& sd, int w, int h, int memoryType) {
  ClearSurfaceData(&sd);
  DDAttachBackEndRecord(&sd);
  auto* s = new SoftSurface;
  s->width = w, s->height = h, s->bpp = ScreenBpp;
  s->pitch = w * (ScreenBpp / 8);
  s->pixels.assign(static_cast<size_t>(s->pitch) * h, 0);
  s->memoryType = memoryType;
  sd.lpDDS->lpSurface = s;
  sd.nWidth = sd.nAllocWidth = w;
  sd.nHeight = sd.nAllocHeight = h;
  sd.nDDMemoryType = memoryType;
  return true;
}

// Result names of the software start, as the start reports them.
bool CheckStartResult(int code) {
  const char* name = nullptr;
  switch (code) {
    case 1: name = "CREATEEX_ERR"; break;
    case 2: name = "SETCOOPLEVEL_ERR"; break;
    case 3: name = "SETDISPLAYMODE_ERR"; break;
    case 4: name = "CREATESURFACE_ERR"; break;
    case 5: name = "GETATTACHEDSURFACE_ERR"; break;
    case 6: name = "CREATEPALETTE_ERR"; break;
    case 7: name = "SETPALETTE_ERR"; break;
    case 10: name = "CLIPPER_ERR"; break;
    case 11: name = "SETHWND_ERR"; break;
    case 12: name = "SETCLIPPER_ERR"; break;
    default: return true;
  }
  TraceLine(name);
  return false;
}

int StartSoftware() {
  if (ScreenBpp != 8 && ScreenBpp != 16 && ScreenBpp != 32) return 3;
  if (!VideoOpenSoftware()) {
    WriteReportAndTrace("DirectDrawCreateEx Err");
    return 1;
  }
  DesktopBpp = 32;
  if (DDWindowed) DDUpdateClientRect(DDWindow);
  // The picture keeps the game's size in both modes; the present routine scales it.
  MakeSoftSurface(PrimarySurface, DDScreenWidth, DDScreenHeight, 0);
  MakeSoftSurface(BackBuffer, DDScreenWidth, DDScreenHeight, 0);
  MakeSoftSurface(DDWorkSD, DDScreenWidth, DDScreenHeight, 1);
  lpDDPalette = new DDPaletteObject;
  for (int i = 0; i < 256; ++i) {
    PALETTEENTRY& e = lpDDPalette->entries[i];
    e.peRed = static_cast<BYTE>(i), e.peGreen = static_cast<BYTE>(i), e.peBlue = 0, e.peFlags = PC_RESERVED;
    if (!DDWindowed && i == 0) e.peGreen = 0, e.peBlue = 255;
    if (DDWindowed && (i < 10 || i >= 246)) e.peGreen = 0, e.peFlags = PC_EXPLICIT;
  }
  if (ScreenBpp == 16) PixelInfo = kSoft565;
  if (ScreenBpp == 32) PixelInfo = kSoft888;
  VideoSetFullScreen(!DDWindowed);
  VideoShowCursor(DDWindowed != 0);
  return 0;
}

void ReleaseTable() {
  if (!DDSurfaceTableArg) return;
  for (int i = 0; i < DDSurfaceCountArg; ++i) DDReleaseSurface(&DDSurfaceTableArg[i]);
}

}  // namespace

void DDPaletteObject::SetEntries(int first, int count, const PALETTEENTRY* source) {
  if (!source || first < 0 || count <= 0) return;
  for (int i = 0; i < count && first + i < 256; ++i) entries[first + i] = source[i];
}

void DDSURFACEFILE::Set(const char* fileName, int key, int ddMemoryType, int dtMemoryType, int alias, int paletteMap,
                        int optional, int mirrorWidth, int mirrorHeight, int emptyWidth, int emptyHeight) {
  std::memset(szFileName, 0, sizeof szFileName);
  if (fileName) std::strncpy(szFileName, fileName, MAX_PATH - 1);
  bKey = key, nDDMemoryType = ddMemoryType, nDTMemoryType = dtMemoryType, bAlias = alias;
  bPaletteMap = paletteMap, bOptional = optional, nMirrorWidth = mirrorWidth, nMirrorHeight = mirrorHeight;
  nEmptyWidth = emptyWidth, nEmptyHeight = emptyHeight;
}

DWORD DDPackPixel(const DDPIXELINFO& info, int red, int green, int blue) {
  return (static_cast<DWORD>(red * info.nRedMax / 255) << info.nRedShift) |
         (static_cast<DWORD>(green * info.nGreenMax / 255) << info.nGreenShift) |
         (static_cast<DWORD>(blue * info.nBlueMax / 255) << info.nBlueShift);
}

void DDUnpackPixel(const DDPIXELINFO& info, DWORD pixel, int& red, int& green, int& blue) {
  red = info.nRedMax ? static_cast<int>((pixel >> info.nRedShift) & info.nRedMax) * 255 / info.nRedMax : 0;
  green = info.nGreenMax ? static_cast<int>((pixel >> info.nGreenShift) & info.nGreenMax) * 255 / info.nGreenMax : 0;
  blue = info.nBlueMax ? static_cast<int>((pixel >> info.nBlueShift) & info.nBlueMax) * 255 / info.nBlueMax : 0;
}

bool DDInit(int useD3D, HWND window, int width, int height, int bpp, int vsync, int windowed, int backBufferCount,
            int refreshRate, int useRefreshRate, DDSURFACEDATA* surfaceTable, DDSURFACEFILE* surfaceFileTable,
            int entryCount) {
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
  if (useD3D) {
    if (!StartGl()) return false;
  } else {
    if (g_startedBefore && DDInitialized) DDEnd();
    lpDDCon = new DDCON;
    if (!CheckStartResult(StartSoftware())) return false;
  }
  DDInitialized = 1;
  g_startedBefore = true;
  SetFullScreenMessageBox(DDWindowed ? nullptr : FullScreenBox);
  return true;
}

void DDUnInit() {
  SetFullScreenMessageBox(nullptr);
  if (lpDDCon || PrimarySurface.lpDDS) {
    ReleaseTable();
    DDReleaseSurface(&BackBuffer);
    DDReleaseSurface(&PrimarySurface);
    DDReleaseSurface(&DDWorkSD);
    delete lpDDPalette;
    lpDDPalette = nullptr;
    delete lpDDCon;
    lpDDCon = nullptr;
    VideoCloseSoftware();
  }
  if (lpDTCon || VideoGlOpen()) {
    VideoMakeCurrent();
    ReleaseTable();
    DDReleaseSurface(&WorkSD);
    DDReleaseSurface(&VirBackBuffer);
    DDReleaseSurface(&BackBuffer);
    SurfaceRestoreList.clear();
    delete lpDTCon;
    lpDTCon = nullptr;
    VideoCloseGl();
  }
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

WORD DDPalToRGB16(const PALETTEENTRY& e) {
  if (lpDTCon) {
    TraceLine("DDPalToRGB16はDirect3Dでは未対応");
    return 0;
  }
  return static_cast<WORD>(((e.peRed & PixelInfo.nRedMax) << PixelInfo.nRedShift) |
                           ((e.peGreen & PixelInfo.nGreenMax) << PixelInfo.nGreenShift) |
                           ((e.peBlue & PixelInfo.nBlueMax) << PixelInfo.nBlueShift));
}

void DDUpdateClientRect(HWND) {
  if (lpDTCon) return;
  VideoClientRect(DDClientRect);
}

void DDAttachDrawingThread() {
  if (lpDTCon) VideoMakeCurrent();
}

void DDDetachDrawingThread() {
  if (lpDTCon) {
    GpuFinish();
    VideoReleaseCurrent();
  }
}

void DDFailNextDeviceStart() { g_failNextDevice = true; }

void DDWaitFrameDue(int frameRate) {
  if (lpDTCon || !lpDDCon) return;
  while (!IsFrameDue(static_cast<DWORD>(frameRate))) Sleep(1);
}

int DDPresentFrame(int frameRate, int fast, int byCopy) {
  if (lpDTCon) return DDPresent(frameRate, 0, nullptr);
  if (!lpDDCon) return 1;
  if (DDWindowed) {
    if (!fast) DDWaitVBlank();
    DDPresentWindow();
  } else {
    DDPresentFullScreen(byCopy);
  }
  return 1;
}

bool DDWindowResizable() { return lpDTCon != nullptr; }
bool DDTakesWholeScreen() { return lpDDCon && !DDWindowed; }
bool DDHasDisplayPalette() { return !lpDTCon && lpDDCon && ScreenBpp == 8; }
void DDSetDisplayPaletteEntries(int first, int count, const PALETTEENTRY* entries) {
  if (lpDDPalette) lpDDPalette->SetEntries(first, count, entries);
}
bool DDPaintsWindow() { return lpDDCon != nullptr; }
bool DDHasColourOperations() { return lpDTCon != nullptr; }

void DDSetTextureFailureMessage(const char* text) {
  if (lpDTCon) lpDTCon->strTextureFailureMessage = text ? text : "";
}

void DDSetTransmit16Source(const RGBTRIPLE& key) {
  if (lpDTCon) lpDTCon->rgbTransmit16Source = key;
  if (lpDDCon) lpDDCon->rgbTransmit16Source = key;
}

int DDFontCacheSetting(int openGlSetting, int softwareSetting) { return lpDTCon ? openGlSetting : softwareSetting; }
