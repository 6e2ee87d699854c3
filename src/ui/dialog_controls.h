// Controls that bind dialog items to program variables: check boxes and radio buttons to ints,
// edit fields to strings (with length, line-width and line-count limits), plus static texts,
// the bitmap holder and the scroll-bar wrapper.
#pragma once
#include <string>
#include <vector>

#include "platform/gtk_dialog.h"
#include "platform/win_types.h"

class DialogBase;

enum ControlKind {
  kStaticControl = 0,
  kEditControlOld = 2,  // handled like kEditControl; no class of the program has it
  kEditControl = 3,
  kBitmapControl = 4,
  kCheckBoxControl = 5,
  kRadioControl = 6,
  kScrollBarControl = 11,
};

class DialogControl {
 public:
  DialogControl() = default;
  DialogControl(const DialogControl&) = default;
  DialogControl& operator=(const DialogControl&) = default;
  virtual ~DialogControl() = default;

  virtual void Enable(bool enable);
  virtual void ShowValue() {}
  virtual void StoreValue() {}
  virtual void OnChange() {}
  virtual int OnNotify(WPARAM, LPARAM) { return 0; }
  virtual int OnScroll(WPARAM, LPARAM) { return 0; }
  virtual void Reserved() {}
  virtual void RedrawItem() {}
  virtual void OnKillFocus() {}
  virtual void AfterCommand() {}
  virtual void OnKey(int, LPARAM, int) {}

  void Attach(DialogBase* owner, WORD controlId);
  void UpdatePosition();
  void SetPos(int width, int height);
  void SetText(const char* text);

  HWND window = nullptr;
  std::uintptr_t reservedWord = 0;
  WNDPROC savedProc = nullptr;  // scroll bars: the item's own procedure
  DialogBase* dialog = nullptr;
  HWND dialogWindow = nullptr;
  int kind = kStaticControl;
  WORD id = 0;
  int reservedInt = 0;
  int screenX = 0, screenY = 0;
  int relativeX = 0, relativeY = 0;
  int busy = 0;
  std::string text;
};

class StaticControl : public DialogControl {
 public:
  explicit StaticControl(WORD controlId = 0) : attachId(controlId) { kind = kStaticControl; }
  void Attach(DialogBase* owner) { DialogControl::Attach(owner, attachId); }
  WORD attachId;
};

class BitmapControl : public DialogControl {
 public:
  BitmapControl() { kind = kBitmapControl; }
};

class CheckBoxControl : public DialogControl {
 public:
  CheckBoxControl(WORD controlId = 0, int* boundInt = nullptr) : bound(boundInt), attachId(controlId) {
    kind = kCheckBoxControl;
  }
  void Attach(DialogBase* owner) { DialogControl::Attach(owner, attachId); }
  void ShowValue() override;
  void StoreValue() override;
  int* bound;
  WORD attachId;
};

class RadioControl : public DialogControl {
 public:
  RadioControl(WORD controlId = 0, int* boundInt = nullptr, int value = 0)
      : bound(boundInt), ownValue(value), attachId(controlId) {
    kind = kRadioControl;
  }
  void Attach(DialogBase* owner) { DialogControl::Attach(owner, attachId); }
  void ShowValue() override;
  void StoreValue() override;
  int* bound;
  int ownValue;
  WORD attachId;
};

struct EditBinding {
  WORD id = 0;
  std::string* bound = nullptr;
  int maxLength = 0;   // 0: 4096
  int lineWidth = 0;   // 0: 1024
  int lineCount = 0;   // 0: 32
  int doubleByte = 0;
  int reserved[4] = {0, 0, 0, 0};
  // At most n characters on one line (n counted in characters with the double-byte flag).
  void Set(WORD controlId, std::string* boundText, int n, int doubleByteFlag);
};

class EditControl : public DialogControl {
 public:
  EditControl() { kind = kEditControl; }
  void Bind(DialogBase* owner, const EditBinding& binding);
  void ShowValue() override;
  void StoreValue() override;
  void OnChange() override;
  // Bytes to read from the item: the maximum length, or twice it less one for double-byte text.
  int ReadCount() const { return doubleByte ? 2 * maxLength - 1 : maxLength; }

  int bindingMode = 0;
  std::string* bound = nullptr;
  int maxLength = 4096;
  int doubleByte = 0;
  int lineWidth = 1024;
  int lineCount = 32;
  int binding = 0;
  std::string previous;
  DWORD selStart = 0, selEnd = 0;
  EditBinding ownBinding;

 private:
  int Length(const std::string& s) const;
};

struct ScrollBarParams {
  WORD id = 0;
  HWND* barWindow = nullptr;  // null: the item itself is the bar
  int barKind = 0;
  int kept = 0;
  int minimum = 0, maximum = 0, page = 0;
  int redraw = 0;
};

class ScrollBarControl : public DialogControl {
 public:
  ScrollBarControl() { kind = kScrollBarControl; }
  void Attach(DialogBase* owner, const ScrollBarParams& block);
  static LRESULT ScrollSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  ScrollBarParams params;
};

// The first check box of the vector with that id; otherwise a debug box, a close request to
// the main window, and null.
CheckBoxControl* FindControl(std::vector<CheckBoxControl>& controls, WORD controlId);
// Index of pattern in text at or after start (text cut at its first NUL), or -1.
int FindText(const std::string& text, const std::string& pattern, int start);

// Item text through a 5120-byte buffer, reading at most maxCount bytes with the terminator.
void GetDlgItemString(HWND dialog, int id, std::string& out, int maxCount);
void SetDlgItemString(HWND dialog, int id, const std::string& text);
