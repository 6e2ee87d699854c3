// Shared SDL objects of the platform layer (only src/platform/ includes this).
#pragma once
#include <SDL.h>

// The main window, created on the main thread; null until then (tests may make their own).
extern SDL_Window* g_SdlWindow;

// True when there is no display to show anything on (SDL_VIDEODRIVER offscreen or dummy,
// or neither an X nor a Wayland display).
bool PlatformIsHeadless();

// Makes g_SdlWindow over as an OpenGL window (same place, size, title and visibility) unless
// it is one already; on the main thread, before an OpenGL context is made for it. False when
// that window cannot be made (the old one is kept).
bool MakeSdlWindowOpenGlCapable();

// A window created with deferred creation (CreateSdlWindow) exists only as its place, size,
// title and visibility until the graphics layer says which kind it needs: this makes it, with
// OpenGL when asked, so an OpenGL start makes its window once. True when there is a window
// (made now or before); false when it cannot be made.
bool MakeDeferredSdlWindow(bool openGl);
bool SdlWindowDeferred();
