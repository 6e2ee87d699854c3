// Shot guidance: how a shot's own velocity changes in flight by its guidance kind: aimed once,
// homing between two distances, a sideways wave, or a fall under gravity. Distances of the
// settings are half-blocks along the flight, counted as sub-steps at the shot's nominal speed.
// RunShotGuidance (actors/shot_object.h) runs the handler of the shot's kind once per sub-step.
#pragma once

class CharaObject;
class ShotObject;

using ShotGuidanceHandler = void (*)(ShotObject& shot);
constexpr int kShotGuidanceKinds = 10;
// Indexed by the guidance kind; kind 0 flies straight (no handler), 7 homes as 5 does.
extern const ShotGuidanceHandler ShotGuidanceHandlers[kShotGuidanceKinds];

void AimAtHero(ShotObject& shot);
void AimAtNearest(ShotObject& shot);
void AimAtTarget(ShotObject& shot);
void HomeOnHero(ShotObject& shot);
void HomeOnNearest(ShotObject& shot);
void HomeOnTarget(ShotObject& shot);
void WaveMotion(ShotObject& shot);
void FallMotion(ShotObject& shot);

// Points the shot at the character: the base velocity (on every call without acceleration, on
// the homing's first step with it) and the direction of the acceleration.
void AimAtChara(ShotObject& shot, CharaObject& chara);
