// Launching: a shot command and the three summon commands turn their settings into volleys of
// objects. A launcher fills one ShotSpawn per launch, the spawner of the settings' pattern
// places the objects, and SpawnByCommand creates each one: a shot, a block change, a summoned
// character or a summoned item (the command kind of the running command decides).
#pragma once

#include "actors/shot_object.h"
#include "records/move_shot_settings.h"

class CharaObject;
class CommandRunState;

// One spawner per pattern: 0 straight A, 1 straight B, 2 spread, 3 lightning, 4 explosion,
// 5 surround.
using ShotPatternSpawner = void (*)(CharaObject& firer, CommandRunState& state, cEdShot& settings,
                                    ShotSpawn& spawn);
constexpr int kShotPatternCount = 6;
extern const ShotPatternSpawner ShotPatternSpawners[kShotPatternCount];

void SpawnStraightA(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn);
void SpawnStraightB(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn);
void SpawnSpread(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn);
void SpawnLightning(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn);
void SpawnExplosion(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn);
void SpawnSurround(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn);

// Every volley of a shot command (repeat + 1), each through the pattern's spawner.
void LaunchShot(CharaObject& firer, CommandRunState& state, cEdShot& settings);
// One placement of a summon from the common or the stage palette; a palette index past its
// list (or a character that may not be summoned) does nothing.
void LaunchSummonBlock(CharaObject& firer, CommandRunState& state, cEdShot& settings);
void LaunchSummonChara(CharaObject& firer, CommandRunState& state, cEdShot& settings);
void LaunchSummonItem(CharaObject& firer, CommandRunState& state, cEdShot& settings);

// Creates one object at the spawn's x and y (map pixels), by the running command's kind; false
// when the scene's list for that kind is at its bound (play/live_limits.h), so the launch stops.
bool SpawnByCommand(ShotSpawn& spawn, CharaObject& firer, CommandRunState& state, cEdShot& settings);

// Whole degrees (0 left, 90 up) from the map point (x, y) to the firer's target; toward the
// firer's facing without one. Against a target that drifts with the scroll the spawn's speed
// becomes the speed that meets it.
int AimAngleToPoint(int x, int y, CharaObject& firer, const cEdShot& settings, ShotSpawn& spawn);

// The direction code against the firer's facing (ahead, behind, the vertical pair and the
// flow's input direction resolve; the others stay).
int ResolveShotDirection(int code, const CharaObject& firer);
