/*
 * Keeps a stage object's position within the map, scales it, steps its pictures and converts
 * settings into speeds per sub-step. A move limits the speed, adds it to the position and clamps
 * that axis; the clamp then refreshes the far edge, the rectangles and the tile numbers and
 * returns an edge code. The corner tests read those tile numbers, so they reflect the last clamp,
 * not a later change of X or Y. Scaled sizes are computed from base sizes kept beside them. The
 * stage settings and the running scene's cameras are shared by all of this.
 */
#include "actors/movable_object.h"

#include <cmath>

#include "gfx/dd_device.h"
#include "gfx/surface_table.h"
#include "play/play_scene.h"
#include "records/stage_data.h"
#include "runtime/checked_access.h"

namespace {

// The cameras of the running stage; a default axis when no scene exists (tests of pieces).
const ScrollAxis& HorizontalAxis() {
  // Static, so that the returned reference stays valid.
  static const ScrollAxis none;
  return CurrentPlayScene ? CurrentPlayScene->HorizontalCamera : none;
}
const ScrollAxis& VerticalAxis() {
  static const ScrollAxis none;
  return CurrentPlayScene ? CurrentPlayScene->VerticalCamera : none;
}

// Mode 0 holds the object in the scroll window and reports nothing, mode 1 holds it in the stage,
// and mode 2 holds it only in the whole map. Codes 1, 2 and 3 mean past the window, the stage and
// the map; on the vertical axis the lower side gives 4, 5 and 6 instead.
int ClampAxis(double& pos, double& far, int box, const ScrollAxis& axis, int mode, bool vertical) {
  int code = 0;
  switch (mode) {
    case 0:
      if (pos < axis.ScrollMinimum) pos = axis.ScrollMinimum;
      if (pos > axis.ScrollMaximum - box) pos = axis.ScrollMaximum - box;
      break;
    case 1: {
      bool clamped = false;
      if (pos < axis.StageStart) {
        pos = axis.StageStart;
        clamped = true;
      } else if (pos > axis.StageEnd - box) {
        pos = axis.StageEnd - box;
        clamped = true;
      }
      // An object just pushed back to the stage's edge reports 0, even if that edge lies outside
      // the scroll window.
      if (!clamped) {
        const double right = pos + box - 1;
        if (pos < axis.ScrollMinimum) code = 1;
        else if (right >= axis.ScrollMaximum) code = vertical ? 4 : 1;
      }
      break;
    }
    case 2: {
      const double right = pos + box - 1;
      // The bounds are tested from the outermost inward, so the farthest one crossed gives the
      // code; only the map's edge moves the object. Downward with extent 960, box 32 and position
      // 940, the edge 971 is too far: the position becomes 928 and the code 6.
      if (pos < 0) {
        pos = 0;
        code = 3;
      } else if (right >= axis.OuterExtent) {
        pos = axis.OuterExtent - box;
        code = vertical ? 6 : 3;
      } else if (pos < axis.StageStart) {
        code = 2;
      } else if (right >= axis.StageEnd) {
        code = vertical ? 5 : 2;
      } else if (pos < axis.ScrollMinimum) {
        code = 1;
      } else if (right >= axis.ScrollMaximum) {
        code = vertical ? 4 : 1;
      }
      break;
    }
    default:
      break;
  }
  // The far edge is inclusive and taken after clamping; an unknown mode does nothing but this.
  far = box + pos - 1;
  return code;
}

}  // namespace

// ---- AnimSequencer ----

void AnimSequencer::BuildAnimations(const int* const* table) {
  // The table is a null-ended list of arrays of triples: picture, duration, no-interrupt flag.
  // Each array must end in a triple with a negative picture, as nothing else stops the inner loop;
  // that triple is stored too, as the end code. The playing position is not reset here, so
  // StartAnimation should follow.
  Animations.clear();
  if (!table) return;
  for (int a = 0; table[a]; ++a) {
    std::vector<AnimStep> steps;
    const int* t = table[a];
    for (;; t += 3) {
      steps.push_back({t[0], t[1], static_cast<std::uint8_t>(t[2])});
      if (t[0] < 0) break;
    }
    Animations.push_back(std::move(steps));
  }
}

