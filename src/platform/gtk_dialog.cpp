/*
 * Runs Win32-style modal dialogs on GTK widgets. DialogBoxIndirectParam builds a Dialog and its
 * Items from a template, registers their handles in the maps, and runs a nested loop until the
 * dialog procedure calls EndDialog or the run is cancelled. GTK signals become WM_COMMAND and
 * WM_CLOSE for that procedure, while messages and text calls on the handles go the other way into
 * the widgets. Where GTK cannot be used, the same dialog runs without widgets: the items' own
 * fields hold its state and its default button is taken. Text is CP932 towards the program and
 * UTF-8 towards GTK.
 */
#include "platform/gtk_dialog.h"

#include <SDL.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/encoding.h"
#include "platform/window_state.h"
#include "platform/sdl_context.h"
#include "platform/platform_log.h"
#include "platform/input_devices.h"

namespace {

struct Dialog;

// One control of a dialog. GTK signals and ItemsByHandle hold its address, so it sits in a
// unique_ptr and must not move while the dialog runs. Without a widget, text, check and the
// selection are the control's state; with one, check marks, edit text and the edit selection are
// read from the widget.
struct Item {
  HWND hwnd = nullptr;
  Dialog* owner = nullptr;
  // Points into the caller's template, which must outlive the dialog.
  const DialogItemTemplate* tpl = nullptr;
  std::string text;  // CP932; the widget holds it while one exists
  int check = 0;
  DWORD selStart = 0, selEnd = 0;
  GtkWidget* widget = nullptr;
  GtkWidget* groupHidden = nullptr;  // radio groups: the hidden button that means "none checked"
  int x = 0, y = 0, width = 0, height = 0;  // place in the dialog, in pixels, while a widget exists
};

struct Dialog {
  HWND hwnd = nullptr;
  const DialogTemplate* tpl = nullptr;
  HWND parent = nullptr;
  DLGPROC proc = nullptr;
  std::vector<std::unique_ptr<Item>> items;
  std::string caption;
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  // Ends the modal loop, which watches this flag by reference.
  bool ended = false;
  INT_PTR result = 0;
  // A count rather than a flag, so that a change nested in another does not let signals through
  // too early.
  int programmatic = 0;  // set while the program itself changes a widget
  std::string composition;  // the input method's text not yet committed (Shift-JIS)
  // The item last given to SetFocus. It is applied when the window is shown, and it answers
  // GetFocus while no item's widget has the focus.
  HWND focus = nullptr;
  // In screen pixels; the answer for the dialog's place while there is no realized window.
  RECT frame{};
  int width = 0, height = 0;  // the items' area, in pixels
};

// The innermost dialog is last, and it counts as the active window.
std::vector<Dialog*> RunningDialogs;
std::map<HWND, Item*> ItemsByHandle;
std::map<HWND, Dialog*> DialogsByHandle;
std::vector<HOOKPROC> Hooks;
// Indexed by virtual-key code. Only key events of the dialogs set it, and it is cleared when a
// dialog closes.
bool KeysDown[256] = {};

constexpr double kUnitX = 1.5;  // pixels per dialog unit for the 9-point resource font
constexpr double kUnitY = 1.5;

// Rounds to the nearest pixel for sizes from 0 up: 7 units * 1.5 = 10.5 gives 11.
int Px(int units, double scale) { return static_cast<int>(units * scale + 0.5); }

// The right edge of the resource's rightmost item, in pixels.
int ResourceReach(const DialogTemplate& t) {
  int reach = 0;
  for (const DialogItemTemplate& it : t.items) reach = std::max(reach, Px(it.x + it.cx, kUnitX));
  return reach;
}

std::string ToUtf8(const std::string& cp932) { return Cp932ToUtf8(cp932); }
std::string ToCp932(const char* utf8) { return Utf8ToCp932(utf8 ? std::string(utf8) : std::string()); }

Dialog* DialogOf(HWND hwnd) {
  auto it = DialogsByHandle.find(hwnd);
  return it == DialogsByHandle.end() ? nullptr : it->second;
}
Item* ItemOf(HWND hwnd) {
  auto it = ItemsByHandle.find(hwnd);
  return it == ItemsByHandle.end() ? nullptr : it->second;
}

// The button kind is a number in the low style bits, not a set of flags, so it is masked and
// compared whole. Those bits mean something else in other item classes, so check for Button first.
DWORD ButtonType(const Item& item) { return item.tpl->style & BS_TYPEMASK; }
bool IsRadio(const Item& item) {
  return item.tpl->itemClass == DialogItemClass::Button && ButtonType(item) == BS_AUTORADIOBUTTON;
}
bool IsCheckable(const Item& item) {
  return item.tpl->itemClass == DialogItemClass::Button &&
         (ButtonType(item) == BS_AUTORADIOBUTTON || ButtonType(item) == BS_AUTOCHECKBOX);
}

// Goes through the procedure now stored for the handle, so a replaced procedure sees the message
// too. The call is synchronous: the dialog may have ended when it returns.
LRESULT SendToDialog(Dialog* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProc(GetWindowProcedure(d->hwnd), d->hwnd, msg, wParam, lParam);
}

Item* DefaultButton(Dialog* d) {
  for (auto& item : d->items)
    if (item->tpl->itemClass == DialogItemClass::Button && ButtonType(*item) == BS_DEFPUSHBUTTON)
      return item.get();
  return nullptr;
}

// A handle that has left DialogsByHandle falls through to DefWindowProc, so a late message does
// not reach the program's procedure.
LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Dialog* d = DialogOf(hwnd);
  if (!d || !d->proc) return DefWindowProc(hwnd, msg, wParam, lParam);
  return d->proc(hwnd, msg, wParam, lParam);
}

