// The work that differs between the two back ends, one object each: software surfaces in
// memory (soft_device.cpp) and OpenGL textures (gl_backend.cpp, drawing through
// platform/gl_device). DDInit chooses the object once; the DD operations call it, so each of
// them reads as one call per back end. What a back end lacks does nothing here (the defaults),
// so each class holds only what it does.
#pragma once
#include <list>
#include <vector>

#include "gfx/dd_blit.h"
#include "gfx/dd_surface.h"
#include "gfx/dd_types.h"

class DDBackEnd {
 public:
  virtual ~DDBackEnd() = default;

  // Device: start (the screen surfaces made), stop (released if it runs; safe when it does not).
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual void AttachDrawingThread() {}
  virtual void DetachDrawingThread() {}
  virtual WORD PalToRGB16(const PALETTEENTRY&) { return 0; }
  virtual void UpdateClientRect() {}

  // What the shell asks (dd_device.h).
  virtual void WaitFrameDue(int) {}
  virtual int PresentFrame(int frameRate, int fast, int byCopy) = 0;
  virtual bool WindowResizable() const { return false; }
  virtual bool TakesWholeScreen() const { return false; }
  virtual bool HasDisplayPalette() const { return false; }
  virtual bool HasColourOperations() const { return false; }
  virtual bool PaintsWindow() const { return false; }
  virtual void SetTextureFailureMessage(const char*) {}
  virtual void SetTransmit16Source(const RGBTRIPLE&) = 0;
  virtual int FontCacheSetting(int openGlSetting, int softwareSetting) const = 0;

  // Surfaces (dd_surface.h).
  virtual bool CreateSurface(DDSURFACEDATA* sd, int width, int height, int key, int ddMemoryType, int dtMemoryType,
                             int noTexture, int restoring) = 0;
  virtual int CreateSurfaceFromFile(DDSURFACEDATA* sd, const char* fileName, int key, int bpp, int ddMemoryType,
                                    int dtMemoryType, int alias, int paletteMap, int mirrorWidth, int mirrorHeight,
                                    int restoring) = 0;
  virtual bool CopyBitmap(DDSURFACEDATA*, const char*, int, int, int, int) { return false; }
  virtual bool CreateMirror(DDSURFACEDATA*, DDSURFACEDATA*, int, int) { return true; }
  virtual bool ReloadBitmap(DDSURFACEDATA*, int) { return true; }
  virtual void AdjustTextureSize(int&, int&) {}
  virtual bool CheckTextureSize(int, int) { return true; }
  // The palette entry a locked pixel shows (0 when none matches).
  virtual int PaletteIndexOf(const DDSURFACEDATA* sd, const DTLockGuard& lock, DWORD pixel) = 0;
  virtual bool Lock(DDSURFACEDATA* sd, DDSURFACEDESC* desc, void** bits, int bpp) = 0;
  // Fills in the guard's pixels, pitch and format; leaves them empty when it cannot.
  virtual void OpenLock(DTLockGuard& lock, DDSURFACEDATA* sd) = 0;

