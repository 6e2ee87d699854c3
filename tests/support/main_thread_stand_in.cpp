/*
 * Gives the test thread a message queue and optionally a main window, then lets the test collect
 * posted messages or serve sent ones.
 */
#include "support/main_thread_stand_in.h"

#include "platform/clock.h"
#include "runtime/window_requests.h"

MainThreadStandIn::MainThreadStandIn() {
  EnsureMessageQueue();
  TakeQueued();
}

MainThreadStandIn::MainThreadStandIn(WNDPROC proc) : MainThreadStandIn() {
  window_ = CreateWindowHandle(proc);
  previous_ = MainWindowHandle;
  MainWindowHandle = window_;
}

MainThreadStandIn::~MainThreadStandIn() {
  if (window_) {
    MainWindowHandle = previous_;
    // A close the test drove may have destroyed it already.
    if (IsWindow(window_)) DestroyWindowHandle(window_);
  }
  // Emptied last, so that messages left by destroying the window go too.
  TakeQueued();
}

std::vector<MSG> MainThreadStandIn::TakeQueued() {
  std::vector<MSG> taken;
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) taken.push_back(m);
  return taken;
}

int MainThreadStandIn::TakeCloseRequests() {
  int n = 0;
  // Each match adds 1; the other messages taken here are dropped.
  for (const MSG& m : TakeQueued()) n += m.message == WM_CLOSE && m.hwnd == window_;
  return n;
}

void MainThreadStandIn::ServeUntil(const std::function<bool()>& done) {
  // 2000 rounds of 1 ms bound the wait; done() is asked before each one.
  for (int i = 0; i < 2000 && !done(); ++i) {
    ProcessSentMessages();
    Sleep(1);
  }
}
