/*
 * Lets tests operate real GTK dialogs without a person. The display functions open, choose and
 * close the X connection GTK uses, and must run before any dialog is made. DialogScript and
 * ModalDeadline then work through GLib timers, which fire inside the dialog's own modal loop while
 * the test is blocked in it. The remaining helpers are meant for use from such an action: they
 * find widgets, send keys and save pictures.
 */
#include "support/dialog_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {
bool g_gtkSetUp = false;  // GTK was set up in this process (it stays so)
}  // namespace

// An empty DISPLAY counts as none. The variables are set before GtkOnDisplay because GTK may be
// set up there for the first time.
bool UseDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  // The final 0 keeps a value that is already set, whereas the SDL driver below is replaced
  // whatever it was.
  setenv("GSETTINGS_BACKEND", "memory", 0);  // no settings daemon under xvfb
  // The tests run SDL offscreen; the dialogs here go to the X server.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  return GtkOnDisplay(display);
}

bool GtkOnDisplay(const std::string& name) {
  ClaimGtkForThisThread();  // the test's dialogs run on this thread
  // After a first set-up GtkAvailable may fail merely because the default display was closed;
  // g_gtkSetUp tells that case apart, and the code goes on to find or open another one.
  if (GtkAvailable()) {
    g_gtkSetUp = true;
  } else if (!g_gtkSetUp) {
    return false;  // no display, or GTK could not be set up
  }
  GdkDisplay* current = gdk_display_get_default();
  if (current && name == gdk_display_get_name(current)) return true;
  GdkDisplay* opened = nullptr;
  GSList* displays = gdk_display_manager_list_displays(gdk_display_manager_get());
  for (GSList* d = displays; d; d = d->next)
    if (name == gdk_display_get_name(GDK_DISPLAY(d->data))) opened = GDK_DISPLAY(d->data);
  // Frees the list only; the displays in it belong to GDK.
  g_slist_free(displays);
  if (!opened) opened = gdk_display_open(name.c_str());
  if (!opened) return false;
  gdk_display_manager_set_default_display(gdk_display_manager_get(), opened);
  return GtkAvailable();
}

void GtkLeaveDisplay(const std::string& name, const std::string& fallback) {
  // Before GTK is set up there is no connection to close, and GDK is left untouched.
  if (!g_gtkSetUp) return;
  GdkDisplay* leaving = nullptr;
  GSList* displays = gdk_display_manager_list_displays(gdk_display_manager_get());
  for (GSList* d = displays; d; d = d->next)
    if (name == gdk_display_get_name(GDK_DISPLAY(d->data))) leaving = GDK_DISPLAY(d->data);
  g_slist_free(displays);
  if (!leaving) return;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_display_close(leaving);
  // With no other display open, closing the last one leaves no default, so the fallback is opened
  // in its place.
  if (!gdk_display_get_default() && !fallback.empty()) GtkOnDisplay(fallback);
}

DialogScript::DialogScript(std::function<void(HWND)> action) : action_(std::move(action)) {
  // Tries every 5 ms, since the dialog usually does not exist yet when the script is constructed.
  poll_ = g_timeout_add(5, Poll, this);
  watchdog_ = g_timeout_add_seconds(20, Watchdog, this);
}

DialogScript::~DialogScript() {
  if (poll_) g_source_remove(poll_);
  if (watchdog_) g_source_remove(watchdog_);
}

gboolean DialogScript::Poll(gpointer data) {
  auto* self = static_cast<DialogScript*>(data);
  HWND dialog = GetActiveWindow();
  GtkWidget* window = dialog ? static_cast<GtkWidget*>(DialogWidget(dialog)) : nullptr;
  // An active dialog whose window is not mapped yet is tried again on the next tick.
  if (!window || !gtk_widget_get_mapped(window)) return G_SOURCE_CONTINUE;
  // Returning G_SOURCE_REMOVE ends the timer, so its id is cleared to keep the destructor from
  // removing a source that is gone. ran_ is set before the action, so Ran() is already true inside
  // it.
  self->poll_ = 0;
  self->ran_ = true;
  self->action_(dialog);
  return G_SOURCE_REMOVE;
}

// A dialog that never ends fails the test instead of hanging it.
gboolean DialogScript::Watchdog(gpointer data) {
  auto* self = static_cast<DialogScript*>(data);
  self->watchdog_ = 0;
  if (HWND d = GetActiveWindow()) {
    ADD_FAILURE() << "dialog still open";
    EndDialog(d, -99);
  }
  return G_SOURCE_REMOVE;
}

ModalDeadline::ModalDeadline(guint seconds) { source_ = g_timeout_add_seconds(seconds, Expire, this); }

ModalDeadline::~ModalDeadline() {
  if (source_) g_source_remove(source_);
  // The cancel is lifted only by the deadline that raised it; one that never fired leaves the
  // state alone.
  if (fired_) ResetModalCancel();
}

gboolean ModalDeadline::Expire(gpointer data) {
  auto* self = static_cast<ModalDeadline*>(data);
  self->source_ = 0;
  // Set before the cancel, which lets the modal run return, so that the destructor knows there is
  // a cancel to lift.
  self->fired_ = true;
  ADD_FAILURE() << "a dialog, file chooser or box was still waiting for its answer at the deadline";
  CancelModalRuns();
  return G_SOURCE_REMOVE;
}

void MaybeScreenshot(HWND dialog, const char* name) {
  const char* dir = std::getenv("VELMAROTH_UI_SCREENSHOTS");
  if (!dir) return;
  GtkWidget* window = static_cast<GtkWidget*>(DialogWidget(dialog));
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  // Pending events were handled first so that the window has been drawn before its pixels are
  // read.
  GdkWindow* gw = gtk_widget_get_window(window);
  GdkPixbuf* pix = gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
  if (pix) {
    gdk_pixbuf_save(pix, (std::string(dir) + "/" + name + ".png").c_str(), "png", nullptr, nullptr);
    g_object_unref(pix);
  }
}

GtkWidget* ItemWidget(HWND dialog, int id) { return static_cast<GtkWidget*>(DialogWidget(GetDlgItem(dialog, id))); }

void SendKey(HWND dialog, guint keyval, bool release) {
  GtkWidget* window = static_cast<GtkWidget*>(DialogWidget(dialog));
  // A fatal check leaves only this function; the caller carries on.
  ASSERT_NE(window, nullptr);
  GdkEvent* ev = gdk_event_new(release ? GDK_KEY_RELEASE : GDK_KEY_PRESS);
  // gdk_event_free drops a reference to the event's window, so the event needs one of its own.
  ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  ev->key.send_event = TRUE;
  ev->key.time = GDK_CURRENT_TIME;
  ev->key.keyval = keyval;
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  // One keyval can sit on several keys; the first entry supplies the hardware code, and without an
  // entry it stays 0.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &n) &&
      n > 0)
    ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  // GTK expects input events to carry a device, so the seat's keyboard is attached.
  gdk_event_set_device(ev, gdk_seat_get_keyboard(seat));
  gtk_main_do_event(ev);
  gdk_event_free(ev);
}

void PressKey(HWND dialog, guint keyval) {
  SendKey(dialog, keyval, false);
  SendKey(dialog, keyval, true);
}

GtkFileChooser* OpenChooser() {
  GtkFileChooser* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
      found = GTK_FILE_CHOOSER(w->data);
  g_list_free(windows);
  return found;
}
