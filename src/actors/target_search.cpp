/*
 * Computes the velocity that carries a mover toward a point, and finds the character to aim at.
 * The velocity functions work on plain numbers and a ScrollDrift; MoveTowardPoint and its X and Y
 * forms feed them from a mover and leave the velocity and facing code in the CommandRunState. The
 * searches walk a character list, drop those the filter rejects and compare distances between
 * picture centres. Positions are screen pixels, so RefreshScreenRect has to run before a centre is
 * read.
 */
#include "actors/target_search.h"

#include <cmath>

#include "actors/hero.h"
#include "flows/running_flow.h"
#include "play/play_scene.h"
#include "records/flow_records.h"
#include "records/stage_data.h"
#include "records/system_data.h"

namespace {

const double kHalfSqrt2 = 1.0 / std::sqrt(2.0);
constexpr double kDegreesToRadians = 0.017453292519943295;

// Flee and plain compensation of one axis.
double CompensateAxis(double v, double s, int moverSync, bool syncOff, int scrollFollow) {
  if (scrollFollow != 0) return v + s;
  if (moverSync == kNoMover) return v;
  if ((!syncOff && moverSync == kMoverSynced) || (syncOff && moverSync == kMoverUnsynced)) return v - s;
  return v;
}

// The first component of a velocity of length V that meets a point drifting at (s1, s2) from
// (d1, d2), solved on axis 1. False when there is no such velocity.
bool SolveIntercept(double d1, double d2, double s1, double s2, double V, double& v1) {
  // The mover meets the point when its velocity minus the drift is parallel to (d1, d2). That
  // makes the second component a linear function of the first, and fixing the speed at V gives the
  // quadratic A v1² - B v1 + C = 0. The line's slope divides by d1, so d1 must not be zero.
  const double dd = d1 * d1;
  if (dd == 0) return false;
  const double k = d2 / d1;
  const double A = 1 + k * k;
  const double B = 2 * (d2 * d2 * s1 - d1 * d2 * s2) / dd;
  const double e = s2 * d1 - s1 * d2;
  const double C = e * e / dd - V * V;
  // For d = (40, 0), drift (0, 3) and V = 5: A = 1, B = 0, C = 9 - 25 = -16, the discriminant is
  // 64 and v1 is 4. The negated test below also rejects NaN.
  const double discriminant = B * B - 4 * A * C;
  // A drift the mover cannot catch has no real solution.
  if (!(discriminant >= 0)) return false;
  // The root whose velocity relative to the drift points toward the point: the larger one for
  // a point ahead on the axis, the smaller one for a point behind (negating the larger root
  // instead gives a speed other than V whenever the drift has a part across the line).
  v1 = d1 < 0 ? (B - std::sqrt(discriminant)) / (2 * A) : (B + std::sqrt(discriminant)) / (2 * A);
  return true;
}

}  // namespace

// Codes: 1 left, 2 right, 0 no horizontal movement.
int DirectionOfVelocity(double vx) { return vx < 0 ? 1 : vx > 0 ? 2 : 0; }

