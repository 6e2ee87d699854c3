// The player's character: set-up, hit boxes and their display, the camera that follows it, its
// moves with the speed blocks, its flow pass and the variable-height jump.
#include "actors/hero.h"

#include <algorithm>
#include <cmath>

#include "actors/chara_conditions.h"
#include "flows/flow_commands.h"
#include "flows/flow_runtime.h"
#include "flows/movement_commands.h"
#include "play/overlays.h"
#include "play/play_scene.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/checked_access.h"
#include "runtime/window_requests.h"

namespace {

// A command that is absent, or one with fewer parameters than asked for, reads as 0, so callers
// need no length check of their own.
std::int32_t Param(const CommandRunState& state, std::size_t i) {
  return state.Command && i < state.Command->params.size() ? state.Command->params[i] : 0;
}

// Camera following on one axis; a scroll window narrower than the view keeps its minimum.
void FollowWith(ScrollAxis& cam, double position, int box, int half, int view) {
  // An automatically scrolling axis keeps its own position; the hero must not drag it along.
  if (cam.AutoScroll) return;
  // Puts the middle of the box at the middle of the view: a box of 32 at position 1000 with half
  // 320 gives 1000 - (320 - 16) = 696, so the box centre 1016 lies at screen column 320.
  cam.Position = position - (half - (box >> 1));
  if (cam.Position < cam.ScrollMinimum) cam.Position = cam.ScrollMinimum;
  if (!(cam.Position + view < cam.ScrollMaximum)) cam.Position = cam.ScrollMaximum - view;
  if (cam.Position < cam.ScrollMinimum) cam.Position = cam.ScrollMinimum;
}

// The published pointers refer to state of the flow pass just run, so they are dropped once the
// pass is over.
void ClearPublished() {
  if (!CurrentPlayScene) return;
  CurrentPlayScene->CurrentChara = nullptr;
  CurrentPlayScene->CurrentRunningFlow = nullptr;
  CurrentPlayScene->CurrentCommandRunState = nullptr;
}

}  // namespace

// Places the collision box within a 32 by 32 cell, always centred across, and down either at the
// cell's foot or centred. A box 20 wide and 28 high gets offset X 6, and offset Y 4 at the foot or
// 2 when centred.
void HeroChara::HeroHitSizes(int& offsetX, int& offsetY, int& width, int& height) const {
  const StageData& s = CurrentStage;
  const bool fly = Floating != 0;
  width = fly ? s.heroBodyFlyW : s.heroBodyW;
  height = fly ? s.heroBodyFlyH : s.heroBodyH;
  const int bottom = fly ? s.heroBodyFlyBottom : s.heroBodyBottom;
  offsetX = (32 - width) >> 1;
  offsetY = bottom ? 32 - height : (32 - height) >> 1;
}

// Rebuilds the sizes from the stage settings at scale 1, then derives the other boxes from them.
// With scaleNow 0 the caller has to apply the scale afterwards, as InitHeroChara does through
// SetScale.
void HeroChara::SetHeroMoveMode(int flying, int scaleNow) {
  const int wasFloating = Floating;
  Def.flying = static_cast<std::uint8_t>(flying);
  SetMoveMode(flying);
  // Only a real change of mode grants the grace, which RunFlows counts down by one per pass. Going
  // from floating to walking also drops all speed, so none of the flight carries over into the
  // fall.
  if (Floating != wasFloating) {
    CrushGrace = 2;
    if (wasFloating && !Floating) Vx = Vy = Ax = Ay = 0;
  }
  int ox, oy, w, h;
  // Reads Floating, so it has to come after SetMoveMode.
  HeroHitSizes(ox, oy, w, h);
  PictureOffsetX = BasePictureOffsetX = ox;
  PictureOffsetY = BasePictureOffsetY = oy;
  BoxWidth = BaseBoxWidth = w;
  BoxHeight = BaseBoxHeight = h;
  PictureWidth = BasePictureWidth = 32;
  PictureHeight = BasePictureHeight = 32;
  const StageData& s = CurrentStage;
  ChooseBodyBox(Def.hitBoxSource, Floating ? s.heroCharaFlyBottom : s.heroCharaBottom,
                Floating ? s.heroCharaFlyW : s.heroCharaW, Floating ? s.heroCharaFlyH : s.heroCharaH, s.heroShotW,
                s.heroShotH, s.playerShotW, s.playerShotH);
  CentreBoxOnCell(ShotBox, ShotBoxBase, s.heroShotW, s.heroShotH, ox, oy);
  CentreBoxOnCell(ItemBox, ItemBoxBase, s.heroItemW, s.heroItemH, ox, oy);
  // The values were reset to scale 1 above, so repeated calls do not multiply the scale up. X and
  // Y are not shifted here, unlike in SetScale.
  if (scaleNow) {
    const int k = GiantScale;
    BoxWidth *= k;
    BoxHeight *= k;
    PictureOffsetX *= k;
    PictureOffsetY *= k;
    PictureWidth *= k;
    PictureHeight *= k;
    ScaleHitBoxes(k);
  }
  // The list holds copies of the boxes, so it is built after the last change to them.
  BuildHitBoxDisplayList();
}

