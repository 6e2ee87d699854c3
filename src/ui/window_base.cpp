/*
 * Gives windows their common behaviour: frame and client sizes, mouse state and the sending of
 * messages to handlers. SetGeometry, RefreshGeometry, SetClientSize and Move all end in
 * RecomputeFrame, which derives the frame widths, outer size and usable area from the client
 * rectangle, the style and the bar settings. HandleMessage is the way in for messages: it stores
 * the handle, drops nested commands, updates the mouse and then calls the matching handler. The
 * button latches belong to all windows together, so a press is reported to one of them only.
 */
#include "ui/window_base.h"

#include <cstdio>

#include "platform/desktop.h"
#include "runtime/report_log.h"

namespace {

// Held states read before the last update and one press latch per button, shared by all windows.
int PreviousLeftHeld = 0;
int PreviousRightHeld = 0;
// A latch is 1 from the update that saw the press until one that sees the button up.
int LeftLatch = 0;
int RightLatch = 0;

// A null name ends the table. The number cannot do that, because 0 is the valid entry WM_NULL.
struct MessageNameEntry {
  UINT number;
  const char* name;
};

// Standard window messages in ascending order; where two names share a number the first wins.
const MessageNameEntry MessageNameTable[] = {
    {0x0000, "WM_NULL"}, {0x0001, "WM_CREATE"}, {0x0002, "WM_DESTROY"}, {0x0003, "WM_MOVE"},
    {0x0005, "WM_SIZE"}, {0x0006, "WM_ACTIVATE"}, {0x0007, "WM_SETFOCUS"}, {0x0008, "WM_KILLFOCUS"},
    {0x000A, "WM_ENABLE"}, {0x000B, "WM_SETREDRAW"}, {0x000C, "WM_SETTEXT"}, {0x000D, "WM_GETTEXT"},
    {0x000E, "WM_GETTEXTLENGTH"}, {0x000F, "WM_PAINT"}, {0x0010, "WM_CLOSE"},
    {0x0011, "WM_QUERYENDSESSION"}, {0x0012, "WM_QUIT"}, {0x0013, "WM_QUERYOPEN"},
    {0x0014, "WM_ERASEBKGND"}, {0x0015, "WM_SYSCOLORCHANGE"}, {0x0016, "WM_ENDSESSION"},
    {0x0018, "WM_SHOWWINDOW"}, {0x001A, "WM_WININICHANGE"}, {0x001B, "WM_DEVMODECHANGE"},
    {0x001C, "WM_ACTIVATEAPP"}, {0x001D, "WM_FONTCHANGE"}, {0x001E, "WM_TIMECHANGE"},
    {0x001F, "WM_CANCELMODE"}, {0x0020, "WM_SETCURSOR"}, {0x0021, "WM_MOUSEACTIVATE"},
    {0x0022, "WM_CHILDACTIVATE"}, {0x0023, "WM_QUEUESYNC"}, {0x0024, "WM_GETMINMAXINFO"},
    {0x0026, "WM_PAINTICON"}, {0x0027, "WM_ICONERASEBKGND"}, {0x0028, "WM_NEXTDLGCTL"},
    {0x002A, "WM_SPOOLERSTATUS"}, {0x002B, "WM_DRAWITEM"}, {0x002C, "WM_MEASUREITEM"},
    {0x002D, "WM_DELETEITEM"}, {0x002E, "WM_VKEYTOITEM"}, {0x002F, "WM_CHARTOITEM"},
    {0x0030, "WM_SETFONT"}, {0x0031, "WM_GETFONT"}, {0x0032, "WM_SETHOTKEY"}, {0x0033, "WM_GETHOTKEY"},
    {0x0037, "WM_QUERYDRAGICON"}, {0x0039, "WM_COMPAREITEM"}, {0x0041, "WM_COMPACTING"},
    {0x0046, "WM_WINDOWPOSCHANGING"}, {0x0047, "WM_WINDOWPOSCHANGED"}, {0x0048, "WM_POWER"},
    {0x004A, "WM_COPYDATA"}, {0x004B, "WM_CANCELJOURNAL"}, {0x004E, "WM_NOTIFY"},
    {0x0050, "WM_INPUTLANGCHANGEREQUEST"}, {0x0051, "WM_INPUTLANGCHANGE"}, {0x0052, "WM_TCARD"},
    {0x0053, "WM_HELP"}, {0x0054, "WM_USERCHANGED"}, {0x0055, "WM_NOTIFYFORMAT"},
    {0x007B, "WM_CONTEXTMENU"}, {0x007C, "WM_STYLECHANGING"}, {0x007D, "WM_STYLECHANGED"},
    {0x007E, "WM_DISPLAYCHANGE"}, {0x007F, "WM_GETICON"}, {0x0080, "WM_SETICON"},
    {0x0081, "WM_NCCREATE"}, {0x0082, "WM_NCDESTROY"}, {0x0083, "WM_NCCALCSIZE"},
    {0x0084, "WM_NCHITTEST"}, {0x0085, "WM_NCPAINT"}, {0x0086, "WM_NCACTIVATE"},
    {0x0087, "WM_GETDLGCODE"}, {0x00A0, "WM_NCMOUSEMOVE"}, {0x00A1, "WM_NCLBUTTONDOWN"},
    {0x00A2, "WM_NCLBUTTONUP"}, {0x00A3, "WM_NCLBUTTONDBLCLK"}, {0x00A4, "WM_NCRBUTTONDOWN"},
    {0x00A5, "WM_NCRBUTTONUP"}, {0x00A6, "WM_NCRBUTTONDBLCLK"}, {0x00A7, "WM_NCMBUTTONDOWN"},
    {0x00A8, "WM_NCMBUTTONUP"}, {0x00A9, "WM_NCMBUTTONDBLCLK"}, {0x0100, "WM_KEYFIRST"},
    {0x0100, "WM_KEYDOWN"}, {0x0101, "WM_KEYUP"}, {0x0102, "WM_CHAR"}, {0x0103, "WM_DEADCHAR"},
    {0x0104, "WM_SYSKEYDOWN"}, {0x0105, "WM_SYSKEYUP"}, {0x0106, "WM_SYSCHAR"},
    {0x0107, "WM_SYSDEADCHAR"}, {0x0108, "WM_KEYLAST"}, {0x010D, "WM_IME_STARTCOMPOSITION"},
    {0x010E, "WM_IME_ENDCOMPOSITION"}, {0x010F, "WM_IME_COMPOSITION"}, {0x010F, "WM_IME_KEYLAST"},
    {0x0110, "WM_INITDIALOG"}, {0x0111, "WM_COMMAND"}, {0x0112, "WM_SYSCOMMAND"},
    {0x0113, "WM_TIMER"}, {0x0114, "WM_HSCROLL"}, {0x0115, "WM_VSCROLL"}, {0x0116, "WM_INITMENU"},
    {0x0117, "WM_INITMENUPOPUP"}, {0x011F, "WM_MENUSELECT"}, {0x0120, "WM_MENUCHAR"},
    {0x0121, "WM_ENTERIDLE"}, {0x0132, "WM_CTLCOLORMSGBOX"}, {0x0133, "WM_CTLCOLOREDIT"},
    {0x0134, "WM_CTLCOLORLISTBOX"}, {0x0135, "WM_CTLCOLORBTN"}, {0x0136, "WM_CTLCOLORDLG"},
    {0x0137, "WM_CTLCOLORSCROLLBAR"}, {0x0138, "WM_CTLCOLORSTATIC"}, {0x0200, "WM_MOUSEFIRST"},
    {0x0200, "WM_MOUSEMOVE"}, {0x0201, "WM_LBUTTONDOWN"}, {0x0202, "WM_LBUTTONUP"},
    {0x0203, "WM_LBUTTONDBLCLK"}, {0x0204, "WM_RBUTTONDOWN"}, {0x0205, "WM_RBUTTONUP"},
    {0x0206, "WM_RBUTTONDBLCLK"}, {0x0207, "WM_MBUTTONDOWN"}, {0x0208, "WM_MBUTTONUP"},
    {0x0209, "WM_MBUTTONDBLCLK"}, {0x020A, "WM_MOUSEWHEEL"}, {0x0210, "WM_PARENTNOTIFY"},
    {0x0211, "WM_ENTERMENULOOP"}, {0x0212, "WM_EXITMENULOOP"}, {0x0213, "WM_NEXTMENU"},
    {0x0214, "WM_SIZING"}, {0x0215, "WM_CAPTURECHANGED"}, {0x0216, "WM_MOVING"},
    {0x0218, "WM_POWERBROADCAST"}, {0x0219, "WM_DEVICECHANGE"}, {0x0220, "WM_MDICREATE"},
    {0x0221, "WM_MDIDESTROY"}, {0x0222, "WM_MDIACTIVATE"}, {0x0223, "WM_MDIRESTORE"},
    {0x0224, "WM_MDINEXT"}, {0x0225, "WM_MDIMAXIMIZE"}, {0x0226, "WM_MDITILE"},
    {0x0227, "WM_MDICASCADE"}, {0x0228, "WM_MDIICONARRANGE"}, {0x0229, "WM_MDIGETACTIVE"},
    {0x0230, "WM_MDISETMENU"}, {0x0231, "WM_ENTERSIZEMOVE"}, {0x0232, "WM_EXITSIZEMOVE"},
    {0x0233, "WM_DROPFILES"}, {0x0234, "WM_MDIREFRESHMENU"}, {0x0281, "WM_IME_SETCONTEXT"},
    {0x0282, "WM_IME_NOTIFY"}, {0x0283, "WM_IME_CONTROL"}, {0x0284, "WM_IME_COMPOSITIONFULL"},
    {0x0285, "WM_IME_SELECT"}, {0x0286, "WM_IME_CHAR"}, {0x0290, "WM_IME_KEYDOWN"},
    {0x0291, "WM_IME_KEYUP"}, {0x02A1, "WM_MOUSEHOVER"}, {0x02A3, "WM_MOUSELEAVE"},
    {0x0300, "WM_CUT"}, {0x0301, "WM_COPY"}, {0x0302, "WM_PASTE"}, {0x0303, "WM_CLEAR"},
    {0x0304, "WM_UNDO"}, {0x0305, "WM_RENDERFORMAT"}, {0x0306, "WM_RENDERALLFORMATS"},
    {0x0307, "WM_DESTROYCLIPBOARD"}, {0x0308, "WM_DRAWCLIPBOARD"}, {0x0309, "WM_PAINTCLIPBOARD"},
    {0x030A, "WM_VSCROLLCLIPBOARD"}, {0x030B, "WM_SIZECLIPBOARD"}, {0x030C, "WM_ASKCBFORMATNAME"},
    {0x030D, "WM_CHANGECBCHAIN"}, {0x030E, "WM_HSCROLLCLIPBOARD"}, {0x030F, "WM_QUERYNEWPALETTE"},
    {0x0310, "WM_PALETTEISCHANGING"}, {0x0311, "WM_PALETTECHANGED"}, {0x0312, "WM_HOTKEY"},
    {0x0317, "WM_PRINT"}, {0x0318, "WM_PRINTCLIENT"}, {0x0358, "WM_HANDHELDFIRST"},
    {0x035F, "WM_HANDHELDLAST"}, {0x0380, "WM_PENWINFIRST"}, {0x038F, "WM_PENWINLAST"},
    {0x8000, "WM_APP"}, {0x0400, "WM_USER"}, {0, nullptr},
};

}  // namespace

