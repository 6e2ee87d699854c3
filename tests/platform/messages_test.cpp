/*
 * Drives a Win32-style message queue between real threads: sends, posts, filtered peeks, the close
 * sequence, and the wake and wait hooks. A Receiver runs a window on a thread of its own, where
 * EchoProc records what it handled in two globals, so a test that counts messages zeroes g_handled
 * first. The tests that peek at the test thread's own queue empty it before posting, because that
 * queue is shared by the tests running on that thread.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace {

std::atomic<int> g_handled{0};
std::atomic<DWORD> g_handlerThread{0};

// The result mixes both parameters, so a sender can tell that each one arrived and that the answer
// came back: w = 4 and l = 2 give 42.
LRESULT EchoProc(HWND, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER + 1) {
    g_handlerThread = GetCurrentThreadId();
    Sleep(30);  // the sender must wait for this
    // Counted after the sleep, so a send that returned early would still read 0.
    ++g_handled;
    return static_cast<LRESULT>(w) * 10 + l;
  }
  return 0;
}

// A receiver thread that owns a window and pumps until WM_QUIT.
struct Receiver {
  std::atomic<HWND> window{nullptr};
  std::atomic<DWORD> tid{0};
  std::thread th;
  Receiver() {
    th = std::thread([this] {
      // The queue is made before the window handle is published, so it exists by the time the
      // constructor returns.
      EnsureMessageQueue();
      window = CreateWindowHandle(&EchoProc);
      tid = GetCurrentThreadId();
      MSG m;
      while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
      DestroyWindowHandle(window);
      ReleaseMessageQueue();
    });
    while (!window) Sleep(1);
  }
  // The join returns only after the thread has left its loop and destroyed the window, so the
  // handle is dead once a Receiver has gone out of scope.
  ~Receiver() {
    PostThreadMessage(tid, WM_QUIT, 0, 0);
    th.join();
  }
};

TEST(Messages, SendWaitsForTheReceiverAndReturnsItsResult) {
  Receiver r;
  g_handled = 0;
  LRESULT res = SendMessage(r.window, WM_USER + 1, 4, 2);
  EXPECT_EQ(res, 42);
  EXPECT_EQ(g_handled.load(), 1);  // handled before Send returned
  // The thread stores tid before it starts pumping, so the value is set once a message has been
  // handled.
  EXPECT_EQ(g_handlerThread.load(), r.tid.load());
}

TEST(Messages, PostReturnsAtOnce) {
  Receiver r;
  g_handled = 0;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(PostMessage(r.window, WM_USER + 1, 1, 1));
  auto waited = std::chrono::steady_clock::now() - t0;
  // The limit is below the handler's 30 ms sleep, so a post that waited for the handler would fail
  // here.
  EXPECT_LT(waited, std::chrono::milliseconds(25));
  for (int i = 0; i < 500 && g_handled == 0; ++i) Sleep(2);
  EXPECT_EQ(g_handled.load(), 1);
}

TEST(Messages, ThreadPostsFailUntilTheQueueExists) {
  std::atomic<DWORD> tid{0};
  std::atomic<bool> go{false}, got{false};
  std::thread t([&] {
    tid = GetCurrentThreadId();
    while (!go) Sleep(1);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0))
      if (m.message == WM_APP) got = true;
    ReleaseMessageQueue();
  });
  while (!tid) Sleep(1);
  // The thread has announced its id but is still waiting for go and has touched no queue function,
  // so there is nothing to post to.
  EXPECT_FALSE(PostThreadMessage(tid, WM_APP, 0, 0));
  go = true;
  // The thread's first GetMessage makes the queue at some moment after go, so the post is retried
  // until it is accepted.
  int tries = 0;
  while (!PostThreadMessage(tid, WM_APP, 0, 0) && tries++ < 1000) Sleep(1);
  EXPECT_LT(tries, 1000);
  PostThreadMessage(tid, WM_QUIT, 0, 0);
  t.join();
  EXPECT_TRUE(got);
}

TEST(Messages, PeekFiltersAndKeepsOrder) {
  EnsureMessageQueue();
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  PostMessage(nullptr, WM_USER + 3, 1, 0);
  PostMessage(nullptr, WM_USER + 4, 2, 0);
  PostMessage(nullptr, WM_USER + 3, 3, 0);
  // PM_NOREMOVE leaves the message in place, so the next peek finds it again and takes it from
  // between the other two.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 4, WM_USER + 4, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 4, WM_USER + 4, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  PostQuitMessage(7);
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 7u);
}

// The main thread closing must not deadlock with a worker blocked in a Send to it.
TEST(Messages, CloseSequenceAnswersPendingAndLaterSends) {
  EnsureMessageQueue();
  HWND main = CreateWindowHandle(&EchoProc);
  DWORD mainTid = GetCurrentThreadId();
  g_handled = 0;
  std::atomic<int> stage{0};
  std::atomic<LRESULT> first{-1}, second{-1};
  std::thread worker([&] {
    first = SendMessage(main, WM_USER + 1, 9, 9);  // blocks: the main thread is not pumping
    stage = 1;
    second = SendMessage(main, WM_USER + 1, 9, 9);  // after the close began: answered at once
    stage = 2;
  });
  // Gives the worker time to enter its first send; stage still at 0 then shows that it is blocked.
  Sleep(30);
  EXPECT_EQ(stage.load(), 0);
  BeginCloseSequence(mainTid);
  worker.join();  // must not hang
  // An answer from EchoProc would be 9 * 10 + 9 = 99, so 0 shows that the send was released
  // without the handler.
  EXPECT_EQ(first.load(), 0);
  EXPECT_EQ(second.load(), 0);
  EXPECT_EQ(g_handled.load(), 0);
  // Comes after the join, because the worker's second send relies on the close still being in
  // progress.
  ResetCloseSequence();
  DestroyWindowHandle(main);
}

TEST(Messages, SendToADeadWindowReturnsZero) {
  HWND w;
  {
    Receiver r;
    w = r.window;
  }
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 1, 1), 0);
  EXPECT_FALSE(PostMessage(w, WM_USER + 1, 1, 1));
}

TEST(Messages, WakeHookFiresOnPost) {
  std::atomic<int> woken{0};
  std::atomic<DWORD> tid{0};
  std::atomic<bool> stop{false};
  std::thread t([&] {
    tid = GetCurrentThreadId();
    // Set before the queue exists: the hook belongs to the thread id and must already work for the
    // first post accepted.
    SetQueueWakeHook(tid, [&] { ++woken; });
    EnsureMessageQueue();
    while (!stop) Sleep(1);
    ReleaseMessageQueue();
  });
  while (!tid) Sleep(1);
  while (!PostThreadMessage(tid, WM_APP, 0, 0)) Sleep(1);
  EXPECT_GE(woken.load(), 1);
  stop = true;
  t.join();
}

// A wait hook that cannot be woken by our queue waits on the queue itself: a post from another
// thread ends the wait at once (not at its timeout), and with nothing posted it times out.
TEST(Messages, WaitOnTheOwnQueueEndsWithAPostFromAnotherThread) {
  EnsureMessageQueue();
  const DWORD me = GetCurrentThreadId();
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  SetQueueWaitHook(me, [](DWORD timeoutMs) { WaitForQueuedMessage(timeoutMs); });
  EXPECT_FALSE(WaitForQueuedMessage(20));

  std::thread poster([me] { PostThreadMessage(me, WM_APP + 3, 0, 0); });
  const auto start = std::chrono::steady_clock::now();
  // The post may land before or after this wait begins; either way the result must be true.
  EXPECT_TRUE(WaitMessageTimeout(60000));
  const auto waited = std::chrono::steady_clock::now() - start;
  poster.join();
  EXPECT_LT(waited, std::chrono::seconds(30));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 3));
  // The hook is kept per thread, so it is cleared before other tests wait on this one.
  SetQueueWaitHook(me, nullptr);
}

}  // namespace
