/*
 * Computes comparisons, assignment operators, percentages and clamps for status values without
 * touching any game state. Operands are widened to 64 bits, the operator or comparison is applied,
 * and a result to be stored is clamped before it is narrowed to the storage type. The
 * ApplyOperator overloads share one template for this path, while conditions first build their
 * right side and then use the plain comparison.
 */
#include "flows/status_arithmetic.h"

#include <climits>
#include <cmath>
#include <cstdlib>

int CompareValues(std::int64_t a, std::int64_t b, int op) {
  switch (op) {
    case kCompareEqual: return a == b;
    case kCompareNotEqual: return a != b;
    case kCompareAtLeast: return a >= b;
    case kCompareAtMost: return a <= b;
    case kCompareAbove: return a > b;
    case kCompareBelow: return a < b;
    // The left side's absolute value is used, so -6 is a multiple of 3.
    case kCompareMultipleOf: return b == 0 || std::llabs(a) % b == 0;
    // The zero test comes first, so the remainder is never taken by 0. A right side of 0 therefore
    // fails here and holds for the opposite operator.
    case kCompareNotMultipleOf: return b != 0 && std::llabs(a) % b != 0;
    default: return 0;
  }
}

std::int32_t SaturateInt(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

std::int32_t PercentOf(std::int32_t a, std::int32_t b) {
  // |a|, |b| < 2^31, so the product is exact in 64 bits and the hundredth exact in a double
  // for every value that saturation does not cut anyway.
  const double x = static_cast<double>(std::int64_t{a} * b) * 0.01;
  // Adding half with the sign of x and then cutting the fraction rounds away from zero: 50 and 25
  // give 12.5, stored as 13, and -50 and 25 give -13.
  const double rounded = std::trunc(x >= 0 ? x + 0.5 : x - 0.5);
  // The limits are tested while the value is still a double, because converting an out-of-range
  // double to an integer is undefined.
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(rounded);
}

std::int64_t OperatorResult(std::int64_t d, std::int64_t v, int op) {
  switch (op) {
    case kAssign: return v;
    case kAssignAdd: return d + v;
    case kAssignSubtract: return d - v;
    case kAssignMultiply: return d * v;
    case kAssignDivide: return v == 0 ? d : d / v;
    // Division and remainder truncate toward zero, so -7 by 2 gives -3 with remainder -1.
    case kAssignRemainder: return v == 0 ? d : d % v;
    // Here v is the percentage and d its base: d 200 with v 50 gives 100. Both are saturated first
    // because PercentOf takes 32-bit operands.
    case kAssignPercent: return PercentOf(SaturateInt(v), SaturateInt(d));
    default: return d;
  }
}

std::int64_t ClampValue(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

namespace {

// The limits must fit T, since the cast follows the clamp. A signed byte of 100 plus 50 with
// limits 0 to 120 stores 120 and returns 150, so a caller can see that the limit cut it.
template <class T>
std::int64_t ApplyTo(T& d, std::int32_t v, int op, std::int32_t lo, std::int32_t hi) {
  const std::int64_t result = OperatorResult(d, v, op);
  d = static_cast<T>(ClampValue(result, lo, hi));
  return result;
}

}  // namespace

std::int64_t ApplyOperator(std::int32_t& d, std::int32_t v, int op, std::int32_t lo, std::int32_t hi) {
  return ApplyTo(d, v, op, lo, hi);
}
std::int64_t ApplyOperator(std::int16_t& d, std::int32_t v, int op, std::int32_t lo, std::int32_t hi) {
  return ApplyTo(d, v, op, lo, hi);
}
std::int64_t ApplyOperator(std::int8_t& d, std::int32_t v, int op, std::int32_t lo, std::int32_t hi) {
  return ApplyTo(d, v, op, lo, hi);
}
std::int64_t ApplyOperator(std::uint8_t& d, std::int32_t v, int op, std::int32_t lo, std::int32_t hi) {
  return ApplyTo(d, v, op, lo, hi);
}

// Works on both sides: a value below low is raised as well as one above high lowered.
void ClampCurrentToMaximum(std::int32_t& value, std::int32_t low, std::int32_t high) {
  value = static_cast<std::int32_t>(ClampValue(value, low, high));
}

// Both bounds must fit a signed byte, or the narrowing would change the clamped value.
void ClampByteInPlace(std::int8_t& value, std::int32_t low, std::int32_t high) {
  value = static_cast<std::int8_t>(ClampValue(value, low, high));
}

std::int64_t ConditionRightSide(std::int32_t maximum, std::int32_t value, bool percent,
                                std::int64_t minimum, std::int64_t upper) {
  // The bounds apply only to a percentage. A maximum of 300 with value 50 and the percent flag
  // gives 150 before the clamp.
  if (!percent) return value;
  return ClampValue(PercentOf(maximum, value), minimum, upper);
}

int CompareConditionOperand(std::int64_t left, std::int32_t maximum, std::int32_t value, int op,
                            bool percent, std::int64_t minimum, std::int64_t upper) {
  return CompareValues(left, ConditionRightSide(maximum, value, percent, minimum, upper), op);
}

// Widening the bounds first keeps high - low + 1 from overflowing, and ordering them keeps it at
// least 1, so equal bounds are allowed. Bounds 5 and 2 with draw 10 give 2 + 10 % 4 = 4.
std::int32_t RandomBetween(std::int32_t a, std::int32_t b, int draw) {
  const std::int64_t low = a < b ? a : b;
  const std::int64_t high = a < b ? b : a;
  return static_cast<std::int32_t>(low + draw % (high - low + 1));
}