// The procedure each item starts with. The listed messages need the widget or the stored state and
// go to SendItemMessage, which does not call back into the window procedure.
LRESULT ItemWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case BM_GETCHECK:
    case BM_SETCHECK:
    case EM_GETSEL:
    case EM_SETSEL:
    case WM_SETTEXT:
    case WM_SETREDRAW:
    case EM_LIMITTEXT: return SendItemMessage(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// ---- geometry of a dialog window

bool DialogGetFrame(HWND hwnd, RECT* frame) {
  Dialog* d = DialogOf(hwnd);
  if (!d) return false;
  // GTK can report a place only for a realized window; until then the stored frame answers.
  if (d->window && gtk_widget_get_realized(d->window)) {
    int x = 0, y = 0, w = 0, h = 0;
    gtk_window_get_position(GTK_WINDOW(d->window), &x, &y);
    gtk_window_get_size(GTK_WINDOW(d->window), &w, &h);
    *frame = RECT{x, y, x + w, y + h};
    return true;
  }
  *frame = d->frame;
  return true;
}

// Client area and frame have one size here, because GTK's window size leaves out the window
// manager's decorations.
bool DialogGetClientSize(HWND hwnd, int* w, int* h) {
  Dialog* d = DialogOf(hwnd);
  if (!d) return false;
  RECT frame{};
  DialogGetFrame(hwnd, &frame);
  *w = frame.right - frame.left;
  *h = frame.bottom - frame.top;
  return true;
}

bool DialogSetFrame(HWND hwnd, int x, int y, int w, int h) {
  Dialog* d = DialogOf(hwnd);
  if (!d) return false;
  d->frame = RECT{x, y, x + w, y + h};
  if (d->window) {
    gtk_window_move(GTK_WINDOW(d->window), x, y);
    // The window is not resizable, so its content's size request decides its size and has to
    // change along with it.
    if (d->fixed) gtk_widget_set_size_request(d->fixed, w, h);
    // GTK requires sizes above 0.
    gtk_window_resize(GTK_WINDOW(d->window), std::max(w, 1), std::max(h, 1));
  }
  return true;
}

bool DialogShow(HWND hwnd, bool visible) {
  Dialog* d = DialogOf(hwnd);
  if (!d || !d->window) return false;
  if (visible)
    gtk_widget_show(d->window);
  else
    gtk_widget_hide(d->window);
  return true;
}

bool DialogEnable(HWND hwnd, bool enabled) {
  Dialog* d = DialogOf(hwnd);
  if (!d || !d->window) return false;
  gtk_widget_set_sensitive(d->window, enabled);
  return true;
}

const NativeWindowOps DialogOps{DialogGetFrame, DialogGetClientSize, nullptr, DialogSetFrame, DialogShow,
                                DialogEnable};

// The dialog's origin plus the item's place in it. Until GTK has realized the widget, the
// template's place is used; afterwards the allocation counts, since fitting may have moved or
// widened the item.
bool ItemGetFrame(HWND hwnd, RECT* frame) {
  Item* item = ItemOf(hwnd);
  if (!item) return false;
  RECT dlg{};
  GetWindowRect(item->owner->hwnd, &dlg);
  int x = Px(item->tpl->x, kUnitX), y = Px(item->tpl->y, kUnitY);
  int w = Px(item->tpl->cx, kUnitX), h = Px(item->tpl->cy, kUnitY);
  if (item->widget && gtk_widget_get_realized(item->widget)) {
    GtkAllocation a{};
    gtk_widget_get_allocation(item->widget, &a);
    x = a.x;
    y = a.y;
    w = a.width;
    h = a.height;
  }
  *frame = RECT{dlg.left + x, dlg.top + y, dlg.left + x + w, dlg.top + y + h};
  return true;
}

// Coordinates are relative to the dialog's item area. The stored place changes with the widget
// because WidenItem calculates from it.
bool ItemSetFrame(HWND hwnd, int x, int y, int w, int h) {
  Item* item = ItemOf(hwnd);
  if (!item) return false;
  if (item->widget && item->owner->fixed) {
    item->x = x;
    item->y = y;
    item->width = w;
    item->height = h;
    gtk_fixed_move(GTK_FIXED(item->owner->fixed), item->widget, x, y);
    gtk_widget_set_size_request(item->widget, w, h);
  }
  return true;
}

bool ItemShow(HWND hwnd, bool visible) {
  Item* item = ItemOf(hwnd);
  if (!item || !item->widget) return false;
  gtk_widget_set_visible(item->widget, visible);
  return true;
}

bool ItemEnable(HWND hwnd, bool enabled) {
  Item* item = ItemOf(hwnd);
  if (!item || !item->widget) return false;
  gtk_widget_set_sensitive(item->widget, enabled);
  return true;
}

const NativeWindowOps ItemOps{ItemGetFrame, nullptr, nullptr, ItemSetFrame, ItemShow, ItemEnable};

// ---- keys

int VirtualKeyOf(guint keyval) {
  // Both cases of a letter share one virtual key, whose code is that of the capital letter.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + static_cast<int>(keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + static_cast<int>(keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + static_cast<int>(keyval - GDK_KEY_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return VK_F1 + static_cast<int>(keyval - GDK_KEY_F1);
  switch (keyval) {
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: return VK_RETURN;
    case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: return VK_SHIFT;
    case GDK_KEY_Control_L: case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: return VK_MENU;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_space: return VK_SPACE;
    case GDK_KEY_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down: return VK_NEXT;
    case GDK_KEY_End: return VK_END;
    case GDK_KEY_Home: return VK_HOME;
    case GDK_KEY_Left: return VK_LEFT;
    case GDK_KEY_Up: return VK_UP;
    case GDK_KEY_Right: return VK_RIGHT;
    case GDK_KEY_Down: return VK_DOWN;
    case GDK_KEY_Insert: return VK_INSERT;
    case GDK_KEY_Delete: return VK_DELETE;
    // 0 means no mapping. The key handlers leave such a key to GTK and do not tell the hooks.
    default: return 0;
  }
}

// Walks a copy, because a hook may add or remove hooks while it runs and so invalidate iterators
// into Hooks. A hook removed during the round is still called in it.
void CallHooks(int vk, LPARAM flags) {
  std::vector<HOOKPROC> hooks = Hooks;
  for (HOOKPROC hook : hooks) hook(HC_ACTION, static_cast<WPARAM>(vk), flags);
}

// Packs the lParam of a Win32 key message: repeat count 1, the keycode in bits 16 to 23, the
// previous state in bit 30 and release in bit 31. Keycode 0x24 pressed for the first time gives
// 0x00240001.
LPARAM KeyFlags(const GdkEventKey* ev, bool wasDown, bool release) {
  DWORD flags = 1u | ((static_cast<DWORD>(ev->hardware_keycode) & 0xFFu) << 16);
  if (wasDown) flags |= 1u << 30;
  if (release) flags |= 1u << 31;
  return static_cast<LPARAM>(static_cast<LONG>(flags));
}

// The key state and the hooks come first, then Escape and Return; FALSE passes what is left on to
// GTK, TRUE ends the event here.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* ev, gpointer data) {
  Dialog* d = static_cast<Dialog*>(data);
  int vk = VirtualKeyOf(ev->keyval);
  if (vk == 0) return FALSE;
  // A held key sends repeated presses, so an entry already set marks a repeat.
  bool wasDown = KeysDown[vk];
  KeysDown[vk] = true;
  CallHooks(vk, KeyFlags(ev, wasDown, false));
  // A hook may have ended the dialog, and the same key must not press a button as well.
  if (d->ended) return TRUE;
  if (vk == VK_ESCAPE) {
    SendToDialog(d, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
  }
  // While the input method holds uncommitted text, Return is its key for confirming that text and
  // goes on to GTK.
  if (vk == VK_RETURN && d->composition.empty()) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(d->window));
    // A focused push button handles Return itself. Check boxes and radio buttons are toggle
    // buttons and are left out, so Return on them takes the default button instead of toggling.
    if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
    Item* def = DefaultButton(d);
    // With no default button, IDOK is sent with a null control handle.
    SendToDialog(d, WM_COMMAND, MakeWParam(def ? def->tpl->id : IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(def ? def->hwnd : nullptr));
    return TRUE;
  }
  return FALSE;
}

