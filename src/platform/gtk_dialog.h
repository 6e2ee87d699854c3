// Modal dialogs built from dialog resources described in code, on GTK 3 (main thread only).
// A dialog and each of its items get a window handle; the dialog procedure sees the
// familiar messages (WM_INITDIALOG, WM_COMMAND with BN_CLICKED / EN_UPDATE / EN_KILLFOCUS,
// WM_CLOSE, WM_DESTROY, posted WM_KEYDOWN), and items answer BM_ / EM_ / WM_SETTEXT messages.
// Without a display no window is shown: the dialog is initialised on its item state alone,
// logged, and its default push button is pressed (the dialog takes its default).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/win_types.h"

using INT_PTR = std::intptr_t;
using DLGPROC = WNDPROC;

// Item styles of the resources.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;

// Notifications and item messages.
constexpr WORD BN_CLICKED = 0;
constexpr WORD EN_KILLFOCUS = 0x200;
constexpr WORD EN_UPDATE = 0x400;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;

constexpr WPARAM MakeWParam(WORD low, WORD high) {
  return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr WORD LowWord(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HighWord(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }

enum class DialogItemClass { Button, Static, Edit };

// One item: class, style, text (program text, CP932), place and size in dialog units.
struct DialogItemTemplate {
  WORD id = 0;
  DialogItemClass itemClass = DialogItemClass::Static;
  DWORD style = 0;
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
  WORD id = 0;
  DWORD style = 0;
  int cx = 0, cy = 0;  // dialog units
  std::string fontFace;  // CP932
  int pointSize = 9;
  std::vector<DialogItemTemplate> items;
};

// gtk_init_check once, with GDK's back end matched to SDL's video driver. False while the
// environment says there is no display (PlatformIsHeadless, asked on every call), when GTK has
// no open display, and on any thread but the one that set GTK up (the main thread); never aborts.
bool GtkAvailable();
// The calling thread sets GTK up or, when it is set up already, takes it over from the thread
// that did: for tests whose stand-in main thread is not the thread an earlier test used. Only
// when no other thread is using GTK.
void ClaimGtkForThisThread();

// Runs the dialog modally; returns the value given to EndDialog, or -1 when it cannot be built.
// While it runs, the calling thread's message queue keeps being served.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& dialog, HWND parent,
                               DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);

HWND GetDlgItem(HWND dialog, int id);
// Item text is the program's text (CP932) and is converted at this edge.
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int maxCount);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
BOOL SetWindowTextA(HWND window, const char* text);  // dialog caption or item text
// Item messages (BM_GETCHECK, BM_SETCHECK, EM_GETSEL, EM_SETSEL, WM_SETTEXT, WM_SETREDRAW,
// EM_LIMITTEXT), also reachable through SendMessage to the item's handle. EM_LIMITTEXT (bytes)
// makes an edit item wide enough to show that many; the dialog procedure keeps the limit itself.
// A one-line text item is widened to its text in the toolkit's font; items to the right move
// along and the dialog grows.
LRESULT SendItemMessage(HWND item, UINT msg, WPARAM wParam, LPARAM lParam);
HWND SetFocus(HWND window);
HWND GetFocus();
// The innermost running dialog.
HWND GetActiveWindow();
// The toolkit's widget of a dialog window or item (GtkWidget*), null without one; for code
// that works on the widgets themselves (tests driving a dialog, screenshots).
void* DialogWidget(HWND dialogOrItem);

// Keyboard hook of the dialog windows: sees every key press and release that reaches a
// dialog, before the focused item does; it can only add messages, the key goes on.
using HHOOK = void*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
constexpr int WH_KEYBOARD = 2;
constexpr int HC_ACTION = 0;
constexpr int HC_NOREMOVE = 3;
HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// Input-method composition of the focused edit item.
using HIMC = void*;
constexpr DWORD GCS_COMPSTR = 0x0008;
HIMC ImmGetContext(HWND window);
// GCS_COMPSTR: the text the input method has not committed yet (Shift-JIS), copied into the buffer
// (at most bufferLength bytes, the count copied returned), or with no buffer its length in bytes.
LONG ImmGetCompositionStringA(HIMC context, DWORD index, void* buffer, DWORD bufferLength);
BOOL ImmReleaseContext(HWND window, HIMC context);

// Held state of a key while a dialog has the keyboard (bit 15 set when down).
short DialogKeyState(int virtualKey);

// Shows a dialog, file chooser or box and gives it the keyboard once it is on screen: without a
// window manager nothing else would, and the keys would stay with the game window.
void PresentModal(struct _GtkWidget* window);

// Runs the toolkit and the thread's message queue until done is set or the modal runs are
// cancelled (shared by the dialogs, the file chooser and the message boxes).
void RunModalLoop(const bool& done);
// True while a modal loop runs (on the dialog thread, the only one that runs them).
bool ModalRunActive();
// The close of the program: every running modal loop ends as a cancel (a dialog with result 0,
// a file chooser with no file, a box with its cancel answer), and every later dialog, chooser
// or box takes its cancel at once without showing.
void CancelModalRuns();
bool ModalRunsCancelled();
void ResetModalCancel();  // for tests and a fresh start
// The calling thread (the main thread) shows the message boxes from now on: a box asked for on
// another thread is sent to it and waits for its answer, which is the box's cancel answer when
// the close of the program has begun. Release before the thread's queue goes.
void PrepareMessageBoxes();
void ReleaseMessageBoxes();

// After every dialog, file chooser and box: the game forgets the keys it saw go down, since their
// releases went to the dialog, and its window (when shown) gets the keyboard focus back.
void NotifyModalEnded();
