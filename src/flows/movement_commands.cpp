/*
 * Turns move commands into character velocity. A set-up function converts the move record into
 * numbers in the CommandRunState, such as speed, use time, angle and offsets, and must run before
 * the handler of the same kind. The handler is then called step after step and works out a
 * velocity, in some moves only on the first call, which ApplyCommandMove adds to the character
 * together with facing and animation. Facing is 1 for right and 0 for left, while facing codes use
 * 1 for left, 2 for right and 0 for no change.
 */
#include "flows/movement_commands.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "actors/target_search.h"
#include "flows/flow_runtime.h"
#include "play/play_scene.h"
#include "records/flow_records.h"
#include "records/stage_data.h"
#include "runtime/window_requests.h"

const double Sqrt2 = std::sqrt(2.0);
const double HalfSqrt2 = 1.0 / std::sqrt(2.0);

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

// At least 1, because callers divide by it.
int SubSteps() { return CurrentStage.subSteps > 0 ? CurrentStage.subSteps : 1; }

// Casting a double outside the int range is undefined, so NaN becomes 0 and large values stop at
// the int limits. Other values lose their fraction.
int SaturateInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

// Null when the command carries no move record; the set-ups and handlers then leave without making
// a move.
const cEdMove* MoveOf(const CommandRunState& state) {
  return state.Command && state.Command->move ? state.Command->move.get() : nullptr;
}

// A parameter the command does not have reads as 0.
std::int32_t Param(const CommandRunState& state, std::size_t i) {
  return state.Command && i < state.Command->params.size() ? state.Command->params[i] : 0;
}

// The two per-frame move words that keep a warped screen position.
void ClearMoveFlags(CharaObject& c) { c.FrameMoveFlags[0] = c.FrameMoveFlags[1] = 0; }

int InputDirectionOfFlow() {
  const RunningFlow* f = CurrentPlayScene ? CurrentPlayScene->CurrentRunningFlow : nullptr;
  return f ? f->InputDirection : 0;
}

ScrollAxis* Camera(int axis) {
  if (!CurrentPlayScene) return nullptr;
  return axis == 0 ? &CurrentPlayScene->HorizontalCamera : &CurrentPlayScene->VerticalCamera;
}

double CameraPosition(int axis) {
  const ScrollAxis* a = Camera(axis);
  return a ? a->Position : 0;
}

// Time, speed and distance: time mode 1 derives the speed from the distance, time mode 2 the
// use time. A use time or speed of 0 there gives no move (speed 0, use time 0).
void ApplyTimeSpeedDistance(CommandRunState& state, const cEdMove& m, int formation) {
  // The step value spreads a formation: distance 4, step 2 and index 3 give 10, which is 160 in
  // unit 0, and a use time of 40 then yields speed 4. Extent modes other than 1 and 2 leave speed
  // and use time as they came.
  double distance = static_cast<double>(m.distanceStep) * formation + m.distance;
  if (m.distanceUnit == 0) distance *= 16;
  if (m.extentMode == 1) {
    state.Speed = state.UseTime != 0 ? distance / state.UseTime : 0;
  } else if (m.extentMode == 2) {
    if (state.Speed != 0) {
      state.UseTime = SaturateInt(distance / state.Speed);
    } else {
      state.UseTime = 0;
    }
  }
}

void OffsetsFromSettings(CommandRunState& state, const cEdMove& m, int facing) {
  // A cell is 32 dots: 2 cells and 5 dots make 69, or -69 when mirrored for a character facing
  // right.
  state.OffsetX = m.targetXDots + m.targetXCells * 32.0;
  state.OffsetY = m.targetYDots + m.targetYCells * 32.0;
  if (m.mirrorX && facing == 1) state.OffsetX = -state.OffsetX;
  if (m.mirrorY && facing == 1) state.OffsetY = -state.OffsetY;
}

void SetupAngle(CommandRunState& state, const cEdMove& m, int formation, int facing) {
  double angle = static_cast<double>(m.angleStep) * formation + m.angle;
  // An angle of 30 mirrors to 330. An angle of 0 mirrors to 360, which the next line brings back
  // to 0; the handlers test for exactly 0 to tell that no angle is set.
  if (m.mirrorAngle && facing == 1) angle = 360 - angle;
  if (angle >= 360) angle = std::fmod(angle, 360.0);
  state.Angle = angle;
}

