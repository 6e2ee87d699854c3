/*
 * Takes one snapshot of the frame timing figures and prints it on the back buffer as three text
 * lines.
 */
#include "gfx/frame_statistics.h"

#include "gfx/graphics.h"
#include "runtime/frame_timing.h"

void DrawFrameStatistics(DDSURFACEDATA* sheet) {
  SecondStatistics s = FrameSecondStatistics();
  DDBitmapTextF(&BackBuffer, 16, 8, 8, 16, sheet, "FPS-Ave %u(%u)\ndwTime_OneSec %u\nnFrameCt_OneSec %u", s.averageFps,
                s.averageWorkTime, s.secondStart, s.frameInSecond);
}
