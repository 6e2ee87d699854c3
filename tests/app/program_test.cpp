// The built program, started headless in a fresh game folder and ended by SIGTERM.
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
  // Running: it holds the single-instance lock in its game folder.
  for (int i = 0; i < 3000 && !LockHeld("velmaroth.lock"); ++i) Sleep(1);
  EXPECT_TRUE(LockHeld("velmaroth.lock"));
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

}  // namespace
