/*
 * Carries the behaviour a character runs on: placing, collision boxes, gravity, knock-back,
 * points, damage and the start of dying. PrepareCharaForStage resets the running state and copies
 * the definition into Def, which the later calculations read. Moves of X or Y are followed by
 * OnMovedX or OnMovedY; RestorePosition is the exception. A hit goes from TakeBodyHit or
 * TakeShotHit through ChangeHp, then the impact and the flow triggers, and a result of 1 says the
 * hit points are used up. Targeting links are serials held at both ends, and StartDying takes both
 * ends apart.
 */
#include "actors/chara_object.h"

#include <algorithm>
#include <cmath>

#include "actors/hero.h"
#include "actors/item_object.h"
#include "actors/shot_object.h"
#include "play/play_calls.h"
#include "play/play_scene.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/checked_access.h"

namespace {

constexpr int kSwitchSlots = 27;
constexpr int kVariableSlots = 9;

// The value arrives as 64 bits, so a sum formed in long long is limited before it is narrowed to
// int.
int ClampInt(long long v, int low, int high) { return static_cast<int>(std::clamp<long long>(v, low, high)); }

}  // namespace

CharaObject::CharaObject()
    : SwitchBytes(kSwitchSlots, 0), ReleaseFlags(kSwitchSlots, 0), StepFlags(kSwitchSlots, 0),
      Variables(kVariableSlots, 0) {}

// ---- centring in screen coordinates ----

void CharaObject::SetCentre(double x, double y) {
  SetCentreX(x);
  SetCentreY(y);
}

// A null state only moves the character; otherwise the command's speed is cleared on both axes,
// also in the one-axis variants below.
void CharaObject::ArriveAt(double x, double y, CommandRunState* state) {
  SetCentre(x, y);
  if (state) state->Vx = state->Vy = 0;
}

void CharaObject::SetCentreX(double x) {
  // X is moved by the distance between the wanted and the present centre, so ScreenLeft must be
  // current. With ScreenLeft 100 and a width of 32 the centre is 116, and asking for 200 adds 84
  // to X.
  X += x - (ScreenLeft + (PictureWidth >> 1));
  OnMovedX();
}

void CharaObject::ArriveAtX(double x, CommandRunState* state) {
  SetCentreX(x);
  if (state) state->Vx = state->Vy = 0;
}

void CharaObject::SetCentreY(double y) {
  Y += y - (ScreenTop + (PictureHeight >> 1));
  OnMovedY();
}

void CharaObject::ArriveAtY(double y, CommandRunState* state) {
  SetCentreY(y);
  if (state) state->Vx = state->Vy = 0;
}

// ---- set-up ----

void CharaObject::PrepareCharaForStage(const CharacterDefinition* definition, double homeX, double homeY,
                                       int formationIndex) {
  FormationIndex = static_cast<std::int16_t>(formationIndex);
  TargetedBy.clear();
  AimedShots.clear();
  // The target is player 1's hero; the back-link is written only for an object that stays
  // (EraseLiveObject takes it out again for one that does not).
  TargetSerial = kNoSerial;
  if (CurrentPlayScene && !CurrentPlayScene->Heroes.empty()) {
    HeroChara& hero = CurrentPlayScene->Heroes[0];
    TargetSerial = hero.Serial;
    // The search keeps a repeated preparation from entering the same serial twice, and the hero
    // never enters itself.
    if (&hero != this && hero.Serial != Serial &&
        std::find(hero.TargetedBy.begin(), hero.TargetedBy.end(), Serial) == hero.TargetedBy.end())
      hero.TargetedBy.push_back(Serial);
    if (&hero == this) TargetSerial = Serial;
  }
  SwitchBytes.assign(kSwitchSlots, 0);
  ReleaseFlags.assign(kSwitchSlots, 0);
  StepFlags.assign(kSwitchSlots, 0);
  ReleasePending = FlowsToRemove = 0;
  HomeX = homeX;
  HomeY = homeY;
  KnockbackX = KnockbackY = KnockbackYApplied = 0;
  Knocked = 0;
  Airborne = RiseCut = JumpStarted = CeilingLock = MapAirborne = 0;
  ContactLeft = ContactRight = ContactTop = ContactBottom = 0;
  Riding = OnCharacter = 0;
  RiddenSerial = kNoSerial;
  MovedByCommand = 0;
  std::fill(std::begin(FrameMoveFlags), std::end(FrameMoveFlags), 0);
  LastWallSide = -1;
  Hp = Sp = 0;
  HpGauge = PointGauge{};
  SpGauge = PointGauge{};
  Variables.assign(kVariableSlots, 0);
  // Without a definition both point values stay 0, and the lines below work with whatever Def
  // already holds.
  if (definition) {
    Def = *definition;
    Hp = Def.mhp;
    Sp = Def.msp;
  }
  ScrollSync = Def.scrollSync;
  Vanished = 0;
  ViewRadius = HblToPixels(Def.sight);
  RefreshDeceleration();
  CharaEffect = EffectRun{};
  if (Def.charaEffectA != 0)
    StartCharaEffectRun(CharaEffect, Def.charaEffectA, Def.charaEffectAMode, Def.charaEffectALoop);
  InvincibleCounter = 0;
  RecentAttackers.clear();
  // Forced, because the set number may equal the current one while the animations still have to be
  // rebuilt and restarted.
  SetBaseAnimeSet(Def.baseAnimeSet, 1);
  RunningAnimes.clear();
}

