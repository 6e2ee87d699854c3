// Shot launching and summons: volleys, the pattern spawners and the creation of each object.
#include "actors/shot_launch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "actors/chara_object.h"
#include "actors/shot_patterns.h"
#include "actors/target_search.h"
#include "flows/flow_runtime.h"
#include "flows/movement_commands.h"
#include "flows/running_flow.h"
#include "play/live_limits.h"
#include "play/play_random.h"
#include "play/play_scene.h"
#include "records/common_palette.h"
#include "records/definitions.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/checked_access.h"
#include "runtime/report_log.h"

namespace {

// Turns the radians of atan2 into the whole degrees in which directions and pattern angles are
// kept.
constexpr double kDegreesPerRadian = 57.29577951308232;
// Map pixels of the stage's top-left corner.
constexpr int kMapMargin = kMapMarginTiles * 32;
// The most lines a lightning pattern can be given in the editor: more would only multiply the
// objects of one volley.
constexpr int kMostLightningLines = 50;

int Trunc(double v) { return static_cast<int>(v); }

// Copies the screen rectangle as it stands, so whoever launches must refresh a stale one first.
// Lightning and surround pass their origin character here, so the facing is then the origin's, not
// the firer's. Without a play scene the camera fields keep their defaults.
PatternFirer FirerOf(const CharaObject& c) {
  PatternFirer f;
  f.L = c.ScreenLeft;
  f.T = c.ScreenTop;
  f.R = c.ScreenRight;
  f.B = c.ScreenBottom;
  f.W = c.PictureWidth;
  f.H = c.PictureHeight;
  if (CurrentPlayScene) {
    f.cx = CurrentPlayScene->HorizontalCamera.Position;
    f.cy = CurrentPlayScene->VerticalCamera.Position;
  }
  f.facing = c.Facing;
  return f;
}

// Gathers the sizes and counts the placements need. The speed is copied here, before an aim may
// change spawn.speed, so a later change does not reach o.v.
PatternObjects ObjectsOf(const cEdShot& settings, const ShotSpawn& spawn) {
  PatternObjects o;
  o.w = spawn.width;
  o.h = spawn.height;
  o.n = settings.count;
  o.v = spawn.speed;
  o.spacing = settings.patternParams[0];
  o.offsetX = spawn.offsetX;
  o.offsetY = spawn.offsetY;
  // A line count below one still makes one line.
  o.lineCount = std::clamp<int>(settings.patternParams[1], 1, kMostLightningLines);
  o.lineSpacing = settings.patternParams[2];
  o.noGap = SystemData.launchSwitch;
  return o;
}

// Seeds a placement from the spawn. Together with TakePlacement it makes a round trip, so a field
// that the chosen placement leaves alone returns to the spawn unchanged. A field added to one of
// the two belongs in the other as well.
PatternPlacement PlacementOf(const ShotSpawn& s) {
  PatternPlacement p;
  p.baseX = s.baseX;
  p.baseY = s.baseY;
  p.rowX = s.rowX;
  p.rowY = s.rowY;
  p.lineX = s.lineX;
  p.lineY = s.lineY;
  p.vx = s.vx;
  p.vy = s.vy;
  return p;
}

void TakePlacement(ShotSpawn& s, const PatternPlacement& p) {
  s.baseX = p.baseX;
  s.baseY = p.baseY;
  s.rowX = p.rowX;
  s.rowY = p.rowY;
  s.lineX = p.lineX;
  s.lineY = p.lineY;
  s.vx = p.vx;
  s.vy = p.vy;
}

// The aim of the angled placements: from a map point to the firer's target, with the speed the
// aim may change.
PatternAngle AngleOf(CharaObject& firer, const cEdShot& settings, ShotSpawn& spawn) {
  PatternAngle a;
  a.angle = spawn.angle;
  a.rotateRow = settings.rotateOffsets != 0;
  if (settings.aimAtTarget) {
    // The callback holds references to the firer, the settings and the spawn, so it must not be
    // kept beyond the spawner call that made it.
    a.aimAt = [&firer, &settings, &spawn](int x, int y, double& speed) {
      // AimAngleToPoint reports a changed speed through spawn.speed. The caller's speed is
      // therefore put there first and read back afterwards; when the aim does not lead the target,
      // it comes back as it went in.
      spawn.speed = speed;
      const int angle = AimAngleToPoint(x, y, firer, settings, spawn);
      speed = spawn.speed;
      return angle;
    };
  }
  return a;
}

// Aiming counts even at angle 0, because the real angle is known only once the placement has a
// point to aim from.
bool Angled(const cEdShot& settings, const ShotSpawn& spawn) { return spawn.angle != 0 || settings.aimAtTarget; }

// The character the lightning and the surround form around: the firer's target, the hero or
// the firer; none for a missing target or an origin with no meaning.
CharaObject* OriginOf(CharaObject& firer, const cEdShot& settings) {
  if (!CurrentPlayScene) return nullptr;
  switch (settings.origin) {
    // Looked up by serial at launch, so a target that has left the stage gives null and the
    // pattern makes nothing.
    case 0: return CurrentPlayScene->FindCharaBySerial(firer.TargetSerial);
    case 1: return CurrentPlayScene->Heroes.empty() ? nullptr : &CurrentPlayScene->Heroes[0];
    case 2: return &firer;
    default: return nullptr;
  }
}

// False when the list the object goes to is at its bound: the spawner makes no more.
bool SpawnAt(int x, int y, ShotSpawn& spawn, CharaObject& firer, CommandRunState& state, cEdShot& settings) {
  // SpawnByCommand reads the position from the spawn, so it is stored there before the call.
  spawn.x = x;
  spawn.y = y;
  return SpawnByCommand(spawn, firer, state, settings);
}

// Straight rows: the placement, then n objects a row step apart.
void SpawnRow(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn, bool columnForm) {
  const PatternFirer f = FirerOf(firer);
  const PatternObjects o = ObjectsOf(settings, spawn);
  PatternPlacement p = PlacementOf(spawn);
  if (Angled(settings, spawn)) {
    const PatternAngle a = AngleOf(firer, settings, spawn);
    if (columnForm) PlaceStraightBAngled(p, f, o, spawn.direction, a);
    else PlaceStraightAAngled(p, f, o, spawn.direction, a);
  } else if (columnForm) {
    PlaceStraightB(p, f, o, spawn.direction);
  } else {
    PlaceStraightA(p, f, o, spawn.direction);
  }
  // The base and the row step must be back in the spawn before the loop reads them. With a base x
  // of 100, a rowX of 24 and three objects, the columns start at 100, 124 and 148; all three share
  // the velocity of the placement.
  TakePlacement(spawn, p);
  int x = spawn.baseX, y = spawn.baseY;
  for (int k = 0; k < o.n; ++k) {
    if (!SpawnAt(x, y, spawn, firer, state, settings)) return;
    x += spawn.rowX;
    y += spawn.rowY;
  }
}

// The angle of a volley: mirrored for a firer facing right, then spread at random.
int VolleyAngle(int angle, const CharaObject& firer, const cEdShot& settings) {
  // Mirroring comes before the random part, so the spread stays centred on the mirrored angle: 30
  // becomes 330 for a firer facing right.
  if (settings.mirrorAngle && firer.Facing == 1) angle = 360 - angle;
  const int s = settings.randomSpread;
  // A spread of 5 takes the remainder by 11, which is 0 to 10, and shifts it to -5 to 5. A spread
  // of 0 draws no random number at all.
  if (s > 0) angle += PlayRand() % (2 * s + 1) - s;
  return angle;
}

// Reads spawn.volleyIndex, so the index must be set first, and must itself run before the spawner,
// since ObjectsOf copies the offsets.
void FillVolleyOffsets(ShotSpawn& spawn, const CharaObject& firer, const cEdShot& settings) {
  spawn.offsetX = Trunc(settings.ShotOffsetX(spawn.volleyIndex, firer.Facing));
  spawn.offsetY = Trunc(settings.ShotOffsetY(spawn.volleyIndex, firer.Facing));
}

// Returns false only for a pattern number outside the table. A spawner that stopped at a full list
// still gives true, so LaunchShot goes on to its next volley.
bool RunSpawner(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn) {
  if (settings.pattern < 0 || settings.pattern >= kShotPatternCount) {
    // Once per played stage, not on every volley.
    static const PlayScene* reportedIn = nullptr;
    if (reportedIn != CurrentPlayScene) WriteReport("ショットのパターン %d がありません", settings.pattern);
    reportedIn = CurrentPlayScene;
    return false;
  }
  ShotPatternSpawners[settings.pattern](firer, state, settings, spawn);
  return true;
}

// Finds the definition to summon, or null when the number is outside the chosen list. The pointer
// leads into the palette vector itself and is good only while that vector is unchanged.
template <class T>
const T* PaletteEntry(const std::vector<T>& common, const std::vector<T>& stage, const cEdShot& settings) {
  const std::vector<T>& list = settings.summonPalette == 1 ? stage : common;
  // A negative index is as far out as one past the end.
  if (static_cast<unsigned>(static_cast<int>(settings.summonNumber)) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(settings.summonNumber)];
}

// Must choose the same list as PaletteEntry: the launcher checks the number and takes the size
// with that one, and SpawnByCommand looks the definition up again through this one.
template <class T>
const std::vector<T>& PaletteList(const std::vector<T>& common, const std::vector<T>& stage, const cEdShot& settings) {
  return settings.summonPalette == 1 ? stage : common;
}

// Runs the pattern once, as volley 0 with angle 0, so the repeat, angle and step settings have no
// part in a summon. The speed of 1.0 merely feeds the placement arithmetic: for summons
// SpawnByCommand takes just x and y from the spawn.
void LaunchSummon(CharaObject& firer, CommandRunState& state, cEdShot& settings, int width, int height) {
  ShotSpawn spawn;
  spawn.width = width;
  spawn.height = height;
  spawn.direction = ResolveShotDirection(settings.direction, firer);
  // Refreshed whoever operates the firer, because the placement is measured from this rectangle.
  RefreshScreenRect(firer);
  spawn.volleyIndex = 0;
  spawn.speed = 1.0;
  spawn.angle = 0;
  spawn.range = 0;
  FillVolleyOffsets(spawn, firer, settings);
  RunSpawner(firer, state, settings, spawn);
}

}  // namespace