// Facing code of a resolved direction: 1 left, 2 right, 0 for up and down.
int FacingCodeOf(int resolved) {
  switch (resolved) {
    case 2:
    case 8:
    case 9: return 1;
    case 3:
    case 10:
    case 11: return 2;
    default: return 0;
  }
}

void DirectionVelocity(const CharaObject& c, int resolved, double s, double& vx, double& vy, int& code) {
  // Diagonals split the speed so that its total stays s: speed 4 gives about 2.83 on each axis.
  const double h = s * HalfSqrt2;
  double x = 0, y = 0;
  switch (resolved) {
    case 2: x = -s; break;
    case 3: x = s; break;
    case 6: y = -s; break;
    case 7: y = s; break;
    case 8: x = -h, y = -h; break;
    case 9: x = -h, y = h; break;
    case 10: x = h, y = -h; break;
    case 11: x = h, y = h; break;
    // A code that names no direction leaves the velocity and facing code untouched, so the caller
    // must have set them.
    default: return;
  }
  vx = x;
  if (c.Floating) vy = y;
  if (!c.Def.fixedFacing) code = FacingCodeOf(resolved);
}

void AngledDirectionVelocity(const CharaObject& c, int resolved, double s, double angle, double& vx, double& vy,
                             int& code) {
  // Angles count clockwise from left, and the base turns them to the resolved direction, so angle
  // 0 equals the plain direction. Right with angle 30 gives 210 degrees: 0.87 of the speed to the
  // right and 0.5 downward.
  double base = 0;
  switch (resolved) {
    case 3: base = 180; break;
    case 6: base = 90; break;
    case 7: base = 270; break;
    case 8: base = 45; break;
    case 9: base = 315; break;
    case 10: base = 135; break;
    case 11: base = 225; break;
    default: break;
  }
  const double theta = (angle + base) * kDegreesToRadians;
  vx = -std::cos(theta) * s;
  if (c.Floating) vy = -std::sin(theta) * s;
  if (!c.Def.fixedFacing) code = FacingCodeOf(resolved);
}

void TargetPointVelocity(CharaObject& c, CommandRunState& state, const cEdMove& m) {
  // The screen rectangle is read just below, so it has to be current first. Adding the camera
  // position turns the picture's centre into stage coordinates.
  RefreshScreenRect(c);
  const double camX = CameraPosition(0), camY = CameraPosition(1);
  const double cx = c.ScreenLeft + c.PictureWidth / 2.0 + camX;
  const double cy = c.ScreenTop + c.PictureHeight / 2.0 + camY;
  const ScrollAxis* h = Camera(0);
  const ScrollAxis* v = Camera(1);
  double dx = 0, dy = 0;
  // Kind 0 is relative to the home position, kind 1 takes the offsets as the displacement itself,
  // kind 2 counts from the camera margins, and kind 3 is a place on the screen, hence the added
  // camera position.
  switch (m.coordinateKind) {
    case 0: dx = c.HomeX + state.OffsetX - cx, dy = c.HomeY + state.OffsetY - cy; break;
    case 1: dx = state.OffsetX, dy = state.OffsetY; break;
    case 2:
      dx = (h ? h->Margin : 10) * 32 + state.OffsetX + 16 - cx;
      dy = (v ? v->Margin : 10) * 32 + state.OffsetY + 16 - cy;
      break;
    case 3: dx = state.OffsetX + 16 + camX - cx, dy = state.OffsetY + 16 + camY - cy; break;
    default: break;
  }
  // An unused axis is dropped before the distance is taken, so the other axis gets the whole
  // speed; a locked axis is dropped afterwards and leaves the other its share. With dx 30, dy 40
  // and speed 5, no useX gives Vy 5, but noHorizontal gives Vy 4.
  if (!m.useX) dx = 0;
  if (!m.useY) dy = 0;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double s = state.Speed;
  state.Vx = state.Vy = 0;
  if (d != 0) {
    if (!m.noHorizontal) state.Vx = dx / d * s;
    if (!m.noVertical) state.Vy = dy / d * s;
  }
  // The small threshold keeps rounding leftovers from turning the character.
  if (!c.Def.fixedFacing) state.FacingCode = state.Vx < -1e-8 ? 1 : state.Vx > 1e-8 ? 2 : 0;
  // The run lasts as many whole steps as fit: 50 dots at speed 5 leave 10. At less than one step
  // away the count is 0, and stopAtPoint cancels the velocity so that the point is not overshot.
  if (m.finishOnArrival && s != 0) {
    const int steps = SaturateInt(std::fabs(d) / std::fabs(s));
    state.Remaining = steps;
    if (steps < 1 && m.stopAtPoint) {
      if (m.useX && !m.noHorizontal) state.Vx = 0;
      if (m.useY && !m.noVertical) state.Vy = 0;
      state.FacingCode = 0;
    }
  }
}

