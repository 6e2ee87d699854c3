/*
 * Logs mode, depth and, only while lpDTCon is null, refresh rate, whatever detail is passed.
 */
#include "app/least_forms/display_report.h"

#include "gfx/dd_device.h"
#include "runtime/report_log.h"

void WriteDisplayReport(int) {
  WriteReport("Mode : %s", DDWindowed ? "Window" : "Fullscreen");
  WriteReport("Bpp : %d", ScreenBpp);
  if (!lpDTCon) WriteReport("RR : %u", static_cast<unsigned>(DDRefreshRate));
}
