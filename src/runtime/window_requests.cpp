#include "runtime/window_requests.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/messages.h"

HWND MainWindowHandle = nullptr;
std::atomic<int> NameDialogDone{0};
std::atomic<int> FileRequestDone{0};
std::atomic<int> FileRequestAccepted{0};

bool SendDialogRequest(UINT request, WPARAM wParam, std::atomic<int>& done) {
  done.store(0);
  FileRequestAccepted.store(0);
  SendMessage(MainWindowHandle, request, wParam, 0);
  // The main window sets the flag before its answer; a Send that was not handled comes back
  // without it, and nothing would set it later.
  while (!done.load() && !CloseSequenceBegun() && IsWindow(MainWindowHandle)) Sleep(1);
  return done.load() != 0;
}

void RequestClose() { PostMessage(MainWindowHandle, WM_CLOSE, 0, 0); }

void RequestSound(int n) { SendMessage(MainWindowHandle, WindowRequest::PlaySound, static_cast<WPARAM>(n), 0); }

void RequestObjectSound(int code) {
  int c = static_cast<std::int16_t>(code);
  if (c == 0) return;
  RequestSound(c + 16);
}

void RequestBgm(int slot, int musicNumber) {
  SendMessage(MainWindowHandle, WindowRequest::PlayMusic, static_cast<WPARAM>(slot), static_cast<LPARAM>(musicNumber));
}
