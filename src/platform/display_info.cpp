/*
 * Lists displays through SDL and reads video memory figures from the kernel's text files.
 */
#include "platform/display_info.h"

#include <SDL.h>

#include <fstream>

std::vector<DisplayDescription> ListDisplays() {
  std::vector<DisplayDescription> displays;
  if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO)) return displays;
  int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    DisplayDescription d;
    if (const char* name = SDL_GetDisplayName(i)) d.name = name;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(i, &mode) == 0) {
      d.width = mode.w;
      d.height = mode.h;
      d.refreshRate = mode.refresh_rate;
    }
    // Added even when the mode query fails, with sizes left at 0, so positions in the list match
    // SDL's display indices.
    displays.push_back(d);
  }
  return displays;
}

namespace {
// False when the file is missing or does not start with a number.
bool ReadNumber(const std::string& path, std::uint64_t* value) {
  std::ifstream in(path);
  return static_cast<bool>(in >> *value);
}
}  // namespace

bool QueryVideoMemory(std::uint64_t* total, std::uint64_t* free, const std::string& root) {
  for (int card = 0; card < 16; ++card) {
    std::string device = root + "/card" + std::to_string(card) + "/device/";
    std::uint64_t t = 0, used = 0;
    // Cards lacking either file, or reporting a total of 0, are passed over; the first usable card
    // wins. The outputs are written only on success.
    if (!ReadNumber(device + "mem_info_vram_total", &t) || t == 0) continue;
    if (!ReadNumber(device + "mem_info_vram_used", &used)) continue;
    *total = t;
    *free = used < t ? t - used : 0;
    return true;
  }
  return false;
}
