// The code command's small language: integer arithmetic and assignment on statuses, system
// values and variables, with parentheses and rand(a,b), e.g. "my.hp = my.hp + rand(1,6) * 10".
// Words are separated by spaces; "=" works last, "*", "/" and "%" first, each level left to
// right. An error shows its box (unless boxes are off), stops the text, and keeps the changes
// made before it.
#pragma once
#include <cstdint>
#include <string_view>

#include "flows/status_host.h"

// Evaluates the text for the host's acting character. 1 on success, 0 after an error. After a
// success the acting character's HP (SP) gauge shows when its hp (sp) changed.
int RunCode(std::string_view text, StatusHost& host, bool showErrorBoxes = true);

// The evaluator itself; RunCode is its usual entry.
class CodeEvaluator {
 public:
  // Parentheses and rand(...) are nested at most this deep; deeper text is refused.
  static constexpr int kMaxNesting = 64;

  CodeEvaluator(StatusHost& host, bool showErrorBoxes) : host_(host), showBoxes_(showErrorBoxes) {}

  // Evaluates parentheses and function calls, replacing each by its value, then the flat rest.
  std::int32_t EvaluateCodeText(std::string_view text);
  // A text without parentheses: tokens, then the operators by precedence.
  std::int32_t EvaluateFlatCode(std::string_view text);

  bool Failed() const { return error_; }

 private:
  struct Token;
  bool MakeToken(std::string_view word, int object, Token& token);
  bool Combine(Token& left, int op, const Token& right, std::string_view text, std::int32_t& result);
  void Fail(const char* format, std::string_view a = {});

  StatusHost& host_;
  bool showBoxes_;
  bool error_ = false;
  int depth_ = 0;
};

// The C runtime's reading of a leading integer (spaces, sign, digits), saturating at the int
// range; 0 when the text has none.
std::int32_t CodeAtoi(std::string_view text);