  // Blits, fills and draw state (dd_blit.h).
  virtual int BltFast(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                      int flags) = 0;
  virtual int Blt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                  int flags) = 0;
  // With a draw state; a back end without draw colours blits plainly.
  virtual int BltFastWithState(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                               int flags, const DDDRAWSTATE&) {
    return BltFast(dst, x, y, w, h, src, sx, sy, flags);
  }
  virtual int BltWithState(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw,
                           int sh, int flags, const DDDRAWSTATE&) {
    return Blt(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
  }
  virtual void SetDrawColor(DWORD) {}
  virtual void SetColorOp(int) {}
  virtual void SetAlphaOp(int) {}
  virtual void FillRect(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD paletteNumber) = 0;
  virtual void FillRectColor(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD color) = 0;
  // A stretched blit's clipping also cuts the destination (the source moved by the same fraction).
  virtual bool ClipCutsStretchedDestination() const = 0;

  // Scenes, render targets, the virtual back buffer, aliases (OpenGL).
  virtual int BeginScene() { return 0; }
  virtual void EndScene() {}
  virtual int SetRenderTarget(DDSURFACEDATA*) { return 0; }
  virtual void SetVirtualBackBuffer(int) {}
  virtual void CopyVirtualBackBuffer() {}
  virtual int RedirectBackBuffer(DDSURFACEDATA*&) { return 0; }
  virtual void FollowAlias(DDSURFACEDATA*&) {}
  virtual bool DrawQuads(DDSURFACEDATA*, DDSURFACEDATA*, const DTVERTEX*, int, const DTSTAGE&) { return false; }

  // Presentation.
  virtual int Present(int, int, DDSURFACEDATA*) { return 1; }
  virtual void PresentWindow() {}
  virtual void PresentFullScreen(int) {}

  // What drawing built on these operations (effects, text) asks: whether it draws through
  // textures and quads (the OpenGL back end) rather than pixels in memory, the draw state that
  // quads take, and the next font's number.
  virtual bool Textured() const { return false; }
  virtual void CurrentDrawState(DWORD& color, int& colorOp, int& alphaOp) const {
    color = 0xFFFFFFFF, colorOp = D3DTOP_MODULATE, alphaOp = D3DTOP_SELECTARG1;
  }
  virtual int NextFontId() = 0;

  // Sprite and fill batches (dd_batch.h; the OpenGL back end's queue).
  virtual void BeginBatch(int) {}
  virtual void RegisterBatchTexture(DDSURFACEDATA*) {}
  virtual void EndBatch() {}
  virtual void BeginFillBatch() {}
  virtual void EndFillBatch() {}

  // Recovery (dd_recovery.h): the OpenGL device is reset, software surfaces are restored.
  virtual bool DeviceLost() const { return false; }
  virtual void SimulateSurfaceLoss() {}
  virtual int RestoreDevice() = 0;
  virtual bool IsPrimaryLost() const { return false; }
  virtual bool RestoreSurfaces() = 0;
  virtual void TraceDialogModeFailure(int) {}

  // The surface table and palettes (surface_table.h).
  virtual void AliasSurfaceTable() {}
  virtual int CheckBitmapSize(int* tooLarge, const char* fileName, int widthLimit, int heightLimit) = 0;
  // Reads the 16 x 16 swatches (rows 8 to 23) of a palette picture into the palette.
  virtual void ReadPaletteSwatches(PALETTEENTRY* palette, DDSURFACEDATA* picture) = 0;
  // Takes an 8-bit picture's colour table into the palette, and shows the palette where the
  // back end has a display palette.
  virtual void TakeColourTable(PALETTEENTRY* palette, const BitmapImage& image) = 0;
  // The key colour from a picture's first pixel (source: its own colour; pixel: as stored).
  virtual void SetKeyFromPicture(const RGBTRIPLE& source, DWORD pixel) = 0;
  virtual void SetTransmit(BYTE red, BYTE green, BYTE blue) = 0;
};

// The running back end: the software one until DDInit chooses, and again after DDUnInit.
DDBackEnd& DDActiveBackEnd();
void DDChooseBackEnd(bool openGl);
DDBackEnd& DDSoftwareBackEnd();
DDBackEnd& DDOpenGlBackEnd();
inline bool DDTextured() { return DDActiveBackEnd().Textured(); }

// Shared by both back ends' files.
// The source column (or row) of destination step k of a stretch from sw source pixels to w.
inline int DDStretchColumn(int sx, int k, int sw, int w) {
  int c = sx + static_cast<int>(static_cast<long long>(k) * sw / w);
  return sw < 0 ? c - 1 : c;
}
// A surface name field, cut to its size and zero-filled.
void DDSetNameField(char* dest, const char* text);
// VELMAROTH_FRAME_PNG=file writes one presented frame there (the 120th), so a person can look
// at what a headless run showed.
void DDMaybeWriteFramePng();
