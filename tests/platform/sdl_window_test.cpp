#include "platform/sdl_window.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/input_devices.h"
#include "platform/messages.h"
#include "platform/sdl_context.h"
#include "support/test_support.h"

namespace {

LRESULT IgnoreProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The test thread plays the main thread: it owns the SDL window and pumps its events.
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EnsureMessageQueue();
    Take();
    window = CreateWindowHandle(IgnoreProc);
    ASSERT_TRUE(CreateSdlWindow(window, 100, 100, 640, 480));
    InstallEventHooks();
    Take();  // whatever SDL reported while the window was made
  }
  void TearDown() override {
    RemoveCloseSignals();
    RemoveEventHooks();
    DestroySdlWindow();
    DestroyWindowHandle(window);
    Take();
  }
  // The messages posted to the window, in order (the Peek pumps SDL's events first).
  std::vector<MSG> Take() {
    std::vector<MSG> taken;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.hwnd == window) taken.push_back(m);
    return taken;
  }
  void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(g_SdlWindow);
    e.window.event = event;
    SDL_PushEvent(&e);
  }
  void PushKey(SDL_Scancode scancode, bool repeat, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(g_SdlWindow);
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }
  HWND window = nullptr;
};

TEST_F(SdlWindowTest, EventsBecomeTheWindowsMessagesInOrder) {
  ExpectCloseRequest();
  PushKey(SDL_SCANCODE_ESCAPE, false);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushKey(SDL_SCANCODE_LEFT, true);
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  std::vector<MSG> got = Take();
  struct Expected {
    UINT message;
    WPARAM wParam;
  };
  const std::vector<Expected> want = {{WM_KEYDOWN, VK_ESCAPE}, {WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 1},
                                      {WM_KEYDOWN, VK_LEFT},   {WM_PAINT, 0},       {WM_CLOSE, 0}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].message, want[i].message) << i;
    EXPECT_EQ(got[i].wParam, want[i].wParam) << i;
  }
  EXPECT_EQ(got[0].lParam & (1L << 30), 0);  // first press
  EXPECT_NE(got[3].lParam & (1L << 30), 0);  // auto-repeat
}

// The game thread reads held keys through GetAsyncKeyState; the window's events keep them.
TEST_F(SdlWindowTest, HeldKeysFollowPressReleaseAndFocus) {
  auto held = [](UINT vk) { return (GetAsyncKeyState(static_cast<int>(vk)) & 0x8000) != 0; };
  ReleaseAllKeys();
  PushKey(SDL_SCANCODE_LEFT, false);
  PushKey(SDL_SCANCODE_Z, false);
  Take();
  EXPECT_TRUE(held(VK_LEFT));
  EXPECT_TRUE(held('Z'));
  PushKey(SDL_SCANCODE_LEFT, false, SDL_KEYUP);
  Take();
  EXPECT_FALSE(held(VK_LEFT));
  EXPECT_TRUE(held('Z'));
  // Focus moving away takes the releases with it: nothing stays held.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Take();
  EXPECT_FALSE(held('Z'));
}

TEST_F(SdlWindowTest, QuitAndTermSignalsCloseThroughTheSameMessage) {
  ExpectCloseRequest();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  std::vector<MSG> got = Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_CLOSE);

  InstallCloseSignals();
  for (int sig : {SIGTERM, SIGINT}) {
    raise(sig);  // only noted by the handler; the next pump asks for the close
    got = Take();
    ASSERT_EQ(got.size(), 1u) << sig;
    EXPECT_EQ(got[0].message, WM_CLOSE);
    EXPECT_TRUE(Take().empty());
  }
}

TEST_F(SdlWindowTest, ShowingTheWindowMakesTheProgramActive) {
  // With no window manager (or no display) no focus event ever comes.
  ShowSdlWindow(false);
  std::vector<MSG> got = Take();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().message, WM_ACTIVATEAPP);
  EXPECT_EQ(got.back().wParam, 1u);
}

TEST_F(SdlWindowTest, AWaitOnTheWindowThreadSeesPostsFromOtherThreads) {
  DWORD me = GetCurrentThreadId();
  std::thread poster([me] { PostThreadMessage(me, WM_APP, 7, 0); });
  poster.join();
  WaitMessage();
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_EQ(m.wParam, 7u);
}

TEST(VirtualKeys, ScancodesMapToTheirVirtualKeys) {
  struct Case {
    SDL_Scancode scancode;
    UINT vk;
  };
  for (Case c : {Case{SDL_SCANCODE_A, 'A'}, Case{SDL_SCANCODE_Z, 'Z'}, Case{SDL_SCANCODE_0, '0'},
                 Case{SDL_SCANCODE_9, '9'}, Case{SDL_SCANCODE_F1, VK_F1}, Case{SDL_SCANCODE_F12, VK_F1 + 11},
                 Case{SDL_SCANCODE_LEFT, VK_LEFT}, Case{SDL_SCANCODE_DOWN, VK_DOWN},
                 Case{SDL_SCANCODE_RETURN, VK_RETURN}, Case{SDL_SCANCODE_LSHIFT, VK_SHIFT},
                 Case{SDL_SCANCODE_RCTRL, VK_CONTROL}, Case{SDL_SCANCODE_KP_0, VK_NUMPAD0},
                 Case{SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5}, Case{SDL_SCANCODE_ESCAPE, VK_ESCAPE},
                 Case{SDL_SCANCODE_CAPSLOCK, 0}})
    EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.vk) << c.scancode;
}

}  // namespace

namespace {

// The window starts without OpenGL (the software back end never pays for it); the OpenGL back
// end makes it over as an OpenGL window in the same place, size, title and binding, and events
// of the new window still reach the bound window handle.
TEST_F(SdlWindowTest, OpenGlBackEndMakesTheWindowOverWithOpenGl) {
  ASSERT_FALSE(SDL_GetWindowFlags(g_SdlWindow) & SDL_WINDOW_OPENGL);
  SetSdlWindowTitle("title");
  SetSdlClientSize(800, 600);
  const RECT before = SdlClientScreenRect();
  ASSERT_TRUE(MakeSdlWindowOpenGlCapable());
  EXPECT_TRUE(SDL_GetWindowFlags(g_SdlWindow) & SDL_WINDOW_OPENGL);
  EXPECT_TRUE(SDL_GetWindowFlags(g_SdlWindow) & SDL_WINDOW_HIDDEN);
  EXPECT_STREQ(SDL_GetWindowTitle(g_SdlWindow), "title");
  const RECT after = SdlClientScreenRect();
  EXPECT_EQ(after.right - after.left, 800);
  EXPECT_EQ(after.bottom - after.top, 600);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  SDL_Window* made = g_SdlWindow;
  EXPECT_TRUE(MakeSdlWindowOpenGlCapable());  // already one: kept as it is
  EXPECT_EQ(g_SdlWindow, made);
  Take();
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  std::vector<MSG> got = Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_PAINT));
}

}  // namespace