// The position in this table is the pattern number stored in the settings, so the order must not
// change. RunSpawner checks the range but not for a null entry, so the list must fill the whole
// count.
const ShotPatternSpawner ShotPatternSpawners[kShotPatternCount] = {
    SpawnStraightA, SpawnStraightB, SpawnSpread, SpawnLightning, SpawnExplosion, SpawnSurround,
};

// Turns codes relative to the firer into fixed ones: 0 gives 3 facing right and 2 facing left, 1
// gives the reverse, and 4 and 5 do the same with 7 and 6. Code 12 follows the input of the
// running flow, with input 0 when there is none. Other codes pass through.
int ResolveShotDirection(int code, const CharaObject& firer) {
  const bool right = firer.Facing == 1;
  switch (code) {
    case 0: return right ? 3 : 2;
    case 1: return right ? 2 : 3;
    case 4: return right ? 7 : 6;
    case 5: return right ? 6 : 7;
    case 12: {
      const RunningFlow* flow = CurrentPlayScene ? CurrentPlayScene->CurrentRunningFlow : nullptr;
      return DirectionFromInput(flow ? flow->InputDirection : 0, firer.Facing);
    }
    default: return code;
  }
}

// Gives the angle in whole degrees from a map point to the firer's target, where 0 is left, 90 up,
// 180 right and 270 down. Without a target it points the way the firer faces. It may also
// overwrite spawn.speed, so callers must read the speed after the call.
int AimAngleToPoint(int x, int y, CharaObject& firer, const cEdShot& settings, ShotSpawn& spawn) {
  CharaObject* target = CurrentPlayScene ? CurrentPlayScene->FindCharaBySerial(firer.TargetSerial) : nullptr;
  if (!target) return firer.Facing == 1 ? 180 : 0;
  const double cx = CurrentPlayScene->HorizontalCamera.Position;
  const double cy = CurrentPlayScene->VerticalCamera.Position;
  const ScrollDrift drift = CurrentScrollDrift();
  if ((drift.ActiveX() || drift.ActiveY()) && !settings.scrollSync && target->ScrollSync) {
    // Lead the target: it keeps its place on screen while the shot drifts off with the map, so
    // the target is the mover and the intercept is solved at the shot's speed, as the aim
    // guidance does.
    const double b = CurrentStage.subStepsD > 0 ? CurrentStage.subStepsD : 1;
    // Pixels per sub-step for this volley: speed 30, step 5 and volley 2 with 2 sub-steps per
    // frame give 40 * 0.1 / 2 = 2.
    const double s = (settings.speed + settings.speedStep * spawn.volleyIndex) * 0.1 / b;
    double vx = 0, vy = 0;
    int direction = 0;
    // The aim is solved in screen coordinates, so the camera position is taken off the map point.
    AimVelocity(vx, vy, direction, kMoverSynced, x - Trunc(cx), y - Trunc(cy),
                target->ScreenLeft + (target->PictureWidth >> 1), target->ScreenTop + (target->PictureHeight >> 1), s,
                false, true, false, drift);
    // Back to pixels per frame, the unit of spawn.speed, by multiplying with the sub-steps again.
    spawn.speed = std::sqrt(vx * vx + vy * vy) * b;
    return Trunc(std::atan2(vy, vx) * kDegreesPerRadian + 180);
  }
  // Here the target's screen centre is moved into map pixels instead, to match x and y.
  const double dx = Trunc(cx) + (target->PictureWidth >> 1) + target->ScreenLeft - x;
  const double dy = Trunc(cy) + (target->PictureHeight >> 1) + target->ScreenTop - y;
  // Adding 180 moves the range of atan2 to 0 to 360, and the extra 0.5 makes the truncation round
  // to the nearest degree. A target level with the point and to its right gives atan2 0, hence
  // 180.
  return Trunc(std::atan2(dy, dx) * kDegreesPerRadian + 180 + 0.5);
}

