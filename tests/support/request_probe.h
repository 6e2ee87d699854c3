// Stands in for the main window on the test thread: records the sounds, music and dialog
// requests the game code sends and answers the file and name requests as a test scripts them.
#pragma once
#include <functional>
#include <vector>

#include "runtime/window_requests.h"
#include "platform/messages.h"
#include "support/main_thread_stand_in.h"

class RequestProbe {
 public:
  RequestProbe() { current_ = this; }
  ~RequestProbe() { current_ = nullptr; }
  RequestProbe(const RequestProbe&) = delete;
  RequestProbe& operator=(const RequestProbe&) = delete;

  // Takes the posted messages out of the queue; returns how many were WM_CLOSE.
  int TakeCloseRequests() { return main_.TakeCloseRequests(); }
  int Count(int sound) const {
    int n = 0;
    for (int s : sounds)
      if (s == sound) ++n;
    return n;
  }

  std::vector<int> sounds;              // WM_USER+5 in order
  std::vector<std::pair<int, int>> music;  // WM_USER+6 (wParam, lParam)
  std::vector<std::pair<UINT, WPARAM>> requests;  // WM_USER+1..+4
  // Answers of the requests: the file requests set done and the returned accepted flag.
  std::function<int(UINT request, WPARAM wParam)> onFileRequest = [](UINT, WPARAM) { return 0; };
  std::function<void()> onNameDialog = [] {};

 private:
  static LRESULT Proc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    RequestProbe* p = current_;
    if (!p) return 0;
    if (msg == WindowRequest::PlaySound) p->sounds.push_back(static_cast<int>(wParam));
    if (msg == WindowRequest::PlayMusic) p->music.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
    if (msg == WindowRequest::NameDialog) {
      p->requests.emplace_back(msg, wParam);
      p->onNameDialog();
      NameDialogDone.store(1);
    }
    if (msg == WindowRequest::LoadStageDialog || msg == WindowRequest::LoadReplayDialog ||
        msg == WindowRequest::SaveReplay) {
      p->requests.emplace_back(msg, wParam);
      FileRequestAccepted.store(p->onFileRequest(msg, wParam));
      FileRequestDone.store(1);
    }
    return 0;
  }
  static inline RequestProbe* current_ = nullptr;
  MainThreadStandIn main_{&Proc};
};
