// The value operations shared by status conditions, status operations and the code language:
// comparisons, assignment operators with their clamps, and percentages. Every operation works
// in 64 bits and narrows only after clamping, so no operand pair can overflow.
#pragma once
#include <cstdint>

// CompareOperator: 0 equal, 1 not equal, 2 greater or equal, 3 less or equal, 4 greater,
// 5 less, 6 multiple of (a right side of 0 counts as a multiple), 7 not a multiple of.
enum CompareOperator : int {
  kCompareEqual = 0,
  kCompareNotEqual = 1,
  kCompareAtLeast = 2,
  kCompareAtMost = 3,
  kCompareAbove = 4,
  kCompareBelow = 5,
  kCompareMultipleOf = 6,
  kCompareNotMultipleOf = 7,
};

// AssignOperator: 0 assign, 1 add, 2 subtract, 3 multiply, 4 divide, 5 remainder, 6 percent.
enum AssignOperator : int {
  kAssign = 0,
  kAssignAdd = 1,
  kAssignSubtract = 2,
  kAssignMultiply = 3,
  kAssignDivide = 4,
  kAssignRemainder = 5,
  kAssignPercent = 6,
};

// 1 when a op b holds; an unknown operator holds never.
int CompareValues(std::int64_t a, std::int64_t b, int op);
inline int CompareValues(std::int8_t a, std::int8_t b, int op) {
  return CompareValues(std::int64_t{a}, std::int64_t{b}, op);
}
inline int CompareValues(std::int16_t a, std::int16_t b, int op) {
  return CompareValues(std::int64_t{a}, std::int64_t{b}, op);
}

// a x b percent, rounded half away from zero; saturated to the int range.
std::int32_t PercentOf(std::int32_t a, std::int32_t b);

// Applies op with value v to d, then clamps d to [lo, hi]. Division and remainder by 0 leave d
// (clamped). Returns the value before clamping.
std::int64_t ApplyOperator(std::int32_t& d, std::int32_t v, int op, std::int32_t lo, std::int32_t hi);
std::int64_t ApplyOperator(std::int16_t& d, std::int32_t v, int op, std::int32_t lo, std::int32_t hi);
std::int64_t ApplyOperator(std::int8_t& d, std::int32_t v, int op, std::int32_t lo, std::int32_t hi);
std::int64_t ApplyOperator(std::uint8_t& d, std::int32_t v, int op, std::int32_t lo, std::int32_t hi);

// The result of d op v in 64 bits, before any clamp; d itself when op cannot apply.
std::int64_t OperatorResult(std::int64_t d, std::int64_t v, int op);

std::int64_t ClampValue(std::int64_t v, std::int64_t lo, std::int64_t hi);
// Clamps in place.
void ClampCurrentToMaximum(std::int32_t& value, std::int32_t low, std::int32_t high);
void ClampByteInPlace(std::int8_t& value, std::int32_t low, std::int32_t high);
// Saturates a 64-bit value into the int range.
std::int32_t SaturateInt(std::int64_t v);

// The right side of a status condition: with the percent flag, PercentOf(maximum, value)
// clamped to [minimum, upper]; without it the value itself.
std::int64_t ConditionRightSide(std::int32_t maximum, std::int32_t value, bool percent,
                                std::int64_t minimum, std::int64_t upper);
// CompareValues(left, right side) with the right side above.
int CompareConditionOperand(std::int64_t left, std::int32_t maximum, std::int32_t value, int op,
                            bool percent, std::int64_t minimum, std::int64_t upper);

// low + r % (high - low + 1) for a draw r >= 0, with the bounds taken in either order and no
// overflow whatever their distance.
std::int32_t RandomBetween(std::int32_t a, std::int32_t b, int draw);