void SpawnStraightA(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn) {
  SpawnRow(firer, state, settings, spawn, false);
}

void SpawnStraightB(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn) {
  SpawnRow(firer, state, settings, spawn, true);
}

void SpawnSpread(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn) {
  const PatternFirer f = FirerOf(firer);
  const PatternObjects o = ObjectsOf(settings, spawn);
  PatternPlacement p = PlacementOf(spawn);
  if (Angled(settings, spawn)) PlaceSpreadAngled(p, f, o, spawn.direction, AngleOf(firer, settings, spawn));
  else PlaceSpread(p, f, o, spawn.direction);
  TakePlacement(spawn, p);
  // The aim starts from the middle of the placed object, so it has to wait for the placement.
  const int midX = spawn.baseX + spawn.width / 2, midY = spawn.baseY + spawn.height / 2;
  // This call can change spawn.speed, which the loop below then uses for the velocities.
  int centre = settings.aimAtTarget ? AimAngleToPoint(midX, midY, firer, settings, spawn)
                                    : DirectionBaseAngle(spawn.direction);
  centre += spawn.angle;
  for (int k = 0; k < o.n; ++k) {
    // All objects start at the same base position; only their angles differ, with the spacing
    // setting serving as the angle between them.
    VelocityAtAngle(spawn.vx, spawn.vy, SpreadAngleOf(centre, o.spacing, o.n, k), spawn.speed);
    if (!SpawnAt(spawn.baseX, spawn.baseY, spawn, firer, state, settings)) return;
  }
}

