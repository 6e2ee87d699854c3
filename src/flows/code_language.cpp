/*
 * Runs short text formulas that read and change character and system values. RunCode starts an
 * evaluator, EvaluateCodeText replaces parentheses and function calls by their results in decimal
 * until the text is flat, and EvaluateFlatCode splits that into tokens and combines them by
 * precedence. Assignments are stored as soon as they are combined, so a later failure does not
 * undo them. The first failure sets error_, after which the evaluator yields 0 for the rest of the
 * run.
 */
#include "flows/code_language.h"

#include <string>
#include <vector>

#include "flows/status_arithmetic.h"
#include "runtime/checked_access.h"
#include "runtime/report_log.h"

namespace {

constexpr std::int32_t kBig = 999999;

constexpr std::string_view kFunctionNames[] = {"rand"};
constexpr std::string_view kOperatorNames[] = {"=", "+", "-", "*", "/", "%"};
// Runs parallel to kOperatorNames and the Operator enum. The lowest number is combined first, so
// "2 + 3 * 4" gives 14 and "=" comes last.
constexpr int kOperatorPrecedence[] = {2, 1, 1, 0, 0, 0};
constexpr std::string_view kObjectNames[] = {"my", "tg", "pl", "sys"};
// The order is part of the logic: the first eight are the numbered variables, and from "hp" on the
// position minus 7 is the status item number used with the host.
constexpr std::string_view kStatusNames[] = {"v1",  "v2",  "v3",  "v4",    "v5",    "v6",  "v7",
                                             "v8",  "hp",  "sp",  "mhp",   "msp",   "cid", "z",
                                             "mark", "sight", "power", "imp", "def", "impd", "stop",
                                             "getsc"};
constexpr std::string_view kSystemNames[] = {"time", "scrlx", "scrly", "score", "life"};

enum Object { kMy = 0, kTg = 1, kPl = 2, kSys = 3 };
enum Operator { kOpAssign = 0, kOpAdd, kOpSubtract, kOpMultiply, kOpDivide, kOpRemainder };

template <std::size_t N>
int IndexIn(const std::string_view (&table)[N], std::string_view word) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == word) return static_cast<int>(i);
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The position of the ")" closing the "(" at open, or npos.
std::size_t MatchingParenthesis(std::string_view t, std::size_t open) {
  int nesting = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    if (t[i] == '(') ++nesting;
    if (t[i] == ')' && --nesting == 0) return i;
  }
  return std::string_view::npos;
}

// "my" and "sys" both end up as Self here; MakeToken tells "sys" apart by the object number.
StatusSubject SubjectOf(int object) {
  return object == kTg ? StatusSubject::Target : object == kPl ? StatusSubject::Hero : StatusSubject::Self;
}

const char* const kMalformedBox = "コードが正しくありません！(%s)";

}  // namespace

// Reads leading blanks, one sign and digits, and ignores what follows: "12ab" gives 12, and text
// without digits gives 0.
std::int32_t CodeAtoi(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && (IsSpace(t[i]) || t[i] == '\v' || t[i] == '\f')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::int64_t v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + (t[i] - '0');
    // 2147483648 must still pass, because negated it is the lowest 32-bit value. Stopping at the
    // first larger number keeps v far from 64-bit overflow.
    if (v > std::int64_t{INT32_MAX} + 1) break;
  }
  return SaturateInt(negative ? -v : v);
}

struct CodeEvaluator::Token {
  enum Kind { kNumber = 0, kVariable = 1, kStatus = 2, kSystem = 3, kOperator = 4 };
  int kind = kNumber;
  std::int32_t value = 0;
  StatusSlot target;  // invalid for numbers and operators
  // Applied only when the token is assigned to; a value that is merely read is not limited.
  std::int32_t minimum = -kBig, maximum = kBig;
  int index = 0;  // status item, system item or operator number
  StatusSubject owner = StatusSubject::System;
};

void CodeEvaluator::Fail(const char* format, std::string_view a) {
  // Only the first failure shows a box. The copy supplies the terminating null that a string_view
  // need not have.
  if (!error_ && showBoxes_) ShowErrorBoxF(format, std::string(a).c_str());
  error_ = true;
}

