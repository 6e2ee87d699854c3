// Device set-up of the 2D graphics layer: the layer state, the two control blocks and the
// back-end choice. lpDTCon is non-null exactly while the OpenGL back end runs, lpDDCon
// exactly while the software back end runs; every operation picks its path by lpDTCon.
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

// Test hook: makes the OpenGL start fail as a refused device would, once.
void DDFailNextDeviceStart();