// The release always goes on to GTK, since only presses are consumed here.
gboolean OnKeyRelease(GtkWidget*, GdkEventKey* ev, gpointer) {
  int vk = VirtualKeyOf(ev->keyval);
  if (vk == 0) return FALSE;
  KeysDown[vk] = false;
  CallHooks(vk, KeyFlags(ev, true, true));
  return FALSE;
}

// TRUE also keeps GTK from destroying the window, which DialogBoxIndirectParam still uses and
// destroys itself.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  Dialog* d = static_cast<Dialog*>(data);
  if (!d->ended) SendToDialog(d, WM_CLOSE, 0, 0);
  return TRUE;  // the dialog procedure decides whether it ends
}

// ---- item signals

void OnButtonClicked(GtkButton*, gpointer data) {
  Item* item = static_cast<Item*>(data);
  Dialog* d = item->owner;
  // GTK emits clicked even when code toggles a button, so changes made by the program are held
  // back here.
  if (d->programmatic || d->ended) return;
  // Choosing a radio button also emits clicked on the one that loses its mark. Only the newly
  // chosen one reports.
  if (IsRadio(*item) && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(item->widget))) return;
  SendToDialog(d, WM_COMMAND, MakeWParam(item->tpl->id, BN_CLICKED), reinterpret_cast<LPARAM>(item->hwnd));
}

// Text set by the program arrives here just as typed text does. The widget already holds the new
// text when EN_UPDATE goes out, so the dialog procedure can read it.
void OnEntryChanged(GtkEditable*, gpointer data) {
  Item* item = static_cast<Item*>(data);
  if (item->owner->ended) return;
  SendToDialog(item->owner, WM_COMMAND, MakeWParam(item->tpl->id, EN_UPDATE),
               reinterpret_cast<LPARAM>(item->hwnd));
}

// An ended dialog sends no EN_KILLFOCUS while its window is taken down. FALSE lets the entry do
// its own focus work.
gboolean OnEntryFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
  Item* item = static_cast<Item*>(data);
  if (!item->owner->ended)
    SendToDialog(item->owner, WM_COMMAND, MakeWParam(item->tpl->id, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(item->hwnd));
  return FALSE;
}

void OnPreeditChanged(GtkEntry*, gchar* preedit, gpointer data) {
  Item* item = static_cast<Item*>(data);
  // Kept per dialog, for ImmGetCompositionStringA and for the Return test in OnKeyPress.
  item->owner->composition = preedit ? Utf8ToCp932(preedit) : std::string();
}

// ---- building the window

const char* FontFamilyFor(const std::string& faceCp932) {
  std::string face = ToUtf8(faceCp932);
  auto has = [&](const char8_t* part) { return face.find(reinterpret_cast<const char*>(part)) != std::string::npos; };
  // The proportional names are tested first: they also contain the plain names, and would
  // otherwise get the fixed-width faces.
  if (has(u8"Ｐゴシック")) return "IPAPGothic";
  if (has(u8"Ｐ明朝")) return "IPAPMincho";
  if (has(u8"明朝")) return "IPAMincho";
  if (has(u8"ゴシック")) return "IPAGothic";
  return "sans-serif";
}