WindowBase::WindowBase() = default;
WindowBase::~WindowBase() = default;

void WindowBase::OnCommand(WPARAM, LPARAM) {}

// Only stores the values; no window is created here.
void WindowBase::Init(WORD id, HWND parent, DialogHostLists* dialogHost) {
  templateId = id;
  parentHwnd = parent;
  host = dialogHost;
  instance = nullptr;  // one module: nothing to take from the main window
}

// Takes the wanted content size and adds the room for the bars that lie inside the client area, so
// the requested and tracking sizes include them. The raw arguments are kept beside the results. An
// existing window is not resized.
void WindowBase::SetGeometry(int clientWidth, int clientHeight, int minWidth, int minHeight, int maxWidth,
                             int maxHeight, DWORD windowStyle, int menu, int rows, int statusKind, int extra,
                             int scroll) {
  rawClientWidth = clientWidth;
  rawClientHeight = clientHeight;
  rawMinWidth = minWidth;
  rawMinHeight = minHeight;
  rawMaxWidth = maxWidth;
  rawMaxHeight = maxHeight;
  style = windowStyle;
  hasMenu = menu;
  toolbarRows = rows;
  statusBarKind = statusKind;
  geometryExtra = extra;
  scrollFlags = static_cast<BYTE>(scroll);
  clientOriginY = toolbarRows * kToolbarRowHeight;
  // a is the extra width and b the extra height. Flag 2 is the vertical bar, which costs width,
  // and flag 1 the horizontal one, which costs height. A width of 640 with flag 2 and a 17-pixel
  // bar gives a requestedWidth of 657.
  int a = 0, b = 0;
  if (scrollFlags & 2) a = GetSystemMetrics(SM_CXVSCROLL);
  if (scrollFlags & 1) b = GetSystemMetrics(SM_CYHSCROLL);
  if (statusBarKind == 1 || statusBarKind == 2) b += kStatusBarHeight;
  b += toolbarRows * kToolbarRowHeight;
  minTrack = POINT{minWidth + a, minHeight + b};
  maxTrack = POINT{maxWidth + a, maxHeight + b};
  requestedWidth = clientWidth + a;
  requestedHeight = clientHeight + b;
  // Must be set before RecomputeFrame, which starts from this rectangle.
  clientRect = RECT{0, 0, requestedWidth, requestedHeight};
  RecomputeFrame();
}