CharaObject* TargetOf(const CharaObject& c) {
  return CurrentPlayScene ? CurrentPlayScene->FindCharaBySerial(c.TargetSerial) : nullptr;
}

// A floating mover aims along the axes its locks leave; a ground mover only horizontally.
void AimAtTarget(CharaObject& c, CommandRunState& state, const cEdMove& m, double tx, double ty) {
  const bool arrivalTest = m.stopAtPoint != 0;
  if (c.Floating) {
    if (m.noHorizontal && !m.noVertical)
      MoveTowardPointY(state, c, ty, false, arrivalTest);
    else if (!m.noHorizontal && !m.noVertical)
      MoveTowardPoint(state, c, tx, ty, false, arrivalTest);
    else
      MoveTowardPointX(state, c, tx, false, arrivalTest);
    return;
  }
  if (m.noHorizontal) {
    state.Vx = state.Vy = 0;
    return;
  }
  MoveTowardPointX(state, c, tx, false, arrivalTest);
  state.Vy = 0;
}

}  // namespace

// The factor is 1/60, so v is spread over the sub-steps of 60 frames: with 2 sub-steps, 120
// becomes 1.
double StepsToSecondsOf(double v) { return v / SubSteps() * 0.016666666666666666; }

int DirectionFromInput(int inputDirection, int facing) {
  // Indexed by the numbering FirstKeyIndex returns; 5, up-left, becomes code 8.
  static const int kCodes[9] = {0, 2, 3, 6, 7, 8, 9, 10, 11};
  if (inputDirection >= 1 && inputDirection <= 8) return kCodes[inputDirection];
  return facing == 1 ? 3 : 2;  // none held (or a combination that names no direction): ahead
}

int ResolveMoveDirection(int code, const CharaObject& c, int inputDirection) {
  const bool right = c.Facing == 1;
  // Codes 0 and 1 are ahead and behind. Codes 4 and 5 are vertical but depend on facing: 4 is down
  // when facing right and up when facing left, and 5 is the reverse.
  switch (code) {
    case 0: return right ? 3 : 2;
    case 1: return right ? 2 : 3;
    case 4: return right ? 7 : 6;
    case 5: return right ? 6 : 7;
    case 12: {
      int d = DirectionFromInput(inputDirection, c.Facing);
      // A ground mover takes a diagonal as plain left or right; otherwise it would walk at only
      // 0.71 of its speed.
      if (!c.Floating) {
        if (d == 8 || d == 9) d = 2;
        if (d == 10 || d == 11) d = 3;
      }
      return d;
    }
    default: return code;
  }
}

int ApplyCommandMove(CharaObject& c, double vx, double vy, int code, CommandRunState& state, const cEdMove& m,
                     int force) {
  // Force lets a character with fixed facing turn as well, but keepFacing overrides it.
  if (!m.keepFacing && (!c.Def.fixedFacing || force)) {
    if (code == 1) c.Facing = 0;
    if (code == 2) c.Facing = 1;
  }
  if (m.inertia) {
    // Inertia builds up Ax and Ay instead of setting a speed at once. A push against the present
    // motion is scaled by reverseFactor and leaves the friction count alone; any other push, even
    // one of 0, clears it.
    auto build = [&](double& own, double v, int& friction) {
      const double gain = StepsToSecondsOf(v);
      if ((own > 0 && v < 0) || (own < 0 && v > 0)) {
        own += gain * m.reverseFactor;
      } else {
        own += gain;
        friction = 0;
      }
      // std::clamp needs its low bound not above its high one, so a negative MaxSpeed is made
      // positive first.
      own = std::clamp(own, -std::fabs(state.MaxSpeed), std::fabs(state.MaxSpeed));
    };
    build(c.Ax, vx, c.FrictionX);
    build(c.Ay, vy, c.FrictionY);
  } else {
    // Added rather than assigned, so velocity already gathered from elsewhere is kept.
    c.Vx += vx;
    c.Vy += vy;
  }
  // Leaving here also skips the moving flag, not just the animation.
  if (m.keepAnimation) return m.keepAnimation;
  c.MovedByCommand = 1;  // the moving flag
  return c.Sequencer.ChangeAnimation(c.Floating ? 3 : 1, 1);
}

