/*
 * Stands between SDL's window on the main thread and a program written around Win32 handles and
 * messages. CreateSdlWindow binds the handle and either makes the window or only records it in
 * g_deferred, which later calls edit until MakeDeferredSdlWindow turns it into a real one. The
 * hooked message queue calls PumpSdlEvents, which drains SDL's events, keeps the held-key state
 * and posts window messages to the bound handle. Other threads wake the wait through g_wakePending
 * and a user event; the signal handler leaves a flag that the next pump turns into WM_CLOSE.
 */
#include "platform/sdl_window.h"

#include "platform/input_devices.h"

#include <signal.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/encoding.h"
#include "platform/gtk_dialog.h"
#include "platform/window_state.h"
#include "platform/messages.h"
#include "platform/sdl_context.h"

namespace {

// Where Post sends its messages; while it is null they are dropped.
HWND g_boundWindow = nullptr;
DWORD g_eventThread = 0;
Uint32 g_wakeEvent = 0;               // SDL user event that only wakes the wait
std::atomic<bool> g_wakePending{false};
// Written by the signal handler and read by PumpSdlEvents; volatile sig_atomic_t is what the
// language lets a handler write.
volatile sig_atomic_t g_closeSignal = 0;

// The window not made yet: what it will be made with.
struct DeferredWindow {
  bool on = false;
  int x = 0, y = 0, w = 0, h = 0;
  std::string title;  // UTF-8
  bool shown = false, maximised = false;
};
DeferredWindow g_deferred;
struct sigaction g_oldInt, g_oldTerm;
bool g_signalsInstalled = false;

// Packs two coordinates as Win32 does, low word first. Masking keeps a negative one from spilling
// into the other half: (-5, 10) gives 0x000AFFFB.
LPARAM MakeLParam(int low, int high) {
  return static_cast<LPARAM>((static_cast<DWORD>(high & 0xFFFF) << 16) | static_cast<DWORD>(low & 0xFFFF));
}

void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  if (g_boundWindow) PostMessage(g_boundWindow, message, wParam, lParam);
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      Post(WM_CLOSE);
      break;
    case SDL_WINDOWEVENT_MOVED: {
      RECT client = SdlClientScreenRect();
      Post(WM_MOVE, 0, MakeLParam(client.left, client.top));
      break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      Post(WM_SIZE, SdlWindowMaximised() ? SIZE_MAXIMIZED : SIZE_RESTORED, MakeLParam(e.data1, e.data2));
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      Post(WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
      // These two events carry no size of their own, so the window is asked.
      int w = 0, h = 0;
      SDL_GetWindowSize(g_SdlWindow, &w, &h);
      Post(WM_SIZE, e.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED, MakeLParam(w, h));
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
      Post(WM_PAINT);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Post(WM_ACTIVATEAPP, 1);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // The releases of keys held now go to another window.
      ReleaseAllKeys();
      Post(WM_ACTIVATEAPP, 0);
      break;
    default:
      break;
  }
}

void TranslateEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Post(WM_CLOSE);
      break;
    case SDL_WINDOWEVENT:
      // Only the main window's events count; after MakeSdlWindowOpenGlCapable the id is that of
      // the new window, so leftovers of the old one fall away.
      if (g_SdlWindow && e.window.windowID == SDL_GetWindowID(g_SdlWindow)) TranslateWindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
      if (g_SdlWindow && e.key.windowID == SDL_GetWindowID(g_SdlWindow)) {
        UINT vk = VirtualKeyFromScancode(e.key.keysym.scancode);
        // The game thread reads held keys; the window procedure gets the presses.
        SetVirtualKeyHeld(static_cast<int>(vk), true);
        // Bit 30 of lParam: the key was already down (auto-repeat).
        LPARAM flags = 1 | (e.key.repeat ? (1L << 30) : 0);
        // The low word is the repeat count, so a fresh press sends 1 and an auto-repeat
        // 0x40000001. A key without a code sends nothing.
        if (vk) Post(WM_KEYDOWN, vk, flags);
      }
      break;
    case SDL_KEYUP:
      // A release is taken whatever window it names, so a key does not stay held because focus
      // moved in between.
      SetVirtualKeyHeld(static_cast<int>(VirtualKeyFromScancode(e.key.keysym.scancode)), false);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        SetVirtualKeyHeld(static_cast<int>(VK_LBUTTON), e.type == SDL_MOUSEBUTTONDOWN);
      if (e.button.button == SDL_BUTTON_RIGHT) SetVirtualKeyHeld(static_cast<int>(VK_RBUTTON), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    default:
      break;
  }
}

}  // namespace

