// The whole program in-process on the sample game (software back end, no window shown): the
// scenes are stepped frame by frame on the test thread (standing for the game thread, which also
// serves the main window's requests here) with scripted input for player 1.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "app/main_window.h"
#include "scene/scene_manager.h"
#include "app/startup.h"
#include "app/startup_sample_folder.h"
#include "platform/messages.h"
#include "platform/sdl_window.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/player_input.h"
#include "records/system_ini.h"
#include "scenes/menu_cursor.h"
#include "support/main_thread_stand_in.h"
#include "support/program_run.h"
#include "support/test_support.h"

namespace program_test {

constexpr int kLeft = 1, kRight = 2, kUp = 4, kDown = 8;
constexpr int kDecide = 1, kCancel = 2, kButton3 = 4, kButton4 = 8;

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopySampleGame()) << "build the sample_project target first";
    // The first start copies the sample project; the OGG module lives beside the program.
    AllowReportLine("[デフォルトデータ作成の確認]");
    AllowReportLine("oggの初期化に失敗");
    WriteText("System.ini", SystemIniText(0, 1, 0));
    ResetProgramGlobals();
  }
  void TearDown() override {
    SceneManager.DestroyAllScenes();
    run_.End();
    MainWindowHandle = nullptr;
    ResetCloseSequence();
    ResetMenuCursor();
  }

  bool Start(const char* commandLine = "") { return run_.Start(commandLine); }
  // One frame of the current scene with player 1 holding these directions and buttons.
  void Frame(int directions = 0, int buttons = 0) {
    PlayerInput& input = PlayerInputs.at(0);
    input.Directions = static_cast<uint16_t>(directions);
    input.Buttons = static_cast<uint16_t>(buttons);
    input.DirectionNumber = DirectionNumber(input.Directions);
    SceneManager.EnsureScene(SceneManager.CurrentScene);
    Scene* scene = SceneManager.SceneOf(SceneManager.CurrentScene);
    ASSERT_NE(scene, nullptr);
    scene->Update();
    ++frames_;
  }
  // A press of one frame, then a frame with nothing held.
  void Press(int directions, int buttons = 0) {
    Frame(directions, buttons);
    Frame();
  }
  void Decide() { Press(0, kDecide); }
  void Cancel() { Press(0, kCancel); }
  // Frames with nothing held until the condition holds; false after the limit.
  bool RunUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
      if (HasFatalFailure()) return false;
    }
    return done();
  }
  bool InScene(int kind, int state) {
    Scene* scene = SceneManager.SceneOf(kind);
    return SceneManager.CurrentScene == kind && scene && scene->State == state;
  }
  bool ReachScene(int kind, int state) {
    return RunUntil([&] { return InScene(kind, state); });
  }

  ScopedGameFolder game_;
  ReportLogCapture log_;
  MainThreadStandIn main_;  // the test thread's queue, emptied before and after
  ProgramRun run_;
  int frames_ = 0;
};

}  // namespace program_test
