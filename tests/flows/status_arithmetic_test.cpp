/*
 * Runs tables of operands through the comparison, percentage, assignment and random-pick functions
 * and compares each result with a literal. The rows cluster where narrow arithmetic would wrap,
 * trap or round the other way: INT_MIN with -1, a right side of 0, halves, products past INT_MAX.
 * Each row carries all its call needs, even the random draw, and ApplyOperator, which writes to
 * its first argument, gets a fresh variable each time.
 */
#include "flows/status_arithmetic.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The sides are held in 64 bits, wide enough for the absolute value of INT_MIN, 2147483648.
// Divided by 7 that leaves 2, so it is not a multiple.
TEST(CompareValues, EveryOperatorWithItsEdges) {
  struct Case {
    std::int64_t a, b;
    int op;
    int expected;
  } cases[] = {
      {5, 5, kCompareEqual, 1},         {5, 6, kCompareEqual, 0},        {5, 6, kCompareNotEqual, 1},
      {6, 6, kCompareAtLeast, 1},       {5, 6, kCompareAtLeast, 0},      {6, 6, kCompareAtMost, 1},
      {7, 6, kCompareAtMost, 0},        {6, 6, kCompareAbove, 0},        {7, 6, kCompareAbove, 1},
      {6, 6, kCompareBelow, 0},         {5, 6, kCompareBelow, 1},
      // Multiples use the absolute value of the left side; a right side of 0 is a multiple.
      {-6, 3, kCompareMultipleOf, 1},   {-6, 4, kCompareMultipleOf, 0},  {-6, 4, kCompareNotMultipleOf, 1},
      {7, 0, kCompareMultipleOf, 1},    {7, 0, kCompareNotMultipleOf, 0}, {6, -3, kCompareMultipleOf, 1},
      {INT_MIN, -1, kCompareMultipleOf, 1}, {INT_MIN, 7, kCompareNotMultipleOf, 1},
      {1, 1, 8, 0},  // unknown operator
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareValues(c.a, c.b, c.op), c.expected) << c.a << " op " << c.op << " " << c.b;
}

// 50% of 3 is 1.5 and gives 2; 1% of 49 is 0.49 and gives 0. 999999% of 999999 is about
// 9999980000, well past INT_MAX.
TEST(PercentOf, RoundsHalfAwayFromZeroAndSaturates) {
  struct Case {
    std::int32_t a, b, expected;
  } cases[] = {
      {50, 3, 2},   {50, -3, -2},  {-50, 3, -2}, {50, 4, 2}, {1, 49, 0}, {1, 50, 1}, {1, -50, -1},
      {100, 999999, 999999},
      // Beyond the int range: saturated, never wrapped.
      {999999, 999999, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, INT_MAX, INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentOf(c.a, c.b), c.expected) << c.a << "% of " << c.b;
}

// 65536 * 65536 is 2^32, whose low 32 bits are 0, so the limit is reached only if the product is
// formed in a wider type. Division truncates toward zero (-7 / 2 is -3), and a remainder takes the
// sign of the left side.
TEST(ApplyOperator, EveryOperatorClampsAndNeverOverflows) {
  struct Case {
    std::int32_t d, v;
    int op;
    std::int32_t lo, hi, expected;
  } cases[] = {
      {5, 9, kAssign, -999999, 999999, 9},
      {5, 9, kAssignAdd, -999999, 999999, 14},
      {5, 9, kAssignSubtract, -999999, 999999, -4},
      {999999, 999999, kAssignMultiply, -999999, 999999, 999999},
      // A wrap-around that keeps the sign in 32 bits still reaches the limit.
      {65536, 65536, kAssignMultiply, -999999, 999999, 999999},
      {-999999, 999999, kAssignMultiply, -999999, 999999, -999999},
      {INT_MAX, INT_MAX, kAssignAdd, INT_MIN, INT_MAX, INT_MAX},
      {INT_MIN, 1, kAssignSubtract, INT_MIN, INT_MAX, INT_MIN},
      {-7, 2, kAssignDivide, -999999, 999999, -3},
      {INT_MIN, -1, kAssignDivide, INT_MIN, INT_MAX, INT_MAX},
      {-7, 3, kAssignRemainder, -999999, 999999, -1},
      {7, -3, kAssignRemainder, -999999, 999999, 1},
      {INT_MIN, -1, kAssignRemainder, INT_MIN, INT_MAX, 0},
      // Division and remainder by 0 leave the value, clamped.
      {5, 0, kAssignDivide, -999999, 999999, 5},
      {5000000, 0, kAssignRemainder, -999999, 999999, 999999},
      {3, 50, kAssignPercent, -999999, 999999, 2},
      {-3, 50, kAssignPercent, -999999, 999999, -2},
      {5000, 0, 9, 0, 999, 999},  // unknown operator: clamp only
  };
  for (const Case& c : cases) {
    std::int32_t d = c.d;
    ApplyOperator(d, c.v, c.op, c.lo, c.hi);
    EXPECT_EQ(d, c.expected) << c.d << " op " << c.op << " " << c.v;
  }
}

TEST(ApplyOperator, NarrowMembersWorkInTheWideType) {
  std::uint8_t z = 7;
  ApplyOperator(z, 200, kAssignAdd, 0, 7);
  EXPECT_EQ(z, 7);  // would wrap to a negative byte and clamp to 0 when added in 8 bits
  std::int8_t imp = -20;
  // -20 - 120 is -140. Wrapped to a signed byte that would be 116, which clamps to 20, the wrong
  // end of the range.
  ApplyOperator(imp, 120, kAssignSubtract, -20, 20);
  EXPECT_EQ(imp, -20);
  std::int16_t mark = 100;
  EXPECT_EQ(ApplyOperator(mark, 1000, kAssignMultiply, 0, 119), 100000);  // the value before the clamp
  EXPECT_EQ(mark, 119);
}

TEST(ConditionRightSide, PercentOfTheMaximumIsClamped) {
  // With the flag set, the second argument is a percentage of the first: 50% of 200 is 100.
  // Without it, 50 is taken as it stands.
  EXPECT_EQ(ConditionRightSide(200, 50, true, 0, 999999), 100);
  EXPECT_EQ(ConditionRightSide(200, 50, false, 0, 999999), 50);
  EXPECT_EQ(ConditionRightSide(999999, 999999, true, 0, 999999), 999999);
  EXPECT_EQ(ConditionRightSide(0, 50, true, -480, 480), 0);
  EXPECT_EQ(CompareConditionOperand(100, 200, 50, kCompareEqual, true, 0, 999999), 1);
}

// The result is the lower bound plus the draw modulo the number of values: 6, 1 and draw 11 give 1
// + 11 % 6 = 6. From INT_MIN to INT_MAX there are 2^32 values, a count that needs 64 bits.
TEST(RandomBetween, BoundsInEitherOrderAndAnyDistance) {
  struct Case {
    std::int32_t a, b;
    int draw;
    std::int32_t expected;
  } cases[] = {
      {1, 6, 0, 1},        {1, 6, 5, 6},     {1, 6, 6, 1},      {6, 1, 0, 1},     {6, 1, 11, 6},
      {3, 3, 12345, 3},    {-2000000000, 2000000000, 32767, -2000000000 + 32767},
      {INT_MIN, INT_MAX, 7, INT_MIN + 7},
  };
  for (const Case& c : cases) EXPECT_EQ(RandomBetween(c.a, c.b, c.draw), c.expected) << c.a << ".." << c.b;
}

}  // namespace
