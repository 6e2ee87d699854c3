/*
 * Runs the stage and replay file dialogs against a real GTK chooser and checks titles, folders,
 * filters, returned paths and palette handling. The dialog calls return only once the chooser has
 * closed, so a test first builds a ChooserScript, whose timer fires inside the dialog's main loop,
 * inspects the chooser and then accepts or cancels it. The fixture supplies sample files and skips
 * without a display. The last test does without one: a child process checks that the request ends
 * as a cancel.
 */
#include "ui/file_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>

#include "support/dialog_driver.h"
#include "gfx/dd_device.h"
#include "platform/encoding.h"
#include "platform/path_layer.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Drives the file chooser once it is up: check(chooser) then select the files (or cancel).
class ChooserScript {
 public:
  // The timer holds a bare pointer to this object, so build the script before the blocking dialog
  // call and let it outlive that call.
  ChooserScript(std::function<void(GtkFileChooser*)> check, std::vector<std::string> select, bool save = false)
      : check_(std::move(check)), select_(std::move(select)), save_(save) {
    source_ = g_timeout_add(10, Poll, this);
  }
  ~ChooserScript() {
    // Zero means Poll has already ended its own timer, which must not be removed twice. After a
    // successful save Poll is still running, and this is what stops it.
    if (source_) g_source_remove(source_);
  }
  bool Ran() const { return checked_; }

 private:
  ModalDeadline deadline_;  // a chooser that never shows
  static gboolean Poll(gpointer data) {
    auto* self = static_cast<ChooserScript*>(data);
    GtkFileChooser* chooser = OpenChooser();
    if (!chooser) return G_SOURCE_CONTINUE;
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    bool loaded = folder != nullptr;
    g_free(folder);
    // Waits up to 500 rounds of 10 ms, about five seconds, then goes on without a folder.
    if (!loaded && ++self->ticks_ < 500) return G_SOURCE_CONTINUE;  // the folder loads in the background
    // The check runs once, ahead of any typing or selecting, so it sees the chooser as the dialog
    // set it up.
    if (!self->checked_) {
      self->checked_ = true;
      self->check_(chooser);
    }
    // Gives a chooser that loaded at once about ten seconds (1000 rounds of 10 ms). The cancel
    // lets the blocked dialog call return, so the test fails instead of hanging.
    if (++self->ticks_ > 1000) {
      ADD_FAILURE() << "could not select the files";
      gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
      self->source_ = 0;
      return G_SOURCE_REMOVE;
    }
    if (self->select_.empty()) {
      gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
      self->source_ = 0;
      return G_SOURCE_REMOVE;
    }
    if (self->save_) {
      // As the user does: type the name, press the save button (again, until the chooser,
      // which checks the name in the background, takes it).
      if (!self->named_) gtk_file_chooser_set_current_name(chooser, self->select_[0].c_str());
      self->named_ = true;
      gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT)));
      return G_SOURCE_CONTINUE;
    }
    // The listing loads in the background and may put its own cursor on a file: select
    // again every round until the chooser holds exactly the files wanted.
    GSList* chosen = gtk_file_chooser_get_filenames(chooser);
    std::vector<std::string> have;
    for (GSList* f = chosen; f; f = f->next) have.emplace_back(static_cast<char*>(f->data));
    g_slist_free_full(chosen, g_free);
    std::vector<std::string> want = self->select_;
    // The chooser promises no order, so both lists are sorted before they are compared.
    std::sort(have.begin(), have.end());
    std::sort(want.begin(), want.end());
    if (have != want) {
      // Clears any file the chooser picked by itself. The new selection is only compared in the
      // next round, so accepting always follows a round that found the lists equal.
      gtk_file_chooser_unselect_all(chooser);
      if (want.size() > 1)
        gtk_file_chooser_select_all(chooser);  // the test's folder shows just the wanted files
      else
        gtk_file_chooser_select_filename(chooser, want[0].c_str());
      return G_SOURCE_CONTINUE;
    }
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    self->source_ = 0;
    return G_SOURCE_REMOVE;
  }

  std::function<void(GtkFileChooser*)> check_;
  // Full host paths to pick, or in save mode the one name to type; empty means cancel.
  std::vector<std::string> select_;
  bool save_;
  guint source_ = 0;
  bool checked_ = false;
  bool named_ = false;
  int ticks_ = 0;
};

// Asks the current filter about a bare name, with no file behind it; contains tells GTK which
// fields are filled in. Having no filter counts as a refusal.
bool FilterAccepts(GtkFileChooser* chooser, const char* name) {
  GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return filter && gtk_file_filter_filter(filter, &info);
}

std::string Title(GtkFileChooser* chooser) { return gtk_window_get_title(GTK_WINDOW(chooser)); }

std::string Folder(GtkFileChooser* chooser) {
  gchar* f = gtk_file_chooser_get_current_folder(chooser);
  std::string s = f ? f : "";
  g_free(f);
  return s;
}

