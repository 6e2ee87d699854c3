/*
 * Starts screen and character effect runs from entry 1 of a small database and counts the steps
 * until the step function reports the end. The helpers write that entry and then rebuild the
 * mirrored records and the templates, which has to happen before a run is started, because runs
 * read those global tables. One unit of time is six steps, so a run's speed is its range divided
 * by six times its time. The cases cover durations, play direction, looping, equal ends, time zero
 * and numbers outside the table.
 */
#include "play/effect_runs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "records/database.h"
#include "records/effect_templates.h"
#include "support/test_support.h"

namespace {

// A database holding one screen effect and one character effect at entry 1 (entry 0 = none).
class EffectRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProjectDatabase;
    ProjectDatabase.SetDefaults();
  }
  // Restoring the database is not enough: the templates are separate globals derived from it and
  // would keep this test's effects, so they are rebuilt from the restored records.
  void TearDown() override {
    ProjectDatabase = saved_;
    CopyMirroredEffects(ProjectDatabase);
    BuildCharaEffectTemplates(CharaEffectTemplates, CharaEffectTemplatesMirrored);
    BuildScreenEffectTemplates(ScreenEffectTemplates, ScreenEffectTemplatesMirrored);
  }
  void Screen(int type, int time, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0) {
    ProjectDatabase.ScrEffect.resize(2);
    ScrEffectRecord& r = ProjectDatabase.ScrEffect[1];
    r.type = type;
    r.params[0] = time;
    r.params[1] = p1, r.params[2] = p2, r.params[3] = p3, r.params[4] = p4;
    Rebuild();
  }
  void Chara(int type, int time, int p1 = 0, int p2 = 0) {
    ProjectDatabase.CharaEffect.resize(2);
    CharaEffectRecord& r = ProjectDatabase.CharaEffect[1];
    r.type = type;
    r.params[0] = time;
    r.params[1] = p1, r.params[2] = p2;
    Rebuild();
  }
  static void Rebuild() {
    CopyMirroredEffects(ProjectDatabase);
    BuildCharaEffectTemplates(CharaEffectTemplates, CharaEffectTemplatesMirrored);
    BuildScreenEffectTemplates(ScreenEffectTemplates, ScreenEffectTemplatesMirrored);
  }
  // Steps a screen run the way its handler does; the step on which it ends (0: never in limit).
  static int StepsUntilScreenEnd(EffectRun& run, int from, int to, int limit) {
    // A result of 0 means that the limit ran out, which is how tests express a run that does not
    // end.
    for (int step = 1; step <= limit; ++step)
      if (StepScreenEffectRun(run, from, to, run.Speed)) return step;
    return 0;
  }
  static int StepsUntilCharaEnd(EffectRun& run, int limit) {
    for (int step = 1; step <= limit; ++step)
      if (StepCharaEffectRun(run)) return step;
    return 0;
  }
  ProjectDatabaseTables saved_;
};

// At 1/6 a step the value reaches 10 after 60 steps, but these types run on to step 67. The
// character run below covers the same range at the same time setting and ends on step 61.
TEST_F(EffectRunTest, ClockScreenEffectsOfTimeTenEndOnTheSixtySeventhStep) {
  for (int type : {1, 2, 3, 8}) {
    SCOPED_TRACE(type);
    Screen(type, 10, 0, 0, 0, 0);
    EffectRun run;
    StartScreenEffectRun(run, 1, 0, 0);
    ASSERT_EQ(run.Effect, 1);
    EXPECT_DOUBLE_EQ(run.Speed, 1.0 / 6.0);
    EXPECT_EQ(StepsUntilScreenEnd(run, 0, run.Param(0), 200), 67);
  }
}

TEST_F(EffectRunTest, CharacterRunFromZeroToTenInTimeTenEndsOnTheSixtyFirstStep) {
  Chara(11, 10, 0, 10);
  EffectRun run;
  StartCharaEffectRun(run, 1, 0, 0);
  EXPECT_EQ(run.Start, 0);
  EXPECT_EQ(run.End, 10);
  EXPECT_EQ(StepsUntilCharaEnd(run, 200), 61);
  // The value is left past the end, not clamped to it.
  EXPECT_GT(run.Current, 10.0);
}

