/*
 * Runs dialogs built from resource templates and routes their messages to the attached controls.
 * RunModal creates the window, and OnInitDialog then subclasses it, places it on the screen and
 * installs the keyboard hook shared by the dialogs. The hook posts copies of keystrokes to the
 * active dialog, where HandleMessage passes keys, scrolling and notifications on, while OnCommand
 * picks the control by its id. Close supplies the value that RunModal returns after it has
 * restored the host's windows.
 */
#include "ui/dialog_base.h"

#include <algorithm>

#include "runtime/report_log.h"
#include "ui/dialog_resources.h"
#include "platform/desktop.h"
#include "platform/input_devices.h"

// One hook serves all dialogs; a null handle means that the next Install has to set it.
HHOOK KeyboardHookHandle = nullptr;
// Follows the Ctrl key only while the active window carries a "cHook" property, since KeyboardProc
// returns early for other windows.
int CtrlHeld = 0;
DialogHostLists DialogHost;

namespace {

constexpr WORD SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
               SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3;

// Bit 31 of a keyboard message's lParam is set when the key is being released.
bool Released(LPARAM flags) { return (static_cast<DWORD>(flags) & 0x80000000u) != 0; }

}  // namespace

// ---- keyboard hook

bool cHook::Install(HWND hwnd, int ctrl) {
  window = hwnd;
  ctrlOption = ctrl;
  // The hook callback is static and finds its object through this property, so it is set even when
  // the hook itself is already installed.
  SetProp(hwnd, "cHook", this);
  if (KeyboardHookHandle) return true;
  KeyboardHookHandle = SetWindowsHookExA(WH_KEYBOARD, KeyboardProc, nullptr, GetCurrentThreadId());
  return KeyboardHookHandle != nullptr;
}

bool cHook::IsDialogKey(int key) {
  const UINT vk = static_cast<UINT>(key);
  // The ranges cover the four arrow keys and F1 to F8.
  return vk == VK_SPACE || (vk >= VK_LEFT && vk <= VK_DOWN) || vk == VK_DELETE || (vk >= VK_F1 && vk <= VK_F1 + 7);
}

LRESULT cHook::KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  HWND active = GetActiveWindow();
  HIMC context = ImmGetContext(active);
  // Every return goes through here, so the input context is released and the next hook in the
  // chain still gets the key.
  auto passOn = [&]() {
    if (context) ImmReleaseContext(active, context);
    return CallNextHookEx(KeyboardHookHandle, code, wParam, lParam);
  };
  // HC_NOREMOVE means the key was only peeked at and will come again; acting on it would post the
  // copy twice.
  if (code < 0 || code == HC_NOREMOVE) return passOn();
  auto* hook = static_cast<cHook*>(GetProp(active, "cHook"));
  if (!hook || hook->window != active) return passOn();
  if (!context) ShowDebugErrorBoxF("Err ImmGetContext");
  const int key = static_cast<int>(wParam);
  // With a nonzero ctrlOption no plain key copies are posted while Ctrl is down; with 0 they are
  // posted regardless.
  const bool postAllowed = hook->ctrlOption == 0 || CtrlHeld == 0;
  auto composing = [&]() { return context && ImmGetCompositionStringA(context, GCS_COMPSTR, nullptr, 0) != 0; };

  if (Released(lParam)) {
    // Cleared before the test below, so the release of Ctrl itself is posted.
    if (key == VK_CONTROL) CtrlHeld = 0;
    if (hook->ctrlOption == 0 || CtrlHeld == 0) PostMessage(active, WM_KEYUP, wParam, lParam);
    return passOn();
  }
  if (key == VK_RETURN) {
    // Enter that completes an input-method composition belongs to the control alone.
    if (!composing() && postAllowed) PostMessage(active, WM_KEYDOWN, wParam, lParam);
    return passOn();
  }
  if (key == VK_TAB) return passOn();
  if (!composing() && IsDialogKey(key)) {
    // Dialog keys travel under their own message and ignore the Ctrl rule; HandleMessage turns
    // them back into WM_KEYDOWN.
    PostMessage(active, WM_DIALOGKEY, wParam, lParam);
  } else {
    // Set before the test below, so with a nonzero ctrlOption the Ctrl press itself is not posted.
    if (key == VK_CONTROL) CtrlHeld = 1;
    if (hook->ctrlOption == 0 || CtrlHeld == 0) PostMessage(active, WM_KEYDOWN, wParam, lParam);
  }
  return passOn();
}

void cHook::RemoveKeyboardHook() {
  // This ends the key copies for every dialog, until another Install sets the hook again.
  if (KeyboardHookHandle) UnhookWindowsHookEx(KeyboardHookHandle);
  KeyboardHookHandle = nullptr;
}

// ---- host

