/*
 * Formats notes of the platform layer and hands them to the writer that is installed at that
 * moment.
 */
#include "platform/platform_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
std::atomic<PlatformLogWriter> g_writer{nullptr};
}  // namespace

void SetPlatformLogWriter(PlatformLogWriter writer) { g_writer.store(writer); }

void PlatformLog(const char* format, ...) {
  PlatformLogWriter writer = g_writer.load();
  if (!writer) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  // Measuring uses up a va_list, so the first vsnprintf gets the copy.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
  va_end(args);
  writer(line.c_str());
}
