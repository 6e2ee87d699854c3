/*
 * Runs short texts of the code language against a FakeStatusHost and checks the resulting number,
 * the host's fields afterwards and the error boxes. Evaluate drives CodeEvaluator directly and
 * gives success and value separately, while RunCode answers with 1 or 0 and is also used for the
 * gauges. The tables take a fresh host for each row; tests that keep one host build on what
 * earlier texts left in it.
 */
#include "flows/code_language.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "fake_status_host.h"
#include "support/test_support.h"

namespace {

struct Outcome {
  int ok;
  std::int32_t value;
};

// Failed is asked only after the text has run. Each call makes a new evaluator, so only the host
// carries state from one text to the next.
Outcome Evaluate(FakeStatusHost& host, const std::string& text) {
  CodeEvaluator e(host, true);
  const std::int32_t v = e.EvaluateCodeText(text);
  return {e.Failed() ? 0 : 1, v};
}

TEST(CodeLanguage, ExpressionsAndTheirResults) {
  struct Case {
    std::string text;
    std::function<void(FakeStatusHost&)> setup;
    // What the whole text yields. For an assignment this is the number that was stored after
    // clamping, so S1 = 1000000 gives 999999.
    std::int32_t value;
    std::function<void(FakeStatusHost&)> check;
  };
  // Operators of equal rank go from left to right: 7 % 3 * 2 is 1 * 2 = 2. Division cuts towards
  // zero, so -7 / 2 is -3. Without spaces my.hp=5 is no assignment: it yields 0 and hp stays 8.
  const Case cases[] = {
      {"my.hp = my.hp - 5 * 2", [](FakeStatusHost& h) { h.self.hp = 20, h.self.mhp = 20; }, 10,
       [](FakeStatusHost& h) { EXPECT_EQ(h.self.hp, 10); }},
      {"my.hp = 7 - 2 - 1", nullptr, 4, [](FakeStatusHost& h) { EXPECT_EQ(h.self.hp, 4); }},
      {"2 + 3 * 4", nullptr, 14, nullptr},
      {"10 - 4 / 2", nullptr, 8, nullptr},
      {"7 % 3 * 2", nullptr, 2, nullptr},
      {"-7 % 3", nullptr, -1, nullptr},
      {"-7 / 2", nullptr, -3, nullptr},
      {"(2 + 3) * 4", nullptr, 20, nullptr},
      {"((1 + 1)) * 3", nullptr, 6, nullptr},
      {"(rand(2,2) + 1) * 2", nullptr, 6, nullptr},
      // Parentheses are worked out first, so the assignment inside is seen by the word after.
      {"(my.v1 = 5) + my.v1", nullptr, 10, [](FakeStatusHost& h) { EXPECT_EQ(h.self.v[1], 5); }},
      {"S1 = 1000000", nullptr, 999999, [](FakeStatusHost& h) { EXPECT_EQ(h.stage[1], 999999); }},
      {"C7 = -1000000", nullptr, -999999, [](FakeStatusHost& h) { EXPECT_EQ(h.common[7], -999999); }},
      {"my.z = 9", nullptr, 7, [](FakeStatusHost& h) { EXPECT_EQ(h.self.z, 7); }},
      {"my.imp = -50", nullptr, -20, [](FakeStatusHost& h) { EXPECT_EQ(h.self.imp, -20); }},
      {"my.mark = 500", nullptr, 119, [](FakeStatusHost& h) { EXPECT_EQ(h.self.mark, 119); }},
      {"my.hp = 500", [](FakeStatusHost& h) { h.self.mhp = 30; }, 30, [](FakeStatusHost& h) { EXPECT_EQ(h.self.hp, 30); }},
      {"my.mhp = 0", [](FakeStatusHost& h) { h.self.hp = 0; }, 1, [](FakeStatusHost& h) {
         // The maximum cannot go below 1, and the hp of 0 is brought up to 1 with it.
         EXPECT_EQ(h.self.mhp, 1);
         EXPECT_EQ(h.self.hp, 1);
       }},
      {"my.msp = 3", [](FakeStatusHost& h) { h.self.sp = 9, h.self.msp = 9; }, 3,
       [](FakeStatusHost& h) { EXPECT_EQ(h.self.sp, 3); }},
      {"my.hp=5", [](FakeStatusHost& h) { h.self.hp = 8; }, 0, [](FakeStatusHost& h) { EXPECT_EQ(h.self.hp, 8); }},
      {"C5", [](FakeStatusHost& h) { h.common[5] = 42; }, 42, nullptr},
      {"Cat", [](FakeStatusHost& h) { h.common[0] = 17; }, 17, nullptr},
      {"foo", nullptr, 0, nullptr},
      {"12abc + 1", nullptr, 13, nullptr},
      {"foo(1) + 2", nullptr, 2, nullptr},  // an unknown function stays in the text, as a word
      {"", nullptr, 0, nullptr},
      {"  5  ", nullptr, 5, nullptr},
      {"my..hp = 4", nullptr, 4, [](FakeStatusHost& h) { EXPECT_EQ(h.self.hp, 4); }},
      {"life = 3", [](FakeStatusHost& h) { h.system[kSystemLives] = kInfiniteLives; }, kInfiniteLives,
       [](FakeStatusHost& h) { EXPECT_EQ(h.system[kSystemLives], kInfiniteLives); }},
      {"life", [](FakeStatusHost& h) { h.system[kSystemLives] = kInfiniteLives; }, 0, nullptr},
      {"sys.life = 300", nullptr, 99, [](FakeStatusHost& h) { EXPECT_EQ(h.system[kSystemLives], 99); }},
      {"time = 5000", nullptr, 999, [](FakeStatusHost& h) { EXPECT_EQ(h.system[kSystemTime], 999); }},
      {"tg.score = -5", nullptr, 0, [](FakeStatusHost& h) { EXPECT_EQ(h.system[kSystemScore], 0); }},
      {"scrlx = 1000", nullptr, 480, [](FakeStatusHost& h) {
         // The value is cut to 480, and the host is asked once to apply the scroll speed, with
         // axis 0 for scrlx.
         EXPECT_EQ(h.system[kSystemScrollX], 480);
         ASSERT_EQ(h.autoScrollAxes.size(), 1u);
         EXPECT_EQ(h.autoScrollAxes[0], 0);
       }},
      {"S3 = tg.power", [](FakeStatusHost& h) { h.target.power = 61; }, 61,
       [](FakeStatusHost& h) { EXPECT_EQ(h.stage[3], 61); }},
      {"pl.v8 = 2", nullptr, 2, [](FakeStatusHost& h) { EXPECT_EQ(h.hero.v[8], 2); }},
      {"tg.hp = 0", [](FakeStatusHost& h) { h.target.hp = 4; }, 0, [](FakeStatusHost& h) {
         // Bringing the target to 0 asks for a death check; the next row does the same to the
         // acting character and expects none.
         EXPECT_EQ(h.target.hp, 0);
         EXPECT_EQ(h.deathChecks, 1);
       }},
      {"my.hp = 0", nullptr, 0, [](FakeStatusHost& h) { EXPECT_EQ(h.deathChecks, 0); }},
      {"my.sight = 50", [](FakeStatusHost& h) { h.self.player = true; }, 40,
       [](FakeStatusHost& h) { EXPECT_EQ(h.self.viewUpdates, 1); }},
      {"my.sight = 5", nullptr, 5, [](FakeStatusHost& h) { EXPECT_EQ(h.self.viewUpdates, 0); }},
      {"my.stop = 300", nullptr, 200, [](FakeStatusHost& h) {
         EXPECT_EQ(h.self.stop, 200);
         EXPECT_EQ(h.self.decelerationRefreshes, 0);
       }},
      // Integer edges: saturated, never undefined.
      {"-2147483648 / -1", nullptr, INT_MAX, nullptr},
      {"-2147483648 % -1", nullptr, 0, nullptr},
      {"2147483647 + 1", nullptr, INT_MAX, nullptr},
      {"-2147483647 - 5", nullptr, INT_MIN, nullptr},
      {"65536 * 65536", nullptr, INT_MAX, nullptr},
      {"99999999999", nullptr, INT_MAX, nullptr},
      {"C1 = 65536 * 65536", nullptr, 999999, [](FakeStatusHost& h) { EXPECT_EQ(h.common[1], 999999); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new host for each row, so a row sees just its own setup and the fake's defaults, such as
    // an hp of 10 with a maximum of 10.
    FakeStatusHost host;
    if (c.setup) c.setup(host);
    const Outcome o = Evaluate(host, c.text);
    EXPECT_EQ(o.ok, 1);
    EXPECT_EQ(o.value, c.value);
    if (c.check) c.check(host);
  }
}

TEST(CodeLanguage, RandDrawsBetweenTheArgumentsInEitherOrder) {
  FakeStatusHost host;
  // The draw is added to the smaller argument, whichever comes first: 1 + 0 = 1 and 1 + 5 = 6.
  host.draws = {0, 5, 0, 5};
  EXPECT_EQ(Evaluate(host, "rand(1,6)").value, 1);
  EXPECT_EQ(Evaluate(host, "rand(1,6)").value, 6);
  EXPECT_EQ(Evaluate(host, "rand(6,1)").value, 1);
  EXPECT_EQ(Evaluate(host, "rand(6,1)").value, 6);
  // The span between these bounds does not fit in 32 bits, yet the draw must still land just above
  // the lower one. nextDraw goes back to 0 because the calls before moved it past the end of the
  // new list.
  host.draws = {32767};
  host.nextDraw = 0;
  EXPECT_EQ(Evaluate(host, "rand(-2000000000,2000000000)").value, -2000000000 + 32767);
  host.draws = {3, 1};
  host.nextDraw = 0;
  // The inner call uses up the first draw: its range holds a single value, so 3 still gives 4. The
  // outer rand(1,4) takes the second draw, 1 + 1 = 2, and 2 * 10 is 20.
  EXPECT_EQ(Evaluate(host, "rand(1,rand(4,4)) * 10").value, 20);  // nested calls evaluated first
}

TEST(CodeLanguage, ErrorsShowTheirBoxAndKeepEarlierChanges) {
  struct Case {
    std::string text;
    // Part of the message is enough, as it is looked for inside the reported line.
    std::string box;  // Shift-JIS; empty: no box
    std::function<void(FakeStatusHost&)> setup;
    std::function<void(FakeStatusHost&)> check;
  };
  // What a text did before its error stays done: in (my.v1 = 3) + my.v1 % my.v2 the parentheses
  // have already become 3 in the box, and v1 keeps 3. In my.v1 = 5 / my.v2 the division fails
  // before the assignment, so v1 stays 0. A missing target or hero is a failure without a box.
  const Case cases[] = {
      {"(1 + 2", "\")\"が見つかりません！", nullptr, nullptr},
      {"rand(1,2", "関数 rand で\")\"が見つかりません！", nullptr, nullptr},
      {"rand(1)", "関数 rand の引数が不正です！", nullptr, nullptr},
      {"rand(1,2,3)", "関数 rand の引数が不正です！", nullptr, nullptr},
      {"x.hp = 1", "オブジェクト \"x.\" が認識できません！", nullptr, nullptr},
      {"3.5", "オブジェクト \"3.\" が認識できません！", nullptr, nullptr},
      {"1 / 0", "0除算が行われました！(1 / 0)", nullptr, nullptr},
      {"(my.v1 = 3) + my.v1 % my.v2", "0除算が行われました！(3 + my.v1 % my.v2)", nullptr,
       [](FakeStatusHost& h) { EXPECT_EQ(h.self.v[1], 3); }},
      {"my.v1 = 5 / my.v2", "0除算が行われました！", nullptr, [](FakeStatusHost& h) { EXPECT_EQ(h.self.v[1], 0); }},
      {"tg.hp = 0", "", [](FakeStatusHost& h) { h.hasTarget = false; }, nullptr},
      {"pl.hp = 0", "", [](FakeStatusHost& h) { h.hasHero = false; }, nullptr},
      // Malformed texts are errors of their own, never a read beside the tokens.
      {"my.hp =", "コードが正しくありません！(my.hp =)", nullptr, nullptr},
      {"+ 3", "コードが正しくありません！", nullptr, nullptr},
      {"3 + * 4", "コードが正しくありません！", nullptr, nullptr},
      {"3 = 4", "コードが正しくありません！(3 = 4)", nullptr, nullptr},
      {"my.v1 = my.v2 = 1", "コードが正しくありません！", nullptr, nullptr},
      {"sys.hp = 1", "コードが正しくありません！(hp)", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (!c.box.empty()) AllowReportLine(c.box);
    // Report lines add up over the rows, so each row is judged by the growth from here: none
    // without a box, exactly one with it.
    const std::size_t before = ObservedReportLines().size();
    FakeStatusHost host;
    if (c.setup) c.setup(host);
    EXPECT_EQ(RunCode(c.text, host), 0);
    const std::vector<std::string> lines = ObservedReportLines();
    if (c.box.empty()) {
      EXPECT_EQ(lines.size(), before);
    } else {
      ASSERT_EQ(lines.size(), before + 1);
      EXPECT_NE(lines.back().find(c.box), std::string::npos) << lines.back();
    }
    if (c.check) c.check(host);
  }
}

TEST(CodeLanguage, BoxesCanBeHeldBackWhileTheErrorStillCounts) {
  FakeStatusHost host;
  // The third argument turns the box off; the result is still 0.
  EXPECT_EQ(RunCode("1 / 0", host, false), 0);
  EXPECT_TRUE(ObservedReportLines().empty());
}

TEST(CodeLanguage, NestingIsBoundedInsteadOfExhaustingTheStack) {
  FakeStatusHost host;
  const int allowed = CodeEvaluator::kMaxNesting;
  // Exactly as many parentheses as allowed must still work, so the limit itself is inside the
  // range.
  std::string ok = std::string(allowed, '(') + "7" + std::string(allowed, ')');
  EXPECT_EQ(Evaluate(host, ok).value, 7);
  EXPECT_EQ(Evaluate(host, ok).ok, 1);

  // One expected text serves both overlong inputs. The count of two at the end shows that each
  // gives a single box, not one for every level.
  ExpectReportLine("コードが正しくありません！");
  std::string deep = std::string(200000, '(') + "7" + std::string(200000, ')');
  EXPECT_EQ(Evaluate(host, deep).ok, 0);
  std::string calls;
  // Each round opens another rand inside the second argument, so nested calls have to be bounded
  // just like plain parentheses.
  for (int i = 0; i < 100000; ++i) calls += "rand(1,";
  calls += "1" + std::string(100000, ')');
  EXPECT_EQ(Evaluate(host, calls).ok, 0);
  EXPECT_EQ(ObservedReportLines().size(), 2u);
}

TEST(CodeLanguage, RunCodeShowsTheGaugesOfTheRunningCharacter) {
  ExpectReportLine("0除算が行われました！");
  FakeStatusHost host;
  // 3 + 0 * 5 is 3, so hp falls from 10 to 3 and its gauge shows. sp is only read here, which
  // shows nothing.
  EXPECT_EQ(RunCode("my.hp = 3 + 0 * my.sp", host), 1);
  EXPECT_EQ(host.self.hpGauges, 1);
  EXPECT_EQ(host.self.spGauges, 0);
  EXPECT_EQ(RunCode("my.sp = 1", host), 1);
  EXPECT_EQ(host.self.spGauges, 1);
  EXPECT_EQ(RunCode("my.hp = 3", host), 1);  // unchanged: no gauge
  EXPECT_EQ(host.self.hpGauges, 1);
  EXPECT_EQ(RunCode("my.hp = 2 + 1 / 0", host), 0);  // an error shows no gauge
  EXPECT_EQ(host.self.hpGauges, 1);
}

TEST(CodeLanguage, ABadVariableNumberIsReportedAndChangesNoVariable) {
  ExpectReportLine("err V[300] ( 256 , 4 )");
  FakeStatusHost host;
  host.common[0] = 11;
  // The fake holds 256 common variables, so 300 is out of range. The text still counts as a
  // success, and variable 0 must keep its 11 instead of receiving the 5.
  EXPECT_EQ(Evaluate(host, "C300 = 5").ok, 1);
  EXPECT_EQ(host.common[0], 11);
  EXPECT_EQ(Evaluate(host, "C300").value, 0) << "the bad variable reads as 0";
  EXPECT_EQ(ObservedCloseRequests(), 0);
}

// Leading spaces and one sign are accepted and reading stops at the first character that is not a
// digit. A text without digits gives 0, and a number out of range gives the nearest limit.
TEST(CodeAtoi, ReadsTheLeadingInteger) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {{"12", 12}, {"-4x", -4}, {"+9", 9}, {" 3", 3}, {"x3", 0}, {"", 0}, {"-", 0},
               {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(CodeAtoi(c.text), c.value) << c.text;
}

}  // namespace
