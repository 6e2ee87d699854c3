// Modal dialogs built from the program's dialog resources, their keyboard hook and the host
// that every dialog is given.
#pragma once
#include <list>
#include <vector>

#include "platform/gtk_dialog.h"
#include "ui/dialog_controls.h"
#include "ui/window_base.h"

class DialogBase;

constexpr UINT WM_DIALOGKEY = 2024;  // a dialog key reposted by the keyboard hook

// Keys typed into a control also reach the dialog: the hook posts copies to the active
// dialog window that carries its "cHook" property. It never swallows a key.
class cHook {
 public:
  virtual ~cHook() = default;
  bool Install(HWND hwnd, int ctrl);
  static bool IsDialogKey(int virtualKey);
  static LRESULT KeyboardProc(int code, WPARAM wParam, LPARAM lParam);
  static void RemoveKeyboardHook();

  HWND window = nullptr;
  int ctrlOption = 0;
};

extern HHOOK KeyboardHookHandle;
extern int CtrlHeld;

// A window the host can show, hide, enable and disable (none exist in this program).
struct ChildWindowRecord {
  HWND hwnd = nullptr;
};

class DialogHostLists {
 public:
  void ShowWindows(bool show);
  void EnableWindows(bool enable);
  std::list<DialogBase*> dialogs;          // modeless dialogs
  std::list<ChildWindowRecord*> children;  // child windows
};

// The host of every dialog.
extern DialogHostLists DialogHost;

class DialogBase : public WindowBase {
 public:
  DialogBase() = default;
  ~DialogBase() override;

  void Create(WORD templateId, WindowBase* parent, int tag, DialogHostLists* host);
  // The value given to Close, or -1 when the dialog cannot be built; 0 at once when the
  // dialog already has a window.
  int RunModal(int flags);
  void Close(int result);
  void UpdateControls();
  void ReadControls();
  void OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual void OnInitDialog(WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void RedrawOwnerDrawn() override;
  int CommandAllowed(WPARAM) const { return 1; }
  // The dialog-procedure body of every concrete dialog.
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  static LRESULT DialogSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  int modeless = 0;
  int runFlags = 0;  // 2: hide the host's windows while running, 4: disable them
  WNDPROC previousProc = nullptr;
  int result = 0;
  cHook hook;
  WindowBase* parentWindow = nullptr;
  BitmapControl bitmap;
  std::vector<DialogControl*> controls;  // owned by the concrete dialog
};
