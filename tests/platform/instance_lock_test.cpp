#include "platform/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "support/test_support.h"

namespace {

// A child process that takes the lock itself (writing `writtenPid`, or its own id when 0) and
// then waits for a signal. ignoreTerm: it survives SIGTERM.
struct LockHolderChild {
  pid_t pid = -1;
  LockHolderChild(const std::string& path, pid_t writtenPid, bool ignoreTerm) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid = fork();
    if (pid == 0) {
      if (ignoreTerm) signal(SIGTERM, SIG_IGN);
      int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
      if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(3);
      char text[32];
      int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(writtenPid ? writtenPid : getpid()));
      if (ftruncate(fd, 0) != 0 || write(fd, text, n) != n) _exit(4);
      char one = 1;
      if (write(ready[1], &one, 1) != 1) _exit(5);
      for (;;) pause();
    }
    close(ready[1]);
    char one = 0;
    if (read(ready[0], &one, 1) != 1) pid = -1;
    close(ready[0]);
  }
  // Returns the child's wait status.
  int End() {
    if (pid <= 0) return -1;
    kill(pid, SIGKILL);
    return Reap();
  }
  int Reap() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
  ~LockHolderChild() {
    if (pid > 0) End();
  }
};

bool HeldBySomeone(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

TEST(InstanceLock, HoldsTheLockWithOurIdUntilReleased) {
  ScopedGameFolder folder;
  InstanceLock first, second;
  ASSERT_TRUE(first.TryAcquire(kInstanceLockFile));
  EXPECT_EQ(folder.ReadFile(kInstanceLockFile), std::to_string(getpid()) + "\n");
  EXPECT_FALSE(second.TryAcquire(kInstanceLockFile));
  EXPECT_TRUE(HeldBySomeone(kInstanceLockFile));
  first.Release();
  EXPECT_FALSE(HeldBySomeone(kInstanceLockFile));
  EXPECT_TRUE(second.TryAcquire(kInstanceLockFile));
}

TEST(InstanceLock, OnlyAProvenHolderIsNamed) {
  ScopedGameFolder folder;
  {
    LockHolderChild child(kInstanceLockFile, 0, false);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(InstanceLock::ProvenHolder(kInstanceLockFile), child.pid);
  }
  // A file left behind by a process that ended names a process that holds nothing.
  EXPECT_EQ(InstanceLock::ProvenHolder(kInstanceLockFile), 0);
  {
    // The lock is held, but the file names some other live process: nobody is proven, so
    // neither process is signalled.
    LockHolderChild other("other.lock", 0, false);
    ASSERT_GT(other.pid, 0);
    LockHolderChild child(kInstanceLockFile, other.pid, false);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(InstanceLock::ProvenHolder(kInstanceLockFile), 0);
    InstanceLock lock;
    EXPECT_FALSE(lock.EndHolderAndAcquire(kInstanceLockFile, 50));
    EXPECT_TRUE(HeldBySomeone(kInstanceLockFile));
    EXPECT_EQ(waitpid(other.pid, nullptr, WNOHANG), 0);  // still alive
    EXPECT_EQ(waitpid(child.pid, nullptr, WNOHANG), 0);
  }
  folder.WriteFile("garbage.lock", "not a number\n");
  EXPECT_EQ(InstanceLock::ProvenHolder("garbage.lock"), 0);
  EXPECT_EQ(InstanceLock::ProvenHolder("missing.lock"), 0);
}

TEST(InstanceLock, EndsTheProvenHolderAndTakesItsLock) {
  ScopedGameFolder folder;
  LockHolderChild child(kInstanceLockFile, 0, false);
  ASSERT_GT(child.pid, 0);
  InstanceLock lock;
  ASSERT_FALSE(lock.TryAcquire(kInstanceLockFile));
  ASSERT_TRUE(lock.EndHolderAndAcquire(kInstanceLockFile, 5000));
  int status = child.Reap();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(folder.ReadFile(kInstanceLockFile), std::to_string(getpid()) + "\n");
}

TEST(InstanceLock, GivesUpWhenTheHolderDoesNotEnd) {
  ScopedGameFolder folder;
  LockHolderChild child(kInstanceLockFile, 0, true);
  ASSERT_GT(child.pid, 0);
  InstanceLock lock;
  EXPECT_FALSE(lock.EndHolderAndAcquire(kInstanceLockFile, 100));
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(InstanceLock::ProvenHolder(kInstanceLockFile), child.pid);
}

// A link at the lock's name never lets the lock write outside the game folder: the link is
// replaced by a lock file of our own and what it pointed to is left alone.
TEST(InstanceLock, ALinkAtTheLocksNameIsReplacedNotWrittenThrough) {
  ScopedGameFolder outside;
  outside.WriteFile("precious.txt", "keep me");
  const std::string target = outside.Path() + "/precious.txt";
  ScopedGameFolder folder;
  ASSERT_EQ(symlink(target.c_str(), kInstanceLockFile), 0);
  InstanceLock lock;
  ASSERT_TRUE(lock.TryAcquire(kInstanceLockFile));
  EXPECT_EQ(outside.ReadFile("precious.txt"), "keep me");
  struct stat st {};
  ASSERT_EQ(lstat(kInstanceLockFile, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(folder.ReadFile(kInstanceLockFile), std::to_string(getpid()) + "\n");
}

// Only another holder is "already running"; any other failure gives its reason.
TEST(InstanceLock, ALockThatCannotBeMadeGivesItsReasonAndAHeldOneGivesNone) {
  ScopedGameFolder folder;
  struct Case {
    const char* what;
    std::string path;
    std::function<void()> make;
    std::string reason;  // empty: held by another process
  };
  std::unique_ptr<LockHolderChild> holder;
  const Case cases[] = {
      {"folder missing", "gone/velmaroth.lock", [] {}, "No such file or directory"},
      {"a pipe under the name", "pipe.lock", [] { ASSERT_EQ(mkfifo("pipe.lock", 0644), 0); }, "a pipe, not a file"},
      {"a folder under the name", "dir.lock", [] { ASSERT_EQ(mkdir("dir.lock", 0755), 0); }, "a folder, not a file"},
      {"held by another player", "held.lock",
       [&] { holder = std::make_unique<LockHolderChild>("held.lock", 0, false); }, ""},
  };
  for (const Case& c : cases) {
    c.make();
    InstanceLock lock;
    EXPECT_FALSE(lock.TryAcquire(c.path)) << c.what;
    EXPECT_EQ(lock.FailureReason(), c.reason) << c.what;
  }
  holder.reset();
  const int readOnly = RunWithPrivateMount(folder.Path() + "/ro", "ro", [&] {
    InstanceLock lock;
    const bool taken = lock.TryAcquire(folder.Path() + "/ro/velmaroth.lock");
    return !taken && lock.FailureReason() == "Read-only file system" ? 0 : 1;
  });
  if (readOnly != kNoPrivateMount) {
    EXPECT_EQ(readOnly, 0) << "read-only folder";
  }
}

}  // namespace
