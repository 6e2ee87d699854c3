#include "runtime/frame_timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

namespace {

// A clock the test moves by hand.
class FakeClock : public ::testing::Test {
 protected:
  void SetUp() override {
    now = 100000;
    SetClockOverride([this] { return now; });
    ResetFrameTiming();
  }
  void TearDown() override {
    SetClockOverride(nullptr);
    ResetFrameTiming();
  }
  DWORD now = 0;
};

using FrameDue = FakeClock;
using FrameDueInSecond = FakeClock;
using FpsAndWorkTime = FakeClock;
using PeriodicCounter = FakeClock;

TEST_F(FrameDue, SpacesFramesByWholeMillisecondsOfTheRate) {
  struct Case {
    DWORD fps, gap;
  };
  for (Case c : {Case{60, 16}, Case{30, 33}, Case{144, 6}, Case{1000, 1}}) {
    ResetFrameTiming();
    EXPECT_TRUE(IsFrameDue(c.fps)) << c.fps;  // the first call is due at once
    DWORD start = now;
    now = start + c.gap - 1;
    EXPECT_FALSE(IsFrameDue(c.fps)) << c.fps;
    now = start + c.gap;
    EXPECT_TRUE(IsFrameDue(c.fps)) << c.fps;
    // A late frame moves the deadline from when it came, not from the missed one.
    now = start + c.gap + 50;
    EXPECT_TRUE(IsFrameDue(c.fps));
    now += c.gap - 1;
    EXPECT_FALSE(IsFrameDue(c.fps));
  }
}

TEST_F(FrameDue, RateZeroNeverWaits) {
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsFrameDue(0));
}

TEST_F(FrameDue, ClockWrapDoesNotStopFrames) {
  now = 0xFFFFFFF8u;
  EXPECT_TRUE(IsFrameDue(60));
  now += 10;  // wrapped past zero, 10 ms later
  EXPECT_FALSE(IsFrameDue(60));
  now += 6;
  EXPECT_TRUE(IsFrameDue(60));
}

TEST_F(FrameDueInSecond, LetsSixtyFramesThroughEachSecondThenRestarts) {
  // Poll every millisecond for just over one second and note when frames were due.
  std::vector<DWORD> due;
  DWORD start = now;
  for (DWORD t = 0; t <= 1017; ++t) {
    now = start + t;
    if (IsFrameDueInSecond(60, false)) due.push_back(t);
  }
  ASSERT_GE(due.size(), 61u);
  // Frame n is due at the first millisecond at or after n * 16.67 (never earlier, at most 1 ms late).
  for (int n = 0; n < 60; ++n) {
    EXPECT_GE(due[n] * 60, static_cast<DWORD>(n * 1000)) << n;
    EXPECT_LE(due[n] * 60, static_cast<DWORD>(n * 1000 + 60)) << n;
  }
  EXPECT_EQ(due[59], 984u);
  // After the 60th frame the second restarts at 984: its frame 0 is due at the next poll,
  // frame 1 at 984 + 16.67.
  EXPECT_EQ(due[60], 985u);
  EXPECT_EQ(due[61], 1001u);
  EXPECT_TRUE(IsFrameDueInSecond(0, false));
}

TEST_F(FpsAndWorkTime, FpsIsZeroInTheFirstSecondThenTheCountOfTheLastWindow) {
  EXPECT_EQ(MeasureFps(1), 0u);  // starts the window and counts this frame
  for (int i = 0; i < 58; ++i) {
    now += 16;
    EXPECT_EQ(MeasureFps(1), 0u);
  }
  now += 1000;  // the window closes on this frame, which is not counted
  EXPECT_EQ(MeasureFps(1), 59u);
  EXPECT_EQ(MeasureFps(0), 59u);
  now += 10;
  EXPECT_EQ(MeasureFps(1), 59u);  // counts 1 in the new window
  now += 1000;
  EXPECT_EQ(MeasureFps(1), 1u);
}

TEST_F(FpsAndWorkTime, WorkTimeIsMeasuredFromTheFrameStart) {
  EXPECT_EQ(StampFrameStart(), now);
  now += 7;
  EXPECT_EQ(FrameWorkTime(1), 7u);
  now += 5;
  EXPECT_EQ(FrameWorkTime(0), 7u);  // only the stored value
  EXPECT_EQ(FrameWorkTime(1), 12u);
}

TEST_F(PeriodicCounter, TrueOnEveryNthCallAfterAReset) {
  EXPECT_FALSE(TickEveryN(0, 6));
  EXPECT_TRUE(TickEveryN(2, 6));  // mode 2 asks whether the count is 0
  std::vector<int> hits;
  for (int call = 1; call <= 18; ++call)
    if (TickEveryN(1, 6)) hits.push_back(call);
  EXPECT_EQ(hits, (std::vector<int>{6, 12, 18}));
  TickEveryN(1, 6);
  EXPECT_FALSE(TickEveryN(2, 6));
  TickEveryN(0, 6);
  EXPECT_TRUE(TickEveryN(2, 6));
}

}  // namespace
