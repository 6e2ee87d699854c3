// Least form of the shell's frame pacing, used until the frame driver brings its own
// (a strong definition there replaces this one).
#include "gfx/frame_pacing.h"

#include "platform/clock.h"

__attribute__((weak)) bool IsFrameDueInSecond(int frameRate, int, DDSURFACEDATA*) {
  static DWORD secondStart = 0;
  static int frame = 0;
  if (frameRate <= 0) return true;
  DWORD now = timeGetTime();
  if (frame == 0 && secondStart == 0) secondStart = now;
  if (now - secondStart >= 1000) {
    secondStart = now;
    frame = 0;
  }
  if (now - secondStart < static_cast<DWORD>(frame * 1000 / frameRate)) return false;
  if (++frame >= frameRate) {
    frame = 0;
    secondStart += 1000;
  }
  return true;
}