// Runs of scancodes that are consecutive in SDL and in Win32 are mapped by offset: SDL_SCANCODE_C
// is two past A and gives 'C'. The switch handles the rest, where left and right modifiers share
// one code.
UINT VirtualKeyFromScancode(int sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  // SDL puts 0 after 9, Win32 puts it before 1, so it cannot join the run above.
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    default: return 0;
  }
}

bool CreateSdlWindow(HWND hwnd, int x, int y, int clientWidth, int clientHeight, bool deferred) {
  // The program installs its own SIGINT/SIGTERM handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // Joysticks are optional: without them the keyboard still plays.
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  // The event type is registered once and kept for a later CreateSdlWindow. When SDL has none left
  // it returns -1, and the plain SDL_USEREVENT serves.
  if (!g_wakeEvent) {
    Uint32 type = SDL_RegisterEvents(1);
    g_wakeEvent = type == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : type;
  }
  // SDL video is already running here, so only the window itself is put off.
  if (deferred) {
    g_deferred = DeferredWindow{true, x, y, clientWidth, clientHeight, "", false, false};
    g_boundWindow = hwnd;
    return true;
  }
  // Without OpenGL: starting it costs tens of milliseconds that the software back end never
  // uses. The OpenGL back end makes the window over with it (MakeSdlWindowOpenGlCapable).
  SDL_Window* w = SDL_CreateWindow("", x, y, clientWidth, clientHeight, SDL_WINDOW_HIDDEN);
  if (!w) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  g_SdlWindow = w;
  g_boundWindow = hwnd;
  return true;
}

// The new window is made before the old one goes, so a failure leaves g_SdlWindow usable. Success
// invalidates any pointer to the old window kept elsewhere.
bool MakeSdlWindowOpenGlCapable() {
  if (!g_SdlWindow) return false;
  const Uint32 flags = SDL_GetWindowFlags(g_SdlWindow);
  if (flags & SDL_WINDOW_OPENGL) return true;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(g_SdlWindow, &x, &y);
  SDL_GetWindowSize(g_SdlWindow, &w, &h);
  const std::string title = SDL_GetWindowTitle(g_SdlWindow);
  const Uint32 kept = flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_BORDERLESS);
  SDL_Window* made = SDL_CreateWindow(title.c_str(), x, y, w, h, kept | SDL_WINDOW_OPENGL);
  if (!made) return false;
  SDL_DestroyWindow(g_SdlWindow);
  g_SdlWindow = made;
  return true;
}

bool SdlWindowDeferred() { return g_deferred.on; }

// Turns the recorded window into a real one. On failure the record stays on, so a caller can try
// again with the other kind: VideoOpenGl fails with true, then Window asks with false.
bool MakeDeferredSdlWindow(bool openGl) {
  if (!g_deferred.on) return g_SdlWindow != nullptr;
  const DeferredWindow& d = g_deferred;
  SDL_Window* w =
      SDL_CreateWindow(d.title.c_str(), d.x, d.y, d.w, d.h, SDL_WINDOW_HIDDEN | (openGl ? SDL_WINDOW_OPENGL : 0));
  if (!w) return false;
  g_SdlWindow = w;
  if (d.shown) SDL_ShowWindow(w);
  if (d.shown && d.maximised) SDL_MaximizeWindow(w);
  g_deferred.on = false;
  return true;
}

