// Entering a run's records: the name typed in the real name-entry dialog (xvfb-run), the tables,
// the ranking file written and read back, and the ranking view ended by decide.
#include "scenes/ranking_entry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <thread>

#include "app/main_window.h"
#include "platform/input_devices.h"
#include "platform/message_box.h"
#include "play/run_end.h"
#include "play/run_progress.h"
#include "support/play_harness.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/program_state.h"
#include "runtime/thread.h"
#include "runtime/window_requests.h"
#include "scene/scene_manager.h"
#include "scenes/rankings.h"
#include "support/main_thread_stand_in.h"
#include "support/test_support.h"
#include "support/dialog_driver.h"

namespace {

// The main thread of the program on a thread of its own: owns the main window (installed as
// MainWindowHandle) and serves its requests while the test thread plays the game thread (which
// waits for the ranking view without serving messages).
class MainThreadBeside {
 public:
  explicit MainThreadBeside(bool withDisplay) {
    thread_ = std::thread([this, withDisplay] {
      MainThreadStandIn main(&WindowProc);
      id_ = GetCurrentThreadId();
      display_ = withDisplay && UseDisplay();
      window_ = main.Window();
      ready_ = true;
      MSG m;
      while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready_ && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  ~MainThreadBeside() {
    while (!PostThreadMessage(id_.load(), WM_QUIT, 0, 0)) std::this_thread::yield();
    thread_.join();
  }
  HWND Window() const { return window_.load(); }
  bool Display() const { return display_.load(); }

 private:
  std::thread thread_;
  std::atomic<DWORD> id_{0};
  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> ready_{false}, display_{false};
};

class RankingEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    globals_.Set(WriteVersion, kCurrentDataVersion);
    globals_.Keep(SystemData);
    globals_.Keep(OptionData);
    globals_.Keep(RankingFile);
    globals_.Keep(AppActive);
    AppActive = 1;
    std::filesystem::create_directories("user_data/free");
    play_.Stage(20, 15);
    play_.Block(0, 12, 20, 1);
    play_.Hero(3, 10);
    globals_.Keep(MainWindowHandle);
  }
  void TearDown() override { SetVirtualKeyHeld('Z', false); }
  // A run that beats every table of the empty ranking file.
  void EndARun(int score) {
    SceneManager.GameKind = 2;
    SceneManager.RankingsOn = 1;
    SceneManager.TitleItem = 3;
    RankingFile.Reset();
    CurrentStage.rankingSwitches = {1, 1, 1, 1, 1};
    SetStageFileName(GameProgress, "data\\stg4\\meadow.stg4");
    GameProgress.score = score;
    EndRun();
    ASSERT_EQ(play_.Scene().NewRecordFlag, 1);
  }
  // Decide is pressed and released for the ranking view until it closes. A decide that is only
  // held can land before the view's first frame, where it counts as held from before and the
  // view waits for its release.
  std::thread DecideInTheView() {
    return std::thread([] {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!RankingThread.Running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
      bool held = false;
      while (RankingThread.Running() && std::chrono::steady_clock::now() < limit) {
        held = !held;
        SetVirtualKeyHeld('Z', held);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
      SetVirtualKeyHeld('Z', false);
    });
  }
  playtest::PlayHarness play_;
  SavedGlobals globals_;
};

TEST_F(RankingEntryTest, AFixedNameEntersEveryNewRecordAndTheFileReadsBack) {
  play_.Start();
  MainThreadBeside main(false);
  EndARun(700);
  OptionData.rankingEntryMode = 1;
  OptionData.rankingName = "fix";
  std::thread decide = DecideInTheView();
  RegisterRanking(play_.Scene());
  decide.join();
  EXPECT_EQ(play_.Scene().RankingRegistered, 1);
  RankingFileRecord read;
  ASSERT_EQ(LoadRankingFile(read, 2, "data\\stg4\\meadow."), 1);
  EXPECT_EQ(read.tables[0].entries[0].name, "fix");
  EXPECT_EQ(read.tables[0].entries[0].score, 700);
  EXPECT_EQ(read.tables[0].entries[0].used, 1);
  EXPECT_EQ(read.tables[2].entries[0].used, 1) << "the clear time too";
  // Registered once: a second call enters nothing more.
  RegisterRanking(play_.Scene());
  ASSERT_EQ(LoadRankingFile(read, 2, "data\\stg4\\meadow."), 1);
  EXPECT_EQ(read.tables[0].entries[1].used, 0);
}

TEST_F(RankingEntryTest, TheTypedNameIsEnteredAndKeptForTheNextRun) {
  globals_.Defer([shower = SetMessageBoxShower(nullptr)] { SetMessageBoxShower(shower); });
  play_.Start();
  MainThreadBeside main(true);
  if (!main.Display()) GTEST_SKIP() << "needs an X server (xvfb-run -a)";
  EndARun(900);
  OptionData.rankingEntryMode = 0;
  GameProgress.rankingName = "old";
  std::string shown;
  DialogScript script([&](HWND dlg) {
    shown = gtk_entry_get_text(GTK_ENTRY(ItemWidget(dlg, 1003)));
    GtkEditable* entry = GTK_EDITABLE(ItemWidget(dlg, 1003));
    gtk_editable_delete_text(entry, 0, -1);
    gint pos = 0;
    gtk_editable_insert_text(entry, "Bob", -1, &pos);
    PressKey(dlg, GDK_KEY_Return);
  });
  std::thread decide = DecideInTheView();
  RegisterRanking(play_.Scene());
  decide.join();
  EXPECT_TRUE(script.Ran());
  EXPECT_EQ(shown, "old") << "the dialog starts from the last name";
  EXPECT_EQ(GameProgress.rankingName, "Bob");
  RankingFileRecord read;
  ASSERT_EQ(LoadRankingFile(read, 2, "data\\stg4\\meadow."), 1);
  EXPECT_EQ(read.tables[0].entries[0].name, "Bob");
  EXPECT_EQ(read.tables[0].entries[0].score, 900);
}

}  // namespace
