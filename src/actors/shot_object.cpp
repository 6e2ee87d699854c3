// Shots and swords: set-up from a command's settings, flight per sub-step, edges and blocks.
#include "actors/shot_object.h"

#include <algorithm>
#include <cmath>

#include "actors/chara_object.h"
#include "play/play_scene.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/checked_access.h"

namespace {

// Shot pictures: animation 0 three images of 7 frames then the end code; animation 1 two images
// of 8 frames, looping.
const int kShotAnimation0[] = {0, 7, 0, 1, 7, 0, 2, 7, 0, -4, 0, 0};
const int kShotAnimation1[] = {0, 8, 0, 1, 8, 0, -2, 0, 0};
const int* const kShotAnimations[] = {kShotAnimation0, kShotAnimation1, nullptr};

const SwordPartRecord* SwordPart(int type, int frame) {
  const std::vector<SwordTypeRecord>& table = ProjectDatabase.SwordType;
  if (type < 0 || static_cast<std::size_t>(type) >= table.size()) return nullptr;
  const std::vector<SwordPartRecord>& parts = table[static_cast<std::size_t>(type)].parts;
  if (frame < 0 || static_cast<std::size_t>(frame) >= parts.size()) return nullptr;
  return &parts[static_cast<std::size_t>(frame)];
}

// The scroll part of the velocity on one axis: the auto-scroll speed for a scroll-synced shot,
// nothing while the camera is held at a limit.
double ScrollPart(const ScrollAxis& axis, int sync) {
  if (SystemData.scrollSwitch || !sync || !axis.AutoScroll || axis.Pinned) return 0;
  return axis.AutoScrollSpeed;
}

}  // namespace

void ShotObject::InitShotObject(int serial, const CharaObject& firer, int kind, cEdShot& settings,
                                const ShotSpawn& spawn) {
  if (settings.size == 0) settings.size = 1;
  Settings = settings;
  const int facing = spawn.vx > 0 ? 1 : spawn.vx < 0 ? 0 : firer.Facing;
  int w = 16, h = 16;
  if (kind == 12) {
    const SwordPartRecord* f = SwordPart(Settings.guidance, 0);
    w = f ? f->width : 0;
    h = f ? f->height : 0;
    IsShot = 0;
  } else {
    IsShot = 1;
  }
  OwnerSerial = firer.Serial;
  DrawLayer = firer.Def.z;
  InitMovable(serial, firer.OperatedBy, firer.PlayerNumber, Settings.group, Settings.graphic, kShotAnimations, IsShot,
              0, 0, w, h, 16, 16, facing, 1, spawn.volleyIndex);
  if (Settings.firersGroup) {
    Settings.group = static_cast<std::int8_t>(firer.Def.collisionGroup);
    CollisionClass = firer.Def.collisionGroup;
  }
  ShotGroup = CollisionClass;
  const StageData& s = CurrentStage;
  if (!IsShot) {
    HitBoxBase[0] = HitBoxBase[1] = 0;
    HitBoxBase[2] = w;
    HitBoxBase[3] = h;
  } else {
    const int hw = firer.OperatedBy == 0 ? s.playerShotW : s.computerShotW;
    const int hh = firer.OperatedBy == 0 ? s.playerShotH : s.computerShotH;
    HitBoxBase[0] = 8 - (hw >> 1);
    HitBoxBase[1] = 8 - (hh >> 1);
    HitBoxBase[2] = hw;
    HitBoxBase[3] = hh;
  }
  std::copy(std::begin(HitBoxBase), std::end(HitBoxBase), std::begin(HitBox));
  SetScale(Settings.size, 1);
  X = spawn.x;
  ShotClampX();
  Y = spawn.y;
  ClampY(2);
  const double b = s.subStepsD > 0 ? s.subStepsD : 1;
  BaseVx = spawn.vx / b;
  BaseVy = spawn.vy / b;
  if (Settings.accelerate) {
    Acceleration = (Settings.accelerationStep * spawn.volleyIndex + Settings.acceleration) * 0.1 / b;
    Accelerating = 1;
    ShotAccelTowards(Ax, Ay, spawn.vx, spawn.vy);
  } else {
    Acceleration = Ax = Ay = 0;
    Accelerating = 0;
  }
  Vx = Vy = 0;
  ScrollSync = Settings.scrollSync;
  if (Settings.timeLimit) LifeCounter = spawn.life * s.subSteps * 6;
  if (Settings.rangeLimit) {
    const double d = std::max(0, spawn.range * 16 - BoxWidth);
    const double e = std::fabs(spawn.speed / b);
    if (d > 0 && e > 0) {
      RangeCounter = static_cast<int>(d / e);
    } else {
      RangeCounter = static_cast<int>(b);
      if (e > 0 && static_cast<int>(b * e) > BoxWidth) RangeCounter = static_cast<int>(BoxWidth / e);
    }
    if (RangeCounter < b) {
      // The range ends within one frame: the shot covers it in that frame.
      const double sum = std::fabs(spawn.vx) + std::fabs(spawn.vy);
      if (sum > 0) {
        BaseVx = (d / b) * spawn.vx / sum;
        BaseVy = (d / b) * spawn.vy / sum;
      }
      RangeCounter = static_cast<int>(b);
    }
  }
  StepCounter = SwordFrame = StartStep = EndStep = Done = 0;
  // Only the homing kinds keep the firer's target; the launcher registers the stored copy.
  TargetSerial = (Settings.guidance == 3 || Settings.guidance == 6) && IsShot ? firer.TargetSerial : kNoSerial;
}

