/*
 * Evaluates status conditions and carries out status operations on characters, system values and
 * variables, reaching all of them through the host. Both first resolve an operand, which may be a
 * constant, a random draw, a status or a variable, and stop if it cannot be had. A condition then
 * compares it with its left side. An operation applies it to the chosen storage within that item's
 * limits and afterwards triggers what depends on the new value, such as the camera, the view or
 * the death check, so the store has to come before those calls.
 */
#include "flows/status_operations.h"

#include "flows/status_arithmetic.h"
#include "records/flow_records.h"
#include "runtime/checked_access.h"

namespace {

constexpr std::int32_t kBig = 999999;

// Limits of a character status item when it is changed by an operation.
struct ItemLimits {
  // Both bounds are inclusive.
  std::int32_t lo, hi;
};
// Indexed by StatusItem, so the rows must keep the order of that enum. Each range must also fit
// the item's storage, because the slot narrows on writing. The condition table below differs for
// power and getsc, whose lower bound there is 0.
constexpr ItemLimits kOperationLimits[kStatusItemCount] = {
    {-kBig, kBig},  // variable
    {0, kBig},      // hp
    {0, kBig},      // sp
    {0, kBig},      // mhp
    {0, kBig},      // msp
    {0, 99},        // cid
    {0, 7},         // z
    {0, 119},       // mark
    {0, 40},        // sight
    {-kBig, kBig},  // power
    {-20, 20},      // imp
    {0, kBig},      // def
    {0, 20},        // impd
    {0, 200},       // stop
    {-kBig, kBig},  // getsc
};
// The clamp of a condition's right side with the percent flag.
constexpr ItemLimits kConditionLimits[kStatusItemCount] = {
    {-kBig, kBig}, {0, kBig}, {0, kBig}, {0, kBig}, {0, kBig}, {0, 99}, {0, 7}, {0, 119},
    {0, 40},       {0, kBig}, {-20, 20}, {0, kBig}, {0, 20},   {0, 200}, {0, kBig},
};
// Indexed by SystemItem. The limit of 99 for lives keeps an operation from ever producing the
// value that means infinite lives.
constexpr ItemLimits kSystemLimits[kSystemItemCount] = {{0, 999}, {-480, 480}, {-480, 480}, {0, kBig}, {0, 99}};

std::int32_t Param(const std::vector<std::int32_t>& p, std::size_t i) { return i < p.size() ? p[i] : 0; }

// Must be tested before SubjectOf casts the code. The Hero subject, 3, is refused here, so records
// cannot name it.
bool ValidSubject(int code) { return code >= 0 && code <= 2; }
StatusSubject SubjectOf(int code) { return static_cast<StatusSubject>(code); }

// The width a comparison without the percent flag narrows its right side to.
std::int64_t NarrowToItem(int item, std::int64_t v) {
  // Narrowing can change the number: 200 compared with a byte-sized item becomes -56.
  switch (item) {
    case kStatusCid:
    case kStatusZ:
    case kStatusSight:
    case kStatusImp:
    case kStatusImpd: return static_cast<std::int8_t>(v);
    case kStatusMark:
    case kStatusStop: return static_cast<std::int16_t>(v);
    default: return static_cast<std::int32_t>(v);
  }
}

// Gives null for an unknown variable kind, so callers test the result before using it.
std::int32_t* VariableAt(StatusHost& host, int kind, int index) {
  std::vector<std::int32_t>* list = host.Variables(kind);
  if (!list) return nullptr;
  return &CheckedAt(*list, index);
}

}  // namespace

// Returns false only when the operand names a character that is absent, or the sight of one no
// player operates. Other operands that cannot be resolved count as 0 and return true, so the
// caller carries on with that 0.
bool EvaluateStatusOperand(const StatusOperand& o, StatusHost& host, std::int32_t& value) {
  value = 0;
  switch (o.kind) {
    case 0: value = o.constant; return true;
    // Takes a number from the stage's generator, so each evaluation moves the random sequence on.
    case 1: value = RandomBetween(o.randomA, o.randomB, host.Rand()); return true;
    case 2: {
      if (!ValidSubject(o.subject)) return true;
      const StatusSubject s = SubjectOf(o.subject);
      if (s == StatusSubject::System) {
        std::int32_t* v = host.SystemValue(o.item);
        if (!v) return true;
        value = *v;
        // Without a time limit the stored time is not used, and infinite lives likewise read as 0,
        // so neither raw number enters a calculation.
        if (o.item == kSystemTime && !host.TimeLimitOn()) value = 0;
        if (o.item == kSystemLives && value == kInfiniteLives) value = 0;
        return true;
      }
      if (!host.HasCharacter(s)) return false;
      if (o.item == kStatusSight && !host.IsPlayerOperated(s)) return false;
      value = host.CharacterStatus(s, o.item, o.index).Read();
      // Reading stop as an operand also refreshes the deceleration, so evaluating a condition is
      // not free of side effects.
      if (o.item == kStatusStop) host.RefreshDeceleration(s);
      return true;
    }
    case 3: {
      const std::int32_t* v = VariableAt(host, o.variableKind, o.index);
      value = v ? *v : 0;
      return true;
    }
    default: return true;
  }
}