void CharaObject::RefreshDeceleration() { Deceleration = AccelFromSetting(Def.stop); }

void CharaObject::SetHitSizes(int bottomAligned, int width, int height) {
  // Boxes are offsets inside a 32-pixel cell, corrected by the picture offset. With offsets 0, a
  // 20 by 28 box starts at x 16 - 10 = 6, and at y 32 - 28 = 4 when bottom aligned or 16 - 14 = 2
  // when centred.
  BodyBox[0] = 16 - PictureOffsetX - (width >> 1);
  BodyBox[1] = bottomAligned ? 32 - PictureOffsetY - height : 16 - PictureOffsetY - (height >> 1);
  BodyBox[2] = width;
  BodyBox[3] = height;
  std::copy(std::begin(BodyBox), std::end(BodyBox), std::begin(BodyBoxBase));
}

// Only kind 0 can be bottom aligned; the fixed sizes and the picture size are centred. An unknown
// kind leaves the present box as it is.
void CharaObject::ChooseBodyBox(int kind, int stateBottomAligned, int stateWidth, int stateHeight, int size1Width,
                                int size1Height, int size2Width, int size2Height) {
  switch (kind) {
    case 0: SetHitSizes(stateBottomAligned, stateWidth, stateHeight); break;
    case 1: SetHitSizes(0, size1Width, size1Height); break;
    case 2: SetHitSizes(0, size2Width, size2Height); break;
    case 3: SetHitSizes(0, PictureWidth, PictureHeight); break;
    default: break;
  }
}

void CentreBoxOnCell(int box[4], int base[4], int w, int h, int pictureOffsetX, int pictureOffsetY) {
  box[0] = base[0] = 16 - (w >> 1) - pictureOffsetX;
  box[1] = base[1] = 16 - (h >> 1) - pictureOffsetY;
  box[2] = base[2] = w;
  box[3] = base[3] = h;
}

void CharaObject::UpdateBodyShotRectX() {
  // The fraction is dropped first, so the edges lie on whole pixels, and the right edge is
  // inclusive. X 100.5 with a box offset of 6 and a width of 20 gives 106 to 125.
  const double x = static_cast<int>(X);
  BodyLeft = x + BodyBox[0];
  BodyRight = BodyLeft + BodyBox[2] - 1;
  ShotLeft = x + ShotBox[0];
  ShotRight = ShotLeft + ShotBox[2] - 1;
}

void CharaObject::UpdateBodyShotRectY() {
  const double y = static_cast<int>(Y);
  BodyTop = y + BodyBox[1];
  BodyBottom = BodyTop + BodyBox[3] - 1;
  ShotTop = y + ShotBox[1];
  ShotBottom = ShotTop + ShotBox[3] - 1;
}

