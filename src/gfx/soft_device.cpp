// The software back end: surfaces in memory at 8, 16 or 32 bits with a source colour key, the
// display palette at 8 bits, blits, fills and the present through the window's streaming
// texture.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/bitmap_file.h"
#include "gfx/dd_backend.h"
#include "gfx/dd_device.h"
#include "gfx/dd_recovery.h"
#include "gfx/gpu_bridge.h"
#include "platform/clock.h"
#include "platform/video_output.h"
#include "runtime/frame_timing.h"
#include "runtime/report_log.h"

namespace {

// The software primary surface has no alpha channel.
const DDPIXELINFO kSoft565{11, 5, 0, 0, 31, 63, 31, 0};
// Red in bits 16 to 23, green in 8 to 15, blue in 0 to 7: the layout ConvertFrame copies to the
// window unchanged.
const DDPIXELINFO kSoft888{16, 8, 0, 0, 255, 255, 255, 0};

// Null when the record, its lpDDS or the pixels are absent, so callers need a single test before
// they touch the surface.
SoftSurface* Soft(const DDSURFACEDATA* sd) { return sd && sd->lpDDS ? sd->lpDDS->lpSurface : nullptr; }

// A lone "E" counts as no name too; RestoreSurfaces then marks the surface instead of loading a
// file.
bool IsEmptyName(const char* n) { return !n[0] || (n[0] == 'E' && n[1] == 0); }

// An injected loss: the surface marked lost, video-memory pixels scrambled.
void Lose(DDSURFACEDATA& sd) {
  SoftSurface* s = Soft(&sd);
  if (!s) return;
  s->lost = true;
  // RestoreSurfaces reads the same memoryType: what is scrambled here is what it reloads or marks,
  // and other types keep their pixels in both places.
  if (s->memoryType == 0) std::fill(s->pixels.begin(), s->pixels.end(), static_cast<std::uint8_t>(0xA5));
}

// ---- Row work ------------------------------------------------------------------------------

// Thirty-two bytes of pixels as one vector value of the compiler's (two halves where the
// processor has only sixteen-byte registers).
template <typename T>
struct PixelVector;
// Thirty-two lanes at 8 bits; the two types below have sixteen and eight, and kLanes follows from
// the sizes.
template <>
struct PixelVector<std::uint8_t> {
  typedef std::uint8_t Type __attribute__((vector_size(32)));
};
template <>
struct PixelVector<std::uint16_t> {
  typedef std::uint16_t Type __attribute__((vector_size(32)));
};
template <>
struct PixelVector<std::uint32_t> {
  typedef std::uint32_t Type __attribute__((vector_size(32)));
};

// Keyed rows between two surfaces: every source pixel but the key replaces the destination's.
// A vector at a time the choice is one select (compare and blend, no branch per pixel); the
// rest of a row goes pixel by pixel.
template <typename T>
inline __attribute__((always_inline)) void KeyedRowsOf(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s,
                                                       int sx, int sy) {
  using V = typename PixelVector<T>::Type;
  constexpr int kLanes = sizeof(V) / sizeof(T);
  const T key = static_cast<T>(s->colorKey);
  // Adding a scalar to a zero vector puts the key into every lane.
  const V keys = V{} + key;
  for (int j = 0; j < h; ++j) {
    // The pitch counts bytes and x counts pixels, so x is added after the cast to the pixel type.
    T* dr = reinterpret_cast<T*>(d->pixels.data() + static_cast<size_t>(y + j) * d->pitch) + x;
    const T* sr = reinterpret_cast<const T*>(s->pixels.data() + static_cast<size_t>(sy + j) * s->pitch) + sx;
    int i = 0;
    // With w = 70 at 8 bits, two vectors cover columns 0 to 63 and the loop below does the last
    // six.
    for (; i + kLanes <= w; i += kLanes) {
      V sv, dv;
      // Copied through memcpy because a row may start at any pixel, so its address need not be a
      // multiple of 32.
      std::memcpy(&sv, sr + i, sizeof sv);
      std::memcpy(&dv, dr + i, sizeof dv);
      // The comparison gives a mask per lane. Keyed lanes take the destination's own value, and
      // the whole vector is stored again, so source and destination must not overlap; SoftCopy
      // sends copies within one surface to CopyRows instead.
      dv = sv != keys ? sv : dv;
      std::memcpy(dr + i, &dv, sizeof dv);
    }
    for (; i < w; ++i) dr[i] = sr[i] != key ? sr[i] : dr[i];
  }
}

// Built for the wider vector registers too where the processor has them.
#if defined(__x86_64__)
#define VELMAROTH_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELMAROTH_VECTOR_CLONES
#endif
// These three plain functions exist to carry the clone attribute; the row code is inlined into
// each and so gets built for each processor variant.
VELMAROTH_VECTOR_CLONES void KeyedRows8(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy) {
  KeyedRowsOf<std::uint8_t>(d, x, y, w, h, s, sx, sy);
}
VELMAROTH_VECTOR_CLONES void KeyedRows16(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy) {
  KeyedRowsOf<std::uint16_t>(d, x, y, w, h, s, sx, sy);
}
VELMAROTH_VECTOR_CLONES void KeyedRows32(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy) {
  KeyedRowsOf<std::uint32_t>(d, x, y, w, h, s, sx, sy);
}

// Same-size copy between software surfaces after clipping. Within one surface the rows may
// overlap: a keyed copy then goes pixel by pixel, each read after the writes before it.
template <typename T>
void CopyRows(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy, bool keyed) {
  T key = static_cast<T>(s->colorKey);
  for (int j = 0; j < h; ++j) {
    T* dr = reinterpret_cast<T*>(d->pixels.data() + static_cast<size_t>(y + j) * d->pitch) + x;
    const T* sr = reinterpret_cast<const T*>(s->pixels.data() + static_cast<size_t>(sy + j) * s->pitch) + sx;
    if (!keyed) {
      // memmove and not memcpy, since source and destination runs of one row can overlap when a
      // surface is copied onto itself.
      std::memmove(dr, sr, static_cast<size_t>(w) * sizeof(T));
    } else {
      for (int i = 0; i < w; ++i)
        if (sr[i] != key) dr[i] = sr[i];
    }
  }
}

// Expects a rectangle already clipped to both surfaces and two surfaces of equal depth, as BltFast
// arranges; the pixel type is taken from the destination alone and nothing is checked again here.
void SoftCopy(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy, bool keyed) {
  if (keyed && d != s) {
    switch (d->bpp) {
      case 8: KeyedRows8(d, x, y, w, h, s, sx, sy); break;
      case 16: KeyedRows16(d, x, y, w, h, s, sx, sy); break;
      default: KeyedRows32(d, x, y, w, h, s, sx, sy); break;
    }
    return;
  }
  switch (d->bpp) {
    case 8: CopyRows<std::uint8_t>(d, x, y, w, h, s, sx, sy, keyed); break;
    case 16: CopyRows<std::uint16_t>(d, x, y, w, h, s, sx, sy, keyed); break;
    default: CopyRows<std::uint32_t>(d, x, y, w, h, s, sx, sy, keyed); break;
  }
}

// Stretched (or mirrored) copy between software surfaces of one depth: destination pixels
// inside the destination whose nearest source pixel lies inside the source. The source
// column moves monotonically with the destination column, so the drawn columns are one run.
template <typename T>
void StretchRows(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy, int sw, int sh,
                 bool keyed) {
  // Only the destination rectangle is clipped here; the source is tested column by column and row
  // by row below. With x = -10, w = 100 and a wide enough surface, columns 0 to 89 remain.
  int x0 = std::max(0, x), x1 = std::min(d->width, x + w);
  int y0 = std::max(0, y), y1 = std::min(d->height, y + h);
  if (x1 <= x0 || y1 <= y0) return;
  // Keeps its capacity from call to call, so a stretch seldom allocates. Every entry in use is
  // written again below before it is read.
  thread_local std::vector<int> columns;
  columns.resize(static_cast<size_t>(x1 - x0));
  int first = -1, last = -1;
  for (int i = x0; i < x1; ++i) {
    // The offset counts from the unclipped left edge: at x = -10 the first visible column asks for
    // offset 10, so clipping does not shift or rescale the picture.
    int c = DDStretchColumn(sx, i - x, sw, w);
    columns[static_cast<size_t>(i - x0)] = c;
    if (c >= 0 && c < s->width) {
      if (first < 0) first = i - x0;
      last = i - x0;
    }
  }
  // No destination column meets the source, so there is nothing to draw in any row.
  if (first < 0) return;
  const int* col = columns.data();
  const T key = static_cast<T>(s->colorKey);
  for (int j = y0; j < y1; ++j) {
    int row = DDStretchColumn(sy, j - y, sh, h);
    if (row < 0 || row >= s->height) continue;
    const T* sr = reinterpret_cast<const T*>(s->pixels.data() + static_cast<size_t>(row) * s->pitch);
    // Starts at x0, as columns, first and last do, so one index i serves both the table and the
    // destination row.
    T* dr = reinterpret_cast<T*>(d->pixels.data() + static_cast<size_t>(j) * d->pitch) + x0;
    if (keyed) {
      for (int i = first; i <= last; ++i) {
        T p = sr[col[i]];
        dr[i] = p != key ? p : dr[i];
      }
    } else {
      for (int i = first; i <= last; ++i) dr[i] = sr[col[i]];
    }
  }
}

void SoftStretch(SoftSurface* d, int x, int y, int w, int h, SoftSurface* s, int sx, int sy, int sw, int sh,
                 bool keyed) {
  switch (d->bpp) {
    case 8: StretchRows<std::uint8_t>(d, x, y, w, h, s, sx, sy, sw, sh, keyed); break;
    case 16: StretchRows<std::uint16_t>(d, x, y, w, h, s, sx, sy, sw, sh, keyed); break;
    default: StretchRows<std::uint32_t>(d, x, y, w, h, s, sx, sy, sw, sh, keyed); break;
  }
}

// The frame's pixels as 0x00RRGGBB, converted row by row while they are copied into the
// window's streaming texture: 8 bits through the display palette, 16 bits widened from R5G6B5
// (v * 255 / max, as everywhere in the layer), 32 bits as they are.
struct FrameSource {
  // Passed to ConvertFrame as an untyped context pointer. PresentPixels keeps the object on its
  // stack, so it is valid only while that function runs.
  const SoftSurface* surface;
  // Filled at 8 bits only; ConvertFrame does not read it at other depths.
  std::uint32_t lut8[256];
};

// R5G6B5 pixels widened to 0x00RRGGBB eight at a time: v * 255 / max, exact for every value
// (x * 1053 >> 7 for 5 bits, x * 4145 >> 10 for 6 bits).
typedef std::uint16_t Pixels16x8 __attribute__((vector_size(16)));
typedef std::uint32_t Pixels32x8 __attribute__((vector_size(32)));

// The multiplication comes before the shift: 16 of 31 gives 16848 >> 7 = 131, the same as 16 * 255
// / 31, and 31 gives 32643 >> 7 = 255.
inline std::uint32_t Rgb565ToXrgb(std::uint32_t p) {
  return ((((p >> 11) & 31) * 1053 >> 7) << 16) | ((((p >> 5) & 63) * 4145 >> 10) << 8) | ((p & 31) * 1053 >> 7);
}

VELMAROTH_VECTOR_CLONES void Rgb565Row(const std::uint16_t* in, std::uint32_t* out, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    Pixels16x8 narrow;
    std::memcpy(&narrow, in + x, sizeof narrow);
    // Widened to 32 bits before the multiplications, because 63 * 4145 = 261135 does not fit in 16
    // bits.
    const Pixels32x8 p = __builtin_convertvector(narrow, Pixels32x8);
    const Pixels32x8 r = ((p >> 11) & 31) * 1053 >> 7;
    const Pixels32x8 g = ((p >> 5) & 63) * 4145 >> 10;
    const Pixels32x8 b = (p & 31) * 1053 >> 7;
    const Pixels32x8 wide = (r << 16) | (g << 8) | b;
    std::memcpy(out + x, &wide, sizeof wide);
  }
  // The last n % 8 pixels use the same formula one at a time, so the right edge shows no seam.
  for (; x < n; ++x) out[x] = Rgb565ToXrgb(in[x]);
}

