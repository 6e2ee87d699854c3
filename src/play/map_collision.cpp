/*
 * Tests stage objects against a grid of 32-pixel map cells and against the screen edges, evaluates
 * the conditions of blocks, characters, items and flows, and applies the effect and item of the
 * block under the hero. The probes pick the strongest block kind along an edge; the side
 * resolutions then move the object out, land it, or return 2 when the contact kills. The downward
 * pass leaves its cell in FootCell, which the foot block functions read, so it has to run before
 * them.
 */
#include "play/map_collision.h"

#include <cstdlib>

#include "actors/chara_conditions.h"
#include "flows/status_arithmetic.h"
#include "play/play_calls.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/checked_access.h"
#include "runtime/text_helpers.h"
#include "runtime/window_requests.h"

namespace {

// Dereferenced without a test: the probes, screen clamps and foot block functions need a current
// play scene.
PlayScene& Stage() { return *CurrentPlayScene; }

// The cell under a map pixel; -1 beyond the map (an object there meets no block).
inline int ProbeCell(const PlayScene& s, int x, int y) {
  // The shift rounds down, so pixel -1 gives column -1 and is rejected below; a division by 32
  // would give column 0.
  const int column = x >> 5;
  const int row = y >> 5;
  if (column < 0 || row < 0 || column >= s.HorizontalCamera.Cells || row >= s.VerticalCamera.Cells) return -1;
  // Rows are a power of two apart: with RowShift 5, pixel (70, 40) lies in column 2, row 1, which
  // is cell 34.
  return column + (row << s.HorizontalCamera.RowShift);
}
int ProbeCell(int x, int y) { return ProbeCell(Stage(), x, y); }

// The kind as the side resolutions read it: 1 solid, 2 deadly to the player; anything else empty.
inline int KindOf(const PlayScene& s, int cell, int group) {
  // Beyond the map counts as empty, so a cell of -1 never reaches BlockAt.
  if (cell < 0) return 0;
  const int kind = BlockHitKindFor(s.BlockAt(cell), group);
  return kind == 1 || kind == 2 ? kind : 0;
}
int KindOf(int cell, int group) { return KindOf(Stage(), cell, group); }

// For a floating object, MoveSubMode 0 passes through blocks and 2 dies on contact with one; other
// values are stopped like a walking character.
bool IgnoresMap(const CharaObject& o) { return o.Floating && o.MoveSubMode == 0; }
bool ContactKills(const CharaObject& o) { return o.Floating && o.MoveSubMode == 2; }
int ProbeScale(const CharaObject& o) { return o.GiantScale; }

// A horizontal contact of kind k: 2 kills, 1 stops, 0 passes.
int SideOutcome(const CharaObject& o, int kind) {
  if (kind == 0) return 0;
  // A deadly block kills only a player-operated object here; for the others it acts as a solid one
  // unless the next test applies.
  if (kind == 2 && o.OperatedBy == 0) return 2;
  if (ContactKills(o)) return 2;
  return 1;
}

}  // namespace

// ---- appearance conditions ----

bool EvaluateCondition(const ConditionRecord& c, CharaObject* subject) {
  switch (c.kind) {
    case 1:
      return CompareValues(std::int64_t{CheckedAt(GameProgress.variables, c.variableNumber)}, std::int64_t{c.constant},
                           c.comparison);
    case 2:
      // Stage variables exist only with a play scene; without one the condition fails instead of
      // reading them.
      if (!CurrentPlayScene) return false;
      return CompareValues(std::int64_t{CheckedAt(CurrentPlayScene->StageVariables, c.variableNumber)},
                           std::int64_t{c.constant}, c.comparison);
    case 3:
      // A missing subject fails this kind, as it does kinds 5, 6 and 7.
      if (!subject) return false;
      return CompareValues(std::int64_t{CheckedAt(subject->Variables, c.variableNumber)}, std::int64_t{c.constant},
                           c.comparison);
    case 4: return EvaluateStatusCondition(c, subject);
    case 5: return subject && CheckStateCondition(*subject, c);
    case 6: return subject && CheckPoseCondition(*subject, c);
    case 7: return subject && CheckDistanceCondition(*subject, c);
    default: return false;
  }
}

