// The play scene's states that stop the stage and talk to the player: the pause menu, the
// result, the continue menu after a miss, the game over, and the fade-out that leaves the scene.
#include <algorithm>
#include <string>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "scene/scene_manager.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/effect_blits.h"
#include "gfx/effect_colour.h"
#include "gfx/font.h"
#include "gfx/surface_table.h"
#include "platform/input_devices.h"
#include "platform/messages.h"
#include "play/play_calls.h"
#include "play/play_scene.h"
#include "play/replays.h"
#include "play/run_end.h"
#include "play/run_progress.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"
#include "scenes/menu_cursor.h"
#include "scenes/menu_scenes.h"
#include "scenes/ranking_display.h"
#include "scenes/ranking_entry.h"

namespace {

constexpr int kBannerSheet = 51;
constexpr int kMenuY = 272;

PlayerInput& PlayerOne() { return CheckedAt(PlayerInputs, 0); }

void LatchAndRepeat() {
  PlayerInput& input = PlayerOne();
  input.LatchButtons(0);
  input.ApplyKeyRepeat();
}

// Decides whether the pause menu gets its third row, the restart. Kinds 0 and 1 need both a
// SystemData switch and a cleared entry; an index outside the list counts as not cleared.
bool RestartAllowed() {
  switch (SceneManager.GameKind) {
    case 0: {
      const int32_t s = GameProgress.clearNumber;
      const bool cleared = s >= 0 && s < static_cast<int32_t>(GameProgress.switches.size()) &&
                           GameProgress.switches[static_cast<size_t>(s)] != 0;
      return SystemData.pauseExitStory && cleared;
    }
    case 1: {
      // Counts from one here, unlike kind 0: clearNumber 1 reads entry 0, and clearNumber 0
      // becomes -1, which the range check turns into not cleared.
      const int32_t s = GameProgress.clearNumber - 1;
      const bool cleared = s >= 0 && s < static_cast<int32_t>(GameProgress.challengeResults.size()) &&
                           GameProgress.challengeResults[static_cast<size_t>(s)].cleared != 0;
      return SystemData.pauseExitChallenge && cleared;
    }
    case 2: return true;
    default: return false;
  }
}

// A menu of message lines first.. at (TextBoxLeft, 272) with the cursor arrow.
int MoveMenu(int first, int rows) {
  // The x is returned so that DrawMenu can put the box where the cursor grid was laid out.
  const int x = TextBoxLeft(320, first, rows, 1);
  MoveGridCursor(PlayerOne(), x, kMenuY, 0, 16, 1, rows);
  PlayCursorSound(PlayerOne(), 2, 0);
  return x;
}

void DrawMenu(int x, int first, int rows) {
  DrawStageFrame(0, 1, 0, 1);
  DrawTextBox(x, kMenuY, first, rows, 1);
  DDBltFast(&BackBuffer, TopCursor().x, TopCursor().y, 16, 16, &SurfaceTable[49], 64, 0, 1);
}

bool Decided() { return (PlayerOne().Buttons & 1) != 0; }
bool Cancelled() { return (PlayerOne().Buttons & 2) != 0; }

}  // namespace

// Runs one pass per call: Step 0 sets the cursor once, Step 1 moves it and acts on the buttons. A
// pass that decides or cancels returns before the menu is drawn.
void PlayScene::PlayPauseMenu() {
  if (ReplayHotKeys()) return;
  const int rows = RestartAllowed() ? 3 : 2;
  if (Step == 0) {
    // Row 1 is resume, so a quick decide continues play instead of leaving.
    TopCursor().row = 1;
    Step = 1;
  } else if (Step != 1) {
    return;
  }
  LatchAndRepeat();
  const int x = MoveMenu(19, rows);
  auto resume = [&] {
    SwallowButtons = 1;
    State = SavedState;
    Step = SavedPhase;
  };
  if (Decided()) {
    RequestSound(1);
    switch (TopCursor().row) {
      case 0:
        State = PLAY_FADE_OUT;
        // Test play has no title to go back to, so the window is asked to close.
        if (TestPlay) {
          PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
        } else {
          SceneManager.NextScene = SCENE_TITLE;
          TopCursor().row = SceneManager.TitleItem;
          Step = 0;
        }
        return;
      case 1:
        resume();
        return;
      default:
        SwallowButtons = 1;
        // Progress is put back before SetStage, so the stage is set up from the restored values.
        RestoreRetryPoint(GameProgress, 1);
        SetStage(1, 0);
        Step = 0;
        State = PLAY_START_BANNER;
        return;
    }
  }
  if (Cancelled()) {
    RequestSound(2);
    resume();
    return;
  }
  DrawMenu(x, 19, rows);
}

