/*
 * Connects dialog controls to program variables and keeps typed text within its limits. Attach
 * finds a control's window by id, after which ShowValue copies the bound variable to the screen
 * and StoreValue copies it back. EditControl::OnChange runs on each edit, reads the text, wraps or
 * refuses it and writes the outcome back. ScrollBarControl subclasses its window instead, and the
 * string helpers at the end move text through a buffer of fixed size.
 */
#include "ui/dialog_controls.h"

#include <algorithm>
#include <cstring>

#include "runtime/window_requests.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"
#include "ui/dialog_base.h"
#include "platform/input_devices.h"

namespace {

// Bytes including the terminator, so the text helpers handle at most 5119 bytes of text.
constexpr int kWorkBuffer = 5120;

int CountLines(const std::string& s) {
  // An empty string counts as one line, and "a\r\nb" as two.
  int lines = 1;
  for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 2)) ++lines;
  return lines;
}

// Start offsets of the characters of s (a double-byte pair is one character).
std::vector<size_t> CharacterStarts(const std::string& s) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size();) {
    starts.push_back(i);
    i += IsDoubleByteAt(s.c_str() + i) ? 2 : 1;
  }
  return starts;
}

// s without its last character; a double-byte character is never split.
void DropLastCharacter(std::string& s) {
  std::vector<size_t> starts = CharacterStarts(s);
  s.resize(starts.empty() ? 0 : starts.back());
}

}  // namespace

void DialogControl::Enable(bool enable) { EnableWindow(window, enable ? TRUE : FALSE); }

void DialogControl::Attach(DialogBase* owner, WORD controlId) {
  dialog = owner;
  dialogWindow = owner ? owner->hwnd : nullptr;
  id = controlId;
  text.clear();
  // The owner's window has to exist by now, or no control is found.
  window = GetDlgItem(dialogWindow, id);
  UpdatePosition();
}

void DialogControl::UpdatePosition() {
  RECT r{};
  GetWindowRect(window, &r);
  screenX = r.left;
  screenY = r.top;
  if (dialogWindow && dialog) {
    RECT d{};
    GetWindowRect(dialogWindow, &d);
    // Converts screen to client coordinates: a control at 128 in a dialog at 100 with a left frame
    // of 8 is at 20.
    relativeX = screenX - dialog->frameLeft - d.left;
    relativeY = screenY - dialog->frameTop - d.top;
  }
}

void DialogControl::SetPos(int width, int height) {
  if (!window) return;
  // Only the size is meant to change, so the current place is measured again first and passed back
  // unchanged.
  UpdatePosition();
  SetWindowPos(window, relativeX, relativeY, width, height);
}

void DialogControl::SetText(const char* newText) { SetWindowTextA(window, newText ? newText : ""); }

void CheckBoxControl::ShowValue() {
  if (bound) SendMessage(window, BM_SETCHECK, static_cast<WPARAM>(*bound), 0);
}

void CheckBoxControl::StoreValue() {
  if (bound) *bound = static_cast<int>(SendMessage(window, BM_GETCHECK, 0, 0));
}

void RadioControl::ShowValue() {
  if (bound) SendMessage(window, BM_SETCHECK, *bound == ownValue ? 1 : 0, 0);
}

void RadioControl::StoreValue() {
  // Buttons of a group can share one variable, so only the checked one writes; otherwise the last
  // button would overwrite the choice.
  if (bound && SendMessage(window, BM_GETCHECK, 0, 0) != 0) *bound = ownValue;
}

void EditBinding::Set(WORD controlId, std::string* boundText, int n, int doubleByteFlag) {
  id = controlId;
  bound = boundText;
  // One more than n for the terminator: n = 20 gives 21. Without the double-byte flag lineWidth is
  // 0, which Bind replaces with 1024.
  maxLength = n + 1;
  lineWidth = doubleByteFlag ? n : 0;
  lineCount = 1;
  doubleByte = doubleByteFlag;
}

