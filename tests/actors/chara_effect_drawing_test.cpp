#include <gtest/gtest.h>

#include "actors/chara_drawing.h"
#include "support/draw_fixture.h"
#include "records/database.h"
#include "records/effect_templates.h"

namespace {

using namespace drawtest;

// A 64 x 64 sheet (sheet 0 of the characters): cell (0, 0) green with a keyed 8-pixel border.
class CharaEffectTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    saved_ = ProjectDatabase;
    ProjectDatabase.SetDefaults();
    MakeTableSurface(4, 64, 64, 0);
    DDFillRect(&SurfaceTable[4], 8, 8, 16, 16, kGreen);
    source_.facingSurface = source_.facingCopy = source_.otherSurface = source_.otherCopy = &SurfaceTable[4];
    source_.stretchSource = source_.otherStretchSource = &SurfaceTable[4];
    picture_ = CharaPicture{200, 100, 32, 32, 32, 32, 1};
  }
  void TearDown() override {
    ProjectDatabase = saved_;
    Rebuild();
    DrawTest::TearDown();
  }
  static void Rebuild() {
    CopyMirroredEffects(ProjectDatabase);
    BuildCharaEffectTemplates(CharaEffectTemplates, CharaEffectTemplatesMirrored);
  }
  EffectRun Start(int kind, int time, int p1, int p2, int p3 = 0, int p4 = 0) {
    ProjectDatabase.CharaEffect.resize(2);
    CharaEffectRecord& r = ProjectDatabase.CharaEffect[1];
    r.type = kind;
    r.params[0] = time, r.params[1] = p1, r.params[2] = p2, r.params[3] = p3, r.params[4] = p4;
    Rebuild();
    EffectRun run;
    StartCharaEffectRun(run, 1, 0, 0);
    return run;
  }
  // Draws one frame over a red screen; whether the green of the cell shows anywhere.
  bool DrawShows(EffectRun& run, int paused, int& ended) {
    DDFillRect(&BackBuffer, 0, 0, 640, 480, kRed);
    ended = RunCharaEffectHandler(run.Type, picture_, run, &BackBuffer, source_, paused, 1);
    auto f = Frame();
    for (int y = 60; y < 180; ++y)
      for (int x = 160; x < 280; ++x)
        if (At(f, x, y) == kRgbGreen) return true;
    return false;
  }
  ProjectDatabaseTables saved_;
  SpriteSource source_;
  CharaPicture picture_;
};

TEST_P(CharaEffectTest, PlainDrawsTheCellAndNeverEnds) {
  EffectRun run;  // no effect: entry 0, draw kind 0
  int ended = 0;
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(DrawShows(run, 0, ended));
    EXPECT_EQ(ended, 0);
  }
  auto f = Frame();
  EXPECT_EQ(At(f, 208, 108), kRgbGreen);
  EXPECT_EQ(At(f, 207, 108), kRgbRed);  // the keyed border stays transparent
}

TEST_P(CharaEffectTest, BlinkStartsHiddenAndTranslucencyStartsVisible) {
  struct Case {
    int kind;
    const char* shown;  // per frame: 'o' the cell shows, '-' it does not
  } cases[] = {{6, "----ooo---ooo"}, {14, "oooo---ooo---"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EffectRun run = Start(c.kind, 10, 3, 0);
    std::string seen;
    int ended = 0;
    for (size_t i = 0; c.shown[i]; ++i) seen += DrawShows(run, 0, ended) ? 'o' : '-';
    // The translucent cell is half mixed with the red: look for any non-red pixel instead.
    if (c.kind == 14) {
      run = Start(c.kind, 10, 3, 0);
      seen.clear();
      for (size_t i = 0; c.shown[i]; ++i) {
        DDFillRect(&BackBuffer, 0, 0, 640, 480, kRed);
        RunCharaEffectHandler(run.Type, picture_, run, &BackBuffer, source_, 0, 1);
        seen += At(Frame(), 216, 116) != kRgbRed ? 'o' : '-';
      }
    }
    EXPECT_EQ(seen, c.shown);
  }
}

TEST_P(CharaEffectTest, PausedFramesDrawWithoutAdvancing) {
  for (int kind = 1; kind < kCharaEffectKinds; ++kind) {
    SCOPED_TRACE(kind);
    EffectRun run = Start(kind, 10, 2, 8, 3, 4);
    int ended = 0;
    DrawShows(run, 0, ended);
    const EffectRun before = run;
    for (int i = 0; i < 5; ++i) {
      DDFillRect(&BackBuffer, 0, 0, 640, 480, kRed);
      EXPECT_EQ(RunCharaEffectHandler(run.Type, picture_, run, &BackBuffer, source_, 1, 1), 0);
    }
    EXPECT_EQ(run.Current, before.Current);
    if (kind != 6 && kind != 14) {
      EXPECT_EQ(run.PhaseCounter, before.PhaseCounter);
    }
  }
}

TEST_P(CharaEffectTest, EveryKindEndsAfterItsTime) {
  for (int kind = 1; kind < kCharaEffectKinds; ++kind) {
    SCOPED_TRACE(kind);
    EffectRun run = Start(kind, 1, 1, 4, 2, 3);  // time 1: about six frames
    int ended = 0, frames = 0;
    while (!ended && frames < 100) {
      DrawShows(run, 0, ended);
      ++frames;
    }
    EXPECT_LE(frames, 8);
    EXPECT_EQ(ended, 1);
  }
}

TEST_P(CharaEffectTest, EnlargeGrowsByTheSameAmountAtAnyScale) {
  // Width 48 (16 more than the 32 of the picture): 8 pixels on each side.
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    picture_ = CharaPicture{200, 100, 32 * scale, 32 * scale, 32, 32, scale};
    EffectRun run = Start(11, 10, 48, 48);
    DDFillRect(&BackBuffer, 0, 0, 640, 480, kRed);
    RunCharaEffectHandler(run.Type, picture_, run, &BackBuffer, source_, 1, 1);
    auto f = Frame();
    int left = 640, right = -1;
    for (int x = 150; x < 300; ++x)
      for (int y = 80; y < 200; ++y)
        if (At(f, x, y) == kRgbGreen) left = std::min(left, x), right = std::max(right, x);
    // The green square is the middle half of the cell: it grows with the drawn width.
    const int drawn = 32 * scale + 16;
    EXPECT_NEAR(right - left + 1, drawn / 2, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, CharaEffectTest, testing::Bool(), BackEndName);

}  // namespace
