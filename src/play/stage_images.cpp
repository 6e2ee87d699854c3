// The images stage play loads beyond the fixed surface table (own character bitmaps, swords,
// effects), the shot sheets re-laid into 32 x 32 cells, the hero's view mask and the tint reset.
#include <string>

#include "actors/chara_drawing.h"
#include "gfx/effect_blits.h"
#include "gfx/graphics.h"
#include "platform/path_layer.h"
#include "play/overlays.h"
#include "play/play_calls.h"
#include "records/database.h"
#include "records/system_data.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"

// Holds four entries per sword type, at type * 4 + variant * 2 + side: side 0 is the left file and
// 1 the right, variant 1 is the system memory copy. Type 3, variant 1, right side is entry 15.
std::vector<DDSURFACEDATA> SwordSurfaces;
std::vector<DDSURFACEFILE> SwordSurfaceFiles;

namespace {

constexpr int kShotSheet = 20, kShotMirror = 21, kPaddedShots = 63, kPaddedMirror = 64;
constexpr int kViewMask = 65, kViewCircle = 66;
constexpr int kEmptyColour = 16;

// Loads one picture of a table into a surface; a name that leaves the game folder or a file that
// cannot be read writes the table's trace line and leaves the surface empty.
void LoadTablePicture(DDSURFACEDATA& sd, DDSURFACEFILE& file, const std::string& name, int ddMemoryType,
                      int dtMemoryType, int mirrorWidth, const char* failure, bool optional) {
  // The file record is filled in before the early return below, so a slot that stays empty still
  // has its name and memory types. A name longer than szFileName is cut here, while the load uses
  // the whole name.
  std::snprintf(file.szFileName, sizeof file.szFileName, "%s", name.c_str());
  file.bKey = 1, file.nDDMemoryType = ddMemoryType, file.nDTMemoryType = dtMemoryType;
  file.nMirrorWidth = mirrorWidth;
  if (name.empty() && optional) return;
  // The name is tested first, so a refused name never reaches the loader. The loader reports
  // success as 0, unlike DDCreateSurface in BuildViewMask, which reports it as true.
  if (!IsConfinedDataName(name) ||
      DDCreateSurfaceFromFile(&sd, name.c_str(), 1, ScreenBpp, ddMemoryType, dtMemoryType, 0, 0, mirrorWidth, 0, 0) != 0) {
    DDReleaseSurface(&sd);
    if (!optional) TraceF(failure, name.c_str());
  }
}

void ResetList(std::vector<DDSURFACEDATA>& surfaces, std::vector<DDSURFACEFILE>& files, size_t count) {
  // The surfaces are released while the vector still holds them. Clearing before the resize makes
  // each entry a fresh one; resize alone would keep the old entries.
  DDReleaseSurfaceVector(surfaces);
  surfaces.clear();
  files.clear();
  surfaces.resize(count);
  files.resize(count);
}

}  // namespace

bool BuildPaddedShotSheets() {
  DDSURFACEDATA* a = &SurfaceTable[kPaddedShots];
  DDSURFACEDATA* b = &SurfaceTable[kPaddedMirror];
  // The copies below are keyed and skip key-coloured pixels, so old contents would show through
  // without this fill.
  DDFillSurface(a, 0);
  DDFillSurface(b, 0);
  for (int c = 0; c < 30; ++c) {
    for (int d = 0; d < 4; ++d) {
      for (int half = 0; half < 2; ++half) {
        // Each 16 x 16 half gets its own 32 x 32 cell with 8 pixels of border. For c 2, d 1, half
        // 1 the source is (48, 32) and the target (104, 72), inside the cell that starts at (96,
        // 64).
        const int sx = 32 * d + 16 * half, sy = 16 * c;
        const int dx = 8 + 64 * d + 32 * half, dy = 8 + 32 * c;
        DDBltFast(a, dx, dy, 16, 16, &SurfaceTable[kShotSheet], sx, sy, DDBLT_KEYED);
        DDBltFast(b, dx, dy, 16, 16, &SurfaceTable[kShotMirror], sx, sy, DDBLT_KEYED);
      }
    }
  }
  return true;
}