// The rule is set for the whole screen, so it reaches the program's other GTK windows there as
// well. The screen keeps its own reference to the provider, so the local one is dropped.
void ApplyFont(GtkWidget* window, const DialogTemplate& t) {
  GtkCssProvider* css = gtk_css_provider_new();
  std::string rule = std::string("* { font-family: \"") + FontFamilyFor(t.fontFace) + "\", sans-serif; font-size: " +
                     std::to_string(t.pointSize) + "pt; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// Creates, connects and places the widget of one item. Radio buttons that follow each other
// directly in the template form a group; lastRadio and lastHidden carry it from call to call, and
// any other item in between ends it.
GtkWidget* MakeWidget(Dialog* d, Item& item, GtkWidget*& lastRadio, GtkWidget*& lastHidden) {
  const DialogItemTemplate& t = *item.tpl;
  std::string label = ToUtf8(item.text);
  GtkWidget* w = nullptr;
  bool radio = false;
  switch (t.itemClass) {
    case DialogItemClass::Static:
      if ((t.style & SS_TYPEMASK) == SS_BITMAP) {
        w = gtk_image_new();  // the resources name no picture
      } else {
        w = gtk_label_new(label.c_str());
        gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
        gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
        // A tiny natural width leaves the size request in charge, so the text wraps at the
        // template's width instead of stretching the label.
        gtk_label_set_max_width_chars(GTK_LABEL(w), 1);
      }
      break;
    case DialogItemClass::Edit:
      w = gtk_entry_new();
      gtk_entry_set_text(GTK_ENTRY(w), label.c_str());
      // GTK gives an entry a wide minimum of its own; one character lets a narrow field keep the
      // template's width.
      gtk_entry_set_width_chars(GTK_ENTRY(w), 1);
      // Connected after the first text is set, so filling the field sends no EN_UPDATE.
      g_signal_connect(w, "changed", G_CALLBACK(OnEntryChanged), &item);
      g_signal_connect(w, "focus-out-event", G_CALLBACK(OnEntryFocusOut), &item);
      g_signal_connect(w, "preedit-changed", G_CALLBACK(OnPreeditChanged), &item);
      break;
    case DialogItemClass::Button:
      switch (ButtonType(item)) {
        case BS_GROUPBOX:
          w = gtk_frame_new(label.c_str());
          break;
        case BS_AUTOCHECKBOX:
          w = gtk_check_button_new_with_label(label.c_str());
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), item.check != 0);
          break;
        case BS_AUTORADIOBUTTON:
          radio = true;
          // GTK keeps one button of a radio group active, at first the one created first. The
          // hidden button takes that part, so a new group shows no mark and BM_SETCHECK can clear
          // a group again.
          if (!lastRadio) {
            lastHidden = gtk_radio_button_new(nullptr);
            lastRadio = lastHidden;
          }
          w = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(lastRadio), label.c_str());
          item.groupHidden = lastHidden;
          lastRadio = w;
          break;
        default:
          w = gtk_button_new_with_label(label.c_str());
          if (ButtonType(item) == BS_DEFPUSHBUTTON) gtk_widget_set_can_default(w, TRUE);
          break;
      }
      // A group box is a plain frame and has no clicked signal.
      if (ButtonType(item) != BS_GROUPBOX) g_signal_connect(w, "clicked", G_CALLBACK(OnButtonClicked), &item);
      break;
  }
  if (!radio) {
    lastRadio = nullptr;
    lastHidden = nullptr;
  }
  // An edit item can take the focus even without WS_TABSTOP, as it could not be typed into
  // otherwise.
  gtk_widget_set_can_focus(w, (t.style & WS_TABSTOP) != 0 || t.itemClass == DialogItemClass::Edit);
  item.x = Px(t.x, kUnitX);
  item.y = Px(t.y, kUnitY);
  item.width = Px(t.cx, kUnitX);
  item.height = Px(t.cy, kUnitY);
  gtk_widget_set_size_request(w, item.width, item.height);
  gtk_fixed_put(GTK_FIXED(d->fixed), w, item.x, item.y);
  return w;
}

// ---- fitting the resource layout to the toolkit's font and widgets

bool IsGroupBox(const Item& item) {
  return item.tpl->itemClass == DialogItemClass::Button && ButtonType(item) == BS_GROUPBOX;
}

// Widens an item to the given width; the items wholly to its right move with its right edge, a
// group box around it widens with it, and the dialog grows by what then reaches past it.
void WidenItem(Dialog* d, Item& item, int width) {
  const int grow = width - item.width;
  if (grow <= 0 || !item.widget) return;
  // The old right edge, which decides what moves. If an item at x 10 grows from 100 to 130 wide,
  // an item at x 120 goes to 150, while one at x 60 stays.
  const int right = item.x + item.width;
  int reach = 0;
  for (auto& other : d->items) {
    if (other.get() == &item || !other->widget) continue;
    // The row is not looked at: items above and below move too, which keeps columns aligned.
    if (other->x >= right) {
      other->x += grow;
      gtk_fixed_move(GTK_FIXED(d->fixed), other->widget, other->x, other->y);
    } else if (IsGroupBox(*other) && other->x <= item.x && other->x + other->width >= right && other->y <= item.y &&
               other->y + other->height >= item.y + item.height) {
      // Such a frame enclosed the item before the change, so it grows by the same amount and
      // encloses it still.
      other->width += grow;
      gtk_widget_set_size_request(other->widget, other->width, other->height);
    }
  }
  item.width = width;
  gtk_widget_set_size_request(item.widget, item.width, item.height);
  for (auto& other : d->items)
    if (other->widget) reach = std::max(reach, other->x + other->width);
  // The space the template leaves right of its rightmost item is kept. If items reached 290 in a
  // dialog 300 wide and now reach 320, the dialog becomes 330 wide.
  const int margin = Px(d->tpl->cx, kUnitX) - ResourceReach(*d->tpl);
  if (reach + margin > d->width) {
    d->width = reach + margin;
    gtk_widget_set_size_request(d->fixed, d->width, d->height);
    d->frame.right = d->frame.left + d->width;
  }
}

// The text's size in pixels, in the widget's font.
struct TextSize {
  int width = 0, height = 0;
};
// The font comes from the widget's style, so the size is right only after ApplyFont has run.
TextSize MeasureText(GtkWidget* widget, const std::string& utf8) {
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, utf8.c_str());
  TextSize size;
  pango_layout_get_pixel_size(layout, &size.width, &size.height);
  g_object_unref(layout);
  return size;
}

// A text item whose place holds one line keeps its text on one line: the toolkit's font may be
// wider than the one the resource was laid out for.
void FitOneLineLabels(Dialog* d) {
  for (auto& item : d->items) {
    if (!item->widget || !GTK_IS_LABEL(item->widget)) continue;
    const std::string text = gtk_label_get_text(GTK_LABEL(item->widget));
    if (text.empty()) continue;
    const TextSize size = MeasureText(item->widget, text);
    // A place 15 pixels high with text 12 high holds one line, as 15 < 24; a place 30 high is left
    // to wrap.
    if (size.height <= 0 || item->height >= 2 * size.height) continue;  // room for more lines: it wraps
    // With wrapping left on, a width that came out one pixel short would push the last word onto a
    // second line.
    gtk_label_set_line_wrap(GTK_LABEL(item->widget), FALSE);
    WidenItem(d, *item, size.width);
  }
}

