// What status conditions, status operations and the code language read and change, seen from
// the acting character: its own statuses, its target's, player 1's hero's, the run's system
// values and the variables. The play scene supplies the real host; tests supply their own.
#pragma once
#include <cstdint>
#include <vector>

// Who a value belongs to. Self, Target and System are the subject numbers of the records.
enum class StatusSubject : int { Self = 0, Target = 1, System = 2, Hero = 3 };

// Character status items, in the records' numbering.
enum StatusItem : int {
  kStatusVariable = 0,  // v1..v8, with the variable number 1..8
  kStatusHp = 1,
  kStatusSp = 2,
  kStatusMhp = 3,
  kStatusMsp = 4,
  kStatusCid = 5,
  kStatusZ = 6,
  kStatusMark = 7,
  kStatusSight = 8,
  kStatusPower = 9,
  kStatusImp = 10,
  kStatusDef = 11,
  kStatusImpd = 12,
  kStatusStop = 13,
  kStatusGetsc = 14,
  kStatusItemCount = 15,
};

// System items: time left, horizontal and vertical auto-scroll speed, score, lives.
enum SystemItem : int {
  kSystemTime = 0,
  kSystemScrollX = 1,
  kSystemScrollY = 2,
  kSystemScore = 3,
  kSystemLives = 4,
  kSystemItemCount = 5,
};

inline constexpr std::int32_t kInfiniteLives = 999999;

// One stored value of 1, 2 or 4 bytes. A slot without storage reads 0 and ignores writes.
struct StatusSlot {
  void* target = nullptr;
  int width = 4;
  bool isSigned = true;

  static StatusSlot Of(std::int32_t& v) { return {&v, 4, true}; }
  static StatusSlot Of(std::int16_t& v) { return {&v, 2, true}; }
  static StatusSlot Of(std::int8_t& v) { return {&v, 1, true}; }
  static StatusSlot Of(std::uint8_t& v) { return {&v, 1, false}; }

  bool Valid() const { return target != nullptr; }
  std::int32_t Read() const;
  // The value must already lie in the slot's range.
  void Write(std::int32_t v) const;
};

class StatusHost {
 public:
  virtual ~StatusHost() = default;

  // False when the subject names no character now (no target; no hero; the system).
  virtual bool HasCharacter(StatusSubject s) = 0;
  // The storage of a character status (item 0: variable number `variable`); invalid for an item
  // or variable out of range or a subject without a character.
  virtual StatusSlot CharacterStatus(StatusSubject s, int item, int variable) = 0;
  virtual bool IsPlayerOperated(StatusSubject s) = 0;
  // The definition's invincible state byte is non-zero.
  virtual bool IsInvincible(StatusSubject s) = 0;
  // The subject is the character that runs the command or is being tested.
  virtual bool IsActing(StatusSubject s) = 0;

  // Storage of a system item; null for an item out of range.
  virtual std::int32_t* SystemValue(int item) = 0;
  virtual bool TimeLimitOn() = 0;
  // 0 common, 1 stage; null for another kind.
  virtual std::vector<std::int32_t>* Variables(int kind) = 0;
  // The stage's generator of play (0..32767).
  virtual int Rand() = 0;

  // Effects of a change.
  virtual void ChangeHp(StatusSubject s, std::int32_t difference, bool gauge) = 0;
  virtual void ChangeSp(StatusSubject s, std::int32_t difference, bool gauge) = 0;
  // The gauge of a change by that amount.
  virtual void ShowHpGauge(StatusSubject s, std::int32_t amount) = 0;
  virtual void ShowSpGauge(StatusSubject s, std::int32_t amount) = 0;
  // The play scene's death check after a change to another character's hit points.
  virtual void RequestDeathCheck() = 0;
  // The deceleration taken again from the stop setting.
  virtual void RefreshDeceleration(StatusSubject s) = 0;
  // View radius = sight x 16 and the view mask rebuilt (player-operated characters).
  virtual void UpdateView(StatusSubject s) = 0;
  // Axis 0 horizontal, 1 vertical: the auto-scroll of that axis with the stage's flag of the
  // axis and the speed value now stored.
  virtual void ApplyAutoScrollSpeed(int axis) = 0;
};
