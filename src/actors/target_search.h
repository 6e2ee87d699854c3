// Moves toward a point and target searches: velocities toward or away from a point, along one
// axis and along a wave (the shared arithmetic of movement commands and shot guidance), and the
// searches for a character to aim at. Coordinates are screen pixels, speeds pixels per sub-step.
// The camera's auto-scroll is compensated as the project's scroll-follow setting and the mover's
// scroll sync ask.
#pragma once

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