int EditControl::Length(const std::string& s) const {
  // Limits count characters for double-byte fields and bytes for the others.
  return doubleByte ? CountCharacters(s.c_str()) : static_cast<int>(s.size());
}

void EditControl::Bind(DialogBase* owner, const EditBinding& b) {
  bindingMode = 2;
  Attach(owner, b.id);
  ownBinding = b;
  bound = b.bound;
  maxLength = b.maxLength ? b.maxLength : 4096;
  lineWidth = b.lineWidth ? b.lineWidth : 1024;
  lineCount = b.lineCount ? b.lineCount : 32;
  doubleByte = b.doubleByte;
  // The field shows as many bytes as it takes (the checks below keep the limit).
  if (b.maxLength) SendMessage(window, EM_LIMITTEXT, static_cast<WPARAM>(ReadCount() - 1), 0);
  std::string shown = bound ? *bound : std::string();
  SetDlgItemString(dialogWindow, id, shown);
  previous = shown;
  // Marks the first check. The text just shown is also the previous text, so OnChange has to
  // shorten an overlong one instead of going back to it.
  binding = 1;
  OnChange();
  binding = 0;
}

void EditControl::ShowValue() {
  if (bound) SetDlgItemString(dialogWindow, id, *bound);
}

void EditControl::StoreValue() {
  if (bound) GetDlgItemString(dialogWindow, id, *bound, ReadCount());
}

void EditControl::OnChange() {
  // Writing the text back below can raise another change notification, which would enter this
  // method again.
  if (busy) return;
  busy = 1;
  std::string t;
  GetDlgItemString(dialogWindow, id, t, ReadCount());
  DWORD s = 0, e = 0;
  SendMessage(window, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  selStart = s;
  selEnd = e;
  // Caps the characters dropped from one line, so the trimming loops are bounded.
  const int dropLimit = doubleByte ? 2 * lineWidth : lineWidth;
  bool fixSelection = true;

  if (lineCount > 0 || lineWidth > 0) {
    // A removed line break makes the text exactly two bytes shorter, which tells this case from an
    // ordinary Backspace.
    if (DialogKeyState(VK_BACK) < 0 && s == e && previous.size() == t.size() + 2 &&
        CountLines(previous) > CountLines(t)) {
      // Backspace joined two lines: refuse a joined line that would be too long.
      std::string before = t.substr(0, std::min<size_t>(s, t.size()));
      size_t br = before.rfind("\r\n");
      std::string piece = br == std::string::npos ? before : before.substr(br);
      if (Length(piece) >= lineWidth) t = previous;
      fixSelection = false;
    } else {
      // Wraps line by line. With a width of 4, "abcdef" becomes "abcd\r\nef" and a caret at 6
      // moves to 8; if "gh" was the following line, the second line becomes "efgh". The next round
      // then checks that joined line.
      size_t lineStart = 0;
      for (int looked = 0; looked < lineCount && lineStart <= t.size(); ++looked) {
        size_t lineEnd = t.find("\r\n", lineStart);
        bool last = lineEnd == std::string::npos;
        if (last) lineEnd = t.size();
        std::string line = t.substr(lineStart, lineEnd - lineStart);
        if (Length(line) > lineWidth) {
          for (int drops = 0; drops < dropLimit && !line.empty() && Length(line) > lineWidth; ++drops)
            DropLastCharacter(line);
          size_t at = lineStart + line.size();
          t.insert(at, "\r\n");
          if (s >= at) s += 2;
          if (e >= at) e += 2;
          size_t next = t.find("\r\n", at + 2);
          if (next != std::string::npos) t.erase(next, 2);  // the cut-off part joins the next line
          lineStart = at + 2;
          continue;
        }
        if (last) break;
        lineStart = lineEnd + 2;
      }
      // Wrapping may need more lines than allowed. An edit is then undone as a whole, so a
      // one-line field refuses the extra character.
      if (CountLines(t) > lineCount) {
        if (binding) {
          t = bound ? *bound : std::string();
          for (int drops = 0; drops < dropLimit && !t.empty() && Length(t) > lineWidth; ++drops)
            DropLastCharacter(t);
        } else {
          t = previous;
          // The wrapping may have moved these, so the selection read at the start is used.
          s = selStart;
          e = selEnd;
        }
      }
    }
  }
  if (fixSelection) {
    auto fix = [&](DWORD& v) {
      // A caret between the two bytes of a line break is moved behind the break, and one past the
      // end is pulled back to the end.
      if (v < t.size() && t[v] == '\n') ++v;
      if (v > t.size()) v = static_cast<DWORD>(t.size());
    };
    fix(s);
    fix(e);
  }
  SetDlgItemString(dialogWindow, id, t);
  // Replacing the text loses the selection, so it is set again afterwards, except during Bind.
  if (!binding) SendMessage(window, EM_SETSEL, s, static_cast<LPARAM>(e));
  selStart = s;
  selEnd = e;
  previous = t;
  busy = 0;
}

void ScrollBarControl::Attach(DialogBase* owner, const ScrollBarParams& block) {
  DialogControl::Attach(owner, block.id);
  params = block;
  if (!window) return;
  // The property goes in before the procedure is swapped, since ScrollSubclassProc needs it to
  // find the saved one.
  SetProp(window, "CTRL_SCROLL_CLASS", this);
  savedProc = GetWindowProcedure(window);
  SetWindowProcedure(window, ScrollSubclassProc);
}

LRESULT ScrollBarControl::ScrollSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<ScrollBarControl*>(GetProp(hwnd, "CTRL_SCROLL_CLASS"));
  if (!self) return DefWindowProc(hwnd, msg, wParam, lParam);
  // Read before the property is removed, because WM_DESTROY still has to reach the saved
  // procedure.
  WNDPROC saved = self->savedProc;
  if (msg == WM_DESTROY) {
    SetWindowProcedure(hwnd, saved);
    RemoveProp(hwnd, "CTRL_SCROLL_CLASS");
  } else if (msg == WM_RBUTTONUP) {
    // Swallowed, because the default handling of a right-button release asks for a context menu.
    return 0;
  }
  return CallWindowProc(saved, hwnd, msg, wParam, lParam);
}