void DialogHostLists::ShowWindows(bool show) {
  for (DialogBase* d : dialogs)
    if (d->hwnd) ShowWindow(d->hwnd, show ? SW_SHOW : SW_HIDE);
  for (ChildWindowRecord* c : children)
    if (c->hwnd) ShowWindow(c->hwnd, show ? SW_SHOW : SW_HIDE);
}

void DialogHostLists::EnableWindows(bool enable) {
  for (DialogBase* d : dialogs) {
    if (enable)
      d->RemoveStyle(WS_DISABLED);
    else
      d->AddStyle(WS_DISABLED);
  }
  for (ChildWindowRecord* c : children) {
    if (!c->hwnd) continue;
    LONG s = GetWindowLong(c->hwnd, GWL_STYLE);
    SetWindowLong(c->hwnd, GWL_STYLE,
                  enable ? (s & ~static_cast<LONG>(WS_DISABLED)) : (s | static_cast<LONG>(WS_DISABLED)));
  }
}

// ---- dialog

DialogBase::~DialogBase() {
  // Only modeless dialogs enter the host's list, so a modal one has nothing to take out.
  if (modeless && host) {
    auto it = std::find(host->dialogs.begin(), host->dialogs.end(), this);
    if (hwnd) Close(0);
    if (it != host->dialogs.end())
      host->dialogs.erase(it);
    else
      ShowErrorBoxF("ウインドウの破棄に失敗！");
  }
}

// Stores the settings and creates no window; the parent's handle is read now, so the parent window
// should already exist.
void DialogBase::Create(WORD id, WindowBase* parent, int dialogTag, DialogHostLists* dialogHost) {
  tag = dialogTag;
  focusRedirect = 0;
  modeless = 0;
  runFlags = 0;
  parentHwnd = parent ? parent->hwnd : nullptr;
  parentWindow = parent;
  previousProc = nullptr;
  Init(id, parentHwnd, dialogHost);
}

int DialogBase::RunModal(int flags) {
  if (hwnd) return 0;
  // With no window open this only clears the result and the control list left from an earlier run.
  Close(0);
  modeless = 0;
  runFlags = flags;
  if (host && (runFlags & 2)) host->ShowWindows(false);
  if (host && (runFlags & 4)) host->EnableWindows(false);
  const DialogTemplate* resource = FindDialogResource(templateId);
  // Stays -1 when the template is not found.
  INT_PTR value = -1;
  if (resource)
    value = DialogBoxIndirectParam(instance, *resource, parentHwnd, windowProc, 0);
  else
    WriteReport("dialog resource %u not found", static_cast<unsigned>(templateId));
  // A handle left here would make the next RunModal return 0 at once.
  hwnd = nullptr;
  previousProc = nullptr;  // the next run subclasses its new window again
  // WM_DESTROY restores the host's windows too, but a dialog that was never built gets no such
  // message.
  if (host && (runFlags & 2)) host->ShowWindows(true);
  if (host && (runFlags & 4)) host->EnableWindows(true);
  return static_cast<int>(value);
}

void DialogBase::Close(int value) {
  result = value;
  // Emptied before the window goes, so messages sent during its destruction reach no control. The
  // controls themselves are not deleted.
  controls.clear();
  if (!hwnd) return;
  if (!modeless)
    EndDialog(hwnd, value);
  else
    DestroyWindowHandle(hwnd);
}

void DialogBase::UpdateControls() {
  for (DialogControl* c : controls) c->ShowValue();
}

void DialogBase::ReadControls() {
  for (DialogControl* c : controls) c->StoreValue();
}

void DialogBase::OnCommand(WPARAM wParam, LPARAM) {
  const WORD id = LowWord(wParam);
  const WORD code = HighWord(wParam);
  for (DialogControl* c : controls) {
    if (c->id != id) continue;
    // A notification that the control's kind does not use leaves this false, and the search goes
    // on to a later control with the same id.
    bool handled = true;
    switch (c->kind) {
      case kEditControlOld:
      case kEditControl:
        if (code == EN_UPDATE)
          c->OnChange();
        else if (code == EN_KILLFOCUS)
          c->OnKillFocus();
        else
          handled = false;
        break;
      case 7:
        if (code == 1)
          c->OnChange();
        else
          handled = false;
        break;
      case 8:
        if (code == 1)
          c->OnChange();
        else if (code == 5)
          c->OnKillFocus();
        else
          handled = false;
        break;
      default:
        handled = false;
        break;
    }
    if (handled) break;
  }
  // Runs after every command for all controls of kind 8, not just for the one that sent it.
  for (DialogControl* c : controls) {
    if (c->kind != 8) continue;
    SendMessage(c->window, WM_SETREDRAW, FALSE, 0);
    c->AfterCommand();
  }
}

