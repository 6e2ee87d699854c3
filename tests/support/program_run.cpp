/*
 * Resets the start-up globals and brings the program up and down around a test. OpenWindow
 * installs the hooks before it creates the window, and takes them out again if that fails. opened_
 * records that there is something to undo, and End undoes it in reverse order.
 */
#include "support/program_run.h"

#include "app/main_window.h"
#include "app/startup.h"
#include "platform/messages.h"
#include "platform/sdl_window.h"
#include "records/stage_data.h"
#include "records/system_ini.h"
#include "records/user_data.h"
#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "scene/scene_manager.h"

void ResetProgramGlobals() {
  SystemIni = SystemIniSettings{};
  TestPlay = 0;
  SceneManager.CurrentScene = SceneManager.PreviousScene = SceneManager.GameKind = 0;
  SceneManager.RankingsOn = SceneManager.TitleItem = SceneManager.NextScene = 0;
  SceneManager.ChallengeRow = SceneManager.ChallengeTopRow = 0;
  SceneManager.CurrentBgm = 0;
  OptionData.SetDefaults();
  CurrentStage.stagePath.clear();
  ResetCloseSequence();
}

HWND ProgramRun::OpenWindow() {
  InstallEventHooks();
  HWND window = CreateMainWindow();
  if (!window) {
    RemoveEventHooks();
    return nullptr;
  }
  MainWindowHandle = window;
  opened_ = true;
  return window;
}

bool ProgramRun::Start(const char* commandLine) {
  return OpenWindow() && InitGame(commandLine, SW_SHOWNORMAL);
}

// Also cleans up after a failed InitGame, since opened_ is set before it runs. A second call does
// nothing.
void ProgramRun::End() {
  if (!opened_) return;
  opened_ = false;
  UnInitGame();
  DestroyMainWindow();
  ReleaseMainWindow();
  RemoveEventHooks();
}
