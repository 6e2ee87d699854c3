#include "runtime/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/clock.h"
#include "platform/messages.h"
#include "support/test_support.h"

namespace {

// A worker with a message loop, as the game, pause and ranking threads have.
struct LoopWorker {
  std::atomic<int> passes{0};
  std::atomic<int> appMessages{0};
  std::atomic<bool> sawQuit{false};
};

unsigned LoopRoutine(void* argument) {
  auto* w = static_cast<LoopWorker*>(argument);
  MSG msg;
  for (;;) {
    Thread::CheckSuspend();
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        w->sawQuit = true;
        return 1;
      }
      if (msg.message == WM_APP) ++w->appMessages;
      continue;
    }
    ++w->passes;
    Sleep(1);
  }
}

// A worker without a message loop, as the stage loader: it reads its end flag between steps.
unsigned LoaderRoutine(void* argument) {
  auto* steps = static_cast<std::atomic<int>*>(argument);
  while (!Thread::EndRequested()) {
    Thread::CheckSuspend();
    ++*steps;
    Sleep(1);
  }
  return 0;
}

unsigned ShortRoutine(void* argument) {
  ++*static_cast<std::atomic<int>*>(argument);
  return 0;
}

void WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) Sleep(1);
}

TEST(ThreadObject, StartRunsTheRoutineAndWaitJoinsIt) {
  Thread t;
  std::atomic<int> runs{0};
  for (int round = 1; round <= 2; ++round) {  // an ended object can be started again
    ASSERT_EQ(t.Start(ShortRoutine, &runs), 1);
    EXPECT_NE(t.m_threadId.load(), 0u);
    t.Wait();
    EXPECT_EQ(t.m_hThread.load(), nullptr);
    EXPECT_EQ(runs.load(), round);
  }
}

TEST(ThreadObject, StartHandshakeReachesTheNewThreadsQueue) {
  Thread t;
  LoopWorker w;
  ASSERT_EQ(t.Start(LoopRoutine, &w), 1);
  // The queue exists only once the thread made its first message call: post until it takes.
  while (!PostThreadMessage(t.m_threadId.load(), WM_APP, 0, 0)) Sleep(1);
  WaitUntil([&] { return w.appMessages.load() > 0; });
  EXPECT_EQ(w.appMessages.load(), 1);
  t.Exit();
  EXPECT_TRUE(w.sawQuit.load());
  EXPECT_EQ(t.m_hThread.load(), nullptr);
}

TEST(ThreadObject, ObjectsWithoutAThreadAnswerAtOnce) {
  Thread t;
  EXPECT_TRUE(t.Suspend());
  EXPECT_TRUE(t.Resume());
  t.Exit();
  t.Wait();
  EXPECT_EQ(t.m_hThread.load(), nullptr);
  EXPECT_EQ(t.m_threadId.load(), 0u);
}

TEST(ThreadObject, SuspendHoldsTheWorkerAtItsLoopUntilResumed) {
  Thread t;
  LoopWorker w;
  ASSERT_EQ(t.Start(LoopRoutine, &w), 1);
  WaitUntil([&] { return w.passes.load() > 3; });
  ASSERT_TRUE(t.Suspend());
  // The pass already past its check may still finish; then the worker parks at its loop. A
  // worker that did not park would make dozens of passes while the test looks away.
  const int parked = w.passes.load();
  Sleep(80);
  EXPECT_LE(w.passes.load(), parked + 1);
  ASSERT_TRUE(t.Resume());
  WaitUntil([&] { return w.passes.load() > parked + 3; });
  EXPECT_GT(w.passes.load(), parked + 3);
  t.Exit();
}

TEST(ThreadObject, ExitEndsASuspendedWorker) {
  Thread t;
  LoopWorker w;
  ASSERT_EQ(t.Start(LoopRoutine, &w), 1);
  t.Suspend();
  t.Exit();
  EXPECT_TRUE(w.sawQuit.load());
  EXPECT_FALSE(t.Running());
  EXPECT_FALSE(t.Suspended());
}

TEST(ThreadObject, ExitEndsAWorkerWithoutMessageLoopThroughItsEndFlag) {
  Thread t;
  std::atomic<int> steps{0};
  ASSERT_EQ(t.Start(LoaderRoutine, &steps), 1);
  WaitUntil([&] { return steps.load() > 2; });
  t.Exit();
  EXPECT_EQ(t.m_hThread.load(), nullptr);
  int after = steps.load();
  Sleep(10);
  EXPECT_EQ(steps.load(), after);
}

TEST(ThreadObject, WaitAndExitOnTwoThreadsJoinOnce) {
  // The close sequence may end the loader while its starter waits for it.
  for (int round = 0; round < 20; ++round) {
    Thread t;
    std::atomic<int> steps{0};
    ASSERT_EQ(t.Start(LoaderRoutine, &steps), 1);
    Thread waiter;
    struct Arg {
      Thread* target;
    } arg{&t};
    ASSERT_EQ(waiter.Start(
                  [](void* a) -> unsigned {
                    static_cast<Arg*>(a)->target->Wait();
                    return 0;
                  },
                  &arg),
              1);
    t.Exit();
    waiter.Wait();
    EXPECT_EQ(t.m_hThread.load(), nullptr);
  }
}

TEST(ThreadObject, TheFourWorkerObjectsStartWithoutThreads) {
  for (Thread* t : {&thGame, &thPause, &RankingThread, &LoaderThread}) {
    EXPECT_EQ(t->m_hThread.load(), nullptr);
    EXPECT_FALSE(t->Running());
  }
}

// Whatever a routine throws is reported and closes the program in order; the thread still ends
// and is joined like one that returned.
unsigned ThrowingRoutine(void* argument) {
  switch (*static_cast<int*>(argument)) {
    case 0: throw std::out_of_range("invalid vector<T> subscript");
    case 1: throw std::runtime_error("broken state");
    case 2: throw "a text";
    default: throw 42;
  }
}

TEST(ThreadObject, AnExceptionInARoutineIsReportedAndAsksForTheClose) {
  ExpectReportLine("worker thread で例外が発生しました");
  CloseRequestProbe probe;
  struct Case {
    int kind;
    const char* what;
  } cases[] = {{0, "invalid vector<T> subscript"}, {1, "broken state"}, {2, "a text"}, {3, "unknown exception"}};
  for (Case c : cases) {
    Thread t;
    int kind = c.kind;
    ASSERT_EQ(t.Start(ThrowingRoutine, &kind), 1);
    t.Wait();
    EXPECT_FALSE(t.Running());
    EXPECT_EQ(t.m_hThread.load(), nullptr);
    EXPECT_EQ(probe.TakeCloseRequests(), 1) << c.what;
    const std::vector<std::string> lines = ObservedReportLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(c.what), std::string::npos) << lines.back();
  }
}

}  // namespace