// Entries are positioned relative to the collision box, and DrawHero adds the picture offset and
// screen position. Rebuilding also restarts the colour counters at 0.
void HeroChara::BuildHitBoxDisplayList() {
  const StageData& s = CurrentStage;
  auto entry = [](int kind, int mode, int colour, int x, int y, int w, int h) {
    HitBoxDisplayEntry e;
    e.Kind = kind;
    e.Mode = mode;
    // Each colour group takes four palette entries from 208 on: group 3 starts at 220, and the
    // drawing code steps through 220 to 223.
    e.Colour = 208 + 4 * colour;
    e.X = x;
    e.Y = y;
    e.Width = w;
    e.Height = h;
    return e;
  };
  HitBoxDisplay.clear();
  HitBoxDisplay.push_back(entry(0, s.heroBodyDisplay, s.heroBodyColour, 0, 0, BoxWidth, BoxHeight));
  HitBoxDisplay.push_back(entry(2, s.heroItemDisplay, s.heroItemColour, ItemBox[0], ItemBox[1], ItemBox[2], ItemBox[3]));
  HitBoxDisplay.push_back(entry(1, s.heroCharaDisplay, s.heroCharaColour, BodyBox[0], BodyBox[1], BodyBox[2], BodyBox[3]));
  HitBoxDisplay.push_back(entry(3, s.heroShotDisplay, s.heroShotColour, ShotBox[0], ShotBox[1], ShotBox[2], ShotBox[3]));
  // Largest first, so the smaller boxes are drawn over the larger ones.
  std::stable_sort(HitBoxDisplay.begin(), HitBoxDisplay.end(), [](const HitBoxDisplayEntry& a, const HitBoxDisplayEntry& b) {
    // The areas are compared as 64-bit products so that large scaled boxes cannot overflow; boxes
    // of equal area keep the order in which they were added.
    return static_cast<long long>(a.Width) * a.Height > static_cast<long long>(b.Width) * b.Height;
  });
}

void HeroChara::InitHeroChara(int serial, const CharacterDefinition& definition, double homeX, double homeY) {
  CharacterDefinition entry = definition;
  // A scale of 0 stands for normal size; it is replaced in a local copy, leaving the caller's
  // definition untouched.
  if (entry.giantScale == 0) entry.giantScale = 1;
  Serial = serial;
  PrepareCharaForStage(&entry, homeX, homeY, 0);
  // HeroHitSizes below chooses between the walking and flying sizes by this flag.
  Floating = Def.flying ? 1 : 0;
  int ox, oy, w, h;
  HeroHitSizes(ox, oy, w, h);
  // The null animation table leaves the sequencer's animations as they are. Move mode 0 makes the
  // hero a walker for the moment; SetHeroMoveMode then sets the mode of the definition.
  InitMovable(serial, Def.operatedBy, Def.playerNumber, Def.collisionGroup, Def.graphicNumber, nullptr, 0, ox, oy,
              w, h, 32, 32, 1, 0, 0);
  // Input stays null when there are no input records, and Jump tests for that before it reads a
  // key.
  Input = PlayerInputs.empty() ? nullptr : &CheckedAt(PlayerInputs, Def.playerNumber);
  SetHeroMoveMode(Def.flying, 0);
  // Runs while all sizes are still at scale 1, which is what the old scale of 1 states; at scale 1
  // it does nothing.
  SetScale(std::max<int>(1, Def.giantScale), 1);
  SpeedBlockStep = 4.0 / (CurrentStage.subStepsD > 0 ? CurrentStage.subStepsD : 1);
  Facing = LatchedFacing = Def.startFacing;
  CeilingLock = JumpForbidden = JumpHoldCount = 0;
  JumpReady = 1;
  FootEffectKind = FootEffectActive = FootEffectTimer = 0;
  FootEffectFactor = 0;
  // SetScale may have changed the boxes since SetHeroMoveMode built the list.
  BuildHitBoxDisplayList();
  TouchedItems.clear();
  InsertFlows(*this);
}