// BannerCounter paces the result. A stage without rankings ends by itself once it reaches 200;
// otherwise a decide press is also needed, and presses before 200 do nothing. Without a clear
// banner the counter jumps to 200 on the first pass.
void PlayScene::PlayResult() {
  const bool byItself = CurrentStage.resultWithoutRankings != 0;
  const int mode = OptionData.rankingEntryMode;
  if (!byItself) {
    if (CheckPauseKey()) {
      // Step 0 makes the pause menu run its cursor set-up on its first pass.
      Step = 0;
      State = PLAY_PAUSE_MENU;
      return;
    }
    ReplayHotKeys();
    // Entry modes 0 and 1 register while F3 is down (the high bit of the key state); modes 2 and 3
    // register at the deciding press below, and only for a new record.
    if ((mode == 0 || mode == 1) && (GetAsyncKeyState(VK_F3) & 0x8000)) RegisterRanking(*this);
  }
  if (Step == 0) {
    BannerCounter = 0;
    Step = 1;
  } else if (Step != 1) {
    return;
  }
  LatchAndRepeat();
  bool finish = false;
  if (byItself) {
    finish = BannerCounter >= 200;
  } else if (Decided() && BannerCounter >= 200) {
    if (NewRecordFlag && (mode == 2 || mode == 3))
      RegisterRanking(*this);
    else
      RequestSound(1);
    finish = true;
  }
  if (finish) {
    SceneManager.NextScene = FinishStage();
    BannerCounter = 0;
    Step = 0;
    State = PLAY_FADE_OUT;
    return;
  }
  // A position of -1 means no place in that ranking, so the line about registering needs at least
  // one other value.
  const bool anyPosition =
      std::any_of(RankingPositions.begin(), RankingPositions.end(), [](int32_t p) { return p != -1; });
  if (!byItself && !RankingRegistered && anyPosition && (mode == 0 || mode == 1)) {
    // The bottom text is switched off here because the message line is drawn at y 456 in its
    // place.
    DrawStageFrame(0, 1, 0, 0);
    const std::string& line = CheckedAt(SystemData.MessageTable, 27);
    // Centred at 8 pixels per half character cell: 10 counted characters start at x 240.
    Fonts[1].DrawString(&BackBuffer, 320 - 8 * CountCharacters(line.c_str()), 456, line.c_str());
  } else {
    DrawStageFrame(0, 1, 0, 1);
  }
  if (CurrentStage.showClearBanner) {
    // At 4 a pass the split offset shrinks from 96 to 4 over 24 passes, the whole banner shows
    // from the 25th, and 200 is reached on the 50th.
    BannerCounter += 4;
    DDSURFACEDATA* sheet = &SurfaceTable[kBannerSheet];
    if (BannerCounter < 100)
      DDSplitBlt(&BackBuffer, 256, 192, 128, 32, 4, 100 - BannerCounter, sheet, 0, 64, 1, 0);
    else
      DDBltFast(&BackBuffer, 256, 192, 128, 32, sheet, 0, 64, 1);
  } else {
    BannerCounter = 200;
  }
  if (BannerCounter >= 200 && SceneManager.RankingsOn && !byItself) {
    int32_t positions[5], values[5];
    for (int i = 0; i < 5; ++i) {
      // Lists shorter than five are filled with -1 and 0, so the panel gets five defined entries.
      positions[i] = i < static_cast<int>(RankingPositions.size()) ? RankingPositions[i] : -1;
      values[i] = i < static_cast<int>(CategoryValues.size()) ? CategoryValues[i] : 0;
    }
    DrawResultPanel(&BackBuffer, 336, 224, positions, values);
  }
}

// Row 0, preselected, retries the stage; row 1 marks the run as given up and fades to the world
// map.
void PlayScene::PlayContinueMenu() {
  if (ReplayHotKeys()) return;
  if (Step == 0) {
    TopCursor().row = 0;
    Step = 1;
  }
  LatchAndRepeat();
  const int x = MoveMenu(22, 2);
  if (Decided()) {
    RequestSound(1);
    if (TopCursor().row == 0) {
      SetStage(1, 0);
      State = PLAY_START_BANNER;
    } else {
      GameProgress.gaveUp = 1;
      SceneManager.NextScene = SCENE_WORLD_MAP;
      TopCursor().row = SceneManager.TitleItem;
      Step = 0;
      State = PLAY_FADE_OUT;
    }
    return;
  }
  DrawMenu(x, 22, 2);
}

// The pause key is looked at before the replay keys and decide, so it wins when several come in
// one pass.
void PlayScene::PlayGameOver() {
  if (CheckPauseKey()) {
    Step = 0;
    State = PLAY_PAUSE_MENU;
    return;
  }
  if (ReplayHotKeys()) return;
  LatchAndRepeat();
  if (Decided()) {
    RequestSound(1);
    State = PLAY_FADE_OUT;
    SceneManager.NextScene = SCENE_TITLE;
    return;
  }
  DrawStageFrame(0, 1, 0, 1);
  if (CurrentStage.showGameOverBanner)
    DDBltFast(&BackBuffer, 248, 224, 144, 32, &SurfaceTable[kBannerSheet], 0, 96, 1);
}

void PlayScene::PlayFadeOut() {
  DrawStageFrame(0, 1, 0, 1);
  // A FadeLength of 30 gives steps of 3.0; zero or less takes the full 90 at once and avoids
  // dividing by zero.
  const double step = SceneManager.FadeLength > 0 ? 90.0 / SceneManager.FadeLength : 90.0;
  // Until the fade reports its end, each pass stops here and the scene stays unchanged.
  if (!DDFadeOut(WorkPalette, 0, 255, 0, 0, 0, step, BasePalette, false)) return;
  DDFillSurface(&BackBuffer, 16);
  // Free play starts the same stage file again from disk; leaving for another scene needs no
  // reload (a stage file changed or removed meanwhile must not close the program).
  if (SceneManager.TitleItem == 3 && !GameProgress.seriesFlag && SceneManager.NextScene == SCENE_PLAY) {
    // A copy of the path, so it stays valid for the report even if loading replaces CurrentStage.
    const std::string path = CurrentStage.stagePath;
    if (!StartFromStageFile(path.c_str(), 0)) {
      WriteReport("「%s」の読み込みに失敗しました！", path.c_str());
      // Must come before CurrentScene is set below, so a failed load leads to the title.
      SceneManager.NextScene = SCENE_TITLE;
    }
  }
  SceneManager.FrameRate = 60;
  SceneManager.PreviousScene = SCENE_PLAY;
  SceneManager.CurrentScene = SceneManager.NextScene;
  State = -1;
}