// Must run again after a change to style, clientRect, the menu or the bar settings. The frame
// widths restart from zero, so repeated calls do not add up.
void WindowBase::RecomputeFrame() {
  windowRect = clientRect;
  frameLeft = frameRight = frameTop = frameBottom = 0;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Testing for either one would count
  // the caption height for a window that has only a border.
  if ((style & WS_CAPTION) == WS_CAPTION) frameTop += GetSystemMetrics(SM_CYCAPTION);
  // The sizing frame comes first because a captioned window also has the WS_DLGFRAME bit; without
  // this order it would get the dialog frame widths.
  if (style & WS_THICKFRAME) {
    frameLeft += GetSystemMetrics(SM_CXFRAME);
    frameRight += GetSystemMetrics(SM_CXFRAME);
    frameTop += GetSystemMetrics(SM_CYFRAME);
    frameBottom += GetSystemMetrics(SM_CYFRAME);
  } else if (style & WS_DLGFRAME) {
    frameLeft += GetSystemMetrics(SM_CXDLGFRAME);
    frameRight += GetSystemMetrics(SM_CXDLGFRAME);
    frameTop += GetSystemMetrics(SM_CYDLGFRAME);
    frameBottom += GetSystemMetrics(SM_CYDLGFRAME);
  }
  // Bars asked for by the style lie outside the client area and widen the frame. Those in
  // scrollFlags lie inside it and are taken off the usable area below.
  if (style & WS_VSCROLL) frameRight += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) frameBottom += GetSystemMetrics(SM_CYHSCROLL);
  if (hasMenu) frameTop += GetSystemMetrics(SM_CYMENU);
  int clientW = clientRect.right - clientRect.left;
  int clientH = clientRect.bottom - clientRect.top;
  // Holds a size, not a place: left and top stay 0, and the position is in windowX and windowY. A
  // client of 640 by 480 with borders of 3 and a caption of 22 has a frameTop of 25 and becomes
  // 646 by 508.
  windowRect = RECT{0, 0, clientW + frameLeft + frameRight, clientH + frameTop + frameBottom};
  clientOriginX = 0;
  clientOriginY = toolbarRows * kToolbarRowHeight;
  usableWidth = clientW;
  usableHeight = clientH - toolbarRows * kToolbarRowHeight;
  // Takes back what SetGeometry added for the bar: the width of 657 in its example becomes 640
  // again.
  if (scrollFlags & 1) usableHeight -= GetSystemMetrics(SM_CYHSCROLL);
  if (scrollFlags & 2) usableWidth -= GetSystemMetrics(SM_CXVSCROLL);
  if (statusBarKind == 1) usableHeight -= kStatusBarHeight;
}