void CharaObject::CharaAdjustAfterScale(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  // The foot-anchor switch (system member 31, the scale standing rule).
  if (SystemData.scaleStandingRule != 0) {
    // Y grows downwards, so a larger scale has to raise the top to keep the feet in place: going
    // from 1 to 2 with a base box height of 32 takes 32 off Y.
    Y -= (newScale - oldScale) * BaseBoxHeight;
  } else {
    Y -= (newScale - oldScale) * BasePictureHeight;
    Y += (newScale - oldScale) * BasePictureOffsetY;
  }
  OnMovedY();
}

void CharaObject::SetBaseAnimeSet(int set, int forced) {
  // Choosing the running set again must not restart its animation, unless the caller forces it.
  if (!forced && set == CurrentAnimeSet) return;
  CurrentAnimeSet = set;
  Sequencer.Animations.clear();
  std::vector<AnimeSetRecord>& sets = ProjectDatabase.AnimeSet;
  if (!sets.empty()) {
    const AnimeSetRecord& record = CheckedAt(sets, set);
    // Stored durations are multiplied by 6, so 5 becomes 30. The closing step with image -2 is
    // added to each animation, so one without frames still has a step.
    for (const AnimeRecord& anime : record.animations) {
      std::vector<AnimStep> steps;
      for (const AnimeFrameRecord& frame : anime.frames)
        steps.push_back({frame.image, frame.duration * 6, 1});
      steps.push_back({-2, 0, 1});
      Sequencer.Animations.push_back(std::move(steps));
    }
  }
  // The old position may lie beyond the end of the new animations, so playing starts again at the
  // first frame.
  Sequencer.Frame = 0;
  Sequencer.Tick = 0;
}

void CharaObject::PlaceAtTileX(int column) {
  // The half pixel does not change the whole pixel that the box code gets by truncating a
  // non-negative X.
  X = (column + kMapMarginTiles) * 32 + BasePictureOffsetX + 0.5;
  KeepCentreShiftX(std::max(1, GiantScale), 1);
  OnMovedX();
}

void CharaObject::PlaceAtTileY(int row) {
  Y = (row + kMapMarginTiles) * 32 + BasePictureOffsetY;
  AdjustAfterScale(std::max(1, GiantScale), 1);
  OnMovedY();
}

void CharaObject::PlaceAtTile(int column, int row) {
  PlaceAtTileX(column);
  PlaceAtTileY(row);
}

// ---- gravity and contacts ----

void CharaObject::ClearBlockContacts() { ContactLeft = ContactRight = ContactTop = ContactBottom = 0; }

void CharaObject::ApplyCharaGravity() {
  // An upward knock-back (negative) suspends gravity, so the rise is governed by the knock-back's
  // own decay.
  if (Floating || Riding || GravityHold || KnockbackY < 0) return;
  Vy += CurrentStage.gravityPerSubStep;
}

bool CharaObject::IsStandingOnSolid() const {
  // A rider counts as standing whatever the map holds below; otherwise a negative FootCell means
  // there is no cell to ask.
  if (Riding) return true;
  if (FootCell < 0 || !CurrentPlayScene) return false;
  return BlockHitKindFor(CurrentPlayScene->BlockAt(FootCell), CollisionClass) != 0;
}

void CharaObject::LandOnBlock() {
  Vy = Ay = 0;
  ContactBottom = 1;
  Airborne = RiseCut = JumpStarted = MapAirborne = 0;
  AirSteps = 0;
  Knocked = 0;
  // Only characters with a non-zero OperatedBy lose the ceiling lock here; for the others landing
  // leaves it set.
  if (OperatedBy != 0) CeilingLock = 0;
  // Lifts the character so that its inclusive bottom is the last pixel above the tile. Bottom 133
  // is 5 pixels into the row starting at 128, so Y goes up by 6 and the bottom becomes 127.
  Y -= (static_cast<int>(Bottom) & 31) + 1;
  OnMovedY();
  // The triggers come last, so that flows see the settled position and flags. 9 and 13 are shared
  // with HitCeiling, while 15 belongs to landing and 14 to the ceiling.
  FireFlowTrigger(*this, 9);
  FireFlowTrigger(*this, 13);
  FireFlowTrigger(*this, 15);
}

