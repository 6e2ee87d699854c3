// The play scene's pause, result, continue and game-over states and the leave, on a played stage.
#include <gtest/gtest.h>

#include "platform/input_devices.h"
#include "play/run_end.h"
#include "play/run_progress.h"
#include "support/play_harness.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/program_state.h"
#include "scene/scene_manager.h"
#include "scenes/menu_cursor.h"
#include "support/request_probe.h"
#include "support/test_support.h"

namespace {

// The direction values go in the first argument of Press and Frame, the button values in the
// second. They are separate words, so a button alone is written with a 0 before it.
constexpr std::uint16_t kUp = 4, kDown = 8, kDecide = 1, kCancel = 2;

class PlayMenusTest : public ::testing::Test {
 protected:
  // Only builds the stage: a floor as wide as the stage at row 12 with the hero above it. Each
  // test calls Start itself, before it touches the scene's state.
  void SetUp() override {
    globals_.Set(WriteVersion, kCurrentDataVersion);
    globals_.Keep(SystemData);
    play_.Stage(20, 15);
    play_.Block(0, 12, 20, 1);
    play_.Hero(3, 10);
  }
  // Pause lets go of the key as well; releasing it here again keeps a held key from reaching the
  // next test.
  void TearDown() override { SetVirtualKeyHeld(VK_SPACE, false); }
  PlayScene& Scene() { return play_.Scene(); }
  // Takes two frames: one with the input, one with nothing held, so that the next press counts as
  // a new one. Checks after it see the state one frame past the press; a test that must look at
  // the very frame of the press calls play_.Frame directly.
  void Press(std::uint16_t directions, std::uint16_t buttons = 0) {
    play_.Frame(directions, buttons);
    play_.Frame();
  }
  // Opens the menu with a one-frame press of the space key and then lets the menu run one frame
  // with nothing held, so that the cursor can be read afterwards.
  void Pause() {
    SetVirtualKeyHeld(VK_SPACE, true);
    play_.Frame();
    SetVirtualKeyHeld(VK_SPACE, false);
    // A failed assertion returns from this helper only; the calling test still goes on.
    ASSERT_EQ(Scene().State, PLAY_PAUSE_MENU);
    play_.Frame();
  }
  // Frames until the scene has left (its state back to -1), at most a second.
  bool Leave() {
    // Watches CurrentScene and not State, so it cannot notice a play scene that leaves and enters
    // itself again.
    for (int i = 0; i < 60 && SceneManager.CurrentScene == SCENE_PLAY; ++i) play_.Frame();
    return SceneManager.CurrentScene != SCENE_PLAY;
  }
  playtest::PlayHarness play_;
  // Declared after play_ and therefore destroyed before it, while the harness still exists.
  SavedGlobals globals_;
};

TEST_F(PlayMenusTest, PauseResumesOrCancelsBackToWherePlayStood) {
  play_.Start();
  RequestProbe probe;
  Pause();
  EXPECT_EQ(probe.Count(4), 1) << "the pause key's sound";
  EXPECT_EQ(TopCursor().row, 1) << "the cursor starts on resume";
  // Frame instead of Press: decide has to stay down into the next frame to show that the press
  // which closed the menu does not reach the hero.
  play_.Frame(0, kDecide);
  EXPECT_EQ(Scene().State, PLAY_MAIN);
  EXPECT_EQ(Scene().SwallowButtons, 1);
  play_.Frame(0, kDecide);
  EXPECT_EQ(Scene().SwallowButtons, 1) << "held buttons are swallowed until released";
  play_.Frame();
  EXPECT_EQ(Scene().SwallowButtons, 0);
  Pause();
  Press(0, kCancel);
  EXPECT_EQ(Scene().State, PLAY_MAIN);
  EXPECT_EQ(probe.Count(2), 1);
}

TEST_F(PlayMenusTest, RestartIsOfferedByTheKindOfGame) {
  struct Case {
    const char* name;
    int gameKind, retrySwitch, cleared;
    int rows;
  };
  // Free play gets its three rows with both conditions at 0 and a replay only two with both at 1,
  // so neither depends on them. Story and challenge need both.
  const Case cases[] = {
      {"free play always", 2, 0, 0, 3},
      {"replay never", 3, 1, 1, 2},
      {"story: cleared before and allowed", 0, 1, 1, 3},
      {"story: not cleared", 0, 1, 0, 2},
      {"story: not allowed", 0, 0, 1, 2},
      {"challenge: cleared and allowed", 1, 1, 1, 3},
  };
  play_.Start();
  RequestProbe probe;
  for (const Case& c : cases) {
    SceneManager.GameKind = c.gameKind;
    SystemData.pauseExitStory = SystemData.pauseExitChallenge = c.retrySwitch;
    // Number 2 is looked up as switches[2] for story but as challengeResults[1] for challenge,
    // whose list counts from 0. Both places are filled so that one case layout serves either kind.
    GameProgress.clearNumber = 2;
    GameProgress.switches.assign(1000, 0);
    GameProgress.switches[2] = c.cleared;
    GameProgress.challengeResults.assign(3, ChallengeResult());
    GameProgress.challengeResults[1].cleared = c.cleared;
    Pause();
    Press(kDown);
    // The cursor starts on row 1. With three rows, down goes to row 2; with two rows it wraps
    // round to row 0, so the row tells how many there are.
    EXPECT_EQ(TopCursor().row, c.rows == 3 ? 2 : 0) << c.name;
    Press(0, kCancel);
    ASSERT_EQ(Scene().State, PLAY_MAIN) << c.name;
  }
}

TEST_F(PlayMenusTest, RestartFromThePauseMenuStartsTheStageAgain) {
  play_.Start();
  RequestProbe probe;
  GameProgress.totalScore = 50;
  // The retry point holds 50. The 900 set afterwards stands for points won since and must be gone
  // after the restart.
  SaveRetryPoint(GameProgress);
  GameProgress.totalScore = 900;
  Pause();
  Press(kDown);
  play_.Frame(0, kDecide);
  EXPECT_EQ(Scene().State, PLAY_START_BANNER);
  EXPECT_EQ(GameProgress.totalScore, 50);
}

TEST_F(PlayMenusTest, QuitLeavesForTheTitleWithoutReloadingTheStage) {
  play_.Start();
  RequestProbe probe;
  Pause();
  // Up from resume on row 1 reaches row 0, which is quit.
  Press(kUp);
  Press(0, kDecide);
  EXPECT_EQ(Scene().State, PLAY_FADE_OUT);
  ASSERT_TRUE(Leave());
  EXPECT_EQ(SceneManager.CurrentScene, SCENE_TITLE);
  EXPECT_EQ(SceneManager.PreviousScene, SCENE_PLAY);
  EXPECT_EQ(SceneManager.FrameRate, 60);
}

TEST_F(PlayMenusTest, QuitInTestPlayClosesTheProgram) {
  play_.Start();
  RequestProbe probe;
  // Announced before the quit, because in test play the same keys ask for the program to close
  // instead of leading to the title.
  ExpectCloseRequest();
  TestPlay = 1;
  Pause();
  Press(kUp);
  Press(0, kDecide);
  EXPECT_EQ(Scene().State, PLAY_FADE_OUT);
}

TEST_F(PlayMenusTest, TheResultWaitsForItsBannerThenFinishes) {
  play_.Start();
  RequestProbe probe;
  // The played stage was never written to a file: the restart of free play cannot read it and
  // the title follows.
  ExpectReportLine("の読み込みに失敗しました！");
  AllowReportLine("エラー");
  CurrentStage.showClearBanner = 1;
  EndRun();
  // The state is entered by hand after EndRun has done the run's totals; Step 0 makes it begin
  // from its first step.
  Scene().State = PLAY_RESULT;
  Scene().Step = 0;
  play_.Frame(0, kDecide);
  play_.Frame();
  EXPECT_EQ(Scene().State, PLAY_RESULT) << "not before the counter reaches 200";
  // Together with the two frames above these make 50, enough for the counter to reach 200.
  for (int i = 0; i < 48; ++i) play_.Frame();
  EXPECT_GE(Scene().BannerCounter, 200);
  Press(0, kDecide);
  EXPECT_EQ(Scene().State, PLAY_FADE_OUT);
  EXPECT_EQ(SceneManager.NextScene, SCENE_PLAY) << "free play: the same stage again";
  ASSERT_TRUE(Leave());
  EXPECT_EQ(SceneManager.CurrentScene, SCENE_TITLE);
}

TEST_F(PlayMenusTest, WithoutTheBannerTheResultIsConfirmedAtOnce) {
  play_.Start();
  RequestProbe probe;
  SceneManager.TitleItem = 4;  // a replay plays again: no reload
  CurrentStage.showClearBanner = 0;
  EndRun();
  Scene().State = PLAY_RESULT;
  Scene().Step = 0;
  play_.Frame();
  Press(0, kDecide);
  EXPECT_EQ(Scene().State, PLAY_FADE_OUT);
  // Leave would not do here: CurrentScene remains SCENE_PLAY throughout, and only the state of -1
  // shows that the scene was left.
  for (int i = 0; i < 60 && Scene().State != -1; ++i) play_.Frame();
  EXPECT_EQ(Scene().State, -1) << "the scene enters again";
  EXPECT_EQ(SceneManager.CurrentScene, SCENE_PLAY);
}

TEST_F(PlayMenusTest, ContinueMenuRetriesOrGivesUpToTheMap) {
  play_.Start();
  RequestProbe probe;
  Scene().State = PLAY_CONTINUE_MENU;
  Scene().Step = 0;
  play_.Frame();
  EXPECT_EQ(TopCursor().row, 0) << "retry first";
  Press(0, kCancel);
  EXPECT_EQ(Scene().State, PLAY_CONTINUE_MENU) << "there is no cancel";
  play_.Frame(0, kDecide);
  EXPECT_EQ(Scene().State, PLAY_START_BANNER);
  // A frame with nothing held, so that the decide above is not still down when the menu is entered
  // a second time.
  play_.Frame();

  Scene().State = PLAY_CONTINUE_MENU;
  Scene().Step = 0;
  play_.Frame();
  Press(kDown);
  Press(0, kDecide);
  EXPECT_EQ(GameProgress.gaveUp, 1);
  EXPECT_EQ(SceneManager.NextScene, SCENE_WORLD_MAP);
  ASSERT_TRUE(Leave());
  EXPECT_EQ(SceneManager.CurrentScene, SCENE_WORLD_MAP);
}

TEST_F(PlayMenusTest, GameOverWaitsForDecideAndGoesToTheTitle) {
  play_.Start();
  RequestProbe probe;
  Scene().State = PLAY_GAME_OVER;
  // Half a second at 60 frames without input: the state does not run out by itself in that time.
  for (int i = 0; i < 30; ++i) play_.Frame();
  EXPECT_EQ(Scene().State, PLAY_GAME_OVER);
  Press(0, kDecide);
  EXPECT_EQ(Scene().State, PLAY_FADE_OUT);
  ASSERT_TRUE(Leave());
  EXPECT_EQ(SceneManager.CurrentScene, SCENE_TITLE);
}

}  // namespace
