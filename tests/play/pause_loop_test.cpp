#include "play/pause_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "support/draw_fixture.h"
#include "platform/messages.h"
#include "play/overlays.h"
#include "runtime/player_input.h"
#include "runtime/program_state.h"
#include "runtime/thread.h"
#include "scene/scene_manager.h"

namespace {

using namespace drawtest;

// Per pass of the loop: 'Z' decide held, '.' nothing held; past the end nothing is held. A
// negative quitAt asks nothing; otherwise the close sequence's quit comes on that pass.
struct Script {
  std::string keys;
  int quitAt = -1;
  int passes = 0;
};

void Feed(PlayerInput& input, int pass, void* context) {
  Script& s = *static_cast<Script*>(context);
  s.passes = pass + 1;
  input.Directions = 0;
  input.Buttons = pass < static_cast<int>(s.keys.size()) && s.keys[static_cast<size_t>(pass)] == 'Z' ? 1 : 0;
  if (pass == s.quitAt && CurrentPlayScene) {
    // What WM_CLOSE does while the pause thread runs.
    CurrentPlayScene->QuitFlag = 1;
    PostThreadMessage(thPause.m_threadId.load(), WM_QUIT, 0, 0);
  }
}

class PauseLoopTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    globals_.Set(CurrentPlayScene, &scene_);
    globals_.Keep(PlayerInputs);
    globals_.Keep(SceneManager.FrameRate);
    SceneManager.FrameRate = 1000;  // no need to pace the test at 60 frames a second
    AppActive.store(1);
    globals_.Defer([] { SetPauseInputFeed(nullptr, nullptr); });
    scene_.HorizontalCamera.Cells = 30, scene_.HorizontalCamera.RowShift = 5;
    scene_.VerticalCamera.Cells = 30;
    scene_.MapBlocks.assign(32 * 30, MapBlock{});
    scene_.TimeLimitOff = 1;
    // A probe that counts the frames the loop draws: a timer counting while frozen.
    OverlayEntry& probe = AddOverlay(scene_, scene_.OverlayList.end());
    SetUpOverlay(probe, 0, "", GameWaitSettings(kProbeFrames));
    probeSerial_ = probe.Serial;
  }
  int Run(int kind, int waitForDecide, int frames, int noDelay, Script& script) {
    SetPauseRequest(scene_.Pause, kind, waitForDecide, frames, noDelay);
    SetPauseInputFeed(&Feed, &script);
    PauseLoop();
    auto it = FindOverlay(scene_, probeSerial_);
    return it == scene_.OverlayList.end() ? -1 : kProbeFrames - it->TimerFrames;
  }
  static constexpr int kProbeFrames = 100000;
  PlayScene scene_;
  int probeSerial_ = 0;
};

TEST_P(PauseLoopTest, TimedWaitsDrawTheirFramesAndEndOnTheNextPass) {
  struct Case {
    const char* name;
    int kind, frames;
  } cases[] = {{"game wait of 5 (30 frames)", PAUSE_GAME_WAIT, 30},
               {"timed message", PAUSE_MESSAGE, 12},
               {"extra-life notice", PAUSE_EXTRA_LIFE, 30},
               {"effect", PAUSE_EFFECT, 1}};
  int drawnBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script{"ZZZZZZZZZZ"};  // decide does not end a timed wait
    int drawn = Run(c.kind, 0, c.frames, 0, script);
    EXPECT_EQ(drawn - drawnBefore, c.frames);
    EXPECT_EQ(script.passes, c.frames + 1);
    drawnBefore = drawn;
  }
}

TEST_P(PauseLoopTest, KeyWaitIgnoresDecideAtFirstAndNeedsAFreshPress) {
  struct Case {
    const char* name;
    int noDelay, latchedBefore;
    const char* keys;
    int drawn;
  } cases[] = {
      {"pressed at once, no delay", 1, 0, "..Z", 2},
      {"the first 10 frames ignore decide", 0, 0, ".....Z....Z", 10},
      {"a press held through the delay must be let go", 0, 0, "...ZZZZZZZZZZ..Z", 15},
      {"a decide held from before the wait", 1, 1, "ZZZZZ.Z", 6},
      {"a decide down on the first pass counts as held from before", 1, 0, "ZZZZZ.Z", 6},
      {"a fresh press on the second pass", 1, 0, ".Z", 1},
  };
  int drawnBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerInputs[0].ButtonLatch = c.latchedBefore;
    PlayerInputs[0].Buttons = c.latchedBefore;
    scene_.SwallowButtons = 0;
    Script script{c.keys};
    int drawn = Run(PAUSE_MESSAGE, 1, 0, c.noDelay, script);
    EXPECT_EQ(drawn - drawnBefore, c.drawn);
    EXPECT_EQ(scene_.SwallowButtons, 1) << "the key that ended the wait does not act in the game";
    drawnBefore = drawn;
  }
  // The game's own input is as it was: the loop read a copy.
  EXPECT_EQ(PlayerInputs[0].Buttons, 0);
}

TEST_P(PauseLoopTest, ACloseDuringTheWaitEndsItAtOnce) {
  Script script{"", 4};
  int drawn = Run(PAUSE_MESSAGE, 1, 0, 0, script);
  EXPECT_EQ(drawn, 5);  // passes 0..4 drew; the quit ends the loop before another frame
  EXPECT_EQ(thPause.m_hThread.load(), nullptr);
  // A wait that starts with the quit flag set returns at once.
  Script again{""};
  EXPECT_EQ(Run(PAUSE_GAME_WAIT, 0, 30, 0, again), drawn);
  EXPECT_EQ(again.passes, 0);
  scene_.QuitFlag = 0;
}

TEST_P(PauseLoopTest, TheGameThreadDrawsAgainAfterTheWait) {
  // The pause thread drew the stage (the empty colour over the red); afterwards this thread
  // holds the drawing again.
  DDFillRect(&BackBuffer, 0, 0, 640, 480, kRed);
  Script script{""};
  Run(PAUSE_GAME_WAIT, 0, 3, 0, script);
  EXPECT_EQ(At(Frame(), 100, 100), kRgbGrey);
  DDFillRect(&BackBuffer, 0, 0, 640, 480, kBlue);
  EXPECT_EQ(At(Frame(), 100, 100), kRgbBlue);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PauseLoopTest, testing::Bool(), BackEndName);

}  // namespace