// An edit item is wide enough to show as many bytes as it accepts (a full-width letter being two
// columns), up to a line of kEditMaxColumns.
constexpr int kEditMaxColumns = 32;
// Widens the field for a byte limit but never narrows it; a limit of 0 or less leaves it alone.
void FitEditToLimit(Item& item, int bytes) {
  if (!item.widget || !GTK_IS_ENTRY(item.widget) || bytes <= 0) return;
  // A limit of 5 measures two full-width letters and one W; a limit of 100 is cut to 32 and
  // measures 16 full-width letters.
  const int columns = std::min(bytes, kEditMaxColumns);
  std::string widest;
  for (int i = 0; i < columns / 2; ++i) widest += "\xEF\xBC\xB7";  // U+FF37, a full-width W
  if (columns % 2) widest += "W";
  GtkStyleContext* style = gtk_widget_get_style_context(item.widget);
  GtkBorder padding{}, border{};
  gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
  gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
  // Room for the cursor behind the last letter.
  constexpr int kCursor = 2;
  const int width =
      MeasureText(item.widget, widest).width + padding.left + padding.right + border.left + border.right + kCursor;
  WidenItem(item.owner, item, width);
}

// Builds the window with its widgets but does not show it, so that WM_INITDIALOG can still fill
// the items unseen.
void BuildWindow(Dialog* d) {
  const DialogTemplate& t = *d->tpl;
  d->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(d->window);
  gtk_window_set_title(win, ToUtf8(d->caption).c_str());
  gtk_window_set_modal(win, TRUE);
  gtk_window_set_resizable(win, FALSE);
  gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_keep_above(win, TRUE);  // stays above a full-screen game picture
  ApplyFont(d->window, t);
  d->fixed = gtk_fixed_new();
  d->width = Px(t.cx, kUnitX);
  d->height = Px(t.cy, kUnitY);
  gtk_widget_set_size_request(d->fixed, d->width, d->height);
  gtk_container_add(GTK_CONTAINER(d->window), d->fixed);
  GtkWidget* lastRadio = nullptr;
  GtkWidget* lastHidden = nullptr;
  d->programmatic++;
  // Follows the template's order, which the radio grouping in MakeWidget depends on.
  for (auto& item : d->items) {
    item->widget = MakeWidget(d, *item, lastRadio, lastHidden);
    if (IsRadio(*item) && item->check) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(item->widget), TRUE);
  }
  d->programmatic--;
  // Needs every widget in place, since widening one label may move or widen other items.
  FitOneLineLabels(d);
  if (Item* def = DefaultButton(d)) gtk_window_set_default(win, def->widget);
  // Connected to the window, so the handlers see a key before the focused widget does.
  g_signal_connect(d->window, "key-press-event", G_CALLBACK(OnKeyPress), d);
  g_signal_connect(d->window, "key-release-event", G_CALLBACK(OnKeyRelease), d);
  g_signal_connect(d->window, "delete-event", G_CALLBACK(OnDelete), d);
  gtk_window_move(win, d->frame.left, d->frame.top);
}

// For a client area at (200, 150), the screen's origin is (-200, -150) in client coordinates, and
// negating that gives the place back. Without a parent it is 0, the screen's corner.
int ParentOriginOffset(HWND parent, bool xAxis) {
  if (!parent) return 0;
  RECT r{};
  GetWindowRect(parent, &r);
  POINT origin{0, 0};
  ScreenToClient(parent, &origin);  // origin now holds -(client origin)
  return xAxis ? -origin.x : -origin.y;
}

// Each item leaves the map before its handle is destroyed, so a message sent meanwhile finds no
// item. The Dialog object itself stays with its owner.
void ReleaseDialog(Dialog* d) {
  for (auto& item : d->items) {
    ItemsByHandle.erase(item->hwnd);
    DestroyWindowHandle(item->hwnd);
    ForgetWindowState(item->hwnd);
  }
  DialogsByHandle.erase(d->hwnd);
  ForgetWindowState(d->hwnd);
}

}  // namespace

namespace {
std::atomic<int> g_gtkState{-1};   // -1 not tried yet, 0 cannot be set up, 1 set up
std::atomic<DWORD> g_gtkOwner{0};  // the thread that uses GTK
}  // namespace

// GtkAvailable then answers false on any other thread. If GTK is not set up yet, the first
// GtkAvailable call that gets to the setup makes its own thread the owner instead.
void ClaimGtkForThisThread() { g_gtkOwner.store(GetCurrentThreadId()); }

bool GtkAvailable() {
  // Limits the headless message to one log line.
  static std::atomic<bool> toldHeadless{false};
  // No display for the game means none for its dialogs either. Asked on every call, since the
  // choice is the environment's and GTK, once set up, stays set up.
  if (PlatformIsHeadless()) {
    if (!toldHeadless.exchange(true)) PlatformLog("GTK: no display, dialogs take their defaults");
    return false;
  }
  // Setup is tried once; a failure is stored as 0 and not tried again.
  if (g_gtkState.load() < 0) {
    g_gtkOwner.store(GetCurrentThreadId());
    // Match GDK to the display server SDL talks to.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    // SDL's running driver counts first, then the environment's choice. The backends must be named
    // before gtk_init_check, which opens the display.
    if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "x11") == 0)
      gdk_set_allowed_backends("x11");
    else if (driver && std::strcmp(driver, "wayland") == 0)
      gdk_set_allowed_backends("wayland");
    else
      gdk_set_allowed_backends("x11,wayland");
    // Unlike gtk_init, this reports a missing display instead of ending the program.
    const bool up = gtk_init_check(nullptr, nullptr);
    g_gtkState.store(up ? 1 : 0);
    if (!up) PlatformLog("GTK: no display, dialogs take their defaults");
  }
  // A display that was closed leaves GTK without one: no window can be made on it.
  return g_gtkState.load() == 1 && GetCurrentThreadId() == g_gtkOwner.load() && gdk_display_get_default() != nullptr;
}

namespace {
int g_modalDepth = 0;  // modal loops running on the dialog thread
// Stays set until ResetModalCancel; until then running loops stop and new dialogs return 0 at
// once.
std::atomic<bool> g_modalCancelled{false};

// Ends what is still open as a cancel: the dialogs with result 0, as their own close button would
// leave them.
void EndRunningDialogs() {
  // A dialog that has already ended keeps its own result.
  for (Dialog* d : RunningDialogs) {
    if (!d->ended) {
      d->ended = true;
      d->result = 0;
    }
  }
}
}  // namespace