void SpawnLightning(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn) {
  // The origin decides only where the pattern forms. The objects are still spawned in the name of
  // the firer.
  const CharaObject* origin = OriginOf(firer, settings);
  if (!origin) return;
  const PatternFirer f = FirerOf(*origin);
  const PatternObjects o = ObjectsOf(settings, spawn);
  PatternPlacement p = PlacementOf(spawn);
  if (spawn.angle != 0) PlaceLightningAngled(p, f, o, spawn.direction, spawn.angle);
  else PlaceLightning(p, f, o, spawn.direction);
  TakePlacement(spawn, p);
  int x = spawn.baseX, y = spawn.baseY;
  for (int k = 0; k < o.n; ++k) {
    // Each of the n row positions starts its own run of lines, so 3 objects with 2 lines make 6
    // spawns. A full list ends both loops at once.
    int lx = x, ly = y;
    for (int line = 0; line < o.lineCount; ++line) {
      if (!SpawnAt(lx, ly, spawn, firer, state, settings)) return;
      lx += spawn.lineX;
      ly += spawn.lineY;
    }
    x += spawn.rowX;
    y += spawn.rowY;
  }
}

void SpawnExplosion(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn) {
  const PatternFirer f = FirerOf(firer);
  const PatternObjects o = ObjectsOf(settings, spawn);
  PatternPlacement p = PlacementOf(spawn);
  PlaceAtFirerCentre(p, f, o);
  TakePlacement(spawn, p);
  const double a = DirectionBaseAngle(spawn.direction) + spawn.angle;
  for (int k = 0; k < o.n; ++k) {
    // The floating-point 360.0 keeps the circle even when n does not divide it: 7 objects stand
    // about 51.43 degrees apart instead of 51. With n at 0 the loop never runs, so there is no
    // division by zero.
    VelocityAtAngle(spawn.vx, spawn.vy, a + k * 360.0 / o.n, spawn.speed);
    if (!SpawnAt(spawn.baseX, spawn.baseY, spawn, firer, state, settings)) return;
  }
}

