// The other characters: set-up from their definitions, the activity range and activation groups,
// their moves with the map's edges, their flow pass and the jump of a computer-operated character.
#include "actors/enemy_chara.h"

#include <algorithm>

#include "actors/chara_conditions.h"
#include "flows/flow_runtime.h"
#include "play/play_calls.h"
#include "play/play_scene.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/window_requests.h"

namespace {

// Activity ranges of the definition: 0 both axes, 1 horizontal only, 2 vertical only, 3 always.
constexpr int kRangeHorizontal = 1;
constexpr int kRangeVertical = 2;
constexpr int kRangeAlways = 3;

// A group number outside the scene's bytes names no group.
bool HasGroup(const std::vector<std::uint8_t>& groups, int number) {
  return number >= 0 && static_cast<std::size_t>(number) < groups.size();
}

}  // namespace

void EnemyChara::InitEnemyChara(int serial, const CharacterDefinition& definition, const ItemObject* carried,
                                double homeX, double homeY, int formationIndex) {
  CharacterDefinition entry = definition;
  if (entry.giantScale == 0) entry.giantScale = 1;
  Serial = serial;
  PrepareCharaForStage(&entry, homeX, homeY, formationIndex);
  const StageData& s = CurrentStage;
  const bool fly = Def.flying != 0;
  int w = 32, h = 32, ox = 0, oy = 0;
  if (!Def.blockCharacter) {
    w = fly ? s.otherBodyFlyW : s.otherBodyW;
    h = fly ? s.otherBodyFlyH : s.otherBodyH;
    const int bottom = fly ? s.otherBodyFlyBottom : s.otherBodyBottom;
    ox = (32 - w) >> 1;
    oy = bottom ? 32 - h : (32 - h) >> 1;
  }
  // The flying byte is the move mode: 1 passes through blocks, 2 meets them, 3 is killed by them.
  InitMovable(serial, Def.operatedBy, Def.playerNumber, Def.collisionGroup, Def.graphicNumber, nullptr, 0, ox, oy, w,
              h, 32, 32, Def.startFacing, Def.flying, formationIndex);
  if (Def.blockCharacter) {
    // No body contact (scaling widens it); shots meet the whole cell.
    std::fill(std::begin(BodyBox), std::end(BodyBox), 0);
    std::fill(std::begin(BodyBoxBase), std::end(BodyBoxBase), 0);
    CentreBoxOnCell(ShotBox, ShotBoxBase, 32, 32, 0, 0);
  } else {
    ChooseBodyBox(Def.hitBoxSource, Floating ? s.otherCharaFlyBottom : s.otherCharaBottom,
                  Floating ? s.otherCharaFlyW : s.otherCharaW, Floating ? s.otherCharaFlyH : s.otherCharaH,
                  s.otherShotW, s.otherShotH, s.computerShotW, s.computerShotH);
    CentreBoxOnCell(ShotBox, ShotBoxBase, s.otherShotW, s.otherShotH, ox, oy);
  }
  SetScale(std::max<int>(1, Def.giantScale), 1);
  IconCounter = 0;
  Carried = carried ? *carried : ItemObject{};
  SkipX = Def.activityRange == kRangeVertical || Def.activityRange == kRangeAlways ? 1 : 0;
  SkipY = Def.activityRange == kRangeHorizontal || Def.activityRange == kRangeAlways ? 1 : 0;
  Appeared = 0;
  Active = 0;
  Sequencer.StartAnimation(Floating ? 0 : 1, 1);
  InsertFlows(*this);
}

void EnemyChara::PlaceEnemyAtTile(int column, int row) {
  X = (column + kMapMarginTiles) * 32 + BasePictureOffsetX + 0.5;
  Y = (row + kMapMarginTiles) * 32 + BasePictureOffsetY;
  KeepCentreOnScale(std::max(1, GiantScale), 1);
  OnMovedX();
  OnMovedY();
}

int EnemyChara::UpdateActivity(std::vector<std::uint8_t>& groups) {
  if (!IsOnScreenAxes(SkipX != 0, SkipY != 0)) {
    Active = 0;
    return 0;
  }
  Active = 1;
  if (Def.groupMember && HasGroup(groups, Def.groupNumber)) groups[static_cast<std::size_t>(Def.groupNumber)] = 1;
  return 1;
}

