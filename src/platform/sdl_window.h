// The program's SDL window on the main thread. Its events become the window messages of the
// window handle it is bound to; the main thread's message wait wakes on SDL events and on
// our own queue alike. SIGINT and SIGTERM close the program through the same WM_CLOSE.
#pragma once
#include "platform/win_types.h"

// SDL_WindowEvent size kinds carried in WM_SIZE's wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

#include "platform/virtual_keys.h"

// The virtual-key code of an SDL scancode (letters 'A'..'Z', digits '0'..'9', F1.., arrows, ...);
// 0 for keys without one.
UINT VirtualKeyFromScancode(int sdlScancode);

// Starts SDL video on the calling (main) thread and creates the hidden window with the given
// outer position and client size, bound to hwnd; false when it cannot be made. The window is
// made without OpenGL, so the software back end never starts it; the OpenGL back end makes it
// over as an OpenGL window (sdl_context.h). With deferred, the window is made when the
// graphics layer starts, of the kind it asks for, and until then the calls below act on its
// place, size, title and visibility alone.
bool CreateSdlWindow(HWND hwnd, int x, int y, int clientWidth, int clientHeight, bool deferred = false);
void DestroySdlWindow();
// Lets the window-handle services (GetWindowRect, SetWindowPos, ShowWindow, ...) of hwnd act on
// the SDL window. Its frame is the client area: the window manager draws its decorations outside.
void BindSdlWindowGeometry(HWND hwnd);
// Shows the window (maximised when asked) and, since a headless or managerless display reports
// no focus, tells the window it is active.
void ShowSdlWindow(bool maximised);
void HideSdlWindow();
void SetSdlWindowTitle(const char* sjisTitle);
void SetSdlClientSize(int width, int height);
// The client rectangle in screen coordinates.
RECT SdlClientScreenRect();
bool SdlWindowMinimised();
bool SdlWindowMaximised();

// Makes the calling thread's message queue pump SDL events (turned into messages to the
// bound window) and wait in SDL's event wait, woken by anything queued for it.
void InstallEventHooks();
void RemoveEventHooks();
// Pumps SDL events now (also done by every Peek and Wait of the hooked thread).
void PumpSdlEvents();

// SIGINT and SIGTERM post WM_CLOSE to the bound window at the next pump.
void InstallCloseSignals();
void RemoveCloseSignals();