// ---- set-up ----

void SetupStraightMove(CommandRunState& state, CharaObject& c, int facing) {
  const cEdMove* m = MoveOf(state);
  if (!m) return;
  SetupAngle(state, *m, c.FormationIndex, facing);
  // Offsets matter only when the move is given as a point; a move given as a direction does not
  // read them.
  if (m->howGiven == 1) OffsetsFromSettings(state, *m, facing);
  ApplyTimeSpeedDistance(state, *m, c.FormationIndex);
}

// Offsets are set up unconditionally here, unlike in the straight move.
void SetupChargeMove(CommandRunState& state, CharaObject& c, int facing) {
  const cEdMove* m = MoveOf(state);
  if (!m) return;
  SetupAngle(state, *m, c.FormationIndex, facing);
  OffsetsFromSettings(state, *m, facing);
  ApplyTimeSpeedDistance(state, *m, c.FormationIndex);
}

void SetupHomingMove(CommandRunState& state, CharaObject& c, int facing) {
  const cEdMove* m = MoveOf(state);
  if (!m) return;
  OffsetsFromSettings(state, *m, facing);
  // The radius fields carry the re-aim interval in frames here. Radius 10, step 5, formation index
  // 2 and 2 sub-steps give an interval of 40 calls.
  state.ReaimInterval = SaturateInt((static_cast<double>(m->radiusStep) * c.FormationIndex + m->radius) * SubSteps());
  ApplyTimeSpeedDistance(state, *m, c.FormationIndex);
}

void SetupTurnBackMove(CommandRunState& state, CharaObject& c, int) {
  if (const cEdMove* m = MoveOf(state)) ApplyTimeSpeedDistance(state, *m, c.FormationIndex);
}

void SetupCircleMove(CommandRunState& state, CharaObject& c, int facing) {
  const cEdMove* m = MoveOf(state);
  if (!m) return;
  const int f = c.FormationIndex;
  const int b = SubSteps();
  int sense = state.MoveOption;
  double extra = 0;
  // Mirroring one axis reverses the turning sense. With both mirrored the two flips cancel and
  // only the half turn of the start remains. Options 2 and 3 are not flipped, because
  // CircleMoveCommand derives their sense from the facing.
  if (facing == 1) {
    if (m->mirrorX) {
      if (sense == 0 || sense == 1) sense ^= 1;
      extra = 180;
    }
    if (m->mirrorY && (sense == 0 || sense == 1)) sense ^= 1;
  }
  // The flipped sense replaces the option, so a second set-up on the same state would flip it
  // back.
  state.MoveOption = static_cast<std::uint8_t>(sense);
  const double radius = std::clamp(static_cast<double>(m->radiusStep) * f + m->radius, 0.0, 20.0);
  state.Radius = radius * 16 * b;
  const double startBase = static_cast<double>(m->angleStep) * f + m->angle;
  // The distance fields hold the end angle for this move.
  const double endBase = static_cast<double>(m->distanceStep) * f + m->distance;
  state.StartAngle = (extra + startBase) * b;
  state.EndAngle = (extra + endBase) * b;
  // The larger angle comes first, so the span is not negative. From 0 to 360 with 2 sub-steps it
  // is 720, and a use time of 90 gives speed 4. The modes are numbered differently from
  // ApplyTimeSpeedDistance: 0 derives the speed and 1 the use time.
  const double span = endBase > startBase ? state.EndAngle - state.StartAngle : state.StartAngle - state.EndAngle;
  if (m->extentMode == 0) {
    state.Speed = state.UseTime != 0 ? span / state.UseTime / b : 0;
  } else if (m->extentMode == 1) {
    state.UseTime = state.Speed != 0 ? SaturateInt(std::fabs(span / state.Speed / b)) : 0;
  }
}

