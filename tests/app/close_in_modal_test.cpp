// A close of the program while a dialog or box of ours is open, in real GTK windows (xvfb-run):
// the open run ends as a cancel, the game thread comes out of its wait and the program ends in
// order. Each test has a deadline: a close that locks up fails it instead of hanging it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/main_window.h"
#include "platform/gtk_dialog.h"
#include "platform/messages.h"
#include "runtime/program_state.h"
#include "runtime/report_log.h"
#include "runtime/thread.h"
#include "runtime/window_requests.h"
#include "scenes/menu_scenes.h"
#include "support/main_thread_stand_in.h"
#include "support/test_support.h"
#include "support/dialog_driver.h"

namespace {

// Ends the test program when the scenario has not finished in time: a thread stuck in the
// close cannot be joined, so nothing after it could run.
class Deadline {
 public:
  Deadline(int seconds, const char* what)
      : watcher_([this, seconds, what] {
          std::unique_lock<std::mutex> lock(m_);
          if (cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) return;
          std::fprintf(stderr, "FAILED: %s did not end within %d s\n", what, seconds);
          std::fflush(nullptr);
          std::_Exit(1);
        }) {}
  ~Deadline() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    watcher_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread watcher_;
};

// Runs inside the toolkit's loop: once shown() holds, asks the main window to close, as the
// window's close button or SIGTERM does.
class CloseWhenShown {
 public:
  explicit CloseWhenShown(std::function<bool()> shown) : shown_(std::move(shown)) {
    source_ = g_timeout_add(5, Poll, this);
  }
  ~CloseWhenShown() {
    if (source_) g_source_remove(source_);
  }
  bool Fired() const { return fired_; }

 private:
  ModalDeadline deadline_;  // a window that never shows
  static gboolean Poll(gpointer data) {
    auto* self = static_cast<CloseWhenShown*>(data);
    if (!self->shown_()) return G_SOURCE_CONTINUE;
    self->fired_ = true;
    self->source_ = 0;
    PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
    return G_SOURCE_REMOVE;
  }
  std::function<bool()> shown_;
  guint source_ = 0;
  bool fired_ = false;
};

bool MessageBoxShown() {
  bool found = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) found = true;
  g_list_free(windows);
  return found;
}

// The game thread's shape after its request: frames until WM_QUIT.
unsigned LoopUntilQuit() {
  MSG msg;
  for (;;) {
    Thread::CheckSuspend();
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      continue;
    }
    WaitMessageTimeout(5);
  }
}

std::atomic<int> g_requestResult{-1};

unsigned AskForAStageFile(void*) {
  g_requestResult = RequestStageFileDialog();
  return LoopUntilQuit();
}

unsigned ShowAYesNoBox(void*) {
  g_requestResult = ShowMessageBox("リプレイファイルが壊れています。続けますか？", "エラー", MB_YESNO);
  return LoopUntilQuit();
}

unsigned AskForTheName(void*) {
  g_requestResult = SendDialogRequest(WindowRequest::NameDialog, 0, NameDialogDone) ? 1 : 0;
  return LoopUntilQuit();
}

class CloseInModalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UseDisplay()) GTEST_SKIP() << "needs an X server (xvfb-run -a)";
    ResetCloseSequence();
    ResetModalCancel();
    InstallWindowProc();
    main_ = std::make_unique<MainThreadStandIn>(MainWindowEntry);
    MainWindow.hwnd = main_->Window();
    PrepareMessageBoxes();
    AppActive.store(1);
    g_requestResult = -1;
    AllowReportLines();  // the dialog layer notes what it cancelled
  }
  void TearDown() override {
    if (!main_) return;
    for (Thread* t : {&LoaderThread, &thPause, &RankingThread, &thGame}) t->Exit();
    ReleaseMessageBoxes();
    main_.reset();
    MainWindowHandle = nullptr;
    MainWindow.hwnd = nullptr;
    ResetCloseSequence();
    ResetModalCancel();
  }

  // The main thread's loop as the program runs it; the exit status is WM_QUIT's.
  static int RunMainLoop() {
    MSG msg;
    for (;;) {
      if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
        DispatchMessage(&msg);
      } else {
        WaitMessageTimeout(16);
      }
    }
  }

  std::unique_ptr<MainThreadStandIn> main_;
};

struct ModalCase {
  const char* name;
  ThreadRoutine gameThread;
  bool (*shown)();
  int expectedResult;  // what the game thread's request came back with
};

bool ChooserShown() { return OpenChooser() != nullptr; }
bool NameDialogShown() {
  HWND d = GetActiveWindow();
  GtkWidget* w = d ? static_cast<GtkWidget*>(DialogWidget(d)) : nullptr;
  return w && gtk_widget_get_mapped(w);
}

TEST_F(CloseInModalTest, ACloseWhileADialogOrBoxIsOpenEndsTheProgramInOrder) {
  const ModalCase cases[] = {
      {"the free play's file dialog", AskForAStageFile, ChooserShown, 0},
      {"a box the game thread opened", ShowAYesNoBox, MessageBoxShown, IDNO},
      {"the name dialog", AskForTheName, NameDialogShown, 1},
  };
  ExpectCloseRequest();
  for (const ModalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCloseSequence();
    ResetModalCancel();
    if (!IsWindow(MainWindowHandle)) {
      main_.reset();
      main_ = std::make_unique<MainThreadStandIn>(MainWindowEntry);
      MainWindow.hwnd = main_->Window();
    }
    g_requestResult = -1;
    int status = -1;
    CloseWhenShown closer(c.shown);
    {
      Deadline deadline(10, c.name);
      ASSERT_EQ(thGame.Start(c.gameThread, nullptr), 1);
      status = RunMainLoop();
    }
    EXPECT_TRUE(closer.Fired()) << "the close came before the window was on screen";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_requestResult.load(), c.expectedResult);
    for (Thread* t : {&thGame, &thPause, &RankingThread, &LoaderThread}) EXPECT_EQ(t->m_hThread.load(), nullptr);
    EXPECT_FALSE(IsWindow(MainWindow.hwnd));
    EXPECT_FALSE(ChooserShown() || MessageBoxShown() || NameDialogShown()) << "a window stayed open";
  }
}

// Once the close has begun nothing waits for the main thread: a box asked for then takes its
// cancel answer at once, and a request comes back refused.
TEST_F(CloseInModalTest, ABoxOrRequestAskedDuringTheCloseIsAnsweredAtOnce) {
  std::atomic<int> box{-1}, request{-1};
  Deadline deadline(10, "a box during the close");
  BeginCloseSequence(GetCurrentThreadId());
  std::thread worker([&] {
    box = ShowMessageBox("保存に失敗しました。", "エラー", MB_OKCANCEL);
    FileRequestAccepted.store(1);  // a stale answer of an earlier request
    request = RequestStageFileDialog();
  });
  worker.join();
  EXPECT_EQ(box.load(), IDCANCEL);
  EXPECT_EQ(request.load(), 0);
}

}  // namespace
