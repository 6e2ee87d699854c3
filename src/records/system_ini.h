// "System.ini": the player's technical settings, keyed by the project's own key table.
#pragma once
#include <vector>

#include "records/system_data.h"

struct SystemIniSettings {
  int Direct3D = 0;
  int WindowMode = 0;
  int Bpp = 0;
  int VSync = 0;
  int D3D_FontCache = 0;
  int DD_FontCache = 0;
  int DD_VideoStretch = 0;
  int ShowFps = 0;
  int English = 0;
  char FreeStage[260] = {};
};

extern SystemIniSettings SystemIni;

void SystemIniDefaults(SystemIniSettings& settings, std::vector<IniKeyRecord>& keys);
// 1 when the file was read to its "Exit" line or a NUL byte, 0 when it could not be opened
// or ended without either (settings read so far stay set).
int ReadSystemIni(const char* path, SystemIniSettings& settings, const std::vector<IniKeyRecord>& keys);
