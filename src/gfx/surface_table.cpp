/*
 * Builds a fixed table of load recipes, one per surface slot, and turns chosen slots into live
 * surfaces. The recipes are filled during static initialisation; DDLoadSurfaceTable later reads
 * them and creates each surface from a bitmap or as a blank area. Slots that share a picture are
 * tied to a base slot through lpAlias. Palette and colour key work starts from a bitmap file and
 * ends in the active back end, sometimes by way of a temporary system-memory surface.
 */
#include "gfx/surface_table.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/bitmap_file.h"
#include "gfx/dd_backend.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"
#include "gfx/gpu_bridge.h"
#include "runtime/report_log.h"

DDSURFACEDATA SurfaceTable[kSurfaceTableSize];
DDSURFACEFILE SurfaceFileTable[kSurfaceTableSize];

namespace {

struct TableBuilder {
  TableBuilder() { BuildSurfaceFileTable(); }
};
// Must stay below SurfaceFileTable: objects in one source file are constructed in order of
// definition, so the table exists before it is filled. Static constructors in other source files
// can't count on the recipes being there yet.
TableBuilder g_tableBuilder;

bool IsEmptyEntry(const char* name) { return std::strcmp(name, "E") == 0; }

}  // namespace

void BuildSurfaceFileTable() {
  // The literal zeros fill the recipe fields that file-based slots don't vary, among them the
  // mirror height and the blank size.
  auto set = [](int i, const char* file, int key, int sys, int alias, int optional, int mirror) {
    SurfaceFileTable[i].Set(file, key, sys, 0, alias, 0, optional, mirror, 0, 0, 0);
  };
  set(0, "bmp\\plt\\Palette.bmp", 0, 1, 0, 0, 0);
  set(1, "bmp\\Debug.bmp", 1, 0, 0, 0, 0);
  set(2, "bmp\\Block.bmp", 1, 0, 0, 0, 0);
  set(3, "bmp\\Block.bmp", 1, 1, 1, 0, 0);
  // Each character takes two adjacent slots in two separate ranges. For c = 1, Character2.bmp
  // fills 6 and 7, then 24 and 25. Only the first character is required.
  for (int c = 0; c < 8; ++c) {
    char name[64];
    std::snprintf(name, sizeof name, "bmp\\Character%d.bmp", c + 1);
    int optional = c == 0 ? 0 : 1;
    set(4 + 2 * c, name, 1, 0, 0, optional, 0);
    set(5 + 2 * c, name, 1, 0, 1, optional, 32);
    set(22 + 2 * c, name, 1, 1, 1, optional, 0);
    set(23 + 2 * c, name, 1, 1, 1, optional, 32);
  }
  set(20, "bmp\\Shot.bmp", 1, 0, 0, 0, 0);
  set(21, "bmp\\Shot.bmp", 1, 0, 1, 0, 16);
  set(38, "bmp\\Shot.bmp", 1, 1, 1, 0, 0);
  set(39, "bmp\\Shot.bmp", 1, 1, 1, 0, 16);
  set(40, "bmp\\Item.bmp", 1, 0, 0, 0, 0);
  set(41, "bmp\\Item.bmp", 1, 1, 1, 0, 0);
  set(42, "bmp\\Item_Mini.bmp", 1, 0, 0, 0, 0);
  set(43, "bmp\\Mark.bmp", 1, 0, 0, 0, 0);
  set(44, "bmp\\Mark.bmp", 1, 1, 1, 0, 0);
  set(45, "bmp\\Window.bmp", 0, 0, 0, 0, 0);
  set(46, "bmp\\StatusWindow.bmp", 0, 0, 0, 0, 0);
  set(47, "bmp\\Title.bmp", 0, 0, 0, 0, 0);
  set(48, "bmp\\GameMode.bmp", 1, 0, 0, 1, 0);
  set(49, "bmp\\Accessory.bmp", 1, 0, 0, 0, 0);
  set(50, "bmp\\Symbol.bmp", 1, 0, 0, 0, 0);
  set(51, "bmp\\Word.bmp", 1, 0, 0, 0, 0);
  set(52, "bmp\\WorldMapChip.bmp", 1, 0, 0, 0, 0);
  set(53, "bmp\\WorldEvent.bmp", 1, 1, 0, 0, 0);
  set(54, "bmp\\WorldBack.bmp", 0, 1, 0, 1, 0);
  const char* backgrounds[8] = {"背景その1.bmp", "背景その2.bmp", "背景その3.bmp", "背景その4.bmp",
                                "背景その5.bmp", "背景その6.bmp", "背景その7.bmp", "背景その8.bmp"};
  for (int i = 0; i < 8; ++i) set(55 + i, backgrounds[i], 1, 0, 0, 1, 0);
  // A blank slot passes noTexture in the position where file slots pass alias, so both end up in
  // the same recipe field.
  auto empty = [](int i, int w, int h, int key, int sys, int dt, int noTexture) {
    SurfaceFileTable[i].Set("E", key, sys, dt, noTexture, 0, 0, 0, 0, w, h);
  };
  empty(63, 256, 960, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0);
  empty(64, 256, 960, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0);
  empty(65, 640, 480, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0);
  empty(66, 640, 480, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0);
  empty(67, 640, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0);
  empty(68, 640, 480, 1, 1, DTMEMORYTYPE_VIDEO_RT, 1);
  empty(69, 1024, 1024, 1, 0, DTMEMORYTYPE_VIDEO_NORT, 0);
  empty(70, 1024, 1024, 1, 1, DTMEMORYTYPE_SYSTEM, 0);
}

