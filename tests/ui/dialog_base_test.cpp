/*
 * Runs real modal dialogs on a GTK display and checks how the dialog base passes keys on, where it
 * places a dialog, what it does to the host's windows and what it returns when it cannot run. A
 * test fills in a ScriptedDialog and sets up a DialogScript before it calls RunModal, because that
 * call blocks until the script, working on the live window, ends the dialog. What the script sees
 * is kept in locals of the test, which outlive the window.
 */
#include "ui/dialog_base.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/dialog_driver.h"
#include "scripted_dialog.h"
#include "support/test_support.h"
#include "ui/dialog_resources.h"
#include "platform/desktop.h"
#include "platform/input_devices.h"

namespace {

// Skips in SetUp, so without a display the body of a test on this fixture does not run; the key
// table test below uses plain TEST and needs none.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UseDisplay()) GTEST_SKIP() << "needs an X server (xvfb-run -a)";
  }
};

// Records what the dialog hands its controls.
struct KeyRecorder : DialogControl {
  std::vector<int> keys;
  std::vector<WPARAM> scrolls;
  void OnKey(int key, LPARAM, int) override { keys.push_back(key); }
  int OnScroll(WPARAM wParam, LPARAM) override {
    scrolls.push_back(wParam);
    return 0;
  }
};

// Runs the steps one after another, letting the dialog's loop run between them.
void Steps(std::vector<std::function<void()>> steps) {
  // On the heap because Steps returns before the first timer tick; the last tick deletes it.
  auto* list = new std::vector<std::function<void()>>(std::move(steps));
  g_timeout_add(20, [](gpointer data) -> gboolean {
    auto* l = static_cast<std::vector<std::function<void()>>*>(data);
    // The step is copied out, and the list shortened or freed, before the step runs. A step may
    // end the dialog, so the list is not touched afterwards and the return value comes from a
    // local.
    auto step = l->front();
    l->erase(l->begin());
    bool last = l->empty();
    if (last) delete l;
    step();
    return last ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
  }, list);
}

}  // namespace

TEST(cHook, DialogKeys) {
  for (UINT vk = 0; vk < 256; ++vk) {
    // Space, the four arrows (0x25 to 0x28), Delete and F1 to F8 (0x70 to 0x77); F9, 0x78, is
    // already outside.
    bool expected = vk == VK_SPACE || (vk >= VK_LEFT && vk <= VK_DOWN) || vk == VK_DELETE || (vk >= 0x70 && vk <= 0x77);
    EXPECT_EQ(cHook::IsDialogKey(static_cast<int>(vk)), expected) << vk;
  }
}

TEST_F(DialogTest, KeysTypedIntoAControlAlsoReachTheDialog) {
  KeyRecorder recorder;
  std::string name;
  EditControl edit;
  ScriptedDialog dialog(kNameEntryDialogResource);
  dialog.onInit = [&](ScriptedDialog& d) {
    // Never attached to an item of the dialog; being in the list is enough to be handed keys and
    // scrolls.
    d.controls.push_back(&recorder);
    EditBinding b;
    b.Set(1003, &name, 3, 1);
    edit.Bind(&d, b);
    d.controls.push_back(&edit);
    SetFocus(GetDlgItem(d.hwnd, 1003));
  };
  HWND seen = nullptr;
  DialogScript script([&](HWND dlg) {
    seen = dlg;
    // A key's effect is checked one step later, when the dialog's loop has had time to deliver it.
    // dlg is captured by value because this callback has returned by then; the test's locals can
    // go by reference while RunModal blocks.
    Steps({
        [&, dlg] { PressKey(dlg, GDK_KEY_F1); },
        [&, dlg] {
          EXPECT_EQ(recorder.keys, std::vector<int>{VK_F1});
          PressKey(dlg, GDK_KEY_Left);
        },
        [&, dlg] {
          EXPECT_EQ(recorder.keys, (std::vector<int>{VK_F1, VK_LEFT}));
          EXPECT_EQ(recorder.scrolls, std::vector<WPARAM>{0});  // SB_LINELEFT, posted to the dialog
          PressKey(dlg, GDK_KEY_q);
        },
        [&, dlg] {
          // A plain key is reposted, and the control got it too.
          EXPECT_EQ(recorder.keys, (std::vector<int>{VK_F1, VK_LEFT, 'Q'}));
          EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(ItemWidget(dlg, 1003))), std::string("q"));
          PressKey(dlg, GDK_KEY_Tab);
        },
        [&, dlg] {
          EXPECT_EQ(recorder.keys, (std::vector<int>{VK_F1, VK_LEFT, 'Q'}));  // Tab is never reposted
          // Tab may have moved the focus, and the composition below needs it on the entry.
          SetFocus(GetDlgItem(dlg, 1003));
          // Enter that ends an input-method composition stays with the control.
          g_signal_emit_by_name(ItemWidget(dlg, 1003), "preedit-changed", "\xE3\x81\x8B");
          // The composition is told in Shift-JIS: its length, or as much as the buffer holds.
          HIMC context = ImmGetContext(dlg);
          // Zero filled, so the two bytes of the one character are ended by a NUL when read as a
          // string.
          char text[8] = {};
          EXPECT_EQ(ImmGetCompositionStringA(context, GCS_COMPSTR, nullptr, 0), 2);
          EXPECT_EQ(ImmGetCompositionStringA(context, GCS_COMPSTR, text, 1), 1);
          EXPECT_EQ(ImmGetCompositionStringA(context, GCS_COMPSTR, text, sizeof text), 2);
          EXPECT_EQ(std::string(text), "か");
          EXPECT_EQ(ImmGetCompositionStringA(context, 0, text, sizeof text), 0);  // other parts: nothing
          ImmReleaseContext(dlg, context);
          PressKey(dlg, GDK_KEY_Return);
        },
        [&, dlg] {
          // No new key and a dialog still active: the Return went to the composition alone. The
          // empty preedit then ends the composition, so the next Return closes with IDOK.
          EXPECT_EQ(recorder.keys, (std::vector<int>{VK_F1, VK_LEFT, 'Q'}));
          EXPECT_EQ(GetActiveWindow(), dlg);
          g_signal_emit_by_name(ItemWidget(dlg, 1003), "preedit-changed", "");
          PressKey(dlg, GDK_KEY_Return);  // now the default button
        },
    });
  });
  EXPECT_EQ(dialog.RunModal(0), IDOK);
  EXPECT_EQ(name, "q");
  // The keyboard hook outlasts the dialog and stays until it is removed by hand; a second removal
  // must do no harm.
  EXPECT_NE(KeyboardHookHandle, nullptr);
  EXPECT_EQ(GetProp(seen, "cHook"), nullptr);  // the window and its properties are gone
  cHook::RemoveKeyboardHook();
  EXPECT_EQ(KeyboardHookHandle, nullptr);
  cHook::RemoveKeyboardHook();
}