void CharaObject::HitCeiling() {
  RiseCut = JumpStarted = 1;
  ContactTop = 1;
  CeilingLock = 1;
  Vy = Ay = 0;
  // Moves the top to the start of the next tile row: Y 70 is 6 into its row, so 26 is added and Y
  // becomes 96. A Y exactly on a row start moves a full 32.
  Y += 32 - (static_cast<int>(Y) & 31);
  OnMovedY();
  FireFlowTrigger(*this, 9);
  FireFlowTrigger(*this, 13);
  FireFlowTrigger(*this, 14);
}

void CharaObject::StopFall(int onCharacter) {
  Riding = 0;
  // During a vertical knock-back Vy is kept, because ApplyKnockbackY still has to subtract its
  // earlier share from it.
  if (KnockbackY == 0) Vy = 0;
  if (onCharacter) OnCharacter = 1;
}

void CharaObject::SavePosition() {
  Saved[0] = X;
  Saved[1] = Y;
  Saved[2] = Right;
  Saved[3] = Bottom;
}

void CharaObject::RestorePosition() {
  // Valid only after SavePosition. Just these four values come back; no OnMoved call refreshes the
  // other edges.
  X = Saved[0];
  Y = Saved[1];
  Right = Saved[2];
  Bottom = Saved[3];
}

// ---- hit points and skill points ----

int CharaObject::ChangeHp(int amount, int forced, int showGauge) {
  // An invincible definition blocks damage but not healing, and forced changes pass in either
  // case.
  if (!forced && amount <= 0 && Def.invincible != 0) return 0;
  long long a = amount;
  // Healing is cut to the room left, so the gauge shows the real gain: 90 of 100 plus 30 counts as
  // 10. Damage is not cut; only the resulting Hp is held at 0.
  if (a > 0) a = std::min<long long>(a, static_cast<long long>(Def.mhp) - Hp);
  const long long hp = std::clamp<long long>(Hp + a, 0, std::max(0, Def.mhp));
  Hp = static_cast<int>(hp);
  // Reaching zero returns before the gauge is shown.
  if (Hp <= 0) {
    Hp = 0;
    return 1;
  }
  if (showGauge) ShowHpGauge(static_cast<int>(a));
  return 0;
}

void CharaObject::ShowHpGauge(int amount) {
  if (amount == 0 || Def.mhp <= 0) return;
  HpGauge.FramesLeft = 120;
  // The full bar is 50 long, and the product is formed in 64 bits so large values do not overflow.
  // With 40 of 100 left after losing 20, the bar is 20, the change -10 and the step per frame a
  // sixtieth of that change.
  HpGauge.BarLength = static_cast<int>(static_cast<long long>(Hp) * 50 / Def.mhp);
  HpGauge.ChangeLength = amount * 50.0 / Def.mhp;
  HpGauge.ShrinkPerFrame = HpGauge.ChangeLength * 0.016666666666666666;
}

int CharaObject::ChangeSp(int amount, int showGauge) {
  long long a = amount;
  if (a > 0) a = std::min<long long>(a, static_cast<long long>(Def.msp) - Sp);
  Sp = ClampInt(Sp + a, 0, std::max(0, Def.msp));
  // Unlike ChangeHp, 1 here means that the character has no skill points at all, not that they ran
  // out.
  if (Def.msp <= 0) return 1;
  if (showGauge) ShowSpGauge(static_cast<int>(a));
  return 0;
}

void CharaObject::ShowSpGauge(int amount) {
  if (amount == 0 || Def.msp <= 0) return;
  SpGauge.FramesLeft = 120;
  SpGauge.BarLength = static_cast<int>(static_cast<long long>(Sp) * 50 / Def.msp);
  SpGauge.ChangeLength = amount * 50.0 / Def.msp;
  SpGauge.ShrinkPerFrame = SpGauge.ChangeLength * 0.016666666666666666;
}

// ---- knock-back ----