bool ModalRunActive() { return g_modalDepth > 0; }

// Closes nested runs at every depth: each loop tests the flag, and each open dialog is marked as
// ended. The windows themselves go when their own calls unwind.
void CancelModalRuns() {
  g_modalCancelled.store(true);
  EndRunningDialogs();
}

bool ModalRunsCancelled() { return g_modalCancelled.load(); }

void ResetModalCancel() { g_modalCancelled.store(false); }

// done is read through a reference because the handlers called from this loop change it, as
// EndDialog does with Dialog::ended. It must stay alive until the loop returns.
void RunModalLoop(const bool& done) {
  EnsureMessageQueue();  // what the dialog posts to itself must find the queue
  bool quit = false;
  int quitCode = 0;
  ++g_modalDepth;
  auto over = [&] { return done || g_modalCancelled.load(); };
  while (!over()) {
    bool busy = false;
    // One toolkit round, then the queue: neither starves the other.
    if (GtkAvailable() && gtk_events_pending()) {
      // FALSE means not to block when no event is left.
      gtk_main_iteration_do(FALSE);
      busy = true;
    }
    MSG msg;
    // Checked before every message: what the close posts after cancelling stays for the outer loop.
    while (!over() && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      busy = true;
      // WM_QUIT is not dispatched: its code is kept, and the message is posted again once the loop
      // is over.
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        break;
      }
      DispatchMessage(&msg);
    }
    if (quit) break;
    // Waits only when neither source had work, and briefly, because GTK's events are looked for
    // only at the top of the loop.
    if (!busy && !over()) WaitMessageTimeout(2);
  }
  --g_modalDepth;
  // Catches a dialog that entered RunningDialogs after CancelModalRuns had gone through the list.
  if (g_modalCancelled.load()) EndRunningDialogs();
  // A quit that arrives during a modal run ends the run and stays for the outer loop.
  if (quit) {
    // done may still be false here, so the dialogs are marked as ended before their callers go on.
    EndRunningDialogs();
    PostQuitMessage(quitCode);
  }
}

