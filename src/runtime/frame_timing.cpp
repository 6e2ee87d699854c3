/*
 * Measures and paces frames with the millisecond clock, keeping its whole state in g_timing.
 * StampFrameStart has to come before a measuring FrameWorkTime; that result and the last rate from
 * MeasureFps are what IsFrameDueInSecond feeds into the averages. IsFrameDue paces by a single
 * next deadline, IsFrameDueInSecond by a frame's place within a second.
 */
#include "runtime/frame_timing.h"

#include "platform/clock.h"

namespace {

// The average is renewed only at each sixteenth value and is 0 until then; the shift by 4 divides
// by 16.
struct Ring16 {
  DWORD values[16] = {};
  int index = 0;
  DWORD average = 0;
  void Push(DWORD v) {
    values[index++] = v;
    if (index >= 16) {
      index = 0;
      DWORD sum = 0;
      for (DWORD x : values) sum += x;
      average = sum >> 4;
    }
  }
};

struct TimingState {
  DWORD frameStart = 0;
  DWORD workTime = 0;
  bool fpsStarted = false;
  DWORD fpsWindowStart = 0;
  DWORD fpsCounter = 0;
  DWORD lastFps = 0;
  bool deadlineStarted = false;
  DWORD nextDeadline = 0;
  bool secondStarted = false;
  DWORD secondStart = 0;
  DWORD frameInSecond = 0;
  Ring16 workRing, fpsRing;
  bool statisticsReady = true;
  int periodicCounter = 0;
};

// Used only by the thread that runs frames at the time; the starter of a nested frame loop waits
// for it, so no lock is needed.
TimingState g_timing;

}  // namespace

DWORD StampFrameStart() {
  g_timing.frameStart = timeGetTime();
  return g_timing.frameStart;
}

DWORD FrameWorkTime(int measure) {
  // Unsigned subtraction keeps the result right when the clock wraps between the two readings.
  if (measure) g_timing.workTime = timeGetTime() - g_timing.frameStart;
  return g_timing.workTime;
}

DWORD MeasureFps(int count) {
  DWORD now = timeGetTime();
  if (!g_timing.fpsStarted) {
    g_timing.fpsStarted = true;
    g_timing.fpsWindowStart = now;
  }
  if (!count) return g_timing.lastFps;
  if (now - g_timing.fpsWindowStart >= 1000) {
    g_timing.lastFps = g_timing.fpsCounter;
    g_timing.fpsWindowStart = now;
    g_timing.fpsCounter = 0;
    return g_timing.lastFps;
  }
  ++g_timing.fpsCounter;
  return g_timing.lastFps;
}

bool IsFrameDue(DWORD fps) {
  if (fps == 0) return true;
  DWORD now = timeGetTime();
  if (!g_timing.deadlineStarted) {
    g_timing.deadlineStarted = true;
    g_timing.nextDeadline = now;
  }
  // Compared as a signed difference so that the 49-day wrap of the clock changes nothing.
  if (static_cast<int32_t>(now - g_timing.nextDeadline) < 0) return false;
  // Set from now rather than from the missed deadline, so a late frame causes no burst afterwards.
  // At 60 the step is 16 ms, as the division drops the fraction.
  g_timing.nextDeadline = now + 1000 / fps;
  return true;
}

bool IsFrameDueInSecond(int frameRate, bool statistics) {
  if (frameRate <= 0) return true;
  DWORD fps = static_cast<DWORD>(frameRate);
  DWORD now = timeGetTime();
  if (!g_timing.secondStarted) {
    g_timing.secondStarted = true;
    g_timing.secondStart = now;
    g_timing.frameInSecond = 0;
  }
  // Waiting callers may ask many times per frame; the flag lets one sample through until the next
  // frame is due.
  if (statistics && g_timing.statisticsReady) {
    g_timing.statisticsReady = false;
    g_timing.workRing.Push(g_timing.workTime);
    g_timing.fpsRing.Push(g_timing.lastFps);
  }
  // The fraction is kept so that rounding does not add up: at 60, frame 30 is due at 500 ms, not
  // at 480.
  double dueAt = g_timing.frameInSecond * (1000.0 / fps);
  if (dueAt > static_cast<double>(now - g_timing.secondStart)) return false;
  if (++g_timing.frameInSecond >= fps) {
    g_timing.secondStart = now;
    g_timing.frameInSecond = 0;
  }
  if (statistics) g_timing.statisticsReady = true;
  return true;
}

SecondStatistics FrameSecondStatistics() {
  return {g_timing.fpsRing.average, g_timing.workRing.average, g_timing.secondStart, g_timing.frameInSecond};
}

// Mode 0 restarts the count, mode 2 asks without counting, and other modes count: with n = 3, each
// third call returns true.
bool TickEveryN(int mode, int n) {
  if (mode == 0) {
    g_timing.periodicCounter = 0;
    return false;
  }
  if (mode == 2) return g_timing.periodicCounter == 0;
  if (++g_timing.periodicCounter >= n) {
    g_timing.periodicCounter = 0;
    return true;
  }
  return false;
}

// Clears the started flags too, so each timer takes its start from its next call.
void ResetFrameTiming() { g_timing = TimingState{}; }