// The program's own form of a host path: CP932 with backslashes.
std::string ProgramForm(const fs::path& p) {
  // Replacing single bytes after the conversion works because a CP932 trail byte is at least 0x40
  // and so never equals '/', 0x2F. For example, /tmp/g/data becomes \tmp\g\data.
  std::string s = Utf8ToCp932(p.string());
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// Two stage files, one with an upper-case extension, a text file for the filter to hide, and a
// replay. The tests build their expected absolute paths from root.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UseDisplay()) GTEST_SKIP() << "needs an X server (xvfb-run -a)";
    game.WriteFile("data/stg4/first.stg4_693", "x");
    game.WriteFile("data/stg4/OLD.STG4_100", "x");
    game.WriteFile("data/stg4/notes.txt", "x");
    game.WriteFile("user_data/rpl4/run.rpl4_693", "x");
    root = fs::current_path();
  }
  ScopedGameFolder game;
  fs::path root;
};

}  // namespace

TEST_F(FileDialogTest, StageRequestReturnsTheChosenFile) {
  fs::path file = root / "data/stg4/first.stg4_693";
  ChooserScript script(
      [&](GtkFileChooser* chooser) {
        EXPECT_EQ(Title(chooser), "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xBC\xE3\x82\xB8\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4"
                                  "\xE3\x83\xAB\xE3\x81\xAE\xE8\xAA\xAD\xE3\x81\xBF\xE8\xBE\xBC\xE3\x81\xBF");
        EXPECT_EQ(Folder(chooser), (root / "data/stg4").string());
        // A name needs both the dot and the underscore: stg4_693 lacks the first, x.stg4 the
        // second. Case does not matter. A replay passes the stage filter, but the next test shows
        // that a stage file does not pass the replay filter.
        struct {
          const char* name;
          bool shown;
        } names[] = {{"first.stg4_693", true}, {"OLD.STG4_100", true}, {"run.rpl4_693", true},
                     {"notes.txt", false},     {"stg4_693", false},    {"x.stg4", false}};
        for (auto& n : names) EXPECT_EQ(FilterAccepts(chooser, n.name), n.shown) << n.name;
      },
      {file.string()});
  std::string path = "unchanged";
  EXPECT_TRUE(AskStageFile(path, 0));
  EXPECT_TRUE(script.Ran());
  EXPECT_EQ(path, ProgramForm(file));
  EXPECT_TRUE(FileExists(path));  // the path layer reads it back
}

TEST_F(FileDialogTest, ReplayRequestCancelled) {
  ChooserScript script(
      [&](GtkFileChooser* chooser) {
        EXPECT_EQ(Title(chooser), "Load replay file");
        EXPECT_EQ(Folder(chooser), (root / "user_data/rpl4").string());
        EXPECT_TRUE(FilterAccepts(chooser, "run.rpl4_693"));
        EXPECT_FALSE(FilterAccepts(chooser, "first.stg4_693"));
      },
      {});
  std::string path = "unchanged";
  EXPECT_FALSE(AskReplayFile(path, 1));
  EXPECT_TRUE(script.Ran());
  EXPECT_EQ(path, "unchanged");
}

TEST_F(FileDialogTest, MultiSelectGivesFolderJoinedNames) {
  // Label and pattern, each ended by a null; the literal's own terminator adds the empty string
  // that closes the list.
  const char filter[] = "StageFile\0*.stg4_*\0";
  fs::path a = root / "data/stg4/first.stg4_693", b = root / "data/stg4/OLD.STG4_100";
  {
    ChooserScript script([](GtkFileChooser*) {}, {a.string()});
    std::list<std::string> names{"kept"};
    char buffer[MAX_PATH];
    EXPECT_EQ(OpenFileDialog(nullptr, buffer, MAX_PATH, "data\\stg4\\", "t", filter, nullptr, 1, &names), 1);
    EXPECT_EQ(names, (std::list<std::string>{"kept", ProgramForm(a)}));
  }
  {
    ChooserScript script([](GtkFileChooser*) {}, {a.string(), b.string()});
    std::list<std::string> names{"kept"};  // entries already there stay as they are
    char buffer[MAX_PATH * 2];
    EXPECT_EQ(OpenFileDialog(nullptr, buffer, sizeof buffer, "data\\stg4\\", "t", filter, nullptr, 1, &names), 1);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.front(), "kept");
    // The old entry comes off before sorting, which is needed because the order of the chosen
    // files is not fixed. Upper case sorts first, so OLD precedes first.
    names.pop_front();
    names.sort();
    std::string folder = ProgramForm(root / "data/stg4");
    EXPECT_EQ(names, (std::list<std::string>{folder + "\\OLD.STG4_100", folder + "\\first.stg4_693"}));
  }
  {
    ChooserScript script([](GtkFileChooser*) {}, {});
    std::list<std::string> names{"kept"};
    char buffer[MAX_PATH];
    EXPECT_EQ(OpenFileDialog(nullptr, buffer, MAX_PATH, "data\\stg4\\", "t", filter, nullptr, 1, &names), 0);
    EXPECT_EQ(names, std::list<std::string>{"kept"});
  }
}

