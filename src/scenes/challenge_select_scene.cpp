/*
 * Draws the challenge stage list into an off-screen surface and copies that picture to the back
 * buffer on each frame, so a frame without changes needs just the copy. Control passes from FadeIn
 * to Select to Leave through State. Enter takes the cursor row and scroll position from
 * SceneManager, and Select writes them back when a run starts. The stage name and ranking file of
 * the row must be loaded before the picture is drawn, because the ranking table can be part of it.
 */
#include "scenes/challenge_select_scene.h"

#include <algorithm>
#include <string>

#include "scene/palette.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/font.h"
#include "gfx/surface_table.h"
#include "play/run_progress.h"
#include "records/project_paths.h"
#include "records/stage_data.h"
#include "records/stage_loading.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/window_requests.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"
#include "scenes/menu_cursor.h"
#include "scenes/ranking_display.h"
#include "scenes/rankings.h"

ChallengeLayoutData ChallengeLayout;

namespace {
// The values are the positions of the handlers added in the constructor, so both must keep the
// same order.
enum ChallengeState { kFadeIn = 0, kSelect = 1, kLeave = 2 };
bool ChallengeRankingsOn() { return CheckedAt(SystemData.rankingSettings, 1).rankingsOn != 0; }
}  // namespace

// Mask 15 latches buttons 1, 2, 4 and 8, the four that Select tests.
ChallengeSelectScene::ChallengeSelectScene() : MenuScene(15) {
  AddStateHandler(&ChallengeSelectScene::FadeIn);
  AddStateHandler(&ChallengeSelectScene::Select);
  AddStateHandler(&ChallengeSelectScene::Leave);
}

ChallengeSelectScene::~ChallengeSelectScene() {
  ReleaseScreenSurfaces({49, 45});
  ClearScreenSurfaceList();
}

// With 25 stages and listTop 18, min(10, 7) gives 7 rows; the outer max turns a negative remainder
// into 0 rows. The result depends on listTop, so it is taken again after scrolling, as
// DrawChallengeScreen does.
void ChallengeSelectScene::RefreshCounts() {
  stageCount = SystemData.allChallengeStagesOpen ? SystemData.ChallengeStages() : GameProgress.unlockedChallenges;
  stageCount = std::max(stageCount, 0);
  visibleRows = std::max(std::min(10, stageCount - listTop), 0);
}

// n counts from 1, so callers pass the list row plus 1. The name is set first because the ranking
// file is chosen by currentStageName.
void ChallengeSelectScene::PreviewChallengeStage(int n) {
  SetStageFileName(GameProgress, ChallengeStageFileName(n));
  if (SceneManager.RankingsOn) LoadRankingFile(RankingFile, SceneManager.GameKind, GameProgress.currentStageName);
}

void ChallengeSelectScene::Enter() {
  RequestScreenMusic(2);
  LoadScreenSurfaces({49, 45});
  ResetMenuCursor();
  TopCursor().row = SceneManager.ChallengeRow;
  listTop = SceneManager.ChallengeTopRow;
  PreviewChallengeStage(TopCursor().row + 1);
  if (CreateScreenSurface(640, 480, 0)) DrawChallengeScreen(ScreenSurface());
  Step = 0;
}

void ChallengeSelectScene::DrawChallengeScreen(DDSURFACEDATA* surface) {
  if (!surface) return;
  Fonts[2].DrawWindow(surface, 1, 1, 638, 478);
  const std::string& title = CheckedAt(SystemData.titleMenu, 2).label;
  // Half of a 32-pixel character is 16, so a title of 5 characters starts at 320 - 80 = 240 and is
  // centred.
  Fonts[2].DrawString(surface, 320 - 16 * CountCharacters(title.c_str()), 32, title.c_str());
  if (SystemData.challengeTotalScore && GameProgress.totalScore > 0) {
    const std::string& label = CheckedAt(SystemData.MessageTable, 4);
    const int x = 320 - ((CountCharacters(label.c_str()) + CountDigits(GameProgress.totalScore)) * 16) / 2;
    Fonts[1].DrawStringF(surface, x, 88, "%s%d", label.c_str(), GameProgress.totalScore);
  }
  const bool overlay = ChallengeRankingsOn() && GameProgress.rankingOverlay;
  if (!overlay && SystemData.challengeHighScores)
    Fonts[2].DrawStringF(surface, 32, 128, "         %s", CheckedAt(SystemData.MessageTable, 3).c_str());
  RefreshCounts();
  const std::string& stageLabel = CheckedAt(SystemData.MessageTable, 0);
  const int f = CountCharacters(stageLabel.c_str());
  for (int i = 0; i < visibleRows; ++i) {
    const int s = listTop + i, y = 160 + 32 * i;
    Fonts[2].DrawStringF(surface, 64, y, "%s%d", stageLabel.c_str(), s + 1);
    // A stage without a result entry keeps its number but gets no cleared sign or score.
    if (s < 0 || s >= static_cast<int>(GameProgress.challengeResults.size())) continue;
    const ChallengeResult& result = GameProgress.challengeResults[static_cast<size_t>(s)];
    // The label starts at x 64 and takes 32 * f pixels. For f = 5 it ends at 224, two digits fit
    // before the sign at 288, and the score starts at 352.
    if (result.cleared) DDBltFast(surface, (f + 4) * 32, y, 32, 32, &SurfaceTable[49], 96, 0, 1);
    if (SystemData.challengeHighScores) Fonts[2].DrawStringF(surface, 32 * f + 192, y, "%d", result.best);
  }
  // Drawn last so that the table lies over the rows.
  if (overlay)
    DrawRanking(RankingFile, surface, ChallengeLayout.overlayX, ChallengeLayout.overlayY, GameProgress.rankingCategory,
                -1);
}