// Reads style and client size back from the window, so that the stored values follow changes made
// by the user or the system. Without a window the values stay.
void WindowBase::RefreshGeometry() {
  if (!hwnd) return;
  style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  ::GetClientRect(hwnd, &clientRect);
  RecomputeFrame();
}

// width and height mean the whole client area, inner bars included, unlike the content size given
// to SetGeometry. The frame widths of the last RecomputeFrame are used for the outer size, so they
// must match the current style.
void WindowBase::SetClientSize(int width, int height) {
  clientRect = RECT{0, 0, width, height};
  POINT pos = GetWindowPos();
  if (hwnd) SetWindowPos(hwnd, pos.x, pos.y, frameLeft + frameRight + width, frameTop + frameBottom + height);
  RecomputeFrame();
}

// Starts from the window's own style and not the stored copy, so bits set elsewhere survive.
// Without a window the request is lost, not remembered.
void WindowBase::AddStyle(DWORD bits) {
  if (!hwnd) return;
  SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) | static_cast<LONG>(bits));
  RefreshGeometry();
}

void WindowBase::RemoveStyle(DWORD bits) {
  if (!hwnd) return;
  SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) & ~static_cast<LONG>(bits));
  RefreshGeometry();
}

// Keeps the outer size. Without a window only the stored position changes.
void WindowBase::Move(int x, int y) {
  if (hwnd) SetWindowPos(hwnd, x, y, OuterWidth(), OuterHeight());
  windowX = x;
  windowY = y;
  RecomputeFrame();
}