TEST_F(FileDialogTest, SaveProposesTheNameAndAddsTheExtension) {
  const char filter[] = "ReplayFile ( *.rpl4_693 )\0*.rpl4_693\0";
  struct Case {
    const char* typed;
    const char* saved;
  };
  const Case cases[] = {{"mine", "mine.rpl4_693"}, {"given.rpl4_693", "given.rpl4_693"}};
  for (const Case& c : cases) {
    std::string proposed;
    // Built anew for each case: in save mode the timer runs until the script is destroyed, and an
    // old one would press the button of the next chooser.
    ChooserScript script([&](GtkFileChooser* chooser) {
      gchar* name = gtk_file_chooser_get_current_name(chooser);
      proposed = name ? name : "";
      g_free(name);
      EXPECT_EQ(Title(chooser), "Save replay file");
    }, {c.typed}, true);
    // The buffer goes in with the proposed name and comes back with the full path, the extension
    // added only where it was missing.
    char buffer[MAX_PATH] = "run_1.rpl4_693";
    EXPECT_EQ(SaveFileDialog(nullptr, buffer, "user_data\\rpl4\\", "Save replay file", filter, "rpl4_693", 1), 1);
    EXPECT_EQ(proposed, "run_1.rpl4_693");
    EXPECT_EQ(std::string(buffer), ProgramForm(root / "user_data/rpl4" / c.saved));
  }
}

// Entry 0 starts as 1, 2, 3 and the working palette holds 10, 20, 30. At 8 bits the entry ends as
// 10, 20, 30, which shows that it is refilled from the working palette and not from its earlier
// value.
TEST_F(FileDialogTest, EightBitDisplayShowsTheDialogOnABlackPaletteEntryZero) {
  DDCON con;
  DDPaletteObject palette;
  // The globals point at locals of this test, so they must be put back before it returns. EXPECT
  // checks do not leave early, so the restoring lines are reached.
  DDCON* savedCon = lpDDCon;
  DDPaletteObject* savedPalette = lpDDPalette;
  int savedBpp = ScreenBpp;
  PALETTEENTRY savedWork = WorkPalette[0];
  lpDDCon = &con;
  lpDDPalette = &palette;
  WorkPalette[0] = PALETTEENTRY{10, 20, 30, 0};
  const char filter[] = "StageFile\0*.stg4_*\0";
  for (int bpp : {8, 16}) {
    ScreenBpp = bpp;
    palette.entries[0] = PALETTEENTRY{1, 2, 3, 0};
    PALETTEENTRY during{};
    {
      ChooserScript script([&](GtkFileChooser*) { during = palette.entries[0]; }, {});
      char buffer[MAX_PATH];
      EXPECT_EQ(OpenFileDialog(nullptr, buffer, MAX_PATH, "data\\stg4\\", "t", filter, nullptr, 0), 0);
    }
    if (bpp == 8) {
      EXPECT_EQ(during.peRed + during.peGreen + during.peBlue, 0);
      EXPECT_EQ(palette.entries[0].peRed, 10);  // back from the working palette after a cancel
      EXPECT_EQ(palette.entries[0].peBlue, 30);
    } else {
      EXPECT_EQ(during.peRed, 1);  // deeper displays have no palette to touch
      EXPECT_EQ(palette.entries[0].peRed, 1);
    }
  }
  {
    ScreenBpp = 8;
    // Starts non-zero, so a zero sum shows that the check ran and saw black.
    PALETTEENTRY during{1, 1, 1, 0};
    ChooserScript script([&](GtkFileChooser*) { during = palette.entries[0]; }, {"saved.rpl4_693"}, true);
    char buffer[MAX_PATH] = "";
    EXPECT_EQ(SaveFileDialog(nullptr, buffer, "user_data\\rpl4\\", "t", filter, "rpl4_693", 0), 1);
    EXPECT_EQ(during.peRed + during.peGreen + during.peBlue, 0);
    EXPECT_EQ(palette.entries[0].peGreen, 20);
  }
  lpDDCon = savedCon;
  lpDDPalette = savedPalette;
  ScreenBpp = savedBpp;
  WorkPalette[0] = savedWork;
}

// The threadsafe style runs the statement in a freshly started copy of the test program, so the
// changed environment cannot reach other tests. The result travels as the exit code: 0 only if the
// request failed, left the path alone and logged the reason.
TEST(FileDialogHeadless, WithoutADisplayTheRequestIsCancelled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ReportLogCapture log;
        std::string path = "unchanged";
        bool ok = !AskStageFile(path, 0) && path == "unchanged" &&
                  log.Contains("file dialog not shown (no display): cancelled");
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
