/*
 * Checks how WindowBase works out its sizes, moves its window, tracks styles and mouse, and
 * answers messages. The tests feed it directly through SetGeometry and HandleMessage, mostly over
 * a PlainWindow whose geometry lives in memory, so none of them asks for a display. Where a test
 * uses both, the PlainWindow is declared first and so outlives the WindowBase that refers to its
 * handle.
 */
#include "ui/window_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/desktop.h"
#include "runtime/report_log.h"
#include "support/test_support.h"

namespace {

// A window handle of the test thread with no toolkit behind it: geometry lives in memory.
struct PlainWindow {
  HWND hwnd = CreateWindowHandle(DefWindowProc);
  ~PlainWindow() {
    ForgetWindowState(hwnd);
    DestroyWindowHandle(hwnd);
  }
};

// Sends itself a second command from inside the first. nested starts at -1, so a 0 shows that the
// inner call was made and turned away; if it were let through, OnCommand would recurse without
// end.
class CommandCounter : public WindowBase {
 public:
  int calls = 0;
  LRESULT nested = -1;
  void OnCommand(WPARAM wParam, LPARAM lParam) override {
    ++calls;
    nested = HandleMessage(hwnd, WM_COMMAND, wParam, lParam);
  }
};

}  // namespace

TEST(WindowBase, GeometryOfTheProgramsWindows) {
  struct Case {
    const char* what;
    int w, h, scroll, rows, status;
    DWORD style;
    int clientW, clientH, usableW, usableH, originY, minW, minH;
  };
  // A scroll bar adds 17, a toolbar row 28 and a status bar 20. In the toolbar row of the table
  // the client height is 200 + 28 + 20 = 248 and the smallest height 100 + 48 = 148, while the
  // usable height stays 200 and starts at 28. With status kind 2 the 20 counts as usable, giving
  // 220.
  const Case cases[] = {
      {"main window", 640, 480, 0, 0, 0, 0x80cb0000, 640, 480, 640, 480, 0, 100, 100},
      {"dialog keeps its resource size", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100},
      {"both scroll bars", 200, 100, 3, 0, 0, 0, 217, 117, 200, 100, 0, 117, 117},
      {"toolbar row and status bar", 300, 200, 0, 1, 1, 0, 300, 248, 300, 200, 28, 100, 148},
      {"status bar kind 2 takes no usable height", 300, 200, 0, 0, 2, 0, 300, 220, 300, 220, 0, 100, 120},
  };
  for (const Case& c : cases) {
    WindowBase w;
    w.SetGeometry(c.w, c.h, 100, 100, 640, 480, c.style, 0, c.rows, c.status, 0, c.scroll);
    EXPECT_EQ(w.clientRect.right, c.clientW) << c.what;
    EXPECT_EQ(w.clientRect.bottom, c.clientH) << c.what;
    EXPECT_EQ(w.usableWidth, c.usableW) << c.what;
    EXPECT_EQ(w.usableHeight, c.usableH) << c.what;
    EXPECT_EQ(w.clientOriginY, c.originY) << c.what;
    MINMAXINFO info{};
    w.FillMinMaxInfo(&info);
    EXPECT_EQ(info.minTrackSize.x, c.minW) << c.what;
    EXPECT_EQ(info.minTrackSize.y, c.minH) << c.what;
    // The window manager draws the frame outside the area we size.
    EXPECT_EQ(w.OuterWidth(), c.clientW) << c.what;
    EXPECT_EQ(w.OuterHeight(), c.clientH) << c.what;
  }
}

TEST(WindowBase, MovingResizingAndCentringReachTheWindow) {
  PlainWindow win;
  WindowBase w;
  w.hwnd = win.hwnd;
  w.SetGeometry(640, 480, 100, 100, 640, 480, 0x80cb0000, 0, 0, 0, 0, 0);
  w.Move(30, 40);
  RECT r{};
  GetWindowRect(win.hwnd, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 640);
  EXPECT_EQ(w.GetWindowPos().x, 30);

  w.SetClientSize(320, 200);
  GetWindowRect(win.hwnd, &r);
  EXPECT_EQ(r.left, 30);  // keeps its place
  EXPECT_EQ(r.right - r.left, 320);
  EXPECT_EQ(r.bottom - r.top, 200);
  EXPECT_EQ(w.usableWidth, 320);

  w.CentreOnDesktop();
  RECT desk = GetDesktopRect();
  // On a desktop 1920 wide, for example, windowX would be (1920 - 320) / 2 = 800.
  EXPECT_EQ(w.windowX, (desk.right - 320) / 2);
  EXPECT_EQ(w.windowY, (desk.bottom - 200) / 2);

  // A window of another toolkit answers through its own hooks.
  static RECT lastSet;
  // Static, like lastSet, which lets the lambdas below reach lastSet without a capture.
  static NativeWindowOps ops;
  ops.setFrame = [](HWND, int x, int y, int cw, int ch) {
    lastSet = RECT{x, y, x + cw, y + ch};
    return true;
  };
  // Always reports the same frame, whatever was set, so a 5 or 6 in the checks can only have come
  // through this hook.
  ops.getFrame = [](HWND, RECT* f) {
    *f = RECT{5, 6, 105, 56};
    return true;
  };
  SetNativeWindowOps(win.hwnd, &ops);
  w.Move(7, 8);
  EXPECT_EQ(lastSet.left, 7);
  EXPECT_EQ(lastSet.right, 7 + 320);
  EXPECT_EQ(w.GetWindowPos().x, 5);
  // The message carries zeros, so the 6 in windowY is read back from the window and not taken from
  // lParam.
  EXPECT_EQ(w.HandleMessage(win.hwnd, WM_MOVE, 0, 0), 1);
  EXPECT_EQ(w.windowY, 6);
}

