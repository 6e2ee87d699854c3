/*
 * Checks that edit, radio, check box and scroll bar controls carry values between a dialog's items
 * and the program's variables, and that the text and control lookups handle their edge cases. In
 * the dialog tests onInit binds the controls to the new window, a DialogScript then types or
 * clicks as a user would, and RunModal returns once the dialog has ended. OK writes the values
 * back to the bound variables, while a cancelled name entry leaves its string as it was.
 */
#include "ui/dialog_controls.h"

#include <gtest/gtest.h>

#include "support/dialog_driver.h"
#include "platform/encoding.h"
#include "platform/input_devices.h"
#include "scripted_dialog.h"
#include "support/test_support.h"
#include "ui/dialog_resources.h"

namespace {

// Only tests that open a dialog use this fixture; the binding and lookup tests are plain TESTs and
// run without a display.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UseDisplay()) GTEST_SKIP() << "needs an X server (xvfb-run -a)";
  }
};

// For the name entry dialog only: in the start dialog the id 1003 belongs to a radio button, which
// is no editable.
GtkEditable* Entry(HWND dlg) { return GTK_EDITABLE(ItemWidget(dlg, 1003)); }
std::string EntryText(HWND dlg) { return gtk_entry_get_text(GTK_ENTRY(ItemWidget(dlg, 1003))); }

// Types text at the caret as the input method would commit it.
void Type(HWND dlg, const char* utf8) {
  // The insert call moves pos past the new text but leaves the caret alone, so the caret is set
  // afterwards; otherwise the next Type would insert at the old place.
  gint pos = gtk_editable_get_position(Entry(dlg));
  gtk_editable_insert_text(Entry(dlg), utf8, -1, &pos);
  gtk_editable_set_position(Entry(dlg), pos);
}

void Clear(HWND dlg) { gtk_editable_delete_text(Entry(dlg), 0, -1); }

const char kA[] = "\xE3\x81\x82";  // あ
const char kI[] = "\xE3\x81\x84";  // い
const char kU[] = "\xE3\x81\x86";  // う
const char kE[] = "\xE3\x81\x88";  // え

// The dialog keeps a lambda that holds this, and the edit a pointer to name, so an entry must stay
// where it was built. name and edit are declared before dialog and so outlive it.
struct NameEntry {
  std::string name;
  EditControl edit;
  ScriptedDialog dialog{kNameEntryDialogResource};
  explicit NameEntry(std::string initial) : name(std::move(initial)) {
    dialog.onInit = [this](ScriptedDialog& d) {
      EditBinding b;
      b.Set(1003, &name, 3, 1);
      edit.Bind(&d, b);
      d.controls.push_back(&edit);
      d.UpdateControls();
    };
  }
};

}  // namespace

TEST(EditBinding, SetGivesOneLineOfNCharacters) {
  std::string s;
  EditBinding b;
  b.Set(1003, &s, 3, 1);
  // Three characters and the terminator.
  EXPECT_EQ(b.maxLength, 4);
  EXPECT_EQ(b.lineWidth, 3);
  EXPECT_EQ(b.lineCount, 1);
  EditControl e;
  e.doubleByte = 1;
  e.maxLength = b.maxLength;
  // In double-byte mode three characters may take six bytes, and the terminator makes seven.
  EXPECT_EQ(e.ReadCount(), 7);
  b.Set(1003, &s, 3, 0);
  EXPECT_EQ(b.lineWidth, 0);  // 1024 once bound
}

