/*
 * Runs screen effects over a painted frame and checks both the pixels they leave and the counters
 * they advance. Start writes an effect record, rebuilds the templates from it and begins a run;
 * each Step then repaints the frame and performs one frame of the effect, and the tests read
 * single pixels back. The fixture's tests run once for each back end. They share the global
 * ProjectDatabase, which is saved before and restored after each test together with its templates.
 * The last test is plain arithmetic and draws nothing.
 */
#include "play/screen_effects.h"

#include <gtest/gtest.h>

#include "support/draw_fixture.h"
#include "records/database.h"
#include "records/effect_templates.h"

namespace {

using namespace drawtest;

// The frame before the effect: red, with a green 40 x 40 square at (100, 100).
void PaintFrame() {
  DDFillRect(&BackBuffer, 0, 0, 640, 480, kRed);
  DDFillRect(&BackBuffer, 100, 100, 40, 40, kGreen);
}

class ScreenEffectTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    saved_ = ProjectDatabase;
    ProjectDatabase.SetDefaults();
  }
  void TearDown() override {
    ProjectDatabase = saved_;
    // The templates still come from the test's record at this point, so they are rebuilt from the
    // restored tables.
    Rebuild();
    DrawTest::TearDown();
  }
  static void Rebuild() {
    CopyMirroredEffects(ProjectDatabase);
    BuildScreenEffectTemplates(ScreenEffectTemplates, ScreenEffectTemplatesMirrored);
  }
  // Entry 1 of ScrEffect, started forward without loop.
  EffectRun Start(int type, int time, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0) {
    // The run is started from entry 1, so the table needs two entries; entry 0 is not used.
    ProjectDatabase.ScrEffect.resize(2);
    ScrEffectRecord& r = ProjectDatabase.ScrEffect[1];
    r.type = type;
    // The first parameter is the duration, where 1 stands for 6 frames and 10 for 60. What the
    // other four mean depends on the type.
    r.params[0] = time, r.params[1] = p1, r.params[2] = p2, r.params[3] = p3, r.params[4] = p4;
    Rebuild();
    EffectRun run;
    StartScreenEffectRun(run, 1, 0, 0);
    return run;
  }
  // Returns true once the effect has ended. The frame is painted anew each time because the effect
  // changes the back buffer, and a second step would otherwise work on the first one's result.
  bool Step(EffectRun& run, int frozen = 0) {
    PaintFrame();
    return RunScreenEffectHandler(run.Type, run, frozen, frame_);
  }
  ScreenEffectFrame frame_;
  ProjectDatabaseTables saved_;
};

TEST_P(ScreenEffectTest, MoveShowsTheStartPointFirstThenFollowsTheLine) {
  EffectRun run = Start(1, 1, 10, 20, 70, 50);  // (10, 20) to (70, 50) in 6 frames
  Step(run);
  auto f = Frame();
  // The square's corner at (100, 100) appears shifted by the start point (10, 20).
  EXPECT_EQ(At(f, 110, 120), kRgbGreen);
  EXPECT_EQ(At(f, 109, 119), kRgbRed);
  EXPECT_EQ(At(f, 5, 100), kRgbGrey);   // uncovered by the moved frame
  EXPECT_EQ(At(f, 100, 10), kRgbGrey);
  // Each frame shows the offsets computed in the frame before it.
  EXPECT_EQ(run.FirstCounter, 10);
  EXPECT_EQ(run.SecondCounter, 20);
  Step(run);
  EXPECT_EQ(run.FirstCounter, 20);  // 60 / 1 x 1/6 + 10
  // The vertical way is 30 pixels, so 30 x 1/6 + 20 = 25.
  EXPECT_EQ(run.SecondCounter, 25);
  Step(run);
  f = Frame();
  EXPECT_EQ(At(f, 120, 125), kRgbGreen);
  EXPECT_EQ(At(f, 119, 125), kRgbRed);
}

