// The main window's replay requests in the real GTK file chooser (xvfb-run): saving the current
// attempt under the proposed name and loading it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "play/replays.h"
#include "records/stage_data.h"
#include "records/user_data.h"
#include "runtime/player_input.h"
#include "runtime/window_requests.h"
#include "support/main_thread_stand_in.h"
#include "support/test_support.h"
#include "support/dialog_driver.h"

namespace {

namespace fs = std::filesystem;

// Once the chooser is up: look(chooser), then answer it with act(chooser) every round until it
// returns true (the chooser checks names and loads folders in the background).
class Chooser {
 public:
  // The timer holds a raw pointer to this object, so it must stay in place until its source is
  // gone. Create it before the SendMessage that opens the dialog: that call does not return until
  // the dialog is answered, so the answer has to come from the timer.
  Chooser(std::function<void(GtkFileChooser*)> look, std::function<bool(GtkFileChooser*)> act)
      : look_(std::move(look)), act_(std::move(act)) {
    source_ = g_timeout_add(10, Poll, this);
  }
  // Poll zeroes source_ when it finishes, so only a timer that is still registered is removed
  // here.
  ~Chooser() {
    if (source_) g_source_remove(source_);
  }
  bool Ran() const { return looked_; }

 private:
  ModalDeadline deadline_;  // a chooser that never shows
  static gboolean Poll(gpointer data) {
    auto* self = static_cast<Chooser*>(data);
    GtkFileChooser* chooser = OpenChooser();
    // Rounds without a chooser leave ticks_ alone; that wait is bounded by deadline_ instead.
    if (!chooser) return G_SOURCE_CONTINUE;
    if (!self->looked_) {
      self->looked_ = true;
      self->look_(chooser);
    }
    // Rounds 1 to 1500 call act_, which is at least 15 seconds at 10 ms each. Round 1501 records a
    // failure and cancels the dialog, so the blocked request can return.
    if (++self->ticks_ > 1500) {
      ADD_FAILURE() << "the chooser did not take the answer";
      gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    } else if (!self->act_(chooser)) {
      return G_SOURCE_CONTINUE;
    }
    self->source_ = 0;
    return G_SOURCE_REMOVE;
  }
  std::function<void(GtkFileChooser*)> look_;
  std::function<bool(GtkFileChooser*)> act_;
  guint source_ = 0;
  bool looked_ = false;
  int ticks_ = 0;
};

// The chooser's answer that selects this file (again each round, until the chooser holds it)
// and opens it.
std::function<bool(GtkFileChooser*)> OpenFile(const std::string& file) {
  // The path is captured by value because the lambda outlives the argument. The comparison is on
  // the whole string, so callers pass an absolute path.
  return [file](GtkFileChooser* c) {
    gchar* chosen = gtk_file_chooser_get_filename(c);
    const bool ready = chosen && file == chosen;
    g_free(chosen);
    if (!ready) {
      // Selection completes in the background, so acceptance waits for a later round that reads
      // the same path back.
      gtk_file_chooser_select_filename(c, file.c_str());
      return false;
    }
    gtk_dialog_response(GTK_DIALOG(c), GTK_RESPONSE_ACCEPT);
    return true;
  };
}

class ReplayRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UseDisplay()) GTEST_SKIP() << "needs an X server (xvfb-run -a)";
    globals_.Set(WriteVersion, kCurrentDataVersion);
    globals_.Keep(CurrentStage);
    globals_.Keep(StageOriginal);
    globals_.Keep(GameProgress);
    globals_.Keep(CurrentReplay);
    globals_.Keep(CurrentReplayStart);
    game_.WriteFile("user_data/rpl4/.keep", "");
    main_ = std::make_unique<MainThreadStandIn>(&WindowProc);
  }
  ScopedGameFolder game_;
  SavedGlobals globals_;
  // Held by pointer because it is created only after the display check passes. Declared last, it
  // is destroyed before globals_ and game_.
  std::unique_ptr<MainThreadStandIn> main_;
};