void ShotObject::ShotAccelTowards(double& ax, double& ay, double vx, double vy) const {
  const double perSecond = 1.0 / (CurrentStage.subStepsD > 0 ? CurrentStage.subStepsD : 1) / 60.0;
  const double a = Acceleration;
  if (vx == 0 && vy == 0) {
    ax = ay = 0;
  } else if (vx == 0) {
    ax = 0;
    ay = (vy < 0 ? -a : a) * perSecond;
  } else if (vy == 0) {
    ay = 0;
    ax = (vx < 0 ? -a : a) * perSecond;
  } else {
    const double n = std::sqrt(vx * vx + vy * vy);
    ax = vx / n * a * perSecond;
    ay = vy / n * a * perSecond;
  }
}

void ShotObject::ScaleHitBoxes(int scale) {
  for (int i = 0; i < 4; ++i) HitBox[i] = HitBoxBase[i] * scale;
}

void ShotObject::AdjustAfterScale(int newScale, int oldScale) {
  Y -= (newScale - oldScale) * (BaseBoxHeight >> 1);
  ClampY(2);
}

void ShotObject::UpdateRectX() {
  HitLeft = static_cast<int>(X) + HitBox[0];
  HitRight = HitLeft + HitBox[2] - 1;
}

void ShotObject::UpdateRectY() {
  HitTop = static_cast<int>(Y) + HitBox[1];
  HitBottom = HitTop + HitBox[3] - 1;
}

int ShotObject::ShotClampX() {
  int code = 0;
  const int extent = CurrentPlayScene ? CurrentPlayScene->HorizontalCamera.OuterExtent : 0;
  if (X < 0) {
    X = 0;
    code = 3;
  } else if (extent > 0 && X + BoxWidth - 1 >= extent) {
    X = extent - BoxWidth;
    code = 3;
  }
  Right = X + BoxWidth - 1;
  UpdateRectX();
  LeftColumn = static_cast<int>(X) >> 5;
  RightColumn = static_cast<int>(Right) >> 5;
  return code;
}

int ShotObject::UpdateShot() {
  if (!IsShot) return UpdateSword();
  double scrollX = 0, scrollY = 0;
  if (CurrentPlayScene) {
    scrollX = ScrollPart(CurrentPlayScene->HorizontalCamera, ScrollSync);
    scrollY = ScrollPart(CurrentPlayScene->VerticalCamera, ScrollSync);
  }
  Vx = scrollX;
  if (Floating) Vy = scrollY;
  RunShotGuidance(*this);
  // A falling shot (no longer floating) keeps its vertical velocity from step to step, so it
  // gains its vertical acceleration in ShotStepY only: adding it here too would double it.
  if (Accelerating) {
    BaseVx += Ax;
    if (Floating) BaseVy += Ay;
  }
  Vx += BaseVx;
  if (Floating) Vy += BaseVy;
  if (Settings.timeLimit) {
    if (LifeCounter <= 0) return 1;
    --LifeCounter;
  }
  if (Vx != 0) Facing = Vx >= 0 ? 1 : 0;
  // The range counter holds the moves left, as the life counter does: a counter already at 0
  // ends the flight, so a shot slowed to one frame still makes its moves.
  if (Settings.rangeLimit) {
    if (RangeCounter > 0) {
      --RangeCounter;
    } else {
      if (!Settings.stopAtRange) return 1;
      BaseVx = BaseVy = 0;
      Settings.guidance = 0;
      Accelerating = 0;
      Ax = Ay = 0;
      Vx = scrollX;
      if (Floating) Vy = scrollY;
    }
  }
  return 0;
}

int ShotObject::ShotStepX() {
  // On top of the base velocity's gain in UpdateShot; vx is set again at every update, so this
  // term does not build up.
  if (Ax != 0) Vx += Ax;
  if (Vx != 0) {
    const double t = CurrentStage.terminalSpeedPerSubStep;
    if (t > 0) Vx = std::clamp(Vx, -t, t);
    X += Vx;
    ShotClampX();
  }
  return 0;
}