const AnimStep* AnimSequencer::CurrentStep() const {
  if (Animations.empty()) return nullptr;
  const std::vector<AnimStep>& anim = CheckedAt(Animations, Current);
  if (anim.empty()) return nullptr;
  return &CheckedAt(anim, Frame);
}

// Returns 0 and changes nothing when the current step forbids interruption, unless forced.
int AnimSequencer::StartAnimation(int n, int forced) {
  if (!forced) {
    const AnimStep* step = CurrentStep();
    if (step && step->noInterrupt) return 0;
  }
  Current = n;
  Frame = 0;
  Tick = 0;
  return 1;
}

int AnimSequencer::ChangeAnimation(int n, int forced) {
  // The animation already playing is not restarted, and this counts as success.
  if (n == Current) return 1;
  return StartAnimation(n, forced);
}

// Each call is one tick. A step of duration 15 ends on its fifteenth tick, and that same call
// already returns the following picture.
int AnimSequencer::AdvanceAnimation() {
  if (Animations.empty()) return 0;
  const std::vector<AnimStep>& anim = CheckedAt(Animations, Current);
  if (anim.empty()) return 0;
  const AnimStep& step = CheckedAt(anim, Frame);
  // A code step never advances: an animation made only of its end code holds.
  if (step.image >= 0) {
    ++Tick;
    if (Tick >= step.duration) {
      Tick = 0;
      if (static_cast<std::size_t>(Frame) + 1 < anim.size()) ++Frame;
      const AnimStep& next = CheckedAt(anim, Frame);
      // End codes are acted on at once, so they are not left as the current picture: -3 starts the
      // animation named in its duration field, -2 loops to the first step, and -1 steps back and
      // so holds the last picture.
      if (next.image == -3) {
        StartAnimation(next.duration, 1);
      } else if (next.image == -2) {
        Frame = 0;
      } else if (next.image == -1) {
        if (Frame > 0) --Frame;
      }
    }
  }
  return CurrentImage();
}

int AnimSequencer::CurrentImage() const {
  const AnimStep* step = CurrentStep();
  return step ? step->image : 0;
}

// ---- MovableObject ----

void MovableObject::CopyMovable(const MovableObject& other) { *this = other; }

// The caller supplies the old scale, and it must be the one in force, because the position shift
// depends on the difference. The new box size has to be set before KeepCentreOnScale, whose
// clamping uses it.
void MovableObject::SetScale(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  BoxWidth = BaseBoxWidth * newScale;
  BoxHeight = BaseBoxHeight * newScale;
  PictureOffsetX = BasePictureOffsetX * newScale;
  PictureOffsetY = BasePictureOffsetY * newScale;
  PictureWidth = BasePictureWidth * newScale;
  PictureHeight = BasePictureHeight * newScale;
  GiantScale = newScale;
  KeepCentreOnScale(newScale, oldScale);
  ScaleHitBoxes(newScale);
}

