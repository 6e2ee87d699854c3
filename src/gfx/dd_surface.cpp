#include "gfx/dd_surface.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/window_requests.h"
#include "gfx/bitmap_file.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/gpu_bridge.h"
#include "platform/messages.h"
#include "runtime/report_log.h"

namespace {

void SetText(char* dest, const char* text) {
  std::memset(dest, 0, MAX_PATH);
  if (text) std::strncpy(dest, text, MAX_PATH - 1);
}

// Mirrored position of a column (or row) within its cell; -1 when it falls outside.
int MirrorIndex(int i, int cell, int size) {
  if (cell <= 0) return i;
  int m = cell * (i / cell + 1) - i % cell - 1;
  return m < size ? m : -1;
}

void RemoveFromRestoreList(DDSURFACEDATA* sd) {
  int number = sd->lpDT ? sd->lpDT->nTextureNumber : -1;
  SurfaceRestoreList.remove_if(
      [&](DDSURFACEDATA* s) { return s == sd || (number > 0 && s->lpDT && s->lpDT->nTextureNumber == number); });
}

void AddToRestoreList(DDSURFACEDATA* sd) {
  if (std::find(SurfaceRestoreList.begin(), SurfaceRestoreList.end(), sd) == SurfaceRestoreList.end())
    SurfaceRestoreList.push_back(sd);
}

void FailTexture(const char* text) {
  WriteReportAndTrace("%s", text);
  if (lpDTCon && !lpDTCon->strTextureFailureMessage.empty()) ShowErrorBox(lpDTCon->strTextureFailureMessage.c_str());
  RequestClose();
}

// The texture pixels of a picture: the key colour becomes transparent black, the rest opaque.
void FillTexturePixels(DTDATA& d, const BitmapImage& image, bool useKey, DWORD keyRgb, std::vector<std::uint8_t>& out) {
  int bytes = PixelFormatBytes(d.format);
  out.assign(static_cast<size_t>(d.descWidth) * d.descHeight * bytes, 0);
  for (int y = 0; y < image.height && y < d.descHeight; ++y) {
    std::uint8_t* row = out.data() + static_cast<size_t>(y) * d.descWidth * bytes;
    for (int x = 0; x < image.width && x < d.descWidth; ++x) {
      DWORD rgb = image.At(x, y);
      DWORD p = useKey && rgb == keyRgb ? 0 : ArgbToPixel(d.format, 0xFF000000u | rgb);
      WritePixel(row, x, bytes, p);
    }
  }
}

bool CopyImageToSoftSurface(DDSURFACEDATA* sd, const BitmapImage& image, int bpp, int mirrorWidth, int mirrorHeight) {
  SoftSurface* s = sd->lpDDS ? sd->lpDDS->lpSurface : nullptr;
  if (!s) return false;
  if (s->width != image.width || s->height != image.height) {
    TraceF("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", sd->szFileName, s->width, s->height, image.width,
           image.height);
    return bpp != 8;  // the 8-bit copy draws nothing and goes on; the others fail
  }
  int bytes = s->bpp / 8;
  bool paletted = image.bitCount <= 8 && !image.indices.empty();
  if (bpp == 8 && !paletted) {
    // Only colour-table pictures have palette indices to copy at 8 bits.
    TraceF("CopyBitmap Err %s %dbit", sd->szFileName, image.bitCount);
    return false;
  }
  // Only keyed surfaces can lose a pixel to the key.
  bool nudge = bpp == 16 && image.bitCount >= 24 && s->hasColorKey;
  const RGBTRIPLE key = lpDDCon ? lpDDCon->rgbTransmit16Source : RGBTRIPLE{};
  DWORD keyRgb = (static_cast<DWORD>(key.rgbtRed) << 16) | (key.rgbtGreen << 8) | key.rgbtBlue;
  for (int y = 0; y < image.height; ++y) {
    int dy = MirrorIndex(y, mirrorHeight, image.height);
    if (dy < 0) break;
    std::uint8_t* row = s->pixels.data() + static_cast<size_t>(dy) * s->pitch;
    for (int x = 0; x < image.width; ++x) {
      int dx = MirrorIndex(x, mirrorWidth, image.width);
      if (dx < 0) break;
      DWORD p;
      if (bpp == 8) {
        p = image.indices[static_cast<size_t>(y) * image.width + x];
      } else {
        DWORD rgb = image.At(x, y);
        if (nudge && rgb == keyRgb) {
          p = DDKeyPixel;
        } else {
          p = DDPackPixel(PixelInfo, static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 255),
                          static_cast<int>(rgb & 255));
          // No visible pixel may turn transparent.
          if (nudge && p == DDKeyPixel) {
            DWORD blue = (p >> PixelInfo.nBlueShift) & PixelInfo.nBlueMax;
            p = blue == static_cast<DWORD>(PixelInfo.nBlueMax) ? p - 1 : p + 1;
          }
        }
      }
      WritePixel(row, dx, bytes, p);
    }
  }
  return true;
}

