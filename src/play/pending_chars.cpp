// Least forms of the other characters, items, shots and block characters until those land (see
// play/play_calls.h). Characters here are set up from their definitions, run their flows, fall
// and are stopped by the map; they carry no activity ranges.
// Items stand where they were placed; shots fly in a straight line and are never stopped.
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

// ---- other characters ----

void EnemyChara::InitEnemyChara(int serial, const CharacterDefinition& definition, const ItemObject* carried,
                                double homeX, double homeY, int formationIndex) {
  Serial = serial;
  PrepareCharaForStage(&definition, homeX, homeY, formationIndex);
  const StageData& s = CurrentStage;
  const bool fly = Def.flying != 0;
  const int w = fly ? s.otherBodyFlyW : s.otherBodyW;
  const int h = fly ? s.otherBodyFlyH : s.otherBodyH;
  const int bottom = fly ? s.otherBodyFlyBottom : s.otherBodyBottom;
  InitMovable(serial, Def.operatedBy, Def.playerNumber, Def.collisionGroup, Def.graphicNumber, nullptr, 0,
              (32 - w) >> 1, bottom ? 32 - h : (32 - h) >> 1, w, h, 32, 32, Def.startFacing, fly ? 2 : 0,
              formationIndex);
  if (Def.blockCharacter) {
    // No body contact; shots meet the whole cell.
    for (int i = 0; i < 4; ++i) BodyBox[i] = BodyBoxBase[i] = 0;
    const int cell[4] = {0, 0, 32, 32};
    for (int i = 0; i < 4; ++i) ShotBox[i] = ShotBoxBase[i] = cell[i];
  } else {
    SetHitSizes(fly ? s.otherCharaFlyBottom : s.otherCharaBottom, fly ? s.otherCharaFlyW : s.otherCharaW,
                fly ? s.otherCharaFlyH : s.otherCharaH);
    // The shot box ("size 1" of the stage's character sizes) is centred on the 32-pixel cell.
    ShotBox[0] = ShotBoxBase[0] = 16 - (s.otherShotW >> 1) - PictureOffsetX;
    ShotBox[1] = ShotBoxBase[1] = 16 - (s.otherShotH >> 1) - PictureOffsetY;
    ShotBox[2] = ShotBoxBase[2] = s.otherShotW;
    ShotBox[3] = ShotBoxBase[3] = s.otherShotH;
  }
  Carried = carried ? *carried : ItemObject{};
  InsertFlows(*this);
}

void EnemyChara::PlaceEnemyAtTile(int column, int row) { PlaceAtTile(column, row); }
// Least form: every present character is active.
void EnemyChara::UpdateActivity(std::vector<std::uint8_t>&) {}
bool EnemyChara::CheckActivation(const std::vector<std::uint8_t>&) const { return true; }

void EnemyChara::ScaleHitBoxes(int scale) {
  if (Def.blockCharacter) {
    const int box[4] = {0, 0, BoxWidth, BoxHeight};
    for (int i = 0; i < 4; ++i) BodyBox[i] = ShotBox[i] = box[i];
    return;
  }
  for (int i = 0; i < 4; ++i) {
    BodyBox[i] = BodyBoxBase[i] * scale;
    ShotBox[i] = ShotBoxBase[i] * scale;
  }
}

void EnemyChara::UpdateRectX() {
  const double x = static_cast<int>(X);
  BodyLeft = x + BodyBox[0];
  BodyRight = BodyLeft + BodyBox[2] - 1;
  ShotLeft = x + ShotBox[0];
  ShotRight = ShotLeft + ShotBox[2] - 1;
}

void EnemyChara::UpdateRectY() {
  const double y = static_cast<int>(Y);
  BodyTop = y + BodyBox[1];
  BodyBottom = BodyTop + BodyBox[3] - 1;
  ShotTop = y + ShotBox[1];
  ShotBottom = ShotTop + ShotBox[3] - 1;
}

int EnemyChara::OnMovedX() { return ClampX(2); }
int EnemyChara::OnMovedY() { return ClampY(2); }

