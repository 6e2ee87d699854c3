// The single-instance guard: a lock file in the game folder held with flock for the whole run,
// holding the holder's process id. Only a process that provably holds the lock (the kernel's
// lock table names it and the file holds its id) is ever signalled.
#pragma once
#include <sys/types.h>

#include <string>

#include "platform/win_types.h"

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock without waiting; true when this object now holds it (and wrote our id).
  bool TryAcquire(const std::string& path);
  bool Held() const { return m_fd >= 0; }
  // Why the last TryAcquire failed when another process holding the lock was not the reason
  // (a read-only folder, a full disk, ...); empty when it was held elsewhere or taken.
  const std::string& FailureReason() const { return m_failure; }
  // The process that holds the lock on the file, proven by the kernel's lock table and the id
  // written in the file; 0 when nobody provably holds it.
  static pid_t ProvenHolder(const std::string& path);
  // Asks the proven holder to close (SIGTERM, which closes it in order) and waits up to
  // timeoutMs for the lock; false when there is no proven holder or the lock stays taken.
  bool EndHolderAndAcquire(const std::string& path, DWORD timeoutMs);
  void Release();

 private:
  int m_fd = -1;
  std::string m_failure;
};

// The lock file of the running game, in the working directory (the game folder).
extern const char* const kInstanceLockFile;