// Returns 1 when arrivalTest is set and the point is within one step, otherwise 0. A speed below
// zero means fleeing unless noFlee is set; with noFlee it goes through the general path as a
// signed factor.
int AimVelocity(double& vx, double& vy, int& direction, int moverSync, double cx, double cy, double tx, double ty,
                double speed, bool syncOff, bool noFlee, bool arrivalTest, const ScrollDrift& drift) {
  vx = vy = 0;
  const double dx = tx - cx, dy = ty - cy;
  if (!noFlee && speed < 0) {
    // Fleeing runs on a diagonal, not along the line to the target: at speed -4 each axis gets
    // about 2.83, pointing away from the target. On equal coordinates the positive direction wins.
    // The facing is taken before drift is added, and fleeing never reports arrival.
    const double t = std::fabs(speed) * kHalfSqrt2;
    vx = cx < tx ? -t : t;
    vy = cy < ty ? -t : t;
    direction = DirectionOfVelocity(vx);
    if (drift.ActiveX()) vx = CompensateAxis(vx, drift.sx, moverSync, syncOff, drift.scrollFollow);
    if (drift.ActiveY()) vy = CompensateAxis(vy, drift.sy, moverSync, syncOff, drift.scrollFollow);
    return 0;
  }
  double distance = std::sqrt(dx * dx + dy * dy);
  // On the target both differences are zero, so dividing by 1 gives zero velocity instead of NaN.
  if (distance == 0) distance = 1;
  vx = speed * dx / distance;
  vy = speed * dy / distance;

  if (drift.ActiveX() || drift.ActiveY()) {
    if (drift.scrollFollow != 0) {
      if (drift.ActiveX()) vx += drift.sx;
      if (drift.ActiveY()) vy += drift.sy;
    } else if (moverSync == kMoverUnsynced) {
      if (drift.ActiveX()) vx -= drift.sx;
      if (drift.ActiveY()) vy -= drift.sy;
    } else if (moverSync == kMoverSynced && !syncOff) {
      // Keep the speed while the point drifts with the scroll: solve the longer axis first.
      const double V = std::sqrt(vx * vx + vy * vy);
      const double sx = drift.ActiveX() ? drift.sx : 0, sy = drift.ActiveY() ? drift.sy : 0;
      // Solving on the longer axis keeps the divisor in SolveIntercept away from zero unless both
      // differences are zero.
      if (std::fabs(dy) < std::fabs(dx)) {
        double solved = 0;
        // Without a solution the straight velocity from above stays, direction keeps the caller's
        // value and the result is 0.
        if (!SolveIntercept(dx, dy, sx, sy, V, solved)) return 0;
        vx = solved;
        // tau is the number of steps until both meet on this axis, and the other component must
        // cover its gap plus the drift in that time. Continuing the example of SolveIntercept, vx
        // = 4 gives tau = -40 / -4 = 10 and vy = (0 + 10 * 3) / 10 = 3, so the speed is still 5.
        const double tau = (sx - vx) != 0 ? (cx - tx) / (sx - vx) : 0;
        if (tau == 0) return 0;
        vy = (dy + tau * sy) / tau;
      } else {
        double solved = 0;
        if (!SolveIntercept(dy, dx, sy, sx, V, solved)) return 0;
        vy = solved;
        const double tau = (sy - vy) != 0 ? (cy - ty) / (sy - vy) : 0;
        if (tau == 0) return 0;
        vx = (dx + tau * sx) / tau;
      }
    }
  }
  direction = DirectionOfVelocity(vx);
  if (!arrivalTest) return 0;
  // Each axis is tested separately and strictly: at speed 4 a gap of (3, 3) counts as arrived
  // although the straight distance is 4.24, while (4, 0) does not.
  return std::fabs(dx) < std::fabs(speed) && std::fabs(dy) < std::fabs(speed) ? 1 : 0;
}

// Moves along x only and clears vy. Equal positions count as target to the left. With a negative
// speed the mover backs away while direction still names the target's side.
int AxisVelocityToward(double& vx, double& vy, int& direction, int moverSync, double current, double target,
                       double speed, bool syncOff, bool arrivalTest, const ScrollDrift& drift) {
  if (current >= target) {
    vx = -speed;
    direction = 1;
  } else {
    vx = speed;
    direction = 2;
  }
  // Only a synced mover gets the drift added, and only while scrollFollow is on and syncOff is not
  // set.
  if (!syncOff && moverSync == kMoverSynced && drift.scrollFollow != 0 && drift.ActiveX()) vx += drift.sx;
  vy = 0;
  if (!arrivalTest) return 0;
  return std::fabs(speed) > std::fabs(current - target) ? 1 : 0;
}

// The vertical twin of AxisVelocityToward; direction becomes 0 because there is no horizontal
// movement.
int AxisVelocityTowardY(double& vx, double& vy, int& direction, int moverSync, double current, double target,
                        double speed, bool syncOff, bool arrivalTest, const ScrollDrift& drift) {
  vy = current >= target ? -speed : speed;
  if (!syncOff && moverSync == kMoverSynced && drift.scrollFollow != 0 && drift.ActiveY()) vy += drift.sy;
  vx = 0;
  direction = 0;
  if (!arrivalTest) return 0;
  return std::fabs(speed) > std::fabs(current - target) ? 1 : 0;
}