void ConvertFrame(void* context, std::uint32_t* out, int outPitch) {
  const FrameSource& f = *static_cast<const FrameSource*>(context);
  const SoftSurface* s = f.surface;
  for (int y = 0; y < s->height; ++y) {
    const std::uint8_t* row = s->pixels.data() + static_cast<size_t>(y) * s->pitch;
    // outPitch counts 32-bit pixels, whereas the surface's own pitch counts bytes.
    std::uint32_t* o = out + static_cast<size_t>(y) * outPitch;
    if (s->bpp == 8) {
      for (int x = 0; x < s->width; ++x) o[x] = f.lut8[row[x]];
    } else if (s->bpp == 16) {
      Rgb565Row(reinterpret_cast<const std::uint16_t*>(row), o, s->width);
    } else {
      // The texture has no alpha channel: the top byte is not looked at.
      std::memcpy(o, row, static_cast<size_t>(s->width) * 4);
    }
  }
}

// One pass from the back buffer into the window's texture (no copy onto the primary surface:
// flip and copy show the same picture, and the back buffer keeps its frame either way).
void PresentPixels() {
  DDMaybeWriteFramePng();
  SoftSurface* b = Soft(&BackBuffer);
  if (!b) return;
  FrameSource source;
  source.surface = b;
  if (b->bpp == 8) {
    // The table is rebuilt at each present, so a changed palette entry shows with the next frame
    // without touching any surface. Without a palette every index becomes black.
    for (int i = 0; i < 256; ++i) {
      const PALETTEENTRY& e = lpDDPalette ? lpDDPalette->entries[i] : PALETTEENTRY{};
      source.lut8[i] = (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
    }
  }
  VideoPresentSoftware(b->width, b->height, ConvertFrame, &source);
}

// ---- Surfaces ------------------------------------------------------------------------------

// Mirrored position of a column (or row) within its cell; -1 when it falls outside.
int MirrorIndex(int i, int cell, int size) {
  // A cell size of 0 or less means no mirroring. Otherwise the order within each cell is reversed:
  // with cells of 32, column 5 goes to 26 and column 40 to 55. In a picture 50 wide, 55 falls
  // outside and gives -1.
  if (cell <= 0) return i;
  int m = cell * (i / cell + 1) - i % cell - 1;
  return m < size ? m : -1;
}

// Used for the primary, back and work surfaces. It clears the whole record first, whereas
// CreateSurface goes on with the record it is given.
bool MakeSoftSurface(DDSURFACEDATA& sd, int w, int h, int memoryType) {
  ClearSurfaceData(&sd);
  DDAttachBackEndRecord(&sd);
  auto* s = new SoftSurface;
  s->width = w, s->height = h, s->bpp = ScreenBpp;
  // Rows have no padding: 640 pixels at 16 bits make a pitch of 1280 bytes.
  s->pitch = w * (ScreenBpp / 8);
  s->pixels.assign(static_cast<size_t>(s->pitch) * h, 0);
  s->memoryType = memoryType;
  sd.lpDDS->lpSurface = s;
  sd.nWidth = sd.nAllocWidth = w;
  sd.nHeight = sd.nAllocHeight = h;
  sd.nDDMemoryType = memoryType;
  return true;
}

// Writes a decoded picture into pixels that already exist and never resizes them. False tells
// CopyBitmapImage to leave the record's size, name and mirror fields alone.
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
  // Packed as red, green, blue from the top, the order in which image.At's result is taken apart
  // below, so the two compare directly.
  DWORD keyRgb = (static_cast<DWORD>(key.rgbtRed) << 16) | (key.rgbtGreen << 8) | key.rgbtBlue;
  for (int y = 0; y < image.height; ++y) {
    int dy = MirrorIndex(y, mirrorHeight, image.height);
    if (dy < 0) break;
    std::uint8_t* row = s->pixels.data() + static_cast<size_t>(dy) * s->pitch;
    for (int x = 0; x < image.width; ++x) {
      int dx = MirrorIndex(x, mirrorWidth, image.width);
      // A partial last cell starts with its farthest position, so it fails at its first column and
      // ends the row: 50 columns in cells of 32 draw just the first 32.
      if (dx < 0) break;
      DWORD p;
      if (bpp == 8) {
        p = image.indices[static_cast<size_t>(y) * image.width + x];
      } else {
        DWORD rgb = image.At(x, y);
        if (nudge && rgb == keyRgb) {
          // Compared at full 24-bit precision, so only the exact source colour becomes
          // transparent, not its near neighbours.
          p = DDKeyPixel;
        } else {
          p = DDPackPixel(PixelInfo, static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 255),
                          static_cast<int>(rgb & 255));
          // No visible pixel may turn transparent.
          if (nudge && p == DDKeyPixel) {
            DWORD blue = (p >> PixelInfo.nBlueShift) & PixelInfo.nBlueMax;
            // Changes blue by one step and keeps it in its own field. A key of 0xF81F in R5G6B5
            // has blue at 31, where adding 1 would carry into green, so the pixel becomes 0xF81E;
            // a key of 0 gives 1.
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
  // ReloadBitmap passes these two back in, so a reloaded picture is mirrored the same way.
  sd->nMirrorWidth = mirrorWidth;
  sd->nMirrorHeight = mirrorHeight;
  // CreateSurfaceFromFile passes the record's own name field, which would otherwise be copied onto
  // itself.
  if (fileName != sd->szFileName) DDSetNameField(sd->szFileName, fileName);
  if (paletteMap && bpp != 8) return DDBuildPaletteMap(sd) != 0;
  // Reached when no map is wanted or the depth is 8 bits. An older map belongs to the former
  // picture, so it is freed and cleared.
  if (sd->lpDDS) {
    delete[] sd->lpDDS->lpPaletteMap;
    sd->lpDDS->lpPaletteMap = nullptr;
  }
  return true;
}

// Result names of the software start, as the start reports them.
bool CheckStartResult(int code) {
  // Codes without a name, 0 among them, count as success. StartSoftware itself returns 0, 1 or 3.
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
  // Tested before the window output is opened, so a refused depth leaves nothing to close.
  // CheckStartResult reports 3 as SETDISPLAYMODE_ERR.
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
    // A provisional yellow ramp until TakeColourTable or RestoreSurfaces sets real entries.
    e.peRed = static_cast<BYTE>(i), e.peGreen = static_cast<BYTE>(i), e.peBlue = 0, e.peFlags = PC_RESERVED;
    if (!DDWindowed && i == 0) e.peGreen = 0, e.peBlue = 255;
    // In a window the first and last ten entries are explicit. Windows reads the low word of such
    // an entry, red and then green, as a hardware palette index, so green must be 0 for entry i to
    // name index i.
    if (DDWindowed && (i < 10 || i >= 246)) e.peGreen = 0, e.peFlags = PC_EXPLICIT;
  }
  // At 8 bits neither line applies and PixelInfo stays as it was.
  if (ScreenBpp == 16) PixelInfo = kSoft565;
  if (ScreenBpp == 32) PixelInfo = kSoft888;
  VideoSetFullScreen(!DDWindowed);
  VideoShowCursor(DDWindowed != 0);
  return 0;
}

// Runs the 2D layer on memory surfaces. It has no fields of its own: device state is in lpDDCon,
// lpDDPalette, PixelInfo and the shared surface records, which Start fills and Stop frees. Drawing
// calls change the pixels behind a record's lpDDS, and both present calls convert the back buffer
// for the window. Loss is a flag on each surface, set by SimulateSurfaceLoss and cleared by
// RestoreSurfaces.
class SoftBackEnd final : public DDBackEnd {
 public:
  // ---- Device ----
  bool Start() override {
    // Created before the outcome is known, and it stays after a failed start. Stop tests it, so
    // Stop can clean up then as well.
    lpDDCon = new DDCON;
    return CheckStartResult(StartSoftware());
  }

  void Stop() override {
    // Makes a second call, or one without a start, do nothing.
    if (!lpDDCon && !PrimarySurface.lpDDS) return;
    if (DDSurfaceTableArg)
      for (int i = 0; i < DDSurfaceCountArg; ++i) DDReleaseSurface(&DDSurfaceTableArg[i]);
    DDReleaseSurface(&BackBuffer);
    DDReleaseSurface(&PrimarySurface);
    DDReleaseSurface(&DDWorkSD);
    delete lpDDPalette;
    lpDDPalette = nullptr;
    delete lpDDCon;
    lpDDCon = nullptr;
    VideoCloseSoftware();
  }

  WORD PalToRGB16(const PALETTEENTRY& e) override {
    // Components are masked, not scaled, so they must already have the channel's width, as
    // ReadPaletteSwatches stores them at 16 bits. In R5G6B5 red 31 gives 0xF800, but red 128 gives
    // 0.
    return static_cast<WORD>(((e.peRed & PixelInfo.nRedMax) << PixelInfo.nRedShift) |
                             ((e.peGreen & PixelInfo.nGreenMax) << PixelInfo.nGreenShift) |
                             ((e.peBlue & PixelInfo.nBlueMax) << PixelInfo.nBlueShift));
  }

  void UpdateClientRect() override { VideoClientRect(DDClientRect); }

  // ---- The shell's questions ----
  void WaitFrameDue(int frameRate) override {
    // Without a device it returns at once instead of pacing the caller.
    if (!lpDDCon) return;
    while (!IsFrameDue(static_cast<DWORD>(frameRate))) Sleep(1);
  }

  int PresentFrame(int, int fast, int byCopy) override {
    if (!lpDDCon) return 1;
    if (DDWindowed) {
      // Only the windowed path waits for the vertical blank here, and the fast flag skips that
      // wait.
      if (!fast) DDWaitVBlank();
      PresentWindow();
    } else {
      PresentFullScreen(byCopy);
    }
    return 1;
  }

  bool TakesWholeScreen() const override { return lpDDCon && !DDWindowed; }
  // False before Start and after Stop, so the question can be asked at any time.
  bool HasDisplayPalette() const override { return lpDDCon && lpDDPalette && ScreenBpp == 8; }
  bool PaintsWindow() const override { return lpDDCon != nullptr; }
  void SetTransmit16Source(const RGBTRIPLE& key) override {
    if (lpDDCon) lpDDCon->rgbTransmit16Source = key;
  }
  int FontCacheSetting(int, int softwareSetting) const override { return softwareSetting; }

  // ---- Surfaces ----
  bool CreateSurface(DDSURFACEDATA* sd, int width, int height, int key, int ddMemoryType, int, int, int) override {
    if (!sd) return false;
    DDAttachBackEndRecord(sd);
    if (!sd->lpDDS) return false;
    // Tested before the old pixels are deleted, so a refused size does not free them.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
      WriteReportAndTrace("CreateSurface System Err");
      return false;
    }
    // A record can be created again: its former pixels go here, and pointers handed out by Lock
    // for them become invalid.
    delete sd->lpDDS->lpSurface;
    auto* s = new SoftSurface;
    s->width = width, s->height = height, s->bpp = ScreenBpp;
    s->pitch = width * (ScreenBpp / 8);
    s->pixels.assign(static_cast<size_t>(s->pitch) * height, 0);
    s->memoryType = ddMemoryType;
    if (key == 1) {
      s->hasColorKey = true;
      // The key is copied at creation. A later change of DDKeyPixel does not reach this surface.
      s->colorKey = DDKeyPixel;
    }
    sd->lpDDS->lpSurface = s;
    sd->nWidth = sd->nAllocWidth = width;
    sd->nHeight = sd->nAllocHeight = height;
    sd->nDDMemoryType = ddMemoryType;
    // Number 0 fills with DDKeyPixel, so a keyed surface starts out fully transparent.
    FillRect(sd, 0, 0, width, height, 0);
    return true;
  }

  int CreateSurfaceFromFile(DDSURFACEDATA* sd, const char* fileName, int key, int bpp, int ddMemoryType, int, int,
                            int paletteMap, int mirrorWidth, int mirrorHeight, int) override {
    if (!sd) return DDRESULT_CREATESURFACE_ERR;
    std::string name = fileName ? fileName : "";
    BitmapImage image;
    // The file is read before the surface is touched, so a missing or unreadable picture leaves
    // the old one in place.
    if (!LoadBitmapFileOk(name, image)) {
      TraceLine(name.c_str());
      return DDRESULT_LOADIMAGE_ERR;
    }
    if (!CreateSurface(sd, image.width, image.height, key, ddMemoryType, 0, 0, 0)) return DDRESULT_CREATESURFACE_ERR;
    DDSetNameField(sd->szFileName, name.c_str());
    if (!CopyBitmapImage(sd, sd->szFileName, image, bpp, paletteMap, mirrorWidth, mirrorHeight))
      return DDRESULT_LOADIMAGE_ERR;
    sd->nDDMemoryType = ddMemoryType;
    sd->lpDDS->lpSurface->memoryType = ddMemoryType;
    return DDRESULT_OK;
  }

  // Loads into the surface as it is, without creating one; the picture should have the surface's
  // size, which CopyImageToSoftSurface compares.
  bool CopyBitmap(DDSURFACEDATA* sd, const char* fileName, int bpp, int paletteMap, int mirrorWidth,
                  int mirrorHeight) override {
    if (!sd) return false;
    BitmapImage image;
    if (!LoadBitmapFileOk(fileName ? fileName : "", image)) return false;
    return CopyBitmapImage(sd, fileName, image, bpp, paletteMap, mirrorWidth, mirrorHeight);
  }

  bool ReloadBitmap(DDSURFACEDATA* sd, int bpp) override {
    if (!sd || !sd->lpDDS) return false;
    // Read before the copy, because CopyBitmapImage frees the map when none is asked for.
    bool hadMap = sd->lpDDS->lpPaletteMap != nullptr;
    std::string name = sd->szFileName;
    return CopyBitmap(sd, name.c_str(), bpp, hadMap, sd->nMirrorWidth, sd->nMirrorHeight);
  }

  int PaletteIndexOf(const DDSURFACEDATA*, const DTLockGuard& lock, DWORD p) override {
    // At 16 bits palette entries are packed and compared as whole pixels; otherwise red, green and
    // blue are compared and alpha is ignored. The lowest index wins among duplicates, and a colour
    // that is not found gives 0, the same as a match on entry 0.
    if (lock.m_nBpp == 16) {
      for (int i = 0; i < 256; ++i)
        if (DDPalToRGB16(BasePalette[i]) == p) return i;
      return 0;
    }
    DWORD argb = PixelToArgb(lock.m_format, p);
    for (int i = 0; i < 256; ++i) {
      const PALETTEENTRY& e = BasePalette[i];
      if (e.peRed == ((argb >> 16) & 255) && e.peGreen == ((argb >> 8) & 255) && e.peBlue == (argb & 255)) return i;
    }
    return 0;
  }

  bool Lock(DDSURFACEDATA* sd, DDSURFACEDESC* desc, void** bits, int bpp) override {
    if (!sd || !sd->lpDDS || !sd->lpDDS->lpSurface) return false;
    SoftSurface* s = sd->lpDDS->lpSurface;
    if (desc) {
      desc->dwWidth = s->width;
      desc->dwHeight = s->height;
      desc->lPitch = s->pitch;
      desc->lpSurface = s->pixels.data();
    }
    // The depth only decides whether the pointer is given; the pixels keep the surface's own
    // depth. Any other value leaves *bits unchanged, yet the call still succeeds.
    if (bits && (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) *bits = s->pixels.data();
    return true;
  }

  void OpenLock(DTLockGuard& lock, DDSURFACEDATA* sd) override {
    lock.m_lpSD = sd;
    if (!sd->lpDDS || !sd->lpDDS->lpSurface) return;
    SoftSurface* s = sd->lpDDS->lpSurface;
    lock.m_nBpp = s->bpp;
    lock.m_nBytes = s->bpp / 8;
    lock.m_format = DDSurfaceFormat(sd);
    // The guard counts its pitch in pixels: 1280 bytes at 16 bits become 640.
    lock.m_nPitch = s->pitch / lock.m_nBytes;
    lock.m_pBits = s->pixels.data();
  }

  // ---- Blits and fills ----
  int BltFast(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags) override {
    SoftSurface* d = Soft(dst);
    SoftSurface* s = Soft(src);
    if (!d || !s || d->bpp != s->bpp) return 0;
    int sw = w, sh = h;
    if (!DDClipBlt(dst, x, y, w, h, src, sx, sy, sw, sh)) return 0;
    // Flag 1 asks for the key, but a surface created without one is still copied whole.
    SoftCopy(d, x, y, w, h, s, sx, sy, flags == 1 && s->hasColorKey);
    return 1;
  }

  int Blt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
          int flags) override {
    if (!dst || !src) return 0;
    // Equal sizes take the plain copy, which clips first and needs no column table.
    if (sw == w && sh == h) return BltFast(dst, x, y, w, h, src, sx, sy, flags);
    SoftSurface* d = Soft(dst);
    SoftSurface* s = Soft(src);
    // Negative source sizes pass, as a mirrored stretch needs them; zero source sizes and empty
    // destinations are refused.
    if (!d || !s || d->bpp != s->bpp || w <= 0 || h <= 0 || sw == 0 || sh == 0) return 0;
    SoftStretch(d, x, y, w, h, s, sx, sy, sw, sh, flags == 1 && s->hasColorKey);
    return 1;
  }

  void FillRect(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD n) override {
    if (!sd) return;
    // A number beyond the palette is traced and then treated as 0, so the area is filled with the
    // transparent colour.
    if (n > 255) {
      TraceF("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(n));
      n = 0;
    }
    DWORD value;
    if (n == 0) {
      // Number 0 is the transparent colour on both back ends.
      value = DDKeyPixel;
    } else if (ScreenBpp == 8) {
      value = n;
    } else if (ScreenBpp == 16) {
      value = DDPalToRGB16(BasePalette[n]);
    } else {
      const PALETTEENTRY& e = BasePalette[n];
      value = (static_cast<DWORD>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
    }
    FillRectColor(sd, x, y, w, h, value);
  }

  // The colour is a stored pixel in the surface's own depth and is not converted. A rectangle
  // wholly outside draws nothing: either the row loop does not run or FillPixelRow sees an empty
  // run.
  void FillRectColor(DDSURFACEDATA* sd, int x, int y, int w, int h, DWORD color) override {
    SoftSurface* s = Soft(sd);
    if (!s) return;
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(s->width, x + w), y1 = std::min(s->height, y + h);
    const int bytes = s->bpp / 8;
    for (int j = y0; j < y1; ++j)
      FillPixelRow(s->pixels.data() + static_cast<size_t>(j) * s->pitch, x0, x1, bytes, color);
  }

  bool ClipCutsStretchedDestination() const override { return true; }

  // ---- Presentation ----
  void PresentWindow() override { PresentPixels(); }
  void PresentFullScreen(int) override { PresentPixels(); }

  // ---- For text ----
  int NextFontId() override { return lpDDCon ? lpDDCon->nFontCounter++ : 0; }

  // ---- Recovery ----
  void SimulateSurfaceLoss() override {
    Lose(PrimarySurface);
    Lose(BackBuffer);
    if (DDSurfaceTableArg)
      for (int i = 0; i < DDSurfaceCountArg; ++i) Lose(DDSurfaceTableArg[i]);
  }

  int RestoreDevice() override {
    // Only traces that DDRestoreSurface is not supported on DD; the recovery work is in
    // RestoreSurfaces.
    TraceLine("DDではDDRestoreSurfaceは未対応");
    return 1;
  }

  bool IsPrimaryLost() const override {
    SoftSurface* s = Soft(&PrimarySurface);
    return s && s->lost;
  }

  bool RestoreSurfaces() override {
    // The primary's flag stands for the whole device: while it is clear, lost flags on other
    // surfaces are left alone. The test also proves that the pointers in the next line are set.
    if (!IsPrimaryLost()) return true;
    PrimarySurface.lpDDS->lpSurface->lost = false;
    if (SoftSurface* b = Soft(&BackBuffer)) b->lost = false;
    if (DDSurfaceTableArg) {
      for (int i = 0; i < DDSurfaceCountArg; ++i) {
        DDSURFACEDATA& sd = DDSurfaceTableArg[i];
        SoftSurface* s = Soft(&sd);
        if (!s || !s->lost) continue;
        s->lost = false;
        if (s->memoryType != 0) continue;  // system memory keeps its pixels
        if (IsEmptyName(sd.szFileName)) {
          // Without a file there is nothing to reload, so bLost records that the pixels were not
          // brought back.
          sd.bLost = 1;
        } else {
          ReloadBitmap(&sd, ScreenBpp);
        }
      }
    }
    if (ScreenBpp == 8 && lpDDPalette) lpDDPalette->SetEntries(0, 256, WorkPalette);
    // An optional hook, run last, when the flags are cleared and the palette is set again.
    if (DDRebuildFontAtlases) DDRebuildFontAtlases();
    return true;
  }

  // ---- The surface table and palettes ----
  int CheckBitmapSize(int* tooLarge, const char* fileName, int widthLimit, int heightLimit) override {
    // The result says whether the picture could be loaded, and tooLarge says whether it exceeds a
    // limit. A picture exactly at the limit is not too large.
    BitmapImage image;
    if (!LoadBitmapFileOk(fileName ? fileName : "", image)) {
      if (tooLarge) *tooLarge = 0;
      return 0;
    }
    if (tooLarge) *tooLarge = image.width > widthLimit || image.height > heightLimit ? 1 : 0;
    return 1;
  }

  void ReadPaletteSwatches(PALETTEENTRY* palette, DDSURFACEDATA* picture) override {
    DTLockGuard lock(picture, true);
    if (!lock.Locked()) return;
    // The swatches are single pixels in a block of 16 by 16 starting at row 8: column 3 of row 10
    // is entry 16 * 2 + 3 = 35. Entries beyond the edge of a smaller picture keep their old
    // values.
    for (int row = 8; row < 24 && row < lock.m_lpSD->nHeight; ++row) {
      for (int col = 0; col < 16 && col < lock.m_lpSD->nWidth; ++col) {
        PALETTEENTRY& e = palette[16 * (row - 8) + col];
        DWORD p = ReadPixel(lock.Row(row), col, lock.m_nBytes);
        if (lock.m_nBpp == 16) {
          // The software screen has no alpha: every swatch counts, at the pixel's channel widths.
          e.peRed = static_cast<BYTE>((p >> PixelInfo.nRedShift) & PixelInfo.nRedMax);
          e.peGreen = static_cast<BYTE>((p >> PixelInfo.nGreenShift) & PixelInfo.nGreenMax);
          e.peBlue = static_cast<BYTE>((p >> PixelInfo.nBlueShift) & PixelInfo.nBlueMax);
        } else if (lock.m_nBpp == 32) {
          e.peRed = static_cast<BYTE>(p >> 16), e.peGreen = static_cast<BYTE>(p >> 8), e.peBlue = static_cast<BYTE>(p);
        }
      }
    }
  }

  void TakeColourTable(PALETTEENTRY* palette, const BitmapImage& image) override {
    if (ScreenBpp != 8) return;
    if (image.bitCount == 8) {
      for (int i = 0; i < 256; ++i) {
        const BitmapColor& c = image.colorTable[static_cast<size_t>(i)];
        BYTE flags = (i < 10 || i >= 246) ? PC_EXPLICIT : PC_RESERVED;
        palette[i] = PALETTEENTRY{c.red, c.green, c.blue, flags};
      }
    }
    // Also runs for pictures that are not 8-bit; the palette is then sent as the caller passed it
    // in.
    if (lpDDPalette) lpDDPalette->SetEntries(0, 256, palette);
  }

  void SetKeyFromPicture(const RGBTRIPLE& source, DWORD p) override {
    // Needs a started device, since lpDDCon is used here without a test.
    lpDDCon->rgbTransmit16Source = source;
    DDKeyPixel = p;
    // RGBTRIPLE lists blue first, so the low byte of p comes first: 0x00FF8000 gives blue 0, green
    // 0x80 and red 0xFF.
    if (ScreenBpp == 32)
      lpDDCon->rgbKey = RGBTRIPLE{static_cast<BYTE>(p), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p >> 16)};
  }

  void SetTransmit(BYTE red, BYTE green, BYTE blue) override {
    if (ScreenBpp == 16) {
      // The key changes even though the trace below calls this unsupported at 16 bits. Unpacking
      // it again shows in the message which colour is left after packing. At 8 bits the method
      // does nothing.
      DDKeyPixel = DDPackPixel(PixelInfo, red, green, blue);
      TraceLine("※16bit色で　DDSetTransmit(BYTE cbRed,BYTE cbGreen,BYTE cbBlue)　は未対応！");
      int r, g, b;
      DDUnpackPixel(PixelInfo, DDKeyPixel, r, g, b);
      ShowDebugErrorBoxF("Tr %d RGB32(%d,%d,%d) -> RGB16(%d,%d,%d)", static_cast<int>(DDKeyPixel), red, green, blue, r,
                         g, b);
    } else if (ScreenBpp == 32) {
      DDKeyPixel = (static_cast<DWORD>(red) << PixelInfo.nRedShift) |
                   (static_cast<DWORD>(green) << PixelInfo.nGreenShift) |
                   (static_cast<DWORD>(blue) << PixelInfo.nBlueShift);
      if (lpDDCon) lpDDCon->rgbKey = RGBTRIPLE{blue, green, red};
    }
  }
};

}  // namespace

DDBackEnd& DDSoftwareBackEnd() {
  // Built at the first call and shared by all callers.
  static SoftBackEnd backEnd;
  return backEnd;
}
