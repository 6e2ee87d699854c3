// Shared SDL objects of the platform layer (only src/platform/ includes this).
#pragma once
#include <SDL.h>

// The main window, created on the main thread; null until then (tests may make their own).
extern SDL_Window* g_SdlWindow;

// True when there is no display to show anything on (SDL_VIDEODRIVER offscreen or dummy,
// or neither an X nor a Wayland display).
bool PlatformIsHeadless();