namespace {

// Steps the phase and returns its value from before the step, so the first call uses the starting
// phase. The callers divide by the sub-steps, hence the longer turn: with 4 sub-steps it is 1440,
// and 1438 plus a step of 5 wraps to 3.
double AdvancePhase(double& phase, double step, int subSteps) {
  const double before = phase;
  const double turn = 360.0 * subSteps;
  phase += step;
  // A NaN or infinite phase would otherwise stay in the caller's variable for good.
  if (!std::isfinite(phase)) phase = 0;
  if (phase >= turn) phase = std::fmod(phase, turn);
  return before;
}

}  // namespace

// The velocity is the slope of amplitude * sin(k * angle), split over the sub-steps. Amplitude 10
// and speed 90 at angle 0 with one sub-step give about 15.7. Each call advances phase, so call it
// once per sub-step. A sub-step count below 1 is treated as 1.
double WaveVelocityCos(double amplitude, double speed, double& phase, double step, double startAngle, int subSteps) {
  const double b = subSteps > 0 ? subSteps : 1;
  const double p = AdvancePhase(phase, step, subSteps > 0 ? subSteps : 1);
  const double k = speed * kDegreesToRadians;
  return k * std::cos(k * (p / b + startAngle)) * amplitude / b;
}

// Equals the rate at which WaveVelocityCos changes with the phase, so both k and the division by b
// occur twice. Amplitude 10 and speed 90 at angle 1 with one sub-step give about -24.7.
double WaveVelocitySin(double amplitude, double speed, double& phase, double step, double startAngle, int subSteps) {
  const double b = subSteps > 0 ? subSteps : 1;
  const double p = AdvancePhase(phase, step, subSteps > 0 ? subSteps : 1);
  const double k = speed * kDegreesToRadians;
  return -(k * std::sin(k * (p / b + startAngle)) * (k / b) * amplitude) / b;
}

// ---- on the play scene's objects ----


ScrollDrift CurrentScrollDrift() {
  ScrollDrift d;
  d.scrollFollow = SystemData.scrollSwitch;
  // Without a play scene only scrollFollow is filled in.
  if (!CurrentPlayScene) return d;
  const ScrollAxis& h = CurrentPlayScene->HorizontalCamera;
  const ScrollAxis& v = CurrentPlayScene->VerticalCamera;
  d.sx = h.AutoScroll ? h.AutoScrollSpeed : 0;
  d.sy = v.AutoScroll ? v.AutoScrollSpeed : 0;
  d.pinnedX = h.Pinned != 0;
  d.pinnedY = v.Pinned != 0;
  return d;
}

// The hero has its own rectangle calculation, so the actual type decides which one runs.
void RefreshScreenRect(CharaObject& chara) {
  if (HeroChara* hero = dynamic_cast<HeroChara*>(&chara))
    hero->HeroScreenRect();
  else
    chara.ComputeScreenRect();
}

namespace {

// The halves are whole pixels, rounded down: a width of 33 adds 16.
double CentreX(const MovableObject& o) { return o.ScreenLeft + (o.PictureWidth >> 1); }
double CentreY(const MovableObject& o) { return o.ScreenTop + (o.PictureHeight >> 1); }

bool StopsAtPoint(const CommandRunState& state) {
  return state.Command && state.Command->move && state.Command->move->stopAtPoint != 0;
}

}  // namespace

// Uses the rectangle as it stands, since the object is const; refresh it beforehand if it may have
// moved. The command's offsets shift the point away from the centre.
void TargetPointOf(const MovableObject& object, double& x, double& y, const CommandRunState& state) {
  x = CentreX(object) + state.OffsetX;
  y = CentreY(object) + state.OffsetY;
}

// Passes noFlee as false, so a negative state.Speed makes the mover flee. ArriveAt runs only if
// the command asks to stop at the point, but the arrival is returned either way.
int MoveTowardPoint(CommandRunState& state, CharaObject& mover, double x, double y, bool syncOff, bool arrivalTest) {
  RefreshScreenRect(mover);
  const int arrived = AimVelocity(state.Vx, state.Vy, state.FacingCode, mover.ScrollSync ? kMoverSynced : kMoverUnsynced,
                                  CentreX(mover), CentreY(mover), x, y, state.Speed, syncOff, false, arrivalTest,
                                  CurrentScrollDrift());
  if (arrived && StopsAtPoint(state)) mover.ArriveAt(x, y, &state);
  return arrived;
}