// Offsets and sizes are both multiplied, from the base values, so a new scale replaces the former
// one.
void HeroChara::ScaleHitBoxes(int scale) {
  for (int i = 0; i < 4; ++i) {
    BodyBox[i] = BodyBoxBase[i] * scale;
    ShotBox[i] = ShotBoxBase[i] * scale;
    ItemBox[i] = ItemBoxBase[i] * scale;
  }
}

// The item box starts from the whole pixel of X, and its right edge is inclusive: X 100.7 with
// offset 4 and width 24 covers 104 to 127.
void HeroChara::UpdateRectX() {
  UpdateBodyShotRectX();
  const double x = static_cast<int>(X);
  ItemLeft = x + ItemBox[0];
  ItemRight = ItemLeft + ItemBox[2] - 1;
}

void HeroChara::UpdateRectY() {
  UpdateBodyShotRectY();
  const double y = static_cast<int>(Y);
  ItemTop = y + ItemBox[1];
  ItemBottom = ItemTop + ItemBox[3] - 1;
}

// The camera follows first, from the position before the clamp. A floating hero is then held
// inside the scroll window (mode 0); a walking one is held only inside the stage (mode 1), which
// can report leaving the window.
int HeroChara::OnMovedX() {
  if (CurrentPlayScene) FollowWith(CurrentPlayScene->HorizontalCamera, X, BoxWidth, 320, 640);
  return ClampX(Floating ? 0 : 1);
}

int HeroChara::OnMovedY() {
  if (CurrentPlayScene) FollowWith(CurrentPlayScene->VerticalCamera, Y, BoxHeight, 240, 480);
  return ClampY(Floating ? 0 : 1);
}

void HeroChara::HeroScreenRect() {
  if (!CurrentPlayScene) return ComputeScreenRect();
  const ScrollAxis& h = CurrentPlayScene->HorizontalCamera;
  const ScrollAxis& v = CurrentPlayScene->VerticalCamera;
  // Under automatic scrolling, hero and camera are cut to whole pixels separately: 100.2 and 50.7
  // give 50. A following camera carries the hero's own fraction, so the difference is taken first
  // and the fraction cancels out instead of making the picture jitter.
  ScreenLeft = h.AutoScroll ? static_cast<int>(X) - static_cast<int>(h.Position) - PictureOffsetX
                            : static_cast<int>(X - h.Position - PictureOffsetX);
  ScreenRight = ScreenLeft + PictureWidth - 1;
  ScreenTop = v.AutoScroll ? static_cast<int>(Y) - static_cast<int>(v.Position) - PictureOffsetY
                           : static_cast<int>(Y - v.Position - PictureOffsetY);
  ScreenBottom = ScreenTop + PictureHeight - 1;
}

// RunFlows resets Vx to the base velocity, so the hero's own speed lives in Ax and is added here.
// Knockback replaces both for as long as it lasts.
int HeroChara::MoveX() {
  if (KnockbackX != 0) {
    Vx = KnockbackX;
  } else if (Ax != 0) {
    ApplyFriction(Ax, FrictionX);
    if (FootEffectKind == 3 && FootEffectActive) {
      const double s = StepsToSecondsOf(SpeedBlockStep) * (FootEffectFactor - 1);
      const double before = Ax;
      if (Ax > 0) Ax += s;
      else if (Ax < 0) Ax -= s;
      // The speed block can slow Ax down to 0 but not turn it round. With Ax at 0 after friction
      // it adds nothing, so it never sets a resting hero in motion.
      if ((before > 0 && Ax < 0) || (before < 0 && Ax > 0)) Ax = 0;
    }
    Vx += Ax;
  }
  const double t = CurrentStage.terminalSpeedPerSubStep;
  Vx = std::clamp(Vx, -t, t);
  X += Vx;
  // The edge code is dropped, so the caller gets 0 at a side edge too.
  OnMovedX();
  return 0;
}