bool LoadCharaExcBitmaps() {
  const size_t n = ProjectDatabase.Bmp_CharaExc.size();
  // Record 0 has no picture, so record i starts at (i - 1) * 4. The test of n keeps the unsigned n
  // - 1 from wrapping to a huge count when the table is empty.
  ResetList(CharaExcSurfaces, CharaExcSurfaceFiles, n > 1 ? (n - 1) * 4 : 0);
  for (size_t i = 1; i < n; ++i) {
    const BmpCharaExcRecord& r = ProjectDatabase.Bmp_CharaExc[i];
    const int mirror = r.largeCellFlag ? r.UsableCellSize() * 32 : 32;
    const size_t base = (i - 1) * 4;
    for (int copy = 0; copy < 2; ++copy) {
      for (int mirrored = 0; mirrored < 2; ++mirrored) {
        const size_t k = base + static_cast<size_t>(copy * 2 + mirrored);
        LoadTablePicture(CharaExcSurfaces[k], CharaExcSurfaceFiles[k], r.fileName, copy,
                         copy ? DTMEMORYTYPE_SYSTEM : DTMEMORYTYPE_VIDEO_RT, mirrored ? mirror : 0,
                         "専用bmp %s 読み込み失敗！", false);
      }
    }
  }
  return true;
}

bool LoadSwordImages() {
  const size_t n = ProjectDatabase.SwordType.size();
  ResetList(SwordSurfaces, SwordSurfaceFiles, n * 4);
  for (size_t t = 0; t < n; ++t) {
    const SwordTypeRecord& r = ProjectDatabase.SwordType[t];
    const std::string* files[2] = {&r.leftFile, &r.rightFile};
    for (int variant = 0; variant < 2; ++variant)
      for (int f = 0; f < 2; ++f) {
        const size_t k = t * 4 + static_cast<size_t>(variant * 2 + f);
        LoadTablePicture(SwordSurfaces[k], SwordSurfaceFiles[k], *files[f], variant,
                         variant ? DTMEMORYTYPE_SYSTEM : DTMEMORYTYPE_VIDEO_RT, 0, "ソード %s 読み込み失敗！", true);
      }
  }
  return true;
}

bool LoadEffectImages() {
  const size_t n = ProjectDatabase.Effect.size();
  ResetList(EffectSurfaces, EffectSurfaceFiles, n > 1 ? (n - 1) * 2 : 0);
  for (size_t i = 1; i < n; ++i) {
    const EffectRecord& r = ProjectDatabase.Effect[i];
    const size_t k = (i - 1) * 2;
    LoadTablePicture(EffectSurfaces[k], EffectSurfaceFiles[k], r.fileName, 0, DTMEMORYTYPE_VIDEO_RT, 0,
                     "エフェクト %s 読み込み失敗！", true);
    // The first copy is loaded as optional and fails silently. Only this one reports a named file
    // that cannot be read, so the trace gets one line for it and not two.
    LoadTablePicture(EffectSurfaces[k + 1], EffectSurfaceFiles[k + 1], r.fileName, 1, DTMEMORYTYPE_SYSTEM, 0,
                     "エフェクト %s 読み込み失敗！", r.fileName.empty());
  }
  return true;
}

void BuildViewMask(HeroChara& hero) {
  DDSURFACEDATA* mask = &SurfaceTable[kViewMask];
  DDSURFACEDATA* circle = &SurfaceTable[kViewCircle];
  DDReleaseSurface(mask);
  DDReleaseSurface(circle);
  const int r = hero.ViewRadius < 0 ? 0 : hero.ViewRadius;
  // With radius 100 the mask is 1480 x 1160 and reaches 740 pixels to either side of its centre,
  // enough to cover a 640 pixel wide view even when the centre lies on the edge of the view.
  if (!DDCreateSurface(mask, 1280 + 2 * r, 960 + 2 * r, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
    ReportOutOfMemory();
    return;
  }
  DDFillSurface(mask, kEmptyColour);
  // A radius of 0, or a negative one taken as 0, leaves the mask filled, with no opening.
  if (r == 0) return;
  const int shape = hero.Def.viewShape;
  // Shapes other than 1 and 2 get a square opening with sides of twice the radius and need no
  // circle surface.
  if (shape != 1 && shape != 2) {
    DDFillRect(mask, mask->nWidth / 2 - r, mask->nHeight / 2 - r, 2 * r, 2 * r, 0);
    return;
  }
  if (!DDCreateSurface(circle, 2 * r, 2 * r, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
    ReportOutOfMemory();
    return;
  }
  DDFillSurface(circle, 0);
  DDCircleBlt(mask, mask->nWidth / 2, mask->nHeight / 2, r, r, r, 1, circle, r, r, DDBLT_OPAQUE);
}

void ResetScreenTint(ScreenTint& tint) { tint = ScreenTint{}; }
