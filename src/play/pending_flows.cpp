// Least forms of the flow runtime and the hero until those land (see play/play_calls.h). The
// hero here moves by its velocity and own speed, follows with the camera and falls; it runs no
// flows, so it neither walks nor jumps on keys, and it has no speed blocks or knock-back rules
// beyond the character core's.
#include <algorithm>

#include "actors/hero.h"
#include "actors/chara_drawing.h"
#include "play/play_calls.h"
#include "records/stage_data.h"
#include "runtime/checked_access.h"

// Least form: no flow has trigger flags yet.
void ResetFlowTriggerFlags(CharaObject&) {}
// Least form: no flow starts.
void FireFlowTrigger(CharaObject&, int) {}
// Least form: the character runs no flows.
void InsertFlows(CharaObject& chara) { chara.RunningFlows.clear(); }
// Least form: a status condition never holds.
bool EvaluateStatusCondition(const ConditionRecord&, CharaObject*) { return false; }

// ---- the hero ----

void HeroChara::HeroHitSizes(int& offsetX, int& offsetY, int& width, int& height) const {
  const StageData& s = CurrentStage;
  const bool fly = Floating != 0;
  width = fly ? s.heroBodyFlyW : s.heroBodyW;
  height = fly ? s.heroBodyFlyH : s.heroBodyH;
  const int bottom = fly ? s.heroBodyFlyBottom : s.heroBodyBottom;
  offsetX = (32 - width) >> 1;
  offsetY = bottom ? 32 - height : (32 - height) >> 1;
}

// Least form: boxes from the stage's walking or flying settings, no hit-box display.
void HeroChara::SetHeroMoveMode(int flying, int scaleNow) {
  const int wasFloating = Floating;
  Def.flying = static_cast<std::uint8_t>(flying);
  SetMoveMode(flying);
  if (Floating != wasFloating) {
    CrushGrace = 2;
    if (!Floating) Vx = Vy = Ax = Ay = 0;
  }
  int ox, oy, w, h;
  HeroHitSizes(ox, oy, w, h);
  PictureOffsetX = BasePictureOffsetX = ox;
  PictureOffsetY = BasePictureOffsetY = oy;
  BoxWidth = BaseBoxWidth = w;
  BoxHeight = BaseBoxHeight = h;
  PictureWidth = BasePictureWidth = 32;
  PictureHeight = BasePictureHeight = 32;
  const StageData& s = CurrentStage;
  SetHitSizes(Floating ? s.heroCharaFlyBottom : s.heroCharaBottom, Floating ? s.heroCharaFlyW : s.heroCharaW,
              Floating ? s.heroCharaFlyH : s.heroCharaH);
  if (scaleNow && GiantScale > 1) ScaleHitBoxes(GiantScale);
}

// Least form: no hit-box display.
void HeroChara::BuildHitBoxDisplayList() { HitBoxDisplay.clear(); }

void HeroChara::InitHeroChara(int serial, const CharacterDefinition& definition, double homeX, double homeY) {
  CharacterDefinition entry = definition;
  if (entry.giantScale == 0) entry.giantScale = 1;
  Serial = serial;
  PrepareCharaForStage(&entry, homeX, homeY, 0);
  Floating = Def.flying ? 1 : 0;
  int ox, oy, w, h;
  HeroHitSizes(ox, oy, w, h);
  InitMovable(serial, Def.operatedBy, Def.playerNumber, Def.collisionGroup, Def.graphicNumber, nullptr, 0, ox, oy,
              w, h, 32, 32, 1, 0, 0);
  Input = &CheckedAt(PlayerInputs, Def.playerNumber);
  SetHeroMoveMode(Def.flying, 0);
  SetScale(std::max<int>(1, Def.giantScale), 1);
  SpeedBlockStep = 4.0 / CurrentStage.subStepsD;
  Facing = LatchedFacing = Def.startFacing;
  CeilingLock = JumpForbidden = JumpHoldCount = 0;
  JumpReady = 1;
  FootEffectKind = FootEffectActive = FootEffectTimer = 0;
  FootEffectFactor = 0;
  BuildHitBoxDisplayList();
  TouchedItems.clear();
  InsertFlows(*this);
}

void HeroChara::ScaleHitBoxes(int scale) {
  for (int i = 0; i < 4; ++i) {
    BodyBox[i] = BodyBoxBase[i] * scale;
    ShotBox[i] = ShotBoxBase[i] * scale;
    ItemBox[i] = ItemBoxBase[i] * scale;
  }
}

void HeroChara::UpdateRectX() {
  const double x = static_cast<int>(X);
  BodyLeft = x + BodyBox[0];
  BodyRight = BodyLeft + BodyBox[2] - 1;
  ShotLeft = x + ShotBox[0];
  ShotRight = ShotLeft + ShotBox[2] - 1;
  ItemLeft = x + ItemBox[0];
  ItemRight = ItemLeft + ItemBox[2] - 1;
}