// Works on a copy of the text: "2 * (3 + 4)" becomes "2 * 7" and then goes to EvaluateFlatCode.
// Each replacement removes a pair of parentheses, so the loop ends.
std::int32_t CodeEvaluator::EvaluateCodeText(std::string_view text) {
  if (error_) return 0;
  if (text.find('(') == std::string_view::npos) return EvaluateFlatCode(text);
  if (depth_ >= kMaxNesting) {
    Fail(kMalformedBox, text);
    return 0;
  }
  // Counts the nested calls in progress; each return from here on has to take it back.
  ++depth_;
  std::string t(text);
  std::size_t wordStart = 0;
  std::size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (IsSpace(c)) {
      wordStart = ++i;
      continue;
    }
    if (c != '(') {
      ++i;
      continue;
    }
    const std::size_t close = MatchingParenthesis(t, i);
    // A parenthesis at the start of a word is a group; directly behind other characters it counts
    // only if they form a function name.
    if (i == wordStart) {
      if (close == std::string::npos) {
        Fail("\")\"が見つかりません！");
        --depth_;
        return 0;
      }
      // The view points into t, which is safe to use because t is changed only after the nested
      // call has returned.
      const std::int32_t v = EvaluateCodeText(std::string_view(t).substr(i + 1, close - i - 1));
      if (error_) {
        --depth_;
        return 0;
      }
      t.replace(i, close + 1 - i, std::to_string(v));
      // Scanning resumes at the inserted number, so characters directly behind the parenthesis now
      // belong to the same word.
      i = wordStart;
      continue;
    }
    const std::string name = t.substr(wordStart, i - wordStart);
    if (IndexIn(kFunctionNames, name) < 0) {
      ++i;  // not a function: the text stays as it is
      continue;
    }
    if (close == std::string::npos) {
      Fail("関数 %s で\")\"が見つかりません！", name);
      --depth_;
      return 0;
    }
    // Arguments split at commas outside nested parentheses; empty ones are dropped.
    std::vector<std::int32_t> args;
    const std::string inside = t.substr(i + 1, close - i - 1);
    int nesting = 0;
    std::size_t argStart = 0;
    // Runs one step past the end, where an assumed comma closes the last argument. For "rand(1, (2
    // + 3))" the arguments are 1 and 5. An argument made only of blanks is not dropped but counts
    // as 0.
    for (std::size_t k = 0; k <= inside.size(); ++k) {
      const char a = k < inside.size() ? inside[k] : ',';
      if (a == '(') ++nesting;
      if (a == ')') --nesting;
      if (a != ',' || (nesting > 0 && k < inside.size())) continue;
      if (k > argStart) {
        args.push_back(EvaluateCodeText(std::string_view(inside).substr(argStart, k - argStart)));
        if (error_) {
          --depth_;
          return 0;
        }
      }
      argStart = k + 1;
    }
    if (args.size() != 2) {
      Fail("関数 %s の引数が不正です！", name);
      --depth_;
      return 0;
    }
    const std::int32_t v = RandomBetween(args[0], args[1], host_.Rand());
    t.replace(wordStart, close + 1 - wordStart, std::to_string(v));
    i = wordStart;
  }
  --depth_;
  return EvaluateFlatCode(t);
}