int ShotObject::ShotStepY() {
  if (Ay != 0) Vy += Ay;
  if (Vy != 0) {
    ApplyVelocityY(2);
    ClampY(2);
  }
  return 0;
}

int ShotObject::ShotHitsBlock() {
  if (Settings.passesBlocks == 1 || !CurrentPlayScene) return 0;
  const PlayScene& s = *CurrentPlayScene;
  auto solidAt = [&](double px, double py) {
    const int column = static_cast<int>(px) >> 5, row = static_cast<int>(py) >> 5;
    return BlockHitKindFor(s.BlockAt(s.CellOf(column, row)), CollisionClass) != 0;
  };
  // A box larger than a tile on either axis is sampled on a grid, so a tall narrow sword meets
  // a block in its middle rows too.
  if (BoxWidth > 32 || BoxHeight > 32) {
    for (int dy = 0;; dy += 32) {
      const int yy = std::min(dy, BoxHeight - 1);
      for (int dx = 0;; dx += 32) {
        const int xx = std::min(dx, BoxWidth - 1);
        if (solidAt(X + xx, Y + yy)) return 1;
        if (xx >= BoxWidth - 1) break;
      }
      if (yy >= BoxHeight - 1) break;
    }
    return 0;
  }
  const int cols[2] = {LeftColumn, RightColumn};
  const int rows[2] = {TopRow, BottomRow};
  for (int c : cols)
    for (int r : rows)
      if (BlockHitKindFor(s.BlockAt(s.CellOf(c, r)), CollisionClass) != 0) return 1;
  return 0;
}

int ShotObject::UpdateSword() {
  if (!CurrentPlayScene) return 1;
  PlayScene& scene = *CurrentPlayScene;
  CharaObject* owner = scene.FindCharaBySerial(OwnerSerial);
  if (!owner) return 1;
  owner->ComputeScreenRect();
  Facing = owner->Facing;
  const SwordPartRecord* f = SwordPart(Settings.guidance, SwordFrame);
  if (!f) return 1;
  const int k = Settings.size > 0 ? Settings.size : 1;
  if (StepCounter == 0) {
    BasePictureWidth = BaseBoxWidth = HitBoxBase[2] = f->width;
    BasePictureHeight = BaseBoxHeight = HitBoxBase[3] = f->height;
    PictureWidth = BoxWidth = HitBox[2] = k * f->width;
    PictureHeight = BoxHeight = HitBox[3] = k * f->height;
  }
  const int L = owner->ScreenLeft, T = owner->ScreenTop, R = owner->ScreenRight, B = owner->ScreenBottom;
  const int W = R - L + 1, H = B - T + 1;
  const double cx = scene.HorizontalCamera.Position, cy = scene.VerticalCamera.Position;
  const bool right = owner->Facing == 1;
  switch (f->position) {
    case 0:
      X = right ? cx + R + 1 : cx + L - BoxWidth;
      Y = T + (H >> 1) + cy - (BoxHeight >> 1);
      break;
    case 1:
      Facing = right ? 0 : 1;
      X = right ? cx + L - BoxWidth : cx + R + 1;
      Y = T + (H >> 1) + cy - (BoxHeight >> 1);
      break;
    case 2:
      X = L + (W >> 1) + cx - (BoxWidth >> 1);
      Y = T + cy - BoxHeight;
      break;
    case 3:
      X = L + (W >> 1) + cx - (BoxWidth >> 1);
      Y = cy + B + 1;
      break;
    default: break;
  }
  X += (right && f->xFlip ? -1 : 1) * f->xOffset * k;
  Y += (right && f->yFlip ? -1 : 1) * f->yOffset * k;
  ShotClampX();
  ClampY(2);
  ++StepCounter;
  if (f->duration * CurrentStage.subSteps * 6 >= StepCounter) return 0;
  StepCounter = 0;
  ++SwordFrame;
  return SwordPart(Settings.guidance, SwordFrame) ? 0 : 1;
}

ShotObject& AddShotObject(const ShotObject& shot) {
  PlayScene& scene = *CurrentPlayScene;
  ShotObject& stored = scene.ShotList.emplace_back(shot);
  if (stored.ShotGroup < 0 || stored.ShotGroup >= static_cast<int>(scene.ShotGroups.size())) {
    CheckedAt(scene.ShotGroups, stored.ShotGroup);  // reports the bad index
    stored.ShotGroup = 0;
  }
  scene.AddShotToGroupList(stored);
  // The stored copy is what the target's aimed list names.
  if (stored.TargetSerial != kNoSerial) {
    if (CharaObject* t = scene.FindCharaBySerial(stored.TargetSerial)) t->AimedShots.push_back(stored.Serial);
    else stored.TargetSerial = kNoSerial;
  }
  scene.MarkObjectsChanged();
  return stored;
}
