/*
 * Calls the message and background commands directly, with no running flow, and checks what they
 * leave in the scene's overlay list and the stage's background layers. A command that waits runs
 * its own loop and takes its input from the feed set in SetUp, so PressOnce both ends the wait and
 * counts its passes in the fixture's Passes. Each test runs once per value of the Bool parameter.
 */
#include "flows/presentation_commands.h"

#include <gtest/gtest.h>

#include "support/draw_fixture.h"
#include "gfx/font.h"
#include "play/overlays.h"
#include "play/pause_loop.h"
#include "records/stage_data.h"
#include "runtime/program_state.h"
#include "scene/scene_manager.h"

namespace {

using namespace drawtest;

struct Passes {
  int count = 0;
  int pressAt = 1;
};

// Passes are numbered from 0, so count ends as the last pass index plus one. The button is down on
// pass pressAt alone and released on the others.
void PressOnce(PlayerInput& input, int pass, void* context) {
  Passes& p = *static_cast<Passes*>(context);
  p.count = pass + 1;
  input.Buttons = pass == p.pressAt ? 1 : 0;
}

class PresentationCommandTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    globals_.Set(CurrentPlayScene, &scene_);
    globals_.Keep(PlayerInputs);
    globals_.Keep(SceneManager.FrameRate);
    globals_.Keep(CurrentStage.backgrounds);
    SceneManager.FrameRate = 1000;
    AppActive.store(1);
    // The feed holds the address of passes_, which dies with the fixture, so it has to be cleared.
    globals_.Defer([] { SetPauseInputFeed(nullptr, nullptr); });
    InitFontDefinitions();
    CreateFontTable(Fonts, FontDefinitions, 3);
    scene_.HorizontalCamera.Cells = 30, scene_.HorizontalCamera.RowShift = 5;
    scene_.VerticalCamera.Cells = 30;
    // A row shift of 5 makes each row 1 << 5 = 32 blocks long, although only 30 columns are used.
    scene_.MapBlocks.assign(32 * 30, MapBlock{});
    scene_.TimeLimitOff = 1;
    SetPauseInputFeed(&PressOnce, &passes_);
  }
  void TearDown() override {
    scene_.OverlayList.clear();
    ReleaseStagePictures();
    ReleaseFontTable(Fonts, nullptr, 3);
    DrawTest::TearDown();
  }
  // An id of 0 leaves params[12] at 0, which makes a message without an id.
  static CommandRecord Message(int displayMode, int wait, const char* text, int id = 0) {
    CommandRecord c;
    c.kind = 19;
    c.params.assign(17, 0);
    c.params[6] = displayMode;
    c.params[7] = 1;
    c.params[8] = wait;
    c.params[12] = id ? 1 : 0;
    c.params[13] = id;
    c.text = text;
    return c;
  }
  PlayScene scene_;
  EnemyChara chara_;
  Passes passes_;
};

TEST_P(PresentationCommandTest, WaitingMessagesByDisplayMode) {
  struct Case {
    const char* name;
    // The expected Passes::count. A press on pass 1 gives 2; the timed wait ignores that press and
    // runs through pass 6, giving 7; 0 means the feed was never called.
    int displayMode, passes;
  } cases[] = {{"until decide", 0, 2}, {"until the stage ends: waits for decide as well", 1, 2},
               {"for a time: six frames", 2, 7}, {"an unknown mode does not wait", 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset the last case would still read the 7 of the case before it.
    passes_ = Passes{};
    scene_.Pause = PauseRequest{};
    scene_.Pause.FramesLeft = 99;  // whatever an earlier wait left behind plays no part
    MessageCommand(chara_, Message(c.displayMode, 1, "Hello"), 1);
    EXPECT_EQ(passes_.count, c.passes);
    if (c.passes) {
      EXPECT_TRUE(scene_.OverlayList.empty()) << "the waited-for window is removed after the wait";
    }
    scene_.OverlayList.clear();
  }
}

TEST_P(PresentationCommandTest, AMessageWithAnIdIsReplacedInPlaceOrClosed) {
  MessageCommand(chara_, Message(1, 0, "AAAA", 5), 0);
  MessageCommand(chara_, Message(1, 0, "second", 6), 0);
  ASSERT_EQ(scene_.OverlayList.size(), 2u);
  const int serial = scene_.OverlayList.front().Serial;
  MessageCommand(chara_, Message(1, 0, "BBBB", 5), 0);
  ASSERT_EQ(scene_.OverlayList.size(), 2u);
  EXPECT_EQ(scene_.OverlayList.front().Serial, serial) << "same size: set up again in place";
  EXPECT_EQ(scene_.OverlayList.front().DisplayText, "BBBB");
  MessageCommand(chara_, Message(1, 0, "a much longer text", 5), 0);
  ASSERT_EQ(scene_.OverlayList.size(), 2u);
  EXPECT_EQ(scene_.OverlayList.front().DisplayText, "a much longer text") << "another size: at the same place";
  // The close request finds its window by id 5, so the message with id 6 must remain.
  CommandRecord close = Message(1, 0, "", 5);
  close.params[15] = 1;
  MessageCommand(chara_, close, 0);
  ASSERT_EQ(scene_.OverlayList.size(), 1u);
  EXPECT_EQ(scene_.OverlayList.front().DisplayText, "second");
}

TEST_P(PresentationCommandTest, BackgroundLayersShowHideAndToggle) {
  CurrentStage.backgrounds.assign(2, BackgroundLayer());
  // Layers are numbered from 1 here, so layer 2 is backgrounds[1]. A how of 0 shows, 1 hides and 2
  // toggles.
  auto change = [&](int layer, int how) {
    CommandRecord c;
    c.kind = 33;
    c.params = {layer, how};
    ChangeBackgroundCommand(chara_, c);
  };
  change(2, 1);
  EXPECT_EQ(CurrentStage.backgrounds[1].shown, 0);
  change(2, 2);
  EXPECT_EQ(CurrentStage.backgrounds[1].shown, 1);
  change(1, 2);
  EXPECT_EQ(CurrentStage.backgrounds[0].shown, 0);
  change(1, 0);
  EXPECT_EQ(CurrentStage.backgrounds[0].shown, 1);
  change(0, 1);  // layer 0 and layers past the list do nothing
  change(3, 1);
  EXPECT_EQ(CurrentStage.backgrounds[0].shown + CurrentStage.backgrounds[1].shown, 2);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PresentationCommandTest, testing::Bool(), BackEndName);

}  // namespace