void SetupJump(CommandRunState& state, CharaObject& c, int) {
  if (!state.Command) return;
  const int height = Param(state, 2);
  state.Speed = c.JumpSpeedForHeight(height);
  const int tenths = JumpRiseTenths(height);
  const auto useTime = static_cast<std::int16_t>(std::clamp(tenths, -32768, 32767));
  // The command is asked for in writable form only when its value really changes.
  if (state.Command->useTime != useTime) WritableCommand(c, state).useTime = useTime;
  // A tenth of a second is 6 frames at 60 per second, so 5 tenths with 2 sub-steps last 60 steps.
  state.UseTime = SaturateInt(static_cast<double>(tenths) * SubSteps() * 6);
}

// ---- handlers ----

void StraightMoveCommand(CharaObject& c, CommandRunState& state) {
  ClearMoveFlags(c);
  const cEdMove* m = MoveOf(state);
  if (!m) return;
  // The velocity is fixed on the first call, and later calls repeat it, so held keys and facing
  // pick the direction only at the start.
  if (!state.Started) {
    state.Started = 1;
    // Cleared first because the direction helpers may write only one component or none.
    state.Vx = state.Vy = 0;
    if (m->howGiven == 0) {
      const int resolved = ResolveMoveDirection(state.MoveOption, c, InputDirectionOfFlow());
      if (state.Angle != 0)
        AngledDirectionVelocity(c, resolved, state.Speed, state.Angle, state.Vx, state.Vy, state.FacingCode);
      else
        DirectionVelocity(c, resolved, state.Speed, state.Vx, state.Vy, state.FacingCode);
    } else {
      TargetPointVelocity(c, state, *m);
    }
    if (!c.Floating) state.Vy = 0;
  } else {
    if (!c.Floating) state.Vy = 0;
    // A character with fixed facing that was turned since the last call carries on in the opposite
    // direction.
    if (m->reverseWithFacing && c.Def.fixedFacing == 1 && c.Facing != state.StoredFacing) {
      state.Vx = -state.Vx;
      state.Vy = -state.Vy;
    }
  }
  ApplyCommandMove(c, state.Vx, state.Vy, state.FacingCode, state, *m, 0);
  // Stored after the move is applied, since that can itself change the facing; the first
  // comparison therefore happens on the second call.
  state.StoredFacing = c.Facing;
}

void GroundTurnBackMoveCommand(CharaObject& c, CommandRunState& state) {
  if (c.Floating) return;
  ClearMoveFlags(c);
  const cEdMove* m = MoveOf(state);
  if (!m) return;
  double vx = c.FacingSign() * state.Speed;
  int code = 0;
  // During knockback the character neither turns back nor looks for ledges.
  if (c.KnockbackX == 0 && c.KnockbackY == 0) {
    if (c.OnCharacter) {  // the block-character push flag
      // Pushed by a block character (or come to rest on a character): turn back.
      const bool facedRight = c.Facing == 1;
      code = facedRight ? 1 : 2;
      vx = -vx;
      if (CharaObject* ridden = CurrentPlayScene ? CurrentPlayScene->FindCharaBySerial(c.RiddenSerial) : nullptr) {
        const double moved = ridden->X - c.RiddenPrevious[0];
        // Being pushed the way it now turns counts double. Facing right at speed 2, it turns to
        // -2; a block that moved -3 makes that -8, while one that moved +3 makes it 1.
        const bool against = (moved < 0 && facedRight) || (moved > 0 && !facedRight);
        vx += against ? 2 * moved : moved;
      }
      // Cleared so that one contact turns the character only once.
      c.OnCharacter = 0;
    } else if (CurrentPlayScene) {
      // At a ledge: face the side that still has ground under it.
      const ScrollAxis& v = CurrentPlayScene->VerticalCamera;
      // The row just below the feet, held to the last row of the stage.
      const int lastRow = v.Cells > 0 ? v.Cells - 1 : 0;
      const int row = std::min(static_cast<int>((c.Bottom + 1.1) / 32), lastRow);
      const int leftCell = CurrentPlayScene->CellOf(TileOf(c.X), row);
      const int rightCell = CurrentPlayScene->CellOf(TileOf(c.Right), row);
      const bool leftSolid = leftCell >= 0 && BlockHitKindFor(CurrentPlayScene->BlockAt(leftCell), c.CollisionClass) != 0;
      const bool rightSolid =
          rightCell >= 0 && BlockHitKindFor(CurrentPlayScene->BlockAt(rightCell), c.CollisionClass) != 0;
      // With ground on both sides or on neither, the facing stays. The velocity was taken from the
      // old facing, so a turn at a ledge shows in the motion from the next call on.
      if (leftSolid && !rightSolid) code = 1;
      if (rightSolid && !leftSolid) code = 2;
    }
  }
  ApplyCommandMove(c, vx, 0, code, state, *m, 1);
}

