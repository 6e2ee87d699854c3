// Drawing of shots and swords: a shot's animated 16 x 16 picture from the shot sheet, a sword's
// current frame from its own pictures, each stretched when the object is scaled.
#include <algorithm>
#include <vector>

#include "actors/shot_object.h"
#include "gfx/graphics.h"
#include "play/play_calls.h"
#include "records/database.h"
#include "records/system_ini.h"

namespace {

constexpr int kShotSheet = 20;  // 21 is its mirror, cell by cell

void DrawShotPicture(ShotObject& shot, DDSURFACEDATA* target, int frozen) {
  const int image = frozen ? shot.Sequencer.CurrentImage() : shot.Sequencer.AdvanceAnimation();
  if (image < 0) return;  // an animation that has ended shows nothing
  const int g = std::max(0, static_cast<int>(shot.Settings.graphic));
  // Each graphic has its frames side by side: column pair g / 30, row g % 30.
  const int sx = (image + (g / 30) * 2) * 16, sy = (g % 30) * 16;
  const int facing = shot.Facing == 1 ? 1 : 0;
  if (shot.Settings.size <= 1) {
    DDSURFACEDATA* src = &SurfaceTable[ShotSurfaceFor(kShotSheet + facing, 0)];
    DDBltFast(target, shot.ScreenLeft, shot.ScreenTop, shot.PictureWidth, shot.PictureHeight, src, sx, sy,
              DDBLT_KEYED);
    return;
  }
  DDSURFACEDATA* src = &SurfaceTable[ShotSurfaceFor(kShotSheet + facing, SystemIni.DD_VideoStretch ? 0 : 1)];
  DDBlt(target, shot.ScreenLeft, shot.ScreenTop, shot.PictureWidth, shot.PictureHeight, src, sx, sy,
        shot.BasePictureWidth, shot.BasePictureHeight, DDBLT_KEYED);
}

void DrawSwordPicture(ShotObject& shot, DDSURFACEDATA* target) {
  const int t = shot.Settings.guidance;
  const auto& table = ProjectDatabase.SwordType;
  if (t < 0 || static_cast<std::size_t>(t) >= table.size()) return;
  const auto& parts = table[static_cast<std::size_t>(t)].parts;
  if (shot.SwordFrame < 0 || static_cast<std::size_t>(shot.SwordFrame) >= parts.size()) return;
  const SwordPartRecord& f = parts[static_cast<std::size_t>(shot.SwordFrame)];
  const int facing = shot.Facing == 1 ? 1 : 0;
  const bool copy = shot.Settings.size <= 1;
  // Four pictures per sword: the video copies by facing, then the system-memory copies.
  const std::size_t k = static_cast<std::size_t>(t) * 4 + (copy || SystemIni.DD_VideoStretch ? 0 : 2) + facing;
  if (k >= SwordSurfaces.size()) return;
  DDSURFACEDATA* src = &SwordSurfaces[k];
  if (copy)
    DDBltFast(target, shot.ScreenLeft, shot.ScreenTop, shot.PictureWidth, shot.PictureHeight, src, f.sourceX,
              f.sourceY, DDBLT_KEYED);
  else
    DDBlt(target, shot.ScreenLeft, shot.ScreenTop, shot.PictureWidth, shot.PictureHeight, src, f.sourceX, f.sourceY,
          shot.BasePictureWidth, shot.BasePictureHeight, DDBLT_KEYED);
}

}  // namespace

void DrawShot(ShotObject& shot, DDSURFACEDATA* target, int frozen) {
  if (shot.Settings.hidden) return;
  if (shot.IsShot)
    DrawShotPicture(shot, target, frozen);
  else
    DrawSwordPicture(shot, target);
}

int ShotLayer(const ShotObject& shot) { return std::clamp(shot.DrawLayer, 0, 7); }
