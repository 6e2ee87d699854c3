// The present routine both back ends share: where the picture lands in the window.
#include <gtest/gtest.h>

#include "gfx_fixture.h"
#include "platform/sdl_context.h"
#include "platform/video_output.h"
#include "support/param_names.h"

namespace {

// At 640x480 and above the scale is the largest whole number that fits: 1920x1080 allows 2, so
// 1280x960 is centred at ((1920-1280)/2, (1080-960)/2) = (320, 60). Smaller windows use a
// fractional scale: 1000x300 gives 300/480, so the width is 400. A window of zero width yields an
// empty rectangle.
TEST(PresentRectangle, AspectKeptIntegerScalingWhereItFits) {
  struct Case {
    int ww, wh;
    PresentRect r;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},     {1280, 960, {0, 0, 1280, 960}},  {1920, 1080, {320, 60, 1280, 960}},
      {700, 500, {30, 10, 640, 480}},   {320, 240, {0, 0, 320, 240}},    {1000, 300, {300, 0, 400, 300}},
      {600, 1000, {0, 275, 600, 450}},  {0, 480, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PresentRect r = ComputePresentRect(c.ww, c.wh, 640, 480);
    EXPECT_EQ(r.x, c.r.x) << c.ww << "x" << c.wh;
    EXPECT_EQ(r.y, c.r.y) << c.ww << "x" << c.wh;
    EXPECT_EQ(r.w, c.r.w) << c.ww << "x" << c.wh;
    EXPECT_EQ(r.h, c.r.h) << c.ww << "x" << c.wh;
  }
}

class WindowPresent : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    // 1300x980 leaves a border of 10 pixels on each side of a picture scaled by 2: (1300-1280)/2
    // and (980-960)/2. The session finds this window through g_SdlWindow.
    window_ = SDL_CreateWindow("", 0, 0, 1300, 980, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr);
    g_SdlWindow = window_;
  }
  void TearDown() override {
    g_SdlWindow = nullptr;
    // TearDown also runs after a failed SetUp, when window_ may still be null. The session is
    // local to the test body, so it has ended before the window goes.
    if (window_) SDL_DestroyWindow(window_);
  }
  SDL_Window* window_ = nullptr;
};

TEST_P(WindowPresent, FrameIsScaledTwiceAndCentredInTheWindow) {
  gfxtest::LayerSession s(GetParam(), 32);
  ASSERT_TRUE(s.Started());
  ASSERT_EQ(lpDTCon != nullptr, GetParam());
  // OpenGL colours carry an opaque alpha in the top byte; the software colours leave that byte
  // zero.
  DWORD red = lpDTCon ? 0xFFFF0000 : 0xFF0000, green = lpDTCon ? 0xFF00FF00 : 0x00FF00;
  DDFillRectColor(&BackBuffer, 0, 0, 640, 480, red);
  DDFillRectColor(&BackBuffer, 0, 0, 1, 1, green);
  DDFillRectColor(&BackBuffer, 639, 479, 1, 1, green);
  // The capture has to be requested before the present it should record.
  VideoCaptureNextPresent();
  if (lpDTCon) {
    ASSERT_EQ(DDPresent(60, 0, nullptr), 1);
  } else {
    DDPresentWindow();
  }
  std::vector<std::uint32_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(VideoTakeCapture(shot, w, h));
  ASSERT_EQ(w, 1300);
  ASSERT_EQ(h, 980);
  auto at = [&](int x, int y) { return shot[static_cast<size_t>(y) * w + x]; };
  EXPECT_EQ(at(9, 9), 0u) << "black border";
  EXPECT_EQ(at(10, 10), 0x00FF00u);
  EXPECT_EQ(at(11, 11), 0x00FF00u) << "one picture pixel is 2 x 2 window pixels";
  EXPECT_EQ(at(12, 10), 0xFF0000u);
  // Source pixel (639, 479) starts at 10 + 639*2 = 1288 and 10 + 479*2 = 968, and the border
  // resumes at (1290, 970).
  EXPECT_EQ(at(1288, 968), 0x00FF00u);
  EXPECT_EQ(at(1287, 967), 0xFF0000u);
  EXPECT_EQ(at(1290, 970), 0u);
}

// The software frame is converted while it is copied into the window: at every depth the
// window shows what the back buffer holds, pixel for pixel, and a frame that covers the window
// leaves nothing of the one before.
class SoftwareFramePresent : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    window_ = SDL_CreateWindow("", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr);
    g_SdlWindow = window_;
  }
  void TearDown() override {
    g_SdlWindow = nullptr;
    if (window_) SDL_DestroyWindow(window_);
  }
  // Requests a capture, presents, and returns the window's pixels row by row. The checks are
  // EXPECTs because gtest's ASSERT macros need a void function, so the caller tests the size
  // before it indexes.
  std::vector<std::uint32_t> Shown() {
    VideoCaptureNextPresent();
    DDPresentWindow();
    std::vector<std::uint32_t> shot;
    int w = 0, h = 0;
    EXPECT_TRUE(VideoTakeCapture(shot, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    return shot;
  }
  SDL_Window* window_ = nullptr;
};

TEST_P(SoftwareFramePresent, WindowShowsTheBackBufferAtEveryDepth) {
  const int bpp = GetParam();
  gfxtest::LayerSession s(false, bpp);
  ASSERT_TRUE(s.Started());
  PALETTEENTRY palette[256];
  // The multipliers are odd, so after the cast to a byte each channel takes all 256 values once.
  // Entry 100, for example, becomes (188, 155, 45).
  for (int i = 0; i < 256; ++i)
    palette[i] = PALETTEENTRY{static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3 + 1), 0};
  DDSetDisplayPaletteEntries(0, 256, palette);
  const DWORD mask = bpp == 8 ? 0xFFu : bpp == 16 ? 0xFFFFu : 0xFFFFFFu;
  // The first frame sets all colour bits, so pixels left over from it would show up in the second
  // comparison.
  DDFillSurfaceColor(&BackBuffer, mask);
  std::vector<std::uint32_t> first = Shown();
  ASSERT_EQ(first.size(), 640u * 480u);
  // Every value of each channel somewhere in the frame; a stray top byte at 32 bits.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      DWORD v = static_cast<DWORD>(x * 131 + y * 65599 + (x ^ y) * 977) & mask;
      if (bpp == 32) v |= static_cast<DWORD>(x & 0xFF) << 24;
      DDFillRectColor(&BackBuffer, x, y, 1, 1, v);
    }
  std::vector<std::uint32_t> expect(640u * 480u);
  // The expected picture is read back from the surface, which checks the present's conversion
  // against the read-back's without repeating either here.
  ASSERT_TRUE(DDReadSurfaceRgb(&BackBuffer, expect.data(), 640, 480));
  std::vector<std::uint32_t> shown = Shown();
  ASSERT_EQ(shown.size(), expect.size());
  for (size_t i = 0; i < expect.size(); ++i)
    ASSERT_EQ(shown[i], expect[i]) << "pixel " << i % 640 << "," << i / 640 << " at " << bpp << " bits";
}

INSTANTIATE_TEST_SUITE_P(Depths, SoftwareFramePresent, ::testing::Values(8, 16, 32), NameOfNumber{});

// The parameter goes straight to LayerSession as its first argument, so true must stay paired with
// OpenGL.
INSTANTIATE_TEST_SUITE_P(BackEnds, WindowPresent, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "software"; });

}  // namespace
