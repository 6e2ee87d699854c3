/*
 * Keeps a queue of posted and sent messages for each thread that asks for one. A post copies the
 * message into the target's queue and wakes it. A send to another thread also leaves a slot there
 * and sleeps on it until the receiver, inside one of its own peek or wait calls, runs the window
 * procedure and fills the slot. One registry mutex guards the maps of queues, windows and hooks,
 * and each queue has its own; the two are never held together. Hooks and window procedures run
 * with neither held, so they may post, send or destroy windows themselves.
 */
#include "platform/messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/clock.h"

struct WindowObject {
  WNDPROC proc = nullptr;
  DWORD thread = 0;
};

namespace {

struct SendSlot {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  LRESULT result = 0;
  void Finish(LRESULT r) {
    {
      std::lock_guard<std::mutex> lock(m);
      // The first answer stands. A sender that found the receiver's queue gone has set done
      // itself, and a late result must not change what it returned.
      if (done) return;
      done = true;
      result = r;
    }
    cv.notify_all();
  }
};

struct SentItem {
  MSG msg;
  std::shared_ptr<SendSlot> slot;
};

struct Queue {
  std::mutex m;
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<SentItem> sent;
  std::function<void()> wake;
  std::function<void()> pump;
  std::function<void(DWORD)> wait;
  bool signalled = false;  // something arrived since the last wait
};

std::mutex g_registry;
std::unordered_map<DWORD, std::shared_ptr<Queue>> g_queues;
std::unordered_set<WindowObject*> g_windows;
std::atomic<DWORD> g_nextThreadId{1};
std::atomic<DWORD> g_closingThread{0};

// Hooks may be set before the thread has made its queue.
std::unordered_map<DWORD, std::function<void()>> g_pendingWake, g_pendingPump;
std::unordered_map<DWORD, std::function<void(DWORD)>> g_pendingWait;

std::shared_ptr<Queue> FindQueue(DWORD tid) {
  std::lock_guard<std::mutex> lock(g_registry);
  auto it = g_queues.find(tid);
  return it == g_queues.end() ? nullptr : it->second;
}

std::shared_ptr<Queue> OwnQueue() {
  DWORD tid = GetCurrentThreadId();
  std::lock_guard<std::mutex> lock(g_registry);
  auto& q = g_queues[tid];
  if (!q) {
    q = std::make_shared<Queue>();
    // The saved hooks are copied, not moved out, so a thread that releases its queue and makes
    // another gets them again. No other thread can find the new queue before g_registry is let go,
    // so its own mutex is not taken.
    if (auto it = g_pendingWake.find(tid); it != g_pendingWake.end()) q->wake = it->second;
    if (auto it = g_pendingPump.find(tid); it != g_pendingPump.end()) q->pump = it->second;
    if (auto it = g_pendingWait.find(tid); it != g_pendingWait.end()) q->wait = it->second;
  }
  return q;
}

// Copies thread and procedure out under the lock so that the caller can run the procedure without
// it. The handle is looked up before it is dereferenced, so a destroyed one gives false.
bool WindowThread(HWND hwnd, DWORD* tid, WNDPROC* proc) {
  std::lock_guard<std::mutex> lock(g_registry);
  if (!hwnd || !g_windows.count(hwnd)) return false;
  *tid = hwnd->thread;
  if (proc) *proc = hwnd->proc;
  return true;
}

void Notify(Queue& q) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(q.m);
    q.signalled = true;
    wake = q.wake;
  }
  q.cv.notify_all();
  if (wake) wake();
}

BOOL PostTo(DWORD tid, const MSG& msg) {
  auto q = FindQueue(tid);
  if (!q) return FALSE;
  {
    std::lock_guard<std::mutex> lock(q->m);
    q->posted.push_back(msg);
  }
  Notify(*q);
  return TRUE;
}

LRESULT CallProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  WNDPROC proc = nullptr;
  DWORD tid = 0;
  if (!WindowThread(hwnd, &tid, &proc) || !proc) return 0;
  return proc(hwnd, m, w, l);
}

// Takes one item at a time and unlocks before the call, because the procedure may send, peek or
// wait and so come back in here; the nested call then goes on with the next item.
void RunSent(Queue& q) {
  for (;;) {
    SentItem item;
    {
      std::lock_guard<std::mutex> lock(q.m);
      if (q.sent.empty()) return;
      item = std::move(q.sent.front());
      q.sent.pop_front();
    }
    LRESULT r = 0;
    // On the closing thread the procedure is not run, but the item must still be finished with 0
    // or its sender would go on waiting.
    if (!(CloseSequenceBegun() && g_closingThread.load() == GetCurrentThreadId()))
      r = CallProc(item.msg.hwnd, item.msg.message, item.msg.wParam, item.msg.lParam);
    item.slot->Finish(r);
  }
}

