// Drives real GTK dialogs from a test: actions run inside the modal loop once the dialog is
// on screen, with a watchdog that ends a dialog which never closes.
#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/gtk_dialog.h"

// Points GDK at the X server of xvfb-run; false (test skipped) without one. The environment it
// changes comes back at the test's end (test_support.h).
bool UseDisplay();
// GTK's windows go to this X display, and GTK is used on the calling thread, from now on: GTK
// is set up once per process, so a display other than the one it was set up on (or one after
// that closed) is opened and made its default.
bool GtkOnDisplay(const std::string& display);
// Closes GTK's connection to this display, if it has one, before its server goes; the default
// display goes back to another one open, else to the one named by fallback when not empty.
void GtkLeaveDisplay(const std::string& display, const std::string& fallback);
// Runs action(dialog) once the innermost dialog shows its window; what is still pending when
// the script goes out of scope is dropped.
class DialogScript {
 public:
  explicit DialogScript(std::function<void(HWND)> action);
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;
  bool Ran() const { return ran_; }

 private:
  static gboolean Poll(gpointer self);
  static gboolean Watchdog(gpointer self);
  std::function<void(HWND)> action_;
  guint poll_ = 0, watchdog_ = 0;
  bool ran_ = false;
};
// A modal run (dialog, file chooser, box) still going at the deadline fails the test and is
// ended as a cancel, instead of hanging the test program (a window that never shows waits for
// an answer nobody gives). The cancel is lifted again when this goes out of scope.
class ModalDeadline {
 public:
  explicit ModalDeadline(guint seconds = 20);
  ~ModalDeadline();
  ModalDeadline(const ModalDeadline&) = delete;
  ModalDeadline& operator=(const ModalDeadline&) = delete;
  bool Fired() const { return fired_; }

 private:
  static gboolean Expire(gpointer self);
  guint source_ = 0;
  bool fired_ = false;
};
// Saves the dialog window as PNG when VELMAROTH_UI_SCREENSHOTS names a folder.
void MaybeScreenshot(HWND dialog, const char* name);
GtkWidget* ItemWidget(HWND dialog, int id);
// A key press (and release) sent to the dialog window as the X server would.
void SendKey(HWND dialog, guint keyval, bool release = false);
void PressKey(HWND dialog, guint keyval);
// The file chooser on screen (the last one mapped), or null.
GtkFileChooser* OpenChooser();
