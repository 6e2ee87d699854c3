#include "platform/message_box.h"

#include <atomic>

#include "platform/path_layer.h"
#include "platform/platform_log.h"

namespace {
std::atomic<MessageBoxShower> g_shower{nullptr};

// Byte length of the character at text[i]: a lead byte with its trail is two, all else one.
size_t CharLength(const std::string& text, size_t i) {
  return IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

void WrapLine(const std::string& line, int maxColumns, std::string& out) {
  size_t start = 0;
  while (start < line.size()) {
    // The longest run from start that fits, with the last break chance in it.
    size_t end = start;
    int columns = 0;
    size_t breakAt = std::string::npos;  // the byte after the break character
    bool breakIsSpace = false;
    while (end < line.size()) {
      size_t n = CharLength(line, end);
      if (columns + static_cast<int>(n) > maxColumns) break;
      columns += static_cast<int>(n);
      end += n;
      const char c = line[end - n];
      if (n == 1 && (c == ' ' || c == '\\' || c == '/') && columns * 2 > maxColumns) {
        breakAt = end;
        breakIsSpace = c == ' ';
      }
    }
    if (end == start) end = start + CharLength(line, start);  // a width below one character
    if (end >= line.size()) {
      out.append(line, start, std::string::npos);
      return;
    }
    if (breakAt != std::string::npos) {
      out.append(line, start, (breakIsSpace ? breakAt - 1 : breakAt) - start);
      end = breakAt;
    } else {
      out.append(line, start, end - start);
    }
    out.push_back('\n');
    start = end;
  }
}
}  // namespace

MessageBoxShower SetMessageBoxShower(MessageBoxShower shower) { return g_shower.exchange(shower); }

int FirstButtonAnswer(UINT type) {
  switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    default: return IDOK;
  }
}

int CancelAnswer(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
  }
}

std::string WrapBoxText(const std::string& text, int maxColumns) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  size_t start = 0;
  for (;;) {
    // A line feed byte is never the trail of a double-byte character.
    size_t lf = text.find('\n', start);
    WrapLine(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start), maxColumns, out);
    if (lf == std::string::npos) return out;
    out.push_back('\n');
    start = lf + 1;
  }
}

int PlatformMessageBox(const char* sjisText, const char* sjisCaption, UINT type) {
  const char* text = sjisText ? sjisText : "";
  const char* caption = sjisCaption ? sjisCaption : "";
  if (MessageBoxShower shower = g_shower.load()) {
    const std::string wrapped = WrapBoxText(text);
    if (int answer = shower(wrapped.c_str(), caption, type); answer > 0) return answer;
  }
  // Not shown (no display, or no toolkit in this program): keep the text, take the first answer.
  PlatformLog("[%s] %s", caption, text);
  return FirstButtonAnswer(type);
}
