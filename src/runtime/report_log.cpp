/*
 * Writes Shift-JIS text to a report log and a trace log, converted to UTF-8, and shows message
 * boxes. Report lines pass through AppendTo, which hands them to the observer and writes them only
 * once OpenReportLog has set a path; trace lines pass through AppendTrace while tracing is
 * enabled. Both hold g_logLock while they write. Static initialisers connect the platform and path
 * layers to the report log before main runs. The system report collects its values from /proc,
 * uname and statvfs and uses the same report route.
 */
#include "runtime/report_log.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include "runtime/window_requests.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/path_layer.h"
#include "platform/platform_log.h"

namespace {

constexpr size_t kLineBuffer = 1024;

std::mutex g_logLock;  // one writer at a time, so concurrent lines never mix
std::string g_reportPath;
std::string g_tracePath;
std::atomic<int> g_traceEnabled{0};
// False until a line has reached the current trace file; that first write creates or empties it.
bool g_traceStarted = false;
std::atomic<FullScreenBoxFn> g_fullScreenBox{nullptr};
std::atomic<ReportLineObserver> g_lineObserver{nullptr};

// Every line meant for the report log, written or not (no log open, a write failure).
void ObserveLines(const std::string& sjisText) {
  // Loaded once, so that a concurrent reset to null cannot fall between the test and the call. The
  // observer runs under g_logLock, so it must not write report or trace lines itself.
  ReportLineObserver observer = g_lineObserver.load();
  if (!observer) return;
  size_t start = 0;
  // "a\nb\n" yields "a" and "b"; the final line feed adds no empty line.
  while (start < sjisText.size()) {
    size_t end = sjisText.find('\n', start);
    if (end == std::string::npos) end = sjisText.size();
    observer(sjisText.substr(start, end - start));
    start = end + 1;
  }
}

// Longer texts are cut to 1023 bytes, and the result is always terminated.
std::string FormatLine(const char* format, va_list args) {
  char buf[kLineBuffer];
  std::vsnprintf(buf, sizeof buf, format, args);
  return buf;
}

// The platform layer's notes (a dialog or box not shown) become report lines.
void WritePlatformLine(const char* line) { WriteReport("%s", line); }
// The constant exists for its initialiser, which installs the writer as a side effect.
const bool kPlatformLogInPlace = (SetPlatformLogWriter(WritePlatformLine), true);

// Appends to a log of the game folder. It opens the existing file only (a deleted log stays
// deleted) and never writes through a link at the log's name.
bool AppendToFile(const std::string& path, const std::string& utf8, bool create) {
  int fd = OpenRunTimeFile(path, O_WRONLY | O_APPEND | (create ? O_CREAT | O_TRUNC : 0));
  if (fd < 0) return false;
  const char* p = utf8.data();
  size_t left = utf8.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    // An interrupted write is repeated and a short one continues with the rest. A result of 0 ends
    // the loop, which would otherwise spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
  return left == 0;
}

// The observer sees the text before the path is tested, so lines count even with no log open. The
// result is 1 only when the whole text was written.
int AppendTo(const std::string& path, const std::string& sjisText) {
  std::lock_guard<std::mutex> lock(g_logLock);
  ObserveLines(sjisText);
  if (path.empty()) return 0;
  return AppendToFile(path, Cp932ToUtf8(sjisText), false) ? 1 : 0;
}

void AppendTrace(const std::string& sjisText) {
  std::lock_guard<std::mutex> lock(g_logLock);
  if (g_tracePath.empty()) return;
  // The flag is set only on success, so after a failed first write the next line tries to create
  // the file again.
  if (AppendToFile(g_tracePath, Cp932ToUtf8(sjisText) + "\n", !g_traceStarted)) g_traceStarted = true;
}

// A file the path layer would not read (a folder, a pipe, a device, too large, a name that leaves
// the game folder): one line naming it; its reader goes on as without the file.
void ReportRefusedFile(const std::string& sjisPath, const char* reason) {
  WriteReport("%s を開きません（%s）", sjisPath.c_str(), reason);
}

// Defined after the lock and the path strings, which are therefore constructed before a refusal
// can be reported through them.
struct RefusalReporterInstaller {
  RefusalReporterInstaller() { SetFileRefusalReporter(&ReportRefusedFile); }
} const g_refusalReporterInstaller;

}  // namespace

