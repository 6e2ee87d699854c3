#include "records/project_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "records/record_bytes.h"
#include "platform/messages.h"
#include "runtime/report_log.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the message box: records the question and gives an answer.
struct BoxProbe {
  static inline int answer = IDYES;
  static inline int calls = 0;
  static inline std::string text, caption;
  static inline UINT type = 0;
  static int Box(const char* t, const char* c, UINT ty) {
    ++calls;
    text = t;
    caption = c;
    type = ty;
    return answer;
  }
};

class ProjectPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BoxProbe::answer = IDYES;
    BoxProbe::calls = 0;
    SetFullScreenMessageBox(&BoxProbe::Box);
  }
  void TearDown() override { SetFullScreenMessageBox(nullptr); }
  void MakeDefault() {
    folder_.WriteFile("default/System.dat", "sys");
    folder_.WriteFile("default/database/Bgm.dat", "bgm");
  }
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

TEST_F(ProjectPathsTest, ExistingDataIsUsedWithoutAsking) {
  fs::create_directory("data");
  EXPECT_EQ(CreateDefaultData(nullptr), 1);
  EXPECT_EQ(BoxProbe::calls, 0);
}

TEST_F(ProjectPathsTest, NoDefaultFolderGivesNothingAndAsksNothing) {
  EXPECT_EQ(CreateDefaultData(nullptr), 0);
  EXPECT_EQ(BoxProbe::calls, 0);
  EXPECT_FALSE(fs::exists("data"));
}

