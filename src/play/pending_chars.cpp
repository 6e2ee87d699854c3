// Least forms of the shots until those land (see play/play_calls.h).
// Shots fly in a straight line and are never stopped.
#include <algorithm>

#include "actors/enemy_chara.h"
#include "actors/chara_conditions.h"
#include "actors/item_object.h"
#include "actors/shot_object.h"
#include "actors/sprite_cells.h"
#include "flows/flow_runtime.h"
#include "gfx/graphics.h"
#include "play/play_calls.h"
#include "records/stage_data.h"

// ---- shots ----

// Least form: no guidance; shots fly as they were launched.
void RunShotGuidance(ShotObject&) {}

// ---- drawing of shots ----

// Least form: the shot's 16 x 16 picture centred in its padded 32 x 32 cell.
void DrawShot(ShotObject& shot, DDSURFACEDATA* target) {
  SpriteSource src;
  SpriteCell(src, SPRITE_CHARACTER, GRAPHIC_SHOT, shot.Settings.graphic, 0, shot.Facing, 0);
  DDBltFast(target, shot.ScreenLeft, shot.ScreenTop, 32, 32, src.facingSurface, src.sourceX, src.sourceY,
            DDBLT_KEYED);
}
// Least form: shots lie in the middle depth layer.
int ShotLayer(const ShotObject&) { return 3; }
