// Message boxes as GTK dialogs on the main thread, run by the same modal loop as the other
// dialogs, so a close of the program ends an open box as a cancel. A box asked for on another
// thread is sent to the main thread and shown there.
#include <gtk/gtk.h>

#include <atomic>
#include <string>

#include "platform/encoding.h"
#include "platform/gtk_dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/platform_log.h"
#include "platform/sdl_context.h"
#include "platform/toolkit_boxes.h"

namespace {

constexpr UINT kShowBoxMessage = WM_APP + 0x40;  // private to the box window

std::atomic<HWND> g_boxWindow{nullptr};
std::atomic<DWORD> g_boxThread{0};

struct BoxAnswer {
  bool answered = false;
  int answer = 0;
};

void OnBoxResponse(GtkDialog*, gint response, gpointer data) {
  auto* a = static_cast<BoxAnswer*>(data);
  if (a->answered) return;
  a->answered = true;
  a->answer = response > 0 ? response : 0;  // the window's own close button: no choice
}

void LogNotShown(const char* text, const char* caption) {
  PlatformLog("[%s] %s (box not shown: the program is closing)", caption, text);
}

int RunGtkBox(const char* text, const char* caption, UINT type) {
  if (ModalRunsCancelled()) {
    LogNotShown(text, caption);
    return CancelAnswer(type);
  }
  GtkMessageType kind = GTK_MESSAGE_INFO;
  if ((type & 0xF0) == MB_ICONERROR) kind = GTK_MESSAGE_ERROR;
  if ((type & 0xF0) == MB_ICONWARNING) kind = GTK_MESSAGE_WARNING;
  const std::string utext = Cp932ToUtf8(text), ucaption = Cp932ToUtf8(caption);
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", utext.c_str());
  GtkDialog* box = GTK_DIALOG(dialog);
  switch (type & 0xF) {
    case MB_YESNO: gtk_dialog_add_buttons(box, "Yes", IDYES, "No", IDNO, nullptr); break;
    case MB_YESNOCANCEL: gtk_dialog_add_buttons(box, "Yes", IDYES, "No", IDNO, "Cancel", IDCANCEL, nullptr); break;
    case MB_OKCANCEL: gtk_dialog_add_buttons(box, "OK", IDOK, "Cancel", IDCANCEL, nullptr); break;
    default: gtk_dialog_add_button(box, "OK", IDOK); break;
  }
  gtk_dialog_set_default_response(box, FirstButtonAnswer(type));
  gtk_window_set_title(GTK_WINDOW(dialog), ucaption.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);  // stays above a full-screen game picture
  BoxAnswer answer;
  g_signal_connect(dialog, "response", G_CALLBACK(OnBoxResponse), &answer);
  gtk_widget_show_all(dialog);
  PresentModal(dialog);
  RunModalLoop(answer.answered);
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  NotifyModalEnded();
  if (!answer.answered && ModalRunsCancelled()) LogNotShown(text, caption);
  return answer.answer > 0 ? answer.answer : CancelAnswer(type);
}

// On the thread that shows boxes.
int ShowHere(const char* text, const char* caption, UINT type) {
  if (GtkAvailable()) return RunGtkBox(text, caption, type);
  return ShowSdlMessageBox(text, caption, type);
}

struct BoxRequest {
  const char* text;
  const char* caption;
  UINT type;
  int answer = 0;
  bool shown = false;
};

LRESULT BoxWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kShowBoxMessage) return DefWindowProc(hwnd, msg, wParam, lParam);
  auto* r = reinterpret_cast<BoxRequest*>(lParam);
  r->answer = ShowHere(r->text, r->caption, r->type);
  r->shown = true;
  return 0;
}

int ShowBox(const char* text, const char* caption, UINT type) {
  if (PlatformIsHeadless()) return 0;
  HWND boxWindow = g_boxWindow.load();
  if (boxWindow && GetCurrentThreadId() != g_boxThread.load()) {
    BoxRequest r{text, caption, type};
    SendMessage(boxWindow, kShowBoxMessage, 0, reinterpret_cast<LPARAM>(&r));
    if (r.shown) return r.answer;
    // Answered without being shown: the main thread has begun the close (or is gone).
    LogNotShown(text, caption);
    return CancelAnswer(type);
  }
  return ShowHere(text, caption, type);
}

const bool kShowerInPlace = (SetMessageBoxShower(ShowBox), true);

}  // namespace

void PrepareMessageBoxes() {
  if (g_boxWindow.load()) return;
  g_boxThread.store(GetCurrentThreadId());
  g_boxWindow.store(CreateWindowHandle(BoxWindowProc));
}

void ReleaseMessageBoxes() {
  HWND window = g_boxWindow.exchange(nullptr);
  g_boxThread.store(0);
  if (window) DestroyWindowHandle(window);
}
