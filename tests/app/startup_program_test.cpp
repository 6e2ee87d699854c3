// The built program started headless on a fresh copy of the sample game, as a player starts it.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup_sample_folder.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One run of the program in the current folder.
class ProgramRun {
 public:
  explicit ProgramRun(const std::string& argument = "", const std::string& startIn = "") {
    const std::string program = ProgramInGameFolder();
    // An earlier run's log would answer WaitForLog before this run has even installed its
    // signal handling; a folder in its place is left for the test that put it there.
    std::error_code ec;
    if (fs::is_regular_file("Report_Game.txt", ec)) fs::remove("Report_Game.txt", ec);
    pid_ = fork();
    if (pid_ == 0) {
      if (!startIn.empty() && chdir(startIn.c_str()) != 0) _exit(126);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (argument.empty())
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      else
        execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ProgramRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  // Waits until the report log holds the text (UTF-8) or the program ended.
  bool WaitForLog(const std::string& utf8, int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      if (ReadAll("Report_Game.txt").find(utf8) != std::string::npos) return true;
      if (Ended(0)) return ReadAll("Report_Game.txt").find(utf8) != std::string::npos;
      Sleep(10);
    }
    return false;
  }
  // True when the program has ended within ms; its status is then kept.
  bool Ended(int ms) {
    if (ended_) return true;
    for (int i = 0; i <= ms; ++i) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        ended_ = true;
        return true;
      }
      if (ms) Sleep(1);
    }
    return false;
  }
  void Terminate() { kill(pid_, SIGTERM); }
  int Status() const { return status_; }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

std::string Utf8(const char* cp932) { return Cp932ToUtf8(cp932); }

class ProgramStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(std::string(VELMAROTH_GAME_DIR) + "/velmaroth"));
    ASSERT_TRUE(CopySampleGame()) << "build the sample_project target first";
  }
  std::string Log() const { return ReadAll("Report_Game.txt"); }
  bool LogHasError() const {
    const std::string log = Log();
    return log.find(Utf8("[エラー]")) != std::string::npos || log.find(Utf8("失敗")) != std::string::npos;
  }
  // Runs until start-up has put up the display lines, lets a few frames pass, then SIGTERM.
  void RunAndTerminate(ProgramRun& run) {
    ASSERT_TRUE(run.Started());
    // Generous waits: sanitizer builds on a loaded machine start slowly.
    ASSERT_TRUE(run.WaitForLog("Bpp : ", 40000)) << Log();
    Sleep(500);
    ASSERT_FALSE(run.Ended(0)) << "the program ended by itself\n" << Log();
    run.Terminate();
    ASSERT_TRUE(run.Ended(15000)) << "no exit within 15 s of SIGTERM\n" << Log();
    ASSERT_TRUE(WIFEXITED(run.Status())) << "ended by signal " << WTERMSIG(run.Status());
    EXPECT_EQ(WEXITSTATUS(run.Status()), 0);
  }

  ScopedGameFolder game_;
};

TEST_F(ProgramStartup, FirstStartCopiesTheProjectAndEndsInOrderOnSigterm) {
  ASSERT_FALSE(fs::exists("data"));
  {
    ProgramRun run;
    RunAndTerminate(run);
  }
  EXPECT_TRUE(fs::exists("data/System.dat"));
  EXPECT_TRUE(fs::exists("data/stg4/Stage01.stg4_000"));
  EXPECT_TRUE(fs::is_directory("user_data/story"));
  const std::string log = Log();
  EXPECT_EQ(log.rfind("App : ver 693\n", 0), 0u) << log;
  // The headless question was answered with its first button.
  EXPECT_NE(log.find(Utf8("データが存在しません！デフォルトデータを作成しますか？")), std::string::npos) << log;
  EXPECT_NE(log.find("Mode : Window\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Bpp : 32\n"), std::string::npos) << log;
  EXPECT_FALSE(LogHasError()) << log;
}

TEST_F(ProgramStartup, ASecondStartWithAStageOnTheCommandLinePlaysIt) {
  {
    ProgramRun first;
    RunAndTerminate(first);
  }
  ProgramRun run("data\\stg4\\Stage01.stg4");
  RunAndTerminate(run);
  const std::string log = Log();
  // The second start neither asks again nor reports anything.
  EXPECT_EQ(log.find(Utf8("データが存在しません")), std::string::npos) << log;
  EXPECT_FALSE(LogHasError()) << log;
}

