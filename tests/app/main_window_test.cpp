/*
 * Drives the main window's message handling: closing, the escape key, activation, and the sound
 * and dialog requests that other threads send. The test thread owns the window and handles
 * messages only when a test tells it to, so a worker's send stays blocked until then. Small thread
 * routines stand in for the game's own loops and end on WM_QUIT or an end request. The window, the
 * thread objects and the request flags are globals shared by the tests, so the fixture sets them
 * up and clears them around each one.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "runtime/window_requests.h"
#include "runtime/program_state.h"
#include "sound/sound_effects.h"
#include "play/play_scene.h"
#include "platform/clock.h"
#include "platform/sdl_window.h"
#include "runtime/thread.h"
#include "support/main_thread_stand_in.h"
#include "support/test_support.h"

namespace {

// The test thread plays the main thread: it owns the main window and pumps its messages.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A close begun in an earlier test would otherwise still count as begun here.
    ResetCloseSequence();
    InstallWindowProc();
    main_ = std::make_unique<MainThreadStandIn>(MainWindowEntry);
    window = main_->Window();
    MainWindow.hwnd = window;
    // Seventeen slots make sound number 1 of the sender loop valid and number 99 of the bad-number
    // test out of range.
    SoundSlots.assign(17, SoundSlot{});
    AppActive.store(1);
  }
  void TearDown() override {
    // A test that stops early can leave workers running, so they are ended first, while the window
    // they send to still exists.
    for (Thread* t : {&LoaderThread, &thPause, &RankingThread, &thGame}) t->Exit();
    main_.reset();
    MainWindowHandle = nullptr;
    MainWindow.hwnd = nullptr;
    // The pause test points this at a scene on its own stack, which is gone by now.
    CurrentPlayScene = nullptr;
    ResetCloseSequence();
  }
  static int Count(const std::vector<MSG>& messages, UINT message) {
    int n = 0;
    for (const MSG& m : messages) n += m.message == message;
    return n;
  }

  std::unique_ptr<MainThreadStandIn> main_;
  HWND window = nullptr;
};

// The game thread's shape: passes until WM_QUIT, each doing Pass.
template <void (*Pass)()>
unsigned LoopUntilQuit(void*) {
  // Pass runs only when the queue is empty, because each message taken starts the round again.
  // WM_QUIT is therefore seen before the next pass begins.
  MSG msg;
  for (;;) {
    Thread::CheckSuspend();
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 1;
      continue;
    }
    Pass();
  }
}

std::atomic<int> g_soundsSent{0};
// Raised before the send, while g_soundsSent is raised after it. With one sender, a lead of one
// means the thread is inside the send, and equal counts mean it is not.
std::atomic<int> g_soundSendsBegun{0};
void SendOneSound() {
  ++g_soundSendsBegun;
  SendMessage(MainWindowHandle, WindowRequest::PlaySound, 1, 0);
  ++g_soundsSent;
}
constexpr auto SoundSenderLoop = LoopUntilQuit<SendOneSound>;

// A rising count shows that the thread is running and not suspended.
std::atomic<int> g_loopPasses{0};
void CountOnePass() {
  ++g_loopPasses;
  Sleep(1);
}
constexpr auto MessageLoop = LoopUntilQuit<CountOnePass>;

// Reads no messages, so WM_QUIT cannot end it; the close has to raise its end request.
unsigned LoaderLoop(void*) {
  while (!Thread::EndRequested()) Sleep(1);
  return 0;
}

TEST_F(MainWindowTest, CloseJoinsEveryWorkerEvenOneBlockedInASend) {
  ExpectCloseRequest();
  g_soundsSent = 0;
  g_soundSendsBegun = 0;
  ASSERT_EQ(thGame.Start(SoundSenderLoop, nullptr), 1);
  ASSERT_EQ(RankingThread.Start(MessageLoop, nullptr), 1);
  ASSERT_EQ(LoaderThread.Start(LoaderLoop, nullptr), 1);
  // Proves that sends are answered in normal running before the test stops serving them.
  main_->ServeUntil([] { return g_soundsSent.load() >= 5; });
  EXPECT_GE(g_soundsSent.load(), 5);

  // Not pumping from here: once the game thread has begun its next Send, nothing answers it.
  for (int i = 0; i < 2000 && g_soundSendsBegun.load() <= g_soundsSent.load(); ++i) Sleep(1);
  ASSERT_GT(g_soundSendsBegun.load(), g_soundsSent.load()) << "the game thread waits in a Send";
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(g_soundSendsBegun.load(), g_soundsSent.load()) << "its Send was answered by the close";

  // thPause was never started and must simply count as ended.
  for (Thread* t : {&thGame, &thPause, &RankingThread, &LoaderThread}) EXPECT_EQ(t->m_hThread.load(), nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(MainWindowHandle, nullptr);
  EXPECT_EQ(Count(main_->TakeQueued(), WM_QUIT), 1);  // WM_DESTROY ends the message pump
}

TEST_F(MainWindowTest, CloseDuringThePauseLoopEndsThePauseFirst) {
  ExpectCloseRequest();
  PlayScene scene;
  CurrentPlayScene = &scene;
  ASSERT_EQ(thGame.Start(MessageLoop, nullptr), 1);
  // The posting loop that follows succeeds once the pause thread can receive thread messages; a
  // WM_QUIT sent earlier could be lost.
  ASSERT_EQ(thPause.Start(MessageLoop, nullptr), 1);
  while (!PostThreadMessage(thPause.m_threadId.load(), WM_APP, 0, 0)) Sleep(1);

  SendMessage(window, WM_CLOSE, 0, 0);
  thPause.Wait();  // the pause loop ends on the WM_QUIT it was sent
  // The first close only marks the scene as quitting and ends the pause. The game thread and the
  // window stay, and the close sequence has not begun.
  EXPECT_EQ(scene.QuitFlag, 1);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(thGame.Running());
  EXPECT_FALSE(CloseSequenceBegun());

  // The play scene posts the close again; now the program shuts down.
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(thGame.Running());
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(MainWindowTest, EscapeAloneAsksForTheClose) {
  ExpectCloseRequest();
  struct Case {
    WPARAM key;
    int closes;
  };
  for (Case c : {Case{VK_ESCAPE, 1}, Case{VK_SPACE, 0}, Case{VK_RETURN, 0}, Case{'Q', 0}}) {
    EXPECT_EQ(WindowProc(window, WM_KEYDOWN, c.key, 0), 0);
    // Takes the posted messages without dispatching them, so a WM_CLOSE found here is counted but
    // not carried out.
    std::vector<MSG> queued = main_->TakeQueued();
    EXPECT_EQ(Count(queued, WM_CLOSE), c.closes) << c.key;
    EXPECT_TRUE(IsWindow(window));  // the close is only asked for
  }
}

TEST_F(MainWindowTest, ActivationFollowsTheLastActivateMessage) {
  // SetUp left AppActive at 1, so the 0 checked next can only come from this message.
  WindowProc(window, WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(AppActive.load(), 0);
  WindowProc(window, WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(AppActive.load(), 1);
}

TEST_F(MainWindowTest, SoundRequestWithABadNumberIsReportedAndTheGameGoesOn) {
  ExpectReportLine("err V[99] ( 17 ,");
  ReportLogCapture log;
  std::atomic<bool> sent{false};
  // The send needs a thread of its own, and this one must serve before it joins: joining first
  // would wait for a requester that is itself waiting for an answer.
  std::thread requester([&] {
    SendMessage(MainWindowHandle, WindowRequest::PlaySound, 99, 0);
    sent = true;
  });
  main_->ServeUntil([&] { return sent.load(); });
  requester.join();
  EXPECT_TRUE(log.Contains("err V[99] ( 17 ,"));
  // The bad number must not lead to a request to close the window.
  EXPECT_EQ(Count(main_->TakeQueued(), WM_CLOSE), 0);
}

TEST_F(MainWindowTest, DialogRequestsSetTheirFlagsBeforeTheSendReturns) {
  // Without a display the name-entry dialog takes its default button.
  AllowReportLine("dialog 102 not shown");
  ExpectReportLine("file dialog not shown (no display): cancelled");
  // Gives the name dialog a running worker to suspend, which the end of the test checks is
  // resumed.
  ASSERT_EQ(thGame.Start(MessageLoop, nullptr), 1);
  struct Result {
    int done = -1, accepted = -1;
  };
  Result results[3];
  int nameDone = -1;
  std::atomic<bool> finished{false};
  std::thread requester([&] {
    const UINT requests[3] = {WindowRequest::LoadStageDialog, WindowRequest::LoadReplayDialog,
                              WindowRequest::SaveReplay};
    for (int i = 0; i < 3; ++i) {
      // Both flags start at the opposite of what a cancelled request leaves, so a handler that
      // failed to write either one would show up.
      FileRequestDone = 0;
      FileRequestAccepted = 1;
      SendMessage(MainWindowHandle, requests[i], 0, 0);
      // Read straight after the send, with no waiting: the flags must already be final when it
      // returns.
      results[i] = {FileRequestDone.load(), FileRequestAccepted.load()};
    }
    NameDialogDone = 0;
    SendMessage(MainWindowHandle, WindowRequest::NameDialog, 0, 0);
    nameDone = NameDialogDone.load();
    finished = true;
  });
  main_->ServeUntil([&] { return finished.load(); });
  requester.join();
  for (const Result& r : results) {
    // No dialog can be shown here: every file request ends as cancelled.
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(r.accepted, 0);
  }
  EXPECT_EQ(nameDone, 1);
  // The workers suspended around the name dialog run again afterwards.
  EXPECT_FALSE(thGame.Suspended());
  int passes = g_loopPasses.load();
  // Asks for at least three new passes, so one already under way when the count was read is not
  // enough to pass.
  main_->ServeUntil([&] { return g_loopPasses.load() > passes + 2; });
  EXPECT_GT(g_loopPasses.load(), passes + 2);
}

}  // namespace