void CharaObject::ApplyImpact(int strength, double dx, double dy) {
  if (strength == 0) return;
  int s = strength;
  // Resistance weakens the impact without reversing it: strength 8 against 3 gives 5, -8 gives -5,
  // and 8 against 10 gives 0. The size never exceeds 20.
  if (s > 0) s = std::clamp(s - static_cast<int>(Def.impd), 0, 20);
  else s = std::clamp(s + static_cast<int>(Def.impd), -20, 0);
  JumpSpeedForDistance(KnockbackX, KnockbackY, s, dx, dy);
  constexpr double kEps = 1e-8;
  auto opposes = [](double a, double k) { return (a > kEps && k < -kEps) || (a < -kEps && k > kEps); };
  // Motion against the knock is cancelled so that it does not eat into it; the small threshold
  // keeps rounding remains from counting as a direction. Vx is left alone.
  if (opposes(Ax, KnockbackX)) Ax = 0;
  if (opposes(Ay, KnockbackY)) Ay = 0;
  if (opposes(Vy, KnockbackY)) Vy = 0;
  Knocked = 1;
}

void CharaObject::ImpactFromChara(const CharaObject& attacker) {
  double dy = attacker.Vy;
  const double g = CurrentStage.gravityPerSubStep;
  // An attacker's vertical speed counts only if it flies or falls fast enough. With gravity 0.1
  // and 4 sub-steps the limit is 8 * 4 * 0.1 = 3.2; below that the push is purely horizontal.
  if (!(attacker.Def.flying || attacker.Vy >= 8 * CurrentStage.subStepsD * g)) dy = 0;
  ApplyImpact(attacker.Def.imp, attacker.Vx, dy);
}

void CharaObject::ImpactFromShot(const ShotObject& shot) {
  if (shot.IsShot) ApplyImpact(shot.Settings.impact, shot.Vx, shot.Vy);
  else ApplyImpact(shot.Settings.impact, shot.FacingSign(), 0);
}

void CharaObject::ApplyKnockbackY() {
  if (KnockbackY != 0) {
    if (Floating) {
      Vy += KnockbackY;
    } else if (KnockbackY > 0 && (IsStandingOnSolid() || Riding)) {
      KnockbackY = 0;
    } else {
      // Replaces the share added last time instead of piling up. With Vy 1 and a knock-back of -6,
      // Vy becomes -5; when the knock-back has decayed to -5.5, it becomes -5.5 + (-5 + 6) = -4.5.
      Vy = KnockbackY + (Vy - KnockbackYApplied);
    }
  }
  // Has to be recorded on every path, zero included, or the next knock-back would subtract a share
  // that is no longer there.
  KnockbackYApplied = KnockbackY;
}

namespace {
void DecayTowardZero(double& v, double step) {
  // A step that would cross zero ends at zero, so the knock-back cannot turn round.
  if (v > 0) v = v - step < 0 ? 0 : v - step;
  else if (v < 0) v = v + step > 0 ? 0 : v + step;
}
}  // namespace

// Each call takes one sub-step's part: with 4 sub-steps, four calls of 0.25 remove 1 in all.
void CharaObject::DecayKnockbackX() { DecayTowardZero(KnockbackX, 1.0 / CurrentStage.subStepsD); }
void CharaObject::DecayKnockbackY() { DecayTowardZero(KnockbackY, 1.0 / CurrentStage.subStepsD); }

// ---- invincibility ----

void CharaObject::StartInvincibility() {
  const int frames = OperatedBy == 0 ? CurrentStage.playerInvincibleFrames : CurrentStage.computerInvincibleFrames;
  // The counter runs in sub-steps: 60 frames at 4 sub-steps make 240 calls of StepInvincibility.
  InvincibleCounter = CurrentStage.subSteps * frames;
}

void CharaObject::StartInvincibilityAfterHit(ObjectKind kind, int serial) {
  StartInvincibility();
  const int frames = OperatedBy == 0 ? CurrentStage.playerHitHold : CurrentStage.computerHitHold;
  RecentAttackers.push_back({kind, serial, CurrentStage.subSteps * frames});
}

void CharaObject::StepInvincibility() {
  if (InvincibleCounter > 0) --InvincibleCounter;
  for (auto it = RecentAttackers.begin(); it != RecentAttackers.end();) {
    // An entry is removed in the call that uses its last step, so a hold of n steps ends with the
    // nth call.
    if (it->StepsLeft <= 1) {
      it = RecentAttackers.erase(it);
    } else {
      --it->StepsLeft;
      ++it;
    }
  }
}

bool CharaObject::IsImmuneTo(ObjectKind kind, int serial) const {
  if (InvincibleCounter > 0) return true;
  for (const RecentAttacker& a : RecentAttackers)
    if (a.Kind == kind && a.Serial == serial) return true;
  return false;
}