TEST(WindowBase, StylesFollowTheWindow) {
  PlainWindow win;
  WindowBase w;
  w.hwnd = win.hwnd;
  // The style is set on the handle and not on w. AddStyle must pick it up from there, or WS_POPUP
  // would be missing from w.style. The casts are needed because WS_POPUP is the top bit and does
  // not fit a signed LONG.
  SetWindowLong(win.hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP));
  w.AddStyle(WS_DISABLED);
  EXPECT_EQ(w.style, WS_POPUP | WS_DISABLED);
  EXPECT_FALSE(IsWindowEnabled(win.hwnd));
  w.RemoveStyle(WS_DISABLED);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(win.hwnd, GWL_STYLE)), WS_POPUP);
  EXPECT_TRUE(IsWindowEnabled(win.hwnd));
}

TEST(WindowBase, ACommandArrivingDuringACommandIsDropped) {
  PlainWindow win;
  CommandCounter w;
  EXPECT_EQ(w.HandleMessage(win.hwnd, WM_COMMAND, 1000, 0), 1);
  EXPECT_EQ(w.calls, 1);
  EXPECT_EQ(w.nested, 0);
  // Back at 0 after the outer command; a count left standing would drop every later command as
  // well.
  EXPECT_EQ(w.inCommand, 0);
  // and the next one is handled again
  EXPECT_EQ(w.HandleMessage(win.hwnd, WM_COMMAND, 1001, 0), 1);
  EXPECT_EQ(w.calls, 2);
}

TEST(WindowBase, MessagesHandledAndTheHandleForgottenOnDestroy) {
  PlainWindow win;
  WindowBase w;
  // w was never given a handle: HandleMessage stores the one that arrives with the message. A
  // handled message returns 1, an unknown one 0.
  EXPECT_EQ(w.HandleMessage(win.hwnd, WM_ACTIVATEAPP, 1, 0), 1);
  EXPECT_EQ(w.hwnd, win.hwnd);
  EXPECT_EQ(w.HandleMessage(win.hwnd, WM_USER + 7, 0, 0), 0);
  EXPECT_EQ(w.HandleMessage(win.hwnd, WM_DESTROY, 0, 0), 1);
  EXPECT_EQ(w.hwnd, nullptr);
}

TEST(WindowBase, MessageNames) {
  EXPECT_STREQ(WindowBase::MessageName(WM_CREATE), "WM_CREATE");
  EXPECT_STREQ(WindowBase::MessageName(WM_KEYDOWN), "WM_KEYFIRST");  // the first of a shared number wins
  EXPECT_STREQ(WindowBase::MessageName(WM_MOUSEMOVE), "WM_MOUSEFIRST");
  EXPECT_STREQ(WindowBase::MessageName(WM_USER), "WM_USER");
  // WM_USER is 1024; a number without a name comes out in decimal.
  EXPECT_STREQ(WindowBase::MessageName(WM_USER + 2), "1026");
}

TEST(WindowBase, TraceLineOfAMessage) {
  ScopedGameFolder game;
  std::string path = game.Path() + "/trace.txt";
  SetTraceLog(1, path.c_str());
  PlainWindow win;
  WindowBase w;
  w.name = "dlg";
  w.traceMessages = 1;
  // The words are packed so that the signs show: 3 * 65536 + 4 = 196612, and -2 * 65536 + 5 =
  // -131067, whose high word must be printed as -2 and not as 65534.
  w.HandleMessage(win.hwnd, WM_USER + 2, (3u << 16) | 4u, (-2 << 16) | 5);
  w.HandleMessage(win.hwnd, 0x000D, 0, 0);  // WM_GETTEXT is never traced
  // Tracing is switched on for the whole process, so it is turned off before the file is read and
  // before other tests run.
  SetTraceLog(0, "");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("dlg | msg:1026 | wp:196612(3,4) | lp:-131067(-2,5)"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("msg:WM_GETTEXT"), std::string::npos);
}

TEST(WindowBase, MouseOutsideTheUsableAreaLeavesTheStateAlone) {
  PlainWindow win;
  WindowBase w;
  w.hwnd = win.hwnd;
  w.SetGeometry(10, 10, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0);
  // The window sits far away from any cursor position.
  SetWindowPos(win.hwnd, -100000, -100000, 10, 10);
  // A marker value: it survives the first call, which returns 0. The second call differs only in
  // its first argument, and that alone makes it update the position outside the 10 by 10 area.
  w.mouse.x = 77;
  EXPECT_EQ(w.UpdateMouse(0, 7), 0);
  EXPECT_EQ(w.mouse.x, 77);
  EXPECT_EQ(w.UpdateMouse(1, 7), 1);
  EXPECT_NE(w.mouse.x, 77);
}
