// The displays and the graphics card's memory, as the system tells them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DisplayDescription {
  std::string name;  // UTF-8, as the system names it
  int width = 0, height = 0;
  int refreshRate = 0;  // 0 when unknown
};
// Every display SDL's video sees; empty while SDL video is not started.
std::vector<DisplayDescription> ListDisplays();

// The card's memory in bytes where its kernel driver publishes it (drm sysfs files
// mem_info_vram_total and mem_info_vram_used under root/card<N>/device); false otherwise.
bool QueryVideoMemory(std::uint64_t* total, std::uint64_t* free, const std::string& root = "/sys/class/drm");
