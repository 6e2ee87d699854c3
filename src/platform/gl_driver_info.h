// What the OpenGL driver says of itself, for the report log.
#pragma once
#include <string>

struct GlDriverInfo {
  std::string renderer, vendor, version;
  int coreMajor = 0, coreMinor = 0;  // the context's version, from the start of `version`
  int driverVersion[4] = {};         // the driver's own release numbers (see ParseDriverVersion)
  int maxTextureSize = 0;
  int maxTextureUnits = 0;          // of the fragment stage
  int maxCombinedTextureUnits = 0;  // of all stages together
  long long totalMemoryKB = -1;     // the device's memory where the driver tells it, else -1
  long long freeTextureKB = -1;     // free texture memory where the driver tells it, else -1
  bool accelerated = false;         // false for a software rasteriser
};

// Fills info from the context current on the calling thread; false when none is current.
bool QueryGlDriverInfo(GlDriverInfo* info);

// The driver's release from a GL_VERSION text: the first run of dotted numbers after the context
// version ("4.5 (Core Profile) Mesa 22.3.6" gives 22, 3, 6, 0), else the context version itself
// ("3.3.0" gives 3, 3, 0, 0). Parts not given are 0; each part is kept within 0..65535.
void ParseDriverVersion(const std::string& version, int parts[4]);
