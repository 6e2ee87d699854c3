/*
 * Keeps one record per window handle in a single map behind one mutex. Setters create the record
 * on first use, while getters only look it up and answer with a default when there is none.
 * Geometry calls ask the handle's registered hooks first and fall back on the stored rectangle.
 * The mutex is not recursive, so functions here release it before they run a hook or call one
 * another.
 */
#include "platform/window_state.h"

#include <map>
#include <mutex>

namespace {

// A handle starts out enabled and hidden. Only the ops pointer is kept, so the table must outlive
// its registration.
struct WindowState {
  LONG style = 0;
  bool enabled = true;
  bool visible = false;
  WNDPROC proc = nullptr;
  RECT frame{};
  const NativeWindowOps* ops = nullptr;
  std::map<std::string, void*> props;
};

std::mutex StateLock;
std::map<HWND, WindowState>& States() {
  static std::map<HWND, WindowState> states;
  return states;
}

// Call with StateLock held, and don't keep the pointer past it: ForgetWindowState erases the
// record it points into.
WindowState* Find(HWND hwnd) {
  auto it = States().find(hwnd);
  return it == States().end() ? nullptr : &it->second;
}

// Also needs StateLock. Indexing inserts a default record, so any setter called after
// ForgetWindowState starts a new one.
WindowState& Get(HWND hwnd) { return States()[hwnd]; }

// The lock ends on return, so the hooks run unlocked and may call back into these functions.
const NativeWindowOps* OpsOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(StateLock);
  WindowState* s = Find(hwnd);
  return s ? s->ops : nullptr;
}

}  // namespace

void SetNativeWindowOps(HWND hwnd, const NativeWindowOps* ops) {
  std::lock_guard<std::mutex> lock(StateLock);
  Get(hwnd).ops = ops;
}

void ForgetWindowState(HWND hwnd) {
  std::lock_guard<std::mutex> lock(StateLock);
  States().erase(hwnd);
}

LONG GetWindowLong(HWND hwnd, int index) {
  std::lock_guard<std::mutex> lock(StateLock);
  WindowState* s = Find(hwnd);
  if (!s || index != GWL_STYLE) return 0;
  return s->style;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  if (index != GWL_STYLE || !hwnd) return 0;
  LONG old;
  bool wasDisabled, nowDisabled;
  {
    std::lock_guard<std::mutex> lock(StateLock);
    WindowState& s = Get(hwnd);
    old = s.style;
    s.style = value;
    wasDisabled = (old & static_cast<LONG>(WS_DISABLED)) != 0;
    nowDisabled = (value & static_cast<LONG>(WS_DISABLED)) != 0;
  }
  // Outside the block above because EnableWindow takes StateLock itself. Going from style 0 to
  // WS_DISABLED calls EnableWindow with 0; changing other bits leaves the enabled state alone.
  if (wasDisabled != nowDisabled) EnableWindow(hwnd, !nowDisabled);
  return old;
}

WNDPROC GetWindowProcedure(HWND hwnd) {
  std::lock_guard<std::mutex> lock(StateLock);
  WindowState* s = Find(hwnd);
  return s ? s->proc : nullptr;
}

WNDPROC SetWindowProcedure(HWND hwnd, WNDPROC proc) {
  WNDPROC old;
  {
    std::lock_guard<std::mutex> lock(StateLock);
    WindowState& s = Get(hwnd);
    old = s.proc;
    s.proc = proc;
  }
  SetWindowProc(hwnd, proc);
  return old;
}

// A null proc is accepted, so the null that SetWindowProcedure returns for a first procedure can
// be chained to directly.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

// The name is copied but the data pointer is not owned; setting the same name again replaces the
// pointer without freeing it.
BOOL SetProp(HWND hwnd, const char* name, void* data) {
  if (!hwnd || !name) return FALSE;
  std::lock_guard<std::mutex> lock(StateLock);
  Get(hwnd).props[name] = data;
  return TRUE;
}

void* GetProp(HWND hwnd, const char* name) {
  if (!hwnd || !name) return nullptr;
  std::lock_guard<std::mutex> lock(StateLock);
  WindowState* s = Find(hwnd);
  if (!s) return nullptr;
  auto it = s->props.find(name);
  return it == s->props.end() ? nullptr : it->second;
}

// Hands the pointer back so the caller can release what it refers to.
void* RemoveProp(HWND hwnd, const char* name) {
  if (!hwnd || !name) return nullptr;
  std::lock_guard<std::mutex> lock(StateLock);
  WindowState* s = Find(hwnd);
  if (!s) return nullptr;
  auto it = s->props.find(name);
  if (it == s->props.end()) return nullptr;
  void* data = it->second;
  s->props.erase(it);
  return data;
}

void StoreWindowRect(HWND hwnd, const RECT& frame) {
  std::lock_guard<std::mutex> lock(StateLock);
  Get(hwnd).frame = frame;
}

// A missing or failing hook leads to the stored rectangle; an unknown handle yields all zeros and
// still TRUE.
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!hwnd || !rect) return FALSE;
  const NativeWindowOps* ops = OpsOf(hwnd);
  if (ops && ops->getFrame && ops->getFrame(hwnd, rect)) return TRUE;
  std::lock_guard<std::mutex> lock(StateLock);
  WindowState* s = Find(hwnd);
  *rect = s ? s->frame : RECT{};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!hwnd || !rect) return FALSE;
  const NativeWindowOps* ops = OpsOf(hwnd);
  int w = 0, h = 0;
  if (!(ops && ops->getClientSize && ops->getClientSize(hwnd, &w, &h))) {
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    // A stored frame has no borders, so 100,50,740,530 gives a client size of 640 x 480.
    w = frame.right - frame.left;
    h = frame.bottom - frame.top;
  }
  *rect = RECT{0, 0, w, h};
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  if (!hwnd || !point) return FALSE;
  const NativeWindowOps* ops = OpsOf(hwnd);
  POINT origin{};
  if (!(ops && ops->getClientOrigin && ops->getClientOrigin(hwnd, &origin))) {
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    origin = POINT{frame.left, frame.top};
  }
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, int x, int y, int width, int height) {
  if (!hwnd) return FALSE;
  // Stored before the hook runs, so the requested rectangle remains even when setFrame refuses it.
  StoreWindowRect(hwnd, RECT{x, y, x + width, y + height});
  const NativeWindowOps* ops = OpsOf(hwnd);
  if (ops && ops->setFrame) return ops->setFrame(hwnd, x, y, width, height) ? TRUE : FALSE;
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  if (!hwnd) return FALSE;
  bool visible = command != SW_HIDE;
  bool was;
  {
    std::lock_guard<std::mutex> lock(StateLock);
    WindowState& s = Get(hwnd);
    was = s.visible;
    s.visible = visible;
  }
  const NativeWindowOps* ops = OpsOf(hwnd);
  if (ops && ops->show) ops->show(hwnd, visible);
  // The result is the earlier visibility, not success.
  return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  if (!hwnd) return FALSE;
  bool wasDisabled;
  {
    std::lock_guard<std::mutex> lock(StateLock);
    WindowState& s = Get(hwnd);
    wasDisabled = !s.enabled;
    s.enabled = enable != FALSE;
  }
  const NativeWindowOps* ops = OpsOf(hwnd);
  if (ops && ops->enable) ops->enable(hwnd, enable != FALSE);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  std::lock_guard<std::mutex> lock(StateLock);
  WindowState* s = Find(hwnd);
  // A handle without a record counts as enabled, matching the default.
  return (!s || s->enabled) ? TRUE : FALSE;
}