int EnemyChara::MoveX() {
  Vx = KnockbackX != 0 ? KnockbackX : Vx + Ax;
  const int code = ApplyVelocityX(2);
  OnMovedX();
  return code == 3 ? 4 : 0;
}

int EnemyChara::MoveY() {
  ApplyKnockbackY();
  if (Floating) Vy += Ay;
  const int code = ApplyVelocityY(2);
  OnMovedY();
  if (code == 6) return Floating ? 8 : 7;
  return 0;
}

// Least form: the flows step as the hero's do (moves, turns, status and code commands), with the
// base velocity of a character that does not follow the scroll; no scroll sync, and a character
// that vanished in its flows is reported at the end of the pass.
int EnemyChara::RunFlows(int deathFlowsOnly) {
  if (CurrentPlayScene) CurrentPlayScene->CurrentChara = this;
  Vx = 0;
  if (Floating) Vy = 0;
  GravityHold = 0;
  FrictionX = FrictionY = 1;
  MovedByCommand = 0;
  if (CrushGrace > 0) --CrushGrace;
  StartFlowAnimations(*this);
  const int stop = StepRunningFlows(*this, deathFlowsOnly);
  if (CurrentPlayScene) {
    CurrentPlayScene->CurrentChara = nullptr;
    CurrentPlayScene->CurrentRunningFlow = nullptr;
    CurrentPlayScene->CurrentCommandRunState = nullptr;
  }
  if (stop) return 1;
  FinishFlowPass(*this);
  if (!MovedByCommand && Ax == 0 && Ay == 0) Sequencer.ChangeAnimation(Floating ? 2 : 0, 1);
  return Vanished || Hp <= 0 ? 1 : 0;
}

// Least form: characters do not jump.
void EnemyChara::Jump(CommandRunState*) {}

// ---- items ----

void ItemObject::InitItemObject(int serial, const ItemDefinition& definition, int carried) {
  Def = definition;
  Carried = carried;
  const StageData& s = CurrentStage;
  InitMovable(serial, 1, 0, 0, Def.graphicNumber, nullptr, 0, (32 - s.itemW) >> 1, (32 - s.itemH) >> 1, s.itemW,
              s.itemH, 32, 32, 0, 1, 0);
}

void ItemObject::PlaceItemAtTile(int column, int row) {
  X = (column + kMapMarginTiles) * 32 + BasePictureOffsetX;
  Y = (row + kMapMarginTiles) * 32 + BasePictureOffsetY;
  ClampX(-1);
  ClampY(-1);
}

// Least form: items keep their place when scaled.
void ItemObject::AdjustAfterScale(int, int) {}

// ---- shots ----

// Least form: no guidance; shots fly as they were launched.
void RunShotGuidance(ShotObject&) {}

// ---- drawing of items and shots ----

// Least form: the item's first picture from the item sheet; no animation, overlay or hiding.
void DrawItem(ItemObject& item, DDSURFACEDATA* target, int) {
  SpriteSource src;
  SpriteCell(src, SPRITE_ITEM, item.Def.graphicKind, item.Def.graphicNumber, 0, 0, 0);
  DDBltFast(target, item.ScreenLeft, item.ScreenTop, 32, 32, src.facingSurface, src.sourceX, src.sourceY, DDBLT_KEYED);
}
// Least form: the shot's 16 x 16 picture centred in its padded 32 x 32 cell.
void DrawShot(ShotObject& shot, DDSURFACEDATA* target) {
  SpriteSource src;
  SpriteCell(src, SPRITE_CHARACTER, GRAPHIC_SHOT, shot.Settings.graphic, 0, shot.Facing, 0);
  DDBltFast(target, shot.ScreenLeft, shot.ScreenTop, 32, 32, src.facingSurface, src.sourceX, src.sourceY,
            DDBLT_KEYED);
}
// Least form: carried items show no icon.
void DrawCarriedItemIcon(EnemyChara&, DDSURFACEDATA*) {}
// Least form: items and shots lie in the middle depth layer.
int ItemLayer(const ItemObject&) { return 3; }
int ShotLayer(const ShotObject&) { return 3; }