// The pointer refers into the vector and is lost if that is resized. An unknown id asks the
// program to close and gives null, which callers must check.
CheckBoxControl* FindControl(std::vector<CheckBoxControl>& controls, WORD controlId) {
  for (CheckBoxControl& c : controls)
    if (c.attachId == controlId) return &c;
  ShowDebugErrorBoxF("コントロールID 【%u】 が見つかりません！", static_cast<unsigned>(controlId));
  RequestClose();
  return nullptr;
}

int FindText(const std::string& text, const std::string& pattern, int start) {
  // Searches only up to the first zero byte or 5119 bytes. In "a,b" a comma is found at 1 from
  // start 0, and from start 2 the result is -1.
  std::string cut = text.substr(0, std::min(std::strlen(text.c_str()), static_cast<size_t>(kWorkBuffer - 1)));
  if (start < 0 || static_cast<size_t>(start) > cut.size()) return -1;
  // An empty pattern matches at the start position itself.
  if (pattern.empty()) return start;
  size_t at = cut.find(pattern, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

void GetDlgItemString(HWND dialog, int id, std::string& out, int maxCount) {
  char buffer[kWorkBuffer];
  // Leaves an empty string if the read below stores nothing.
  buffer[0] = '\0';
  // The count includes the terminator, so 21 reads at most 20 bytes; the clamp keeps it within the
  // buffer.
  GetDlgItemTextA(dialog, id, buffer, std::clamp(maxCount, 1, kWorkBuffer));
  out = buffer;
}

void SetDlgItemString(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }
