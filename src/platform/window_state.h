// Window-handle state shared by the main window and the dialogs, whatever toolkit draws them:
// style bits, window procedures, properties and geometry.
// A window that lives in another toolkit (the SDL main window) can register its own
// geometry operations; a handle without them keeps its geometry in memory only.
#pragma once
#include <string>

#include "platform/messages.h"
#include "platform/win_types.h"

constexpr int GWL_STYLE = -16;

constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_DLGFRAME = 0x00400000u;
constexpr DWORD WS_VSCROLL = 0x00200000u;
constexpr DWORD WS_HSCROLL = 0x00100000u;
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_TABSTOP = 0x00010000u;

// Geometry hooks of a window owned by another toolkit. Rectangles are in screen pixels;
// the frame rectangle is the whole window, the client origin its drawable area's corner.
struct NativeWindowOps {
  bool (*getFrame)(HWND hwnd, RECT* frame) = nullptr;
  bool (*getClientSize)(HWND hwnd, int* width, int* height) = nullptr;
  bool (*getClientOrigin)(HWND hwnd, POINT* origin) = nullptr;
  bool (*setFrame)(HWND hwnd, int x, int y, int width, int height) = nullptr;
  bool (*show)(HWND hwnd, bool visible) = nullptr;
  bool (*enable)(HWND hwnd, bool enabled) = nullptr;
};
void SetNativeWindowOps(HWND hwnd, const NativeWindowOps* ops);
// Drops everything kept for the handle (style, properties, geometry, hooks).
void ForgetWindowState(HWND hwnd);

LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
// The procedure the handle's messages go to.
WNDPROC GetWindowProcedure(HWND hwnd);
WNDPROC SetWindowProcedure(HWND hwnd, WNDPROC proc);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

BOOL SetProp(HWND hwnd, const char* name, void* data);
void* GetProp(HWND hwnd, const char* name);
void* RemoveProp(HWND hwnd, const char* name);

BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);  // left and top 0
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL SetWindowPos(HWND hwnd, int x, int y, int width, int height);
BOOL ShowWindow(HWND hwnd, int command);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// For the native toolkits of this layer: the geometry kept for a handle without hooks.
void StoreWindowRect(HWND hwnd, const RECT& frame);

// Answer to WM_GETMINMAXINFO.
struct MINMAXINFO {
  POINT reserved;
  POINT maxSize;
  POINT maxPosition;
  POINT minTrackSize;
  POINT maxTrackSize;
};