bool EvaluateConditionList(const std::vector<ConditionRecord>& conditions, int mode, CharaObject* subject) {
  // Mode 0 asks for all conditions and mode 1 for at least one, so an empty list holds in mode 0
  // and fails in mode 1. Other modes never hold.
  if (mode == 0) {
    for (const ConditionRecord& c : conditions)
      if (!EvaluateCondition(c, subject)) return false;
    return true;
  }
  if (mode == 1) {
    for (const ConditionRecord& c : conditions)
      if (EvaluateCondition(c, subject)) return true;
    return false;
  }
  return false;
}

namespace {
bool ListHolds(const ConditionList& list, std::uint8_t& met, CharaObject* subject) {
  // An empty list holds whatever its mode; EvaluateConditionList alone would refuse it in mode 1.
  if (list.list.empty()) return true;
  // With latch set, a list that held once keeps holding without being evaluated again. The met
  // byte belongs to the caller's object, so each block, item, character or flow remembers for
  // itself.
  if (list.latch && met) return true;
  if (EvaluateConditionList(list.list, list.mode, subject)) {
    met = 1;
    return true;
  }
  return false;
}

CharaObject* PlayerOneHero() {
  if (!CurrentPlayScene) return nullptr;
  return CurrentPlayScene->PlayerHero();
}
}  // namespace

bool BlockConditionHolds(const MapBlock& block) {
  if (block.Conditions.list.empty()) return true;
  // A block has no character of its own, so subject conditions look at the player's hero, who may
  // be null.
  return ListHolds(block.Conditions, block.Met, PlayerOneHero());
}

bool CharaConditionHolds(CharaObject& chara) { return ListHolds(chara.Def.conditions, chara.ConditionsMet, &chara); }

bool ItemConditionHolds(ItemObject& item) {
  if (item.Def.conditions.list.empty()) return true;
  return ListHolds(item.Def.conditions, item.ConditionsMet, PlayerOneHero());
}

bool FlowConditionHolds(RunningFlow& flow, CharaObject& chara) {
  // FlowIndex points into this character's own flow table, so the flow and the character must
  // belong together.
  const FlowRecord& record = CheckedAt(chara.Def.flows.Read(), flow.FlowIndex);
  return ListHolds(record.startConditions, flow.Met, &chara);
}

// ---- probes ----

int StrongestTileAlongEdge(const CharaObject& o, int x1, int y1, int x2, int y2) {
  const int scale = ProbeScale(o);
  // Only a vertical or horizontal edge can be walked; a slanted one is turned away.
  if ((x1 != x2 && y1 != y2) || scale < 0) return 0;
  const PlayScene& s = Stage();
  int best = 0, bestKind = -1, bestDistance = 0;
  const int middle = (x1 + x2) >> 1;
  const bool vertical = x1 == x2;
  // Probes sit one base box apart, which covers enlarged objects: with BaseBoxWidth 32, scale 1
  // tests x1 and x1 + 31, and scale 2 adds x1 + 62.
  for (int k = 0; k <= scale; ++k) {
    const int x = vertical ? x1 : x1 + k * (o.BaseBoxWidth - 1);
    const int y = vertical ? y1 + k * (o.BaseBoxHeight - 1) : y1;
    const int cell = ProbeCell(s, x, y);
    const int kind = KindOf(s, cell, o.CollisionClass);
    const int distance = std::abs(x - middle);
    // Kind 2 beats 1 and 1 beats empty. Among equals a horizontal edge takes the cell nearest its
    // middle, while a vertical edge keeps the first, topmost one. Starting bestKind at -1 makes
    // the first probe always count, so the result can be -1 when that probe lies off the map.
    if (kind > bestKind || (!vertical && kind == bestKind && distance < bestDistance)) {
      best = cell;
      bestKind = kind;
      bestDistance = distance;
    }
  }
  return best;
}