TEST_F(ProjectPathsTest, CopiesDefaultIntoDataAfterYes) {
  MakeDefault();
  EXPECT_EQ(CreateDefaultData(nullptr), 1);
  EXPECT_EQ(BoxProbe::calls, 1);
  EXPECT_EQ(BoxProbe::text, "データが存在しません！デフォルトデータを作成しますか？\n");
  EXPECT_EQ(BoxProbe::caption, "デフォルトデータ作成の確認");
  EXPECT_EQ(BoxProbe::type, static_cast<UINT>(MB_YESNO));
  // The content of default, not a folder default inside data.
  EXPECT_EQ(folder_.ReadFile("data/System.dat"), "sys");
  EXPECT_EQ(folder_.ReadFile("data/database/Bgm.dat"), "bgm");
  EXPECT_FALSE(fs::exists("data/default"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 2);  // default and data only
}

TEST_F(ProjectPathsTest, NoMeansNoCopy) {
  MakeDefault();
  BoxProbe::answer = IDNO;
  EXPECT_EQ(CreateDefaultData(nullptr), 0);
  EXPECT_FALSE(fs::exists("data"));
}

TEST_F(ProjectPathsTest, FailedCopyLeavesNoHalfProject) {
  ExpectReportLine("default を data へコピーできませんでした");
  MakeDefault();
  // A link to nothing cannot be copied, so the copy fails part way.
  fs::create_symlink("missing-target", "default/broken");
  EXPECT_EQ(CreateDefaultData(nullptr), 0);
  EXPECT_FALSE(fs::exists("data"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);  // no temporary folder left
  // A later start asks again and succeeds once the source is sound.
  fs::remove("default/broken");
  EXPECT_EQ(CreateDefaultData(nullptr), 1);
  EXPECT_EQ(folder_.ReadFile("data/System.dat"), "sys");
}

// A close asked for while the sample project is copied stops the copy between files and leaves
// no partial copy; the request stays queued for the main loop.
TEST_F(ProjectPathsTest, ACloseRequestStopsTheCopyAndLeavesNothingBehind) {
  MakeDefault();
  for (int i = 0; i < 20; ++i) folder_.WriteFile("default/stg4/s" + std::to_string(i) + ".stg4_000", "stage");
  CloseRequestProbe probe;
  // The close comes while the question is answered, as a player closing the window would.
  BoxProbe::answer = IDYES;
  static HWND window;
  window = probe.Window();
  SetFullScreenMessageBox([](const char* t, const char* c, UINT ty) {
    PostMessage(window, WM_CLOSE, 0, 0);
    return BoxProbe::Box(t, c, ty);
  });
  EXPECT_EQ(CreateDefaultData(probe.Window()), kDefaultDataStopped);
  EXPECT_FALSE(fs::exists("data"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);  // no temporary folder left
  EXPECT_EQ(probe.TakeCloseRequests(), 1);                        // still there for the main loop
}

// A disk that fills up during the copy is named as the cause.
TEST_F(ProjectPathsTest, ACopyThatRunsOutOfSpaceSaysSo) {
  ScopedGameFolder source;
  source.WriteFile("System.dat", std::string(300 * 1024, 's'));
  const std::string game = folder_.Path() + "/small";
  const std::string from = source.Path();
  const int result = RunWithPrivateMount(game, "size=128k", [&] {
    fs::current_path(game);
    fs::create_directory_symlink(from, "default");  // the sample lies elsewhere; the disk is small
    const int made = CreateDefaultData(nullptr);
    const bool clean = !fs::exists("data") && !fs::exists("data.copying");
    return made == kDefaultDataNoSpace && clean && ObservedReportLines().size() == 1 &&
                   ObservedReportLines()[0].find("No space left on device") != std::string::npos
               ? 0
               : 1;
  });
  if (result == kNoPrivateMount) GTEST_SKIP() << "no private mount possible here";
  EXPECT_EQ(result, 0);
}

TEST_F(ProjectPathsTest, StartupFoldersAreCreatedAndExistingOnesFoundWhateverTheirCase) {
  fs::create_directory("Data");
  CreateStartupFolders();
  int count = 0;
  for (int i = 0; StartupFolders[i]; ++i, ++count) {
    std::string host = StartupFolders[i];
    for (char& c : host) c = c == '\\' ? '/' : c;
    if (host.rfind("data", 0) == 0) host.replace(0, 4, "Data");
    EXPECT_TRUE(fs::is_directory(host)) << host;
  }
  EXPECT_EQ(count, kStartupFolderCount);
  EXPECT_FALSE(fs::exists("data"));
}

// A process killed in the middle of its saves (the shell stands in for the program) leaves its
// temporaries; the next start removes those in the program's own folders, and only those.
TEST_F(ProjectPathsTest, TemporariesOfSavesKilledHalfWayGoAtTheNextStart) {
  CreateStartupFolders();
  fs::create_directory("elsewhere");
  folder_.WriteFile("user_data/story/Story01.dat", "good");
  const std::string living = "user_data/Option.dat.tmp" + std::to_string(::getpid()) + "_3";
  folder_.WriteFile(living, "half");
  EXPECT_NE(
      std::system("sh -c 'echo half > user_data/story/Story01.dat.tmp$$_0; echo half > user_data/rpl4/a.rpl.tmp$$_1;"
                  " echo half > elsewhere/x.dat.tmp$$_2; echo $$ > killed.pid; kill -9 $$'"),
      0);
  std::string killed = folder_.ReadFile("killed.pid");
  killed.erase(killed.find_last_not_of('\n') + 1);
  ASSERT_FALSE(killed.empty());
  ExpectReportLine("中断された保存の一時ファイル");
  RemoveInterruptedSaveTemporaries();
  EXPECT_FALSE(fs::exists("user_data/story/Story01.dat.tmp" + killed + "_0"));
  EXPECT_FALSE(fs::exists("user_data/rpl4/a.rpl.tmp" + killed + "_1"));
  EXPECT_TRUE(fs::exists("elsewhere/x.dat.tmp" + killed + "_2")) << "not a folder of the program";
  EXPECT_TRUE(fs::exists(living)) << "its process is running";
  EXPECT_EQ(folder_.ReadFile("user_data/story/Story01.dat"), "good");
  EXPECT_EQ(ObservedReportLines().size(), 2u);
}

TEST(ProjectPathTables, EntriesAndNames) {
  EXPECT_EQ(ChallengeStageFileName(7), "data\\stg4\\c07-1.stg4");
  EXPECT_EQ(PathTable[kPathSystemData], "data\\System.dat");
  EXPECT_EQ(PathTable[kPathDatabaseAnimeSet], "data\\database\\AnimeSet.dat");
  EXPECT_EQ(PathTable[33], "data\\database\\Bgm.dat");
  EXPECT_EQ(PathTable[kPathWindow], "user_data\\Window.dat");
  // Every data path has its pristine twin under default\ right after it.
  for (int i = 5; i <= 35; i += 2) {
    std::string twin = PathTable[i];
    ASSERT_EQ(twin.rfind("data\\", 0), 0u) << i;
    EXPECT_EQ(PathTable[i + 1], "default\\" + twin.substr(5)) << i;
  }
  EXPECT_EQ(FileExtensions[3], "rkg");
  EXPECT_EQ(StartupFolders[kStartupFolderCount], nullptr);
  EXPECT_EQ(ColourNames[kColourNameCount - 1], "");
}

}  // namespace
