// An X server of the test's own (Xvfb, no window manager, as in a kiosk session), so that no other
// test's windows take the focus or the keys. DISPLAY names it while the object lives.
//
//   PrivateXServer x;
//   if (!x.Start()) GTEST_SKIP() << "no Xvfb";
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

class PrivateXServer {
 public:
  PrivateXServer() = default;
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // Starts the server (1024x768, 24 bits) and points DISPLAY at it; false when it cannot start.
  bool Start();
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string previous_;
  bool hadPrevious_ = false;
};

// The X window of the main SDL window, 0 without one.
unsigned long GameXWindow();
// The X window of a realised GTK widget (GtkWidget*), 0 without one.
unsigned long WidgetXWindow(void* gtkWidget);

// The test's own connection to an X server, for what it asks of it directly (Xlib stays out of
// the tests' own files: its macros clash with GoogleTest).
class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  bool Connected() const { return display_ != nullptr; }

  unsigned long FocusWindow();
  // The keyboard to this window (as a click or a window manager gives it); waits until done.
  void SetFocus(unsigned long window);
  bool Viewable(unsigned long window);
  // The names of the top-level windows (UTF-8), for finding a program's window from outside.
  std::vector<std::string> TopLevelNames();
  // The centre of the first viewable top-level window whose name holds the text; false without.
  bool FindWindowCentre(const std::string& nameHolds, int* x, int* y);
  // The pointer moved there and a key pressed or released, through the XTEST extension.
  void MovePointer(int x, int y);
  void Key(const char* keysymName, bool press);

 private:
  void* display_ = nullptr;
};