// Resets the object to scale 1, at rest and not yet present. X and Y are not touched, so placing
// it is up to the caller.
void MovableObject::InitMovable(int serial, int operatedBy, int playerNumber, int collisionClass,
                                int definitionValue, const int* const* animationTable, int startAnimation,
                                int pictureOffsetX, int pictureOffsetY, int boxWidth, int boxHeight,
                                int pictureWidth, int pictureHeight, int facing, int moveMode, int formationIndex) {
  Serial = serial;
  OperatedBy = operatedBy;
  PlayerNumber = playerNumber;
  CollisionClass = collisionClass;
  DefinitionValue = definitionValue;
  PictureOffsetX = BasePictureOffsetX = pictureOffsetX;
  PictureOffsetY = BasePictureOffsetY = pictureOffsetY;
  BoxWidth = BaseBoxWidth = boxWidth;
  BoxHeight = BaseBoxHeight = boxHeight;
  PictureWidth = BasePictureWidth = pictureWidth;
  PictureHeight = BasePictureHeight = pictureHeight;
  Facing = facing;
  FormationIndex = static_cast<std::int16_t>(formationIndex);
  Lifetime = kUnlimitedLifetime;
  Vx = Vy = Ax = Ay = 0;
  Present = OnScreen = 0;
  SpareByte = 0;
  GiantScale = 1;
  // Without a table the existing animations and their playing position are kept.
  if (animationTable) {
    Sequencer.BuildAnimations(animationTable);
    Sequencer.StartAnimation(startAnimation, 1);
  }
  SetMoveMode(moveMode);
}

void MovableObject::SetMoveMode(int mode) {
  static constexpr int kFloating[4] = {0, 1, 1, 1};
  static constexpr std::uint8_t kSubMode[4] = {1, 0, 1, 2};
  // Mode 0 is the one that gravity acts on, while 1 to 3 float and differ in MoveSubMode. A mode
  // outside 0 to 3 leaves the former one in force.
  if (mode < 0 || mode > 3) return;
  Floating = kFloating[mode];
  MoveSubMode = kSubMode[mode];
}

int MovableObject::ClampX(int mode) {
  const int code = ClampAxis(X, Right, BoxWidth, HorizontalAxis(), mode, false);
  // Rectangles and tile columns are derived from the clamped position, so they must come after it.
  UpdateRectX();
  LeftColumn = TileOf(X);
  RightColumn = TileOf(Right);
  return code;
}

int MovableObject::ClampY(int mode) {
  const int code = ClampAxis(Y, Bottom, BoxHeight, VerticalAxis(), mode, true);
  UpdateRectY();
  TopRow = TileOf(Y);
  BottomRow = TileOf(Bottom);
  return code;
}

void MovableObject::KeepCentreShiftX(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  // Half the growth goes to the left: a base width of 32 going from scale 1 to 3 moves X by -32,
  // and the middle of the now 96 wide box stays where it was.
  X -= (newScale - oldScale) * (BaseBoxWidth >> 1);
  ClampX(2);
}

void MovableObject::KeepCentreOnScale(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  KeepCentreShiftX(newScale, oldScale);
  // The vertical shift is left to the derived class; items, for example, grow upward from their
  // feet.
  AdjustAfterScale(newScale, oldScale);
}

void MovableObject::ComputeScreenRect() {
  // The camera is cut to whole pixels first, so objects all scroll by the same whole amount.
  const double camX = std::trunc(HorizontalAxis().Position);
  const double camY = std::trunc(VerticalAxis().Position);
  ScreenLeft = static_cast<int>(X - PictureOffsetX - camX);
  ScreenRight = ScreenLeft + PictureWidth - 1;
  ScreenTop = static_cast<int>(Y - PictureOffsetY - camY);
  ScreenBottom = ScreenTop + PictureHeight - 1;
}

bool MovableObject::IsOnScreen() const { return IsOnScreenAxes(false, false); }

// Tests the rectangle against the 640 by 480 view, where overlapping by a part is enough. A
// skipped axis counts as visible.
bool MovableObject::IsOnScreenAxes(bool skipX, bool skipY) const {
  const double camX = HorizontalAxis().Position;
  const double camY = VerticalAxis().Position;
  if (!skipX && !(Right >= camX && camX + 640 > X)) return false;
  if (!skipY && !(Bottom >= camY && camY + 480 > Y)) return false;
  return true;
}

// The whole rectangle has to fit, either in the map or in the stage.
bool MovableObject::IsInsideStage(bool wholeMap) const {
  const ScrollAxis& h = HorizontalAxis();
  const ScrollAxis& v = VerticalAxis();
  if (wholeMap) return X >= 0 && Right < h.OuterExtent && Y >= 0 && Bottom < v.OuterExtent;
  return h.StageStart <= X && Right < h.StageEnd && v.StageStart <= Y && Bottom < v.StageEnd;
}

