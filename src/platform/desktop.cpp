// The pointer and the desktop, from GTK where it runs, else from SDL.
#include "platform/desktop.h"

#include <SDL.h>
#include <gtk/gtk.h>

#include "platform/gtk_dialog.h"

namespace {

// Null when GTK is not available or has no default display, which sends each caller on to its SDL
// branch.
GdkDisplay* GtkDisplay() { return GtkAvailable() ? gdk_display_get_default() : nullptr; }

bool SdlVideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

// Only the two scroll bar sizes have a value, 17 pixels; every other index gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 17;
    default:
      return 0;
  }
}

// Writes the point only when it returns TRUE. A GTK display without a pointer device still falls
// through to SDL, and FALSE means neither could answer.
BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  if (GdkDisplay* display = GtkDisplay()) {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) {
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      *point = POINT{x, y};
      return TRUE;
    }
  }
  if (SdlVideoUp()) {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = POINT{x, y};
    return TRUE;
  }
  return FALSE;
}

// Screen coordinates. The GTK path reports TRUE once the warp is requested, while the SDL path
// passes on SDL's own result.
BOOL SetCursorPos(int x, int y) {
  if (GdkDisplay* display = GtkDisplay()) {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) {
      gdk_device_warp(pointer, gdk_display_get_default_screen(display), x, y);
      return TRUE;
    }
  }
  if (SdlVideoUp()) return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
  return FALSE;
}

bool MouseButtonHeld(bool right) {
  if (GdkDisplay* display = GtkDisplay()) {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    GdkWindow* root = gdk_get_default_root_window();
    if (pointer && root) {
      GdkModifierType mask{};
      // The position outputs are null because only the button mask is wanted.
      gdk_window_get_device_position(root, pointer, nullptr, nullptr, &mask);
      // GDK numbers the buttons left 1, middle 2, right 3, hence BUTTON3 for the right one.
      return (mask & (right ? GDK_BUTTON3_MASK : GDK_BUTTON1_MASK)) != 0;
    }
  }
  if (SdlVideoUp()) {
    Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
    return (buttons & SDL_BUTTON(right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT)) != 0;
  }
  return false;
}

RECT GetDesktopRect() {
  if (GdkDisplay* display = GtkDisplay()) {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // A desktop need not have a primary monitor set; the first one then stands in.
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
      GdkRectangle g{};
      gdk_monitor_get_geometry(monitor, &g);
      // RECT holds edges, not sizes: a monitor at x = 1920 that is 1280 wide gives left 1920 and
      // right 3200.
      return RECT{g.x, g.y, g.x + g.width, g.y + g.height};
    }
  }
  if (SdlVideoUp()) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(0, &r) == 0) return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
  }
  // With neither library up, callers still get a non-empty rectangle.
  return RECT{0, 0, 640, 480};
}

RECT GetWorkArea() {
  if (GdkDisplay* display = GtkDisplay()) {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
      GdkRectangle g{};
      gdk_monitor_get_workarea(monitor, &g);
      return RECT{g.x, g.y, g.x + g.width, g.y + g.height};
    }
  }
  if (SdlVideoUp()) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) == 0) return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
  }
  // Without a work area the whole desktop counts as usable, including its own 640 x 480 fallback.
  return GetDesktopRect();
}