bool CopyBitmapImage(DDSURFACEDATA* sd, const char* fileName, const BitmapImage& image, int bpp, int paletteMap,
                     int mirrorWidth, int mirrorHeight) {
  if (!CopyImageToSoftSurface(sd, image, bpp, mirrorWidth, mirrorHeight)) return false;
  sd->nWidth = sd->nAllocWidth = image.width;
  sd->nHeight = sd->nAllocHeight = image.height;
  sd->nMirrorWidth = mirrorWidth;
  sd->nMirrorHeight = mirrorHeight;
  if (fileName != sd->szFileName) SetText(sd->szFileName, fileName);
  if (paletteMap && bpp != 8) return DDBuildPaletteMap(sd) != 0;
  if (sd->lpDDS) {
    delete[] sd->lpDDS->lpPaletteMap;
    sd->lpDDS->lpPaletteMap = nullptr;
  }
  return true;
}

}  // namespace

PixelFormat DDSurfaceFormat(const DDSURFACEDATA* sd) {
  if (sd && sd->lpDT) return sd->lpDT->format;
  switch (ScreenBpp) {
    case 8: return PixelFormat::Index8;
    case 16: return PixelFormat::RGB565;
    default: return PixelFormat::XRGB8888;
  }
}

void ClearSurfaceData(DDSURFACEDATA* sd) {
  if (sd) *sd = DDSURFACEDATA{};
}

void DDAttachBackEndRecord(DDSURFACEDATA* sd) {
  if (DDUseD3D) {
    if (!sd->lpDT) sd->lpDT = new DTDATA;
  } else if (!sd->lpDDS) {
    sd->lpDDS = new DDSHOLDER;
  }
}

void DDAdjustTextureSize(int& width, int& height) {
  if (!lpDTCon) return;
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
  if (lpDTCon->bSquareOnly) width = height = std::max(width, height);
}

bool DDCheckTextureSize(int width, int height) {
  if (!lpDTCon) return true;
  bool ok = true;
  if (lpDTCon->nMaxTextureWidth > 0 && width > lpDTCon->nMaxTextureWidth) {
    WriteReportAndTrace("このビデオカードでは横幅%dを超える画像はサポートされていません！", lpDTCon->nMaxTextureWidth);
    ok = false;
  }
  if (lpDTCon->nMaxTextureHeight > 0 && height > lpDTCon->nMaxTextureHeight) {
    WriteReportAndTrace("このビデオカードでは縦幅%dを超える画像はサポートされていません！", lpDTCon->nMaxTextureHeight);
    ok = false;
  }
  return ok;
}

