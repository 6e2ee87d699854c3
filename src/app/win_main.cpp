#include "app/win_main.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/window_requests.h"
#include "runtime/program_state.h"
#include "app/game_loop.h"
#include "scene/frame_steps.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "gfx/graphics.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/path_layer.h"
#include "platform/sdl_window.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"
#include "runtime/thread.h"

namespace {

// How long a second start waits for the running player to close after asking it to.
constexpr DWORD kRestartWaitMs = 10000;
// How long the main thread may sleep without looking at the window while the game runs.
constexpr DWORD kActivePumpMs = 16;

InstanceLock g_instanceLock;

// The single-instance guard, taken before the report log is emptied so that a second start
// never wipes the running player's log. false: this start ends.
bool TakeInstanceLock(int& exitCode) {
  if (g_instanceLock.TryAcquire(kInstanceLockFile)) return true;
  if (!g_instanceLock.FailureReason().empty()) {
    // Not another player: the folder cannot hold the lock (read-only, full, ...). Say so.
    ReportStartFailure("ゲームフォルダ %s にロックファイル %s を作れません（%s）。",
                       CurrentDirectory().c_str(), kInstanceLockFile, g_instanceLock.FailureReason().c_str());
    exitCode = 1;
    return false;
  }
  int answer = ShowMessageBox(
      "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nRunning this program now. Restart?", "二重起動",
      MB_YESNO);
  if (answer != IDYES) return false;
  // Only the process that provably holds the lock is asked to close, and this start goes on
  // only once it holds the lock itself.
  if (g_instanceLock.EndHolderAndAcquire(kInstanceLockFile, kRestartWaitMs)) return true;
  ShowMessageBox("プログラムの終了に失敗しました。", "二重起動", MB_OK);
  return false;
}

void EndThreads() {
  LoaderThread.Exit();
  thPause.Exit();
  RankingThread.Exit();
  thGame.Exit();
}

int EarlyExit(int exitCode = 0) {
  EndThreads();
  ReleaseMainWindow();
  RemoveEventHooks();
  RemoveCloseSignals();
  g_instanceLock.Release();
  return exitCode;
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, const char* commandLine, int showCommand) {
  // A signal during start-up closes the program once its message loop runs.
  InstallCloseSignals();
  SetTraceLog(0, "EC_Game.txt");
  int lockExit = 0;
  if (!TakeInstanceLock(lockExit)) return EarlyExit(lockExit);

  std::string reportPath = "Report_Game.txt";
  MakeFullPathString(reportPath);
  if (!OpenReportLog(reportPath.c_str())) {
    ReportStartFailure("レポートファイル %s を作れません（%s）。", reportPath.c_str(), std::strerror(errno));
    return EarlyExit(1);
  }
  WriteReport("App : ver %s", "693");
  WriteSystemReport();
  LaunchedByEditor = showCommand == SW_SHOW;

  InstallEventHooks();
  MainWindow.SetGeometry(640, 480, 100, 100, 640, 480, 0x80CB0000u, 0, 0, 0, 0, 0);
  HWND window = CreateMainWindow();
  if (!window) {
    ShowErrorBox("ウインドウが生成出来ません！");
    return EarlyExit();
  }
  // Set as soon as the window exists, so close requests during start-up are not lost.
  MainWindowHandle = window;
  MainWindow.CentreOnDesktop();

  TraceLine("G");
  if (LaunchedByEditor) NotifyEditor(EDITOR_STARTED, 1);
  TraceLine("H");

  if (!InitGame(commandLine ? commandLine : "", showCommand)) {
    UnInitGame();
    if (LaunchedByEditor) NotifyEditor(EDITOR_ENDED, 0);
    return EarlyExit();
  }

  InitDone.store(1);
  TraceLine("I");
  DDDetachDrawingThread();  // the game thread draws from now on
  if (thGame.Start(GameLoop, nullptr)) {
    // The thread's queue exists once it has made its first message call.
    while (!PostThreadMessage(thGame.m_threadId.load(), WM_APP, 0, 0) && thGame.Running()) Sleep(1);
  } else {
    WriteReport("thGame start failed");
    PostMessage(window, WM_CLOSE, 0, 0);
  }
  TraceLine("J");

  MSG msg;
  for (;;) {
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else {
      // Sleeps until a message or a window event comes; while active it looks at the window
      // at least once a frame even when nothing comes.
      WaitMessageTimeout(AppActive.load() ? kActivePumpMs : 0x7FFFFFFF);
    }
  }

  EndThreads();  // the close sequence has ended them; nothing may outlive WinMain
  UnInitGame();
  TraceLine("UnInitGame後");
  ReleaseMainWindow();
  RemoveEventHooks();
  RemoveCloseSignals();
  g_instanceLock.Release();
  TraceLine("ReleaseMutex後");
  return static_cast<int>(msg.wParam);
}
