/*
 * Translates the subjects, item numbers and variable kinds of status operations and conditions
 * into live data of the running stage. Calls about a character resolve it through CharaOf first,
 * and a subject that can't be found gives an empty slot, false or no action, so callers needn't
 * test for it. Run-wide values come from CurrentPlayScene, CurrentStage and GameProgress. The host
 * keeps only a reference to the acting character, which therefore has to outlive it.
 */
#include "flows/play_status_host.h"

#include "actors/hero.h"
#include "flows/status_operations.h"
#include "play/play_calls.h"
#include "play/play_random.h"
#include "play/play_scene.h"
#include "records/stage_data.h"
#include "records/user_data.h"
#include "runtime/checked_access.h"

// The target is looked up by its serial on each call, so a changed TargetSerial takes effect at
// once. Without a play scene only Self resolves.
CharaObject* PlayStatusHost::CharaOf(StatusSubject s) {
  switch (s) {
    case StatusSubject::Self: return &acting_;
    case StatusSubject::Target: return CurrentPlayScene ? CurrentPlayScene->FindCharaBySerial(acting_.TargetSerial) : nullptr;
    case StatusSubject::Hero: return CurrentPlayScene ? CurrentPlayScene->PlayerHero() : nullptr;
    default: return nullptr;
  }
}

StatusSlot PlayStatusHost::CharacterStatus(StatusSubject s, int item, int variable) {
  CharaObject* c = CharaOf(s);
  if (!c) return {};
  CharacterDefinition& d = c->Def;
  switch (item) {
    case kStatusVariable:
      // An empty list has no element to hand out, so it is ruled out before CheckedAt.
      if (c->Variables.empty()) return {};
      return StatusSlot::Of(CheckedAt(c->Variables, variable));
    case kStatusHp: return StatusSlot::Of(c->Hp);
    case kStatusSp: return StatusSlot::Of(c->Sp);
    case kStatusMhp: return StatusSlot::Of(d.mhp);
    case kStatusMsp: return StatusSlot::Of(d.msp);
    case kStatusCid: return StatusSlot::Of(d.cid);
    case kStatusZ: return StatusSlot::Of(d.z);
    case kStatusMark: return StatusSlot::Of(d.mark);
    case kStatusSight: return StatusSlot::Of(d.sight);
    case kStatusPower: return StatusSlot::Of(d.power);
    case kStatusImp: return StatusSlot::Of(d.imp);
    case kStatusDef: return StatusSlot::Of(d.def);
    case kStatusImpd: return StatusSlot::Of(d.impd);
    case kStatusStop: return StatusSlot::Of(d.stop);
    case kStatusGetsc: return StatusSlot::Of(d.getsc);
    default: return {};
  }
}

bool PlayStatusHost::IsPlayerOperated(StatusSubject s) {
  CharaObject* c = CharaOf(s);
  return c && c->OperatedBy == 0;
}

bool PlayStatusHost::IsInvincible(StatusSubject s) {
  CharaObject* c = CharaOf(s);
  return c && c->Def.invincible != 0;
}

// Hands out pointers to the live values, so a write takes effect in place. A written scroll speed
// still has to go through ApplyAutoScrollSpeed to be handed to the camera.
std::int32_t* PlayStatusHost::SystemValue(int item) {
  switch (item) {
    case kSystemTime: return CurrentPlayScene ? &CurrentPlayScene->TimeLeft : nullptr;
    case kSystemScrollX: return &CurrentStage.autoScrollXSpeed;
    case kSystemScrollY: return &CurrentStage.autoScrollYSpeed;
    case kSystemScore: return &GameProgress.score;
    case kSystemLives: return &GameProgress.lives;
    default: return nullptr;
  }
}

bool PlayStatusHost::TimeLimitOn() { return CurrentPlayScene && !CurrentPlayScene->TimeLimitOff; }

// Common variables (kind 0) exist without a scene, stage variables (kind 1) don't; callers must
// expect null.
std::vector<std::int32_t>* PlayStatusHost::Variables(int kind) {
  if (kind == 0) return &GameProgress.variables;
  if (kind == 1 && CurrentPlayScene) return &CurrentPlayScene->StageVariables;
  return nullptr;
}

int PlayStatusHost::Rand() { return PlayRand(); }

void PlayStatusHost::ChangeHp(StatusSubject s, std::int32_t difference, bool gauge) {
  if (CharaObject* c = CharaOf(s)) c->ChangeHp(difference, 1, gauge ? 1 : 0);
}

void PlayStatusHost::ChangeSp(StatusSubject s, std::int32_t difference, bool gauge) {
  if (CharaObject* c = CharaOf(s)) c->ChangeSp(difference, gauge ? 1 : 0);
}

void PlayStatusHost::ShowHpGauge(StatusSubject s, std::int32_t amount) {
  if (CharaObject* c = CharaOf(s)) c->ShowHpGauge(amount);
}

void PlayStatusHost::ShowSpGauge(StatusSubject s, std::int32_t amount) {
  if (CharaObject* c = CharaOf(s)) c->ShowSpGauge(amount);
}

// Only raises the scene's flag; no character is tested or removed during this call.
void PlayStatusHost::RequestDeathCheck() {
  if (CurrentPlayScene) CurrentPlayScene->HpTestFlag = 1;
}

void PlayStatusHost::RefreshDeceleration(StatusSubject s) {
  if (CharaObject* c = CharaOf(s)) c->RefreshDeceleration();
}

void PlayStatusHost::UpdateView(StatusSubject s) {
  CharaObject* c = CharaOf(s);
  if (!c) return;
  // A sight of 10 gives a radius of 160. The mask is rebuilt for heroes only, after the new radius
  // is stored.
  c->ViewRadius = c->Def.sight * 16;
  if (HeroChara* hero = dynamic_cast<HeroChara*>(c)) BuildViewMask(*hero);
}

// Axis 0 is horizontal, anything else vertical. The speed is read from CurrentStage, so store the
// new value there before calling.
void PlayStatusHost::ApplyAutoScrollSpeed(int axis) {
  if (!CurrentPlayScene) return;
  if (axis == 0)
    CurrentPlayScene->HorizontalCamera.SetAutoScroll(CurrentStage.autoScrollXOn, CurrentStage.autoScrollXSpeed);
  else
    CurrentPlayScene->VerticalCamera.SetAutoScroll(CurrentStage.autoScrollYOn, CurrentStage.autoScrollYSpeed);
}

// Builds a host for this one evaluation. A null subject makes the condition false without
// evaluating it.
bool EvaluateStatusCondition(const ConditionRecord& condition, CharaObject* subject) {
  if (!subject) return false;
  PlayStatusHost host(*subject);
  return EvaluateStatusCondition(condition, host) != 0;
}