void DestroySdlWindow() {
  g_boundWindow = nullptr;
  const bool wasDeferred = g_deferred.on;
  g_deferred = DeferredWindow{};
  // Without a window or a record nothing was started, and quitting would take away a subsystem
  // count that belongs to someone else.
  if (!g_SdlWindow && !wasDeferred) return;
  if (g_SdlWindow) SDL_DestroyWindow(g_SdlWindow);
  g_SdlWindow = nullptr;
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

namespace {
bool OpsGetFrame(HWND, RECT* frame) {
  // SdlClientScreenRect answers for a deferred window too.
  if ((!g_SdlWindow && !g_deferred.on) || !frame) return false;
  *frame = SdlClientScreenRect();
  return true;
}
bool OpsGetClientSize(HWND, int* width, int* height) {
  if (g_deferred.on) {
    if (width) *width = g_deferred.w;
    if (height) *height = g_deferred.h;
    return true;
  }
  if (!g_SdlWindow) return false;
  SDL_GetWindowSize(g_SdlWindow, width, height);
  return true;
}
bool OpsGetClientOrigin(HWND, POINT* origin) {
  if (g_deferred.on && origin) {
    origin->x = g_deferred.x;
    origin->y = g_deferred.y;
    return true;
  }
  if (!g_SdlWindow || !origin) return false;
  int x = 0, y = 0;
  SDL_GetWindowPosition(g_SdlWindow, &x, &y);
  origin->x = x;
  origin->y = y;
  return true;
}
bool OpsSetFrame(HWND, int x, int y, int width, int height) {
  if (g_deferred.on) {
    // A size that is not positive means move only: a frame of 100, 50, 0, 0 changes the place and
    // keeps the size.
    if (width > 0 && height > 0) g_deferred.w = width, g_deferred.h = height;
    g_deferred.x = x, g_deferred.y = y;
    return true;
  }
  if (!g_SdlWindow) return false;
  if (width > 0 && height > 0) SDL_SetWindowSize(g_SdlWindow, width, height);
  SDL_SetWindowPosition(g_SdlWindow, x, y);
  return true;
}
bool OpsShow(HWND, bool visible) {
  if (g_deferred.on) {
    g_deferred.shown = visible;
    return true;
  }
  if (!g_SdlWindow) return false;
  if (visible)
    SDL_ShowWindow(g_SdlWindow);
  else
    SDL_HideWindow(g_SdlWindow);
  return true;
}
// The flag is ignored; the answer only says whether there is a window, made or deferred.
bool OpsEnable(HWND, bool) { return g_SdlWindow != nullptr || g_deferred.on; }

// Handed out by address, so it is kept in static storage for the whole run.
const NativeWindowOps kSdlWindowOps = [] {
  NativeWindowOps ops;
  ops.getFrame = OpsGetFrame;
  ops.getClientSize = OpsGetClientSize;
  ops.getClientOrigin = OpsGetClientOrigin;
  ops.setFrame = OpsSetFrame;
  ops.show = OpsShow;
  ops.enable = OpsEnable;
  return ops;
}();
}  // namespace

void BindSdlWindowGeometry(HWND hwnd) { SetNativeWindowOps(hwnd, &kSdlWindowOps); }

void ShowSdlWindow(bool maximised) {
  if (g_deferred.on) {
    g_deferred.shown = true;
    g_deferred.maximised = maximised;
    Post(WM_ACTIVATEAPP, 1);
    return;
  }
  if (!g_SdlWindow) return;
  SDL_ShowWindow(g_SdlWindow);
  if (maximised) SDL_MaximizeWindow(g_SdlWindow);
  Post(WM_ACTIVATEAPP, 1);
}

// Unbinds as well as hides: SDL events are still drained afterwards, but Post drops their messages
// until CreateSdlWindow binds a handle again.
void HideSdlWindow() {
  g_boundWindow = nullptr;
  g_deferred.shown = false;
  if (g_SdlWindow) SDL_HideWindow(g_SdlWindow);
}

void SetSdlWindowTitle(const char* sjisTitle) {
  if (g_deferred.on) g_deferred.title = Cp932ToUtf8(sjisTitle ? sjisTitle : "");
  if (g_SdlWindow) SDL_SetWindowTitle(g_SdlWindow, Cp932ToUtf8(sjisTitle ? sjisTitle : "").c_str());
}

void SetSdlClientSize(int width, int height) {
  if (g_deferred.on) g_deferred.w = width, g_deferred.h = height;
  if (g_SdlWindow) SDL_SetWindowSize(g_SdlWindow, width, height);
}

// Right and bottom lie one past the last pixel: a 640 by 480 window at 100, 50 gives 100, 50, 740,
// 530. With no window, made or deferred, the rectangle is returned as constructed.
RECT SdlClientScreenRect() {
  RECT r;
  if (g_deferred.on) {
    r.left = g_deferred.x, r.top = g_deferred.y;
    r.right = g_deferred.x + g_deferred.w, r.bottom = g_deferred.y + g_deferred.h;
    return r;
  }
  if (!g_SdlWindow) return r;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(g_SdlWindow, &x, &y);
  SDL_GetWindowSize(g_SdlWindow, &w, &h);
  r.left = x;
  r.top = y;
  r.right = x + w;
  r.bottom = y + h;
  return r;
}

bool SdlWindowMinimised() { return g_SdlWindow && (SDL_GetWindowFlags(g_SdlWindow) & SDL_WINDOW_MINIMIZED); }
// False for a deferred window even when it is recorded to open maximised.
bool SdlWindowMaximised() { return g_SdlWindow && (SDL_GetWindowFlags(g_SdlWindow) & SDL_WINDOW_MAXIMIZED); }

namespace {

// With no wait of its own to use, SDL's event wait looks every millisecond.
constexpr DWORD kDevicePollMs = 4;

// True where SDL's event wait sleeps until an event comes: video drivers that can wait on the
// display connection, while no joystick (which SDL must poll) is open.
bool SdlWaitSleeps() {
  if (!SDL_WasInit(SDL_INIT_EVENTS) || !g_SdlWindow) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) return false;
  return !SDL_WasInit(SDL_INIT_JOYSTICK) || SDL_NumJoysticks() == 0;
}

}  // namespace