int OpenReportLog(const char* path) {
  std::lock_guard<std::mutex> lock(g_logLock);
  // The empty write creates or empties the file and proves that it can be opened. On failure the
  // earlier path stays in use.
  if (!path || !AppendToFile(path, std::string(), true)) return 0;
  g_reportPath = path;
  return 1;
}

const std::string& ReportLogPath() { return g_reportPath; }

void SetReportLineObserver(ReportLineObserver observer) { g_lineObserver.store(observer); }

int AppendReportRaw(const char* text) { return AppendTo(g_reportPath, text ? text : ""); }

int WriteReport(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Report lines are not cut to the box buffer; they use the larger string buffer.
  char buf[5120];
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // The line feed is added after formatting, so a text cut to the buffer still ends its line.
  return AppendTo(g_reportPath, std::string(buf) + "\n");
}

namespace {
// One line to the report log and, when it was written, to the trace log.
int ReportAndTrace(const std::string& line) {
  if (!AppendTo(g_reportPath, line + "\n")) return 0;
  TraceLine(line.c_str());
  return 1;
}
}  // namespace

int WriteReportAndTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = FormatLine(format, args);
  va_end(args);
  return ReportAndTrace(line);
}

// The box depends on the log: when the report line could not be written, no box appears and the
// result is 0.
int ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = FormatLine(format, args);
  va_end(args);
  if (!ReportAndTrace(line)) return 0;
  ShowErrorBox(line.c_str());
  return 1;
}

// The next trace line starts the file afresh, even when the same path is set again. A null path
// drops trace lines although tracing may be enabled.
void SetTraceLog(int enable, const char* path) {
  std::lock_guard<std::mutex> lock(g_logLock);
  g_tracePath = path ? path : "";
  g_traceStarted = false;
  g_traceEnabled.store(enable);
}

int TraceEnabled() { return g_traceEnabled.load(); }

void TraceLine(const char* text) {
  if (!g_traceEnabled.load()) return;
  AppendTrace(text ? text : "");
}

void TraceText(const char* text) { TraceLine(text); }

void TraceF(const char* format, ...) {
  // Tested before formatting, so disabled tracing costs only this check.
  if (!g_traceEnabled.load()) return;
  va_list args;
  va_start(args, format);
  std::string line = FormatLine(format, args);
  va_end(args);
  AppendTrace(line);
}

void TraceAndClose(HWND window, const char* format, ...) {
  if (g_traceEnabled.load()) {
    va_list args;
    va_start(args, format);
    std::string line = FormatLine(format, args);
    va_end(args);
    AppendTrace(line);
  }
  // The close is posted whether or not tracing is on, and the call returns without waiting for the
  // window to handle it.
  PostMessage(window, WM_CLOSE, 0, 0);
}

void SetFullScreenMessageBox(FullScreenBoxFn fn) { g_fullScreenBox.store(fn); }

int ShowMessageBox(const char* text, const char* caption, UINT type) {
  // Loaded once, so the pointer tested is the pointer called even if the graphics layer changes it
  // meanwhile.
  if (FullScreenBoxFn fn = g_fullScreenBox.load()) return fn(text, caption, type);
  return PlatformMessageBox(text, caption, type);
}

int ShowErrorBox(const char* text) { return ShowMessageBox(text, "エラー", MB_OK); }

int ShowErrorBoxF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = FormatLine(format, args);
  va_end(args);
  return ShowErrorBox(line.c_str());
}

int ShowDebugErrorBoxF(const char* format, ...) {
  // These boxes are tied to the trace switch; 0 tells that none was shown.
  if (!g_traceEnabled.load()) return 0;
  va_list args;
  va_start(args, format);
  std::string line = FormatLine(format, args);
  va_end(args);
  return ShowErrorBox(line.c_str());
}

void ReportStartFailure(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = FormatLine(format, args);
  va_end(args);
  std::string utf8 = Cp932ToUtf8(line);
  // Written before the box, so the message is already out while the box waits for an answer.
  std::fprintf(stderr, "velmaroth: %s\n", utf8.c_str());
  ShowMessageBox(line.c_str(), "エラー", MB_OK | MB_ICONERROR);
}

void ReportOutOfMemory() {
  ShowErrorBox("メモリが不足しています！");
  RequestClose();
}

