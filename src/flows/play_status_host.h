// The status host of stage play: the acting character, its target and player 1's hero of the
// current play scene, the run's time, scroll speeds, score and lives, and the common and stage
// variables.
#pragma once
#include "actors/chara_object.h"
#include "flows/status_host.h"

class PlayStatusHost : public StatusHost {
 public:
  explicit PlayStatusHost(CharaObject& acting) : acting_(acting) {}

  CharaObject* CharaOf(StatusSubject s);

  bool HasCharacter(StatusSubject s) override { return CharaOf(s) != nullptr; }
  StatusSlot CharacterStatus(StatusSubject s, int item, int variable) override;
  bool IsPlayerOperated(StatusSubject s) override;
  bool IsInvincible(StatusSubject s) override;
  bool IsActing(StatusSubject s) override { return CharaOf(s) == &acting_; }
  std::int32_t* SystemValue(int item) override;
  bool TimeLimitOn() override;
  std::vector<std::int32_t>* Variables(int kind) override;
  int Rand() override;
  void ChangeHp(StatusSubject s, std::int32_t difference, bool gauge) override;
  void ChangeSp(StatusSubject s, std::int32_t difference, bool gauge) override;
  void ShowHpGauge(StatusSubject s, std::int32_t amount) override;
  void ShowSpGauge(StatusSubject s, std::int32_t amount) override;
  void RequestDeathCheck() override;
  void RefreshDeceleration(StatusSubject s) override;
  void UpdateView(StatusSubject s) override;
  void ApplyAutoScrollSpeed(int axis) override;

 private:
  CharaObject& acting_;
};
