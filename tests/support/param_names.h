// Names for the cases of parameterised suites, so that a test's name stays the same from build to
// build and reads as the case it runs (gtest takes letters, digits and '_' only).
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

// "solid, computer" -> "solid_computer": every run of other characters becomes one '_'.
inline std::string ParamName(std::string_view text) {
  std::string name;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "unnamed" : name;
}

// A number as a name part: "3", "minus4".
inline std::string NumberName(long long value) {
  return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value);
}

// For suites of plain numbers: the number itself, as the name gtest printed before.
struct NameOfNumber {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return NumberName(info.param);
  }
};

// For suites whose case says what it is in its `what`.
struct NameOfWhat {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return ParamName(info.param.what);
  }
};
