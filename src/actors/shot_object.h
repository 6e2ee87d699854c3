// Shots and swords: the moving objects a shot or sword command puts on the stage.
#pragma once
#include <vector>

#include "actors/movable_object.h"
#include "records/move_shot_settings.h"

class CharaObject;

// What a launcher fills for each object it creates.
struct ShotSpawn {
  int volleyIndex = 0;
  double speed = 0;  // pixels per frame
  int range = 0;     // 16-pixel units
  int life = 0;      // tenths of a second
  double vx = 0, vy = 0;  // pixels per frame
  int x = 0, y = 0;       // map pixels
  // Placement and volley values of the launchers.
  int angle = 0;                 // degrees added to the direction's base angle
  int baseX = 0, baseY = 0;      // the first object
  int rowX = 0, rowY = 0;        // from object to object (lightning: along a line)
  int lineX = 0, lineY = 0;      // lightning: from line to line
  int width = 16, height = 16;   // one object
  int offsetX = 0, offsetY = 0;  // the volley's offsets
  int direction = 0;             // resolved direction code
};

class ShotObject : public MovableObject {
 public:
  ShotObject() = default;
  ShotObject(const ShotObject&) = default;
  ShotObject& operator=(const ShotObject&) = default;
  ~ShotObject() override = default;

  void ScaleHitBoxes(int scale) override;
  void AdjustAfterScale(int newScale, int oldScale) override;
  void UpdateRectX() override;
  void UpdateRectY() override;

  // kind 11 a shot, 12 a sword. A scale of 0 in the settings is written back as 1.
  void InitShotObject(int serial, const CharaObject& firer, int kind, cEdShot& settings, const ShotSpawn& spawn);
  // Splits the acceleration over the axes along (vx, vy).
  void ShotAccelTowards(double& ax, double& ay, double vx, double vy) const;
  int ShotClampX();
  int UpdateSword();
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
  int DrawLayer = 0;  // the firer's depth layer when it fired
};

// Puts a prepared shot into the scene's shot list and its group list; the stored copy.
ShotObject& AddShotObject(const ShotObject& shot);
// The guidance of a shot's kind, run once per sub-step before its acceleration.
void RunShotGuidance(ShotObject& shot);