TEST_F(EffectRunTest, PlayModesAndLoop) {
  // A rotation from 30 to 90 degrees in time 1 (6 frames, 10 degrees a frame).
  struct Case {
    int mode, loop;
    double firstValue;   // current after the first step
    int endsAt;          // step on which the run ends; 0 = within 100 steps it never does
  } cases[] = {
      {0, 0, 40.0, 7},    // 30 -> 90, past 90 on the 7th step
      {1, 0, 80.0, 7},    // reversed template: 90 -> 30
      {2, 0, 40.0, 14},   // forward pass, then the reversed pass, then the end
      {0, 1, 40.0, 0},
      {1, 1, 80.0, 0},
      {2, 1, 40.0, 0},
  };
  Chara(7, 1, 30, 90);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " loop " << c.loop);
    EffectRun run;
    StartCharaEffectRun(run, 1, c.mode, c.loop);
    // Mode 2 also starts on the forward template; it turns to the reversed one later.
    EXPECT_EQ(run.Mirrored, c.mode == 1 ? 1 : 0);
    StepCharaEffectRun(run);
    EXPECT_NEAR(run.Current, c.firstValue, 1e-9);
    // One step was already spent on the first value, so a run that ends on step 7 has 6 left.
    EXPECT_EQ(StepsUntilCharaEnd(run, 100), c.endsAt == 0 ? 0 : c.endsAt - 1);
  }
}

TEST_F(EffectRunTest, ThereAndBackTurnsAtTheEndOfTheForwardPass) {
  Screen(9, 1, 0, 60);  // rotate 0 -> 60 in 6 frames
  EffectRun run;
  StartScreenEffectRun(run, 1, 2, 0);
  int steps = 0;
  // The bound of 50 keeps a run that fails to turn from hanging the test.
  while (run.Mirrored == 0 && steps < 50) {
    // The limits are read again for each step, because they swap places once the run turns.
    EXPECT_FALSE(StepScreenEffectRun(run, run.Param(1), run.Param(2), run.Speed));
    ++steps;
  }
  EXPECT_EQ(steps, 7);
  // The reversed pass reads the swapped record: from 60 down to 0.
  EXPECT_EQ(run.Param(1), 60);
  EXPECT_EQ(run.Param(2), 0);
  // The seventh step would have gone to 70. The turn puts the value on the new start instead.
  EXPECT_DOUBLE_EQ(run.Current, 60.0);
}

// With no distance to cover the speed is 0, so the value cannot pass the end in any mode.
TEST_F(EffectRunTest, EqualStartAndEndNeverEnd) {
  Chara(2, 5, 8, 8);
  for (int mode : {0, 1, 2}) {
    for (int loop : {0, 1}) {
      EffectRun run;
      StartCharaEffectRun(run, 1, mode, loop);
      EXPECT_EQ(run.Speed, 0.0);
      EXPECT_EQ(StepsUntilCharaEnd(run, 500), 0) << mode << " " << loop;
    }
  }
}

// A stored time of 0 is read as 1, which avoids dividing by zero: 60 over 6 steps is 10 a step,
// ending on the seventh.
TEST_F(EffectRunTest, TimeZeroCountsAsOneTenth) {
  Screen(4, 0, 0, 60, 4);
  EffectRun run;
  StartScreenEffectRun(run, 1, 0, 0);
  EXPECT_TRUE(std::isfinite(run.Speed));
  EXPECT_EQ(run.Time(), 1);
  EXPECT_EQ(StepsUntilScreenEnd(run, 0, 60, 100), 7);
}

// Entry 7 lies outside the two-entry table and is reported, while 0 stands for no effect. Both
// leave an idle run, and neither asks the program to close.
TEST_F(EffectRunTest, BadNumberIsReportedAndGivesAnIdleRun) {
  Screen(1, 10);
  ExpectReportLine("err V[7]");
  EffectRun run;
  StartScreenEffectRun(run, 7, 0, 0);
  EXPECT_EQ(run.Effect, 0);
  EXPECT_EQ(run.Type, 0);
  StartScreenEffectRun(run, 0, 0, 0);
  EXPECT_EQ(run.Effect, 0);
  EXPECT_EQ(ObservedCloseRequests(), 0);
}

}  // namespace
