#include "runtime/window_requests.h"

#include <cstdint>

#include "platform/messages.h"

HWND MainWindowHandle = nullptr;
std::atomic<int> NameDialogDone{0};
std::atomic<int> FileRequestDone{0};
std::atomic<int> FileRequestAccepted{0};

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