// A key still held when the dialog closes is released after its window is gone, so no release
// event would clear it from KeysDown.
void NotifyModalEnded() {
  std::fill(std::begin(KeysDown), std::end(KeysDown), false);
  ReleaseAllKeys();
  // The keyboard back to the game window: without a window manager nothing else gives it back,
  // and the game would stay inactive (paused) until clicked.
  if (!g_SdlWindow) return;
  const Uint32 flags = SDL_GetWindowFlags(g_SdlWindow);
  // A hidden or minimised window is left as it is.
  if (!(flags & SDL_WINDOW_SHOWN) || (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return;
  // GDK talks to the display apart from SDL, so its queued requests are sent before SDL asks for
  // the focus.
  if (GdkDisplay* display = GtkAvailable() ? gdk_display_get_default() : nullptr) gdk_display_flush(display);
  SDL_RaiseWindow(g_SdlWindow);
  SDL_SetWindowInputFocus(g_SdlWindow);
}

// Runs one dialog from creation to teardown and returns the value given to EndDialog, 0 when
// cancelled, or -1 when no handle could be made. Handles, maps and widgets exist before
// WM_INITDIALOG is sent, so the procedure can reach its items by id in that first message. t must
// stay valid until the return, because the items point into it.
INT_PTR DialogBoxIndirectParam(HINSTANCE, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
  if (ModalRunsCancelled()) {
    PlatformLog("dialog %u not shown (the program is closing): cancelled", static_cast<unsigned>(t.id));
    return 0;
  }
  EnsureMessageQueue();
  auto d = std::make_unique<Dialog>();
  d->tpl = &t;
  d->parent = parent;
  d->proc = proc;
  d->hwnd = CreateWindowHandle(DialogWindowProc);
  if (!d->hwnd) return -1;
  DialogsByHandle[d->hwnd] = d.get();
  SetWindowProcedure(d->hwnd, DialogWindowProc);
  SetWindowLong(d->hwnd, GWL_STYLE, static_cast<LONG>(t.style));
  SetNativeWindowOps(d->hwnd, &DialogOps);
  int x = ParentOriginOffset(parent, true), y = ParentOriginOffset(parent, false);
  d->frame = RECT{x, y, x + Px(t.cx, kUnitX), y + Px(t.cy, kUnitY)};
  for (const DialogItemTemplate& it : t.items) {
    auto item = std::make_unique<Item>();
    item->owner = d.get();
    item->tpl = &it;
    item->text = it.text;
    item->hwnd = CreateWindowHandle(ItemWindowProc);
    SetWindowProcedure(item->hwnd, ItemWindowProc);
    SetWindowLong(item->hwnd, GWL_STYLE, static_cast<LONG>(it.style | WS_VISIBLE));
    SetNativeWindowOps(item->hwnd, &ItemOps);
    ItemsByHandle[item->hwnd] = item.get();
    d->items.push_back(std::move(item));
  }

  bool shown = GtkAvailable();
  if (shown) BuildWindow(d.get());
  RunningDialogs.push_back(d.get());
  // Remembered because the parent may already be disabled, by an outer dialog for example, and
  // closing this one must not enable it then.
  BOOL parentWasEnabled = parent ? IsWindowEnabled(parent) : FALSE;
  if (parent) EnableWindow(parent, FALSE);

  HWND firstTab = nullptr;
  for (auto& item : d->items)
    if (item->tpl->style & WS_TABSTOP) {
      firstTab = item->hwnd;
      break;
    }
  LRESULT init = SendToDialog(d.get(), WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param);
  // By the Win32 rule, a nonzero answer to WM_INITDIALOG accepts the offered focus; zero means the
  // procedure has set its own.
  if (init && firstTab) SetFocus(firstTab);

  // The procedure may call EndDialog during WM_INITDIALOG, and then the window is never shown.
  if (!d->ended) {
    if (shown) {
      gtk_widget_show_all(d->window);
      for (auto& item : d->items)
        if (item->groupHidden) gtk_widget_hide(item->groupHidden);
      gtk_window_present(GTK_WINDOW(d->window));
      // A focus set during WM_INITDIALOG is applied again now that the window is up.
      if (d->focus) {
        if (Item* f = ItemOf(d->focus); f && f->widget) gtk_widget_grab_focus(f->widget);
      }
      RunModalLoop(d->ended);
    } else {
      // Nobody can answer here, so the default button is pressed once. If the procedure does not
      // end the dialog on it, or there is no such button, the result is 0.
      Item* def = DefaultButton(d.get());
      PlatformLog("dialog %u not shown (no display): default button %u taken", static_cast<unsigned>(t.id),
                  static_cast<unsigned>(def ? def->tpl->id : 0));
      if (def)
        SendToDialog(d.get(), WM_COMMAND, MakeWParam(def->tpl->id, BN_CLICKED), reinterpret_cast<LPARAM>(def->hwnd));
      if (!d->ended) {
        d->ended = true;
        d->result = 0;
      }
    }
  }

  RunningDialogs.erase(std::remove(RunningDialogs.begin(), RunningDialogs.end(), d.get()), RunningDialogs.end());
  if (d->window) {
    gtk_widget_destroy(d->window);
    d->window = nullptr;
    d->fixed = nullptr;
    // Destroying the window takes its child widgets along, so the items must forget them before
    // the remaining GTK events run.
    for (auto& item : d->items) item->widget = nullptr;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }
  DestroyWindowHandle(d->hwnd);
  ReleaseDialog(d.get());
  if (parent) EnableWindow(parent, parentWasEnabled);
  NotifyModalEnded();
  return d->result;
}

// Only marks the dialog; the window goes after the modal loop has seen the flag. It can therefore
// be called from inside the dialog procedure or a signal. A second call replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  Dialog* d = DialogOf(dialog);
  if (!d) return FALSE;
  d->ended = true;
  d->result = result;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  Dialog* d = DialogOf(dialog);
  if (!d) return nullptr;
  // Where items share an id, the first in template order is found.
  for (auto& item : d->items)
    if (item->tpl->id == id) return item->hwnd;
  return nullptr;
}

namespace {

// The user can edit the text of an entry only, so just that is read from the widget. For other
// items SetItemText keeps the stored text current.
std::string ItemText(const Item& item) {
  if (item.widget) {
    if (GTK_IS_ENTRY(item.widget)) return ToCp932(gtk_entry_get_text(GTK_ENTRY(item.widget)));
  }
  return item.text;
}

void SetItemText(Item& item, const std::string& text) {
  item.text = text;
  if (!item.widget) return;
  std::string utf8 = ToUtf8(text);
  if (GTK_IS_ENTRY(item.widget)) {
    // An entry that already holds the text is left alone, so an EN_UPDATE handler that writes the
    // same text back does not set itself off again.
    if (std::strcmp(gtk_entry_get_text(GTK_ENTRY(item.widget)), utf8.c_str()) != 0)
      gtk_entry_set_text(GTK_ENTRY(item.widget), utf8.c_str());
  } else if (GTK_IS_LABEL(item.widget)) {
    gtk_label_set_text(GTK_LABEL(item.widget), utf8.c_str());
  } else if (GTK_IS_FRAME(item.widget)) {
    gtk_frame_set_label(GTK_FRAME(item.widget), utf8.c_str());
  } else if (GTK_IS_BUTTON(item.widget)) {
    gtk_button_set_label(GTK_BUTTON(item.widget), utf8.c_str());
  }
}

// Byte offset in the CP932 text of a position given in characters of the UTF-8 widget text.
DWORD ByteOffset(const char* utf8, int chars) {
  // GTK counts characters, the program bytes: behind one full-width letter and one digit, position
  // 2 is byte 3.
  const char* end = g_utf8_offset_to_pointer(utf8, std::max(chars, 0));
  return static_cast<DWORD>(Utf8ToCp932(std::string(utf8, end)).size());
}

// The reverse of ByteOffset: byte 3 of such a text is position 2. An offset past the end counts as
// the end.
int CharOffset(const std::string& cp932, DWORD bytes) {
  std::string prefix = cp932.substr(0, std::min<size_t>(bytes, cp932.size()));
  std::string utf8 = Cp932ToUtf8(prefix);
  return static_cast<int>(g_utf8_strlen(utf8.c_str(), -1));
}

}  // namespace

// Copies at most maxCount - 1 bytes and ends them with a NUL, so a buffer of 8 takes 7 bytes. An
// unknown item gives an empty string and 0.
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  Item* item = ItemOf(GetDlgItem(dialog, id));
  std::string text = item ? ItemText(*item) : std::string();
  size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
  Item* item = ItemOf(GetDlgItem(dialog, id));
  if (!item) return FALSE;
  SetItemText(*item, text ? text : "");
  return TRUE;
}

BOOL SetWindowTextA(HWND window, const char* text) {
  if (Item* item = ItemOf(window)) {
    SetItemText(*item, text ? text : "");
    return TRUE;
  }
  if (Dialog* d = DialogOf(window)) {
    d->caption = text ? text : "";
    if (d->window) gtk_window_set_title(GTK_WINDOW(d->window), ToUtf8(d->caption).c_str());
    return TRUE;
  }
  return FALSE;
}

