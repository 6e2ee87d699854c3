#include "app/main_window.h"

#include "runtime/window_requests.h"
#include "runtime/program_state.h"
#include "scenes/menu_scenes.h"
#include "play/play_scene.h"
#include "play/replays.h"
#include "app/window_placement.h"
#include "records/system_ini.h"
#include "gfx/graphics.h"
#include "platform/gtk_dialog.h"
#include "platform/sdl_window.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/checked_access.h"
#include "runtime/report_log.h"
#include "runtime/thread.h"
#include "sound/music_manager.h"
#include "sound/sound_effects.h"
#include "ui/file_dialogs.h"

MainWindowObject MainWindow;
RECT ClientScreenRect;

namespace {

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

// Display name and pattern, each closed by a NUL; the list ends with a second NUL.

void FinishFileRequest(int accepted) {
  FileRequestAccepted.store(accepted);
  FileRequestDone.store(1);
}

void HandleNameDialog() {
  DDSetDialogMode(1);
  SuspendWorkers();
  if (!RunNameEntryDialog(&MainWindow, POINT{ClientScreenRect.left, ClientScreenRect.top})) ReportOutOfMemory();
  DDSetDialogMode(0);
  ResumeWorkers();
  NameDialogDone.store(1);
}

// A file that cannot be read or written is not accepted; the requester goes on where it was.
void HandleLoadStageDialog() {
  std::string path;
  if (!AskStageFile(path, SystemIni.English)) return FinishFileRequest(0);
  // The stage loader has shown its message; the title stays.
  if (!StartFromStageFile(path.c_str(), 0)) return FinishFileRequest(0);
  FinishFileRequest(1);
}

void HandleLoadReplayDialog() {
  std::string path;
  if (!AskReplayFile(path, SystemIni.English)) return FinishFileRequest(0);
  // The replay reader has shown its message; the title stays.
  if (!LoadReplayForRequest(path.c_str())) return FinishFileRequest(0);
  FinishFileRequest(1);
}

void HandleSaveReplay(WPARAM which) {
  char path[MAX_PATH] = {};
  if (!ChooseReplayFileNameForRequest(path, MAX_PATH)) return FinishFileRequest(0);
  // A failed save is reported by the writer; play goes on.
  if (!WriteReplayForRequest(which == 1 ? 1 : 0, path)) return FinishFileRequest(0);
  FinishFileRequest(1);
}

void HandlePlayMusic(WPARAM slot, LPARAM number) {
  if (slot <= 3) {
    int screen = static_cast<int>(slot);
    int n = SystemData.ScreenMusicNumber(screen);
    if (n == 0) {
      StopMusic();
      return;
    }
    SetMusicSlotFile(screen, CheckedAt(ProjectDatabase.Bgm, n).fileName);
    PlayMusicSlot(0, screen, CheckedAt(SystemData.screenMusicLoop, screen), 0, 1);
  } else if (slot == 4) {
    int n = static_cast<int>(number);
    GameProgress.music = n;
    SetMusicSlotFile(4, CheckedAt(ProjectDatabase.Bgm, n).fileName);
    if (n == 0)
      StopMusic();
    else
      PlayMusicSlot(0, 4, GameProgress.musicLoop, 0, 1);
  }
}

void CloseSequence() {
  SaveWindowPlacement();
  if (thPause.m_hThread.load()) {
    // The pause loop ends first; the play scene then posts WM_CLOSE again.
    TraceLine("WM_CLOSE thPause.m_hThread");
    if (CurrentPlayScene) CurrentPlayScene->QuitFlag = 1;
    PostThreadMessage(thPause.m_threadId.load(), WM_QUIT, 0, 0);
    return;
  }
  TraceLine("WM_CLOSE 成功！");
  // From here a worker blocked in a Send to this thread is answered at once, so none can
  // hold up the joins below.
  BeginCloseSequence(GetCurrentThreadId());
  StopMusic();
  LoaderThread.Exit();
  thPause.Exit();
  RankingThread.Exit();
  TraceLine("thPause.Exit()");
  thGame.Exit();
  TraceLine("thGame.Exit()");
  DestroyMainWindow();
}

}  // namespace

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow.hwnd = window;
  MainWindow.UpdateMouse(0, 7);
  switch (message) {
    case WM_CREATE:
      MainWindow.created = 1;
      return 0;
    case WM_DESTROY:
      TraceLine("WM_DESTROY");
      MainWindow.hwnd = nullptr;
      MainWindowHandle = nullptr;
      if (LaunchedByEditor) NotifyEditor(EDITOR_ENDED, 1);
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
      ClientScreenRect = SdlClientScreenRect();
      DDUpdateClientRect(window);
      return 0;
    case WM_SIZE:
      MainWindow.RefreshGeometry();
      return 0;
    case WM_PAINT:
      if (!DDPaintsWindow()) return DefWindowProc(window, message, wParam, lParam);
      if (InitDone.load() && DDWindowed) DDPresentWindow();
      return 0;
    case WM_CLOSE:
      if (ModalRunActive()) {
        // Asked inside a dialog, file chooser or box of ours: that run ends as a cancel, the
        // request that opened it is answered, and the close comes back to the outer loop,
        // where no Send is left waiting on this thread.
        TraceLine("WM_CLOSE in a modal run");
        CancelModalRuns();
        PostMessage(window, WM_CLOSE, 0, 0);
        return 0;
      }
      CloseSequence();
      return 0;
    case WM_ACTIVATEAPP:
      AppActive.store(static_cast<int>(wParam));
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) PostMessage(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_COMMAND:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_PALETTECHANGED:
    case WM_QUERYNEWPALETTE:
      // The software display palette is set by the graphics layer itself; nothing to attach.
      return 0;
    case WindowRequest::NameDialog:
      HandleNameDialog();
      return 0;
    case WindowRequest::LoadStageDialog:
      HandleLoadStageDialog();
      return 0;
    case WindowRequest::LoadReplayDialog:
      HandleLoadReplayDialog();
      return 0;
    case WindowRequest::SaveReplay:
      HandleSaveReplay(wParam);
      return 0;
    case WindowRequest::PlaySound:
      HandlePlaySoundRequest(wParam);
      return 0;
    case WindowRequest::PlayMusic:
      HandlePlayMusic(wParam, lParam);
      return 0;
    case WindowRequest::RestoreDevice:
      DDAttachDrawingThread();
      DDRestoreSurface();
      DDDetachDrawingThread();
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

LRESULT MainWindowObject::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(window, message, wParam, lParam);
}

