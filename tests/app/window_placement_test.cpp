/*
 * Checks that the window's position and size keep their values through a small binary file, and
 * that a run writes this file only under certain settings. WindowFile builds the expected bytes,
 * which are fed to LoadFile or compared whole with what a save wrote. The tests set global
 * settings directly, so the fixture remembers them in SetUp and puts them back in TearDown.
 */
#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/window_requests.h"
#include "runtime/program_state.h"
#include "app/main_window.h"
#include "platform/desktop.h"
#include "platform/window_state.h"
#include "records/project_paths.h"
#include "records/system_ini.h"
#include "support/main_thread_stand_in.h"
#include "support/test_support.h"

namespace {

// Eight 32-bit values, 32 bytes in all; the leading 693 and 5 and the closing 0 are the same for
// every placement.
std::string WindowFile(int32_t x, int32_t y, int32_t w, int32_t h, int32_t maximised) {
  return Le32(693) + Le32(5) + Le32(x) + Le32(y) + Le32(w) + Le32(h) + Le32(maximised) + Le32(0);
}

class WindowPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("user_data");
    saved = SystemIni;
    savedVersion = WriteVersion;
    WriteVersion = kCurrentDataVersion;  // as after start-up
    WindowPlacement = WindowPlacementRecord{};
  }
  void TearDown() override {
    SystemIni = saved;
    WriteVersion = savedVersion;
    InitDone.store(0);
    WindowPlacement = WindowPlacementRecord{};
  }
  ScopedGameFolder folder;
  SystemIniSettings saved;
  DataVersion savedVersion = 0;
};

TEST_F(WindowPlacementTest, ReadsTheFileAndClampsThePositionOntoTheScreen) {
  RECT area = GetWorkArea();
  struct Case {
    int32_t x, y, expectX, expectY;
  };
  // The work area's width and height, not its edge coordinates. The position may go up to this
  // full extent; the window's own size does not lower the limit.
  const int32_t right = area.right - area.left, bottom = area.bottom - area.top;
  for (Case c : {Case{40, 50, 40, 50}, Case{-5, -300, 0, 0}, Case{100000, 100000, right, bottom}}) {
    folder.WriteFile("user_data/Window.dat", WindowFile(c.x, c.y, 800, 9000, 1));
    WindowPlacementRecord placement;
    ASSERT_EQ(placement.LoadFile(PathTable[kPathWindow]), 1);
    EXPECT_EQ(placement.x, c.expectX);
    EXPECT_EQ(placement.y, c.expectY);
    EXPECT_EQ(placement.width, 800);  // sizes are not clamped
    EXPECT_EQ(placement.height, 9000);
    EXPECT_EQ(placement.maximised, 1);
  }
}

TEST_F(WindowPlacementTest, SavesThirtyTwoBytesInFileOrder) {
  WindowPlacement.x = 12;
  // Saving does not clamp: the negative y reaches the file as it is, and only loading pulls it to
  // 0.
  WindowPlacement.y = -3;
  WindowPlacement.width = 640;
  WindowPlacement.height = 480;
  WindowPlacement.maximised = 1;
  ASSERT_EQ(WindowPlacement.SaveFile(PathTable[kPathWindow]), 1);
  EXPECT_EQ(folder.ReadFile("user_data/Window.dat"), WindowFile(12, -3, 640, 480, 1));
}

TEST_F(WindowPlacementTest, OnlyAStartedWindowedRunKeepsItsPlace) {
  MainThreadStandIn main(MainWindowEntry);
  const HWND window = main.Window();
  MainWindow.hwnd = window;
  // 670 - 30 and 520 - 40 give the 640 by 480 expected in the file.
  StoreWindowRect(window, RECT{30, 40, 670, 520});
  struct Case {
    int windowMode, initDone;
    bool written;
  };
  for (Case c : {Case{1, 1, true}, Case{2, 1, true}, Case{0, 1, false}, Case{1, 0, false}}) {
    // Removed before each case, so that a file from an earlier one cannot pass for a write.
    std::filesystem::remove("user_data/Window.dat");
    SystemIni.WindowMode = c.windowMode;
    InitDone.store(static_cast<BYTE>(c.initDone));
    SaveWindowPlacement();
    EXPECT_EQ(std::filesystem::exists("user_data/Window.dat"), c.written) << c.windowMode << c.initDone;
    if (c.written) {
      EXPECT_EQ(folder.ReadFile("user_data/Window.dat"), WindowFile(30, 40, 640, 480, 0));
    }
  }
  // The fixture does not restore MainWindow, so the test clears the handle itself.
  ForgetWindowState(window);
  MainWindow.hwnd = nullptr;
}

}  // namespace