// Acts on the item directly, past its window procedure. Most messages have two ways: through the
// widget while one exists, else through the item's stored fields.
LRESULT SendItemMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Item* item = ItemOf(hwnd);
  if (!item) return 0;
  switch (msg) {
    case BM_GETCHECK:
      // Other widgets are no toggle buttons, so the casts below would not hold for them.
      if (!IsCheckable(*item)) return 0;
      if (item->widget) return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(item->widget)) ? 1 : 0;
      return item->check;
    case BM_SETCHECK: {
      if (!IsCheckable(*item)) return 0;
      int check = wParam ? 1 : 0;
      if (IsRadio(*item) && check && !item->widget) {
        // an auto radio button checks alone in its group
        Dialog* d = item->owner;
        for (auto& other : d->items)
          if (other.get() != item && IsRadio(*other) && other->groupHidden == item->groupHidden) other->check = 0;
      }
      item->check = check;
      if (item->widget) {
        // Toggling emits clicked; the count keeps OnButtonClicked from reporting the program's own
        // change.
        item->owner->programmatic++;
        GtkToggleButton* button = GTK_TOGGLE_BUTTON(item->widget);
        // GTK does not let an active radio button be switched off by itself, so its group's hidden
        // button is switched on instead. A check box has no hidden button and is cleared directly.
        if (check)
          gtk_toggle_button_set_active(button, TRUE);
        else if (gtk_toggle_button_get_active(button))
          gtk_toggle_button_set_active(
              item->groupHidden ? GTK_TOGGLE_BUTTON(item->groupHidden) : button, item->groupHidden ? TRUE : FALSE);
        item->owner->programmatic--;
      }
      return 0;
    }
    case EM_GETSEL: {
      DWORD start = item->selStart, end = item->selEnd;
      if (item->widget && GTK_IS_ENTRY(item->widget)) {
        const char* text = gtk_entry_get_text(GTK_ENTRY(item->widget));
        int s = 0, e = 0;
        // Without a selection, both ends are the cursor's position.
        if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(item->widget), &s, &e))
          s = e = gtk_editable_get_position(GTK_EDITABLE(item->widget));
        start = ByteOffset(text, s);
        end = ByteOffset(text, e);
      }
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      // Start is in the low word and end in the high word: 3 to 5 gives 0x00050003. Offsets above
      // 65535 come back whole only through the pointers.
      return static_cast<LRESULT>((start & 0xFFFF) | ((end & 0xFFFF) << 16));
    }
    case EM_SETSEL: {
      std::string text = ItemText(*item);
      auto clampEnd = [&](LPARAM v) -> DWORD {
        if (v < 0 || static_cast<size_t>(v) > text.size()) return static_cast<DWORD>(text.size());
        return static_cast<DWORD>(v);
      };
      LPARAM startArg = static_cast<LPARAM>(static_cast<std::intptr_t>(static_cast<LONG>(wParam)));
      // A negative start selects nothing and puts the cursor at the end. In a text of 6 bytes, 0
      // and -1 select all of it (0 to 6), while -1 as start gives 6 to 6.
      DWORD start = startArg < 0 ? clampEnd(-1) : clampEnd(startArg);
      DWORD end = startArg < 0 ? start : clampEnd(static_cast<LONG>(lParam));
      item->selStart = start;
      item->selEnd = end;
      if (item->widget && GTK_IS_ENTRY(item->widget))
        gtk_editable_select_region(GTK_EDITABLE(item->widget), CharOffset(text, start), CharOffset(text, end));
      return 0;
    }
    case WM_SETTEXT:
      SetItemText(*item, lParam ? reinterpret_cast<const char*>(lParam) : "");
      return TRUE;
    // Accepted without effect: GTK paints later from its event loop, so several changes in a row
    // show up together.
    case WM_SETREDRAW:
      return 0;
    case EM_LIMITTEXT:
      // The item's own procedure enforces the limit; here it sizes the field to what it can hold.
      FitEditToLimit(*item, static_cast<int>(wParam));
      return 0;
    default:
      return 0;
  }
}

// The wish is stored even without a widget, so a call made before the window is shown is not lost.
// A handle that is no item changes nothing.
HWND SetFocus(HWND window) {
  HWND old = GetFocus();
  if (Item* item = ItemOf(window)) {
    item->owner->focus = window;
    if (item->widget) gtk_widget_grab_focus(item->widget);
  }
  return old;
}

// Looks at the innermost dialog alone. The widget that really has the focus counts before the
// stored wish, since the user may have moved on.
HWND GetFocus() {
  if (RunningDialogs.empty()) return nullptr;
  Dialog* d = RunningDialogs.back();
  if (d->window) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(d->window));
    for (auto& item : d->items)
      if (item->widget && item->widget == focus) return item->hwnd;
  }
  return d->focus;
}

HWND GetActiveWindow() { return RunningDialogs.empty() ? nullptr : RunningDialogs.back()->hwnd; }

void* DialogWidget(HWND window) {
  if (Item* item = ItemOf(window)) return item->widget;
  if (Dialog* d = DialogOf(window)) return d->window;
  return nullptr;
}

// The returned handle is the procedure's own address, which is how UnhookWindowsHookEx finds it. A
// procedure installed twice is called twice, and each unhook removes one entry.
HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD) {
  if (kind != WH_KEYBOARD || !proc) return nullptr;
  Hooks.push_back(proc);
  return reinterpret_cast<HHOOK>(proc);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto it = std::find(Hooks.begin(), Hooks.end(), reinterpret_cast<HOOKPROC>(hook));
  if (it == Hooks.end()) return FALSE;
  Hooks.erase(it);
  return TRUE;
}

// The dialog layer calls every hook itself, so there is no next hook to pass to.
LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }

// An item shares its dialog's context, as the composition is kept once per dialog. Any other
// window gives null.
HIMC ImmGetContext(HWND window) {
  Dialog* d = DialogOf(window);
  if (!d) {
    if (Item* item = ItemOf(window)) d = item->owner;
  }
  return d;
}

// Without a buffer it returns the size needed; otherwise it copies what fits and returns that
// count. No NUL is added. Any index other than GCS_COMPSTR gives 0.
LONG ImmGetCompositionStringA(HIMC context, DWORD index, void* buffer, DWORD bufferLength) {
  Dialog* d = static_cast<Dialog*>(context);
  if (!d || index != GCS_COMPSTR) return 0;
  const std::string& text = d->composition;
  if (!buffer || bufferLength == 0) return static_cast<LONG>(text.size());
  DWORD copied = std::min<DWORD>(bufferLength, static_cast<DWORD>(text.size()));
  std::memcpy(buffer, text.data(), copied);
  return static_cast<LONG>(copied);
}

// The input context is the dialog itself: nothing to release.
BOOL ImmReleaseContext(HWND, HIMC) { return TRUE; }

// As in Win32, the top bit means the key is down, so a pressed key gives a negative value. Codes
// outside KeysDown count as up.
short DialogKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return KeysDown[virtualKey] ? static_cast<short>(0x8000) : 0;
}
