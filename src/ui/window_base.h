// The program's wrapper of one window: geometry, mouse state and the common messages turned
// into event operations. The main window and every dialog derive from it.
#pragma once
#include <string>

#include "platform/window_state.h"
#include "platform/messages.h"
#include "platform/win_types.h"

class DialogHostLists;  // the type of the global DialogHost

constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr int kToolbarRowHeight = 28;
constexpr int kStatusBarHeight = 20;
constexpr int kNoInitialPosition = -1000;

// Cursor position in usable-client coordinates and the button states of the last update.
struct MouseState {
  int x = 0;
  int y = 0;
  int mask = 7;
  int left = 0;
  int right = 0;
  int leftPressed = 0;
  int rightPressed = 0;
  int leftReleased = 0;
  int rightReleased = 0;
};

class WindowBase {
 public:
  WindowBase();
  virtual ~WindowBase();
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  // Event operations; all do nothing here.
  virtual void Reserved() {}
  virtual void OnCommand(WPARAM wParam, LPARAM lParam);
  virtual void OnMouseMove(WPARAM, LPARAM) {}
  virtual void OnLButtonDown(WPARAM, LPARAM) {}
  virtual void OnRButtonDown(WPARAM, LPARAM) {}
  virtual void OnLButtonDblClk(WPARAM, LPARAM) {}
  virtual void OnRButtonDblClk(WPARAM, LPARAM) {}
  virtual void OnLButtonUp(WPARAM, LPARAM) {}
  virtual void OnRButtonUp(WPARAM, LPARAM) {}
  // The window or dialog procedure body.
  virtual LRESULT WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
  // The framework's handler: returns 1 for the messages it handles, 0 otherwise.
  virtual LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  virtual void RedrawOwnerDrawn() {}
  virtual void OnPaint() {}

  void Init(WORD templateId, HWND parentHwnd, DialogHostLists* host);
  void SetGeometry(int clientWidth, int clientHeight, int minWidth, int minHeight, int maxWidth, int maxHeight,
                   DWORD style, int hasMenu, int toolbarRows, int statusBarKind, int extra, int scrollFlags);
  void RefreshGeometry();
  void RecomputeFrame();
  void SetClientSize(int width, int height);
  void AddStyle(DWORD bits);
  void RemoveStyle(DWORD bits);
  void Move(int x, int y);
  void CentreOnDesktop();
  POINT GetWindowPos() const;
  bool GetClientRect(RECT* rect) const;
  void FillMinMaxInfo(MINMAXINFO* info) const;
  // 0 when the cursor is outside the usable client area and anywhere is 0 (state unchanged).
  int UpdateMouse(int anywhere, int mask);
  // Name of a message, or its decimal number (valid until the next call).
  static const char* MessageName(UINT msg);
  void EndCommand() { inCommand = 0; }

  int OuterWidth() const { return windowRect.right; }
  int OuterHeight() const { return windowRect.bottom; }

  int tag = 0;
  HWND hwnd = nullptr;
  HINSTANCE instance = nullptr;
  WORD templateId = 0;
  HWND parentHwnd = nullptr;
  WNDPROC windowProc = nullptr;
  WindowBase* self = nullptr;  // as registered in the host (modeless dialogs only)
  DialogHostLists* host = nullptr;
  int windowX = 0, windowY = 0;
  int clientOriginX = 0, clientOriginY = 0;
  int usableWidth = 0, usableHeight = 0;
  MouseState mouse;
  MouseState previousMouse;
  int requestedWidth = 0, requestedHeight = 0;  // 0: keep the size of the dialog resource
  RECT clientRect{};
  POINT minTrack{}, maxTrack{};
  int rawClientWidth = 0, rawClientHeight = 0, rawMinWidth = 0, rawMinHeight = 0, rawMaxWidth = 0,
      rawMaxHeight = 0;
  RECT windowRect{};  // left and top kept 0; right and bottom the outer width and height
  DWORD style = 0;
  int hasMenu = 0;
  int toolbarRows = 0;
  int statusBarKind = 0;
  int geometryExtra = 0;
  BYTE scrollFlags = 0;  // bit 0 horizontal bar, bit 1 vertical bar
  int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
  std::string name;  // used by the message trace only
  int focusRedirect = 0;
  int inCommand = 0;
  int traceMessages = 0;
  int initialX = kNoInitialPosition, initialY = kNoInitialPosition;
};