void SpawnSurround(CharaObject& firer, CommandRunState& state, cEdShot& settings, ShotSpawn& spawn) {
  const CharaObject* origin = OriginOf(firer, settings);
  if (!origin) return;
  const PatternFirer f = FirerOf(*origin);
  const PatternObjects o = ObjectsOf(settings, spawn);
  PatternPlacement p = PlacementOf(spawn);
  PlaceSurround(p, f, o);
  TakePlacement(spawn, p);
  const double a = DirectionBaseAngle(spawn.direction) + spawn.angle;
  for (int k = 0; k < o.n; ++k) {
    int x = 0, y = 0;
    // Unlike the explosion, each object gets its own position as well as its own velocity from its
    // angle around the origin.
    SurroundObjectAt(x, y, spawn.vx, spawn.vy, p, o, a + k * 360.0 / o.n);
    if (!SpawnAt(x, y, spawn, firer, state, settings)) return;
  }
}

// Fires repeat + 1 volleys, so a repeat of 0 still fires once. The rectangles are refreshed before
// the first volley, and the steps are applied after each one.
void LaunchShot(CharaObject& firer, CommandRunState& state, cEdShot& settings) {
  ShotSpawn spawn;
  const int scale = std::max<int>(1, settings.size);
  // A shot is 16 pixels square per unit of size: sizes 0 and 1 give 16, size 3 gives 48.
  spawn.width = spawn.height = scale * 16;
  spawn.direction = ResolveShotDirection(settings.direction, firer);
  if (firer.OperatedBy != 0) RefreshScreenRect(firer);
  if (CurrentPlayScene) {
    if (CharaObject* target = CurrentPlayScene->FindCharaBySerial(firer.TargetSerial))
      if (target->OperatedBy != 0) RefreshScreenRect(*target);
  }
  // The setting is in tenths of a pixel per frame, so 30 becomes 3.0.
  spawn.speed = settings.speed * 0.1;
  spawn.angle = VolleyAngle(settings.angle, firer, settings);
  spawn.range = settings.range;
  spawn.life = settings.lifeTime;
  for (int i = 0; i <= settings.repeat; ++i) {
    spawn.volleyIndex = i;
    FillVolleyOffsets(spawn, firer, settings);
    if (!RunSpawner(firer, state, settings, spawn)) return;
    spawn.speed += settings.speedStep * 0.1;
    // Worked out afresh from the settings, so the random part of one volley does not build up in
    // the next. This also runs after the last volley: with a spread set, a full launch draws
    // repeat + 2 random numbers, and moving the call would shift the later draws.
    spawn.angle = VolleyAngle(settings.angle + settings.angleStep * (i + 1), firer, settings);
    spawn.range += settings.rangeStep;
    spawn.life += settings.lifeTimeStep;
  }
}