void AnswerAllSent(Queue& q) {
  std::deque<SentItem> items;
  {
    std::lock_guard<std::mutex> lock(q.m);
    items.swap(q.sent);
  }
  for (auto& i : items) i.slot->Finish(0);
}

// Zero for both limits lets every message number through. With 0x0200 to 0x0205, WM_LBUTTONDOWN
// (0x0201) passes and WM_TIMER (0x0113) does not. A given window also shuts out messages posted
// without one.
bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd && m.hwnd != hwnd) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

}  // namespace

DWORD GetCurrentThreadId() {
  thread_local DWORD id = g_nextThreadId.fetch_add(1);
  return id;
}

void EnsureMessageQueue() { OwnQueue(); }

void ReleaseMessageQueue() {
  DWORD tid = GetCurrentThreadId();
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_registry);
    auto it = g_queues.find(tid);
    if (it == g_queues.end()) return;
    q = it->second;
    // Out of the map first, then answered: later sends find no queue, and a sender that had
    // already fetched it notices in its wait loop that it is gone.
    g_queues.erase(it);
  }
  AnswerAllSent(*q);
}

HWND CreateWindowHandle(WNDPROC proc) {
  auto* w = new WindowObject{proc, GetCurrentThreadId()};
  std::lock_guard<std::mutex> lock(g_registry);
  g_windows.insert(w);
  return w;
}

void SetWindowProc(HWND hwnd, WNDPROC proc) {
  std::lock_guard<std::mutex> lock(g_registry);
  if (g_windows.count(hwnd)) hwnd->proc = proc;
}

BOOL DestroyWindowHandle(HWND hwnd) {
  WNDPROC proc = nullptr;
  DWORD tid = 0;
  if (!WindowThread(hwnd, &tid, &proc)) return FALSE;
  if (proc) proc(hwnd, WM_DESTROY, 0, 0);
  std::lock_guard<std::mutex> lock(g_registry);
  // The procedure may have destroyed the window itself while handling WM_DESTROY; only the call
  // that takes it out of the set deletes it.
  if (g_windows.erase(hwnd)) delete hwnd;
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_registry);
  return hwnd && g_windows.count(hwnd) ? TRUE : FALSE;
}

namespace {
std::atomic<CloseRequestObserver> g_closeObserver{nullptr};
void ObserveClose(HWND hwnd, UINT msg) {
  if (msg != WM_CLOSE) return;
  if (CloseRequestObserver observer = g_closeObserver.load()) observer(hwnd);
}
}  // namespace

void SetCloseRequestObserver(CloseRequestObserver observer) { g_closeObserver.store(observer); }

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ObserveClose(hwnd, msg);
  MSG m{hwnd, msg, wParam, lParam, timeGetTime()};
  if (!hwnd) return PostTo(GetCurrentThreadId(), m);
  DWORD tid = 0;
  if (!WindowThread(hwnd, &tid, nullptr)) return FALSE;
  return PostTo(tid, m);
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostTo(threadId, MSG{nullptr, msg, wParam, lParam, timeGetTime()});
}

void PostQuitMessage(int exitCode) {
  OwnQueue();  // a thread that never pumped still gets its WM_QUIT
  PostTo(GetCurrentThreadId(), MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, timeGetTime()});
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ObserveClose(hwnd, msg);
  DWORD tid = 0;
  WNDPROC proc = nullptr;
  if (!WindowThread(hwnd, &tid, &proc)) return 0;
  if (tid == GetCurrentThreadId()) return proc ? proc(hwnd, msg, wParam, lParam) : 0;
  if (CloseSequenceBegun() && g_closingThread.load() == tid) return 0;
  auto q = FindQueue(tid);
  if (!q) return 0;
  auto slot = std::make_shared<SendSlot>();
  {
    std::lock_guard<std::mutex> lock(q->m);
    q->sent.push_back(SentItem{MSG{hwnd, msg, wParam, lParam, timeGetTime()}, slot});
  }
  Notify(*q);
  // The close may begin after we queued: BeginCloseSequence answers us then.
  if (CloseSequenceBegun() && g_closingThread.load() == tid) AnswerAllSent(*q);
  auto own = FindQueue(GetCurrentThreadId());
  std::unique_lock<std::mutex> lock(slot->m);
  while (!slot->done) {
    // The wait is short because a message sent to this thread signals its queue's condition
    // variable and not the slot's; it is noticed only when this wait ends.
    slot->cv.wait_for(lock, std::chrono::milliseconds(2));
    if (slot->done) break;
    // Serve messages sent to us meanwhile, so two threads sending to each other do not lock up.
    if (own) {
      lock.unlock();
      RunSent(*own);
      lock.lock();
    }
    if (!FindQueue(tid)) slot->done = true;  // receiver gone: answered 0
  }
  return slot->result;
}

