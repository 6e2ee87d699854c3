// A status host over plain structs, for testing the arithmetic of flows without a stage.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "flows/status_host.h"

// The fields are 8, 16 or 32 bits wide, so assignments are tried on storage of each size. hp and
// sp start at their maximum; a test that wants more than 10 hp has to raise mhp first.
struct FakeChara {
  std::int32_t v[9] = {};  // v1..v8 by number
  std::int32_t hp = 10, sp = 5, mhp = 10, msp = 5;
  std::uint8_t cid = 0, z = 3, sight = 0, impd = 0;
  std::int16_t mark = 0, stop = 10;
  std::int32_t power = 0, def = 0, getsc = 0;
  std::int8_t imp = 0;
  // With this set, an assignment to sight is expected to call UpdateView; without it, none is.
  bool player = false;
  bool invincible = false;
  // What the host was asked to do to it.
  int hpGauges = 0, spGauges = 0, decelerationRefreshes = 0, viewUpdates = 0;
};

// Answers the evaluator from public fields that a test sets beforehand, and counts the requests it
// receives. Slots and pointers lead straight to these fields, so a test reads the results of an
// assignment from them.
class FakeStatusHost : public StatusHost {
 public:
  FakeChara self;
  FakeChara target;
  FakeChara hero;
  bool hasTarget = true;
  bool hasHero = true;
  // Makes the hero and the acting character one struct, so both subjects reach the same fields.
  // hasHero being false takes precedence.
  bool heroIsSelf = false;
  std::int32_t system[kSystemItemCount] = {100, 0, 0, 0, 3};
  bool timeLimit = true;
  // Valid numbers are 0 to 255, here and in stage.
  std::vector<std::int32_t> common = std::vector<std::int32_t>(256, 0);
  std::vector<std::int32_t> stage = std::vector<std::int32_t>(256, 0);
  std::vector<int> draws;  // returned by Rand in turn, then 0
  std::size_t nextDraw = 0;
  int deathChecks = 0;
  std::vector<int> autoScrollAxes;
  std::vector<std::string> log;  // ChangeHp/ChangeSp calls

  // The character methods all look up their subject here, so clearing hasTarget or hasHero hides
  // that character from each of them. Null means there is no such character.
  FakeChara* Of(StatusSubject s) {
    switch (s) {
      case StatusSubject::Self: return &self;
      case StatusSubject::Target: return hasTarget ? &target : nullptr;
      case StatusSubject::Hero: return !hasHero ? nullptr : heroIsSelf ? &self : &hero;
      default: return nullptr;
    }
  }
  bool HasCharacter(StatusSubject s) override { return Of(s) != nullptr; }
  // The slot is empty for a missing character, an item not listed, or a variable number outside 0
  // to 8.
  StatusSlot CharacterStatus(StatusSubject s, int item, int variable) override {
    FakeChara* c = Of(s);
    if (!c) return {};
    switch (item) {
      case kStatusVariable: return variable >= 0 && variable < 9 ? StatusSlot::Of(c->v[variable]) : StatusSlot{};
      case kStatusHp: return StatusSlot::Of(c->hp);
      case kStatusSp: return StatusSlot::Of(c->sp);
      case kStatusMhp: return StatusSlot::Of(c->mhp);
      case kStatusMsp: return StatusSlot::Of(c->msp);
      case kStatusCid: return StatusSlot::Of(c->cid);
      case kStatusZ: return StatusSlot::Of(c->z);
      case kStatusMark: return StatusSlot::Of(c->mark);
      case kStatusSight: return StatusSlot::Of(c->sight);
      case kStatusPower: return StatusSlot::Of(c->power);
      case kStatusImp: return StatusSlot::Of(c->imp);
      case kStatusDef: return StatusSlot::Of(c->def);
      case kStatusImpd: return StatusSlot::Of(c->impd);
      case kStatusStop: return StatusSlot::Of(c->stop);
      case kStatusGetsc: return StatusSlot::Of(c->getsc);
      default: return {};
    }
  }
  bool IsPlayerOperated(StatusSubject s) override { return Of(s) && Of(s)->player; }
  bool IsInvincible(StatusSubject s) override { return Of(s) && Of(s)->invincible; }
  // Compares the struct and not the subject, so Hero counts as acting too when heroIsSelf is set.
  bool IsActing(StatusSubject s) override { return Of(s) == &self; }
  std::int32_t* SystemValue(int item) override {
    return item >= 0 && item < kSystemItemCount ? &system[item] : nullptr;
  }
  bool TimeLimitOn() override { return timeLimit; }
  // Kind 0 holds the C variables and kind 1 the S variables; other kinds have no table.
  std::vector<std::int32_t>* Variables(int kind) override {
    return kind == 0 ? &common : kind == 1 ? &stage : nullptr;
  }
  // A test that replaces draws must also set nextDraw to 0, or reading goes on from the old
  // position.
  int Rand() override { return nextDraw < draws.size() ? draws[nextDraw++] : 0; }
  // The subject must have a character. The amount is added without any limit, and a loss of 3 with
  // its gauge is logged as "hp -3 gauge".
  void ChangeHp(StatusSubject s, std::int32_t d, bool gauge) override {
    Of(s)->hp += d;
    log.push_back("hp " + std::to_string(d) + (gauge ? " gauge" : ""));
  }
  void ChangeSp(StatusSubject s, std::int32_t d, bool gauge) override {
    Of(s)->sp += d;
    log.push_back("sp " + std::to_string(d) + (gauge ? " gauge" : ""));
  }
  void ShowHpGauge(StatusSubject s, std::int32_t) override { ++Of(s)->hpGauges; }
  void ShowSpGauge(StatusSubject s, std::int32_t) override { ++Of(s)->spGauges; }
  void RequestDeathCheck() override { ++deathChecks; }
  void RefreshDeceleration(StatusSubject s) override { ++Of(s)->decelerationRefreshes; }
  void UpdateView(StatusSubject s) override { ++Of(s)->viewUpdates; }
  void ApplyAutoScrollSpeed(int axis) override { autoScrollAxes.push_back(axis); }
};
