// The main window: its object, its window procedure (the main thread's services to the other
// threads) and the close sequence.
#pragma once
#include <atomic>

#include "platform/messages.h"
#include "runtime/window_requests.h"
#include "ui/window_base.h"

// The wrapper object of the main window (the one global `MainWindow`).
class MainWindowObject : public WindowBase {
 public:
  // The window-procedure body: WindowProc.
  LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // The framework's handler, and for WM_CREATE then the created hook.
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void OnCreate(WPARAM, LPARAM) {}

  int created = 0;  // set on WM_CREATE
};
extern MainWindowObject MainWindow;

// The window procedure body of the main window.
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The registered procedure: forwards to the procedure of the one MainWindow object.
LRESULT MainWindowEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sets WindowProc as the procedure of the MainWindow object (called by start-up).
void InstallWindowProc();

// Creates the main window (hidden, 640x480 client area at (100, 100)); null on failure.
HWND CreateMainWindow();
// DestroyWindow of the main window: WM_DESTROY runs, the SDL window is hidden (it stays until
// the graphics layer has shut down) and is destroyed by ReleaseMainWindow.
void DestroyMainWindow();
void ReleaseMainWindow();
// Window placement at start from "user_data\Window.dat" (in a window), then shows the window:
// maximised when the file says so or under DirectDraw full screen.
void ApplyWindowPlacement();
// Close-sequence step: keeps the window's place in "user_data\Window.dat" (in a window, after a
// successful start, unless minimised).
void SaveWindowPlacement();

// Suspend / resume thGame, thPause, RankingThread and LoaderThread, in that order.
bool SuspendWorkers();
bool ResumeWorkers();

// The notices to the kit's editor. No editor window exists on this platform, so a notice
// finds no window and goes nowhere.
enum EditorNotice { EDITOR_STARTED, EDITOR_ENDED };
void NotifyEditor(EditorNotice notice, int value);

extern RECT ClientScreenRect;