int HeroChara::MoveY() {
  ApplyKnockbackY();
  if (KnockbackY == 0 && Floating) {
    ApplyFriction(Ay, FrictionY);
    Vy += Ay;
  }
  // The code must be taken from this clamp: for a walker, mode 2 lets Y pass the stage's end and
  // reports it, while OnMovedY afterwards pulls the hero back to that end.
  const int code = ApplyVelocityY(Floating ? 0 : 2);
  OnMovedY();
  // Codes 5 and 6 are the bottom of the stage and of the map; for a walker both become 7, a fall
  // out of the stage.
  if (!Floating && (code == 5 || code == 6)) return 7;
  return code;
}

// Runs one pass of the hero's flows and returns 1 when the flow step ends the pass early or no hit
// points are left. Speeds and per-pass flags are reset first because the commands write to them.
int HeroChara::RunFlows(int deathFlowsOnly) {
  if (CurrentPlayScene) {
    CurrentPlayScene->CurrentChara = this;
    CurrentPlayScene->HpTestFlag = 0;
  }
  // Base velocity: the camera's drift where the project or the hero follows the scroll.
  double sx = 0, sy = 0;
  if (CurrentPlayScene) {
    const ScrollAxis& h = CurrentPlayScene->HorizontalCamera;
    const ScrollAxis& v = CurrentPlayScene->VerticalCamera;
    sx = h.AutoScroll && !h.Pinned ? h.AutoScrollSpeed : 0;
    sy = v.AutoScroll && !v.Pinned ? v.AutoScrollSpeed : 0;
  }
  // A walker's Vy is left alone in all three branches, since jump and gravity build it up from
  // pass to pass. The system switch moves only a floating hero with the scroll, whereas ScrollSync
  // carries a walker along sideways too.
  if (SystemData.scrollSwitch) {
    Vx = Floating ? sx : 0;
    if (Floating) Vy = sy;
  } else if (ScrollSync) {
    Vx = sx;
    if (Floating) Vy = sy;
  } else {
    Vx = 0;
    if (Floating) Vy = 0;
  }
  GravityHold = 0;
  FrictionX = FrictionY = 1;
  MovedByCommand = 0;
  JumpHandled = 0;
  if (CrushGrace > 0) --CrushGrace;
  StartFlowAnimations(*this);
  if (StepRunningFlows(*this, deathFlowsOnly)) {
    ClearPublished();  // also on this early return: nothing stale stays published
    return 1;
  }
  ClearPublished();
  if (!PendingFlowChanges.empty()) {
    std::vector<CommandRecord> pending;
    // Taking the list over first keeps the loop valid should a change queue another one; that one
    // waits for the next pass.
    pending.swap(PendingFlowChanges);
    for (const CommandRecord& change : pending) ChangeFlowCommand(*this, change, 1);
  }
  FinishFlowPass(*this);
  // Falls back to the resting animation only when no command moved the hero and no speed of its
  // own remains.
  if (!MovedByCommand && Ax == 0 && Ay == 0) Sequencer.ChangeAnimation(Floating ? 2 : 0, 1);
  // No jump command ran in this pass, which counts as letting go of the key.
  if (!JumpHandled) {
    JumpHoldCount = 0;
    JumpReady = 1;
    CeilingLock = 0;
  }
  return Hp <= 0 ? 1 : 0;
}