void CircleMoveCommand(CharaObject& c, CommandRunState& state) {
  const cEdMove* m = MoveOf(state);
  if (!m || state.Radius == 0) return;
  if (!state.Started) {
    state.Started = 1;
    state.PhaseX = state.PhaseY = state.StartAngle;
  }
  int sense = state.MoveOption;
  // Option 2 takes its sense from the facing and option 3 the opposite one, read anew on each
  // call.
  if (sense == 2) sense = c.Facing == 1 ? 1 : 0;
  else if (sense == 3) sense = c.Facing == 1 ? 0 : 1;
  const int b = SubSteps();
  const double k = b * state.Speed;
  double vx = 0, vy = 0;
  if (!m->noHorizontal) vx -= WaveVelocityCos(state.Radius, 1, state.PhaseX, k, 0, b) * state.Speed;
  // The offsets 90 and 270 lie half a turn apart, which reverses the vertical part and with it the
  // turning sense. A ground mover gets only the horizontal swing.
  if (c.Floating && !m->noVertical)
    vy -= WaveVelocityCos(state.Radius, 1, state.PhaseY, k, sense == 1 ? 90 : 270, b) * state.Speed;
  state.Vx = vx;
  state.Vy = vy;
  ApplyCommandMove(c, vx, vy, 0, state, *m, 0);
}

void ChargeMoveCommand(CharaObject& c, CommandRunState& state) {
  const cEdMove* m = MoveOf(state);
  if (!m) return;
  // The aim is taken once. Started is set before the target is looked up, so without a target at
  // that moment the velocity stays 0 for later calls too.
  if (!state.Started) {
    state.Started = 1;
    CharaObject* target = TargetOf(c);
    if (!target) {
      state.Vx = state.Vy = 0;
      return;
    }
    if (target->Dying) return;
    RefreshScreenRect(*target);
    double tx = 0, ty = 0;
    TargetPointOf(*target, tx, ty, state);
    AimAtTarget(c, state, *m, tx, ty);
    if (state.Angle != 0) {
      const double theta = std::trunc(std::atan2(state.Vx, state.Vy) * kRadiansToDegrees + 90) + state.Angle;
      state.Vx = state.Speed * std::cos(theta * kDegreesToRadians);
      if (c.Floating) state.Vy = -state.Speed * std::sin(theta * kDegreesToRadians);
    }
  }
  if (!c.Floating) state.Vy = 0;
  ApplyCommandMove(c, state.Vx, state.Vy, state.FacingCode, state, *m, 0);
}

void HomingMoveCommand(CharaObject& c, CommandRunState& state) {
  CharaObject* target = TargetOf(c);
  // Without a living target this call adds no velocity, and the step counter stands still.
  if (!target || target->Dying) return;
  ClearMoveFlags(c);
  const cEdMove* m = MoveOf(state);
  if (!m) return;
  RefreshScreenRect(*target);
  double tx = 0, ty = 0;
  TargetPointOf(*target, tx, ty, state);
  const int n = state.ReaimInterval;
  bool aim = true;
  // With an interval the aim lags one interval behind. For n = 40, step 0 aims at the target and
  // remembers that point, step 40 aims at the remembered point and stores the current one, and
  // step 80 aims at the point stored at step 40. An interval of 0 aims on each call.
  if (n > 0) {
    if (state.StepCounter == 0) {
      state.HasRememberedPoint = true;
      state.RememberedX = tx;
      state.RememberedY = ty;
    } else if (state.StepCounter % n == 0 && state.HasRememberedPoint) {
      std::swap(tx, state.RememberedX);
      std::swap(ty, state.RememberedY);
    } else {
      aim = false;  // between re-aims the last velocity stays
    }
  }
  if (aim) {
    if (c.Floating) {
      AimAtTarget(c, state, *m, tx, ty);
    } else if (m->noHorizontal) {
      state.Vx = state.Vy = 0;
    } else {
      MoveTowardPointX(state, c, tx, false, m->stopAtPoint != 0);
      state.Vy = 0;
    }
  }
  ApplyCommandMove(c, state.Vx, state.Vy, state.FacingCode, state, *m, 0);
  ++state.StepCounter;
}