void HeroChara::UpdateRectY() {
  const double y = static_cast<int>(Y);
  BodyTop = y + BodyBox[1];
  BodyBottom = BodyTop + BodyBox[3] - 1;
  ShotTop = y + ShotBox[1];
  ShotBottom = ShotTop + ShotBox[3] - 1;
  ItemTop = y + ItemBox[1];
  ItemBottom = ItemTop + ItemBox[3] - 1;
}

int HeroChara::OnMovedX() {
  if (CurrentPlayScene && !CurrentPlayScene->HorizontalCamera.AutoScroll) {
    ScrollAxis& cam = CurrentPlayScene->HorizontalCamera;
    cam.Position = X - (320 - (BoxWidth >> 1));
    if (cam.Position < cam.ScrollMinimum) cam.Position = cam.ScrollMinimum;
    if (!(cam.Position + 640 < cam.ScrollMaximum)) cam.Position = cam.ScrollMaximum - 640;
  }
  return ClampX(Floating ? 0 : 1);
}

int HeroChara::OnMovedY() {
  if (CurrentPlayScene && !CurrentPlayScene->VerticalCamera.AutoScroll) {
    ScrollAxis& cam = CurrentPlayScene->VerticalCamera;
    cam.Position = Y - (240 - (BoxHeight >> 1));
    if (cam.Position < cam.ScrollMinimum) cam.Position = cam.ScrollMinimum;
    if (!(cam.Position + 480 < cam.ScrollMaximum)) cam.Position = cam.ScrollMaximum - 480;
  }
  return ClampY(Floating ? 0 : 1);
}

// Least form: no speed blocks.
int HeroChara::MoveX() {
  if (KnockbackX != 0) {
    Vx = KnockbackX;
  } else if (Ax != 0) {
    ApplyFriction(Ax, FrictionX);
    Vx += Ax;
  }
  const double t = CurrentStage.terminalSpeedPerSubStep;
  Vx = std::clamp(Vx, -t, t);
  X += Vx;
  OnMovedX();
  return 0;
}

int HeroChara::MoveY() {
  ApplyKnockbackY();
  if (KnockbackY == 0 && Floating) {
    ApplyFriction(Ay, FrictionY);
    Vy += Ay;
  }
  const int code = ApplyVelocityY(Floating ? 0 : 2);
  OnMovedY();
  if (!Floating && (code == 5 || code == 6)) return 7;
  return code;
}

// Least form: no flows run; the base velocity, the friction switches and the crush grace.
int HeroChara::RunFlows(int) {
  if (CurrentPlayScene) {
    CurrentPlayScene->CurrentChara = this;
    CurrentPlayScene->HpTestFlag = 0;
  }
  Vx = 0;
  if (Floating) Vy = 0;
  GravityHold = 0;
  FrictionX = FrictionY = 1;
  MovedByCommand = 0;
  JumpHandled = 0;
  if (CrushGrace > 0) --CrushGrace;
  if (CurrentPlayScene) {
    CurrentPlayScene->CurrentChara = nullptr;
    CurrentPlayScene->CurrentRunningFlow = nullptr;
    CurrentPlayScene->CurrentCommandRunState = nullptr;
  }
  JumpHoldCount = 0;
  JumpReady = 1;
  CeilingLock = 0;
  return Hp <= 0 ? 1 : 0;
}

// Least form: the hero does not jump.
void HeroChara::Jump(CommandRunState*) {}

void HeroChara::HeroScreenRect() {
  if (!CurrentPlayScene) return ComputeScreenRect();
  const ScrollAxis& h = CurrentPlayScene->HorizontalCamera;
  const ScrollAxis& v = CurrentPlayScene->VerticalCamera;
  ScreenLeft = h.AutoScroll ? static_cast<int>(X) - static_cast<int>(h.Position) - PictureOffsetX
                            : static_cast<int>(X - h.Position - PictureOffsetX);
  ScreenRight = ScreenLeft + PictureWidth - 1;
  ScreenTop = v.AutoScroll ? static_cast<int>(Y) - static_cast<int>(v.Position) - PictureOffsetY
                           : static_cast<int>(Y - v.Position - PictureOffsetY);
  ScreenBottom = ScreenTop + PictureHeight - 1;
}

bool HeroChara::IsItemUntouched(int itemSerial) const {
  return std::find(TouchedItems.begin(), TouchedItems.end(), itemSerial) == TouchedItems.end();
}

void HeroChara::ForgetTouchedItem(int itemSerial) {
  TouchedItems.erase(std::remove(TouchedItems.begin(), TouchedItems.end(), itemSerial), TouchedItems.end());
}

// ---- the hero's drawing ----

// Least form: the hero through the character drawing; no hit-box display.
void DrawHero(HeroChara& hero, DDSURFACEDATA* target, int frozen) { DrawChara(hero, target, frozen); }
// Least form: no limited view is drawn.
void DrawViewMask(HeroChara&, DDSURFACEDATA*) {}
