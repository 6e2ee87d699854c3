/*
 * Enters a finished run's new records and then shows the rankings until the player decides.
 * RegisterRanking gets the name, inserts the values the play scene holds into RankingFile, saves
 * it and starts RankingViewLoop on a second thread. Drawing belongs to one thread at a time: the
 * caller detaches before the start and attaches again after the wait, while the loop attaches and
 * detaches in between. Both read the same scene, which must outlive the view.
 */
#include "scenes/ranking_entry.h"

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "scene/frame_steps.h"
#include "runtime/window_requests.h"
#include "scene/scene_manager.h"
#include "gfx/dd_device.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "play/play_calls.h"
#include "play/play_scene.h"
#include "play/run_progress.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"
#include "runtime/thread.h"
#include "scenes/menu_cursor.h"
#include "scenes/ranking_display.h"
#include "scenes/rankings.h"

void RegisterRanking(PlayScene& scene) {
  if (!SceneManager.RankingsOn || !scene.NewRecordFlag || scene.RankingRegistered) return;
  const int mode = OptionData.rankingEntryMode;
  std::string name;
  // Modes 1 and 3 use the name from the options; any other mode asks for it.
  if (mode == 1 || mode == 3) {
    name = OptionData.rankingName;
  } else {
    // The dialog edits the scene's name, so that is first filled from the progress. Copying the
    // result back makes it the suggestion for the next entry.
    scene.RankingName = GameProgress.rankingName;
    SendDialogRequest(WindowRequest::NameDialog, 0, NameDialogDone);
    GameProgress.rankingName = scene.RankingName;
    name = scene.RankingName;
  }
  RequestSound(16);
  for (int i = 0; i < kRankingCategoryCount && i < static_cast<int>(RankingFile.tables.size()); ++i) {
    // A category without a stored position counts as -1 and is left out. The position only tells
    // whether to insert; InsertRankEntry finds the place again from the value.
    const int position = i < static_cast<int>(scene.RankingPositions.size()) ? scene.RankingPositions[i] : -1;
    const int value = i < static_cast<int>(scene.CategoryValues.size()) ? scene.CategoryValues[i] : 0;
    if (position != -1) InsertRankEntry(RankingFile.tables[i], name, value);
  }
  if (!SaveRankingFile(RankingFile, SceneManager.GameKind, GameProgress.currentStageName))
    WriteReport("%s のランキングの保存に失敗しました", GameProgress.currentStageName.c_str());
  // Makes a second call return at the top, so the same run is not entered twice.
  scene.RankingRegistered = 1;
  DDDetachDrawingThread();
  // A post fails until the new thread has its message queue, hence the retry each millisecond. If
  // the thread does not start, drawing simply returns to this one.
  if (RankingThread.Start(RankingViewLoop, &scene)) {
    // The view can end before a post reaches it (a decide on its first frames).
    while (!PostThreadMessage(RankingThread.m_threadId.load(), WM_APP, 0, 0) && RankingThread.Running()) Sleep(1);
    RankingThread.Wait();
  }
  DDAttachDrawingThread();
}

unsigned RankingViewLoop(void* argument) {
  PlayScene& scene = *static_cast<PlayScene*>(argument);
  DDAttachDrawingThread();
  EnsureMessageQueue();
  StepRankingCategory(GameProgress, SceneManager.GameKind, 0);
  bool decided = false;
  while (!decided) {
    MSG msg;
    // The continue empties the queue before a frame is drawn. WM_QUIT leaves decided false, so the
    // view ends without the decide sound.
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      continue;
    }
    if (!AppActive.load()) {
      Sleep(1);
      continue;
    }
    WaitFrame();
    // When the surfaces cannot be restored, the main window is asked to close; this loop itself
    // runs on until a decide or WM_QUIT.
    if (!RestoreLostSurfaces()) PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
    PollPlayerInput();
    PlayerInput& input = CheckedAt(PlayerInputs, 0);
    input.LatchButtons(0);
    input.ApplyKeyRepeat();
    if (input.Buttons & 1) {
      decided = true;
      break;
    }
    if ((input.Buttons & 8) && CountEnabledRankings(SystemData, SceneManager.GameKind) > 1) {
      RequestSound(6);
      StepRankingCategory(GameProgress, SceneManager.GameKind, 1);
    }
    // The stage is drawn first as the background, then the table over it, and the finished frame
    // is presented last.
    DrawStageFrame(0, 1, 0, 1);
    const int c = GameProgress.rankingCategory;
    const int row = c >= 0 && c < static_cast<int>(scene.RankingPositions.size()) ? scene.RankingPositions[c] : -1;
    DrawRanking(RankingFile, &BackBuffer, 184, 64, c, row);
    PresentFrame();
  }
  if (decided) RequestSound(1);
  DDDetachDrawingThread();
  return 1;
}
