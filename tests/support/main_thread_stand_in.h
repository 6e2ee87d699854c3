// The test thread standing in for the program's main thread: it owns a message queue, emptied
// when the stand-in starts and when it ends, and (given a window procedure) a window of its own
// installed as MainWindowHandle, the previous handle put back afterwards.
//
//   MainThreadStandIn main(&Proc);           // requests sent to MainWindowHandle reach Proc
//   ...                                      // game code posts and sends to the window
//   std::vector<MSG> posted = main.TakeQueued();
//
// Sent messages are served whenever the queue is read (TakeQueued, ServeUntil); posted ones stay
// queued until the test takes them.
#pragma once
#include <functional>
#include <vector>

#include "platform/messages.h"

class MainThreadStandIn {
 public:
  // The queue only.
  MainThreadStandIn();
  explicit MainThreadStandIn(WNDPROC proc);
  ~MainThreadStandIn();
  MainThreadStandIn(const MainThreadStandIn&) = delete;
  MainThreadStandIn& operator=(const MainThreadStandIn&) = delete;

  HWND Window() const { return window_; }
  // Every message posted to this thread, in order.
  static std::vector<MSG> TakeQueued();
  // Takes the queued messages; returns how many were a WM_CLOSE to the window.
  int TakeCloseRequests();
  // Serves the messages other threads send until done() or about two seconds passed.
  static void ServeUntil(const std::function<bool()>& done);

 private:
  HWND window_ = nullptr;
  HWND previous_ = nullptr;
};
