/*
 * Runs Xvfb as a child process, learns its display number through a pipe and points DISPLAY at it
 * until the owner is destroyed. The helpers below turn SDL and GTK windows into X window ids,
 * which a separate Xlib connection can focus, look up by name or send input to. Calls that change
 * focus or send input end in XSync, so the server has handled them before they return. The
 * client's methods use the connection as it is, so Connected() must hold first.
 */
#include "support/private_x_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <string>

#include "platform/sdl_context.h"
#include "support/dialog_driver.h"

PrivateXServer::~PrivateXServer() {
  // GTK would end the process on the lost connection once the server is gone.
  if (!display_.empty()) GtkLeaveDisplay(display_, hadPrevious_ ? previous_ : std::string());
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaps the child, so no zombie stays behind.
    waitpid(pid_, nullptr, 0);
  }
  if (hadPrevious_)
    setenv("DISPLAY", previous_.c_str(), 1);
  else if (!display_.empty())
    unsetenv("DISPLAY");
}

bool PrivateXServer::Start() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    // With -displayfd the server picks a free number itself, so runs side by side do not collide.
    // The pipe's write end survives exec because pipe() sets no close-on-exec flag.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With this copy closed, a child that exits without writing shows up as end of file instead of
  // costing the whole time-out.
  close(fds[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The ten seconds apply to each byte, not to the whole number. The bytes "99" and a newline give
  // number "99" and DISPLAY ":99".
  while (poll(&p, 1, 10000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  // pid_ stays set, so the destructor still ends and reaps the child; DISPLAY has not been touched
  // yet.
  if (number.empty()) return false;
  if (const char* old = std::getenv("DISPLAY")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
  return true;
}

unsigned long GameXWindow() {
  if (!g_SdlWindow) return 0;
  SDL_SysWMinfo info;
  // SDL reads the version from the structure before filling it, so this must come first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(g_SdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

// ---- Xlib after everything else: its macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

unsigned long WidgetXWindow(void* widget) {
  GdkWindow* w = widget ? gtk_widget_get_window(static_cast<GtkWidget*>(widget)) : nullptr;
  return w && GDK_IS_X11_WINDOW(w) ? gdk_x11_window_get_xid(w) : 0;
}

namespace {
Display* D(void* d) { return static_cast<Display*>(d); }

std::string WindowName(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False), netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  // The length counts 32-bit units, so at most 4096 bytes of the name are read. A missing property
  // also returns Success, hence the test of data.
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (name.empty()) {
    char* plain = nullptr;
    if (XFetchName(d, w, &plain) && plain) {
      name = plain;
      XFree(plain);
    }
  }
  return name;
}
}  // namespace

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XClient::~XClient() {
  if (display_) XCloseDisplay(D(display_));
}

unsigned long XClient::FocusWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(D(display_), &focus, &revert);
  return focus;
}

void XClient::SetFocus(unsigned long window) {
  // X raises BadMatch for a window that is not viewable; Viewable() tells beforehand.
  XSetInputFocus(D(display_), window, RevertToPointerRoot, CurrentTime);
  XSync(D(display_), False);
}

bool XClient::Viewable(unsigned long window) {
  XWindowAttributes a{};
  return window && XGetWindowAttributes(D(display_), window, &a) && a.map_state == IsViewable;
}

std::vector<std::string> XClient::TopLevelNames() {
  std::vector<std::string> names;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Display* d = D(display_);
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return names;
  for (unsigned int i = 0; i < count; ++i)
    if (Viewable(children[i])) names.push_back(WindowName(d, children[i]));
  if (children) XFree(children);
  return names;
}

bool XClient::FindWindowCentre(const std::string& nameHolds, int* x, int* y) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Display* d = D(display_);
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    // Children of the root have positions in screen coordinates: a window at (100, 50) of 300 x
    // 200 gives (250, 150). Without a match x and y stay untouched.
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    if (WindowName(d, children[i]).find(nameHolds) == std::string::npos) continue;
    *x = a.x + a.width / 2;
    *y = a.y + a.height / 2;
    found = true;
  }
  if (children) XFree(children);
  return found;
}

void XClient::MovePointer(int x, int y) {
  XTestFakeMotionEvent(D(display_), -1, x, y, CurrentTime);
  XSync(D(display_), False);
}

void XClient::Key(const char* keysymName, bool press) {
  // Takes keysym names without the XK_ prefix, such as "Return". A pressed key stays down until a
  // second call releases it.
  KeyCode code = XKeysymToKeycode(D(display_), XStringToKeysym(keysymName));
  XTestFakeKeyEvent(D(display_), code, press ? True : False, CurrentTime);
  XSync(D(display_), False);
}