// ---- damage and defeat ----

namespace {
int DamageFrom(int power, int defence) {
  // Defence does not apply to zero or negative power. The callers negate the result, so a power of
  // -20 heals 20, while 30 against 12 costs 18 and 10 against 15 costs nothing.
  if (power <= 0) return power;
  return std::clamp(power - defence, 0, 999999);
}
}  // namespace

int CharaObject::TakeBodyHit(CharaObject& attacker) {
  const int d = DamageFrom(attacker.Def.power, Def.def);
  const int r = ChangeHp(-d, 0, 1);
  if (attacker.Def.hitEffect != 0) {
    const double victim[4] = {BodyLeft, BodyTop, BodyRight, BodyBottom};
    const double other[4] = {attacker.BodyLeft, attacker.BodyTop, attacker.BodyRight, attacker.BodyBottom};
    AddHitEffect(attacker.Def.hitEffect, victim, other, attacker.Def.giantScale);
  }
  ImpactFromChara(attacker);
  // The triggers depend on the attacker's settings, not on the points lost, so they fire even if
  // defence absorbed everything or the hit was the last one.
  if (attacker.Def.power != 0) FireFlowTrigger(*this, 1);
  if (attacker.Def.imp != 0) FireFlowTrigger(*this, 2);
  return r;
}

int CharaObject::TakeShotHit(ShotObject& shot) {
  const int d = DamageFrom(shot.Settings.power, Def.def);
  const int r = ChangeHp(-d, 0, 1);
  if (shot.Settings.hitEffect != 0) {
    const double victim[4] = {ShotLeft, ShotTop, ShotRight, ShotBottom};
    const double other[4] = {shot.HitLeft, shot.HitTop, shot.HitRight, shot.HitBottom};
    AddHitEffect(shot.Settings.hitEffect, victim, other, shot.Settings.size);
  }
  ImpactFromShot(shot);
  if (shot.Settings.power != 0) FireFlowTrigger(*this, 1);
  if (shot.Settings.impact != 0) FireFlowTrigger(*this, 2);
  return r;
}

int CharaObject::StartDying() {
  // The defeat flows run before the links are cut, so they can still use the target.
  FireFlowTrigger(*this, 3);
  RunFlows(1);
  GameProgress.score = ClampInt(static_cast<long long>(GameProgress.score) + Def.getsc, 0, 999999);
  int itemResult = 0;
  // The carried item takes effect on the first hero, whichever character is dying.
  if (ItemObject* item = CarriedItem()) {
    if (CurrentPlayScene && !CurrentPlayScene->Heroes.empty())
      itemResult = ApplyItem(*item, CurrentPlayScene->Heroes[0]);
  }
  // This exit comes before the links are cut and before Dying is set.
  if ((CurrentPlayScene && CurrentPlayScene->RunOutcomeRequest == 1) || itemResult == 1) return 1;
  if (CurrentPlayScene) {
    PlayScene& scene = *CurrentPlayScene;
    // Serials are looked up again, and those that no longer find an object are skipped.
    for (int serial : TargetedBy)
      if (CharaObject* c = scene.FindCharaBySerial(serial)) c->TargetSerial = kNoSerial;
    TargetedBy.clear();
    if (CharaObject* t = scene.FindCharaBySerial(TargetSerial)) {
      t->TargetedBy.erase(std::remove(t->TargetedBy.begin(), t->TargetedBy.end(), Serial), t->TargetedBy.end());
    }
    TargetSerial = kNoSerial;
    for (int serial : AimedShots)
      if (ShotObject* s = scene.FindShotBySerial(serial)) s->TargetSerial = kNoSerial;
    AimedShots.clear();
  }
  Dying = 1;
  // Clears the running effect even when no dying effect follows; the dying effect is started with
  // its loop argument at 0.
  CharaEffect = EffectRun{};
  if (Def.charaEffectB != 0) StartCharaEffectRun(CharaEffect, Def.charaEffectB, Def.charaEffectBMode, 0);
  // A carried item that left the hero without hit points lets the hero die now, not at its next
  // flow pass.
  return itemResult == 2 ? 2 : 0;
}