TEST_P(ScreenEffectTest, HorizontalShakeMovesEightySixtiethsOfAPixelAFrame) {
  EffectRun run = Start(2, 10, 10, 2);
  // One full swing with amplitude 10 goes 0, 10, -10, 0, which is 40 pixels. Two swings make 80
  // pixels, spread over the 60 frames of time 10.
  EXPECT_DOUBLE_EQ(ShakeStepPerFrame(10, 2, 10), 80.0 / 60.0);
  for (int i = 0; i < 4; ++i) Step(run);
  EXPECT_NEAR(run.ShakeOffset, 4 * 80.0 / 60.0, 1e-9);
  Step(run);  // drawn at the offset of four steps: 5 pixels; the strip left of it is cleared
  auto f = Frame();
  EXPECT_EQ(At(f, 4, 200), kRgbGrey);
  EXPECT_EQ(At(f, 5, 200), kRgbRed);
  EXPECT_EQ(At(f, 105, 105), kRgbGreen);
  EXPECT_EQ(At(f, 104, 105), kRgbRed);
  // The offset turns at the amplitude and swings to the other side.
  double lowest = 0, highest = 0;
  // 40 steps of 4/3 pixel cover about 53 pixels, more than a full swing, so both turning points
  // are passed.
  for (int i = 0; i < 40; ++i) {
    Step(run);
    lowest = std::min(lowest, run.ShakeOffset);
    highest = std::max(highest, run.ShakeOffset);
  }
  // Steps of 4/3 do not land on 10 by themselves: the eighth would reach 10.67. The exact match
  // shows that the offset is held at the amplitude.
  EXPECT_EQ(highest, 10.0);
  EXPECT_EQ(lowest, -10.0);
}

TEST_P(ScreenEffectTest, VerticalShakeClearsAndShiftsDown) {
  EffectRun run = Start(3, 10, 10, 2);
  for (int i = 0; i < 4; ++i) Step(run);
  Step(run);
  auto f = Frame();
  EXPECT_EQ(At(f, 300, 4), kRgbGrey);
  // The offset of 5.33 is drawn as 5 whole rows, as with the horizontal shake.
  EXPECT_EQ(At(f, 300, 5), kRgbRed);
  EXPECT_EQ(At(f, 105, 105), kRgbGreen);
  EXPECT_EQ(At(f, 105, 104), kRgbRed);
}

TEST_P(ScreenEffectTest, ZoomAtOneLeavesTheFrameAndBelowOneShrinksItAboutTheCentre) {
  EffectRun run = Start(11, 10, 640, 640);
  // A frozen step draws the starting size without advancing, so the pixels can be checked at an
  // exact zoom.
  Step(run, 1);
  auto f = Frame();
  EXPECT_EQ(At(f, 100, 100), kRgbGreen);
  EXPECT_EQ(At(f, 99, 100), kRgbRed);
  // 320 of 640 is half size, so the picture is 320 x 240 and centred: columns 160 to 479 and rows
  // 120 to 359.
  run = Start(11, 10, 320, 320);
  Step(run, 1);
  f = Frame();
  EXPECT_EQ(At(f, 159, 200), kRgbGrey);
  EXPECT_EQ(At(f, 160, 120), kRgbRed);
  EXPECT_EQ(At(f, 479, 359), kRgbRed);
  EXPECT_EQ(At(f, 480, 360), kRgbGrey);
  EXPECT_EQ(At(f, 160 + 50, 120 + 50), kRgbGreen);  // (100, 100) halved
}

TEST_P(ScreenEffectTest, ZoomInKeepsTheViewInsideTheFrame) {
  // Width 1280: the 320 x 240 area around the hero fills the screen; near the left edge the area
  // starts at 0 rather than outside the frame.
  EffectRun run = Start(11, 10, 1280, 1280);
  // Centred on x 120, an area 320 wide would start at -40 and is moved to 0. Vertically 120 - 120
  // is already 0. At double size, frame pixel 100 then begins at screen pixel 200.
  frame_.heroCentreX = 120, frame_.heroCentreY = 120;
  Step(run, 1);
  auto f = Frame();
  EXPECT_EQ(At(f, 199, 199), kRgbRed);   // frame pixel (99, 99)
  EXPECT_EQ(At(f, 201, 201), kRgbGreen); // frame pixel (100, 100)
}

