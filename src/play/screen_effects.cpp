/*
 * Redraws the finished frame through the running full-screen effect: for types other than the
 * blink, BackBuffer is copied to a work surface and blitted back changed. RunScreenEffectHandler
 * draws from the values held in EffectRun first and then, unless the frame is frozen, advances
 * them for the next frame. The run's two counters and Current change their meaning with the type.
 * BackBuffer must be complete before the call, since whatever is drawn afterwards escapes the
 * effect.
 */
#include "play/screen_effects.h"

#include <algorithm>
#include <cmath>

#include "actors/sprite_cells.h"
#include "gfx/effect_blits.h"
#include "gfx/effect_colour.h"
#include "gfx/graphics.h"

namespace {

constexpr int kEmptyColour = 16;
constexpr int kWorkVideo = 67;
constexpr int kWorkSystem = 68;
constexpr double kSqrt2 = 1.4142135623730951;

int Trunc(double v) { return static_cast<int>(v); }

DDSURFACEDATA* WorkSurfaceFor(int type) {
  switch (type) {
    case 9:
    case 12:
    case 13:
      return &SurfaceTable[kWorkSystem];
    case 11:
      return EffectWorkSurface;
    default:
      return &SurfaceTable[kWorkVideo];
  }
}

void ClearBackBuffer() { DDFillRect(&BackBuffer, 0, 0, 640, 480, kEmptyColour); }

// This type skips the general clear, so the bared strip is filled here. An offset of 5 blanks
// columns 0 to 5, then the copy covers from column 5 on; the fill is a pixel too wide and must
// come first.
void DrawShakeH(double a, DDSURFACEDATA* work) {
  if (a > 0)
    DDFillRect(&BackBuffer, 0, 0, Trunc(a + 1), 480, kEmptyColour);
  else if (a < 0)
    DDFillRect(&BackBuffer, Trunc(a + 640), 0, Trunc(1 - a), 480, kEmptyColour);
  DDBltFast(&BackBuffer, Trunc(a), 0, 640, 480, work, 0, 0, DDBLT_OPAQUE);
}

// FirstCounter is the direction: 0 raises the offset, 1 lowers it. Clamping at each turn stops
// overshoot: amplitude 8 with step 3 runs 0, 3, 6, 8, 5, 2.
void StepShake(EffectRun& run) {
  int amplitude = run.Param(1);
  double c = ShakeStepPerFrame(amplitude, run.Param(2), run.Time());
  if (run.FirstCounter == 0) {
    run.ShakeOffset += c;
    if (run.ShakeOffset >= amplitude) {
      run.ShakeOffset = amplitude;
      run.FirstCounter = 1;
    }
  } else {
    run.ShakeOffset -= c;
    if (run.ShakeOffset <= -amplitude) {
      run.ShakeOffset = -amplitude;
      run.FirstCounter = 0;
    }
  }
}

// Current is the width at which the 640-pixel frame appears, so 1280 gives z = 2. From 1 up, a
// window around the hero is stretched over the screen and pushed back inside the frame: at z = 2 a
// hero at x 600 asks for 440 and gets 320. Below 1 the frame shrinks around the screen centre
// instead.
void DrawZoom(double current, int cx, int cy, DDSURFACEDATA* work) {
  double z = current * 0.0015625;
  if (z >= 1) {
    double w = 640 / z, h = 480 / z;
    int x = Trunc(cx - w * 0.5);
    if (x + Trunc(w) >= 640)
      x = Trunc(640 - w);
    else if (x < 0)
      x = 0;
    int y = Trunc(cy - h * 0.5);
    if (y + Trunc(h) >= 480)
      y = Trunc(480 - h);
    else if (y < 0)
      y = 0;
    DDBlt(&BackBuffer, 0, 0, 640, 480, work, x, y, Trunc(w), Trunc(h), DDBLT_KEYED);
    return;
  }
  ClearBackBuffer();
  if (z <= 0) return;  // nothing left to show
  DDBlt(&BackBuffer, Trunc((640 - 640 * z) * 0.5), Trunc((480 - 480 * z) * 0.5), Trunc(640 * z), Trunc(480 * z),
        work, 0, 0, 640, 480, DDBLT_KEYED);
}

// Distance to the farther edge: a centre at 100 of 640 gives 540, at 400 gives 400.
int HalfExtent(int centre, int screenHalf, int screen) { return centre >= screenHalf ? centre : screen - centre; }

}  // namespace

int ScreenEffectHandlerType(int type) { return type >= 0 && type < kScreenEffectTypes ? type : 0; }

int SplitStripSize(int extent, int count) {
  if (count < 1) count = 1;
  return (extent + count - 1) / count;
}

// One full shake travels four amplitudes, and time counts units of six frames. Amplitude 8, count
// 3 and time 16 give 96 pixels over 96 frames, 1 per frame.
double ShakeStepPerFrame(int amplitude, int count, int time) {
  if (time < 1) time = 1;
  return static_cast<double>(static_cast<long long>(amplitude) * count * 4) / (time * 6.0);
}

