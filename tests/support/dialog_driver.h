// Drives real GTK dialogs from a test: actions run inside the modal loop once the dialog is
// on screen, with a watchdog that ends a dialog which never closes.
#pragma once
#include <gtk/gtk.h>

#include <functional>

#include "platform/gtk_dialog.h"

// Points GDK at the X server of xvfb-run; false (test skipped) without one.
bool UseDisplay();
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
// Saves the dialog window as PNG when VELMAROTH_UI_SCREENSHOTS names a folder.
void MaybeScreenshot(HWND dialog, const char* name);
GtkWidget* ItemWidget(HWND dialog, int id);
// A key press (and release) sent to the dialog window as the X server would.
void SendKey(HWND dialog, guint keyval, bool release = false);
void PressKey(HWND dialog, guint keyval);
// The file chooser on screen (the last one mapped), or null.
GtkFileChooser* OpenChooser();