TEST_F(ControlsTest, NameEntryKeepsThreeCharacters) {
  NameEntry entry("abcde");
  DialogScript script([](HWND dlg) {
    EXPECT_EQ(EntryText(dlg), "abc");  // a longer name is cut when bound
    Type(dlg, "d");
    EXPECT_EQ(EntryText(dlg), "abc");  // a fourth character is refused
    Clear(dlg);
    Type(dlg, "xy");
    EXPECT_EQ(EntryText(dlg), "xy");
    // Two and two make four, and the text stays "xy" instead of being filled up to "xyz".
    Type(dlg, "zw");  // a paste that makes four is refused as a whole
    EXPECT_EQ(EntryText(dlg), "xy");
    Clear(dlg);
    Type(dlg, kA);
    Type(dlg, kI);
    Type(dlg, kU);  // double-byte characters count one each
    EXPECT_EQ(EntryText(dlg), std::string(kA) + kI + kU);
    Type(dlg, kE);
    EXPECT_EQ(EntryText(dlg), std::string(kA) + kI + kU);
    PressKey(dlg, GDK_KEY_Return);
  });
  EXPECT_EQ(entry.dialog.RunModal(0), IDOK);
  // The entry works in UTF-8, three bytes for each of these characters, but the bound string
  // receives code page 932, two bytes each.
  EXPECT_EQ(entry.name, Utf8ToCp932(std::string(kA) + kI + kU));
}

TEST_F(ControlsTest, CancelledNameEntryKeepsTheOldName) {
  NameEntry entry("ab");
  DialogScript script([](HWND dlg) {
    EXPECT_EQ(EntryText(dlg), "ab");
    Type(dlg, "c");
    EXPECT_EQ(EntryText(dlg), "abc");
    // The low word is the start of the selection, here the caret after the third character.
    EXPECT_EQ(SendMessage(GetDlgItem(dlg, 1003), EM_GETSEL, 0, 0) & 0xFFFF, 3);
    EndDialog(dlg, 0);
  });
  EXPECT_EQ(entry.dialog.RunModal(0), 0);
  EXPECT_EQ(entry.name, "ab");
}

TEST_F(ControlsTest, ItemTextReadsAtMostTheCountAndTheWorkBuffer) {
  ScriptedDialog dialog(kNameEntryDialogResource);
  std::string shortRead, fullRead, cappedRead;
  DialogScript script([&](HWND dlg) {
    // Longer than the work buffer, so the read asking for 9000 is cut by the buffer: 5120 bytes
    // less the terminator leave 5119.
    SetDlgItemString(dlg, 1003, std::string(6000, 'x'));
    GetDlgItemString(dlg, 1003, shortRead, 3);
    GetDlgItemString(dlg, 1003, cappedRead, 9000);
    SetDlgItemString(dlg, 1003, "");
    GetDlgItemString(dlg, 1003, fullRead, 10);
    EndDialog(dlg, 0);
  });
  dialog.RunModal(0);
  EXPECT_EQ(shortRead, "xx");  // the count holds the terminator
  EXPECT_EQ(cappedRead.size(), 5119u);
  EXPECT_EQ(fullRead, "");
}

TEST_F(ControlsTest, RadioPairAndCheckBoxBoundToInts) {
  struct Case {
    int renderer;
    int click;  // 0: nothing
    // What the buttons show before the click; rendererAfter is the int once OK has been pressed.
    bool d3dShown, ddShown;
    int rendererAfter;
  };
  const Case cases[] = {
      {1, 0, true, false, 1},
      {0, 0, false, true, 0},
      {1, 1003, true, false, 0},
      {5, 0, false, false, 5},  // neither button checked: the int stays
      {5, 1002, false, false, 1},
  };
  for (const Case& c : cases) {
    int renderer = c.renderer, box = 1;
    // Each radio button has its own value for the shared int, 1 for item 1002 and 0 for item 1003.
    // It shows checked when the int equals that value and stores it when it is the one checked at
    // OK.
    RadioControl d3d(1002, &renderer, 1), dd(1003, &renderer, 0);
    CheckBoxControl check(1004, &box);
    ScriptedDialog dialog(kStartDialogResource);
    dialog.onInit = [&](ScriptedDialog& d) {
      for (DialogControl* ctl : std::initializer_list<DialogControl*>{&d3d, &dd, &check}) d.controls.push_back(ctl);
      d3d.Attach(&d);
      dd.Attach(&d);
      check.Attach(&d);
      d.UpdateControls();
    };
    DialogScript script([&](HWND dlg) {
      EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ItemWidget(dlg, 1002))), c.d3dShown) << c.renderer;
      EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ItemWidget(dlg, 1003))), c.ddShown) << c.renderer;
      EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ItemWidget(dlg, 1004))));
      // The box starts at 1, so one click must bring it to 0 in every case, whatever the radio
      // buttons do.
      gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, 1004)));
      if (c.click) gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, c.click)));
      gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, 1000)));
    });
    EXPECT_EQ(dialog.RunModal(0), IDOK);
    EXPECT_EQ(renderer, c.rendererAfter) << c.renderer << " " << c.click;
    EXPECT_EQ(box, 0);  // exactly what the box answers
  }
}

