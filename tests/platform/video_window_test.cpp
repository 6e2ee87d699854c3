// The program's window made when the graphics layer starts: with OpenGL at once when that is
// asked for, plain for the software back end, and the software back end still presenting on
// it when the OpenGL context is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/messages.h"
#include "platform/sdl_context.h"
#include "platform/sdl_window.h"
#include "platform/video_output.h"
#include "platform/window_state.h"

namespace {

LRESULT IgnoreProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

class DeferredWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EnsureMessageQueue();
    handle_ = CreateWindowHandle(IgnoreProc);
    ASSERT_TRUE(CreateSdlWindow(handle_, 100, 100, 640, 480, true));
    BindSdlWindowGeometry(handle_);
    // Window ids count up with every window made: the next one made gets this one's plus one.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
    ASSERT_NE(probe, nullptr);
    probeId_ = SDL_GetWindowID(probe);
    SDL_DestroyWindow(probe);
  }
  void TearDown() override {
    VideoCloseGl();
    VideoCloseSoftware();
    DestroySdlWindow();
    ForgetWindowState(handle_);
    DestroyWindowHandle(handle_);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Settings made before the window exists reach the window made later.
  void SetUpTheWindow() {
    EXPECT_EQ(g_SdlWindow, nullptr);
    EXPECT_TRUE(SdlWindowDeferred());
    SetSdlWindowTitle("title");
    SetSdlClientSize(800, 600);
    EXPECT_TRUE(SetWindowPos(handle_, 30, 40, 800, 600));
    const RECT r = SdlClientScreenRect();
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 600);
  }
  void ExpectTheWindowMadeOnce(bool openGl) {
    ASSERT_NE(g_SdlWindow, nullptr);
    EXPECT_FALSE(SdlWindowDeferred());
    EXPECT_EQ(SDL_GetWindowID(g_SdlWindow), probeId_ + 1) << "one window made, not two";
    EXPECT_EQ((SDL_GetWindowFlags(g_SdlWindow) & SDL_WINDOW_OPENGL) != 0, openGl);
    EXPECT_STREQ(SDL_GetWindowTitle(g_SdlWindow), "title");
    int w = 0, h = 0;
    SDL_GetWindowSize(g_SdlWindow, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
  }
  // A software frame of one colour presented and read back from the window.
  void ExpectSoftwareFrameShows(std::uint32_t colour) {
    VideoCaptureNextPresent();
    struct Fill {
      std::uint32_t colour;
    } fill{colour};
    VideoPresentSoftware(
        640, 480,
        [](void* context, std::uint32_t* rows, int pitch) {
          const std::uint32_t c = static_cast<Fill*>(context)->colour;
          for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) rows[static_cast<size_t>(y) * pitch + x] = c;
        },
        &fill);
    std::vector<std::uint32_t> shot;
    int w = 0, h = 0;
    ASSERT_TRUE(VideoTakeCapture(shot, w, h));
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    // 640 x 480 into 800 x 600: not scaled, centred with a black border.
    EXPECT_EQ(shot[static_cast<size_t>(300) * w + 400], colour);
    EXPECT_EQ(shot[0], 0u);
  }
  HWND handle_ = nullptr;
  Uint32 probeId_ = 0;
};

TEST_F(DeferredWindow, AnOpenGlStartMakesTheWindowOnceWithOpenGl) {
  SetUpTheWindow();
  ShowSdlWindow(false);
  ASSERT_TRUE(VideoOpenGl());
  ExpectTheWindowMadeOnce(true);
  EXPECT_TRUE(SDL_GetWindowFlags(g_SdlWindow) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(VideoGlOpen());
}

TEST_F(DeferredWindow, ASoftwareStartMakesItWithoutOpenGl) {
  SetUpTheWindow();
  EXPECT_EQ(VideoRefreshRate() >= 0, true);  // asking about the display makes no window
  EXPECT_EQ(g_SdlWindow, nullptr);
  ASSERT_TRUE(VideoOpenSoftware());
  ExpectTheWindowMadeOnce(false);
  EXPECT_TRUE(SDL_GetWindowFlags(g_SdlWindow) & SDL_WINDOW_HIDDEN);
  ExpectSoftwareFrameShows(0x123456u);
}

TEST_F(DeferredWindow, ARefusedOpenGlContextFallsBackToSoftwareOnTheSameWindow) {
  SetUpTheWindow();
  VideoFailNextGlContext();
  EXPECT_FALSE(VideoOpenGl());
  EXPECT_FALSE(VideoGlOpen());
  ExpectTheWindowMadeOnce(true);
  SDL_Window* made = g_SdlWindow;
  ASSERT_TRUE(VideoOpenSoftware());
  EXPECT_EQ(g_SdlWindow, made);
  ExpectSoftwareFrameShows(0x00C08040u);
}

}  // namespace