int StrongestTileUnderFeet(const CharaObject& o) {
  // A scale below 1 (a status operation can set 0) probes as normal size.
  const int scale = o.GiantScale < 1 ? 1 : o.GiantScale;
  // The count is always odd, so one probe falls near the middle: scales 1 and 2 give 3 probes,
  // scales 3 and 4 give 5.
  const int n = (scale & 1) ? scale + 2 : scale + 1;
  const int left = static_cast<int>(o.X);
  const int right = static_cast<int>(o.Right);
  const int row = static_cast<int>(o.Bottom);
  const int step = o.BoxWidth / (n - 1);
  const int middle = (left + right) >> 1;
  int best = 0, bestKind = -1, bestDistance = 0;
  for (int i = 0; i < n; ++i) {
    // The last probe uses the right edge itself, because the whole-number step may fall short of
    // it: a width of 33 with 3 probes has a step of 16.
    const int x = i == n - 1 ? right : left + i * step;
    const int cell = ProbeCell(x, row);
    const int kind = KindOf(cell, o.CollisionClass);
    const int distance = std::abs(x - middle);
    if (kind > bestKind || (kind == bestKind && distance < bestDistance)) {
      best = cell;
      bestKind = kind;
      bestDistance = distance;
    }
  }
  return best;
}

int StrongestTileAtCorners(int leftColumn, int topRow, int rightColumn, int bottomRow, int group) {
  const int corners[4][2] = {{leftColumn, topRow}, {rightColumn, topRow}, {leftColumn, bottomRow},
                             {rightColumn, bottomRow}};
  int best = -1, bestKind = -1;
  for (const auto& c : corners) {
    // The corners come in as cell columns and rows, but ProbeCell expects pixels.
    const int cell = ProbeCell(c[0] << 5, c[1] << 5);
    const int kind = KindOf(cell, group);
    // On a tie the earlier corner stays, in the order top left, top right, bottom left, bottom
    // right.
    if (kind > bestKind) {
      best = cell;
      bestKind = kind;
    }
  }
  return best;
}

// ---- side resolutions ----

int CollideLeft(CharaObject& o) {
  if (IgnoresMap(o)) return 0;
  const int left = static_cast<int>(o.X);
  const int cell = StrongestTileAlongEdge(o, left, static_cast<int>(o.Y), left, static_cast<int>(o.Bottom));
  const int outcome = SideOutcome(o, KindOf(cell, o.CollisionClass));
  // Only a stop goes on to the correction; 0 (no contact) and 2 (killed) return with the object
  // unmoved.
  if (outcome != 1) return outcome;
  o.ContactLeft = 1;
  o.Ax = 0;
  // Moves to the first pixel of the next column: left = 70 is 6 pixels into its cell, so X gains
  // 26 and the edge lands on 96.
  o.X += 32 - (left & 31);
  o.OnMovedX();
  o.LastWallSide = 0;
  // Triggers 9 and 10 are shared by both walls; 11 belongs to the left one and 12 to the right.
  // They fire after X has been corrected.
  FireFlowTrigger(o, 9);
  FireFlowTrigger(o, 10);
  FireFlowTrigger(o, 11);
  return 0;
}

int CollideRight(CharaObject& o) {
  if (IgnoresMap(o)) return 0;
  const int right = static_cast<int>(o.Right);
  const int cell = StrongestTileAlongEdge(o, right, static_cast<int>(o.Y), right, static_cast<int>(o.Bottom));
  const int outcome = SideOutcome(o, KindOf(cell, o.CollisionClass));
  if (outcome != 1) return outcome;
  o.ContactRight = 1;
  o.Ax = 0;
  // Moves back to the last pixel of the column before: right = 100 is 4 pixels into its cell, so X
  // loses 5 and the edge lands on 95.
  o.X -= (right & 31) + 1;
  o.OnMovedX();
  o.LastWallSide = 1;
  FireFlowTrigger(o, 9);
  FireFlowTrigger(o, 10);
  FireFlowTrigger(o, 12);
  return 0;
}

int CollideTop(CharaObject& o) {
  if (IgnoresMap(o)) return 0;
  const int top = static_cast<int>(o.Y);
  const int cell = StrongestTileAlongEdge(o, static_cast<int>(o.X), top, static_cast<int>(o.Right), top);
  const int outcome = SideOutcome(o, KindOf(cell, o.CollisionClass));
  if (outcome != 1) return outcome;
  // The response to a ceiling is left to the object; this function only decides that there is one.
  o.HitCeiling();
  return 0;
}

