/*
 * Guards against a second running instance with an flock on a file that also carries the holder's
 * process id. The lock decides who runs; the id only helps to find the holder. To take over, the
 * id in the file must match the kernel's lock table before SIGTERM is sent, and the lock is then
 * tried again until the time is up.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/path_layer.h"

const char* const kInstanceLockFile = "velmaroth.lock";

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::TryAcquire(const std::string& path) {
  if (m_fd >= 0) return true;
  m_failure.clear();
  // Never through a link at the lock's name: a link is replaced by a lock file of our own.
  const char* refusal = nullptr;
  int fd = OpenRunTimeFile(path, O_RDWR | O_CREAT, &refusal);
  if (fd < 0) {
    m_failure = refusal ? refusal : std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means the lock is held elsewhere, which is told apart by leaving the reason
    // empty.
    if (errno != EWOULDBLOCK) m_failure = std::strerror(errno);
    ::close(fd);
    return false;
  }
  char text[32];
  int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
  // Written only once the lock is held, so a losing process can't erase the holder's id. Without
  // the truncation, "99" written over "12345" would leave stray digits behind.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text, n, 0) != n) {
    // A lock whose file cannot name us could never be proven; do not hold it half-made.
    m_failure = std::strerror(errno ? errno : EIO);
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void InstanceLock::Release() {
  if (m_fd < 0) return;
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
  // The file stays behind with the old id in it, so an id alone does not prove a holder.
  m_fd = -1;
}

namespace {

pid_t PidWrittenIn(const std::string& path) {
  std::ifstream in(path);
  long pid = 0;
  // kill treats 0 and negative ids as process groups, and 1 is the init process, so none of these
  // may come out as a holder.
  if (!(in >> pid) || pid <= 1) return 0;
  return static_cast<pid_t>(pid);
}

// The process that the kernel's table lists as holding an flock on this file.
pid_t FlockHolderOf(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 12345 fe:00:5308495 0 EOF"; blocked waiters show "->".
    std::istringstream fields(line);
    std::string number, kind, mode, access, pidText, device;
    if (!(fields >> number >> kind)) continue;
    if (kind == "->") continue;
    if (!(fields >> mode >> access >> pidText >> device)) continue;
    if (kind != "FLOCK") continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    // Device numbers are hexadecimal and the inode decimal: "fe:00:5308495" is major 254, minor 0,
    // inode 5308495.
    if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (major != ::major(st.st_dev) || minor != ::minor(st.st_dev) || inode != st.st_ino) continue;
    long pid = std::strtol(pidText.c_str(), nullptr, 10);
    if (pid > 1) return static_cast<pid_t>(pid);
  }
  return 0;
}

}  // namespace

pid_t InstanceLock::ProvenHolder(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  pid_t written = PidWrittenIn(path);
  // Our own id is turned down, so the process never signals itself.
  if (written == 0 || written == ::getpid()) return 0;
  pid_t holder = FlockHolderOf(st);
  return holder == written ? holder : 0;
}

bool InstanceLock::EndHolderAndAcquire(const std::string& path, DWORD timeoutMs) {
  if (TryAcquire(path)) return true;
  pid_t holder = ProvenHolder(path);
  if (holder == 0) return false;
  if (::kill(holder, SIGTERM) != 0) return false;
  DWORD start = timeGetTime();
  // Unsigned subtraction keeps the elapsed time right when the clock wraps: from 0xFFFFFFF0 to
  // 0x10 is 32 ms.
  while (timeGetTime() - start < timeoutMs) {
    if (TryAcquire(path)) return true;
    Sleep(10);
  }
  // A last try catches a lock freed during the final sleep, or a timeout of 0.
  return TryAcquire(path);
}