BOOL PeekMessage(MSG* out, HWND hwnd, UINT lo, UINT hi, UINT removeFlags) {
  auto q = OwnQueue();
  std::function<void()> pump;
  {
    std::lock_guard<std::mutex> lock(q->m);
    pump = q->pump;
  }
  // The pump hook may put outside events into this queue, so it runs first and unlocked. Sent
  // messages are handled next, and the posted ones are searched last, oldest first.
  if (pump) pump();
  RunSent(*q);
  std::lock_guard<std::mutex> lock(q->m);
  for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
    if (!Matches(*it, hwnd, lo, hi)) continue;
    if (out) *out = *it;
    if (removeFlags & PM_REMOVE) q->posted.erase(it);
    return TRUE;
  }
  // Nothing fits, so the arrival flag is spent and no longer keeps the next wait from sleeping;
  // Notify sets it again under the same mutex.
  q->signalled = false;
  return FALSE;
}

BOOL WaitMessageTimeout(DWORD timeoutMs) {
  auto q = OwnQueue();
  std::function<void(DWORD)> wait;
  bool got = false;
  {
    std::unique_lock<std::mutex> lock(q->m);
    auto ready = [&] { return q->signalled || !q->posted.empty() || !q->sent.empty(); };
    if (ready()) {
      got = true;
    } else if (q->wait) {
      wait = q->wait;
    } else {
      got = q->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    if (got) q->signalled = false;
  }
  if (wait) {
    wait(timeoutMs);
    // Counts as an arrival however the hook ended, a timeout included, so TRUE here does not prove
    // that a message is queued.
    got = true;
  }
  RunSent(*q);
  return got ? TRUE : FALSE;
}

BOOL WaitForQueuedMessage(DWORD timeoutMs) {
  auto q = OwnQueue();
  std::unique_lock<std::mutex> lock(q->m);
  auto ready = [&] { return q->signalled || !q->posted.empty() || !q->sent.empty(); };
  bool got = q->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  if (got) q->signalled = false;
  return got ? TRUE : FALSE;
}

BOOL WaitMessage() { return WaitMessageTimeout(0x7FFFFFFF); }

BOOL GetMessage(MSG* out, HWND hwnd, UINT lo, UINT hi) {
  // The wait is cut into turns of 50 ms so that PeekMessage runs the pump hook again even when
  // nothing wakes the queue.
  MSG m;
  while (!PeekMessage(&m, hwnd, lo, hi, PM_REMOVE)) WaitMessageTimeout(50);
  if (out) *out = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// SDL and GTK deliver typed text themselves; no key message is turned into a character here.
BOOL TranslateMessage(const MSG*) { return FALSE; }

void ProcessSentMessages() { RunSent(*OwnQueue()); }

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) DestroyWindowHandle(hwnd);
  return 0;
}

void BeginCloseSequence(DWORD closingThreadId) {
  // The id is stored before the queue is emptied. A sender does the reverse, queueing first and
  // then reading the id, so whichever way the two threads interleave, one of them answers the
  // message.
  g_closingThread.store(closingThreadId);
  if (auto q = FindQueue(closingThreadId)) AnswerAllSent(*q);
}

bool CloseSequenceBegun() { return g_closingThread.load() != 0; }

void ResetCloseSequence() { g_closingThread.store(0); }

namespace {
template <class F, class Member, class Pending>
void SetHook(DWORD tid, F hook, Member member, Pending& pending) {
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_registry);
    // Saved first, under the registry lock: a queue made after this takes the hook from the saved
    // map, and one that exists already is found below and set directly. An empty function switches
    // the hook off.
    pending[tid] = hook;
    auto it = g_queues.find(tid);
    if (it != g_queues.end()) q = it->second;
  }
  if (q) {
    std::lock_guard<std::mutex> lock(q->m);
    (*q).*member = hook;
  }
}
}  // namespace

void SetQueueWakeHook(DWORD tid, std::function<void()> hook) { SetHook(tid, hook, &Queue::wake, g_pendingWake); }
void SetQueuePumpHook(DWORD tid, std::function<void()> hook) { SetHook(tid, hook, &Queue::pump, g_pendingPump); }
void SetQueueWaitHook(DWORD tid, std::function<void(DWORD)> hook) { SetHook(tid, hook, &Queue::wait, g_pendingWait); }