namespace {

// Landing on a cell of kind 1 or 2 once its kill rule has been looked at; 0 when refused.
// fine: a player-operated object takes its foot block from the finer probe.
int Land(CharaObject& o, bool fine) {
  // A refusal leaves FootCell as the caller set it and skips LandOnBlock. Both callers ignore the
  // return value, so it is not a death result.
  if (!SystemData.mapCollisionSwitch && !o.Floating && o.Vy < 0) return -1;  // refused
  if (fine && o.OperatedBy == 0) o.FootCell = StrongestTileUnderFeet(o);
  o.LandedCell = o.FootCell;
  o.LandOnBlock();
  return 0;
}

void CountAirStep(CharaObject& o) {
  o.FootCell = -1;
  ++o.AirSteps;
  // Tested for equality, so the change happens once, on the step that reaches the threshold: with
  // 3, steps 1 and 2 only count and step 3 sets the flags.
  if (o.AirSteps != CurrentStage.fallingThreshold) return;
  if (o.OperatedBy != 0) {
    o.MapAirborne = 1;
    return;
  }
  // A riding player object has no block under it, yet must not be marked as falling.
  if (o.Riding) return;
  o.MapAirborne = 1;
  o.Airborne = 1;
  // The hero that walked off a ledge cannot start a jump's rise any more.
  if (CharaObject* hero = PlayerOneHero()) hero->RiseCut = 1;
}

}  // namespace

int CollideBottom(CharaObject& o) {
  if (IgnoresMap(o)) return 0;
  const int bottom = static_cast<int>(o.Bottom);
  const int cell = StrongestTileAlongEdge(o, static_cast<int>(o.X), bottom, static_cast<int>(o.Right), bottom);
  // Stored before the switch because Land copies FootCell into LandedCell; the empty case sets it
  // back to -1.
  o.FootCell = cell;
  switch (KindOf(cell, o.CollisionClass)) {
    case 0:
      CountAirStep(o);
      return 0;
    case 1:
      if (ContactKills(o)) return 2;
      Land(o, true);
      return 0;
    default:  // 2
      // Recorded before the kill test, so the deadly cell is known even when the object dies on
      // it.
      o.LandedCell = o.FootCell;
      if (o.OperatedBy == 0 || ContactKills(o)) return 2;
      // No finer probe is asked for: a player-operated object has already returned 2 above.
      Land(o, false);
      return 0;
  }
}

int CollideMapX(CharaObject& o) {
  if (IgnoresMap(o)) return 0;
  // Vx above 0 resolves the right side first, otherwise the left goes first; a floating object of
  // sub mode 1 always starts on the right. The second side is probed after the first correction,
  // and a death on the first skips it.
  const bool rightFirst = (o.Floating && o.MoveSubMode == 1) || o.Vx > 0;
  if (rightFirst) {
    if (CollideRight(o) == 2) return 2;
    return CollideLeft(o);
  }
  if (CollideLeft(o) == 2) return 2;
  return CollideRight(o);
}

int CollideMapY(CharaObject& o) {
  if (IgnoresMap(o)) return 0;
  // Cleared up front so that a death at the top does not leave an old foot cell behind.
  o.FootCell = -1;
  const bool bottomFirst = (o.Floating && o.MoveSubMode == 1) || o.Vy > 0;
  if (bottomFirst) {
    if (CollideBottom(o) == 2) return 2;
    return CollideTop(o);
  }
  if (CollideTop(o) == 2) return 2;
  return CollideBottom(o);
}

int ReprobeMapX(CharaObject& o) {
  // The order is fixed here and does not depend on Vx as in CollideMapX.
  if (CollideRight(o) == 2) return 2;
  return CollideLeft(o);
}

