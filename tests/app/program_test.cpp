// The built program, started in a fresh game folder and ended by SIGTERM: headless, and under an
// X server of the test's own with the free play's file dialog open.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup_sample_folder.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "records/database.h"
#include "records/record_base.h"
#include "records/system_data.h"
#include "support/private_x_server.h"
#include "support/test_support.h"

namespace {

bool LockHeld(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Program, RunsHeadlessAndClosesInOrderOnSigterm) {
  ScopedGameFolder folder;
  ASSERT_TRUE(CopySampleGame()) << "build the sample_project target first";
  const std::string program = ProgramInGameFolder();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Running: it holds the single-instance lock in its game folder (a generous wait: a sanitizer
  // build on a loaded machine starts slowly).
  for (int i = 0; i < 40000 && !LockHeld("velmaroth.lock"); ++i) Sleep(1);
  ASSERT_TRUE(LockHeld("velmaroth.lock"));
  Sleep(1000);
  ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program ended by itself";

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = -1;
  for (int i = 0; i < 10000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    Sleep(1);
  }
  if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the program did not close within 10 s";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<std::string> lines = ReadLines("Report_Game.txt");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "App : ver 693");
  EXPECT_EQ(lines[1].rfind("OS : ", 0), 0u) << lines[1];
  EXPECT_FALSE(LockHeld("velmaroth.lock"));
}

// Waits for the child to end, at most timeoutMs; its wait status, or -1 when still running.
int WaitForExit(pid_t pid, DWORD timeoutMs) {
  const DWORD start = timeGetTime();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (timeGetTime() - start > timeoutMs) return -1;
    Sleep(1);
  }
  return status;
}

bool AnyNameHolds(const std::vector<std::string>& names, const std::string& text) {
  for (const std::string& n : names)
    if (n.find(text) != std::string::npos) return true;
  return false;
}

TEST(Program, SigtermWithTheFreePlayFileDialogOpenClosesInOrder) {
  PrivateXServer server;
  if (!server.Start()) GTEST_SKIP() << "no Xvfb to start";
  ScopedGameFolder folder;
  ASSERT_TRUE(CopySampleGame()) << "build the sample_project target first";
  std::error_code ec;
  std::filesystem::copy("default", "data", std::filesystem::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << ec.message();
  WriteText("System.ini", SystemIniText(0, 1, 32));
  {
    // The title offers free play alone, so the decide key opens its file dialog whenever the menu
    // takes it.
    SavedGlobals globals;
    globals.Keep(ProjectDatabase);
    // Saving checks the screens' music against the live music table.
    ASSERT_EQ(LoadDatabaseTable(ProjectDatabase, kTableBgm, "data\\database\\Bgm.dat"), 1);
    SystemDataRecord system;
    ASSERT_EQ(system.LoadFile("data\\System.dat"), 1);
    globals.Set(WriteVersion, ReadVersion);
    for (size_t i = 0; i < system.titleMenu.size(); ++i) system.titleMenu[i].enabled = i == 3;
    ASSERT_EQ(system.SaveFile("data\\System.dat"), 1);
    ASSERT_EQ(SystemDataRecord().LoadFile("data\\System.dat"), 1);
  }
  const std::string program = ProgramInGameFolder();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  XClient x(server.Display());
  ASSERT_TRUE(x.Connected());
  const std::string chooserTitle = Cp932ToUtf8("ステージファイルの読み込み");
  // Z (decide) at the middle of the screen, where the program's window is, until the dialog shows.
  bool shown = false;
  const DWORD start = timeGetTime();
  while (!shown && timeGetTime() - start < 30000 && waitpid(pid, nullptr, WNOHANG) == 0) {
    x.MovePointer(512, 384);
    x.Key("z", true);
    Sleep(40);  // held over a few frames
    x.Key("z", false);
    for (int i = 0; i < 10 && !shown; ++i) {
      shown = AnyNameHolds(x.TopLevelNames(), chooserTitle);
      if (!shown) Sleep(10);
    }
  }
  if (!shown) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::string log;
    for (const std::string& line : ReadLines("Report_Game.txt")) log += line + "\n";
    FAIL() << "the free play's file dialog never showed; the report log:\n" << log;
  }

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const DWORD signalled = timeGetTime();
  const int status = WaitForExit(pid, 10000);
  const DWORD took = timeGetTime() - signalled;
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the program did not close within 10 s of SIGTERM with the file dialog open";
  }
  RecordProperty("close_ms", static_cast<int>(took));
  std::printf("closed %u ms after SIGTERM\n", static_cast<unsigned>(took));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(LockHeld("velmaroth.lock"));
  EXPECT_FALSE(AnyNameHolds(x.TopLevelNames(), chooserTitle));
  std::vector<std::string> lines = ReadLines("Report_Game.txt");
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], "App : ver 693");
  for (const auto& entry : std::filesystem::recursive_directory_iterator("user_data", ec))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path() << " left half written";
}

}  // namespace
