/*
 * Checks the start-up step that settles the renderer, either from the setting, from
 * user_data/Boot.dat or by showing a dialog. A DialogScript is set up first and acts on the dialog
 * while RunStartDialogStep blocks; afterwards the test looks at the return value, the renderer
 * number and the bytes of Boot.dat. The settings are globals shared by the tests, so the fixture
 * resets them around each one. The headless test runs in a child process instead.
 */
#include "ui/start_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/dialog_driver.h"
#include "records/record_base.h"
#include "records/system_data.h"
#include "records/system_ini.h"
#include "support/test_support.h"

namespace {

// Builds the Boot.dat content the tests expect, with the renderer third and the don't-ask flag
// fourth. Renderer 1 goes with Direct3D and 0 with DirectDraw, so BootBytes(0, 1) is 693, 2, 0, 1,
// 0.
std::string BootBytes(int renderer, int dontAsk) {
  return Le32(693) + Le32(2) + Le32(renderer) + Le32(dontAsk) + Le32(0);
}

bool Active(GtkWidget* toggle) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)); }

// Check and radio buttons derive from GtkButton, so they take the last branch along with the push
// buttons.
std::string Label(GtkWidget* w) {
  if (GTK_IS_FRAME(w)) return gtk_frame_get_label(GTK_FRAME(w));
  if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
  return gtk_button_get_label(GTK_BUTTON(w));
}

class StartDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UseDisplay()) GTEST_SKIP() << "needs an X server (xvfb-run -a)";
    // Boot.dat is written into this folder, so it has to exist before the step runs.
    std::filesystem::create_directory("user_data");
    WriteVersion = kCurrentDataVersion;
    BootSettings.SetDefaults();
    SystemIni.English = 0;
    SystemData.title.clear();
  }
  void TearDown() override {
    SystemIni.English = 0;
    SystemData.title.clear();
  }
  ScopedGameFolder game;
};

}  // namespace

// With setting 2 and no Boot.dat the dialog appears with Direct3D preselected. Return takes the
// default button, which turns the 2 into 1 and writes the file.
TEST_F(StartDialogTest, FirstStartShowsDirect3DAndStartWritesBootDat) {
  DialogScript script([](HWND dlg) {
    EXPECT_TRUE(Active(ItemWidget(dlg, 1002)));
    EXPECT_FALSE(Active(ItemWidget(dlg, 1003)));
    EXPECT_FALSE(Active(ItemWidget(dlg, 1004)));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(DialogWidget(dlg))), "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
    MaybeScreenshot(dlg, "start_dialog");
    PressKey(dlg, GDK_KEY_Return);  // the default button
  });
  int direct3d = 2;
  SystemData.title = "テスト";
  EXPECT_TRUE(RunStartDialogStep(direct3d, nullptr));
  EXPECT_TRUE(script.Ran());
  EXPECT_EQ(direct3d, 1);
  EXPECT_EQ(game.ReadFile("user_data/Boot.dat"), BootBytes(1, 0));
}

// Ticking 1004 stores the flag along with the renderer. The second start begins from default
// settings, so its result of 0 can only come from the file.
TEST_F(StartDialogTest, DirectDrawAndDoNotAskAreKeptForLaterStarts) {
  DialogScript script([](HWND dlg) {
    gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, 1003)));
    gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, 1004)));
    gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, 1000)));
  });
  int direct3d = 2;
  EXPECT_TRUE(RunStartDialogStep(direct3d, nullptr));
  EXPECT_EQ(direct3d, 0);
  EXPECT_EQ(game.ReadFile("user_data/Boot.dat"), BootBytes(0, 1));

  // The next start reads the file and asks nothing.
  BootSettings.SetDefaults();
  DialogScript none([](HWND dlg) {
    ADD_FAILURE() << "the dialog showed";
    // Closes a dialog that should not have appeared, so the step returns and the test fails rather
    // than blocks.
    EndDialog(dlg, 1);
  });
  direct3d = 3;
  EXPECT_TRUE(RunStartDialogStep(direct3d, nullptr));
  EXPECT_FALSE(none.Ran());
  EXPECT_EQ(direct3d, 0);
}

TEST_F(StartDialogTest, SettingsThatDecideWithoutTheDialog) {
  struct Case {
    int setting;
    std::string bootDat;
    int expected;
  };
  // In the last two rows the setting and the file disagree on purpose: setting 0 with renderer 1
  // stored still gives 0, and setting 1 with renderer 0 stored still gives 1.
  const Case cases[] = {
      {2, BootBytes(0, 1), 0},  // don't ask: the renderer alone decides
      {2, BootBytes(1, 1), 1},
      {0, BootBytes(1, 0), 0},  // an explicit setting reads nothing and shows nothing
      {1, BootBytes(0, 0), 1},
  };
  for (const Case& c : cases) {
    BootSettings.SetDefaults();
    game.WriteFile("user_data/Boot.dat", c.bootDat);
    DialogScript none([](HWND dlg) {
      ADD_FAILURE() << "the dialog showed";
      EndDialog(dlg, 1);
    });
    int direct3d = c.setting;
    EXPECT_TRUE(RunStartDialogStep(direct3d, nullptr));
    EXPECT_FALSE(none.Ran()) << c.setting;
    EXPECT_EQ(direct3d, c.expected) << c.setting;
    EXPECT_EQ(game.ReadFile("user_data/Boot.dat"), c.bootDat);  // untouched
  }
}