int ReprobeMapY(CharaObject& o) {
  if (IgnoresMap(o)) return 0;
  const int bottom = static_cast<int>(o.Bottom);
  const int cell = StrongestTileAlongEdge(o, static_cast<int>(o.X), bottom, static_cast<int>(o.Right), bottom);
  const int kind = KindOf(cell, o.CollisionClass);
  // Unlike CollideBottom, an empty probe here neither counts an air step nor clears FootCell, so
  // probing again within a step does not bring the fall nearer.
  if (kind != 0) {
    if (kind == 2 && o.OperatedBy == 0) return 2;
    if (ContactKills(o)) return 2;
    if (!SystemData.mapCollisionSwitch && !o.Floating && o.Vy < 0) return 0;
    o.FootCell = o.OperatedBy == 0 ? StrongestTileUnderFeet(o) : cell;
    o.LandedCell = o.FootCell;
    o.LandOnBlock();
  }
  return CollideTop(o);
}

// ---- screen edges ----

namespace {
void RefreshScreenRect(CharaObject& o) {
  // The hero has its own rectangle routine, so the real type decides which one runs.
  if (HeroChara* hero = dynamic_cast<HeroChara*>(&o)) hero->HeroScreenRect();
  else o.ComputeScreenRect();
}
}  // namespace

void ClampToScreenX(CharaObject& o) {
  const ScrollAxis& axis = Stage().HorizontalCamera;
  // Without auto scroll only floating objects are held inside the screen; walking ones may leave
  // the view.
  if (!axis.AutoScroll && !o.Floating) return;
  RefreshScreenRect(o);
  if (o.ScreenLeft + o.PictureOffsetX < 0) {
    o.ContactLeft = 1;
    o.X = axis.Position;
    o.OnMovedX();
  } else if (o.ScreenRight - o.PictureOffsetX + 1 >= 640) {
    o.ContactRight = 1;
    // The screen is 640 wide and one pixel is kept free: at camera position 100 a box 32 wide gets
    // X = 707.
    o.X = axis.Position + 640 - o.BoxWidth - 1;
    o.OnMovedX();
  }
}

int ClampToScreenY(CharaObject& o) {
  const ScrollAxis& axis = Stage().VerticalCamera;
  if (!axis.AutoScroll && !o.Floating) return 0;
  RefreshScreenRect(o);
  if (o.ScreenTop + o.PictureOffsetY < 0) {
    o.ContactTop = 1;
    o.Y = axis.Position;
    o.OnMovedY();
  } else if (o.ScreenBottom - o.PictureOffsetY + 1 >= 480) {
    o.ContactBottom = 1;
    o.Y = axis.Position + 480 - o.BoxHeight - 1;
    o.OnMovedY();
    // A walking object gets this far only while the stage scrolls by itself, and there the lower
    // edge kills it; a floating one is just held.
    if (!o.Floating) return 2;
  }
  return 0;
}

// ---- the block under the hero ----

void ApplyFootBlockEffect(HeroChara& hero) {
  if (hero.Floating) return;
  const double b = CurrentStage.subStepsD;
  // A new block is read only when no timed effect is running, so kinds 3 to 5 finish before
  // another block takes over.
  if (hero.FootCell >= 0 && hero.FootEffectTimer == 0 && KindOf(hero.FootCell, hero.CollisionClass) != 0) {
    const MapBlock& block = Stage().BlockAt(hero.FootCell);
    switch (block.FootEffectKind) {
      case 1:
        RequestSound(10);
        // The low byte is read as signed, so 0xFE means a height of -2.
        hero.Vy = hero.JumpSpeedForHeight(static_cast<std::int8_t>(block.FootEffectValue & 0xFF));
        hero.JumpStarted = 1;  // the two rising flags
        hero.Airborne = 1;
        hero.RiseCut = 0;      // the jump-armed flag
        // Must follow the new Vy, from which the step count is worked out.
        hero.JumpHoldCount = StepsToApex(hero.Vy);
        break;
      case 2: hero.JumpForbidden = 1; break;
      case 3:
        hero.FootEffectKind = 3;
        // The value is a percentage applied on each call while the timer runs: 80 gives a factor
        // of 0.8, and over 4 sub-steps Vx keeps about 41 percent.
        hero.FootEffectFactor = block.FootEffectValue * 0.01;
        hero.FootEffectTimer = CurrentStage.subSteps;
        break;
      case 4:
      case 5:
        hero.FootEffectKind = block.FootEffectKind;
        // Tenths shared out over the sub-steps: a value of 20 with 4 sub-steps changes Vx by 0.5
        // per call, 2.0 over the whole timer.
        hero.FootEffectFactor = block.FootEffectValue * 0.1 / b;
        hero.FootEffectTimer = CurrentStage.subSteps;
        break;
      default: break;
    }
    // Reading a block of another kind lifts the jump ban; with no block underfoot the ban stays as
    // it was.
    if (block.FootEffectKind != 2) hero.JumpForbidden = 0;
  }
  if (hero.FootEffectTimer > 0) {
    switch (hero.FootEffectKind) {
      case 3: hero.Vx *= hero.FootEffectFactor; break;
      case 4:
        hero.Vx -= hero.FootEffectFactor;
        if (hero.Ax > 0) hero.Ax = 0;
        break;
      case 5:
        hero.Vx += hero.FootEffectFactor;
        if (hero.Ax < 0) hero.Ax = 0;
        break;
      default: break;
    }
    // The call that sets the timer also counts it down, so with 4 sub-steps the effect acts 4
    // times and the fifth call reads the block again.
    if (--hero.FootEffectTimer == 0 && hero.Vy >= 0) hero.Vy += 1.0;
  }
}

