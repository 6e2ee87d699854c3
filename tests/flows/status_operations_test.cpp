/*
 * Drives EvaluateStatusCondition and ExecuteStatusOperation against a FakeStatusHost that stands
 * in for the game. A condition is described by a ConditionRecord and an operation by a flat
 * parameter vector; small builders fill in the usual fields and a case overrides the rest. The
 * table tests give every case a new host, prepare it, run one call and look at the result or at
 * the host's values, log and counters. RightSideKinds and ValueKinds instead carry one host and
 * one record or vector through a series of steps, so the order of their statements matters.
 */
#include "flows/status_operations.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_status_host.h"
#include "flows/status_arithmetic.h"
#include "records/flow_records.h"

namespace {

// Left side: a status item of a subject (or a variable when leftVariable >= 0).
ConditionRecord StatusCondition(int subject, int item, int op, std::int32_t constant, bool percent = false) {
  ConditionRecord c;
  c.kind = 4;
  // leftSide 0 selects a status item and rightSide 0 a constant. Tests wanting another source
  // change these two after the call.
  c.leftSide = 0;
  c.subject = static_cast<std::int8_t>(subject);
  c.item = static_cast<std::int8_t>(item);
  c.rightSide = 0;
  c.constant = constant;
  c.comparison = static_cast<std::int8_t>(op);
  // With percent set, the constant is a percentage of the item's maximum, for the items that have
  // one.
  c.percent = percent ? 1 : 0;
  return c;
}

TEST(StatusCondition, LeftSidesAndPercentRightSides) {
  struct Case {
    const char* what;
    // May be null, which leaves the host at its defaults.
    std::function<void(FakeStatusHost&)> setup;
    ConditionRecord condition;
    int expected;
  };
  // Builds a condition whose left side is a variable: kind 0 is a common variable and kind 1 a
  // stage variable. Subject and item are passed as 0 because leftSide 1 selects the variable
  // fields instead.
  const auto variable = [](int kind, int index, int op, std::int32_t constant, bool percent = false) {
    ConditionRecord c = StatusCondition(0, 0, op, constant, percent);
    c.leftSide = 1;
    c.leftVariableKind = static_cast<std::int8_t>(kind);
    c.variableNumber = static_cast<std::int16_t>(index);
    return c;
  };
  // Several rows expecting 0 use "at least" with 0 or a negative constant, a comparison that an
  // ordinary value of 0 would pass, so the false result has to come from the refused left side. An
  // unknown character item goes the other way and makes the condition hold. In the row for percent
  // on power, the right side becomes 0, so power 0 equals it although the constant is 77.
  const Case cases[] = {
      {"own hp equal", [](FakeStatusHost& h) { h.self.hp = 7; }, StatusCondition(0, kStatusHp, kCompareEqual, 7), 1},
      {"target hp", [](FakeStatusHost& h) { h.target.hp = 3; }, StatusCondition(1, kStatusHp, kCompareBelow, 4), 1},
      {"no target is false", [](FakeStatusHost& h) { h.hasTarget = false; },
       StatusCondition(1, kStatusHp, kCompareAtLeast, 0), 0},
      {"hp 50% of mhp", [](FakeStatusHost& h) { h.self.hp = 100, h.self.mhp = 200; },
       StatusCondition(0, kStatusHp, kCompareEqual, 50, true), 1},
      {"sp 50% of msp", [](FakeStatusHost& h) { h.self.sp = 20, h.self.msp = 40; },
       StatusCondition(0, kStatusSp, kCompareAtLeast, 50, true), 1},
      {"percent on other items compares with 0", [](FakeStatusHost& h) { h.self.power = 0; },
       StatusCondition(0, kStatusPower, kCompareEqual, 77, true), 1},
      {"variable of a character", [](FakeStatusHost& h) { h.self.v[2] = 9; },
       [] {
         ConditionRecord c = StatusCondition(0, kStatusVariable, kCompareEqual, 9);
         // Chooses the element of v that is compared, here v[2].
         c.variableNumber = 2;
         return c;
       }(),
       1},
      // Without the percent flag the right side is taken at the left item's width: 259 is 3 as a byte.
      {"byte width", [](FakeStatusHost& h) { h.self.z = 3; }, StatusCondition(0, kStatusZ, kCompareEqual, 259), 1},
      {"sight of a computer-operated character is false", [](FakeStatusHost& h) { h.self.sight = 3; },
       StatusCondition(0, kStatusSight, kCompareEqual, 3), 0},
      {"sight of a player character", [](FakeStatusHost& h) { h.self.sight = 3, h.self.player = true; },
       StatusCondition(0, kStatusSight, kCompareEqual, 3), 1},
      {"unknown character item holds", nullptr, StatusCondition(0, 40, kCompareEqual, 1), 1},
      {"system time used unchanged", [](FakeStatusHost& h) { h.timeLimit = false, h.system[kSystemTime] = 30; },
       StatusCondition(2, kSystemTime, kCompareEqual, 30), 1},
      {"infinite lives false", [](FakeStatusHost& h) { h.system[kSystemLives] = kInfiniteLives; },
       StatusCondition(2, kSystemLives, kCompareAtLeast, 0), 0},
      {"lives", [](FakeStatusHost& h) { h.system[kSystemLives] = 2; }, StatusCondition(2, kSystemLives, kCompareEqual, 2),
       1},
      {"unknown system item false", nullptr, StatusCondition(2, 9, kCompareAtLeast, -5), 0},
      {"unknown subject false", nullptr, StatusCondition(5, kStatusHp, kCompareAtLeast, -5), 0},
      {"common variable", [](FakeStatusHost& h) { h.common[4] = -6; }, variable(0, 4, kCompareMultipleOf, 3), 1},
      {"stage variable", [](FakeStatusHost& h) { h.stage[1] = 5; }, variable(1, 1, kCompareEqual, 5), 1},
      {"other variable kind false", nullptr, variable(2, 1, kCompareEqual, 0), 0},
      {"other left kind false", nullptr,
       [] {
         ConditionRecord c = StatusCondition(0, kStatusHp, kCompareAtLeast, 0);
         // Neither a status item (0) nor a variable (1).
         c.leftSide = 2;
         return c;
       }(),
       0},
  };
  for (const Case& c : cases) {
    // A new host for each case, so no setup leaks into the next row.
    FakeStatusHost host;
    if (c.setup) c.setup(host);
    EXPECT_EQ(EvaluateStatusCondition(c.condition, host), c.expected) << c.what;
  }
}

TEST(StatusCondition, RightSideKinds) {
  FakeStatusHost host;
  // Every right side below is compared for equality with this hp, so each expected 1 means the
  // right side read as 4, until hp is set to 0 further down.
  host.self.hp = 4;
  ConditionRecord c = StatusCondition(0, kStatusHp, kCompareEqual, 0);
  // Random: high below low is taken in order, never a modulus of 0 or below.
  c.rightSide = 1;
  // The bounds 6 and 1 give six values starting at 1, and the draw of 3 picks 1 + 3 % 6 = 4, the
  // hp.
  c.randomLow = 6;
  c.randomHigh = 1;
  host.draws = {3};
  EXPECT_EQ(EvaluateStatusCondition(c, host), 1);  // 1 + 3 % 6
  // The target's status; without a target the condition is false.
  c.rightSide = 2;
  c.rightSubject = 1;
  c.rightItem = kStatusHp;
  host.target.hp = 4;
  EXPECT_EQ(EvaluateStatusCondition(c, host), 1);
  // target.hp is still 4 and would match, so the false result can come only from the missing
  // target.
  host.hasTarget = false;
  EXPECT_EQ(EvaluateStatusCondition(c, host), 0);
  // Reading stop refreshes the deceleration.
  c.rightSubject = 0;
  // Subject 0 is the character itself, so the target that is still missing plays no part.
  c.rightItem = kStatusStop;
  host.self.stop = 4;
  EXPECT_EQ(EvaluateStatusCondition(c, host), 1);
  // Evaluating a condition is therefore not a pure read: one look at stop adds one refresh.
  EXPECT_EQ(host.self.decelerationRefreshes, 1);
  // System time reads 0 as an operand while the time limit is off; infinite lives read 0.
  c.rightSubject = 2;
  c.rightItem = kSystemTime;
  host.system[kSystemTime] = 4;
  EXPECT_EQ(EvaluateStatusCondition(c, host), 1);
  // As a right side the time now reads 0, so 4 == 0 fails. On the left side the stored time is
  // used even with the limit off, as the "system time used unchanged" case shows.
  host.timeLimit = false;
  EXPECT_EQ(EvaluateStatusCondition(c, host), 0);
  // From here a right side that reads 0 makes the condition true.
  host.self.hp = 0;
  EXPECT_EQ(EvaluateStatusCondition(c, host), 1);
  c.rightItem = kSystemLives;
  // Infinite lives count as 0 on the right side, while on the left side they make the whole
  // condition false.
  host.system[kSystemLives] = kInfiniteLives;
  EXPECT_EQ(EvaluateStatusCondition(c, host), 1);
  // A variable of another kind reads 0.
  c.rightSide = 3;
  c.rightVariableKind = 7;
  EXPECT_EQ(EvaluateStatusCondition(c, host), 1);
}

// Parameters of a status operation on a destination, with a constant value.
std::vector<std::int32_t> Operation(int destKind, int subject, int item, int op, std::int32_t value) {
  // Slots as the tests use them: 0 destination kind, 1 and 2 variable kind and number, 3 and 4
  // subject and item, 5 operator, 6 value kind, 7 constant, 8 and 9 random bounds, 10 and 11 the
  // value's variable, 12 and 13 the value's subject and item, 14 percent for variables, 15 percent
  // mode for hp, 16 gauge, 17 skip the invincible. Slots left at 0 switch their option off.
  std::vector<std::int32_t> p(18, 0);
  p[0] = destKind;
  p[3] = subject;
  p[4] = item;
  p[5] = op;
  p[6] = 0;
  p[7] = value;
  return p;
}

// Each row runs one operation on a new host. Percentages apply to the value before the operator
// does: 25% of a maximum of 200 assigns 50, while 25% of a current 80 is 20, and subtracting it
// leaves 60. Half of a stage variable of 3 is 1.5, rounded to 2.
TEST(StatusOperation, DestinationsLimitsAndEffects) {
  struct Case {
    const char* what;
    std::function<void(FakeStatusHost&)> setup;
    std::vector<std::int32_t> params;
    std::function<void(FakeStatusHost&)> check;
  };
  // Takes the vector by value and returns the changed copy, so calls can be nested to set several
  // slots.
  const auto with = [](std::vector<std::int32_t> p, std::size_t i, std::int32_t v) {
    p[i] = v;
    return p;
  };
  const Case cases[] = {
      {"common variable multiply saturates", [](FakeStatusHost& h) { h.common[3] = 999999; },
       with(with(Operation(1, 0, 0, kAssignMultiply, 999999), 1, 0), 2, 3),
       [](FakeStatusHost& h) { EXPECT_EQ(h.common[3], 999999); }},
      {"stage variable percent of current", [](FakeStatusHost& h) { h.stage[2] = 3; },
       with(with(with(Operation(1, 0, 0, kAssign, 50), 1, 1), 2, 2), 14, 1),
       [](FakeStatusHost& h) { EXPECT_EQ(h.stage[2], 2); }},
      {"hp through ChangeHp with the gauge", [](FakeStatusHost& h) { h.self.hp = 10, h.self.mhp = 10; },
       with(Operation(0, 0, kStatusHp, kAssignSubtract, 4), 16, 1),
       [](FakeStatusHost& h) {
         EXPECT_EQ(h.self.hp, 6);
         ASSERT_EQ(h.log.size(), 1u);
         // The host is told the signed change, 6 - 10 = -4, and not the new hp. As hp stays above
         // 0, no death check is asked for.
         EXPECT_EQ(h.log[0], "hp -4 gauge");
         EXPECT_EQ(h.deathChecks, 0);
       }},
      {"hp percent of the maximum", [](FakeStatusHost& h) { h.self.hp = 10, h.self.mhp = 200; },
       with(Operation(0, 0, kStatusHp, kAssign, 25), 15, 1), [](FakeStatusHost& h) { EXPECT_EQ(h.self.hp, 50); }},
      {"hp percent of the current value", [](FakeStatusHost& h) { h.self.hp = 80; },
       with(Operation(0, 0, kStatusHp, kAssignSubtract, 25), 15, 2),
       [](FakeStatusHost& h) { EXPECT_EQ(h.self.hp, 60); }},
      {"hp with another percent mode changes nothing", [](FakeStatusHost& h) { h.self.hp = 80; },
       with(Operation(0, 0, kStatusHp, kAssign, 1), 15, 3), [](FakeStatusHost& h) {
         EXPECT_EQ(h.self.hp, 80);
         // An empty log shows that no hp change was requested at all, not even one of 0.
         EXPECT_TRUE(h.log.empty());
       }},
      {"target's hp to 0 asks for the death check", [](FakeStatusHost& h) { h.target.hp = 5; },
       Operation(0, 1, kStatusHp, kAssign, 0), [](FakeStatusHost& h) {
         EXPECT_EQ(h.target.hp, 0);
         EXPECT_EQ(h.deathChecks, 1);
       }},
      {"no target: nothing", [](FakeStatusHost& h) { h.hasTarget = false; }, Operation(0, 1, kStatusHp, kAssign, 0),
       [](FakeStatusHost& h) { EXPECT_TRUE(h.log.empty()); }},
      {"invincible skipped with parameter 17", [](FakeStatusHost& h) { h.self.invincible = true; },
       with(Operation(0, 0, kStatusPower, kAssign, 5), 17, 1), [](FakeStatusHost& h) { EXPECT_EQ(h.self.power, 0); }},
      {"invincible without parameter 17", [](FakeStatusHost& h) { h.self.invincible = true; },
       Operation(0, 0, kStatusPower, kAssign, 5), [](FakeStatusHost& h) { EXPECT_EQ(h.self.power, 5); }},
      {"mhp lowers hp", [](FakeStatusHost& h) { h.self.hp = 50, h.self.mhp = 50; },
       Operation(0, 0, kStatusMhp, kAssign, 20), [](FakeStatusHost& h) {
         // Lowering the maximum must pull the current value down with it, so that hp never exceeds
         // mhp.
         EXPECT_EQ(h.self.mhp, 20);
         EXPECT_EQ(h.self.hp, 20);
       }},
      {"msp lowers sp", [](FakeStatusHost& h) { h.self.sp = 50, h.self.msp = 50; },
       Operation(0, 0, kStatusMsp, kAssign, -3), [](FakeStatusHost& h) {
         // -3 is clamped to 0 first, and sp then follows the clamped maximum.
         EXPECT_EQ(h.self.msp, 0);
         EXPECT_EQ(h.self.sp, 0);
       }},
      {"z clamps in a byte", nullptr, Operation(0, 0, kStatusZ, kAssignAdd, 200),
       [](FakeStatusHost& h) { EXPECT_EQ(h.self.z, 7); }},
      {"imp signed byte", nullptr, Operation(0, 0, kStatusImp, kAssign, -100),
       [](FakeStatusHost& h) { EXPECT_EQ(h.self.imp, -20); }},
      {"mark 16-bit", nullptr, Operation(0, 0, kStatusMark, kAssign, 5000),
       [](FakeStatusHost& h) { EXPECT_EQ(h.self.mark, 119); }},
      {"character variable", nullptr, with(Operation(0, 0, kStatusVariable, kAssign, -5000000), 2, 7),
       [](FakeStatusHost& h) { EXPECT_EQ(h.self.v[7], -999999); }},
      {"sight of a computer-operated character: nothing", nullptr, Operation(0, 0, kStatusSight, kAssign, 5),
       [](FakeStatusHost& h) {
         EXPECT_EQ(h.self.sight, 0);
         // A refused change must not rebuild the view either.
         EXPECT_EQ(h.self.viewUpdates, 0);
       }},
      {"sight of a player character rebuilds the view", [](FakeStatusHost& h) { h.self.player = true; },
       Operation(0, 0, kStatusSight, kAssign, 50), [](FakeStatusHost& h) {
         // 50 is clamped to 40, and the view is rebuilt once.
         EXPECT_EQ(h.self.sight, 40);
         EXPECT_EQ(h.self.viewUpdates, 1);
       }},
      {"stop recomputes the deceleration", nullptr, Operation(0, 0, kStatusStop, kAssign, 500),
       [](FakeStatusHost& h) {
         // 500 is clamped to 200, and the write triggers one refresh, as a read of stop does.
         EXPECT_EQ(h.self.stop, 200);
         EXPECT_EQ(h.self.decelerationRefreshes, 1);
       }},
      {"time keeps counting from the changed value", nullptr, Operation(0, 2, kSystemTime, kAssignAdd, 2000),
       [](FakeStatusHost& h) { EXPECT_EQ(h.system[kSystemTime], 999); }},
      {"scroll speed sets the auto-scroll", nullptr, Operation(0, 2, kSystemScrollY, kAssign, -900),
       [](FakeStatusHost& h) {
         EXPECT_EQ(h.system[kSystemScrollY], -480);
         ASSERT_EQ(h.autoScrollAxes.size(), 1u);
         // Axis 1 belongs to the Y item; the host records one entry for each auto-scroll request.
         EXPECT_EQ(h.autoScrollAxes[0], 1);
       }},
      {"infinite lives never change", [](FakeStatusHost& h) { h.system[kSystemLives] = kInfiniteLives; },
       Operation(0, 2, kSystemLives, kAssign, 3), [](FakeStatusHost& h) { EXPECT_EQ(h.system[kSystemLives], kInfiniteLives); }},
      {"lives clamp to 99", nullptr, Operation(0, 2, kSystemLives, kAssignAdd, 500),
       [](FakeStatusHost& h) { EXPECT_EQ(h.system[kSystemLives], 99); }},
      {"score", nullptr, Operation(0, 2, kSystemScore, kAssignSubtract, 10),
       [](FakeStatusHost& h) { EXPECT_EQ(h.system[kSystemScore], 0); }},
  };
  for (const Case& c : cases) {
    // Names the case in failures raised inside its check lambda.
    SCOPED_TRACE(c.what);
    FakeStatusHost host;
    if (c.setup) c.setup(host);
    ExecuteStatusOperation(host, c.params);
    c.check(host);
  }
}

// One host and one vector serve all the steps: p keeps destination power and plain assignment
// throughout, and only the value source changes.
TEST(StatusOperation, ValueKinds) {
  FakeStatusHost host;
  std::vector<std::int32_t> p = Operation(0, 0, kStatusPower, kAssign, 0);
  p[6] = 1;  // random, bounds in either order
  p[8] = 10;
  p[9] = 5;
  // The bounds 10 and 5 give six values starting at 5, so the draw of 4 yields 5 + 4 % 6 = 9.
  host.draws = {4};
  ExecuteStatusOperation(host, p);
  EXPECT_EQ(host.self.power, 9);

  p[6] = 2;  // the target's status
  p[12] = 1;
  p[13] = kStatusDef;
  host.target.def = 33;
  ExecuteStatusOperation(host, p);
  EXPECT_EQ(host.self.power, 33);
  host.hasTarget = false;  // a missing value target: nothing at all
  // A fresh marker value: without it, power would still be 33 from the step before, and a repeated
  // assignment of 33 would go unnoticed.
  host.self.power = 1;
  ExecuteStatusOperation(host, p);
  EXPECT_EQ(host.self.power, 1);

  // The value's subject is now the character itself, so the missing target is no longer the reason
  // nothing happens.
  p[12] = 0;  // sight of a computer-operated character as the value: nothing
  p[13] = kStatusSight;
  ExecuteStatusOperation(host, p);
  EXPECT_EQ(host.self.power, 1);

  p[6] = 3;  // a common variable
  p[10] = 0;
  p[11] = 9;
  host.common[9] = -12;
  ExecuteStatusOperation(host, p);
  EXPECT_EQ(host.self.power, -12);
}

}  // namespace