bool DDCreateSurface(DDSURFACEDATA* sd, int width, int height, int key, int ddMemoryType, int dtMemoryType,
                     int noTexture, int restoring) {
  if (!sd) return false;
  DDAttachBackEndRecord(sd);
  if (!lpDTCon) {
    if (!sd->lpDDS) return false;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
      WriteReportAndTrace("CreateSurface System Err");
      return false;
    }
    delete sd->lpDDS->lpSurface;
    auto* s = new SoftSurface;
    s->width = width, s->height = height, s->bpp = ScreenBpp;
    s->pitch = width * (ScreenBpp / 8);
    s->pixels.assign(static_cast<size_t>(s->pitch) * height, 0);
    s->memoryType = ddMemoryType;
    if (key == 1) {
      s->hasColorKey = true;
      s->colorKey = DDKeyPixel;
    }
    sd->lpDDS->lpSurface = s;
    sd->nWidth = sd->nAllocWidth = width;
    sd->nHeight = sd->nAllocHeight = height;
    sd->nDDMemoryType = ddMemoryType;
    DDFillRect(sd, 0, 0, width, height, 0);
    return true;
  }

  DTDATA& d = *sd->lpDT;
  if (!restoring) {
    SetText(sd->szSurfaceType, "OffScreen");
    SetText(sd->szFileName, "E");
    d.memoryType = static_cast<DTMEMORYTYPE>(dtMemoryType);
    d.bKey = key == 1;
    d.texture = 0;
    d.systemPixels.clear();
    if (!noTexture) d.nTextureNumber = lpDTCon->nTextureCounter++;
  }
  if (noTexture) {
    sd->nWidth = sd->nAllocWidth = width;
    sd->nHeight = sd->nAllocHeight = height;
    sd->nDDMemoryType = ddMemoryType;
    return true;
  }
  int aw = width, ah = height;
  DDAdjustTextureSize(aw, ah);
  if (!DDCheckTextureSize(aw, ah)) WriteReportAndTrace("上記の理由でテクスチャの描画が失敗する可能性があります。(空)");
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
    d.bRenderTarget = 0;
    d.systemPixels.assign(static_cast<size_t>(aw) * ah * PixelFormatBytes(d.format), 0);
  }
  sd->nWidth = width, sd->nHeight = height;
  sd->nAllocWidth = aw, sd->nAllocHeight = ah;
  sd->nDDMemoryType = ddMemoryType;
  if (d.bRenderTarget) GpuClear(*sd, 0, 0, aw, ah, lpDTCon->dwKeyColor);
  if (!restoring) AddToRestoreList(sd);
  return true;
}

bool DDCreateSurfaceInVector(std::vector<DDSURFACEDATA>& surfaces, std::vector<DDSURFACEFILE>& files, int width,
                             int height, int key, int ddMemoryType, int dtMemoryType, int noTexture) {
  // The restore list holds addresses: growing the vector must not move listed surfaces.
  std::vector<DDSURFACEDATA*> listed;
  for (auto& s : surfaces) {
    auto it = std::find(SurfaceRestoreList.begin(), SurfaceRestoreList.end(), &s);
    if (it != SurfaceRestoreList.end()) listed.push_back(&s);
  }
  DDSURFACEDATA* oldData = surfaces.data();
  surfaces.emplace_back();
  if (surfaces.data() != oldData) {
    for (DDSURFACEDATA* old : listed) {
      size_t index = static_cast<size_t>(old - oldData);
      std::replace(SurfaceRestoreList.begin(), SurfaceRestoreList.end(), old, &surfaces[index]);
    }
  }
  DDSURFACEFILE f;
  f.bKey = key, f.nDDMemoryType = ddMemoryType, f.nDTMemoryType = dtMemoryType, f.bAlias = noTexture;
  f.nEmptyWidth = width, f.nEmptyHeight = height;
  files.push_back(f);
  return DDCreateSurface(&surfaces.back(), width, height, key, ddMemoryType, dtMemoryType, noTexture, 0);
}

bool DDCreateSurfaceInList(std::list<DDSURFACEDATA>& surfaces, std::list<DDSURFACEFILE>& files, int width, int height,
                           int key, int ddMemoryType, int dtMemoryType, int noTexture) {
  surfaces.emplace_back();
  DDSURFACEFILE f;
  f.bKey = key, f.nDDMemoryType = ddMemoryType, f.nDTMemoryType = dtMemoryType, f.bAlias = noTexture;
  f.nEmptyWidth = width, f.nEmptyHeight = height;
  files.push_back(f);
  return DDCreateSurface(&surfaces.back(), width, height, key, ddMemoryType, dtMemoryType, noTexture, 0);
}

