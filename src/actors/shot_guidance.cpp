// Shot guidance by kind, once per sub-step before the shot's velocity is applied.
#include "actors/shot_guidance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "actors/chara_object.h"
#include "actors/shot_object.h"
#include "actors/target_search.h"
#include "play/play_scene.h"
#include "records/stage_data.h"

namespace {

double SubStepsPerFrame() { return CurrentStage.subStepsD > 0 ? CurrentStage.subStepsD : 1; }
int SubStepsInt() { return CurrentStage.subSteps > 0 ? CurrentStage.subSteps : 1; }

// Sub-steps to fly a distance in half-blocks at speed v; a distance of 0 or no speed is 0. A
// shot fired backwards (negative speed) measures its flight all the same.
int StepsFor(int hbl, double v) {
  if (hbl == 0 || v == 0) return 0;
  return static_cast<int>(hbl * 16 / std::fabs(v));
}

// The nominal speed and the start (and for homing the end) step, on the first call.
void FirstStep(ShotObject& shot, bool homing) {
  if (shot.StepCounter != 0) return;
  const cEdShot& s = shot.Settings;
  shot.GuidanceSpeed = (s.speed + s.speedStep * shot.FormationIndex) * 0.1 / SubStepsPerFrame();
  if (s.guidanceParams[0] != 0) shot.StartStep = StepsFor(s.guidanceParams[0], shot.GuidanceSpeed);
  if (homing && s.guidanceParams[1] != 0) shot.EndStep = StepsFor(s.guidanceParams[1], shot.GuidanceSpeed);
}

double CentreX(const MovableObject& o) { return o.ScreenLeft + (o.PictureWidth >> 1); }
double CentreY(const MovableObject& o) { return o.ScreenTop + (o.PictureHeight >> 1); }

// The velocity from the shot's picture centre toward the character's at the nominal speed.
void VelocityToward(ShotObject& shot, CharaObject& chara, double& vx, double& vy) {
  RefreshScreenRect(chara);
  int direction = 0;
  AimVelocity(vx, vy, direction, chara.ScrollSync ? kMoverSynced : kMoverUnsynced, CentreX(shot), CentreY(shot),
              CentreX(chara), CentreY(chara), shot.GuidanceSpeed, shot.ScrollSync != 0, true, false,
              CurrentScrollDrift());
}

CharaObject* Hero() {
  if (!CurrentPlayScene || CurrentPlayScene->Heroes.empty()) return nullptr;
  return &CurrentPlayScene->Heroes[0];
}

// The shot's target while it lives; a target that was erased is found no more.
CharaObject* LiveTarget(const ShotObject& shot) {
  if (!CurrentPlayScene || shot.TargetSerial == kNoSerial) return nullptr;
  CharaObject* t = CurrentPlayScene->FindCharaBySerial(shot.TargetSerial);
  return t && !t->Dying ? t : nullptr;
}

// The character of a group nearest to the shot's picture centre.
CharaObject* NearestOfGroup(const ShotObject& shot, int group) {
  if (!CurrentPlayScene) return nullptr;
  const auto& groups = CurrentPlayScene->CharaGroups;
  if (group < 0 || group >= static_cast<int>(groups.size())) return nullptr;
  return FindNearestFrom(CentreX(shot), CentreY(shot), groups[static_cast<std::size_t>(group)]);
}

template <class Choose>
void AimOnce(ShotObject& shot, Choose choose) {
  if (shot.Done) return;
  FirstStep(shot, false);
  if (shot.StepCounter == shot.StartStep) {
    shot.ComputeScreenRect();
    if (CharaObject* chara = choose()) {
      VelocityToward(shot, *chara, shot.BaseVx, shot.BaseVy);
      if (shot.Accelerating) shot.ShotAccelTowards(shot.Ax, shot.Ay, shot.BaseVx, shot.BaseVy);
    }
    shot.Done = 1;
  }
  ++shot.StepCounter;
}

template <class Choose>
void Home(ShotObject& shot, Choose choose) {
  if (shot.Done) return;
  FirstStep(shot, true);
  if (shot.StepCounter >= shot.EndStep) {
    shot.Done = 1;
    return;
  }
  if (shot.StepCounter >= shot.StartStep) {
    shot.ComputeScreenRect();
    if (CharaObject* chara = choose()) AimAtChara(shot, *chara);
  }
  ++shot.StepCounter;
}

// A velocity component that would cross zero in one step stops at zero instead.
double NoFlip(double before, double after) {
  if ((before < 0 && after > 0) || (before > 0 && after < 0)) return 0;
  return after;
}

}  // namespace