TEST_F(StartDialogTest, PlacedOverTheMiddleOfTheMainWindow) {
  WindowBase main;
  main.hwnd = CreateWindowHandle(DefWindowProc);
  SetWindowPos(main.hwnd, 100, 50, 640, 480);
  RECT placed{};
  DialogScript script([&](HWND dlg) {
    GetWindowRect(dlg, &placed);
    gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, 1001)));
  });
  int direct3d = 2;
  EXPECT_FALSE(RunStartDialogStep(direct3d, &main));
  // The main window's centre is at 100 + 320 = 420 and 50 + 240 = 290. Less half the dialog's
  // size, that puts its corner at 233, 154.
  EXPECT_EQ(placed.left, 100 + 320 - 187);
  EXPECT_EQ(placed.top, 50 + 240 - 136);
  ForgetWindowState(main.hwnd);
  DestroyWindowHandle(main.hwnd);
}

TEST_F(StartDialogTest, QuitEndsStartUpAndWritesNothing) {
  DialogScript script([](HWND dlg) { gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, 1001))); });
  int direct3d = 2;
  EXPECT_FALSE(RunStartDialogStep(direct3d, nullptr));
  EXPECT_FALSE(std::filesystem::exists("user_data/Boot.dat"));
}

TEST_F(StartDialogTest, EscapeLeavesTheDialogOpenAndClosingTheWindowQuits) {
  DialogScript script([](HWND dlg) {
    // Running the queued events first gives Escape its full effect before the checks; otherwise
    // they could pass simply because the key had not been handled yet.
    PressKey(dlg, GDK_KEY_Escape);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    EXPECT_EQ(GetActiveWindow(), dlg);
    EXPECT_TRUE(gtk_widget_get_visible(static_cast<GtkWidget*>(DialogWidget(dlg))));
    // The window manager's close button.
    GdkEvent* ev = gdk_event_new(GDK_DELETE);
    // gdk_event_free drops a reference on the event's window, so the event needs one of its own;
    // without it the dialog's window would lose a reference it still relies on.
    ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(static_cast<GtkWidget*>(DialogWidget(dlg)))));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  });
  int direct3d = 2;
  EXPECT_FALSE(RunStartDialogStep(direct3d, nullptr));
  EXPECT_TRUE(script.Ran());
  EXPECT_FALSE(std::filesystem::exists("user_data/Boot.dat"));
}

TEST_F(StartDialogTest, EnglishTexts) {
  DialogScript script([](HWND dlg) {
    EXPECT_EQ(Label(ItemWidget(dlg, 1006)), "Drawing mode");
    EXPECT_EQ(Label(ItemWidget(dlg, 1000)), "Start");
    EXPECT_EQ(Label(ItemWidget(dlg, 1001)), "Cancel");
    EXPECT_EQ(Label(ItemWidget(dlg, 1005)), "Configure the detail settings at \"System.ini\".");
    EXPECT_EQ(Label(ItemWidget(dlg, 1004)), "Do not ask this dialog again");
    EXPECT_EQ(Label(ItemWidget(dlg, 1002)), "Direct3D");
    EXPECT_EQ(Label(ItemWidget(dlg, 1003)), "DirectDraw");
    MaybeScreenshot(dlg, "start_dialog_english");
    gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, 1001)));
  });
  int direct3d = 2;
  // Set before the step, which builds the dialog; TearDown puts it back for the tests that follow.
  SystemIni.English = 1;
  EXPECT_FALSE(RunStartDialogStep(direct3d, nullptr));
}

TEST_F(StartDialogTest, JapaneseTexts) {
  DialogScript script([](HWND dlg) {
    EXPECT_EQ(Label(ItemWidget(dlg, 1000)), "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE9\x96\x8B\xE5\xA7\x8B");  // ゲーム開始
    EXPECT_EQ(Label(ItemWidget(dlg, 1001)), "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE4\xB8\xAD\xE6\xAD\xA2");  // ゲーム中止
    gtk_button_clicked(GTK_BUTTON(ItemWidget(dlg, 1001)));
  });
  // English stays at the 0 from SetUp, which selects the Japanese captions.
  int direct3d = 2;
  EXPECT_FALSE(RunStartDialogStep(direct3d, nullptr));
}

// Unlike the file dialogs, which cancel, this dialog acts as if its default button had been
// pressed, so the result matches the first test: renderer 1 and a written Boot.dat. The fixture
// would skip without a display, so the child prepares the folder and the version itself.
TEST(StartDialogHeadless, WithoutADisplayTheDialogTakesItsDefault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ScopedGameFolder game;
        ReportLogCapture log;
        std::filesystem::create_directory("user_data");
        WriteVersion = kCurrentDataVersion;
        int direct3d = 2;
        bool ok = RunStartDialogStep(direct3d, nullptr) && direct3d == 1 &&
                  game.ReadFile("user_data/Boot.dat") == BootBytes(1, 0) &&
                  log.Contains("dialog 103 not shown (no display): default button 1000 taken");
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
