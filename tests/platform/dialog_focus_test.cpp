// After a dialog, file chooser or box of ours closes, the game window has the keyboard again and
// is told it is active, in an X session without a window manager (an Xvfb of the test's own).
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/gtk_dialog.h"
#include "platform/gtk_file_chooser.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sdl_context.h"
#include "platform/sdl_window.h"
#include "platform/window_state.h"
#include "support/dialog_driver.h"
#include "support/private_x_server.h"
#include "support/test_support.h"

namespace {

// Holds the wParam of the latest WM_ACTIVATEAPP: 1 when the window was told it is active, 0 when
// inactive, -1 before the first message.
int g_lastActivation = -1;
LRESULT RecordActivation(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_ACTIVATEAPP) g_lastActivation = static_cast<int>(wParam);
  return 0;
}

// Serves the main window's messages until done() holds; false after five seconds.
bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = timeGetTime();
  while (!done()) {
    // The unsigned subtraction keeps the elapsed time right even when timeGetTime wraps around.
    if (timeGetTime() - start > 5000) return false;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    WaitMessageTimeout(5);
  }
  return true;
}

// Returns the last mapped toplevel the predicate accepts, or null while there is none. The list
// belongs to the caller and is freed here; the widgets in it are only borrowed.
GtkWidget* MappedToplevel(bool (*is)(gpointer)) {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (is(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) found = GTK_WIDGET(w->data);
  g_list_free(windows);
  return found;
}

// Once the window is on screen and has the keyboard (nothing but the program can give it, with
// no window manager), it closes as its action says.
class WhenShown {
 public:
  // Must be constructed before the call that opens the window: that call blocks until the window
  // closes, so the closing has to come from this timer, run by the window's own loop.
  WhenShown(XClient& x, std::function<GtkWidget*()> find, std::function<void(GtkWidget*)> close)
      : x_(x), find_(std::move(find)), close_(std::move(close)) {
    source_ = g_timeout_add(5, Poll, this);
  }
  ~WhenShown() {
    // Still set when the window never took the focus. The timer must go then, or Poll would run on
    // a destroyed object.
    if (source_) g_source_remove(source_);
  }
  bool tookFocus = false;

 private:
  ModalDeadline deadline_;  // a window that never shows
  static gboolean Poll(gpointer data) {
    auto* self = static_cast<WhenShown*>(data);
    GtkWidget* w = self->find_();
    if (!w) return G_SOURCE_CONTINUE;
    // Keeps polling until the X server itself names this window as the focus; being mapped is not
    // enough.
    if (self->x_.FocusWindow() != WidgetXWindow(w)) return G_SOURCE_CONTINUE;
    self->tookFocus = true;
    // Returning G_SOURCE_REMOVE destroys the timer, so the id is forgotten here and the destructor
    // does not remove it a second time.
    self->source_ = 0;
    self->close_(w);
    return G_SOURCE_REMOVE;
  }
  XClient& x_;
  std::function<GtkWidget*()> find_;
  std::function<void(GtkWidget*)> close_;
  guint source_ = 0;
};

const DialogTemplate& OneButtonDialog() {
  static const DialogTemplate t{900,
                                WS_POPUP | WS_VISIBLE | DS_MODALFRAME,
                                100,
                                40,
                                "ＭＳ Ｐゴシック",
                                9,
                                {{1, DialogItemClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", 25, 10, 50, 18}}};
  return t;
}

LRESULT EndOnCommand(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND) EndDialog(dialog, LowWord(wParam));
  // A nonzero answer to WM_INITDIALOG leaves the first focus to the dialog code, as in Win32.
  return msg == WM_INITDIALOG;
}

class DialogFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.Start()) GTEST_SKIP() << "no Xvfb to start";
    // Both variables must be set before SDL and GTK start up. The first replaces any value already
    // there; the second yields to one.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("GSETTINGS_BACKEND", "memory", 0);
    x_ = std::make_unique<XClient>(server_.Display());
    ASSERT_TRUE(x_->Connected());
    EnsureMessageQueue();
    window_ = CreateWindowHandle(RecordActivation);
    ASSERT_TRUE(CreateSdlWindow(window_, 100, 100, 640, 480));
    InstallEventHooks();
    ASSERT_TRUE(GtkOnDisplay(server_.Display()));
    ASSERT_EQ(std::string(gdk_display_get_name(gdk_display_get_default())), server_.Display())
        << "GTK was set up on another display in this process";
    ShowSdlWindow(false);
    // X refuses to focus a window that is not viewable, so the test body must not start earlier.
    ASSERT_TRUE(PumpUntil([&] { return x_->Viewable(GameXWindow()); }));
  }
  void TearDown() override {
    // TearDown also runs after a skip or a failed assertion in SetUp, when there may be no window
    // yet. The steps undo SetUp in reverse order.
    if (window_) {
      RemoveEventHooks();
      DestroySdlWindow();
      DestroyWindowHandle(window_);
    }
    x_.reset();
  }

  // Declared before x_ so that it is destroyed after it, and the client never outlives its server.
  PrivateXServer server_;
  std::unique_ptr<XClient> x_;
  HWND window_ = nullptr;
};

TEST_F(DialogFocusTest, TheGameWindowHasTheKeyboardAgainAfterADialogClosesWithNoWindowManager) {
  struct Case {
    const char* name;
    std::function<GtkWidget*()> find;
    std::function<void(GtkWidget*)> close;
    // Opens the window and returns only once it is closed; find and close are called from the
    // timer in the meantime.
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a dialog of ours",
       []() -> GtkWidget* {
         // There is no active window until the dialog is up; the null makes the timer try again.
         HWND d = GetActiveWindow();
         return d ? static_cast<GtkWidget*>(DialogWidget(d)) : nullptr;
       },
       [](GtkWidget*) { EndDialog(GetActiveWindow(), 1); },
       [] { DialogBoxIndirectParam(nullptr, OneButtonDialog(), nullptr, EndOnCommand, 0); }},
      {"a file chooser",
       [] { return MappedToplevel([](gpointer w) -> bool { return GTK_IS_FILE_CHOOSER_DIALOG(w); }); },
       [](GtkWidget* w) { gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL); },
       [] {
         char file[260] = {};
         FileDialogParams p;
         p.file = file;
         p.fileSize = sizeof file;
         GetOpenFileNameA(&p);
       }},
      {"a message box", [] { return MappedToplevel([](gpointer w) -> bool { return GTK_IS_MESSAGE_DIALOG(w); }); },
       [](GtkWidget* w) { gtk_dialog_response(GTK_DIALOG(w), IDOK); },
       [] { PlatformMessageBox("セーブしました。", "確認", MB_OK); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_SetWindowInputFocus(g_SdlWindow);
    // Every case starts from a known state, focused and told so; otherwise the checks after
    // closing would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return x_->FocusWindow() == GameXWindow() && g_lastActivation == 1; }));
    WhenShown shown(*x_, c.find, c.close);
    c.run();
    EXPECT_TRUE(shown.tookFocus) << "the window never had the focus";
    EXPECT_TRUE(PumpUntil([&] { return x_->FocusWindow() == GameXWindow(); })) << "the focus stayed away";
    // The X focus and the message are waited for separately, since WM_ACTIVATEAPP only arrives
    // once the queue is pumped.
    EXPECT_TRUE(PumpUntil([&] { return g_lastActivation == 1; })) << "the game was not told it is active";
  }
}

}  // namespace