void PumpSdlEvents() {
  // Checked before the SDL test below, so a signal closes the program even where SDL events were
  // never started.
  if (g_closeSignal) {
    g_closeSignal = 0;
    Post(WM_CLOSE);
  }
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  // Cleared before draining: a post that arrives during the loop then pushes a fresh wake event
  // instead of being taken for announced. Cleared after it, such a post could go unnoticed until
  // the wait timed out.
  g_wakePending.store(false);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type != g_wakeEvent) TranslateEvent(e);
  }
  // Pads plugged in or pulled out while the game runs are picked up here.
  UpdateJoysticks();
}

void InstallEventHooks() {
  g_eventThread = GetCurrentThreadId();
  PrepareMessageBoxes();  // boxes of every thread are shown here, where a close can end them
  DWORD me = g_eventThread;
  SetQueuePumpHook(me, [] { PumpSdlEvents(); });
  SetQueueWakeHook(me, [me] {
    // Posts from the pumping thread itself need no wake; others push one SDL event at a time.
    if (GetCurrentThreadId() == me || !SDL_WasInit(SDL_INIT_EVENTS)) return;
    if (g_wakePending.exchange(true)) return;
    SDL_Event e{};
    e.type = g_wakeEvent;
    SDL_PushEvent(&e);
  });
  SetQueueWaitHook(me, [](DWORD timeoutMs) {
    // A signal cannot push an SDL event safely, so the wait is cut into short slices.
    DWORD slice = timeoutMs < 20 ? timeoutMs : 20;
    if (SdlWaitSleeps()) {
      // With a null event SDL only reports that something is there and leaves it queued for the
      // next pump.
      SDL_WaitEventTimeout(nullptr, static_cast<int>(slice));
      return;
    }
    // SDL would poll here every millisecond: wait on our own queue instead, and look at
    // SDL's events at the next pump (soon enough where a device can send any).
    if (SDL_WasInit(SDL_INIT_EVENTS) && !PlatformIsHeadless() && slice > kDevicePollMs) slice = kDevicePollMs;
    // Worked through with a timeout of 500: the slice is cut to 20, and to 4 when SDL events run
    // with a display. Headless it stays at 20.
    WaitForQueuedMessage(slice);
  });
}

void RemoveEventHooks() {
  if (!g_eventThread) return;
  ReleaseMessageBoxes();
  SetQueuePumpHook(g_eventThread, nullptr);
  SetQueueWakeHook(g_eventThread, nullptr);
  SetQueueWaitHook(g_eventThread, nullptr);
  g_eventThread = 0;
}

namespace {
// Does nothing but set the flag, because neither posting a message nor calling SDL is allowed
// inside a signal handler.
void OnCloseSignal(int) { g_closeSignal = 1; }
}  // namespace

void InstallCloseSignals() {
  // A second install would save our own handler as the old one, and RemoveCloseSignals could then
  // not restore the real one.
  if (g_signalsInstalled) return;
  struct sigaction sa {};
  sa.sa_handler = OnCloseSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, &g_oldInt);
  sigaction(SIGTERM, &sa, &g_oldTerm);
  g_signalsInstalled = true;
}

void RemoveCloseSignals() {
  if (!g_signalsInstalled) return;
  sigaction(SIGINT, &g_oldInt, nullptr);
  sigaction(SIGTERM, &g_oldTerm, nullptr);
  g_signalsInstalled = false;
}
