// Per-thread message queues and window handles with the meaning the game code expects:
// Post returns at once, Send waits until the receiving thread has handled the message.
#pragma once
#include <functional>

#include "platform/win_types.h"

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Our own thread ids (never 0); stable for the life of a thread.
DWORD GetCurrentThreadId();

// Makes sure the calling thread has a queue. Peek, Get and Wait create it too;
// until then PostThreadMessage to the thread fails, as the start-up handshake expects.
void EnsureMessageQueue();
// Drops the calling thread's queue (a thread does this as it ends); pending sends are answered 0.
void ReleaseMessageQueue();

// A window handle owned by the calling thread; messages to it run on that thread.
HWND CreateWindowHandle(WNDPROC proc);
void SetWindowProc(HWND hwnd, WNDPROC proc);
// Sends WM_DESTROY to the window and forgets it.
BOOL DestroyWindowHandle(HWND hwnd);
BOOL IsWindow(HWND hwnd);

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Sent messages waiting for the calling thread are handled inside Peek, Get and Wait,
// and by ProcessSentMessages (for modal loops that do not use them).
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Returns 0 on WM_QUIT, 1 otherwise.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Waits until a message is posted or sent to the calling thread (or the wake hook fires).
BOOL WaitMessage();
// Like WaitMessage but gives up after timeoutMs; returns whether something arrived.
BOOL WaitMessageTimeout(DWORD timeoutMs);
// Waits on the calling thread's own queue only (never in its wait hook) until something is
// posted or sent to it, or timeoutMs pass; for a wait hook whose other event source cannot
// wake it. Returns whether something arrived.
BOOL WaitForQueuedMessage(DWORD timeoutMs);
LRESULT DispatchMessage(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
void ProcessSentMessages();
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The main thread's close rule: once closing has begun, a Send to a window of the
// closing thread is answered at once with 0 and does nothing, so no worker blocked
// in a Send can hold the close up.
void BeginCloseSequence(DWORD closingThreadId);
bool CloseSequenceBegun();
void ResetCloseSequence();  // for tests and a fresh start

// Sees every WM_CLOSE posted or sent, on the thread that posts it (for the tests' observation
// of close requests); null to stop.
using CloseRequestObserver = void (*)(HWND hwnd);
void SetCloseRequestObserver(CloseRequestObserver observer);

// Called (on the posting thread) whenever something is queued for the given thread, so a
// thread that sleeps in another event source (the SDL event wait) can be woken.
void SetQueueWakeHook(DWORD threadId, std::function<void()> hook);
// Called at the start of every Peek/Wait on that thread, to pull in outside events first.
void SetQueuePumpHook(DWORD threadId, std::function<void()> hook);
// When set, WaitMessage on that thread blocks in this hook (for example the SDL event
// wait, woken by the wake hook) instead of the queue's own condition variable.
void SetQueueWaitHook(DWORD threadId, std::function<void(DWORD timeoutMs)> hook);