void AvoidOffscreenMoveCommand(CharaObject& c, CommandRunState& state) {
  const cEdMove* m = MoveOf(state);
  if (!m) return;
  int code = state.MoveOption;
  if (code == 0 || code == 1 || code == 4 || code == 5) code = ResolveMoveDirection(code, c, 0);
  const bool left = code == 2 || code == 8 || code == 9;
  const bool right = code == 3 || code == 10 || code == 11;
  const bool up = code == 6 || code == 8 || code == 10;
  const bool down = code == 7 || code == 9 || code == 11;
  RefreshScreenRect(c);
  const double s = state.Speed;
  double vx = 0, vy = 0;
  auto axis = [&](int index, bool toLow, bool toHigh, int low, int high, int view, double& v) {
    const ScrollAxis* a = Camera(index);
    const double speed = a && a->AutoScroll && !a->Pinned ? a->AutoScrollSpeed : 0;
    const int lowEdge = index == 0 ? c.ScreenLeft : c.ScreenTop;
    const int highEdge = index == 0 ? c.ScreenRight : c.ScreenBottom;
    if (speed == 0) {
      // Movement starts only near the edge it leads away from: going left needs the left edge past
      // 608 of 640, going right needs the right edge below 32. Elsewhere the velocity stays 0.
      if (toLow && lowEdge > high) v = -s;
      if (toHigh && highEdge < low) v = s;
      return;
    }
    // A scroll speed other than 0 was read from an existing camera, so a is not null from here on.
    const double camera = a->Position;
    const double limit = a->ScrollMaximum - view;
    // Under automatic scrolling the zone widens by this reach, and the scroll speed is added so
    // that s holds relative to the screen: scroll 3 and speed 5 to the left give -2. Nothing is
    // added where the camera is at its limit.
    const double reach = std::fabs(speed + 1);
    if (toLow && lowEdge > high - reach && camera > 0 && !(camera + speed > limit)) v = speed - s;
    if (toHigh && highEdge < reach + low && camera + speed > 0 && camera < limit) v = speed + s;
  };
  axis(0, left, right, 32, 608, 640, vx);
  axis(1, up, down, 32, 448, 480, vy);
  if (!c.Floating) vy = 0;
  ApplyCommandMove(c, vx, vy, 0, state, *m, 0);
  ++state.StepCounter;
}

void DisableMoveCommand(CharaObject& c, CommandRunState&) {
  // Clears motion already gathered in this step, so velocity added by a later command still
  // counts.
  c.Vx = c.Vy = c.Ax = c.Ay = 0;
  c.KnockbackX = c.KnockbackY = 0;
  ClearMoveFlags(c);
  c.GravityHold = 1;
}

void ChangeDirectionCommand(CharaObject& c, CommandRunState& state) {
  if (!c.Def.fixedFacing) return;
  // Acts when the counter is 0, which the wrap at the end brings back every 6 frames: with 2
  // sub-steps, every 12 calls.
  if (state.StepCounter == 0) {
    if (state.Command) RequestObjectSound(state.Command->sound);
    switch (Param(state, 0)) {
      case 0: c.Facing = 0; break;
      case 1: c.Facing = 1; break;
      case 2:
      case 3: {
        CharaObject* target = TargetOf(c);
        if (!target) return;
        // Centres are compared, not left edges, so differing widths do not matter.
        const bool toward = target->X + target->BoxWidth / 2.0 > c.X + c.BoxWidth / 2.0;
        // Option 2 faces the target and option 3 faces away; comparing the two conditions covers
        // both.
        c.Facing = (Param(state, 0) == 2) == toward ? 1 : 0;
        break;
      }
      case 4:
        if (c.LastWallSide == 0) c.Facing = 0;
        if (c.LastWallSide == 1) c.Facing = 1;
        break;
      case 5:
        if (c.LastWallSide == 0) c.Facing = 1;
        if (c.LastWallSide == 1) c.Facing = 0;
        break;
      default: break;
    }
  }
  if (++state.StepCounter >= 6 * SubSteps()) state.StepCounter = 0;
}

void JumpCommand(CharaObject& c, CommandRunState& state) {
  ClearMoveFlags(c);
  c.Jump(&state);
  // Counted after the jump call, so Jump sees the number of calls before this one.
  ++state.StepCounter;
}
