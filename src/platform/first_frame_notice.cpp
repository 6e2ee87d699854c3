/*
 * Writes one line to an inherited file descriptor on the first call, then closes it.
 */
#include "platform/first_frame_notice.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

void NoteFramePresented() {
  static std::atomic<bool> done{false};
  // The cheap load serves later frames; the exchange lets exactly one thread through.
  if (done.load(std::memory_order_relaxed) || done.exchange(true)) return;
  const char* value = std::getenv("VELMAROTH_FIRST_FRAME_FD");
  if (!value || !*value) return;
  char* end = nullptr;
  long fd = std::strtol(value, &end, 10);
  // Trailing text after the number also disables the notice.
  if (*end != '\0' || fd < 3 || fd > 1 << 20) return;  // never the standard streams
  static const char kLine[] = "first frame\n";
  ssize_t written;
  do {
    written = ::write(static_cast<int>(fd), kLine, sizeof kLine - 1);
  } while (written < 0 && errno == EINTR);
  ::close(static_cast<int>(fd));
}