void AliasSurfaceTableEntries() { DDActiveBackEnd().AliasSurfaceTable(); }

// These links must match the slot numbers in BuildSurfaceFileTable. For c = 1 the base is 6, and
// slots 7, 24 and 25 point to it. The pointers always refer to the global SurfaceTable, even if
// surfaces are loaded into another array.
void DDLinkSurfaceTableAliases() {
  auto link = [](int from, int to) { SurfaceTable[from].lpAlias = &SurfaceTable[to]; };
  link(3, 2);
  for (int c = 0; c < 8; ++c) {
    int base = 4 + 2 * c;
    link(base + 1, base);
    link(22 + 2 * c, base);
    link(23 + 2 * c, base);
  }
  link(21, 20);
  link(38, 20);
  link(39, 20);
  link(41, 40);
  link(44, 43);
  link(68, 67);
}

// The surfaces array is indexed by slot number, not by position in indices, so it must reach the
// highest slot listed. Out-of-range slots are skipped. A required slot that fails stops the loop,
// and slots loaded before it stay loaded.
bool DDLoadSurfaceTable(DDSURFACEDATA* surfaces, const int* indices, int count) {
  if (!surfaces || !indices) return false;
  for (int k = 0; k < count; ++k) {
    int i = indices[k];
    if (i < 0 || i >= kSurfaceTableSize) continue;
    DDSURFACEDATA& sd = surfaces[i];
    const DDSURFACEFILE& f = SurfaceFileTable[i];
    DDReleaseSurface(&sd);
    if (!IsEmptyEntry(f.szFileName)) {
      int r = DDCreateSurfaceFromFile(&sd, f.szFileName, f.bKey, ScreenBpp, f.nDDMemoryType, f.nDTMemoryType, f.bAlias,
                                      f.bPaletteMap, f.nMirrorWidth, f.nMirrorHeight, 0);
      // A nonzero result is not yet a failure; DDCheckSurfaceResult may still accept it.
      if (r != 0 && !DDCheckSurfaceResult(r)) {
        // Nothing half-made stays: a failed entry holds no surface.
        DDReleaseSurface(&sd);
        if (!f.bOptional) {
          ShowErrorBoxF("%s の読み込みに失敗！", f.szFileName);
          return false;
        }
      }
    } else if (!DDCreateSurface(&sd, f.nEmptyWidth, f.nEmptyHeight, f.bKey, f.nDDMemoryType, f.nDTMemoryType, f.bAlias,
                                0)) {
      DDReleaseSurface(&sd);
      if (!f.bOptional) {
        ReportOutOfMemory();
        return false;
      }
    }
  }
  return true;
}

int DDCheckBitmapSize(int* tooLarge, const char* fileName, int widthLimit, int heightLimit) {
  return DDActiveBackEnd().CheckBitmapSize(tooLarge, fileName, widthLimit, heightLimit);
}

int DDSetPalette_UnPal(PALETTEENTRY* palette, DDSURFACEDATA* sd) {
  if (palette && sd) DDActiveBackEnd().ReadPaletteSwatches(palette, sd);
  return 1;
}

bool DDLoadPaletteFromFile(PALETTEENTRY* palette, const char* fileName) {
  if (!palette) return false;
  BitmapImage image;
  if (!LoadBitmapFileOk(fileName ? fileName : "", image)) return false;
  DDActiveBackEnd().TakeColourTable(palette, image);
  // At these depths the swatch reading runs after the colour table and can replace its entries. If
  // the temporary surface can't be created, the colour table result stands and the call still
  // succeeds.
  if (ScreenBpp == 16 || ScreenBpp == 24 || ScreenBpp == 32) {
    DDSURFACEDATA temp;
    if (DDCreateSurfaceFromFile(&temp, fileName, 0, ScreenBpp, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) == 0)
      DDSetPalette_UnPal(palette, &temp);
    DDReleaseSurface(&temp);
  }
  return true;
}

bool DDSetTransmit(const char* fileName) {
  std::string name = fileName ? fileName : "";
  BitmapImage image;
  DDSURFACEDATA temp;
  if (!LoadBitmapFileOk(name, image) ||
      DDCreateSurfaceFromFile(&temp, name.c_str(), 0, ScreenBpp, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) != 0) {
    DDReleaseSurface(&temp);
    TraceF("%s 作成失敗！", name.c_str());
    return false;
  }
  // The first pixel's own colour is the key source whatever the picture's depth; an explicit
  // project key set afterwards overrides it.
  DWORD first = image.At(0, 0);
  // RGBTRIPLE stores blue first, so the low byte is blue: 0x00FF8040 gives blue 0x40, green 0x80
  // and red 0xFF.
  RGBTRIPLE source{static_cast<BYTE>(first), static_cast<BYTE>(first >> 8), static_cast<BYTE>(first >> 16)};
  bool ok = true;
  {
    // The inner scope ends the lock before the surface is released below.
    DTLockGuard lock(&temp, true);
    if (!lock.Locked()) {
      TraceLine("Lock 失敗！");
      ok = false;
    } else {
      DDActiveBackEnd().SetKeyFromPicture(source, ReadPixel(lock.Row(0), 0, lock.m_nBytes));
    }
  }
  DDReleaseSurface(&temp);
  return ok;
}

bool DDSetTransmit(BYTE red, BYTE green, BYTE blue) {
  DDActiveBackEnd().SetTransmit(red, green, blue);
  return true;
}
