// The OpenGL back end: every surface a texture (render targets, textures from files, system
// memory pixels), quads drawn with the draw colour and the colour and alpha operations, the
// virtual back buffer, and the present of the back buffer's texture. Draws through
// platform/gl_device by way of gpu_bridge.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/window_requests.h"
#include "gfx/bitmap_file.h"
#include "gfx/dd_backend.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_device.h"
#include "gfx/dd_recovery.h"
#include "gfx/frame_statistics.h"
#include "runtime/frame_timing.h"
#include "gfx/gpu_bridge.h"
#include "gfx/surface_table.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/video_output.h"
#include "runtime/report_log.h"

namespace {

// One-shot switch: the next StartGl fails as if the device had been refused, and clears it again.
bool g_failNextDevice = false;

// CreateSurface names its surfaces "E", so this test tells surfaces without a picture file from
// those that RestoreDevice can load again.
bool IsEmptyName(const char* n) { return !n[0] || (n[0] == 'E' && n[1] == 0); }

const DDPIXELINFO kInfo1555{10, 5, 0, 15, 31, 31, 31, 1};
const DDPIXELINFO kInfo8888{16, 8, 0, 24, 255, 255, 255, 255};
const DDPIXELINFO kInfo565{11, 5, 0, 16, 31, 63, 31, 0};

// Builds the state in a fixed order: lpDTCon first, since the draw state and the formats live in
// it, then BackBuffer, then the two screen-sized targets made through DDCreateSurface. A failure
// after lpDTCon is made leaves it allocated; Stop frees it.
bool StartGl() {
  if (g_failNextDevice || !VideoOpenGl()) {
    bool refused = g_failNextDevice;
    g_failNextDevice = false;
    if (!refused) {
      WriteReportAndTrace("ビデオカードがDirectX9をサポートしていません！");
      return false;
    }
    // The simulated refusal still leaves a DTCON behind, while a missing OpenGL leaves lpDTCon as
    // it was.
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
    // At 16 bits a full-screen back buffer has no alpha bit (5-6-5) but textures keep theirs
    // (1-5-5-5), so the two need separate pixel descriptions.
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

  // BackBuffer is filled in by hand and never passes through CreateSurface. It is therefore not in
  // SurfaceRestoreList, and RestoreDevice has to recreate it separately.
  DDAttachBackEndRecord(&BackBuffer);
  BackBuffer.nWidth = BackBuffer.nAllocWidth = DDScreenWidth;
  BackBuffer.nHeight = BackBuffer.nAllocHeight = DDScreenHeight;
  DDSetNameField(BackBuffer.szSurfaceType, "BackBuffer");
  BackBuffer.lpDT->nTextureNumber = 0;
  BackBuffer.lpDT->bRenderTarget = 1;
  BackBuffer.lpDT->bKey = 0;
  BackBuffer.lpDT->memoryType = DTMEMORYTYPE_VIDEO_RT;
  BackBuffer.lpDT->format = c.backBufferFormat;
  if (!GpuCreateBackBuffer(BackBuffer)) {
    TraceLine("CreateDevice Err");
    return false;
  }
  // Number 0 belongs to the back buffer, so the surfaces created from here on count from 1.
  c.nTextureCounter = 1;
  c.nFontCounter = 0;

  DDSetVirtualBackBuffer(0);
  c.bCopyingVirtualBackBuffer = 0;
  if (!DDCreateSurface(&VirBackBuffer, DDScreenWidth, DDScreenHeight, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)) return false;
  // The type name is set after the creation because CreateSurface writes "OffScreen" into the same
  // field.
  DDSetNameField(VirBackBuffer.szSurfaceType, "VirBackBuffer");
  if (!DDCreateSurface(&WorkSD, DDScreenWidth, DDScreenHeight, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)) return false;
  DDSetNameField(WorkSD.szSurfaceType, "WorkSD");
  // The parking target names BackBuffer or VirBackBuffer; both exist now.
  DDSetVirtualBackBuffer(0);
  VideoSetFullScreen(!DDWindowed);
  VideoShowCursor(DDWindowed != 0);
  GpuClear(BackBuffer, 0, 0, DDScreenWidth, DDScreenHeight, 0xFF000000);
  return true;
}

bool IsFullScreenBackBuffer(DDSURFACEDATA* sd) { return sd == &BackBuffer && !DDWindowed && ScreenBpp == 16; }

// The colour a render target shows for a transparent texel.
DWORD TransparentShownBy(DDSURFACEDATA* sd) {
  // The back buffer shows the opaque key colour where other targets hold transparent black.
  // FillRectColor compares with this to recognise a fill that means "make transparent".
  return sd == &BackBuffer ? lpDTCon->dwKeyColor : lpDTCon->dwTransparentColor;
}

// Processor copy between textures: destination pixels inside the destination whose nearest
// source pixel lies inside the source; a texel without its alpha bit is transparent when keyed.
void StretchCopy(const DTLockGuard& dl, int dw, int dh, int x, int y, int w, int h, const DTLockGuard& sl, int swid,
                 int shei, int sx, int sy, int sw, int sh, bool keyed, PixelFormat to) {
  // Only the destination range is clipped; the source position still counts from the unclipped
  // edge. With x = -3 and w = 10 the loop starts at i = 0 and asks for the source column of offset
  // 3, so the picture is cut and not shifted.
  int x0 = std::max(0, x), x1 = std::min(dw, x + w);
  int y0 = std::max(0, y), y1 = std::min(dh, y + h);
  for (int j = y0; j < y1; ++j) {
    int row = DDStretchColumn(sy, j - y, sh, h);
    if (row < 0 || row >= shei) continue;
    const std::uint8_t* sr = sl.Row(row);
    std::uint8_t* dr = dl.Row(j);
    for (int i = x0; i < x1; ++i) {
      int col = DDStretchColumn(sx, i - x, sw, w);
      if (col < 0 || col >= swid) continue;
      DWORD p = ReadPixel(sr, col, sl.m_nBytes);
      // Two-byte pixels carry their alpha in bit 15, four-byte pixels in the top byte. A keyed
      // texel without alpha leaves the destination pixel as it is.
      if (keyed && (sl.m_nBytes == 2 ? (p & 0x8000) == 0 : (p >> 24) == 0)) continue;
      WritePixel(dr, i, dl.m_nBytes, ConvertPixel(sl.m_format, to, p));
    }
  }
}

// Processor copy (destinations without a render target, system sources).
void ProcessorCopy(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw,
                   int sh, int flags) {
  // Zero source sizes are refused before the scaling, but negative ones pass.
  if (!dst->lpDT || !src->lpDT || w <= 0 || h <= 0 || sw == 0 || sh == 0) return;
  DTLockGuard dl(dst);
  DTLockGuard sl(src, true);
  if (!dl.Locked() || !sl.Locked()) return;
  PixelFormat to = dl.m_format;
  // The value 1 alone asks for keying; any other flags value copies transparent texels too.
  StretchCopy(dl, dst->nWidth, dst->nHeight, x, y, w, h, sl, src->nWidth, src->nHeight, sx, sy, sw, sh, flags == 1, to);
}

// A surface is listed once, however often it is created again. The list order is the order in
// which RestoreDevice recreates the surfaces.
void AddToRestoreList(DDSURFACEDATA* sd) {
  if (std::find(SurfaceRestoreList.begin(), SurfaceRestoreList.end(), sd) == SurfaceRestoreList.end())
    SurfaceRestoreList.push_back(sd);
}

// The log line is always written, but the message box appears only when a text was set through
// SetTextureFailureMessage. The program is then asked to close; the caller still has to return its
// own error.
void FailTexture(const char* text) {
  WriteReportAndTrace("%s", text);
  if (!lpDTCon->strTextureFailureMessage.empty()) ShowErrorBox(lpDTCon->strTextureFailureMessage.c_str());
  RequestClose();
}

// The texture pixels of a picture: the key colour becomes transparent black, the rest opaque.
void FillTexturePixels(DTDATA& d, const BitmapImage& image, bool useKey, DWORD keyRgb, std::vector<std::uint8_t>& out) {
  int bytes = PixelFormatBytes(d.format);
  // Starting from zeros makes the texels beyond the picture transparent when the texture is larger
  // than it, for instance a picture 300 wide in a texture 512 wide. Rows are descWidth pixels
  // apart, not the picture's width.
  out.assign(static_cast<size_t>(d.descWidth) * d.descHeight * bytes, 0);
  for (int y = 0; y < image.height && y < d.descHeight; ++y) {
    std::uint8_t* row = out.data() + static_cast<size_t>(y) * d.descWidth * bytes;
    for (int x = 0; x < image.width && x < d.descWidth; ++x) {
      DWORD rgb = image.At(x, y);
      // The key is compared in full 24-bit colour before the narrowing to the texture format. A
      // colour that differs from the key by one step therefore stays opaque, even if both would
      // give the same 16-bit pixel.
      DWORD p = useKey && rgb == keyRgb ? 0 : ArgbToPixel(d.format, 0xFF000000u | rgb);
      WritePixel(row, x, bytes, p);
    }
  }
}

// Surfaces are drawn by two paths. Render targets receive textured quads on the GPU, either queued
// in a batch or drawn at once; other destinations, system sources and copies within one texture go
// through DTLockGuard on the processor. The draw colour and the colour and alpha operations are
// kept in lpDTCon, so Start must have succeeded before the drawing methods are used. Each of these
// methods resolves aliases first and the virtual back buffer second.
class GlBackEnd final : public DDBackEnd {
 public:
  // ---- Device ----
  bool Start() override { return StartGl(); }

  void Stop() override {
    if (!lpDTCon && !VideoGlOpen()) return;
    // The context must be current on this thread before the textures are released. The context
    // closes last, after every surface and lpDTCon are gone.
    VideoMakeCurrent();
    if (DDSurfaceTableArg)
      for (int i = 0; i < DDSurfaceCountArg; ++i) DDReleaseSurface(&DDSurfaceTableArg[i]);
    DDReleaseSurface(&WorkSD);
    DDReleaseSurface(&VirBackBuffer);
    DDReleaseSurface(&BackBuffer);
    SurfaceRestoreList.clear();
    delete lpDTCon;
    lpDTCon = nullptr;
    VideoCloseGl();
  }

  void AttachDrawingThread() override { VideoMakeCurrent(); }
  void DetachDrawingThread() override {
    // A context can be current on one thread at a time, so the pending work is finished and the
    // context given up before another thread attaches it.
    GpuFinish();
    VideoReleaseCurrent();
  }

  WORD PalToRGB16(const PALETTEENTRY&) override {
    TraceLine("DDPalToRGB16はDirect3Dでは未対応");
    return 0;
  }

  // ---- The shell's questions ----
  int PresentFrame(int frameRate, int, int) override { return Present(frameRate, 0, nullptr); }
  bool WindowResizable() const override { return true; }
  bool HasColourOperations() const override { return true; }
  // Null is stored as an empty text, with which FailTexture shows no box.
  void SetTextureFailureMessage(const char* text) override { lpDTCon->strTextureFailureMessage = text ? text : ""; }
  void SetTransmit16Source(const RGBTRIPLE& key) override { lpDTCon->rgbTransmit16Source = key; }
  int FontCacheSetting(int openGlSetting, int) const override { return openGlSetting; }

  // ---- Surfaces ----
  void AdjustTextureSize(int& width, int& height) override {
    // Rounds up to a power of two: 256 stays 256, 300 has its highest bit at 256 and gives 512,
    // and 0 gives 2.
    auto nextPow2 = [](int v) {
      if (v > 0 && (v & (v - 1)) == 0) return v;
      int high = 0;
      for (int b = 30; b >= 0; --b)
        if (v & (1 << b)) {
          high = 1 << b;
          break;
        }
      return high ? high * 2 : 2;
    };
    if (lpDTCon->bPow2) {
      width = nextPow2(width);
      height = nextPow2(height);
    }
    // Squaring comes after the rounding, so the larger side is already a power of two and both
    // sides keep that property: 512 x 128 becomes 512 x 512.
    if (lpDTCon->bSquareOnly) width = height = std::max(width, height);
  }

  bool CheckTextureSize(int width, int height) override {
    // Both sides are tested so that each one too large gets its own log line. A limit of 0 counts
    // as no limit. The creating methods only warn on false and still try to make the texture.
    bool ok = true;
    if (lpDTCon->nMaxTextureWidth > 0 && width > lpDTCon->nMaxTextureWidth) {
      WriteReportAndTrace("このビデオカードでは横幅%dを超える画像はサポートされていません！",
                          lpDTCon->nMaxTextureWidth);
      ok = false;
    }
    if (lpDTCon->nMaxTextureHeight > 0 && height > lpDTCon->nMaxTextureHeight) {
      WriteReportAndTrace("このビデオカードでは縦幅%dを超える画像はサポートされていません！",
                          lpDTCon->nMaxTextureHeight);
      ok = false;
    }
    return ok;
  }

  bool CreateSurface(DDSURFACEDATA* sd, int width, int height, int key, int ddMemoryType, int dtMemoryType,
                     int noTexture, int restoring) override {
    if (!sd) return false;
    DDAttachBackEndRecord(sd);
    DTDATA& d = *sd->lpDT;
    // A restore keeps the surface's identity: names, memory type, key and texture number stay. A
    // first creation overwrites the texture handle without releasing it, so a surface in use must
    // be released beforehand.
    if (!restoring) {
      DDSetNameField(sd->szSurfaceType, "OffScreen");
      DDSetNameField(sd->szFileName, "E");
      d.memoryType = static_cast<DTMEMORYTYPE>(dtMemoryType);
      d.bKey = key == 1;
      d.texture = 0;
      d.systemPixels.clear();
      if (!noTexture) d.nTextureNumber = lpDTCon->nTextureCounter++;
    }
    // With noTexture the surface gets its sizes but no pixels and no texture number, and it does
    // not enter the restore list.
    if (noTexture) {
      sd->nWidth = sd->nAllocWidth = width;
      sd->nHeight = sd->nAllocHeight = height;
      sd->nDDMemoryType = ddMemoryType;
      return true;
    }
    int aw = width, ah = height;
    AdjustTextureSize(aw, ah);
    // An oversized texture is reported but not refused; the creation below decides whether it
    // works.
    if (!CheckTextureSize(aw, ah)) WriteReportAndTrace("上記の理由でテクスチャの描画が失敗する可能性があります。(空)");
    if (d.memoryType == DTMEMORYTYPE_VIDEO_NORT) d.memoryType = DTMEMORYTYPE_VIDEO_RT;
    d.format = lpDTCon->textureFormat;
    d.descWidth = aw, d.descHeight = ah;
    if (d.memoryType == DTMEMORYTYPE_VIDEO_RT) {
      d.bRenderTarget = 1;
      if (!GpuCreateTexture(*sd, true)) {
        FailTexture("D3DXCreateTexture Err hr = 0");
        return false;
      }
    } else if (!restoring || d.systemPixels.empty()) {
      // System pixels are not lost with the device. A restore that finds them skips this branch
      // and keeps what was drawn; otherwise the buffer starts as all zeros, which is transparent.
      d.bRenderTarget = 0;
      d.systemPixels.assign(static_cast<size_t>(aw) * ah * PixelFormatBytes(d.format), 0);
    }
    sd->nWidth = width, sd->nHeight = height;
    sd->nAllocWidth = aw, sd->nAllocHeight = ah;
    sd->nDDMemoryType = ddMemoryType;
    // A new render target starts filled with the key colour. This also happens on a restore,
    // because the recreated texture has lost its contents.
    if (d.bRenderTarget) GpuClear(*sd, 0, 0, aw, ah, lpDTCon->dwKeyColor);
    if (!restoring) AddToRestoreList(sd);
    return true;
  }

  int CreateSurfaceFromFile(DDSURFACEDATA* sd, const char* fileName, int key, int bpp, int ddMemoryType,
                            int dtMemoryType, int alias, int paletteMap, int mirrorWidth, int mirrorHeight,
                            int restoring) override {
    // The result is 0 (DDRESULT_OK) on success, which RestoreDevice and the mirror step below test
    // for, and otherwise the code of the step that failed.
    if (!sd) return DDRESULT_CREATESURFACE_ERR;
    std::string name = fileName ? fileName : "";
    BitmapImage image;
    DDAttachBackEndRecord(sd);
    DTDATA& d = *sd->lpDT;
    if (!restoring) {
      DDSetNameField(sd->szSurfaceType, "OffScreenFromFile");
      DDSetNameField(sd->szFileName, name.c_str());
      d.memoryType = static_cast<DTMEMORYTYPE>(dtMemoryType);
      d.bKey = key == 1;
      d.texture = 0;
      d.systemPixels.clear();
      if (!alias) d.nTextureNumber = lpDTCon->nTextureCounter++;
    }
    // The record and the names are already set at this point, so a failed load leaves a named
    // surface without pixels. An empty name fails too, but without a log line.
    if (!LoadBitmapFileOk(name, image)) {
      if (!name.empty()) WriteReportAndTrace("LoadImage Err %s", name.c_str());
      return DDRESULT_LOADIMAGE_ERR;
    }
    // An alias takes just the picture's size: it gets no texture, no texture number and no place
    // in the restore list.
    if (alias) {
      sd->nWidth = sd->nAllocWidth = image.width;
      sd->nHeight = sd->nAllocHeight = image.height;
    } else {
      int aw = image.width, ah = image.height;
      AdjustTextureSize(aw, ah);
      if (!CheckTextureSize(aw, ah))
        WriteReportAndTrace("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", name.c_str());
      const RGBTRIPLE& k = ScreenBpp == 16 ? lpDTCon->rgbTransmit16Source : lpDTCon->rgbTransmit;
      // The key is packed as 0xRRGGBB to match the picture's pixels: red 255, green 0, blue 255
      // gives 0xFF00FF.
      DWORD keyRgb = (static_cast<DWORD>(k.rgbtRed) << 16) | (k.rgbtGreen << 8) | k.rgbtBlue;
      if (d.memoryType == DTMEMORYTYPE_VIDEO_NORT) {
        TraceLine(
            "DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作"
            "成します。");
        d.memoryType = DTMEMORYTYPE_VIDEO_RT;
      }
      d.format = lpDTCon->textureFormat;
      d.descWidth = aw, d.descHeight = ah;
      std::vector<std::uint8_t> pixels;
      if (d.memoryType == DTMEMORYTYPE_VIDEO_RT) {
        // A texture from a file is not a render target, even with the memory type VIDEO_RT. Blits
        // and fills into it therefore take the processor path.
        d.bRenderTarget = 0;
        if (!GpuCreateTexture(*sd, false)) {
          WriteReportAndTrace("テクスチャの作成に失敗。(%s)", name.c_str());
          return DDRESULT_TEXTURE_ERR;
        }
        FillTexturePixels(d, image, d.bKey != 0, keyRgb, pixels);
        GpuUpload(*sd, pixels);
      } else if (!restoring || d.systemPixels.empty()) {
        d.bRenderTarget = 0;
        // System pixels are filled in place and need no upload. A restore that still has them
        // skips this, so changes made since the load survive.
        FillTexturePixels(d, image, d.bKey != 0, keyRgb, d.systemPixels);
      }
      sd->nWidth = image.width, sd->nHeight = image.height;
      sd->nAllocWidth = aw, sd->nAllocHeight = ah;
      if (mirrorWidth || mirrorHeight) {
        // The unmirrored picture is loaded into a temporary surface, with mirror sizes 0 so that
        // the recursion ends after one level. The temporary enters the restore list as well, so it
        // must be released on both outcomes before it goes out of scope.
        DDSURFACEDATA temp;
        int r = CreateSurfaceFromFile(&temp, name.c_str(), key, bpp, ddMemoryType, dtMemoryType, 0, 0, 0, 0, 0);
        bool mirrored = r == 0 && CreateMirror(sd, &temp, mirrorWidth, mirrorHeight);
        DDReleaseSurface(&temp);
        if (!mirrored) {
          WriteReportAndTrace("CreateMirror Err");
          return DDRESULT_MIRROR_ERR;
        }
      }
      if (!restoring) AddToRestoreList(sd);
    }
    sd->nMirrorWidth = mirrorWidth;
    sd->nMirrorHeight = mirrorHeight;
    sd->nDDMemoryType = ddMemoryType;
    // The old map is freed before a new one is built, so a reload does not leak it. RestoreDevice
    // tests the pointer in its call, before this line runs, and so asks for a new map exactly when
    // there was one.
    delete[] d.lpPaletteMap;
    d.lpPaletteMap = nullptr;
    if (paletteMap && bpp != 8 && !alias) DDBuildPaletteMap(sd);
    return DDRESULT_OK;
  }

  bool CreateMirror(DDSURFACEDATA* sd, DDSURFACEDATA* source, int mirrorWidth, int mirrorHeight) override {
    // Without a mirror width, or with a mirror height, nothing is mirrored and the surface keeps
    // the picture already loaded; this counts as success.
    if (mirrorWidth <= 0 || mirrorHeight != 0) return true;
    if (!sd || !source) return false;
    // The clearing comes before the locks because FillRectColor opens a lock of its own on a
    // surface that is not a render target.
    FillRectColor(sd, 0, 0, sd->nWidth, sd->nHeight, 0);
    // The cells are copied mirrored; every pixel is written, transparent ones included.
    DTLockGuard dst(sd);
    DTLockGuard src(source, true);
    if (!dst.Locked() || !src.Locked()) return false;
    // Whole cells alone are mirrored. A picture 100 wide with cells of 32 has 3 cells, and its
    // columns 96 to 99 stay cleared.
    int cells = source->nWidth / mirrorWidth;
    for (int y = 0; y < source->nHeight && y < sd->nHeight; ++y) {
      for (int c = 0; c < cells; ++c) {
        for (int k = 0; k < mirrorWidth; ++k) {
          // Each cell is read backwards but keeps its place: with a width of 32, cell 1 writes
          // column 32 from column 63 and column 63 from column 32.
          int sx = c * mirrorWidth + mirrorWidth - 1 - k;
          int dx = c * mirrorWidth + k;
          if (dx >= sd->nWidth) break;
          // The raw pixel is copied without conversion, so both surfaces must have the same
          // format. Those made by CreateSurfaceFromFile do, as they all take
          // lpDTCon->textureFormat.
          WritePixel(dst.Row(y), dx, dst.m_nBytes, ReadPixel(src.Row(y), sx, src.m_nBytes));
        }
      }
    }
    return true;
  }

  // Finds the first palette entry with exactly this red, green and blue; alpha is ignored.
  // Duplicate colours give the lowest index, and a colour missing from the palette gives 0, the
  // same as a transparent pixel.
  int PaletteIndexOf(const DDSURFACEDATA* sd, const DTLockGuard& lock, DWORD p) override {
    if (lock.m_nBpp == 16 && sd->lpDT && sd->lpDT->bKey && p == 0) return 0;
    DWORD argb = PixelToArgb(lock.m_format, p);
    for (int i = 0; i < 256; ++i) {
      const PALETTEENTRY& e = BasePalette[i];
      if (e.peRed == ((argb >> 16) & 255) && e.peGreen == ((argb >> 8) & 255) && e.peBlue == (argb & 255)) return i;
    }
    return 0;
  }

  bool Lock(DDSURFACEDATA*, DDSURFACEDESC*, void**, int) override {
    TraceLine("D3DではDDLockは未対応");
    return false;
  }

  void OpenLock(DTLockGuard& lock, DDSURFACEDATA* sd) override {
    // The alias is followed first, since it may lead to BackBuffer, which is then redirected.
    // m_lpSD holds the surface finally reached, so a user of the lock should take the sizes from
    // there.
    if (sd->lpAlias) sd = sd->lpAlias;
    RedirectBackBuffer(sd);
    lock.m_lpSD = sd;
    if (!sd->lpDT) return;
    DTDATA& d = *sd->lpDT;
    lock.m_nBytes = PixelFormatBytes(d.format);
    lock.m_nBpp = lock.m_nBytes * 8;
    lock.m_format = d.format;
    // The pitch is counted in pixels here, not in bytes.
    lock.m_nPitch = d.descWidth;
    // System pixels are handed out directly, so writes through the lock change the surface at
    // once.
    if (d.memoryType == DTMEMORYTYPE_SYSTEM && !d.systemPixels.empty()) {
      lock.m_pBits = d.systemPixels.data();
      return;
    }
    if (!d.texture) {
      TraceLine("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
      return;
    }
    // A texture is read back into the guard's own buffer. Writes reach this copy first, not the
    // texture, and each such lock costs a transfer from the GPU.
    std::vector<std::uint8_t>& buffer = lock.DeviceBuffer();
    GpuDownload(*sd, buffer);
    lock.m_pBits = buffer.data();
  }

  // ---- Blits and fills ----
  int BltFast(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags) override {
    return Blt(dst, x, y, w, h, src, sx, sy, w, h, flags);
  }

  int Blt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
          int flags) override {
    if (!dst || !src) return 0;
    // The source rectangle is adjusted while src is still the caller's entry, because an alias
    // stores its own mirror sizes.
    DDMirrorSourceRect(src, sx, sy, sw, sh);
    FollowAlias(dst);
    FollowAlias(src);
    // Present copies while the virtual back buffer is still switched on. Redirection would then
    // turn BackBuffer into VirBackBuffer and the copy would read and write the same surface, so
    // both ends are fixed here.
    if (lpDTCon->bCopyingVirtualBackBuffer) {
      dst = &BackBuffer;
      src = &VirBackBuffer;
    } else {
      RedirectBackBuffer(dst);
      RedirectBackBuffer(src);
    }
    if (!dst->lpDT || !src->lpDT) return 0;
    // A copy within one texture cannot sample what it draws into: the processor copies it.
    if (dst->lpDT->bRenderTarget && src->lpDT->memoryType != DTMEMORYTYPE_SYSTEM && src != dst) {
      // A source whose texture is missing (not made, or released by a lost device) draws nothing.
      if (!src->lpDT->texture || !dst->lpDT->texture) return 0;
      // Clipping adjusts the coordinates in place, source and destination together; false means
      // that nothing visible is left.
      if (!DDClipBlt(dst, x, y, w, h, src, sx, sy, sw, sh)) return 0;
      DDBATCHQUAD q;
      q.lpDst = dst, q.lpSrc = src;
      q.x = x, q.y = y, q.w = w, q.h = h, q.sx = sx, q.sy = sy, q.sw = sw, q.sh = sh;
      q.nFlags = flags;
      // The quad carries its own copy of the draw state. A queued quad therefore keeps its colour
      // and operations when the setters change them before the batch is drawn.
      q.dwColor = lpDTCon->dwDrawColor;
      q.nColorOp = lpDTCon->nColorOp;
      q.nAlphaOp = lpDTCon->nAlphaOp;
      if (DDSpriteBatchOn()) {
        DDQueueBatchQuad(q);
        return 1;
      }
      DDDrawQuadRun(&q, 1);
      return 1;
    }
    // This path ignores the draw colour and the colour and alpha operations; pixels are copied or,
    // when keyed, skipped. The result is 1 even if a lock fails.
    ProcessorCopy(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
    return 1;
  }

  int BltFastWithState(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags,
                       const DDDRAWSTATE& state) override {
    SetDrawColor(state.dwColor);
    SetColorOp(state.nColorOp);
    int r = BltFast(dst, x, y, w, h, src, sx, sy, flags);
    // The state goes back to white and modulate, not to what was set before the call. A caller
    // with its own colour or colour operation must set it again; the alpha operation is not
    // touched.
    SetDrawColor(0xFFFFFFFF);
    SetColorOp(D3DTOP_MODULATE);
    return r;
  }

  // Follows the same state rule as BltFastWithState, for a stretched source.
  int BltWithState(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
                   int flags, const DDDRAWSTATE& state) override {
    SetDrawColor(state.dwColor);
    SetColorOp(state.nColorOp);
    int r = Blt(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
    SetDrawColor(0xFFFFFFFF);
    SetColorOp(D3DTOP_MODULATE);
    return r;
  }

  void SetDrawColor(DWORD argb) override { lpDTCon->dwDrawColor = argb; }
  void SetColorOp(int op) override { lpDTCon->nColorOp = op; }
  void SetAlphaOp(int op) override { lpDTCon->nAlphaOp = op; }

  void FillRect(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD n) override {
    if (!sd) return;
    // The palette has 256 entries, so a larger number is reported and the area is filled with
    // colour 0 instead of reading past the end.
    if (n > 255) {
      TraceF("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(n));
      FillRectColor(sd, x, y, w, h, 0);
      return;
    }
    const PALETTEENTRY& e = BasePalette[n];
    // Number 0 means transparent, whatever colour entry 0 holds. Other numbers give their colour
    // with full alpha: an entry of 255, 128, 0 becomes 0xFFFF8000.
    DWORD c = n == 0 ? lpDTCon->dwTransparentColor
                     : 0xFF000000u | (static_cast<DWORD>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
    FillRectColor(sd, x, y, w, h, c);
  }

  void FillRectColor(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD color) override {
    if (!sd) return;
    FollowAlias(sd);
    RedirectBackBuffer(sd);
    if (!sd->lpDT) return;
    // The rectangle is cut to the surface's visible size: x = -5 with w = 20 leaves columns 0 to
    // 14. An empty or outside rectangle, or a negative size, draws nothing.
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(sd->nWidth, x + w), y1 = std::min(sd->nHeight, y + h);
    if (x1 <= x0 || y1 <= y0) return;
    if (sd->lpDT->bRenderTarget) {
      if (!sd->lpDT->texture) return;
      bool keyedTarget = sd->lpDT->bKey || sd == &BackBuffer;
      if (keyedTarget && color == TransparentShownBy(sd)) {
        // Blending cannot write transparency: clear instead.
        GpuClear(*sd, x0, y0, x1 - x0, y1 - y0, color);
        return;
      }
      // A fill batch takes the clipped rectangle with its resolved surface, so the queue has no
      // alias or redirection left to follow.
      if (DDFillBatchOn()) {
        DDQueueFill(DDFILLITEM{sd, x0, y0, x1 - x0, y1 - y0, color});
        return;
      }
      // Direct3D 9 puts pixel centres at whole coordinates, so the edges lie half a pixel lower:
      // columns 0 to 9 span -0.5 to 9.5.
      float fx0 = x0 - 0.5f, fy0 = y0 - 0.5f, fx1 = x1 - 0.5f, fy1 = y1 - 0.5f;
      DTVERTEX v[4] = {
          {fx0, fy0, color, 0, 0}, {fx0, fy1, color, 0, 0}, {fx1, fy0, color, 0, 0}, {fx1, fy1, color, 0, 0}};
      // Both stages select their second argument, the texture factor, so the fill needs no texture
      // and ignores the current draw colour.
      DTSTAGE st;
      st.colorOp = D3DTOP_SELECTARG2, st.colorArg2 = D3DTA_TFACTOR;
      st.alphaOp = D3DTOP_SELECTARG2, st.alphaArg2 = D3DTA_TFACTOR;
      st.textureFactor = color;
      DrawQuads(sd, nullptr, v, 1, st);
      return;
    }
    DTLockGuard lock(sd);
    if (!lock.Locked()) return;
    DWORD p = IsFullScreenBackBuffer(sd) ? ArgbToPixel(PixelFormat::RGB565, color) : ArgbToPixel(lock.m_format, color);
    // The bit is set for alpha 255 alone: 0xFFFF0000 gives 0xFC00, while 0xFEFF0000 gives 0x7C00.
    if (lock.m_format == PixelFormat::ARGB1555) {
      // The alpha bit is the colour's alpha narrowed to one bit, like the channels.
      p = (p & 0x7FFF) | ((color >> 24) == 255 ? 0x8000u : 0);
    }
    for (int j = y0; j < y1; ++j) FillPixelRow(lock.Row(j), x0, x1, lock.m_nBytes, p);
  }

  bool ClipCutsStretchedDestination() const override { return false; }

  // ---- Scenes, targets, the virtual back buffer ----
  int BeginScene() override {
    lpDTCon->bSceneOpen = 1;
    return 1;
  }
  void EndScene() override { lpDTCon->bSceneOpen = 0; }

  // Nothing is bound here: DrawQuads names its destination texture itself. The result only tells
  // whether the surface could be drawn into.
  int SetRenderTarget(DDSURFACEDATA* sd) override {
    if (!sd || !sd->lpDT || !sd->lpDT->bRenderTarget) return 0;
    if (!sd->lpDT->texture) {
      WriteReportAndTrace("SetRenderTarget Err %x (%s)", 0, sd->szFileName);
      return 0;
    }
    return 1;
  }

  void SetVirtualBackBuffer(int on) override {
    // Switching off brings the picture drawn so far to the real back buffer, which is what drawing
    // reaches from then on. Without a virtual texture, as during start-up, there is nothing to
    // copy.
    if (!on && lpDTCon->bVirtualBackBuffer && GpuTextureOf(VirBackBuffer)) {
      lpDTCon->bVirtualBackBuffer = 0;
      CopyVirtualBackBuffer();
    }
    lpDTCon->bVirtualBackBuffer = on ? 1 : 0;
    // The default target is whichever of the two buffers back-buffer drawing does not reach in
    // this mode.
    lpDTCon->lpDefaultRenderTarget = on ? &BackBuffer : &VirBackBuffer;
  }

  // The flag makes Blt use exactly these two surfaces. Alpha is disabled for the copy and then set
  // to SELECTARG1, not to its earlier value, so the flag and the operation must both be set back
  // after the blit.
  void CopyVirtualBackBuffer() override {
    lpDTCon->bCopyingVirtualBackBuffer = 1;
    SetAlphaOp(D3DTOP_DISABLE);
    BltFast(&BackBuffer, 0, 0, VirBackBuffer.nWidth, VirBackBuffer.nHeight, &VirBackBuffer, 0, 0, 0);
    SetAlphaOp(D3DTOP_SELECTARG1);
    lpDTCon->bCopyingVirtualBackBuffer = 0;
  }

  // Changes the caller's pointer in place and returns 1 when it did. It compares with the address
  // of BackBuffer, so an alias must be followed first.
  int RedirectBackBuffer(DDSURFACEDATA*& sd) override {
    if (lpDTCon->bVirtualBackBuffer && sd == &BackBuffer) {
      sd = &VirBackBuffer;
      return 1;
    }
    return 0;
  }

  // One step is followed: an alias must name the real surface, not another alias.
  void FollowAlias(DDSURFACEDATA*& sd) override {
    if (sd && sd->lpAlias) sd = sd->lpAlias;
  }

  bool DrawQuads(DDSURFACEDATA* dst, DDSURFACEDATA* src, const DTVERTEX* vertices, int quadCount,
                 const DTSTAGE& stage) override {
    if (!dst || !vertices || quadCount <= 0) return false;
    DDFlushQueuedQuads();  // drawn outside the queue: after what was queued before
    FollowAlias(dst);
    RedirectBackBuffer(dst);
    if (src) {
      FollowAlias(src);
      RedirectBackBuffer(src);
    }
    if (!dst->lpDT || !dst->lpDT->bRenderTarget || !dst->lpDT->texture) return false;
    unsigned tex = 0;
    if (src) {
      // Without a source the texture stays 0 and the stage has to supply the colour. A source
      // given but lacking a texture draws nothing, rather than an untextured quad.
      tex = GpuTextureOf(*src);
      if (!tex) return false;
    }
    BeginScene();
    gldev::StageState s{stage.colorOp, stage.colorArg1, stage.colorArg2, stage.alphaOp,
                        stage.alphaArg1, stage.alphaArg2, stage.textureFactor};
    // The vertices are passed on by a cast, not converted. The check covers the size alone, so the
    // member order of the two structures must be kept equal by hand.
    static_assert(sizeof(DTVERTEX) == sizeof(gldev::Vertex));
    gldev::DrawQuads(dst->lpDT->texture, tex, reinterpret_cast<const gldev::Vertex*>(vertices), quadCount, s);
    return true;
  }

  // ---- Presentation ----
  int Present(int frameRate, int statistics, DDSURFACEDATA* statisticsSheet) override {
    // Queued quads go out first, as the copy of the virtual back buffer below has to contain them.
    DDFlushQueuedQuads();
    if (lpDTCon->bVirtualBackBuffer) CopyVirtualBackBuffer();
    // With vertical sync the display sets the pace. Otherwise the loop sleeps in steps of 1 ms
    // until the frame is due, and the statistics are drawn in this mode alone.
    if (!DDVSync) {
      bool shown = statistics && statisticsSheet;
      while (!IsFrameDueInSecond(frameRate, shown)) Sleep(1);
      if (shown) DrawFrameStatistics(statisticsSheet);
    }
    EndScene();
    // A lost device shows nothing and returns 0, after the waiting above, so the caller's loop
    // keeps its pace. In full screen the window is minimised as well.
    if (DDDeviceLost()) {
      if (!DDWindowed) VideoMinimize();
      return 0;
    }
    DDMaybeWriteFramePng();
    VideoPresent(nullptr, 0, GpuTextureOf(BackBuffer), BackBuffer.nWidth, BackBuffer.nHeight);
    return 1;
  }

  // ---- For effects and text ----
  bool Textured() const override { return true; }
  void CurrentDrawState(DWORD& color, int& colorOp, int& alphaOp) const override {
    color = lpDTCon->dwDrawColor, colorOp = lpDTCon->nColorOp, alphaOp = lpDTCon->nAlphaOp;
  }
  // Returns the current number and then advances, so the first font after a start gets 0.
  int NextFontId() override { return lpDTCon->nFontCounter++; }

  // ---- Batches ----
  void BeginBatch(int sort) override { DTBeginBatch(sort); }
  void RegisterBatchTexture(DDSURFACEDATA* src) override { DTRegisterBatchTexture(src); }
  void EndBatch() override { DTEndBatch(); }
  void BeginFillBatch() override { DTBeginFillBatch(); }
  void EndFillBatch() override { DTEndFillBatch(); }

  // ---- Recovery ----
  bool DeviceLost() const override { return DDCurrentDeviceState() != DDDeviceState::Ok; }

  // Works in stages: release the textures, check that the device can be reset, recreate the back
  // buffer, recreate each listed surface in order, then redraw the font atlases. Returns 0 when
  // the device is not ready yet; a later call can try again.
  int RestoreDevice() override {
    // Walk a copy: recreating mirrored entries adds and removes temporary surfaces.
    std::vector<DDSURFACEDATA*> listed(SurfaceRestoreList.begin(), SurfaceRestoreList.end());
    for (DDSURFACEDATA* sd : listed) {
      // This runs before the state check, so a failed attempt leaves these surfaces without
      // textures. Blt draws nothing from or to them until a later restore succeeds.
      if (sd->lpDT && sd->lpDT->memoryType != DTMEMORYTYPE_SYSTEM) GpuReleaseTexture(*sd);
    }
    int i = 0;
    for (Font* f : FontRegistry) {
      (void)f;
      TraceF("Font i = %d", i++);
    }
    TraceLine("a-");
    DDDeviceState state = DDCurrentDeviceState();
    if (state != DDDeviceState::NotReset && state != DDDeviceState::Ok) {
      TraceLine("復旧失敗…リセット可能な状態ではありません…");
      return 0;
    }
    TraceLine("a");
    DDSimulateDeviceState(DDDeviceState::Ok);
    // The back buffer is not in the restore list, so the loop below would not bring it back.
    GpuCreateBackBuffer(BackBuffer);
    i = 0;
    for (DDSURFACEDATA* sd : listed) {
      // A surface may have left the list since the copy was taken, and its pointer must then not
      // be used.
      if (std::find(SurfaceRestoreList.begin(), SurfaceRestoreList.end(), sd) == SurfaceRestoreList.end()) continue;
      TraceF("i = %d lpSD->szSurfaceType = %s lpSD->szFileName = %s Size = (%d,%d)", i++, sd->szSurfaceType,
             sd->szFileName, sd->nWidth, sd->nHeight);
      bool ok;
      // A surface with a file name gets its picture back from the file. One without is recreated
      // empty, and bLost records that its former contents need drawing again.
      if (!IsEmptyName(sd->szFileName)) {
        ok = CreateSurfaceFromFile(sd, sd->szFileName, sd->lpDT->bKey, ScreenBpp, sd->nDDMemoryType,
                                   sd->lpDT->memoryType, 0, sd->lpDT->lpPaletteMap != nullptr, sd->nMirrorWidth,
                                   sd->nMirrorHeight, 1) == 0;
      } else {
        ok = CreateSurface(sd, sd->nWidth, sd->nHeight, sd->lpDT->bKey, sd->nDDMemoryType, sd->lpDT->memoryType, 0, 1);
        sd->bLost = 1;
      }
      if (!ok) TraceLine("Err");
    }
    // The atlases are drawn pictures without a file, so they can be rendered again only after the
    // loop has recreated their surfaces. The hook may be unset.
    if (DDRebuildFontAtlases) DDRebuildFontAtlases();
    if (!DDWindowed) VideoRestoreWindow();
    TraceLine("Restore Out");
    return 1;
  }

  bool RestoreSurfaces() override {
    TraceLine("D3DではDDRestoreは未対応");
    return true;
  }

  void TraceDialogModeFailure(int on) override {
    if (on) TraceLine("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
  }

  // ---- The surface table and palettes ----
  void AliasSurfaceTable() override { DDLinkSurfaceTableAliases(); }

  int CheckBitmapSize(int*, const char*, int, int) override { return 1; }

  // Reads a 16 x 16 block of single pixels from rows 8 to 23, one for each of the 256 entries: row
  // 9, column 3 sets entry 19. A smaller picture leaves the remaining entries alone.
  void ReadPaletteSwatches(PALETTEENTRY* palette, DDSURFACEDATA* picture) override {
    DTLockGuard lock(picture, true);
    if (!lock.Locked()) {
      TraceLine("DDSetPalette_UnPal Lock Err");
      return;
    }
    for (int row = 8; row < 24 && row < lock.m_lpSD->nHeight; ++row) {
      for (int col = 0; col < 16 && col < lock.m_lpSD->nWidth; ++col) {
        PALETTEENTRY& e = palette[16 * (row - 8) + col];
        DWORD p = ReadPixel(lock.Row(row), col, lock.m_nBytes);
        if (lock.m_nBpp == 16) {
          if (!(p & 0x8000)) continue;  // transparent texels leave their entry
          DWORD argb = PixelToArgb(PixelFormat::ARGB1555, p);
          e.peRed = static_cast<BYTE>(argb >> 16), e.peGreen = static_cast<BYTE>(argb >> 8);
          e.peBlue = static_cast<BYTE>(argb);
        } else if (lock.m_nBpp == 32) {
          if ((p >> 24) == 0) continue;
          e.peRed = static_cast<BYTE>(p >> 16), e.peGreen = static_cast<BYTE>(p >> 8), e.peBlue = static_cast<BYTE>(p);
          // At 32 bits the flags take the pixel's alpha; the 16-bit branch leaves them unchanged.
          e.peFlags = static_cast<BYTE>(p >> 24);
        }
      }
    }
  }

  void TakeColourTable(PALETTEENTRY* palette, const BitmapImage& image) override {
    // Pictures of other depths leave the palette unchanged.
    if (image.bitCount != 8) return;
    for (int i = 0; i < 256; ++i) {
      const BitmapColor& c = image.colorTable[static_cast<size_t>(i)];
      palette[i] = PALETTEENTRY{c.red, c.green, c.blue, 255};
    }
  }

  void SetKeyFromPicture(const RGBTRIPLE& source, DWORD p) override {
    // The colour as the file holds it is kept for the key test of CreateSurfaceFromFile at 16
    // bits.
    lpDTCon->rgbTransmit16Source = source;
    if (ScreenBpp == 16) {
      SetTransmit(source.rgbtRed, source.rgbtGreen, source.rgbtBlue);
      // This must follow SetTransmit, which writes its own value to the same field. The alpha bit
      // is added so that the key matches an opaque pixel.
      lpDTCon->wTransmit_16 = static_cast<WORD>(p | 0x8000);
      TraceF("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", lpDTCon->wTransmit_16);
    } else {
      SetTransmit(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    }
  }

  void SetTransmit(BYTE red, BYTE green, BYTE blue) override {
    DTCON& c = *lpDTCon;
    // RGBTRIPLE stores blue first, so the arguments go in reverse order.
    c.rgbTransmit = RGBTRIPLE{blue, green, red};
    TraceF("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,"
           "lpDTCon->rgbTransmit.rgbtBlue = %d",
           red, green, blue);
    c.dwTransparentColor = 0;
    // The key is held in two forms: transparent black for texels, and this opaque colour for
    // targets that show the key itself. Red 255, green 0, blue 255 gives 0xFFFF00FF.
    c.dwKeyColor = 0xFF000000u | (static_cast<DWORD>(red) << 16) | (green << 8) | blue;
    c.wTransparent16 = 0;
    if (ScreenBpp == 16) {
      c.wTransmit_16 = static_cast<WORD>(ArgbToPixel(PixelFormat::ARGB1555, c.dwKeyColor));
    } else if (ScreenBpp == 32) {
      c.wTransmit_16 = 0;
      DDKeyPixel = c.dwTransparentColor;
    }
  }
};

}  // namespace

// Affects one start only, as StartGl clears the request when it fails.
void DDFailNextDeviceStart() { g_failNextDevice = true; }

// The object is built on the first call, and every later call returns the same one. Its working
// state lies in lpDTCon and the other globals, so it can be started again after Stop.
DDBackEnd& DDOpenGlBackEnd() {
  static GlBackEnd backEnd;
  return backEnd;
}