TEST_F(ReplayRequestTest, TheCurrentAttemptIsSavedUnderTheProposedNameAndLoadsBack) {
  CurrentStage = StageData();
  CharacterDefinition hero;
  hero.graphicNumber = 1;
  hero.operatedBy = 0;
  CurrentStage.placedCharacters = {hero};
  CurrentStage.width = 33;
  CurrentStage.Normalize();
  StageOriginal.CopySettingsFrom(CurrentStage);
  ClearReplayRecord(CurrentReplay);
  CurrentReplay.seed = 4242;
  PlayerInput input;
  input.Directions = 2;
  // Identical input on 100 frames is stored as one run, hence the expected directionRuns of {100}
  // after loading.
  for (int i = 0; i < 100; ++i) RecordReplayFrame(CurrentReplay, input);
  // The trailing dot does not reach the proposal: "forest." becomes "forest_00.rpl4_693".
  GameProgress.currentStageName = "forest.";
  // This start score must come back as GameProgress.totalScore, which is set to 0 before the load.
  CurrentReplayStart.totalScore = 321;

  const fs::path folder = fs::current_path() / "user_data" / "rpl4";
  std::string proposed;
  {
    Chooser save([&](GtkFileChooser* c) {
                   gchar* name = gtk_file_chooser_get_current_name(c);
                   proposed = name ? name : "";
                   g_free(name);
                 },
                 [](GtkFileChooser* c) {
                   // Clicking the real button takes the chooser through its own name check, which
                   // a bare response would bypass. The click is repeated until the dialog is
                   // unmapped.
                   gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(c), GTK_RESPONSE_ACCEPT)));
                   return !gtk_widget_get_mapped(GTK_WIDGET(c));
                 });
    // Reset first, so that a 1 afterwards comes from this request.
    FileRequestDone = 0;
    SendMessage(MainWindowHandle, WindowRequest::SaveReplay, 0, 0);
    EXPECT_TRUE(save.Ran());
  }
  EXPECT_EQ(FileRequestDone.load(), 1);
  EXPECT_EQ(FileRequestAccepted.load(), 1);
  EXPECT_EQ(proposed, "forest_00.rpl4_693");
  ASSERT_TRUE(fs::exists(folder / "forest_00.rpl4_693"));

  // Wipe the record and the stage so the values checked below can only come from the file.
  ClearReplayRecord(CurrentReplay);
  CurrentStage = StageData();
  GameProgress.totalScore = 0;
  const std::string file = (folder / "forest_00.rpl4_693").string();
  {
    Chooser load([](GtkFileChooser*) {}, OpenFile(file));
    FileRequestDone = 0;
    SendMessage(MainWindowHandle, WindowRequest::LoadReplayDialog, 0, 0);
    EXPECT_TRUE(load.Ran());
  }
  EXPECT_EQ(FileRequestAccepted.load(), 1);
  EXPECT_EQ(CurrentReplay.seed, 4242);
  EXPECT_EQ(CurrentReplay.directionRuns, std::vector<int32_t>{100});
  EXPECT_EQ(CurrentStage.width, 33);
  EXPECT_EQ(GameProgress.totalScore, 321) << "the attempt's start snapshot";
  EXPECT_NE(CurrentStage.stagePath.find("forest_00.rpl4_693"), std::string::npos);
}

TEST_F(ReplayRequestTest, ADamagedReplayIsRefusedAndNothingCloses) {
  ExpectReportLine("bad.rpl4_693 が壊れています");
  AllowReportLine("の読み込みに失敗しました");
  // The error box goes to the log instead of waiting for a click.
  globals_.Defer([shower = SetMessageBoxShower(nullptr)] { SetMessageBoxShower(shower); });
  // The explicit length 4 keeps the zero bytes, which would otherwise end the string early.
  game_.WriteFile("user_data/rpl4/bad.rpl4_693", std::string("\xb5\x02\0\0", 4) + "junk");
  const std::string file = (fs::current_path() / "user_data" / "rpl4" / "bad.rpl4_693").string();
  Chooser load([](GtkFileChooser*) {}, OpenFile(file));
  FileRequestDone = 0;
  SendMessage(MainWindowHandle, WindowRequest::LoadReplayDialog, 0, 0);
  // A refused file still counts as a finished request: done is 1 while accepted is 0.
  EXPECT_EQ(FileRequestDone.load(), 1);
  EXPECT_EQ(FileRequestAccepted.load(), 0);
}

}  // namespace