void DialogBase::OnInitDialog(WPARAM, LPARAM) {
  // Controls attached before this call are dropped, so a derived dialog has to add its own
  // afterwards.
  controls.clear();
  if (modeless && host) {
    self = this;
    host->dialogs.push_back(this);
  }
  // Subclassing twice would save DialogSubclassProc as its own previous procedure and make it call
  // itself without end.
  if (!previousProc) {
    // The property has to be in place before the procedure is swapped, because DialogSubclassProc
    // looks up the object through it.
    SetProp(hwnd, "DLG_CLASS", this);
    previousProc = GetWindowProcedure(hwnd);
    SetWindowProcedure(hwnd, DialogSubclassProc);
  }
  RefreshGeometry();
  if (requestedWidth != 0) SetClientSize(requestedWidth, requestedHeight);
  // Dialog scroll bars: no dialog of the program asks for them.
  if (initialX != kNoInitialPosition && initialY != kNoInitialPosition) {
    // Keeps the dialog inside the work area: x = 1900 with a width of 400 and a right edge of 1920
    // becomes 1520. The corrected position is stored for the next run.
    RECT work = GetWorkArea();
    int x = initialX, y = initialY;
    if (x < 0) x = 0;
    if (x + OuterWidth() >= work.right) x = work.right - OuterWidth();
    if (y < 0) y = 0;
    if (y + OuterHeight() >= work.bottom) y = work.bottom - OuterHeight();
    initialX = x;
    initialY = y;
    Move(x, y);
  }
  // The modeless flag is passed as the Ctrl option, so modal dialogs also get key copies while
  // Ctrl is held.
  if (!hook.Install(hwnd, modeless)) ShowErrorBoxF("KeyboardHookに失敗!");
  UpdateMouse(0, 7);
  previousMouse = mouse;
}

LRESULT DialogBase::HandleMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The base class handles the message first, and its result is what this method returns whatever
  // the cases below do.
  LRESULT handled = WindowBase::HandleMessage(window, msg, wParam, lParam);
  switch (msg) {
    case WM_DESTROY:
      if (host && (runFlags & 2)) host->ShowWindows(true);
      if (host && (runFlags & 4)) host->EnableWindows(true);
      break;
    case WM_NOTIFY:
      // The first control that accepts the notification ends the search.
      for (DialogControl* c : controls)
        if (c->OnNotify(wParam, lParam)) break;
      break;
    case WM_KEYDOWN: {
      const int key = static_cast<int>(wParam);
      // No dialog of the program has scroll bars: the scroll messages carry no bar.
      switch (key) {
        case VK_PRIOR: PostMessage(hwnd, WM_VSCROLL, SB_PAGEUP, 0); break;
        case VK_NEXT: PostMessage(hwnd, WM_VSCROLL, SB_PAGEDOWN, 0); break;
        case VK_END: PostMessage(hwnd, WM_HSCROLL, SB_PAGERIGHT, 0); break;
        case VK_HOME: PostMessage(hwnd, WM_HSCROLL, SB_PAGELEFT, 0); break;
        case VK_LEFT: PostMessage(hwnd, WM_HSCROLL, SB_LINELEFT, 0); break;
        case VK_UP: PostMessage(hwnd, WM_VSCROLL, SB_LINEUP, 0); break;
        case VK_RIGHT: PostMessage(hwnd, WM_HSCROLL, SB_LINERIGHT, 0); break;
        case VK_DOWN: PostMessage(hwnd, WM_VSCROLL, SB_LINEDOWN, 0); break;
        default: break;
      }
      // Controls of a modeless dialog get no OnKey calls.
      if (!modeless)
        for (DialogControl* c : controls) c->OnKey(key, lParam, CtrlHeld);
      break;
    }
    case WM_INITDIALOG:
      OnInitDialog(wParam, lParam);
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      for (DialogControl* c : controls)
        if (c->OnScroll(wParam, lParam)) break;
      break;
    case WM_DIALOGKEY:
      // Sent to the dialog itself, so the key comes back through the WM_KEYDOWN case above.
      SendMessage(hwnd, WM_KEYDOWN, wParam, lParam);
      break;
    default:
      break;
  }
  return handled;
}

void DialogBase::RedrawOwnerDrawn() {
  for (DialogControl* c : controls)
    if (c->kind == 8) c->RedrawItem();
}

LRESULT DialogBase::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT handled = HandleMessage(window, msg, wParam, lParam);
  if (msg == WM_DESTROY) return TRUE;
  // Closing the window this way makes RunModal return 0.
  if (msg == WM_CLOSE) {
    Close(0);
    return TRUE;
  }
  return handled ? TRUE : FALSE;
}

LRESULT DialogBase::DialogSubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<DialogBase*>(GetProp(window, "DLG_CLASS"));
  WNDPROC previous = self ? self->previousProc : nullptr;
  return CallWindowProc(previous, window, msg, wParam, lParam);
}