// The right side is resolved before the left is looked at. A random operand therefore uses up a
// draw even when the left side then makes the condition fail.
int EvaluateStatusCondition(const ConditionRecord& c, StatusHost& host) {
  StatusOperand right;
  right.kind = c.rightSide;
  right.constant = c.constant;
  right.randomA = c.randomLow;
  right.randomB = c.randomHigh;
  right.subject = c.rightSubject;
  right.item = c.rightItem;
  right.variableKind = c.rightVariableKind;
  right.index = c.rightVariableNumber;
  std::int32_t r = 0;
  if (!EvaluateStatusOperand(right, host, r)) return 0;
  const bool percent = c.percent != 0;

  if (c.leftSide == 1) {
    const std::int32_t* v = VariableAt(host, c.leftVariableKind, c.variableNumber);
    if (!v) return 0;
    // A variable has no maximum, so 0 is passed, and with the percent flag the right side becomes
    // 0.
    return CompareConditionOperand(*v, 0, r, c.comparison, percent, -kBig, kBig);
  }
  if (c.leftSide != 0 || !ValidSubject(c.subject)) return 0;

  const StatusSubject s = SubjectOf(c.subject);
  if (s == StatusSubject::System) {
    if (c.item < 0 || c.item >= kSystemItemCount) return 0;
    const std::int32_t* v = host.SystemValue(c.item);
    if (!v) return 0;
    // With infinite lives no comparison on the left side holds, not even "not equal".
    if (c.item == kSystemLives && *v == kInfiniteLives) return 0;
    const ItemLimits& l = kSystemLimits[c.item];
    return CompareConditionOperand(*v, 0, r, c.comparison, percent, l.lo, l.hi);
  }
  if (!host.HasCharacter(s)) return 0;
  // An unknown character item makes the condition hold, while an unknown system item makes it
  // fail. The character must exist in either case, as that was tested first.
  if (c.item < 0 || c.item >= kStatusItemCount) return 1;
  if (c.item == kStatusSight && !host.IsPlayerOperated(s)) return 0;
  const std::int32_t left = host.CharacterStatus(s, c.item, c.variableNumber).Read();
  if (!percent) return CompareValues(static_cast<std::int64_t>(left), NarrowToItem(c.item, r), c.comparison);
  // Only hp and sp have a maximum to take a percentage of; for other items it stays 0. With mhp
  // 200 and an operand of 50 the right side is 100, so an hp of 90 passes "less or equal".
  std::int32_t maximum = 0;
  if (c.item == kStatusHp) maximum = host.CharacterStatus(s, kStatusMhp, 0).Read();
  if (c.item == kStatusSp) maximum = host.CharacterStatus(s, kStatusMsp, 0).Read();
  const ItemLimits& l = kConditionLimits[c.item];
  return CompareConditionOperand(left, maximum, r, c.comparison, true, l.lo, l.hi);
}