int ApplyFootBlockItem(HeroChara& hero) {
  if (hero.Floating) return 0;
  bool applied = false;
  if (hero.FootCell >= 0 && hero.FootItemWait == 0 && KindOf(hero.FootCell, hero.CollisionClass) != 0) {
    const MapBlock& block = Stage().BlockAt(hero.FootCell);
    if (ItemDefinition* definition = FindPaletteItem(block.ItemPaletteKind, block.ItemIndex)) {
      // A temporary item that lives only for this call and never joins the scene's item list.
      ItemObject item;
      item.InitItemObject(kNoSerial, *definition, 0);
      item.Present = 1;  // a block's item takes part at once
      CharaObject* taker = PlayerOneHero();
      const int r = taker ? ApplyItem(item, static_cast<HeroChara&>(*taker)) : 0;
      // A result other than 0 goes straight to the caller, before any wait is set.
      if (r != 0) return r;
      // Holds the item back for 60 times the sub-step count: with 4 sub-steps that is 240 calls,
      // the first of them this one.
      hero.FootItemWait = 60 * CurrentStage.subSteps;
      applied = true;
    }
  }
  if (hero.FootItemWait != 0) {
    // Leaving the ground drops the wait, so the next landing can receive the item at once.
    if (hero.Airborne) {
      hero.FootItemWait = 0;
    } else {
      if (hero.FootItemWait > 0) --hero.FootItemWait;
      // Landing on a different cell also ends the wait, but not in the call that applied the item,
      // which would otherwise throw away the wait it has just set.
      if (hero.FootCell >= 0 && hero.LandedCell != hero.PreviousLandedCell && !applied) {
        hero.FootItemWait = 0;
        if (hero.Vy >= 0) hero.Vy += 1.0;
      }
    }
  }
  return 0;
}

// ---- placement tests and deletion areas ----

bool IsObjectBlocked(CharaObject& o) {
  // An object that ignores the map is not tested against blocking characters either.
  if (IgnoresMap(o)) return false;
  const int cell = StrongestTileAtCorners(o.LeftColumn, o.TopRow, o.RightColumn, o.BottomRow, o.CollisionClass);
  if (KindOf(cell, o.CollisionClass) != 0) return true;
  return OverlapsBlockChara(o);
}

bool IsOutsideArea(const MovableObject& object, int area) {
  // An area number outside 0 to 4 falls back to group 0, which keeps the index inside the table.
  const StageSettingGroup& g = CurrentStage.groups[area < 0 || area > 4 ? 0 : area];
  // Both arrays use the order left, right, top, bottom, so each flag goes with the margin at the
  // same index.
  const int flags[4] = {g.left, g.right, g.top, g.bottom};
  const int tiles[4] = {g.leftMargin, g.rightMargin, g.topMargin, g.bottomMargin};
  return object.IsOutsideMargins(flags, tiles);
}
