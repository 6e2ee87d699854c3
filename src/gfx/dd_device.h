// Device set-up of the 2D graphics layer ("DD" is the layer; "DT"/"D3D" names its OpenGL back
// end): the layer state, the two control blocks and the back-end choice. lpDTCon is non-null
// exactly while the OpenGL back end runs, lpDDCon exactly while the software back end runs.
// DDInit chooses the back end's operations once (dd_backend.h); the DD operations call them.
#pragma once
#include <list>
#include <vector>

#include "gfx/dd_types.h"

struct Font;  // fonts live in the font module; the layer keeps their registry

extern int DDInitialized;
extern int DDUseD3D;
extern HWND DDWindow;
extern int DDScreenWidth, DDScreenHeight;
extern int ScreenBpp;
extern int DDBytesPerPixel;
extern int DDWindowed;
extern int DDBackBufferCount;
extern int DDVSync;
extern int DDRefreshRate, DDUseRefreshRate;
extern DDSURFACEDATA* DDSurfaceTableArg;
extern DDSURFACEFILE* DDSurfaceFileTableArg;
extern int DDSurfaceCountArg;

// Software back end objects (the display palette stands for the 8-bit hardware palette).
extern DDPaletteObject* lpDDPalette;
extern DTCON* lpDTCon;
extern DDCON* lpDDCon;
extern RECT DDClientRect;
extern int DesktopBpp;
extern DDPIXELINFO BackBufferPixelInfo;
extern DDPIXELINFO PixelInfo;
extern DWORD DDKeyPixel;
extern PALETTEENTRY BasePalette[256];
extern PALETTEENTRY WorkPalette[256];
extern std::list<DDSURFACEDATA*> SurfaceRestoreList;
extern std::list<Font*> FontRegistry;

extern DDSURFACEDATA PrimarySurface;
extern DDSURFACEDATA BackBuffer;
extern DDSURFACEDATA DDWorkSD;
extern DDSURFACEDATA VirBackBuffer;
extern DDSURFACEDATA WorkSD;

bool DDInit(int useD3D, HWND window, int width, int height, int bpp, int vsync, int windowed, int backBufferCount,
            int refreshRate, int useRefreshRate, DDSURFACEDATA* surfaceTable, DDSURFACEFILE* surfaceFileTable,
            int entryCount);
void DDUnInit();
void DDEnd();
WORD DDPalToRGB16(const PALETTEENTRY& entry);
void DDUpdateClientRect(HWND window);

// Thread hand-over of the OpenGL context (no-ops under the software back end). The context is
// current on exactly one thread at a time:
//  - the main thread from DDInit through start-up (pictures, fonts), then it detaches;
//  - thGame attaches at the start of its loop and detaches when the loop ends;
//  - around a device reset the drawing thread detaches before SendMessage(WM_USER+100), the
//    main thread attaches for DDRestoreSurface and detaches, the drawing thread attaches again;
//  - a thread that starts thPause or RankingThread detaches before Start and attaches after
//    Wait; the started thread attaches first and detaches last;
//  - DDUnInit makes the context current on the main thread after every drawing thread ended.
void DDAttachDrawingThread();
void DDDetachDrawingThread();

// Pixel conversions by a layout: 0..255 channels to a pixel and back.
DWORD DDPackPixel(const DDPIXELINFO& info, int red, int green, int blue);
void DDUnpackPixel(const DDPIXELINFO& info, DWORD pixel, int& red, int& green, int& blue);

// What the program's shell asks of the running back end; each answer is the back end's own.
// The frame's pace: the software back end waits here for the frame to be due; the OpenGL one
// paces inside its present.
void DDWaitFrameDue(int frameRate);
// Shows the finished frame. fast: a frame rate above 60 (no wait for the vertical blank);
// byCopy: the full screen copies instead of flipping. 0 when the OpenGL device was lost and
// needs a reset on the main thread.
int DDPresentFrame(int frameRate, int fast, int byCopy);
// The OpenGL back end draws into a window that the user may resize (window mode 2).
bool DDWindowResizable();
// The software back end's full screen takes the whole screen (the window maximised).
bool DDTakesWholeScreen();
// The software back end at 8 bits shows its pictures through the display palette.
bool DDHasDisplayPalette();
// Sets entries of the software back end's display palette (nothing on the OpenGL back end).
void DDSetDisplayPaletteEntries(int first, int count, const PALETTEENTRY* entries);
// The surface table's mirrored entries share their unmirrored entry's texture (the OpenGL
// back end's aliases); otherwise each entry holds its own picture.
bool DDSurfaceTableAliased();
// The software back end repaints the window itself (WM_PAINT shows the last frame again).
bool DDPaintsWindow();
// Draw colours with add and subtract operations (the OpenGL back end); the software back end
// animates colours by rotating its palette instead.
bool DDHasColourOperations();
// The text shown when a texture cannot be made (the OpenGL back end only makes textures).
void DDSetTextureFailureMessage(const char* text);
// The exact key colour used when 16-bit surfaces are read from files.
void DDSetTransmit16Source(const RGBTRIPLE& key);
// Of the two glyph-atlas settings of System.ini, the one of the running back end.
int DDFontCacheSetting(int openGlSetting, int softwareSetting);

// Test hook: makes the OpenGL start fail as a refused device would, once.
void DDFailNextDeviceStart();