TEST_F(ControlsTest, ScrollBarWrapperSwallowsTheRightButtonRelease) {
  // Static because savedProc is a plain function pointer, so its lambda cannot capture; cleared
  // because a static would keep messages from an earlier run of the test.
  static std::vector<UINT> seen;
  seen.clear();
  ScrollBarControl bar;
  ScriptedDialog dialog(kStartDialogResource);
  dialog.onInit = [&](ScriptedDialog& d) {
    ScrollBarParams p;
    p.id = 1004;
    bar.Attach(&d, p);
    // Replaced after Attach, so that this procedure receives what the wrapper passes on. Its
    // answer of 7 tells a forwarded message from a swallowed one, which gives 0.
    bar.savedProc = [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
      seen.push_back(msg);
      return 7;
    };
  };
  DialogScript script([&](HWND dlg) {
    HWND item = GetDlgItem(dlg, 1004);
    EXPECT_EQ(GetProp(item, "CTRL_SCROLL_CLASS"), &bar);
    EXPECT_EQ(SendMessage(item, WM_RBUTTONUP, 0, 0), 0);
    EXPECT_EQ(SendMessage(item, WM_LBUTTONUP, 0, 0), 7);
    EndDialog(dlg, 0);
  });
  dialog.RunModal(0);
  // Closing the dialog sends WM_DESTROY through the wrapper too; the right button release is
  // missing.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONUP, WM_DESTROY}));
}

TEST(FindControl, FirstMatchOrACloseRequest) {
  ExpectCloseRequest();
  int a = 0, b = 0;
  // Two boxes share an id so that the result shows which one wins. An id that no box has gives
  // null and one close request.
  std::vector<CheckBoxControl> boxes{CheckBoxControl(1004, &a), CheckBoxControl(1004, &b)};
  CloseRequestProbe probe;
  EXPECT_EQ(FindControl(boxes, 1004), &boxes[0]);
  EXPECT_EQ(probe.TakeCloseRequests(), 0);
  EXPECT_EQ(FindControl(boxes, 1005), nullptr);
  EXPECT_EQ(probe.TakeCloseRequests(), 1);
}

TEST(FindText, Cases) {
  struct Case {
    std::string text, pattern;
    int start, expected;
  };
  // A start equal to the length is still valid, so an empty pattern is found at 3 in "abc", while
  // 4 or a negative start gives -1. The explicit length of 5 keeps the NUL inside the string; the
  // text then counts as two long, which puts start 3 past its end.
  const Case cases[] = {
      {"abcabc", "c", 3, 5},        {"abcabc", "c", 0, 2},  {"abc", "", 2, 2},
      {"abc", "", 3, 3},            {"abc", "x", 0, -1},    {"abc", "a", -1, -1},
      {"abc", "a", 4, -1},          {std::string("ab\0cd", 5), "cd", 0, -1},
      {std::string("ab\0cd", 5), "", 3, -1},  // the text ends at its NUL
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindText(c.text, c.pattern, c.start), c.expected) << c.text << "/" << c.pattern << "/" << c.start;
}

TEST_F(ControlsTest, KeysHeldWhenADialogOpensAreReleasedAfterIt) {
  // Enter and Z are down when the dialog opens. Both must read as up afterwards, even though no
  // release was ever sent, or the program would take them for fresh input.
  SetVirtualKeyHeld(VK_RETURN, true);
  SetVirtualKeyHeld('Z', true);
  ScriptedDialog dialog(kStartDialogResource);
  DialogScript script([](HWND dlg) { gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, 1001))); });
  EXPECT_EQ(dialog.RunModal(0), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_RETURN), 0);
  EXPECT_EQ(GetAsyncKeyState('Z'), 0);
}
