/*
 * Writes the display facts to the report log, starting with mode and colour depth. The software
 * back end then adds memory and refresh rate and stops there, while OpenGL goes on to version,
 * texture memory and one block per device.
 */
#include "runtime/display_report.h"

#include "runtime/report_log.h"

void WriteDisplayReportOf(const DisplayReportFacts& f, int) {
  WriteReport("Mode : %s", f.windowed ? "Window" : "Fullscreen");
  WriteReport("Bpp : %d", f.bpp);
  if (!f.openGl) {
    // Zero is a real amount and is written; only a negative value counts as unknown.
    if (f.vramTotalMB >= 0 && f.vramFreeMB >= 0) {
      WriteReport("VRAM Total : %.3fMB", f.vramTotalMB);
      WriteReport("VRAM Free : %.3fMB", f.vramFreeMB);
    }
    if (f.refreshRate) WriteReport("RR : %u", f.refreshRate);
    return;
  }
  // The precision cuts a text of any length to 99 bytes.
  if (!f.apiVersion.empty()) WriteReport("%.99s", f.apiVersion.c_str());
  if (f.textureMemoryMB >= 0) WriteReport("TextureMem : %dMB", static_cast<int>(f.textureMemoryMB));
  for (size_t i = 0; i < f.devices.size(); ++i) {
    const DisplayReportFacts::Device& d = f.devices[i];
    WriteReport("---デバイス%d", static_cast<int>(i));
    if (!d.chip.empty()) WriteReport("Destination : %.99s", d.chip.c_str());
    if (d.memoryMB >= 0) WriteReport("VRAM : %.1f MB", d.memoryMB);
    if (!d.driverName.empty())
      WriteReport("Driver : %.99s %1d.%02d.%04d.%04d", d.driverName.c_str(), d.driverVersion[0], d.driverVersion[1],
                  d.driverVersion[2], d.driverVersion[3]);
    if (!d.interfaceVersion.empty()) WriteReport("DDI : %.99s", d.interfaceVersion.c_str());
    if (d.maxTextureWidth > 0) WriteReport("TextureMaxSize : (%d,%d)", d.maxTextureWidth, d.maxTextureHeight);
    if (d.maxBlendStages > 0) WriteReport("TextureMaxBlend : (%d,%d)", d.maxBlendStages, d.maxSimultaneousTextures);
    // Tested apart from the yes/no choice, because -1 would otherwise count as true and be written
    // as a yes.
    if (d.accelerated >= 0) {
      // The 2D layer draws through the same device, so both answers are the device's.
      WriteReport("DirectDraw : %s", d.accelerated ? "○" : "×");
      WriteReport("Direct3D : %s", d.accelerated ? "○" : "×");
    }
  }
}