// --- system report -------------------------------------------------------------

namespace {

// Returns the value of the first line whose name equals the key, or an empty string when the file
// or key is absent.
std::string ProcField(const char* file, const char* key) {
  std::ifstream in(file);
  std::string line;
  size_t klen = std::strlen(key);
  while (std::getline(in, line)) {
    if (line.compare(0, klen, key) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    // The prefix test alone would accept longer names: the key "model" also matches the start of
    // "model name".
    if (name != key) continue;
    std::string v = line.substr(colon + 1);
    size_t b = v.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : v.substr(b);
  }
  return {};
}

double MeminfoMB(const char* key) {
  std::string v = ProcField("/proc/meminfo", key);
  // strtod stops at the unit: "16384000 kB" becomes 16000 MB. A missing key gives 0.
  return v.empty() ? 0.0 : std::strtod(v.c_str(), nullptr) / 1024.0;  // values are in kB
}

}  // namespace

std::string GetOsName() {
  struct utsname u;
  if (::uname(&u) != 0) return " PID 0 Build 0";
  // Kernel name and machine, release as the service text, then the version numbers.
  int major = 0, minor = 0, build = 0;
  // Parsing stops at the first part that does not fit, and the zeros remain: "5.15.90-x" gives
  // build 90, "6.1-x" gives build 0.
  std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
  char buf[kLineBuffer];
  std::snprintf(buf, sizeof buf, "%s %s %s PID %d Build %d", u.sysname, u.machine, u.release, 2, build);
  return buf;
}

bool IsOsVersionAtLeast(int major, int minor) {
  // A current Linux desktop composites like the newest systems the program knows: count it as 6.1.
  const int ownMajor = 6, ownMinor = 1;
  // True for 6.1, 6.0 and 5.9; false for 6.2 and 10.0.
  return ownMajor > major || (ownMajor == major && ownMinor >= minor);
}

// cpuinfo repeats its fields for each processor, and the first one speaks for all. The clock is
// cut to whole MHz, 2394.9 to 2394.
std::string GetCpuName() {
  std::string vendor = ProcField("/proc/cpuinfo", "vendor_id");
  std::string brand = ProcField("/proc/cpuinfo", "model name");
  std::string mhz = ProcField("/proc/cpuinfo", "cpu MHz");
  char buf[kLineBuffer];
  std::snprintf(buf, sizeof buf, "%s %s %d", vendor.c_str(), brand.c_str(),
                mhz.empty() ? 0 : static_cast<int>(std::strtod(mhz.c_str(), nullptr)));
  return buf;
}

void WriteSystemReport() {
  char buf[kLineBuffer];
  std::snprintf(buf, sizeof buf, "OS : %s\n", GetOsName().c_str());
  AppendReportRaw(buf);
  std::snprintf(buf, sizeof buf, "CPU : %s\n", GetCpuName().c_str());
  AppendReportRaw(buf);
  double memTotal = MeminfoMB("MemTotal"), memFree = MeminfoMB("MemAvailable");
  double commit = MeminfoMB("CommitLimit"), committed = MeminfoMB("Committed_AS");
  std::snprintf(buf, sizeof buf, "Mem Total : %.3fMB\n", memTotal);
  AppendReportRaw(buf);
  std::snprintf(buf, sizeof buf, "Mem Free : %3.fMB\n", memFree);
  AppendReportRaw(buf);
  std::snprintf(buf, sizeof buf, "Vir Total : %.3fMB\n", commit);
  AppendReportRaw(buf);
  // Linux can commit more than CommitLimit when overcommitting, so the difference is held at 0.
  std::snprintf(buf, sizeof buf, "Vir Free : %3.fMB\n", commit > committed ? commit - committed : 0.0);
  AppendReportRaw(buf);
  double diskFree = 0;
  struct statvfs vfs;
  if (::statvfs(".", &vfs) == 0) {
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. The product is
    // taken in double to avoid integer overflow.
    double bytes = static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
    // Capped at 2^31 - 1 bytes, so the line shows at most 2048 MB.
    diskFree = bytes > 2147483647.0 ? 2147483647.0 : bytes;
  }
  std::snprintf(buf, sizeof buf, "HD Free : %3.fMB\n", diskFree / 1048576.0);
  AppendReportRaw(buf);
}