// Uses right and bottom as the desktop's size, which holds when its left and top are 0. An outer
// size of 646 by 508 on 1920 by 1080 goes to (637, 286); a window larger than the desktop gets
// negative coordinates.
void WindowBase::CentreOnDesktop() {
  RECT desktop = GetDesktopRect();
  Move((desktop.right - OuterWidth()) / 2, (desktop.bottom - OuterHeight()) / 2);
}

// Gives the outer top left corner on the screen, or (0, 0) while there is no window.
POINT WindowBase::GetWindowPos() const {
  RECT r{};
  if (hwnd) GetWindowRect(hwnd, &r);
  return POINT{r.left, r.top};
}

bool WindowBase::GetClientRect(RECT* rect) const {
  if (!hwnd || !rect) return false;
  // The leading :: picks the system function; the bare name would mean this method.
  return ::GetClientRect(hwnd, rect) != FALSE;
}

// The stored limits are client sizes, while the system expects outer ones, so the frame is added.
// A minimum of 100 by 100 with side borders of 3, a frameTop of 25 and a frameBottom of 3 is
// reported as 106 by 128.
void WindowBase::FillMinMaxInfo(MINMAXINFO* info) const {
  if (!info) return;
  info->minTrackSize = POINT{minTrack.x + frameLeft + frameRight, minTrack.y + frameTop + frameBottom};
  info->maxTrackSize = POINT{maxTrack.x + frameLeft + frameRight, maxTrack.y + frameTop + frameBottom};
}

// Mask bit 1 reads the buttons, bit 2 derives presses and bit 4 releases; without bit 1 the last
// two work on the old states, and no release can be found. Returns 0 and changes nothing when the
// cursor is outside the usable area and anywhere is 0. A button let go outside is therefore
// reported as released at the first update back inside.
int WindowBase::UpdateMouse(int anywhere, int mask) {
  POINT p{};
  if (!GetCursorPos(&p)) TraceLine("GetCursorPos失敗！");
  if (hwnd) ScreenToClient(hwnd, &p);
  // From here the point is relative to the usable area, whose top left corner lies below the
  // toolbar rows.
  p.x -= clientOriginX;
  p.y -= clientOriginY;
  if (!anywhere && (p.x < 0 || p.x >= usableWidth || p.y < 0 || p.y >= usableHeight)) return 0;
  mouse.x = p.x;
  mouse.y = p.y;
  // Must be saved before the buttons are read again, since a release is found by comparing the two
  // states.
  PreviousLeftHeld = mouse.left;
  PreviousRightHeld = mouse.right;
  if (mask & 1) {
    mouse.left = MouseButtonHeld(false) ? 1 : 0;
    mouse.right = MouseButtonHeld(true) ? 1 : 0;
  }
  if (mask & 2) {
    // Reports a press for one update only: held values of 0, 1, 1, 0, 1 give pressed values of 0,
    // 1, 0, 0, 1.
    auto latch = [](int held, int& buttonLatch, int& pressed) {
      if (held && !buttonLatch) {
        buttonLatch = 1;
        pressed = 1;
      } else if (held) {
        pressed = 0;
      } else {
        buttonLatch = 0;
        pressed = 0;
      }
    };
    latch(mouse.left, LeftLatch, mouse.leftPressed);
    latch(mouse.right, RightLatch, mouse.rightPressed);
  }
  if (mask & 4) {
    mouse.leftReleased = (PreviousLeftHeld == 1 && mouse.left == 0) ? 1 : 0;
    mouse.rightReleased = (PreviousRightHeld == 1 && mouse.right == 0) ? 1 : 0;
  }
  return 1;
}

