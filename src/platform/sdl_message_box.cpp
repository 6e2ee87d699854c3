// Message boxes through SDL (where GTK cannot show them), and the SDL window they belong to.
#include "platform/message_box.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/encoding.h"
#include "platform/sdl_context.h"
#include "platform/toolkit_boxes.h"

// Null until CreateSdlWindow or MakeDeferredSdlWindow sets it, and again after DestroySdlWindow.
SDL_Window* g_SdlWindow = nullptr;

bool PlatformIsHeadless() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // Checked first, so an offscreen or dummy driver means headless even when a display variable is
  // set.
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) return true;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset.
  return !(x && *x) && !(w && *w);
}

// 0 when the box cannot be shown.
int ShowSdlMessageBox(const char* text, const char* caption, UINT type) {
  if (PlatformIsHeadless()) return 0;
  // Kept in named strings because data only points into them until the box returns.
  std::string utext = Cp932ToUtf8(text), ucaption = Cp932ToUtf8(caption);
  SDL_MessageBoxButtonData buttons[3];
  int count = 0;
  // The low four bits pick the buttons and the next four the icon: MB_YESNO with MB_ICONERROR is
  // 0x14, giving Yes and No and the error icon.
  switch (type & 0xF) {
    case MB_YESNO:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
      break;
    case MB_YESNOCANCEL:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
      buttons[count++] = {0, IDNO, "No"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
      break;
    case MB_OKCANCEL:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
      break;
    default:
      // Any other set gets a lone OK, which both Return and Escape press.
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
                          "OK"};
      break;
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  SDL_MessageBoxData data{flags, g_SdlWindow, ucaption.c_str(), utext.c_str(), count, buttons, nullptr};
  int answer = 0;
  // A negative answer is folded into 0, the value for a box that gave no result.
  if (SDL_ShowMessageBox(&data, &answer) != 0 || answer < 0) return 0;
  return answer;
}
