#include "runtime/thread.h"

#include <exception>
#include <string>

#include "platform/clock.h"
#include "platform/messages.h"
#include "runtime/report_log.h"
#include "runtime/window_requests.h"

namespace {
// The flags of the Thread object that started the calling thread.
thread_local Thread::Control* t_control = nullptr;
}  // namespace

void ReportUncaughtException(const char* where) {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (const char* text) {
    what = text ? text : "";
  } catch (...) {
  }
  WriteReportAndTrace("%s で例外が発生しました（%s）。終了します", where, what.c_str());
}

void CloseOnUncaughtException(const char* where) {
  ReportUncaughtException(where);
  RequestClose();
}

// Construction order is the order of the table of globals.
Thread thGame;
Thread thPause;
Thread RankingThread;
Thread LoaderThread;

Thread::~Thread() { Exit(); }

int Thread::Start(ThreadRoutine routine, void* argument) {
  std::lock_guard<std::mutex> guard(m_joinLock);
  if (std::thread* old = m_hThread.load()) {
    // One thread per object: a finished one is joined first, a running one refuses the start.
    if (!m_control.finished.load()) return 0;
    old->join();
    delete old;
    m_hThread.store(nullptr);
  }
  {
    std::lock_guard<std::mutex> lock(m_control.lock);
    m_control.suspended = false;
  }
  m_control.endRequested.store(false);
  m_control.finished.store(false);

  std::mutex idLock;
  std::condition_variable idReady;
  DWORD newId = 0;
  Control* control = &m_control;
  std::thread* t = nullptr;
  try {
    t = new std::thread([=, &idLock, &idReady, &newId] {
      t_control = control;
      {
        // Notified under the lock: the starter's locals live until it has taken the lock back.
        std::lock_guard<std::mutex> lock(idLock);
        newId = GetCurrentThreadId();
        idReady.notify_all();
      }
      try {
        routine(argument);
      } catch (...) {
        // An exception must not end the program on the spot: the lock, the saves and the other
        // threads are closed in order from the main thread.
        CloseOnUncaughtException("worker thread");
      }
      ReleaseMessageQueue();
      {
        std::lock_guard<std::mutex> lock(control->lock);
        control->finished.store(true);
      }
      control->changed.notify_all();
      t_control = nullptr;
    });
  } catch (...) {
    m_control.finished.store(true);
    return 0;
  }
  // The id is known to the starter when Start returns, as the handshake needs it.
  std::unique_lock<std::mutex> lock(idLock);
  idReady.wait(lock, [&] { return newId != 0; });
  m_threadId.store(newId);
  m_hThread.store(t);
  return 1;
}

bool Thread::Running() const { return m_hThread.load() && !m_control.finished.load(); }

bool Thread::Suspended() const {
  std::lock_guard<std::mutex> lock(m_control.lock);
  return m_control.suspended;
}

void Thread::JoinOnce() {
  std::lock_guard<std::mutex> guard(m_joinLock);
  std::thread* t = m_hThread.load();
  if (!t) return;
  t->join();
  m_hThread.store(nullptr);
  delete t;
}

void Thread::Wait() {
  if (!m_hThread.load()) return;
  while (!m_control.finished.load()) Sleep(1);
  JoinOnce();
}

bool Thread::Suspend() {
  if (!m_hThread.load()) return true;
  std::lock_guard<std::mutex> lock(m_control.lock);
  m_control.suspended = true;
  return true;
}

bool Thread::Resume() {
  if (!m_hThread.load()) return true;
  {
    std::lock_guard<std::mutex> lock(m_control.lock);
    m_control.suspended = false;
  }
  m_control.changed.notify_all();
  return true;
}

void Thread::Exit() {
  std::thread* t = m_hThread.load();
  if (!t) return;
  if (t_control == &m_control) {
    // A thread cannot join itself: it only learns that it is to end.
    m_control.endRequested.store(true);
    return;
  }
  Resume();  // a suspended worker would never reach its quit message
  TraceLine("Exit A");
  {
    std::lock_guard<std::mutex> lock(m_control.lock);
    m_control.endRequested.store(true);
  }
  m_control.changed.notify_all();
  PostThreadMessage(m_threadId.load(), WM_QUIT, 0, 0);
  TraceLine("Exit B");
  TraceLine("Exit C");
  // The first post fails while the worker has not made its queue yet; repeat until it ends.
  // Nothing is killed: a worker without a message loop reads its end flag.
  while (!m_control.finished.load()) {
    Sleep(1);
    PostThreadMessage(m_threadId.load(), WM_QUIT, 0, 0);
  }
  TraceLine("Exit D");
  JoinOnce();
  TraceLine("Exit E");
}

void Thread::CheckSuspend() {
  Control* c = t_control;
  if (!c) return;
  std::unique_lock<std::mutex> lock(c->lock);
  c->changed.wait(lock, [c] { return !c->suspended || c->endRequested.load(); });
}

bool Thread::EndRequested() { return t_control && t_control->endRequested.load(); }
