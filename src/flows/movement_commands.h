// The movement commands of flows (kinds 2 to 10): straight, ground turn-back, circle, charge,
// homing and off-screen-avoid moves, disable move, change direction and jump. A move does not
// move the character: each sub-step it hands a velocity to ApplyCommandMove, which adds it to
// the character's velocity (or builds up its own speed) and sets the facing; the character's
// motion step then moves it with tile collision.
#pragma once
#include "actors/chara_object.h"
#include "flows/running_flow.h"

class cEdMove;

extern const double Sqrt2;
extern const double HalfSqrt2;

// Direction codes resolved against the facing: 2 left, 3 right, 6 up, 7 down, 8 up-left,
// 9 down-left, 10 up-right, 11 down-right.
int ResolveMoveDirection(int code, const CharaObject& chara, int inputDirection);
int DirectionFromInput(int inputDirection, int facing);

void StraightMoveCommand(CharaObject& chara, CommandRunState& state);
void GroundTurnBackMoveCommand(CharaObject& chara, CommandRunState& state);
void CircleMoveCommand(CharaObject& chara, CommandRunState& state);
void ChargeMoveCommand(CharaObject& chara, CommandRunState& state);
void HomingMoveCommand(CharaObject& chara, CommandRunState& state);
void AvoidOffscreenMoveCommand(CharaObject& chara, CommandRunState& state);
void DisableMoveCommand(CharaObject& chara, CommandRunState& state);
void ChangeDirectionCommand(CharaObject& chara, CommandRunState& state);
void JumpCommand(CharaObject& chara, CommandRunState& state);

void SetupStraightMove(CommandRunState& state, CharaObject& chara, int facing);
void SetupTurnBackMove(CommandRunState& state, CharaObject& chara, int facing);
void SetupCircleMove(CommandRunState& state, CharaObject& chara, int facing);
void SetupChargeMove(CommandRunState& state, CharaObject& chara, int facing);
void SetupHomingMove(CommandRunState& state, CharaObject& chara, int facing);
void SetupJump(CommandRunState& state, CharaObject& chara, int facing);

// Adds the velocity (or builds the own speed with inertia) and turns the character by the
// facing code (1 left, 2 right) unless it keeps its facing; force turns it even with a fixed
// facing. Returns the animation change's result (the no-move-animation flag when set).
int ApplyCommandMove(CharaObject& chara, double vx, double vy, int facingCode, CommandRunState& state,
                     const cEdMove& move, int force);

// Own-speed units: a velocity's gain per sub-step (v / b / 60).
double StepsToSecondsOf(double v);