void AimAtChara(ShotObject& shot, CharaObject& chara) {
  double vx = 0, vy = 0;
  VelocityToward(shot, chara, vx, vy);
  if (!shot.Accelerating || shot.StepCounter == shot.StartStep) {
    shot.BaseVx = vx;
    shot.BaseVy = vy;
  }
  // With acceleration the shot turns gradually: only the acceleration follows the character.
  if (shot.Accelerating) shot.ShotAccelTowards(shot.Ax, shot.Ay, vx, vy);
}

void AimAtHero(ShotObject& shot) { AimOnce(shot, [] { return Hero(); }); }

void AimAtNearest(ShotObject& shot) {
  AimOnce(shot, [&shot] { return NearestOfGroup(shot, shot.Settings.guidanceParams[1]); });
}

void AimAtTarget(ShotObject& shot) { AimOnce(shot, [&shot] { return LiveTarget(shot); }); }

void HomeOnHero(ShotObject& shot) { Home(shot, [] { return Hero(); }); }

void HomeOnNearest(ShotObject& shot) {
  Home(shot, [&shot] { return NearestOfGroup(shot, shot.Settings.guidanceParams[2]); });
}

void HomeOnTarget(ShotObject& shot) { Home(shot, [&shot] { return LiveTarget(shot); }); }

void WaveMotion(ShotObject& shot) {
  cEdShot& s = shot.Settings;
  const int speed = s.guidanceParams[1];
  const int b = SubStepsInt();
  if (shot.StepCounter == 0) {
    // From half-blocks to pixels, once: later calls read the pixel value.
    s.guidanceParams[0] = static_cast<std::int16_t>(std::clamp(s.guidanceParams[0] * 16, -32768, 32767));
    shot.StepCounter = 1;
    int a = s.guidanceParams[2];
    if (shot.Facing == 0) a += 180;
    // A wave speed of 0 has no wave: the phase stays 0 and both terms are 0.
    shot.WavePhase = speed != 0 ? static_cast<double>(a) / speed * b : 0;
    const double h = WaveVelocityCos(s.guidanceParams[0], speed, shot.WavePhase, 1, 0, b);
    double theta = std::atan2(shot.BaseVy, shot.BaseVx);
    if (theta < 0) theta += 2 * 3.14159265358979323846;
    const double phi = (theta * 57.29577951308239 - 90) * 0.017453292519943295;
    shot.WaveCos = std::cos(phi);
    shot.WaveSin = std::sin(phi);
    shot.BaseVx += h * shot.WaveCos;
    shot.BaseVy += h * shot.WaveSin;
  } else {
    const double g = WaveVelocitySin(s.guidanceParams[0], speed, shot.WavePhase, 1, 0, b);
    shot.BaseVx = NoFlip(shot.BaseVx, shot.BaseVx + g * shot.WaveCos);
    shot.BaseVy = NoFlip(shot.BaseVy, shot.BaseVy + g * shot.WaveSin);
  }
  if (shot.Accelerating) shot.ShotAccelTowards(shot.Ax, shot.Ay, shot.BaseVx, shot.BaseVy);
}

void FallMotion(ShotObject& shot) {
  if (shot.Done) return;
  FirstStep(shot, false);
  if (shot.StepCounter >= shot.StartStep) {
    shot.Vy = shot.BaseVy;
    shot.Floating = 0;  // gravity takes over from here
    shot.Done = 1;
    return;
  }
  ++shot.StepCounter;
}

const ShotGuidanceHandler ShotGuidanceHandlers[kShotGuidanceKinds] = {
    nullptr, AimAtHero, AimAtNearest, AimAtTarget, HomeOnHero, HomeOnNearest, HomeOnTarget, HomeOnNearest,
    WaveMotion, FallMotion,
};

void RunShotGuidance(ShotObject& shot) {
  const int kind = shot.Settings.guidance;
  if (kind < 0 || kind >= kShotGuidanceKinds || !ShotGuidanceHandlers[kind]) return;
  ShotGuidanceHandlers[kind](shot);
}