bool RunScreenEffectHandler(int rawType, EffectRun& run, int frozen, const ScreenEffectFrame& frame) {
  const int type = ScreenEffectHandlerType(rawType);
  if (type == 0) {
    DDSetVirtualBackBuffer(0);
    return false;
  }
  const int cx = frame.heroCentreX, cy = frame.heroCentreY;
  DDSURFACEDATA* work = WorkSurfaceFor(type);
  const bool copies = type != 8;
  // The lens: the square it reads around its centre starts transparent.
  int lensX = 0, lensY = 0, lensRadius = 0;
  if (type == 12) {
    lensX = cx + run.Param(3);
    lensY = cy + run.Param(4);
    int f = HalfExtent(lensX, 320, 640), g = HalfExtent(lensY, 240, 480);
    // The factor of root 2 takes the radius to the far corner; a centre at 320, 240 gives 452. The
    // fill below must precede the copy, or it would wipe the frame out of the work surface.
    lensRadius = Trunc(kSqrt2 * std::max(f, g));
    int side = ScreenBpp == 16 ? 4 * lensRadius : 2 * lensRadius;
    DDFillRect(work, 0, 0, side, side, 0);
  }
  if (copies) {
    DDBltFast(work, 0, 0, 640, 480, &BackBuffer, 0, 0, DDBLT_OPAQUE);
    if (type != 2 && type != 11) ClearBackBuffer();
    DDSetAlphaOp(D3DTOP_DISABLE);
  }
  switch (type) {
    case 1:
      DDBltFast(&BackBuffer, run.FirstCounter, run.SecondCounter, 640, 480, work, 0, 0, DDBLT_OPAQUE);
      break;
    case 2:
      DrawShakeH(run.ShakeOffset, work);
      break;
    case 3:
      DDBltFast(&BackBuffer, 0, Trunc(run.ShakeOffset), 640, 480, work, 0, 0, DDBLT_OPAQUE);
      break;
    case 4:
    case 5: {
      int columns = type == 5 ? 1 : 0;
      int strip = SplitStripSize(columns ? 640 : 480, run.Param(3));
      DDSplitBlt(&BackBuffer, 0, 0, 640, 480, strip, Trunc(run.Current), work, 0, 0, 0, columns);
      break;
    }
    case 6:
    case 7:
      DDWaveBlt(&BackBuffer, 0, 0, 640, 480, run.Param(3), run.Current, run.FirstCounter, std::max(1, run.Param(4)),
                work, 0, 0, 0, type == 7 ? 1 : 0);
      break;
    case 8:
      if (run.SecondCounter == 0 && frame.drawBackgrounds) frame.drawBackgrounds(frame.context);
      // The flip happens even when frozen, but the counter does not grow then. With an interval of
      // 3 and a counter starting at 0, the first phase lasts four frames and later ones three,
      // because the reset is followed by an increment in the same frame.
      if (run.FirstCounter >= run.Param(1)) {
        run.FirstCounter = 0;
        run.SecondCounter = run.SecondCounter ? 0 : 1;
      }
      break;
    case 9:
      DDRotateBlt(&BackBuffer, 320, 240, 640, 480, 320, 240, Trunc(run.Current), work, 0, 0, 0);
      break;
    case 10:
      DDCircleBlt(&BackBuffer, cx, cy, HalfExtent(cx, 320, 640), HalfExtent(cy, 240, 480), Trunc(run.Current),
                  run.Param(3), work, cx, cy, 0);
      break;
    case 11:
      DrawZoom(run.Current, cx, cy, work);
      break;
    case 12:
      DDLensBlt(&BackBuffer, lensX, lensY, lensRadius, Trunc(run.Current), work, lensX, lensY, 0, 0);
      break;
    case 13:
      DDMosaicBlt(&BackBuffer, 0, 0, 640, 480, Trunc(run.Current), work, 0, 0, 0);
      break;
    default:
      break;
  }
  if (copies) DDResetAlphaOp();
  if (frozen) return false;
  switch (type) {
    case 1: {
      double t = run.Time();
      // Dividing by a double keeps the fraction: from 0 to 320 over time 4, Current 1 gives 80.
      run.FirstCounter = Trunc((run.Param(3) - run.Param(1)) / t * run.Current + run.Param(1));
      run.SecondCounter = Trunc((run.Param(4) - run.Param(2)) / t * run.Current + run.Param(2));
      break;
    }
    case 2:
    case 3:
      StepShake(run);
      break;
    case 6:
    case 7:
      if (++run.FirstCounter >= 360) run.FirstCounter = 0;
      break;
    case 8:
      ++run.FirstCounter;
      break;
    default:
      break;
  }
  // These types use their first two parameters for other things, so Current runs from 0 to the
  // run's time; the rest sweep it from Param(1) to Param(2).
  if (type == 1 || type == 2 || type == 3 || type == 8) return StepScreenEffectRun(run, 0, run.Time(), run.Speed);
  return StepScreenEffectRun(run, run.Param(1), run.Param(2), run.Speed);
}
