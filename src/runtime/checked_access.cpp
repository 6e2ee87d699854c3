/*
 * Logs a bad index the first time its combination of kind, index, count and element size occurs,
 * with a set behind a mutex as the memory.
 */
#include "runtime/checked_access.h"

#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "runtime/report_log.h"
#include "runtime/text_helpers.h"

namespace {
using BadAccess = std::tuple<char, std::int32_t, std::size_t, std::size_t>;
std::mutex reportedLock;
std::set<BadAccess> reported;
// An index that changes every frame must not grow the set (and the log) without end.
constexpr std::size_t kMostReported = 1024;
}  // namespace

void ForgetReportedBadIndexes() {
  std::lock_guard<std::mutex> lock(reportedLock);
  reported.clear();
}

void ReportBadIndex(char kind, std::int32_t index, std::size_t count, std::size_t elementSize) {
  {
    // Held only for the set, so no thread waits while another writes the logs.
    std::lock_guard<std::mutex> lock(reportedLock);
    // Once the set is full, new combinations stay silent too, until ForgetReportedBadIndexes
    // empties it.
    if (reported.size() >= kMostReported || !reported.emplace(kind, index, count, elementSize).second) return;
  }
  std::string message;
  FormatString(message, kind == 'L' ? "err L[%d] ( %d , %d )" : "err V[%d] ( %d , %d )", index,
               static_cast<int>(count), static_cast<int>(elementSize));
  TraceLine(message.c_str());
  WriteReport("%s", message.c_str());
}
