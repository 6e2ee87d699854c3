// The thread object through which the program starts, suspends, resumes, waits for and ends
// its worker threads. Suspend and end are cooperative: a worker reads its flags at its loop
// (Thread::CheckSuspend, Thread::EndRequested); nothing is ever killed, every thread is joined.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/win_types.h"

// The routine of a worker thread; its result is the thread's exit code.
using ThreadRoutine = unsigned (*)(void* argument);

class Thread {
 public:
  Thread() = default;
  ~Thread();  // runs Exit
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts routine(argument) on a new thread; 1, or 0 when no thread could be created
  // (the handle stays null and the thread id unchanged).
  int Start(ThreadRoutine routine, void* argument);
  // Polls every 1 ms until the thread has ended, then joins it; the handle becomes null.
  void Wait();
  // Sets or clears the suspend flag; true when there is no thread.
  bool Suspend();
  bool Resume();
  // Resumes the thread, asks it to end (WM_QUIT to its queue, repeated every 1 ms, and the end
  // flag for a worker without a message loop) and joins it. Nothing when there is no thread.
  void Exit();

  // True while the routine has not returned yet.
  bool Running() const;
  bool Suspended() const;

  // Called by a worker at its loop: blocks while its thread object is suspended (and not asked
  // to end). Does nothing on a thread that no Thread object started.
  static void CheckSuspend();
  // True once the thread object of the calling worker has been asked to end.
  static bool EndRequested();

  std::atomic<DWORD> m_threadId{0};  // target of PostThreadMessage; 0 before the first start
  // The running thread; null when no thread runs. Read by other threads (the close sequence
  // looks at thPause.m_hThread), so it is atomic.
  std::atomic<std::thread*> m_hThread{nullptr};

  // Flags shared with the running thread.
  struct Control {
    mutable std::mutex lock;
    std::condition_variable changed;
    bool suspended = false;
    std::atomic<bool> endRequested{false};
    std::atomic<bool> finished{true};
  };

 private:
  void JoinOnce();

  std::mutex m_joinLock;  // Wait and Exit may run at once on two threads; join only once
  Control m_control;
};

// Inside a catch block: writes one report line naming where the exception was caught and what it
// said. The catcher then closes in order (WM_CLOSE to the main window); nothing ends on the spot.
void ReportUncaughtException(const char* where);
// The same, then asks the main window for the close.
void CloseOnUncaughtException(const char* where);

// The four worker threads of the program.
extern Thread thGame;
extern Thread thPause;
extern Thread RankingThread;
extern Thread LoaderThread;
