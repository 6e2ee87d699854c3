/*
 * Gathers what is known of the display into one record and passes it to the report writer. A set
 * lpDTCon selects the OpenGL path, which describes the driver and its devices; otherwise only
 * system video memory and the refresh rate are added. A failed query leaves the fields it would
 * have filled at their defaults.
 */
#include "gfx/display_facts.h"

#include <cstdint>
#include <cstdio>

#include "gfx/dd_device.h"
#include "platform/display_info.h"
#include "platform/gl_driver_info.h"

namespace {
constexpr double kMB = 1048576.0;
}  // namespace

DisplayReportFacts GatherDisplayFacts() {
  DisplayReportFacts f;
  f.windowed = DDWindowed != 0;
  f.bpp = ScreenBpp;
  f.openGl = lpDTCon != nullptr;
  if (!f.openGl) {
    std::uint64_t total = 0, free = 0;
    if (QueryVideoMemory(&total, &free)) {
      f.vramTotalMB = static_cast<double>(total) / kMB;
      f.vramFreeMB = static_cast<double>(free) / kMB;
    }
    // A rate of zero or below is reported as 0; cast directly, a negative one would become a huge
    // unsigned number.
    f.refreshRate = DDRefreshRate > 0 ? static_cast<unsigned>(DDRefreshRate) : 0;
    return f;
  }
  GlDriverInfo gl;
  if (!QueryGlDriverInfo(&gl)) return f;
  f.apiVersion = "OpenGL " + gl.version;
  // A negative count leaves the field untouched. The integer division drops fractions, so 1536 KB
  // is stored as 1.
  if (gl.freeTextureKB >= 0) f.textureMemoryMB = gl.freeTextureKB / 1024;
  DisplayReportFacts::Device device;
  device.chip = gl.renderer;
  if (gl.totalMemoryKB >= 0) {
    device.memoryMB = static_cast<double>(gl.totalMemoryKB) / 1024.0;
  } else {
    std::uint64_t total = 0, free = 0;
    if (QueryVideoMemory(&total, &free)) device.memoryMB = static_cast<double>(total) / kMB;
  }
  device.driverName = gl.vendor;
  for (int i = 0; i < 4; ++i) device.driverVersion[i] = gl.driverVersion[i];
  char core[32];
  std::snprintf(core, sizeof core, "%d.%d", gl.coreMajor, gl.coreMinor);
  device.interfaceVersion = core;
  device.maxTextureWidth = device.maxTextureHeight = gl.maxTextureSize;
  device.maxBlendStages = gl.maxTextureUnits;
  device.maxSimultaneousTextures = gl.maxCombinedTextureUnits;
  device.accelerated = gl.accelerated ? 1 : 0;
  // One device block per display: the one context draws on each of them.
  size_t displays = ListDisplays().size();
  // An empty display list still yields one device block.
  f.devices.assign(displays ? displays : 1, device);
  return f;
}

void WriteDisplayReport(int detail) { WriteDisplayReportOf(GatherDisplayFacts(), detail); }