// Handles take-off, holding and release of a jump, once per pass and only for a walker.
// JumpHoldCount counts the passes the key has been held and decides which of these applies.
void HeroChara::Jump(CommandRunState* state) {
  if (!state || Floating || JumpHandled) return;
  const int b = CurrentStage.subSteps > 0 ? CurrentStage.subSteps : 1;
  const int mode = Param(*state, 0);
  // The key: mode 0 always; otherwise the last key condition of the running flow, held now.
  bool hasKeys = false;
  bool pressed = mode == 0;
  const RunningFlow* flow = CurrentPlayScene ? CurrentPlayScene->CurrentRunningFlow : nullptr;
  if (flow) {
    const FlowRecord& record = FlowOf(*this, *flow);
    hasKeys = !record.keyConditions.empty();
    if (mode != 0) pressed = hasKeys && Input && CheckKeyCondition(*Input, record.keyConditions.back());
  }
  if (mode == 2) {
    // The height follows the own horizontal speed.
    const double v = std::fabs(Ax);
    const double s1 = Param(*state, 1) / (10.0 * b);
    const double s3 = Param(*state, 3) / (10.0 * b);
    int height;
    // With thresholds 1.0 and 0, heights 6 and 2 and a speed of 0.5, the height is (6 - 2) * 0.5 /
    // 1.0 + 2 = 4, that is 64 pixels. A first threshold of 0 always ends in this branch, so the
    // division below never meets 0.
    if (v >= s1)
      height = Param(*state, 2);
    else if (v <= s3)
      height = Param(*state, 4);
    else
      height = static_cast<int>((Param(*state, 2) - Param(*state, 4)) * v / s1 + Param(*state, 4));
    state->Speed = JumpSpeedForPixels(height * 16.0);
  }
  const int limit = state->UseTime;  // the hold limit: the command's use time, the rise's length
  if (pressed && !JumpForbidden) {
    ++JumpHoldCount;
    if (JumpHoldCount >= limit && (!RiseCut || Riding) && JumpReady && !CeilingLock && (Vy < 0 || Riding)) {
      RiseCut = 1;  // held to the end: the jump rises no further on its own
      // Take-off is possible only during the first b counts of a press, so a key still held from
      // earlier does not start a new jump on landing. Started prevents a second take-off by the
      // same command.
      JumpReady = 0;
    } else if (!Airborne && JumpHoldCount <= b && (!RiseCut || Riding) && JumpReady && !CeilingLock && !Knocked &&
               !state->Started) {
      bool jumped = false;
      if (!Riding) {
        Vy = state->Speed;
        jumped = true;
      } else if (CurrentPlayScene && CurrentPlayScene->CurrentSubStep == b) {
        // From a block character only on the frame's last sub-step, a little stronger.
        Vy = state->Speed * 1.0199999809265137;
        Riding = 0;
        jumped = true;
      }
      if (jumped) {
        JumpStarted = 1;
        state->Started = 1;
        if (state->Command) RequestObjectSound(state->Command->sound);
      }
    }
  } else {
    if (JumpHoldCount > 0 && JumpHoldCount < limit && !RiseCut && !CeilingLock && !JumpForbidden && !Knocked) {
      // Released early: the rise is cut short.
      Riding = 0;
      // A rise of -5 becomes -1.5. Setting RiseCut keeps the cut from being applied again in the
      // next pass.
      if (Vy < 0) Vy *= 0.3;
      RiseCut = 1;
    }
    JumpHoldCount = 0;
    JumpReady = 1;
    CeilingLock = 0;
  }
  // Back on the ground: a command with key conditions gets its Remaining zeroed, while one without
  // has Started cleared, so with mode 0 the hero hops again by itself.
  if (IsStandingOnSolid() && Vy >= 0 && (!hasKeys || !pressed)) {
    JumpHoldCount = 0;
    JumpReady = 1;
    CeilingLock = 0;
    Knocked = 0;
    if (hasKeys)
      state->Remaining = 0;
    else
      state->Started = 0;
  }
  JumpHandled = 1;
}

bool HeroChara::IsItemUntouched(int itemSerial) const {
  return std::find(TouchedItems.begin(), TouchedItems.end(), itemSerial) == TouchedItems.end();
}

// Removes every entry with this serial; an unknown serial changes nothing.
void HeroChara::ForgetTouchedItem(int itemSerial) {
  TouchedItems.erase(std::remove(TouchedItems.begin(), TouchedItems.end(), itemSerial), TouchedItems.end());
}

void HeroChara::ShowPopup(int kind, int number, int column) {
  if (!CurrentPlayScene) return;
  // Added at the end of the overlay list; the settings carry the hero's Serial.
  OverlayEntry& popup = AddOverlay(*CurrentPlayScene, CurrentPlayScene->OverlayList.end());
  SetUpOverlay(popup, 2, "", PopupSettings(kind, number, column, Serial));
}