// Flags and tiles are ordered left, right, top, bottom. With the camera at 640 and 2 tiles on the
// left, an object whose right edge is at 576 or less is outside.
bool MovableObject::IsOutsideMargins(const int flags[4], const int tiles[4]) const {
  if (OnScreen) return false;
  const ScrollAxis& h = HorizontalAxis();
  const ScrollAxis& v = VerticalAxis();
  if (flags[0] && std::trunc(h.Position - tiles[0] * 32) >= Right) return true;
  if (flags[1] && std::trunc(h.Position + tiles[1] * 32 + 640) <= X) return true;
  if (flags[3] && std::trunc(tiles[3] * 32 + v.Position + 480) <= Y) return true;
  if (flags[2] && std::trunc(v.Position - tiles[2] * 32) >= Bottom) return true;
  // Reaching the map's border counts as outside whatever the flags say.
  return X <= 0 || Right >= h.OuterExtent - 1 || Y <= 0 || Bottom >= v.OuterExtent - 1;
}

// Looks at the tiles under the four corners only; whether a block counts as a hit depends on the
// object's CollisionClass.
bool MovableObject::HitsBlockAtCorners() const {
  if (!CurrentPlayScene) return false;
  const PlayScene& s = *CurrentPlayScene;
  const int cols[2] = {LeftColumn, RightColumn};
  const int rows[2] = {TopRow, BottomRow};
  for (int c : cols)
    for (int r : rows)
      if (BlockHitKindFor(s.BlockAt(s.CellOf(c, r)), CollisionClass) != 0) return true;
  return false;
}

bool MovableObject::HitsBlockAtCornersFast() const {
  if (!CurrentPlayScene) return false;
  const PlayScene& s = *CurrentPlayScene;
  const int shift = s.HorizontalCamera.RowShift;
  // A cell index is the column plus the row shifted by RowShift: with a shift of 7, column 5 in
  // row 3 is 5 + 384 = 389.
  const int cells[4] = {LeftColumn + (TopRow << shift), LeftColumn + (BottomRow << shift),
                        RightColumn + (TopRow << shift), RightColumn + (BottomRow << shift)};
  for (int cell : cells)
    if (BlockHitKindFor(s.BlockAt(cell), CollisionClass) != 0) return true;
  return false;
}

bool MovableObject::OverlapsRect(double left, double top, double right, double bottom) const {
  // Edges are inclusive, so sharing a single pixel row or column counts as overlap.
  return X <= right && Right >= left && Y <= bottom && Bottom >= top;
}

int MovableObject::ApplyVelocityX(int mode) {
  const double t = CurrentStage.terminalSpeedPerSubStep;
  // The limit is written back to Vx, so excess speed is lost and not saved for later steps.
  if (Vx > t) Vx = t;
  if (Vx < -t) Vx = -t;
  X += Vx;
  return ClampX(mode);
}

int MovableObject::ApplyVelocityY(int mode) {
  const double t = CurrentStage.terminalSpeedPerSubStep;
  if (Vy > t) Vy = t;
  if (Vy < -t) Vy = -t;
  Y += Vy;
  return ClampY(mode);
}

void MovableObject::ApplyGravity() {
  if (!Floating) Vy += CurrentStage.gravityPerSubStep;
}

// Brings the value towards 0 and stops there: 0.3 with a deceleration of 0.5 becomes 0, not -0.2.
// The hero passes its own speed Ax here.
void MovableObject::ApplyFriction(double& velocity, int enabled) const {
  if (!enabled) return;
  if (velocity > 0) {
    velocity -= Deceleration;
    if (velocity < 0) velocity = 0;
  } else if (velocity < 0) {
    velocity += Deceleration;
    if (velocity > 0) velocity = 0;
  }
}