// Turns one non-empty word into a token, reading its current value at once. The tests run in
// order: operator, variable, status, system value, and finally number.
bool CodeEvaluator::MakeToken(std::string_view word, int object, Token& token) {
  token = Token{};
  const int op = IndexIn(kOperatorNames, word);
  if (op >= 0) {
    token.kind = Token::kOperator;
    token.index = op;
    return true;
  }
  const StatusSubject owner = SubjectOf(object);
  // This applies to each word that is not an operator, so even a plain number behind "tg." fails
  // without a target.
  if (object != kSys && !host_.HasCharacter(owner)) {
    error_ = true;  // a missing target or hero: silently nothing
    return false;
  }
  // "C12" is element 12 of list 0 and "S12" of list 1. The object prefix does not select another
  // list.
  if (word[0] == 'C' || word[0] == 'S') {
    std::vector<std::int32_t>* list = host_.Variables(word[0] == 'C' ? 0 : 1);
    token.kind = Token::kVariable;
    if (list) {
      std::int32_t& v = CheckedAt(*list, CodeAtoi(word.substr(1)));
      token.target = StatusSlot::Of(v);
      token.value = v;
    }
    return true;
  }
  const int status = IndexIn(kStatusNames, word);
  if (status >= 0) {
    if (object == kSys) {
      Fail(kMalformedBox, word);
      return false;
    }
    // "v3" is at position 2 and becomes variable number 3; "hp" is at position 8 and becomes item
    // 1.
    const int item = status < 8 ? kStatusVariable : status - 7;
    token.kind = Token::kStatus;
    token.index = item;
    token.owner = owner;
    token.target = host_.CharacterStatus(owner, item, status < 8 ? status + 1 : 0);
    token.value = token.target.Read();
    switch (item) {
      // The limit is the maximum at the time of reading: with mhp at 300, "hp = 500" stores 300.
      case kStatusHp: token.minimum = 0, token.maximum = host_.CharacterStatus(owner, kStatusMhp, 0).Read(); break;
      case kStatusSp: token.minimum = 0, token.maximum = host_.CharacterStatus(owner, kStatusMsp, 0).Read(); break;
      case kStatusMhp:
      case kStatusMsp: token.minimum = 1, token.maximum = kBig; break;
      case kStatusCid: token.minimum = 0, token.maximum = 99; break;
      case kStatusZ: token.minimum = 0, token.maximum = 7; break;
      case kStatusMark: token.minimum = 0, token.maximum = 119; break;
      case kStatusSight: token.minimum = 0, token.maximum = 40; break;
      case kStatusImp: token.minimum = -20, token.maximum = 20; break;
      case kStatusDef: token.minimum = 0, token.maximum = kBig; break;
      case kStatusImpd: token.minimum = 0, token.maximum = 20; break;
      case kStatusStop: token.minimum = 0, token.maximum = 200; break;
      default: break;  // variables, power, getsc
    }
    return true;
  }
  const int system = IndexIn(kSystemNames, word);
  if (system >= 0) {
    token.kind = Token::kSystem;
    token.index = system;
    if (std::int32_t* v = host_.SystemValue(system)) {
      token.target = StatusSlot::Of(*v);
      token.value = *v;
    }
    switch (system) {
      case kSystemTime: token.minimum = 0, token.maximum = 999; break;
      case kSystemScrollX:
      case kSystemScrollY: token.minimum = -480, token.maximum = 480; break;
      case kSystemScore: token.minimum = 0, token.maximum = kBig; break;
      case kSystemLives:
        // Infinite lives read 0 and stay infinite whatever is assigned.
        if (token.value == kInfiniteLives)
          token.value = 0, token.minimum = kInfiniteLives, token.maximum = kInfiniteLives;
        else
          token.minimum = 0, token.maximum = 99;
        break;
    }
    return true;
  }
  // An unknown word is no error: it is read as a number, and is 0 if it does not begin with one.
  token.value = CodeAtoi(word);
  return true;
}

bool CodeEvaluator::Combine(Token& left, int op, const Token& right, std::string_view text, std::int32_t& result) {
  // In 64 bits neither the product of two 32-bit values nor the lowest value divided by -1 can
  // overflow.
  const std::int64_t a = left.value, b = right.value;
  switch (op) {
    case kOpAdd: result = SaturateInt(a + b); return true;
    case kOpSubtract: result = SaturateInt(a - b); return true;
    case kOpMultiply: result = SaturateInt(a * b); return true;
    case kOpDivide:
    case kOpRemainder:
      if (b == 0) {
        Fail("0除算が行われました！(%s)", text);
        return false;
      }
      // Division rounds towards zero and the remainder takes the sign of the left side: -7 / 2 is
      // -3 and -7 % 2 is -1.
      result = SaturateInt(op == kOpDivide ? a / b : a % b);
      return true;
    default: break;
  }
  // Assignment: only to a token that stores a value.
  if (left.kind == Token::kNumber) {
    // Results are plain numbers, so "hp = sp = 5" ends here at its second "=", after the first has
    // already stored sp in hp.
    Fail(kMalformedBox, text);
    return false;
  }
  // The limited value is both stored and handed back as the result of the assignment.
  result = static_cast<std::int32_t>(ClampValue(b, left.minimum, left.maximum));
  left.target.Write(result);
  if (left.kind == Token::kStatus) {
    const StatusSubject s = left.owner;
    switch (left.index) {
      case kStatusHp:
        if (result < 1 && !host_.IsActing(s)) host_.RequestDeathCheck();
        break;
      case kStatusMhp:
      case kStatusMsp: {
        // A new maximum pulls the current points into 1 to that maximum: "mhp = 50" turns hp 80
        // into 50, and hp 0 into 1. The maximum is itself at least 1, so the range is not empty.
        const StatusSlot points = host_.CharacterStatus(s, left.index == kStatusMhp ? kStatusHp : kStatusSp, 0);
        points.Write(static_cast<std::int32_t>(ClampValue(points.Read(), 1, result)));
        break;
      }
      case kStatusSight:
        if (host_.IsPlayerOperated(s)) host_.UpdateView(s);
        break;
      default: break;
    }
  }
  if (left.kind == Token::kSystem && (left.index == kSystemScrollX || left.index == kSystemScrollY))
    host_.ApplyAutoScrollSpeed(left.index == kSystemScrollX ? 0 : 1);
  return true;
}