// The first match wins, so 0x0100 is shown as WM_KEYFIRST and 0x0200 as WM_MOUSEFIRST. An unlisted
// number is returned in a static buffer that the next unlisted one overwrites, so the text must be
// used or copied before then.
const char* WindowBase::MessageName(UINT msg) {
  for (const MessageNameEntry* e = MessageNameTable; e->name; ++e)
    if (e->number == msg) return e->name;
  static char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%u", msg);
  return buffer;
}

// Returns 1 for a message handled here and 0 for others, and also 0 for a dropped command. The
// handle is taken from each message, so handlers can use hwnd even if the message arrives while
// the window is still being created.
LRESULT WindowBase::HandleMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  hwnd = window;
  if (msg == WM_COMMAND) {
    // Can happen when a handler runs its own message loop, for example for a modal dialog. The
    // return comes before the trace and the mouse update, so a dropped command leaves no sign of
    // either.
    if (inCommand) return 0;  // a command arriving while another is handled is dropped
    inCommand = 1;
  }
  if (traceMessages && msg != 0x000D /* WM_GETTEXT */) {
    // Both parameters are cut to 32 bits for the trace and shown whole, then as high and low word.
    // The words of lParam are signed because they often hold coordinates: 0x0010FFFF prints as
    // 1114111(16,-1).
    DWORD wp = static_cast<DWORD>(wParam);
    LONG lp = static_cast<LONG>(lParam);
    TraceF("%s | msg:%s | wp:%u(%u,%u) | lp:%d(%d,%d)", name.c_str(), MessageName(msg), wp, wp >> 16, wp & 0xFFFF,
           lp, static_cast<int>(static_cast<short>((static_cast<DWORD>(lp) >> 16) & 0xFFFF)),
           static_cast<int>(static_cast<short>(static_cast<DWORD>(lp) & 0xFFFF)));
  }
  // Runs before the dispatch so that handlers see the current position and buttons. As messages of
  // other kinds update the mouse too, a press or release flag may be gone by the next message.
  UpdateMouse(0, 7);
  switch (msg) {
    case WM_DESTROY:
      hwnd = nullptr;
      return 1;
    case WM_MOVE: {
      // The position is read from the window because lParam of WM_MOVE holds the corner of the
      // client area, not that of the frame.
      POINT pos = GetWindowPos();
      windowX = pos.x;
      windowY = pos.y;
      return 1;
    }
    case WM_SIZE:
      RefreshGeometry();
      return 1;
    case WM_ACTIVATEAPP:
      return 1;
    case WM_PAINT:
      OnPaint();
      return 1;
    case WM_GETMINMAXINFO:
      FillMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return 1;
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      EndCommand();
      return 1;
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, lParam);
      return 1;
    case WM_LBUTTONDOWN:
      OnLButtonDown(wParam, lParam);
      return 1;
    case WM_RBUTTONDOWN:
      OnRButtonDown(wParam, lParam);
      return 1;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(wParam, lParam);
      return 1;
    case WM_RBUTTONDBLCLK:
      OnRButtonDblClk(wParam, lParam);
      return 1;
    case WM_LBUTTONUP:
      OnLButtonUp(wParam, lParam);
      return 1;
    case WM_RBUTTONUP:
      OnRButtonUp(wParam, lParam);
      return 1;
    default:
      return 0;
  }
}
