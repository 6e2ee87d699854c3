// The display lines of the report log: what the graphics layer runs on.
#pragma once
#include <string>
#include <vector>

// What start-up learned of the display; anything the system could not tell stays at its
// "unknown" value and its line is left out.
struct DisplayReportFacts {
  bool windowed = true;
  int bpp = 0;
  bool openGl = false;  // the OpenGL back end runs; else the software back end

  // Software back end.
  double vramTotalMB = -1, vramFreeMB = -1;  // the card's memory, both or neither
  unsigned refreshRate = 0;

  // OpenGL back end: the diagnostic part.
  std::string apiVersion;      // the API and driver version text
  long long textureMemoryMB = -1;
  struct Device {              // one per display
    std::string chip;          // the renderer
    double memoryMB = -1;
    std::string driverName;    // the vendor
    int driverVersion[4] = {};
    std::string interfaceVersion;  // the context version, "4.5"
    int maxTextureWidth = 0, maxTextureHeight = 0;
    int maxBlendStages = 0, maxSimultaneousTextures = 0;
    int accelerated = -1;      // 1 yes, 0 no (a software rasteriser), -1 unknown
  };
  std::vector<Device> devices;
};

// Appends the display lines. The detail blocks of the other back end's capability records
// have no counterpart here, so detail adds nothing.
void WriteDisplayReportOf(const DisplayReportFacts& facts, int detail);
