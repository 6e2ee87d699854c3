// The program's SDL window on the main thread. Its events become the window messages of the
// window handle it is bound to; the main thread's message wait wakes on SDL events and on
// our own queue alike. SIGINT and SIGTERM close the program through the same WM_CLOSE.
#pragma once
#include "platform/win_types.h"

// SDL_WindowEvent size kinds carried in WM_SIZE's wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Virtual-key codes that callers compare with.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;

// The virtual-key code of an SDL scancode (letters 'A'..'Z', digits '0'..'9', F1.., arrows, ...);
// 0 for keys without one.
UINT VirtualKeyFromScancode(int sdlScancode);

// Starts SDL video on the calling (main) thread and creates the hidden, GL-capable window
// with the given outer position and client size, bound to hwnd; false when it cannot be made.
bool CreateSdlWindow(HWND hwnd, int x, int y, int clientWidth, int clientHeight);
void DestroySdlWindow();
// Lets the window-handle services (GetWindowRect, SetWindowPos, ShowWindow, ...) of hwnd act on
// the SDL window. Its frame is the client area: the window manager draws its decorations outside.
void BindSdlWindowGeometry(HWND hwnd);
bool SdlWindowExists();
// Shows the window (maximised when asked) and, since a headless or managerless display reports
// no focus, tells the window it is active.
void ShowSdlWindow(bool maximised);
void HideSdlWindow();
void SetSdlWindowTitle(const char* sjisTitle);
void MoveSdlWindow(int x, int y);
void SetSdlClientSize(int width, int height);
// Outer rectangle and client rectangle in screen coordinates.
RECT SdlWindowRect();
RECT SdlClientScreenRect();
bool SdlWindowMinimised();
bool SdlWindowMaximised();
// Size of the desktop the window is on.
void GetDesktopSize(int* width, int* height);

// Makes the calling thread's message queue pump SDL events (turned into messages to the
// bound window) and wait in SDL's event wait, woken by anything queued for it.
void InstallEventHooks();
void RemoveEventHooks();
// Pumps SDL events now (also done by every Peek and Wait of the hooked thread).
void PumpSdlEvents();

// SIGINT and SIGTERM post WM_CLOSE to the bound window at the next pump.
void InstallCloseSignals();
void RemoveCloseSignals();
