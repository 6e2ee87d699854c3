#include "runtime/checked_access.h"

#include <string>

#include "runtime/window_requests.h"
#include "platform/messages.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"

void ReportBadIndex(char kind, std::int32_t index, std::size_t count, std::size_t elementSize) {
  std::string message;
  FormatString(message, kind == 'L' ? "err L[%d] ( %d , %d )" : "err V[%d] ( %d , %d )", index,
               static_cast<int>(count), static_cast<int>(elementSize));
  TraceLine(message.c_str());
  WriteReport("%s", message.c_str());
  RequestClose();
}