// Also zeroes state.Vy, so calling this and MoveTowardPointY on the same state keeps only the
// later call's movement.
int MoveTowardPointX(CommandRunState& state, CharaObject& mover, double x, bool syncOff, bool arrivalTest) {
  RefreshScreenRect(mover);
  const int arrived = AxisVelocityToward(state.Vx, state.Vy, state.FacingCode,
                                         mover.ScrollSync ? kMoverSynced : kMoverUnsynced, CentreX(mover), x,
                                         state.Speed, syncOff, arrivalTest, CurrentScrollDrift());
  if (arrived && StopsAtPoint(state)) mover.ArriveAtX(x, &state);
  return arrived;
}

int MoveTowardPointY(CommandRunState& state, CharaObject& mover, double y, bool syncOff, bool arrivalTest) {
  RefreshScreenRect(mover);
  const int arrived = AxisVelocityTowardY(state.Vx, state.Vy, state.FacingCode,
                                          mover.ScrollSync ? kMoverSynced : kMoverUnsynced, CentreY(mover), y,
                                          state.Speed, syncOff, arrivalTest, CurrentScrollDrift());
  if (arrived && StopsAtPoint(state)) mover.ArriveAtY(y, &state);
  return arrived;
}

namespace {

bool Passes(const CharaObject& c, const CharaSearchFilter& f) {
  if (c.Dying) return false;
  if (f.sameCid && c.Def.cid != f.cid) return false;
  // A negative skipSerial turns this test off.
  if (f.skipSerial >= 0 && c.Serial == f.skipSerial) return false;
  if (f.skipInvincible1 && c.Def.invincible == 1) return false;
  if (f.skipInvincible2 && c.Def.invincible == 2) return false;
  if (f.skipBlockCharas && c.Def.blockCharacter) return false;
  return true;
}

}  // namespace

// Takes the first match in list order, without looking at distance or at Present.
CharaObject* FindFirstChara(const std::list<CharaObject*>& list, const CharaSearchFilter& filter) {
  for (CharaObject* c : list)
    if (c && Passes(*c, filter)) return c;
  return nullptr;
}

CharaObject* FindNearestCharacter(double x, double y, const std::list<CharaObject*>& list, int rangeMode,
                                  const CharaSearchFilter& filter) {
  // Mode 0 prefers on-screen characters but falls back to the others, 1 ignores the screen, and 2
  // accepts on-screen ones only. Other values find nothing.
  if (rangeMode < 0 || rangeMode > 2) return nullptr;
  // Pass 0: on-screen characters (modes 0 and 2); pass 1: the off-screen ones (mode 0, only
  // when pass 0 found none) or everyone present (mode 1).
  for (int pass = rangeMode == 1 ? 1 : 0; pass < 2; ++pass) {
    CharaObject* best = nullptr;
    double bestDistance = 0;
    for (CharaObject* c : list) {
      if (!c || !c->Present || !Passes(*c, filter)) continue;
      if (rangeMode != 1) {
        const bool onScreen = c->IsOnScreen();
        if (pass == 0 && !onScreen) continue;
        if (pass == 1 && onScreen) continue;
      }
      RefreshScreenRect(*c);
      // The distance is the sum of both axis gaps, not the straight line: an offset of (30, 40)
      // counts 70 and loses to (60, 0). On a tie the earlier one in the list stays.
      const double d = std::fabs(CentreX(*c) - x) + std::fabs(CentreY(*c) - y);
      if (!best || d < bestDistance) {
        best = c;
        bestDistance = d;
      }
    }
    // Mode 2 ends after pass 0 even with no match, so it never reaches the off-screen pass.
    if (best || rangeMode == 2) return best;
  }
  return nullptr;
}

// Skips characters whose invincible setting is 2; the stage decides whether off-screen ones may be
// chosen as a fallback.
CharaObject* FindNearestFrom(double x, double y, const std::list<CharaObject*>& list) {
  CharaSearchFilter filter;
  filter.skipInvincible2 = true;
  return FindNearestCharacter(x, y, list, CurrentStage.onScreenOnly ? 2 : 0, filter);
}

// Only the searcher's centre is passed on, not its serial, so the caller's list decides who can be
// a target.
CharaObject* FindTargetFromCentre(CharaObject& searcher, const std::list<CharaObject*>& list) {
  RefreshScreenRect(searcher);
  return FindNearestFrom(CentreX(searcher), CentreY(searcher), list);
}