TEST_F(ProgramStartup, AMissingStageOnTheCommandLineIsReportedAndTheGameRunsOn) {
  ProgramRun run("data\\stg4\\Missing.stg4");
  ASSERT_TRUE(run.WaitForLog(Utf8("「data\\stg4\\Missing.stg4」の読み込みに失敗しました！"), 40000)) << Log();
  RunAndTerminate(run);
}

// Broken projects: the program writes the message and ends by itself, never by a signal.
struct BrokenCase {
  const char* name;
  void (*damage)();
  const char* argument;
  const char* message;
};

const BrokenCase kBroken[] = {
    {"MissingSystemDat", [] { fs::remove("default/System.dat"); }, "", "data\\System.dat の読み込みに失敗…"},
    {"TruncatedDatabaseTable",
     [] { fs::resize_file("default/database/Effect.dat", fs::file_size("default/database/Effect.dat") - 3); }, "",
     "データベースの読み込みに失敗…"},
    {"CorruptStageOnTheCommandLine",
     [] { fs::resize_file("default/stg4/Stage02.stg4_000", fs::file_size("default/stg4/Stage02.stg4_000") - 4); },
     "data\\stg4\\Stage02.stg4", "ステージファイル data\\stg4\\Stage02.stg4_000 が破損しています！"},
};

class ProgramBroken : public ProgramStartup, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(ProgramBroken, EndsWithItsMessage) {
  GetParam().damage();
  ProgramRun run(GetParam().argument);
  ASSERT_TRUE(run.Ended(40000)) << "still running\n" << Log();
  ASSERT_TRUE(WIFEXITED(run.Status())) << "ended by signal " << WTERMSIG(run.Status());
  EXPECT_EQ(WEXITSTATUS(run.Status()), 0);
  EXPECT_NE(Log().find(Utf8(GetParam().message)), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(Projects, ProgramBroken, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

// Started from another folder, the program still uses its own as the game folder, and a stage
// named relative to where it was started is found there.
TEST_F(ProgramStartup, StartedFromAnotherFolderItUsesItsOwnAndFindsARelativeStage) {
  {
    ProgramRun first;
    RunAndTerminate(first);
  }
  ScopedGameFolder elsewhere;  // now the working directory of the test, away from the game
  fs::create_directories("levels");
  fs::copy_file(game_.Path() + "/data/stg4/Stage01.stg4_000", "levels/Mine.stg4_000");
  fs::current_path(game_.Path());
  fs::remove("Report_Game.txt");
  ProgramRun run("levels/Mine.stg4", elsewhere.Path());
  RunAndTerminate(run);
  const std::string log = Log();
  EXPECT_FALSE(LogHasError()) << log;
  EXPECT_FALSE(fs::exists(elsewhere.Path() + "/Report_Game.txt"));
  EXPECT_FALSE(fs::exists(elsewhere.Path() + "/velmaroth.lock"));
  EXPECT_FALSE(fs::exists(elsewhere.Path() + "/data"));
}

// A game folder that cannot hold the lock (here a read-only one) is no running player: the
// program says which folder and why, and ends with a failure status.
TEST_F(ProgramStartup, AFolderThatCannotHoldTheLockEndsWithItsReasonAndAFailureStatus) {
  const std::string game = game_.Path() + "/readonly";
  const std::string errors = game_.Path() + "/stderr.txt";
  const int result = RunWithPrivateMount(game, "size=256m", [&]() -> int {
    std::error_code ec;
    for (const char* part : {"default", "bmp", "bgm", "wav", "System.ini", "velmaroth", "libvox.so"})
      if (fs::exists(part)) fs::copy(part, fs::path(game) / part, fs::copy_options::recursive, ec);
    if (ec || mount(nullptr, game.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 90;
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 2);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      const std::string program = game + "/velmaroth";
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 91;
    return WEXITSTATUS(status);
  });
  if (result == kNoPrivateMount) GTEST_SKIP() << "no private mount possible here";
  EXPECT_EQ(result, 1);
  const std::string text = ReadAll(errors);
  EXPECT_NE(text.find(game), std::string::npos) << text;
  EXPECT_NE(text.find("velmaroth.lock"), std::string::npos) << text;
  EXPECT_NE(text.find("Read-only file system"), std::string::npos) << text;
}

// A report log that cannot be made (here a folder under its name) ends the start with the reason
// and a failure status, not silently.
TEST_F(ProgramStartup, AReportLogThatCannotBeMadeEndsWithItsReasonAndAFailureStatus) {
  fs::create_directory("Report_Game.txt");
  const std::string errors = game_.Path() + "/stderr.txt";
  const std::string program = ProgramInGameFolder();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string text = ReadAll(errors);
  EXPECT_NE(text.find("Report_Game.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("Is a directory"), std::string::npos) << text;
}

}  // namespace