int DDRemoveSurfaceFromList(std::list<DDSURFACEDATA>& surfaces, std::list<DDSURFACEFILE>& files, DDSURFACEDATA* sd) {
  auto fit = files.begin();
  for (auto it = surfaces.begin(); it != surfaces.end(); ++it) {
    if (&*it == sd) {
      DDReleaseSurface(sd);
      surfaces.erase(it);
      if (fit != files.end()) files.erase(fit);
      return 1;
    }
    if (fit != files.end()) ++fit;
  }
  return 0;
}

bool DDCheckSurfaceResult(int code) {
  // Every non-zero code fails: a mirror or texture failure must not pass as a loaded entry.
  switch (code) {
    case 0: return true;
    case DDRESULT_CREATESURFACE_ERR: TraceLine("CREATESURFACE_ERR"); return false;
    case DDRESULT_LOADIMAGE_ERR: TraceLine("LOADIMAGE_ERR"); return false;
    case DDRESULT_SETCOLORKEY_ERR: TraceLine("SETCOLORKEY_ERR"); return false;
    default: TraceF("DDCheckSurfaceResult %d", code); return false;
  }
}

int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const char* fileName, int key, int bpp, int ddMemoryType,
                            int dtMemoryType, int alias, int paletteMap, int mirrorWidth, int mirrorHeight,
                            int restoring) {
  if (!sd) return DDRESULT_CREATESURFACE_ERR;
  std::string name = fileName ? fileName : "";
  BitmapImage image;
  if (!lpDTCon) {
    if (!LoadBitmapFileOk(name, image)) {
      TraceLine(name.c_str());
      return DDRESULT_LOADIMAGE_ERR;
    }
    if (!DDCreateSurface(sd, image.width, image.height, key, ddMemoryType, 0, 0, 0)) return DDRESULT_CREATESURFACE_ERR;
    SetText(sd->szFileName, name.c_str());
    if (!CopyBitmapImage(sd, sd->szFileName, image, bpp, paletteMap, mirrorWidth, mirrorHeight))
      return DDRESULT_LOADIMAGE_ERR;
    sd->nDDMemoryType = ddMemoryType;
    sd->lpDDS->lpSurface->memoryType = ddMemoryType;
    return DDRESULT_OK;
  }

  DDAttachBackEndRecord(sd);
  DTDATA& d = *sd->lpDT;
  if (!restoring) {
    SetText(sd->szSurfaceType, "OffScreenFromFile");
    SetText(sd->szFileName, name.c_str());
    d.memoryType = static_cast<DTMEMORYTYPE>(dtMemoryType);
    d.bKey = key == 1;
    d.texture = 0;
    d.systemPixels.clear();
    if (!alias) d.nTextureNumber = lpDTCon->nTextureCounter++;
  }
  if (!LoadBitmapFileOk(name, image)) {
    if (!name.empty()) WriteReportAndTrace("LoadImage Err %s", name.c_str());
    return DDRESULT_LOADIMAGE_ERR;
  }
  if (alias) {
    sd->nWidth = sd->nAllocWidth = image.width;
    sd->nHeight = sd->nAllocHeight = image.height;
  } else {
    int aw = image.width, ah = image.height;
    DDAdjustTextureSize(aw, ah);
    if (!DDCheckTextureSize(aw, ah))
      WriteReportAndTrace("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", name.c_str());
    const RGBTRIPLE& k = ScreenBpp == 16 ? lpDTCon->rgbTransmit16Source : lpDTCon->rgbTransmit;
    DWORD keyRgb = (static_cast<DWORD>(k.rgbtRed) << 16) | (k.rgbtGreen << 8) | k.rgbtBlue;
    if (d.memoryType == DTMEMORYTYPE_VIDEO_NORT) {
      TraceLine(
          "DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成し"
          "ます。");
      d.memoryType = DTMEMORYTYPE_VIDEO_RT;
    }
    d.format = lpDTCon->textureFormat;
    d.descWidth = aw, d.descHeight = ah;
    std::vector<std::uint8_t> pixels;
    if (d.memoryType == DTMEMORYTYPE_VIDEO_RT) {
      d.bRenderTarget = 0;
      if (!GpuCreateTexture(*sd, false)) {
        WriteReportAndTrace("テクスチャの作成に失敗。(%s)", name.c_str());
        return DDRESULT_TEXTURE_ERR;
      }
      FillTexturePixels(d, image, d.bKey != 0, keyRgb, pixels);
      GpuUpload(*sd, pixels);
    } else if (!restoring || d.systemPixels.empty()) {
      d.bRenderTarget = 0;
      FillTexturePixels(d, image, d.bKey != 0, keyRgb, d.systemPixels);
    }
    sd->nWidth = image.width, sd->nHeight = image.height;
    sd->nAllocWidth = aw, sd->nAllocHeight = ah;
    if (mirrorWidth || mirrorHeight) {
      DDSURFACEDATA temp;
      int r = DDCreateSurfaceFromFile(&temp, name.c_str(), key, bpp, ddMemoryType, dtMemoryType, 0, 0, 0, 0, 0);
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
  delete[] d.lpPaletteMap;
  d.lpPaletteMap = nullptr;
  if (paletteMap && bpp != 8 && !alias) DDBuildPaletteMap(sd);
  return DDRESULT_OK;
}

bool CopyBitmap(DDSURFACEDATA* sd, const char* fileName, int bpp, int paletteMap, int mirrorWidth, int mirrorHeight) {
  if (!sd || lpDTCon) return false;
  BitmapImage image;
  if (!LoadBitmapFileOk(fileName ? fileName : "", image)) return false;
  return CopyBitmapImage(sd, fileName, image, bpp, paletteMap, mirrorWidth, mirrorHeight);
}

bool CreateMirror(DDSURFACEDATA* sd, DDSURFACEDATA* source, int mirrorWidth, int mirrorHeight) {
  if (!lpDTCon || mirrorWidth <= 0 || mirrorHeight != 0) return true;
  if (!sd || !source) return false;
  DDFillRectColor(sd, 0, 0, sd->nWidth, sd->nHeight, 0);
  {
    // The cells are copied mirrored; every pixel is written, transparent ones included.
    DTLockGuard dst(sd);
    DTLockGuard src(source, true);
    if (!dst.Locked() || !src.Locked()) return false;
    int cells = source->nWidth / mirrorWidth;
    for (int y = 0; y < source->nHeight && y < sd->nHeight; ++y) {
      for (int c = 0; c < cells; ++c) {
        for (int k = 0; k < mirrorWidth; ++k) {
          int sx = c * mirrorWidth + mirrorWidth - 1 - k;
          int dx = c * mirrorWidth + k;
          if (dx >= sd->nWidth) break;
          WritePixel(dst.Row(y), dx, dst.m_nBytes, ReadPixel(src.Row(y), sx, src.m_nBytes));
        }
      }
    }
  }
  return true;
}

bool DDReloadBitmap(DDSURFACEDATA* sd, int bpp) {
  if (lpDTCon) return true;
  if (!sd || !sd->lpDDS) return false;
  bool hadMap = sd->lpDDS->lpPaletteMap != nullptr;
  std::string name = sd->szFileName;
  return CopyBitmap(sd, name.c_str(), bpp, hadMap, sd->nMirrorWidth, sd->nMirrorHeight);
}

void FreeSurfaceData(DDSURFACEDATA* sd) {
  if (!sd) return;
  if (sd->lpDT) {
    if (!sd->lpAlias) {
      GpuReleaseTexture(*sd);
      RemoveFromRestoreList(sd);
      delete[] sd->lpDT->lpPaletteMap;
    }
    delete sd->lpDT;
    sd->lpDT = nullptr;
  }
  if (sd->lpDDS) {
    delete sd->lpDDS->lpSurface;
    delete[] sd->lpDDS->lpPaletteMap;
    delete sd->lpDDS;
    sd->lpDDS = nullptr;
  }
}

void DDReleaseSurface(DDSURFACEDATA* sd) { FreeSurfaceData(sd); }

void DDReleaseSurfaceVector(std::vector<DDSURFACEDATA>& surfaces) {
  for (auto& s : surfaces) DDReleaseSurface(&s);
}

void DDReleaseSurfaceList(std::list<DDSURFACEDATA>& surfaces) {
  for (auto& s : surfaces) DDReleaseSurface(&s);
}

BYTE* DDPaletteMapOf(DDSURFACEDATA* sd) {
  if (!sd) return nullptr;
  if (sd->lpDT) return sd->lpDT->lpPaletteMap;
  return sd->lpDDS ? sd->lpDDS->lpPaletteMap : nullptr;
}

int DDBuildPaletteMap(DDSURFACEDATA* sd) {
  DTLockGuard lock(sd, true);
  if (!lock.Locked()) {
    ReportOutOfMemory();
    return 0;
  }
  int height = lock.m_lpSD->nAllocHeight;
  // Colours that match no palette entry map to 0, so the map never holds stray values.
  BYTE* map = new BYTE[static_cast<size_t>(height) * lock.m_nPitch]();
  bool d3d = lpDTCon != nullptr;
  bool keyed16 = d3d && lock.m_nBpp == 16 && sd->lpDT && sd->lpDT->bKey;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < lock.m_nPitch && x < lock.m_lpSD->nAllocWidth; ++x) {
      DWORD p = ReadPixel(lock.Row(y), x, lock.m_nBytes);
      int found = 0;
      if (keyed16 && p == 0) {
        found = 0;
      } else if (lock.m_nBpp == 16 && !d3d) {
        for (int i = 0; i < 256; ++i)
          if (DDPalToRGB16(BasePalette[i]) == p) {
            found = i;
            break;
          }
      } else {
        DWORD argb = PixelToArgb(lock.m_format, p);
        for (int i = 0; i < 256; ++i) {
          const PALETTEENTRY& e = BasePalette[i];
          if (e.peRed == ((argb >> 16) & 255) && e.peGreen == ((argb >> 8) & 255) && e.peBlue == (argb & 255)) {
            found = i;
            break;
          }
        }
      }
      map[static_cast<size_t>(y) * lock.m_nPitch + x] = static_cast<BYTE>(found);
    }
  }
  BYTE*& slot = sd->lpDT ? sd->lpDT->lpPaletteMap : sd->lpDDS->lpPaletteMap;
  delete[] slot;
  slot = map;
  return 1;
}

