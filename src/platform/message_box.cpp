#include "platform/message_box.h"

#include <atomic>

#include "platform/platform_log.h"

namespace {
std::atomic<MessageBoxShower> g_shower{nullptr};
}  // namespace

void SetMessageBoxShower(MessageBoxShower shower) { g_shower.store(shower); }

int FirstButtonAnswer(UINT type) {
  switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    default:
      return IDOK;
  }
}

int PlatformMessageBox(const char* sjisText, const char* sjisCaption, UINT type) {
  const char* text = sjisText ? sjisText : "";
  const char* caption = sjisCaption ? sjisCaption : "";
  if (MessageBoxShower shower = g_shower.load())
    if (int answer = shower(text, caption, type); answer > 0) return answer;
  // Not shown (no display, or no toolkit in this program): keep the text, take the first answer.
  PlatformLog("[%s] %s", caption, text);
  return FirstButtonAnswer(type);
}
