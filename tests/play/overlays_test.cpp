/*
 * Checks the timed waits, messages and pop-ups laid over the stage. AddOverlay puts an entry into
 * the scene's list, SetUpOverlay fills it from a kind, a text and settings, and UpdateOverlayEntry
 * then runs once per frame, draws to the back buffer and returns true when the entry has ended.
 * Its last argument is 1 for a frozen frame and 0 for a running one. Positions depend on the
 * scene's cameras and on characters found by serial, so the fixture provides one character and
 * follows a change to the character list with MarkObjectsChanged.
 */
#include "play/overlays.h"

#include <gtest/gtest.h>

#include "support/draw_fixture.h"
#include "gfx/font.h"
#include "records/user_data.h"

namespace {

using namespace drawtest;

// The window is kept within 0..640 - w across and 20..480 - h down. The right-hand rule already
// acts one pixel early: x 589 with width 50 ends at 639 and is moved on to 590.
TEST(OverlayClamp, KeepsTheWindowOnTheScreen) {
  struct Case {
    int x, y, w, h, cx, cy;
  } cases[] = {{600, 10, 100, 30, 540, 20}, {-5, 19, 50, 30, 0, 20}, {100, 20, 50, 30, 100, 21 - 1},
               {100, 460, 50, 30, 100, 450}, {589, 100, 50, 30, 590, 100}, {590, 100, 50, 30, 590, 100},
               {591, 100, 50, 30, 590, 100}};
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    ClampOverlay(x, y, c.w, c.h);
    EXPECT_EQ(x, c.cx) << c.x;
    EXPECT_EQ(y, c.cy) << c.y;
  }
}

class OverlayTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    globals_.Set(CurrentPlayScene, &scene_);
    globals_.Keep(GameProgress.variables);
    InitFontDefinitions();
    CreateFontTable(Fonts, FontDefinitions, 3);
    // With both cameras at 320, the character at (420, 400) appears at (100, 80) on the screen.
    scene_.HorizontalCamera.Position = 320;
    scene_.VerticalCamera.Position = 320;
    scene_.StageVariables.assign(255, 0);
    EnemyChara& c = scene_.CharaList.emplace_back();
    c.Serial = 7;
    c.X = 420, c.Y = 400;
    c.PictureWidth = c.PictureHeight = 32;
    scene_.MarkObjectsChanged();
  }
  void TearDown() override {
    // Overlays can own surfaces, so they go first, while the fonts and the drawing set-up still
    // exist.
    scene_.OverlayList.clear();
    ReleaseStagePictures();
    ReleaseFontTable(Fonts, nullptr, 3);
    DrawTest::TearDown();
  }
  PlayScene scene_;
};

TEST_P(OverlayTest, AGameWaitCountsDownInFrozenFramesAndEnds) {
  OverlayEntry& e = AddOverlay(scene_, scene_.OverlayList.end());
  // The second argument picks the kind of overlay: 0 a game wait, 1 a message, 2 a pop-up.
  SetUpOverlay(e, 0, "", GameWaitSettings(3));
  int frames = 0;
  while (!UpdateOverlayEntry(e, &BackBuffer, 1) && frames < 10) ++frames;
  EXPECT_EQ(frames, 3);  // three frames drawn, the fourth ends it
}

TEST_P(OverlayTest, APopUpKeepsItsFirstPositionAndAMessageClosesWithItsCharacter) {
  OverlayEntry& popup = AddOverlay(scene_, scene_.OverlayList.end());
  SetUpOverlay(popup, 2, "", PopupSettings(2, 1, 0, 7));
  int x = 0, y = 0;
  bool gone = false;
  OverlayPosition(popup, x, y, gone);
  EXPECT_FALSE(gone);
  EXPECT_EQ(x, 100 + 16 - 8);  // centred over the picture: 420 - 320 + 32 / 2 - 16 / 2
  EXPECT_EQ(y, 80 - 16);       // its bottom on the picture's top
  UpdateOverlayEntry(popup, &BackBuffer, 0);
  EXPECT_EQ(popup.Latched, 1);
  EXPECT_EQ(popup.LatchedX, x);

  OverlaySettings attached;
  attached.positionMode = 1;
  attached.ownerSerial = 7;
  // The pop-up's reference is used again after this insertion, so OverlayList must not move its
  // entries when it grows.
  OverlayEntry& message = AddOverlay(scene_, scene_.OverlayList.end());
  SetUpOverlay(message, 1, "Hello", attached);
  ASSERT_NE(message.Surface, nullptr);
  EXPECT_FALSE(UpdateOverlayEntry(message, &BackBuffer, 0));
  scene_.CharaList.clear();
  scene_.MarkObjectsChanged();
  EXPECT_TRUE(UpdateOverlayEntry(message, &BackBuffer, 0)) << "its character has gone";
  EXPECT_EQ(message.Surface, nullptr);
  EXPECT_FALSE(UpdateOverlayEntry(popup, &BackBuffer, 0)) << "a latched pop-up stays";
}