TEST_F(DialogTest, RunningDialogRefusesASecondRunAndClosesOnWindowClose) {
  ExpectCloseRequest();
  ScriptedDialog dialog(kStartDialogResource);
  int nested = -5;
  DialogScript script([&](HWND dlg) {
    // The same object is still running, so this must come back with 0 and leave the outer run
    // alone; the WM_CLOSE after it ends that run, also with 0.
    nested = dialog.RunModal(0);
    SendMessage(dlg, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(dialog.RunModal(0), 0);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(dialog.hwnd, nullptr);
  EXPECT_TRUE(dialog.controls.empty());
}

TEST_F(DialogTest, ExplicitPositionIsPulledIntoTheWorkArea) {
  struct Case {
    int x, y;
  };
  // Too far right and above the top, too far left and below the bottom, and a place that is kept.
  const Case cases[] = {{100000, -40}, {-5, 100000}, {30, 40}};
  for (const Case& c : cases) {
    ScriptedDialog dialog(kStartDialogResource);
    dialog.initialX = c.x;
    dialog.initialY = c.y;
    RECT placed{};
    DialogScript script([&](HWND dlg) {
      GetWindowRect(dlg, &placed);
      EndDialog(dlg, 1);
    });
    EXPECT_EQ(dialog.RunModal(0), 1);
    RECT work = GetWorkArea();
    int w = placed.right - placed.left, h = placed.bottom - placed.top;
    // A negative place becomes 0 and an overhang is pulled back to the edge: with a width of 400
    // and a work area ending at 1920, x = 100000 becomes 1520.
    int ex = c.x < 0 ? 0 : (c.x + w >= work.right ? work.right - w : c.x);
    int ey = c.y < 0 ? 0 : (c.y + h >= work.bottom ? work.bottom - h : c.y);
    EXPECT_EQ(placed.left, ex) << c.x;
    EXPECT_EQ(placed.top, ey) << c.y;
    EXPECT_EQ(dialog.initialX, ex);
  }
}

TEST_F(DialogTest, UnknownResourceFails) {
  ExpectReportLine("dialog resource 999 not found");
  ReportLogCapture log;
  ScriptedDialog dialog(999);
  // -1 tells a dialog that could not be made from a cancelled one, which gives 0.
  EXPECT_EQ(dialog.RunModal(0), -1);
  EXPECT_TRUE(log.Contains("dialog resource 999 not found"));
}

TEST_F(DialogTest, HostHidesAndDisablesItsWindowsWhileADialogRuns) {
  HWND child = CreateWindowHandle(DefWindowProc);
  ChildWindowRecord record{child};
  // The host holds a bare pointer to this local record, so the list is cleared before the record
  // goes out of scope.
  DialogHost.children.push_back(&record);
  ShowWindow(child, SW_SHOW);
  ScriptedDialog dialog(kStartDialogResource);
  bool hiddenDuring = false, disabledDuring = false;
  DialogScript script([&](HWND dlg) {
    hiddenDuring = ShowWindow(child, SW_HIDE) == FALSE;  // it was hidden already
    disabledDuring = (GetWindowLong(child, GWL_STYLE) & static_cast<LONG>(WS_DISABLED)) != 0;
    EndDialog(dlg, 1);
  });
  EXPECT_EQ(dialog.RunModal(2 | 4), 1);
  DialogHost.children.clear();
  EXPECT_TRUE(hiddenDuring);
  EXPECT_TRUE(disabledDuring);
  EXPECT_EQ(GetWindowLong(child, GWL_STYLE) & static_cast<LONG>(WS_DISABLED), 0);
  ForgetWindowState(child);
  DestroyWindowHandle(child);
}

TEST_F(DialogTest, OnlyTheThreadThatSetGtkUpShowsDialogs) {
  ExpectReportLine("dialog 103 not shown (no display): default button 1000 taken");
  // Both start with values the test rejects, so the worker must really have written them; the join
  // comes before they are read.
  bool otherThread = true;
  int result = -5;
  std::thread worker([&] {
    otherThread = GtkAvailable();
    ScriptedDialog dialog(kStartDialogResource);  // not shown: takes its default button
    result = dialog.RunModal(0);
    ReleaseMessageQueue();
  });
  worker.join();
  EXPECT_FALSE(otherThread);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(GtkAvailable());
}