TEST_P(ScreenEffectTest, BlinkStartsHiddenAndFlipsOnItsInterval) {
  struct Case {
    int interval;
    const char* shown;  // per frame: '-' hidden (backgrounds painted over), 'o' the frame as drawn
  } cases[] = {{0, "-o-o-o"}, {2, "---oo--oo--o"}};
  // Interval 0 flips on every frame. With interval 2 the first hidden stretch lasts three frames
  // and the later stretches two.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    EffectRun run = Start(8, 10, c.interval);
    // Blue appears nowhere in the painted frame, so a blue pixel inside the green square means
    // that the frame was hidden.
    frame_.drawBackgrounds = [](void*) { DDFillRect(&BackBuffer, 0, 0, 640, 480, kBlue); };
    std::string seen;
    for (size_t i = 0; c.shown[i]; ++i) {
      Step(run);
      seen += At(Frame(), 120, 120) == kRgbBlue ? '-' : 'o';
    }
    EXPECT_EQ(seen, c.shown);
  }
}

TEST_P(ScreenEffectTest, FrozenFramesDrawButAdvanceNothing) {
  for (int type : {1, 2, 3, 4, 6, 9, 10, 11, 12, 13}) {
    SCOPED_TRACE(type);
    EffectRun run = Start(type, 10, 2, 9, 3, 4);
    // A few running steps come first, so that the frozen steps are tested in the middle of an
    // effect.
    for (int i = 0; i < 3; ++i) Step(run);
    EffectRun before = run;
    // A frozen step also never reports the end of the effect.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Step(run, 1));
    EXPECT_EQ(run.Current, before.Current);
    EXPECT_EQ(run.ShakeOffset, before.ShakeOffset);
    EXPECT_EQ(run.FirstCounter, before.FirstCounter);
    EXPECT_EQ(run.SecondCounter, before.SecondCounter);
  }
}

TEST_P(ScreenEffectTest, EveryTypeEndsAndUnknownTypesDrawNothing) {
  for (int type = 1; type < kScreenEffectTypes; ++type) {
    SCOPED_TRACE(type);
    EffectRun run = Start(type, 1, 1, 8, 2, 4);
    // The limit of 200 turns an effect that never ends into a failed check instead of an endless
    // loop; time 1 is only 6 frames.
    int steps = 0;
    while (!Step(run) && steps < 200) ++steps;
    EXPECT_LT(steps, 200);
  }
  // Numbers outside the known types map to handler 0, which leaves the painted frame as it was and
  // does not report an end.
  for (int type : {14, 99, -1}) {
    EXPECT_EQ(ScreenEffectHandlerType(type), 0);
    EffectRun run = Start(type, 10, 1, 2);
    PaintFrame();
    EXPECT_FALSE(RunScreenEffectHandler(type, run, 0, frame_));
    EXPECT_EQ(At(Frame(), 100, 100), kRgbGreen);
    EXPECT_EQ(At(Frame(), 0, 0), kRgbRed);
  }
}

TEST_P(ScreenEffectTest, SplitCountZeroAndTimeZeroAreSafe) {
  EffectRun run = Start(4, 0, 0, 30, 0);
  int steps = 0;
  while (!Step(run) && steps < 100) ++steps;
  // Time 0 runs like time 1: six steps return false and the seventh reports the end.
  EXPECT_EQ(steps, 6);
  run = Start(1, 0, 0, 0, 30, 30);
  Step(run);
  // The first step leaves the counter at the start of the line; the second brings it to one sixth
  // of the way.
  Step(run);
  EXPECT_EQ(run.FirstCounter, 5);  // time 0 counts as 1: 30 x 1/6
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ScreenEffectTest, testing::Bool(), BackEndName);

TEST(ScreenEffectArithmetic, SplitStripSizes) {
  struct Case {
    // The division rounds up, so 480 / 7 = 68.57 gives 69, while 640 / 16 stays exactly 40. A
    // count of 0 or less gives a single strip of the whole extent.
    int extent, count, strip;
  } cases[] = {{480, 7, 69}, {640, 7, 92}, {480, 1, 480}, {480, 0, 480}, {480, -3, 480}, {640, 16, 40}, {480, 480, 1}};
  for (const Case& c : cases) EXPECT_EQ(SplitStripSize(c.extent, c.count), c.strip) << c.extent << "/" << c.count;
  // Seven strips of 69 rows: six whole strips cover 414 rows.
  EXPECT_EQ(SplitStripSize(480, 7) * 6, 414);
}

}  // namespace