int EnemyChara::CheckActivation(const std::vector<std::uint8_t>& groups) {
  const bool groupOn =
      Def.groupMember && HasGroup(groups, Def.groupNumber) && groups[static_cast<std::size_t>(Def.groupNumber)];
  if (!Active && !groupOn) {
    if (Floating) return 0;
    // A walker that leaves its range in the air keeps running until it lands.
    const bool inAir = Airborne || MapAirborne;
    if (!JumpStarted && !(Appeared && inAir)) return 0;
  }
  Appeared = 1;
  // The stay-active rule (value 1): once in range, always in range.
  if (Def.appearanceRule == 1) SkipX = SkipY = 1;
  ComputeScreenRect();
  return 1;
}

void EnemyChara::ScaleHitBoxes(int scale) {
  if (Def.blockCharacter) {
    const int box[4] = {0, 0, BoxWidth, BoxHeight};
    std::copy(std::begin(box), std::end(box), std::begin(BodyBox));
    std::copy(std::begin(box), std::end(box), std::begin(ShotBox));
    return;
  }
  for (int i = 0; i < 4; ++i) {
    BodyBox[i] = BodyBoxBase[i] * scale;
    ShotBox[i] = ShotBoxBase[i] * scale;
  }
}

int EnemyChara::OnMovedX() { return ClampX(2); }
int EnemyChara::OnMovedY() { return ClampY(2); }

// The edge code of the move itself: the clamp after it has already put the object back inside.
int EnemyChara::MoveX() {
  if (KnockbackX != 0) {
    Vx = KnockbackX;
  } else if (Ax != 0) {
    ApplyFriction(Ax, FrictionX);
    Vx += Ax;
  }
  const int code = ApplyVelocityX(2);
  OnMovedX();
  return code == 3 ? 4 : code;
}

int EnemyChara::MoveY() {
  ApplyKnockbackY();
  if (KnockbackY == 0 && Floating && Ay != 0) {
    ApplyFriction(Ay, FrictionY);
    Vy += Ay;
  }
  const int code = ApplyVelocityY(2);
  OnMovedY();
  if (Floating) return code == 3 || code == 6 ? 8 : code;
  return code == 5 || code == 6 ? 7 : code;
}

int EnemyChara::RunFlows(int deathFlowsOnly) {
  PlayScene* scene = CurrentPlayScene;
  if (scene) {
    scene->CurrentChara = this;
    scene->HpTestFlag = 0;
  }
  // Only a character that follows the scroll drifts with it, and not under the project's
  // scroll-follow rule (that one moves the hero alone).
  double sx = 0, sy = 0;
  if (scene && ScrollSync && !SystemData.scrollSwitch) {
    const ScrollAxis& h = scene->HorizontalCamera;
    const ScrollAxis& v = scene->VerticalCamera;
    sx = h.AutoScroll && !h.Pinned ? h.AutoScrollSpeed : 0;
    sy = v.AutoScroll && !v.Pinned ? v.AutoScrollSpeed : 0;
  }
  Vx = sx;
  if (Floating) Vy = sy;
  GravityHold = 0;
  FrictionX = FrictionY = 1;
  MovedByCommand = 0;
  if (CrushGrace > 0) --CrushGrace;
  StartFlowAnimations(*this);
  const int stop = StepRunningFlows(*this, deathFlowsOnly);
  if (scene) {
    // Cleared on every way out: nothing stale stays published for a character about to go.
    scene->CurrentChara = nullptr;
    scene->CurrentRunningFlow = nullptr;
    scene->CurrentCommandRunState = nullptr;
  }
  if (stop || Vanished) return 1;
  FinishFlowPass(*this);
  if (!MovedByCommand && Ax == 0 && Ay == 0) Sequencer.ChangeAnimation(Floating ? 2 : 0, 1);
  return Hp <= 0 ? 1 : 0;
}

void EnemyChara::Jump(CommandRunState* state) {
  if (!state) return;
  // A jump already started counts as airborne too: the command runs on for the length of the
  // rise and must not start it again before the character has left the ground.
  if (Airborne || JumpStarted || CeilingLock || Knocked || MapAirborne) return;
  if (state->Command) RequestObjectSound(state->Command->sound);
  Vy = state->Speed;
  JumpStarted = 1;
  RiseCut = 1;  // never cut short or held
  Riding = 0;
}