TEST_P(OverlayTest, LiveEscapesRefreshOnTheirIntervalAndRemakeTheSurfaceOnlyOnANewSize) {
  scene_.StageVariables[10] = 5;
  OverlaySettings st;
  st.liveEscapes = 1;
  st.refresh = 1;
  st.refreshInterval = 30;
  st.noOpening = 1;
  OverlayEntry& e = AddOverlay(scene_, scene_.OverlayList.end());
  SetUpOverlay(e, 1, "#S10_3.", st);
  EXPECT_EQ(e.DisplayText, "  5");
  DDSURFACEDATA* first = e.Surface;
  scene_.StageVariables[10] = 42;
  // A refresh comes when the frame counter is a multiple of the interval: 29 is skipped, 30 and 60
  // are taken.
  scene_.FrameCounter = 29;
  UpdateOverlayEntry(e, &BackBuffer, 0);
  EXPECT_EQ(e.DisplayText, "  5") << "not yet on the interval";
  scene_.FrameCounter = 30;
  UpdateOverlayEntry(e, &BackBuffer, 0);
  EXPECT_EQ(e.DisplayText, " 42");
  EXPECT_EQ(e.Surface, first) << "same size: drawn again into the same surface";
  scene_.StageVariables[10] = 12345;
  scene_.FrameCounter = 60;
  UpdateOverlayEntry(e, &BackBuffer, 0);
  EXPECT_EQ(e.DisplayText, "12345");
  // Five characters no longer fit the three-wide surface, so a new one is made; a single
  // registered surface shows that the old one was released.
  EXPECT_EQ(Off_Msg.size(), 1u);
  // An interval of 0 never refreshes (and never divides by it).
  e.RefreshInterval = 0;
  scene_.StageVariables[10] = 1;
  UpdateOverlayEntry(e, &BackBuffer, 0);
  EXPECT_EQ(e.DisplayText, "12345");
}

TEST_P(OverlayTest, AMessageIsCopiedAtItsPlaceAfterItsOpening) {
  OverlaySettings st;
  st.windowFlag = 0;
  st.offsetX = -200;  // the centre moved left
  OverlayEntry& e = AddOverlay(scene_, scene_.OverlayList.end());
  SetUpOverlay(e, 1, "\x81\xa1\x81\xa1\x81\xa1", st);  // three full-width squares
  EXPECT_EQ(e.Opening, 1);
  auto drawnAt = [&] {
    // The buffer is repainted each time so that only pixels from this one update are counted.
    // Every call also advances the opening by a step, so the number of calls matters.
    DDFillRect(&BackBuffer, 0, 0, 640, 480, kRed);
    UpdateOverlayEntry(e, &BackBuffer, 1);
    auto f = Frame();
    int changed = 0;
    for (int y = 0; y < 480; y += 2)
      for (int x = 0; x < 640; x += 2) changed += At(f, x, y) != kRgbRed;
    return changed;
  };
  for (int step = 1; step < 10; ++step) EXPECT_EQ(drawnAt(), 0) << "opening step " << step;
  EXPECT_GT(drawnAt(), 0) << "from step 10 the text shows, also in frozen frames";

}

// Each OverlayTest case runs once per back end; the clamp test draws nothing and runs once.
INSTANTIATE_TEST_SUITE_P(BackEnds, OverlayTest, testing::Bool(), BackEndName);

}  // namespace