void ChallengeSelectScene::DrawFrame() {
  DDSURFACEDATA* screen = ScreenSurface();
  if (screen) {
    // The picture is drawn, not loaded from a file, so after a loss it has to be drawn again
    // before the copy. Clearing the flag makes this happen once per loss.
    if (screen->bLost) {
      DrawChallengeScreen(screen);
      screen->bLost = 0;
    }
    DDBltFast(&BackBuffer, 0, 0, 640, 480, screen, 0, 0, 0);
  }
  CyclePaletteColours();
}

void ChallengeSelectScene::FadeIn() {
  if (ScreenBpp == 8) DrawChallengeScreen(ScreenSurface());
  DrawFrame();
  if (MenuFadeInStep()) State = kSelect;
}

void ChallengeSelectScene::Select() {
  // MoveListCursor takes its limits from these counts, so they must be current before the cursor
  // moves.
  RefreshCounts();
  MoveListCursor(Input(), 1, listTop, 160, 32, 32, visibleRows, stageCount, 1);
  PlayCursorSound(Input(), 3, 0);
  const int row = TopCursor().row;
  // A move can change both listTop and the stage whose ranking is shown, so the preview is loaded
  // before the redraw.
  if (Input().Directions & 15) {
    PreviewChallengeStage(row + 1);
    DrawChallengeScreen(ScreenSurface());
  }
  if (Pressed(1)) {
    const std::string name = ChallengeStageFileName(row + 1);
    // On failure State stays kSelect and the run fields below are untouched, so another stage can
    // be chosen.
    if (!LoadStageFile(name.c_str(), 1, &StageOriginal)) {
      RequestSound(3);
      ShowErrorBoxF("ステージファイル %s が読み込めません！", name.c_str());
      return;
    }
    RequestSound(1);
    SetStageFileName(GameProgress, CurrentStage.stagePath);
    GameProgress.stageNumber = 1;
    GameProgress.seriesPart = 1;
    GameProgress.clearNumber = row + 1;
    if (CheckedAt(SystemData.infiniteLives, 1)) {
      GameProgress.startingLives = GameProgress.lives = kUnlimitedLives;
    } else {
      // A startLives value of 3 gives startingLives 3 and lives 2.
      GameProgress.startingLives = CheckedAt(SystemData.startLives, 1);
      GameProgress.lives = GameProgress.startingLives - 1;
    }
    GameProgress.seriesFlag = 1;
    SceneManager.ChallengeRow = row;
    SceneManager.ChallengeTopRow = listTop;
    SceneManager.NextScene = SCENE_PLAY;
    SceneManager.PreviousScene = SCENE_CHALLENGE_SELECT;
    State = kLeave;
    return;
  }
  if (Pressed(2)) {
    RequestSound(2);
    SceneManager.NextScene = SCENE_TITLE;
    SceneManager.PreviousScene = SCENE_CHALLENGE_SELECT;
    State = kLeave;
    return;
  }
  if (Pressed(4)) {
    if (ChallengeRankingsOn()) {
      RequestSound(6);
      GameProgress.rankingOverlay = !GameProgress.rankingOverlay;
      DrawChallengeScreen(ScreenSurface());
    } else {
      GameProgress.rankingOverlay = 0;
    }
  } else if (Pressed(8) && ChallengeRankingsOn()) {
    // With fewer than two enabled categories there is no other one to step to.
    if (CountEnabledRankings(SystemData, SceneManager.GameKind) >= 2) {
      RequestSound(6);
      StepRankingCategory(GameProgress, SceneManager.GameKind, 1);
    }
    DrawChallengeScreen(ScreenSurface());
  }
  DrawFrame();
  // The icon goes on the back buffer after the copy, not into the screen surface, so a moving
  // cursor leaves no trace in the picture.
  DrawAccessoryIcon(0, 0, 32, TopCursor().x, TopCursor().y);
}

// Runs once per frame until the fade completes. Select has set NextScene before State became
// kLeave, and CurrentScene takes it over only at the end.
void ChallengeSelectScene::Leave() {
  if (!MenuFadeOutStep()) return;
  DDFillSurface(&BackBuffer, 16);
  ResetMenuCursor();
  SceneManager.PreviousScene = SCENE_CHALLENGE_SELECT;
  SceneManager.CurrentScene = SceneManager.NextScene;
}