// Words are separated by white space alone, so "2 + 3" is a sum while "2+3" is a single word read
// as 2.
std::int32_t CodeEvaluator::EvaluateFlatCode(std::string_view text) {
  if (error_) return 0;
  // Flat texts never nest, so one token list per thread serves every evaluation.
  thread_local std::vector<Token> tokens;
  tokens.clear();
  int object = kMy;
  std::size_t wordStart = 0;
  // All words are read before any operator runs: in "hp = 5 sp = hp" the second hp still has its
  // old value. The step past the end acts as a space that closes the last word.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (c == '.') {
      const std::string_view word = text.substr(wordStart, i - wordStart);
      wordStart = i + 1;
      if (word.empty()) continue;
      object = IndexIn(kObjectNames, word);
      if (object < 0) {
        Fail("オブジェクト \"%s.\" が認識できません！", word);
        return 0;
      }
      continue;
    }
    if (!IsSpace(c)) continue;
    const std::string_view word = text.substr(wordStart, i - wordStart);
    wordStart = i + 1;
    if (word.empty()) continue;
    Token token;
    if (!MakeToken(word, object, token)) return 0;
    tokens.push_back(token);
    // An object prefix holds for one word only: in "tg.hp - hp" the second hp is the character's
    // own.
    object = kMy;
  }

  bool operated = false;
  std::int32_t result = 0;
  for (int level = 0; level <= 2; ++level) {
    for (;;) {
      // Searching from the front after each step makes equal operators run left to right: "10 - 4
      // - 3" is 3.
      std::size_t k = 0;
      while (k < tokens.size() &&
             !(tokens[k].kind == Token::kOperator && kOperatorPrecedence[tokens[k].index] == level))
        ++k;
      if (k == tokens.size()) break;
      if (k == 0 || k + 1 == tokens.size() || tokens[k - 1].kind == Token::kOperator ||
          tokens[k + 1].kind == Token::kOperator) {
        Fail(kMalformedBox, text);
        return 0;
      }
      if (!Combine(tokens[k - 1], tokens[k].index, tokens[k + 1], text, result)) return 0;
      Token number;
      number.value = result;
      // The result takes the left operand's place, and the operator and right operand go: "hp = 10
      // - 2 * 3" shrinks to "hp = 10 - 6", then "hp = 4".
      tokens[k - 1] = number;
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k), tokens.begin() + static_cast<std::ptrdiff_t>(k) + 2);
      operated = true;
    }
  }
  // With operators, the last one combined gives the value, whatever tokens remain; without them
  // the last word does, and empty text gives 0.
  if (operated) return result;
  return tokens.empty() ? 0 : tokens.back().value;
}

int RunCode(std::string_view text, StatusHost& host, bool showErrorBoxes) {
  CodeEvaluator evaluator(host, showErrorBoxes);
  // Taken before the run so that the gauges show the net change: hp from 100 to 70 reports -30,
  // however many assignments led there. After a failure no gauge is shown, even if points were
  // already changed.
  const std::int32_t hp = host.CharacterStatus(StatusSubject::Self, kStatusHp, 0).Read();
  const std::int32_t sp = host.CharacterStatus(StatusSubject::Self, kStatusSp, 0).Read();
  evaluator.EvaluateCodeText(text);
  if (evaluator.Failed()) return 0;
  const std::int32_t hpAfter = host.CharacterStatus(StatusSubject::Self, kStatusHp, 0).Read();
  const std::int32_t spAfter = host.CharacterStatus(StatusSubject::Self, kStatusSp, 0).Read();
  if (hpAfter != hp) host.ShowHpGauge(StatusSubject::Self, SaturateInt(std::int64_t{hpAfter} - hp));
  if (spAfter != sp) host.ShowSpGauge(StatusSubject::Self, SaturateInt(std::int64_t{spAfter} - sp));
  return 1;
}