LRESULT MainWindowObject::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT handled = WindowBase::HandleMessage(window, message, wParam, lParam);
  if (message == WM_CREATE) OnCreate(wParam, lParam);
  return handled;
}

LRESULT MainWindowEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return MainWindow.WndProc(window, message, wParam, lParam);
}

void InstallWindowProc() {
  MainWindow.Init(0, nullptr, nullptr);
  MainWindow.windowProc = WindowProc;
}

HWND CreateMainWindow() {
  HWND window = CreateWindowHandle(MainWindowEntry);
  // Made when the graphics layer starts, with OpenGL when the settings ask for it.
  if (!CreateSdlWindow(window, 100, 100, kClientWidth, kClientHeight, true)) {
    DestroyWindowHandle(window);
    return nullptr;
  }
  BindSdlWindowGeometry(window);
  MainWindow.hwnd = window;
  SendMessage(window, WM_CREATE, 0, 0);
  return window;
}

void DestroyMainWindow() {
  HWND window = MainWindow.hwnd ? MainWindow.hwnd : MainWindowHandle;
  if (window) {
    ForgetWindowState(window);
    DestroyWindowHandle(window);
  }
  HideSdlWindow();
}

void ReleaseMainWindow() {
  MainWindow.hwnd = nullptr;
  DestroySdlWindow();
}

void ApplyWindowPlacement() {
  bool maximise = false;
  if (SystemIni.WindowMode != 0 && WindowPlacement.LoadFile(PathTable[kPathWindow]) == 1) {
    MainWindow.Move(WindowPlacement.x, WindowPlacement.y);
    if (DDWindowResizable() && SystemIni.WindowMode == 2)
      MainWindow.SetClientSize(WindowPlacement.width, WindowPlacement.height);
    maximise = WindowPlacement.maximised != 0;
  }
  if (DDTakesWholeScreen()) maximise = true;
  ShowSdlWindow(maximise);
}

void SaveWindowPlacement() {
  if (SystemIni.WindowMode == 0 || !InitDone.load()) return;
  if (SdlWindowMinimised()) return;
  HWND window = MainWindow.hwnd ? MainWindow.hwnd : MainWindowHandle;
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  WindowPlacement.x = outer.left;
  WindowPlacement.y = outer.top;
  WindowPlacement.width = client.right - client.left;
  WindowPlacement.height = client.bottom - client.top;
  WindowPlacement.maximised = SdlWindowMaximised() ? 1 : 0;
  WindowPlacement.SaveFile(PathTable[kPathWindow]);  // the result is not checked
}

bool SuspendWorkers() {
  bool ok = thGame.Suspend();
  ok = thPause.Suspend() && ok;
  ok = RankingThread.Suspend() && ok;
  ok = LoaderThread.Suspend() && ok;
  return ok;
}

bool ResumeWorkers() {
  bool ok = thGame.Resume();
  ok = thPause.Resume() && ok;
  ok = RankingThread.Resume() && ok;
  ok = LoaderThread.Resume() && ok;
  return ok;
}

void NotifyEditor(EditorNotice, int) {}