bool DDLock(DDSURFACEDATA* sd, DDSURFACEDESC* desc, void** bits, int bpp) {
  if (lpDTCon) {
    TraceLine("D3DではDDLockは未対応");
    return false;
  }
  if (!sd || !sd->lpDDS || !sd->lpDDS->lpSurface) return false;
  SoftSurface* s = sd->lpDDS->lpSurface;
  if (desc) {
    desc->dwWidth = s->width;
    desc->dwHeight = s->height;
    desc->lPitch = s->pitch;
    desc->lpSurface = s->pixels.data();
  }
  if (bits && (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) *bits = s->pixels.data();
  return true;
}

void DDUnlock(DDSURFACEDATA*) {}

DTLockGuard::DTLockGuard(DDSURFACEDATA* sd, bool readOnly) : m_readOnly(readOnly) {
  if (!sd) return;
  if (lpDTCon) {
    if (sd->lpAlias) sd = sd->lpAlias;
    DDRedirectBackBuffer(sd);
    m_lpSD = sd;
    if (!sd->lpDT) return;
    DTDATA& d = *sd->lpDT;
    m_nBytes = PixelFormatBytes(d.format);
    m_nBpp = m_nBytes * 8;
    m_format = d.format;
    m_nPitch = d.descWidth;
    if (d.memoryType == DTMEMORYTYPE_SYSTEM && !d.systemPixels.empty()) {
      m_pBits = d.systemPixels.data();
      return;
    }
    if (!d.texture) {
      TraceLine("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
      return;
    }
    GpuDownload(*sd, m_buffer);
    m_pBits = m_buffer.data();
    m_device = true;
    return;
  }
  m_lpSD = sd;
  if (!sd->lpDDS || !sd->lpDDS->lpSurface) return;
  SoftSurface* s = sd->lpDDS->lpSurface;
  m_nBpp = s->bpp;
  m_nBytes = s->bpp / 8;
  m_format = DDSurfaceFormat(sd);
  m_nPitch = s->pitch / m_nBytes;
  m_pBits = s->pixels.data();
}

DTLockGuard::~DTLockGuard() {
  if (m_device && !m_readOnly && m_lpSD) GpuUpload(*m_lpSD, m_buffer);
}