namespace {

// One value changed by the operator with the optional percent of its current value first.
void ApplyToSlot(const StatusSlot& slot, std::int32_t v, int op, bool percentOfCurrent, ItemLimits l) {
  if (!slot.Valid()) return;
  std::int32_t d = slot.Read();
  // The percentage is taken from the value before the change: 80 with "add 25 percent" turns v
  // into 20 and stores 100.
  if (percentOfCurrent) v = PercentOf(v, d);
  // Works on a 32-bit copy and clamps it, which gives Write a value within the slot's range.
  ApplyOperator(d, v, op, l.lo, l.hi);
  slot.Write(d);
}

void OperateOnSystem(StatusHost& host, int item, std::int32_t v, int op, bool percent) {
  if (item < 0 || item >= kSystemItemCount) return;
  std::int32_t* value = host.SystemValue(item);
  if (!value) return;
  // Infinite lives stay infinite whatever the operator, including a plain assignment.
  if (item == kSystemLives && *value == kInfiniteLives) return;
  ApplyToSlot(StatusSlot::Of(*value), v, op, percent, kSystemLimits[item]);
  // Called after the store, because the host takes the speed from the stored value.
  if (item == kSystemScrollX) host.ApplyAutoScrollSpeed(0);
  if (item == kSystemScrollY) host.ApplyAutoScrollSpeed(1);
}

// hp or sp: the percent mode picks the value's base, and the change goes through the
// character's own hit-point (skill-point) change.
void OperateOnPoints(StatusHost& host, StatusSubject s, bool hp, std::int32_t v, int op, int mode, bool gauge) {
  const StatusSlot current = host.CharacterStatus(s, hp ? kStatusHp : kStatusSp, 0);
  const std::int32_t maximum = host.CharacterStatus(s, hp ? kStatusMhp : kStatusMsp, 0).Read();
  const std::int32_t before = current.Read();
  // Mode 0 uses v as it is, 1 takes it as a percentage of the maximum, 2 of the current points,
  // and other modes change nothing. With a maximum of 200, 50 points and mode 1, "subtract 25"
  // means 50 points and leaves 0.
  if (mode == 1)
    v = PercentOf(v, maximum);
  else if (mode == 2)
    v = PercentOf(v, before);
  else if (mode != 0)
    return;
  // The result is worked out on a copy and only the difference is handed on, -50 in that example.
  // The upper limit used here is 999999, not the character's maximum.
  std::int32_t after = before;
  ApplyOperator(after, v, op, 0, kBig);
  const std::int32_t difference = SaturateInt(std::int64_t{after} - before);
  if (hp)
    host.ChangeHp(s, difference, gauge);
  else
    host.ChangeSp(s, difference, gauge);
  // Reads the points again through the slot, since ChangeHp and not this function alters them.
  if (hp && !host.IsActing(s) && current.Read() <= 0) host.RequestDeathCheck();
}

void OperateOnCharacter(StatusHost& host, StatusSubject s, const std::vector<std::int32_t>& p, std::int32_t v) {
  const int item = Param(p, 4);
  const int op = Param(p, 5);
  const bool percent = Param(p, 14) != 0;
  if (item < 0 || item >= kStatusItemCount) return;
  const ItemLimits l = kOperationLimits[item];
  switch (item) {
    case kStatusHp:
    // Hit and skill points take their percent mode from parameter 15 and the gauge flag from 16,
    // instead of the plain percent flag in 14.
    case kStatusSp: OperateOnPoints(host, s, item == kStatusHp, v, op, Param(p, 15), Param(p, 16) != 0); return;
    case kStatusMhp:
    case kStatusMsp: {
      const StatusSlot maximum = host.CharacterStatus(s, item, 0);
      ApplyToSlot(maximum, v, op, percent, l);
      const StatusSlot points = host.CharacterStatus(s, item == kStatusMhp ? kStatusHp : kStatusSp, 0);
      // Points above the new maximum are cut to it: mhp lowered from 100 to 60 turns 80 hp into
      // 60. They are written directly, without ChangeHp or a gauge, and raising the maximum does
      // not raise them.
      if (points.Read() > maximum.Read()) points.Write(maximum.Read());
      // Lowering a maximum to 0 takes the hit points with it, so another character may need the
      // death check here as well.
      if (item == kStatusMhp && !host.IsActing(s) && points.Read() <= 0) host.RequestDeathCheck();
      return;
    }
    case kStatusSight:
      if (!host.IsPlayerOperated(s)) return;
      ApplyToSlot(host.CharacterStatus(s, item, 0), v, op, percent, l);
      // The view is rebuilt from sight, so this must follow the store.
      host.UpdateView(s);
      return;
    case kStatusStop:
      ApplyToSlot(host.CharacterStatus(s, item, 0), v, op, percent, l);
      host.RefreshDeceleration(s);
      return;
    // Parameter 2 is the variable number and matters only for item 0, the character's own
    // variables.
    default: ApplyToSlot(host.CharacterStatus(s, item, Param(p, 2)), v, op, percent, l); return;
  }
}

}  // namespace

// Parameters 6 to 13 describe the operand, 0 to 4 what is changed, and 5 the operator. The operand
// is resolved first, and if that fails nothing changes.
void ExecuteStatusOperation(StatusHost& host, const std::vector<std::int32_t>& p) {
  StatusOperand value;
  value.kind = Param(p, 6);
  value.constant = Param(p, 7);
  value.randomA = Param(p, 8);
  value.randomB = Param(p, 9);
  value.variableKind = Param(p, 10);
  value.index = Param(p, 11);
  value.subject = Param(p, 12);
  value.item = Param(p, 13);
  std::int32_t v = 0;
  if (!EvaluateStatusOperand(value, host, v)) return;

  const int op = Param(p, 5);
  const bool percent = Param(p, 14) != 0;
  if (Param(p, 0) == 1) {
    std::int32_t* d = VariableAt(host, Param(p, 1), Param(p, 2));
    // Variables share one range of -999999 to 999999, whichever kind they are.
    if (d) ApplyToSlot(StatusSlot::Of(*d), v, op, percent, {-kBig, kBig});
    return;
  }
  if (Param(p, 0) != 0 || !ValidSubject(Param(p, 3))) return;
  const StatusSubject s = SubjectOf(Param(p, 3));
  if (s == StatusSubject::System) {
    OperateOnSystem(host, Param(p, 4), v, op, percent);
    return;
  }
  if (!host.HasCharacter(s)) return;
  // With parameter 17 set, an invincible character is left unchanged. System values and variables
  // have returned earlier, so the flag has no effect on them.
  if (Param(p, 17) != 0 && host.IsInvincible(s)) return;
  OperateOnCharacter(host, s, p, v);
}