void LaunchSummonBlock(CharaObject& firer, CommandRunState& state, cEdShot& settings) {
  if (!PaletteEntry(CommonPalette.blocks, CurrentStage.paletteBlocks, settings)) return;
  // Each launch toggles a cell at most once.
  if (settings.blockMode == 2 && CurrentPlayScene) CurrentPlayScene->ToggledCells.clear();
  LaunchSummon(firer, state, settings, 32, 32);
}

void LaunchSummonChara(CharaObject& firer, CommandRunState& state, cEdShot& settings) {
  const CharacterDefinition* d = PaletteEntry(CommonPalette.characters, CurrentStage.paletteCharacters, settings);
  // value49 is the definition's appear switch: 1 lets it be placed or summoned.
  if (!d || d->value49 != 1) return;
  // The placement needs the full size of the summoned character: a scale of 2 gives 64 pixels, and
  // 0 counts as 1.
  const int size = 32 * std::max<int>(1, d->giantScale);
  LaunchSummon(firer, state, settings, size, size);
}

void LaunchSummonItem(CharaObject& firer, CommandRunState& state, cEdShot& settings) {
  const ItemDefinition* d = PaletteEntry(CommonPalette.items, CurrentStage.paletteItems, settings);
  if (!d) return;
  const int size = 32 * std::max<int>(1, d->scale);
  LaunchSummon(firer, state, settings, size, size);
}

// Makes one object of the kind the running command names, at spawn.x and spawn.y. False tells the
// spawner to stop; a case with nothing to make returns true, so the pattern simply runs on.
bool SpawnByCommand(ShotSpawn& spawn, CharaObject& firer, CommandRunState& state, cEdShot& settings) {
  if (!CurrentPlayScene || !state.Command) return true;
  PlayScene& scene = *CurrentPlayScene;
  switch (state.Command->kind) {
    case kCommandShot: {
      // Tested before the shot is built, so a refused shot uses up no serial.
      if (!RoomForNewObject(scene, LiveList::Shots)) return false;
      ShotObject shot;
      shot.InitShotObject(scene.ShotSerial, firer, kCommandShot, settings, spawn);
      // The stored copy registers itself with its target (homing kinds only).
      AddShotObject(shot);
      // Links find shots by serial, so the number moves on after each added shot to keep the next
      // one distinct.
      ++scene.ShotSerial;
      break;
    }
    case kCommandSummonBlock: {
      const auto& list = PaletteList(CommonPalette.blocks, CurrentStage.paletteBlocks, settings);
      if (list.empty()) return true;
      scene.ChangeBlockAt(spawn.x, spawn.y, settings, CheckedAt(list, settings.summonNumber));
      break;
    }
    case kCommandSummonChara: {
      const auto& list = PaletteList(CommonPalette.characters, CurrentStage.paletteCharacters, settings);
      if (list.empty()) return true;
      const CharacterDefinition& d = CheckedAt(list, settings.summonNumber);
      // Facing is 0 or 1, so subtracting it from 1 turns it round.
      const int facing = settings.oppositeFacing ? 1 - firer.Facing : firer.Facing;
      int group = d.collisionGroup;
      // A summonGroup of 1 takes the group from the firer's definition, 2 takes it from the
      // settings, and other values leave the summoned character's own.
      if (settings.summonGroup == 1) group = firer.Def.collisionGroup;
      else if (settings.summonGroup == 2) group = settings.group;
      // The placement is in map pixels; the character spawner counts from the stage's corner.
      return scene.SpawnCharaAt(scene.CharaList, spawn.x - kMapMargin, spawn.y - kMapMargin, group, facing, settings, d,
                                scene.CharaSerial);
    }
    case kCommandSummonItem: {
      const auto& list = PaletteList(CommonPalette.items, CurrentStage.paletteItems, settings);
      if (list.empty()) return true;
      // Items take the map position as it is, without the margin subtracted for characters.
      return scene.SpawnItemAt(scene.ItemList, spawn.x, spawn.y, settings, CheckedAt(list, settings.summonNumber),
                               scene.ItemSerial);
    }
    default: break;  // a sword is made by its command
  }
  return true;
}
