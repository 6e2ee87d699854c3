// Clock services of the frame loops: frame pacing for both graphics back ends, the work time of
// a frame, frames per second and one shared counter for periodic actions. All times are
// milliseconds of timeGetTime (tests put a fake clock in place with SetClockOverride).
#pragma once
#include "platform/win_types.h"

// frame start := now; returns now.
DWORD StampFrameStart();
// measure 1: work time := now - frame start, returned; 0: the stored work time.
DWORD FrameWorkTime(int measure);
// count 1: counts this frame, or closes the one-second window and returns its count;
// 0: only returns the last count (0 until the first window closed).
DWORD MeasureFps(int count);
// Frame pacing before the frame: fps 0 is always due; otherwise due once the deadline is
// reached, and the next deadline is now + 1000 / fps (whole milliseconds). The first call is due.
bool IsFrameDue(DWORD fps);
// Frame pacing of the Direct3D present: frame n of the second is due at second start +
// n * 1000.0 / fps; the second restarts after its fps-th frame. Always due at fps 0. With
// statistics on, each due frame's work time and fps join the averages that the caller shows.
bool IsFrameDueInSecond(int frameRate, bool statistics);
struct SecondStatistics {
  DWORD averageFps = 0;       // of the last 16 shown frames
  DWORD averageWorkTime = 0;  // of the last 16 shown frames
  DWORD secondStart = 0;
  DWORD frameInSecond = 0;
};
SecondStatistics FrameSecondStatistics();
// One shared counter: mode 0 resets it (false); mode 2 asks whether it is 0; other modes count
// and are true (resetting it) when the count reaches n.
bool TickEveryN(int mode, int n);

// Forgets every timing state, as at program start (for tests).
void ResetFrameTiming();
