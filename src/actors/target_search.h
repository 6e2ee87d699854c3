// Moves toward a point and target searches: velocities toward or away from a point, along one
// axis and along a wave (the shared arithmetic of movement commands and shot guidance), and the
// searches for a character to aim at. Coordinates are screen pixels, speeds pixels per sub-step.
// The camera's auto-scroll is compensated as the project's scroll-follow setting and the mover's
// scroll sync ask.
#pragma once
#include <list>

// The auto-scroll of the camera as a mover sees it in one sub-step.
struct ScrollDrift {
  double sx = 0, sy = 0;      // auto-scroll speed per axis
  bool pinnedX = false, pinnedY = false;
  int scrollFollow = 0;       // the project's scroll-follow setting
  bool ActiveX() const { return sx != 0 && !pinnedX; }
  bool ActiveY() const { return sy != 0 && !pinnedY; }
};

// What the aim needs of the mover: none (-1), or its scroll sync (0 or 1).
enum MoverSync : int { kNoMover = -1, kMoverUnsynced = 0, kMoverSynced = 1 };

// Direction codes: 0 none, 1 left, 2 right.
int DirectionOfVelocity(double vx);

// Toward (target) from (current) at the speed; a negative speed flees diagonally unless noFlee.
// Returns 1 when the arrival test is asked for and the point lies within one step.
int AimVelocity(double& vx, double& vy, int& direction, int moverSync, double currentX, double currentY,
                double targetX, double targetY, double speed, bool syncOff, bool noFlee, bool arrivalTest,
                const ScrollDrift& drift);

// One axis: full speed toward the target coordinate; the other velocity is zeroed.
int AxisVelocityToward(double& vx, double& vy, int& direction, int moverSync, double current, double target,
                       double speed, bool syncOff, bool arrivalTest, const ScrollDrift& drift);
int AxisVelocityTowardY(double& vx, double& vy, int& direction, int moverSync, double current, double target,
                        double speed, bool syncOff, bool arrivalTest, const ScrollDrift& drift);

// Wave terms with b sub-steps per frame: the phase advances by step and wraps at 360 * b; the
// value is taken at the phase before the advance.
double WaveVelocityCos(double amplitude, double speed, double& phase, double step, double startAngle, int subSteps);
double WaveVelocitySin(double amplitude, double speed, double& phase, double step, double startAngle, int subSteps);

// ---- on the play scene's objects ----

class CharaObject;
class CommandRunState;
class MovableObject;

// The camera drift of the current play scene with the project's scroll-follow setting.
ScrollDrift CurrentScrollDrift();
// The screen rectangle of a character brought up to date (the hero's own form for a hero).
void RefreshScreenRect(CharaObject& chara);
// The object's picture centre on screen plus the command's offsets.
void TargetPointOf(const MovableObject& object, double& x, double& y, const CommandRunState& state);
// Velocity toward a screen point into the command's velocity pair and direction code; on
// arrival, when the arrival test is asked for, the mover's arrival slot runs.
int MoveTowardPoint(CommandRunState& state, CharaObject& mover, double x, double y, bool syncOff, bool arrivalTest);
int MoveTowardPointX(CommandRunState& state, CharaObject& mover, double x, bool syncOff, bool arrivalTest);
int MoveTowardPointY(CommandRunState& state, CharaObject& mover, double y, bool syncOff, bool arrivalTest);

// Filters of the character searches (dying characters are always skipped).
struct CharaSearchFilter {
  bool sameCid = false;
  int cid = 0;
  int skipSerial = -1;  // the searcher itself, or -1
  bool skipInvincible1 = false;
  bool skipInvincible2 = false;
  bool skipBlockCharas = false;
};
CharaObject* FindFirstChara(const std::list<CharaObject*>& list, const CharaSearchFilter& filter);
// Range mode 0: on-screen characters first, else the others; 1: all present; 2: on screen only.
CharaObject* FindNearestCharacter(double x, double y, const std::list<CharaObject*>& list, int rangeMode,
                                  const CharaSearchFilter& filter);
CharaObject* FindNearestFrom(double x, double y, const std::list<CharaObject*>& list);
CharaObject* FindTargetFromCentre(CharaObject& searcher, const std::list<CharaObject*>& list);
