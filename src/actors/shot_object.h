// Shots and swords: the moving objects a shot or sword command puts on the stage.
#pragma once
#include <vector>

#include "actors/movable_object.h"
#include "records/move_shot_settings.h"

class ShotObject : public MovableObject {
 public:
  ShotObject() = default;
  ShotObject(const ShotObject&) = default;
  ShotObject& operator=(const ShotObject&) = default;
  ~ShotObject() override = default;

  // 1 when the shot is to be removed.
  int UpdateShot();
  int ShotStepX();
  int ShotStepY();
  // Non-zero when a block stops it.
  int ShotHitsBlock();

  int OwnerSerial = -1;  // the firing character (FindCharaBySerial)
  int IsShot = 1;        // 1 shot, 0 sword
  int RangeCounter = 0;
  int LifeCounter = 0;
  int StepCounter = 0;
  int SwordFrame = 0;
  double Acceleration = 0;
  double GuidanceSpeed = 0;
  double BaseVx = 0, BaseVy = 0;
  int Accelerating = 0;
  int StartStep = 0, EndStep = 0;
  int Done = 0;
  double WavePhase = 0, WaveSin = 0, WaveCos = 0;
  double HitLeft = 0, HitTop = 0, HitRight = 0, HitBottom = 0;
  int HitBox[4] = {};
  int HitBoxBase[4] = {};
  std::vector<int> HitList;  // serials of the characters already hit
  cEdShot Settings;
  int TargetSerial = -1;  // kept only for the homing guidance kinds
  int ShotGroup = 0;      // the shot group list it is in

  // --- shots, swords and guidance (chars) add members here ---
};