double MovableObject::JumpSpeedForPixels(double pixels) const {
  const double g = CurrentStage.gravityPerSubStep;
  // The start speed, negative for upward, whose rise adds up to the wanted pixels when gravity is
  // added before each move. With g = 1 and 6 pixels it is (-1 - 7) / 2 = -4, which rises 3 + 2 + 1
  // = 6.
  double v = (-g - std::sqrt(g * (g + 8 * pixels))) * 0.5;
  if (OperatedBy == 0) v *= 0.99 - CurrentStage.gravity * 0.025;
  return v;
}

double MovableObject::JumpSpeedForHeight(int hbl) const {
  // Only the low byte counts, read as signed, in units of 16 pixels.
  return JumpSpeedForPixels(static_cast<std::int8_t>(hbl) * 16.0);
}

// ---- units ----

int HblToPixels(int hbl) { return hbl * 16; }

double AccelFromSetting(int hundredths) {
  // Divided twice because the result is added once per sub-step to a speed that is itself per
  // sub-step: 50 with 4 sub-steps gives 0.5 / 16 = 0.03125.
  return hundredths * 0.01 / (CurrentStage.subStepsD * CurrentStage.subStepsD);
}

double SpeedFromTenths(int tenthsPerFrame) { return tenthsPerFrame * 0.1 / CurrentStage.subStepsD; }

// A tenth of a second is 6 frames at 60 per second, so 10 tenths with 4 sub-steps make 240 steps.
int TimeFromTenths(int tenths) { return tenths * 6 * CurrentStage.subSteps; }

double StepsToSeconds(int steps) {
  return steps / CurrentStage.subStepsD * 0.016666666666666666;
}

int StepsToApex(double vy) {
  const double g = CurrentStage.gravityPerSubStep;
  if (g == 0) return 0;
  // The steps until gravity has used up the upward speed, plus one frame of sub-steps: vy -4 with
  // g 1 and 4 sub-steps gives 8.
  return static_cast<int>(CurrentStage.subStepsD - vy / g);
}

int JumpRiseTenths(int hbl) {
  // Rise time of a player-operated jump, as the jump commands count it.
  MovableObject probe;
  const int b = CurrentStage.subSteps > 0 ? CurrentStage.subSteps : 1;
  // Whole frames, then whole tenths, plus one: 100 steps at 4 per frame are 25 frames, giving 4 +
  // 1 = 5.
  return (StepsToApex(probe.JumpSpeedForHeight(hbl)) / b) / 6 + 1;
}

void JumpSpeedForDistance(double& vx, double& vy, int strength, double dx, double dy) {
  // Strength 0 leaves both speeds as they were, whereas a distance of 0 sets them to 0.
  if (strength == 0) return;
  const double s = std::fabs(dx) + std::fabs(dy);
  if (s == 0) {
    vx = vy = 0;
    return;
  }
  const double b = CurrentStage.subStepsD;
  auto speed = [b](double d) {
    if (d > 0) return (std::sqrt(128 * b * d + 1) - 1) / (2 * b);
    if (d < 0) return -(std::sqrt(1 - 128 * b * d) - 1) / (2 * b);
    return 0.0;
  };
  // The strength is split by each axis's share of |dx| + |dy|: strength 4 over 30 and -10 gives 3
  // and -1. Each part keeps its sign, and the speed formula is mirrored for negative values.
  vx = speed(strength * dx / s);
  vy = speed(strength * dy / s);
}

// Each shot picture has its alternative 18 places further on. The wanted one is used if loaded,
// otherwise the other number is returned without testing it.
int ShotSurfaceFor(int surface, int alternativeWanted) {
  if (DDSurfaceTableAliased()) return surface;
  auto holds = [](int n) {
    return n >= 0 && n < kSurfaceTableSize && SurfaceTable[n].lpDDS != nullptr;
  };
  if (!alternativeWanted) return holds(surface) ? surface : surface + 18;
  return holds(surface + 18) ? surface + 18 : surface;
}
