/*
 * Watches each test for undeclared report lines and close requests, and supplies temporary
 * folders, log capture and private mounts. Two observers feed one shared, locked record; the
 * test's declarations go into the same record, and a gtest listener compares the two when the test
 * ends. The folder and log helpers change state of the whole process, the working directory and
 * the log path, in their constructors and put it back in their destructors, so they should be
 * destroyed in reverse order of creation.
 */
#include "runtime/checked_access.h"
#include "support/test_support.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "platform/messages.h"
#include "runtime/report_log.h"
#include "runtime/window_requests.h"
#include "support/main_thread_stand_in.h"

namespace fs = std::filesystem;

// --- the watch over every test -----------------------------------------------------------

namespace {

// Lines a normal start, frame and close write; anything else is a fault report.
const char* const kNormalLinePrefixes[] = {
    "App : ", "OS : ", "CPU : ", "Mem Total : ", "Mem Free : ", "Vir Total : ", "Vir Free : ", "HD Free : ",
    "Mode : ", "Bpp : ", "RR : ", "Device HAL-HARD", "X8R8G8B8", "A1R5G5B5", "R5G6B5", "Font10 : ", "Font16 : ",
    "GTK: no display, dialogs take their defaults",
    // The display report.
    "VRAM Total : ", "VRAM Free : ", "OpenGL ", "TextureMem : ", "---デバイス", "Destination : ", "VRAM : ", "Driver : ",
    "DDI : ", "TextureMaxSize : ", "TextureMaxBlend : ", "DirectDraw : ", "Direct3D : ",
};

// The text is matched as a substring of a line. A declaration that is not required only excuses
// lines, while a required one also fails the test when nothing matches it.
struct Declared {
  std::string text;
  bool required = false;
};

// The lock guards every other field, because report lines can come from threads other than the
// test's. Lines holds only those that are not normal, and closes only those no probe has taken.
struct Watch {
  std::mutex lock;
  bool active = false;
  std::vector<std::string> lines;
  int closes = 0;
  bool closeTaken = false;  // a probe took some: an expected close request came
  std::vector<Declared> declaredLines;
  bool anyLine = false;
  bool closesAllowed = false;
  bool closeRequired = false;
};

Watch& TheWatch() {
  static Watch* w = new Watch;  // outlives every thread that may still write at exit
  return *w;
}

// rfind with position 0 matches only at the start of the line, so a normal prefix in the middle of
// a fault line does not hide it.
bool IsNormalLine(const std::string& line) {
  if (line.empty()) return true;
  for (const char* p : kNormalLinePrefixes)
    if (line.rfind(p, 0) == 0) return true;
  return false;
}

void OnReportLine(const std::string& line) {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> lock(w.lock);
  if (w.active && !IsNormalLine(line)) w.lines.push_back(line);
}

void OnCloseRequest(HWND) {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> lock(w.lock);
  if (w.active) ++w.closes;
}

// What says which display and sound a test runs on: a test that points them elsewhere (a real
// X server for its dialogs) leaves the next test of the same program where it found it.
constexpr const char* kDisplayVariables[] = {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "DISPLAY", "WAYLAND_DISPLAY",
                                             "GSETTINGS_BACKEND"};

class FaultWatch : public ::testing::EmptyTestEventListener {
  struct Variable {
    bool set = false;
    std::string value;
  };
  Variable saved_[std::size(kDisplayVariables)];

  // Runs before the fixture is constructed, so clearing the record here keeps the declarations
  // made in SetUp.
  void OnTestStart(const ::testing::TestInfo&) override {
    for (size_t i = 0; i < std::size(kDisplayVariables); ++i) {
      const char* v = std::getenv(kDisplayVariables[i]);
      // Unset and empty are kept apart, because putting back an empty value is not the same as
      // unsetting the variable.
      saved_[i] = Variable{v != nullptr, v ? v : ""};
    }
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> lock(w.lock);
    w.lines.clear();
    w.declaredLines.clear();
    w.closes = 0;
    w.anyLine = w.closesAllowed = w.closeRequired = w.closeTaken = false;
    w.active = true;
    ForgetReportedBadIndexes();
  }

  // Runs before the result printer's own OnTestEnd, so a failure here is the test's.
  void OnTestEnd(const ::testing::TestInfo&) override {
    Watch& w = TheWatch();
    std::unique_lock<std::mutex> lock(w.lock);
    // Whatever arrives from here on belongs to no test and is dropped.
    w.active = false;
    std::vector<std::string> unexpected;
    std::vector<bool> met(w.declaredLines.size(), false);
    for (const std::string& line : w.lines) {
      bool declared = w.anyLine;
      // The loop does not stop at the first match: a line holding both "a" and "b" meets the
      // declarations of both texts.
      for (size_t i = 0; i < w.declaredLines.size(); ++i)
        if (line.find(w.declaredLines[i].text) != std::string::npos) declared = met[i] = true;
      if (!declared) unexpected.push_back(line);
    }
    std::string faults;
    for (const std::string& line : unexpected) faults += "  report line not declared: " + Cp932ToUtf8(line) + "\n";
    for (size_t i = 0; i < w.declaredLines.size(); ++i)
      if (w.declaredLines[i].required && !met[i])
        faults += "  expected report line never came: " + Cp932ToUtf8(w.declaredLines[i].text) + "\n";
    if (w.closes && !w.closesAllowed)
      faults += "  " + std::to_string(w.closes) + " close request(s) not declared (ExpectCloseRequest)\n";
    // Requests a probe took have already left closes, so closeTaken stands for them here.
    if (w.closeRequired && !w.closes && !w.closeTaken) faults += "  expected close request never came\n";
    // Released before the failure is reported, so no gtest listener runs while the lock is held.
    lock.unlock();
    if (!faults.empty()) ADD_FAILURE() << "The test left faults it did not declare:\n" << faults;
    for (size_t i = 0; i < std::size(kDisplayVariables); ++i) {
      if (saved_[i].set)
        setenv(kDisplayVariables[i], saved_[i].value.c_str(), 1);
      else
        unsetenv(kDisplayVariables[i]);
    }
  }
};

void Declare(const std::string& text, bool required) {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> lock(w.lock);
  w.declaredLines.push_back({text, required});
}

}  // namespace

// The listener is handed over to gtest, which deletes it. A second call would append another one
// and report each fault twice.
void InstallFaultWatch() {
  SetReportLineObserver(&OnReportLine);
  SetCloseRequestObserver(&OnCloseRequest);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FaultWatch);
}

void ExpectReportLine(const std::string& sjisText) { Declare(sjisText, true); }
void AllowReportLine(const std::string& sjisText) { Declare(sjisText, false); }

void AllowReportLines() {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> lock(w.lock);
  w.anyLine = true;
}

void ExpectCloseRequest() {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> lock(w.lock);
  // Allowed keeps a request that comes from failing the test; required fails the test when none
  // comes.
  w.closesAllowed = w.closeRequired = true;
}

void AllowCloseRequests() {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> lock(w.lock);
  w.closesAllowed = true;
}

std::vector<std::string> ObservedReportLines() {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> lock(w.lock);
  return w.lines;
}

int ObservedCloseRequests() {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> lock(w.lock);
  return w.closes;
}

namespace {
// mkdtemp replaces the X characters in place, so it needs a writable string. The result is empty
// when no folder could be made.
std::string MakeTempDir(const char* tag) {
  std::string templ = (fs::temp_directory_path() / (std::string("velmaroth-") + tag + "-XXXXXX")).string();
  char* made = ::mkdtemp(templ.data());
  return made ? std::string(made) : std::string();
}
LRESULT ProbeProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
}  // namespace

ScopedGameFolder::ScopedGameFolder() {
  previous_ = fs::current_path().string();
  path_ = MakeTempDir("game");
  fs::current_path(path_);
}

ScopedGameFolder::~ScopedGameFolder() {
  std::error_code ec;
  // Leaves the folder before deleting it. The error_code overloads keep a failure from throwing
  // out of the destructor.
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

void ScopedGameFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ScopedGameFolder::ReadFile(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ReportLogCapture::ReportLogCapture() {
  // The old path has to be read before the log is pointed elsewhere, or there would be nothing to
  // go back to.
  previousPath_ = ReportLogPath();
  dir_ = MakeTempDir("log");
  OpenReportLog((dir_ + "/Report_Game.txt").c_str());
}

ReportLogCapture::~ReportLogCapture() {
  // The log moves back before its temporary folder is deleted. An empty path means there was no
  // earlier log to return to.
  if (!previousPath_.empty()) OpenReportLog(previousPath_.c_str());
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string ReportLogCapture::Text() const {
  std::ifstream in(dir_ + "/Report_Game.txt", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> ReportLogCapture::Lines() const {
  std::vector<std::string> lines;
  std::string text = Text(), line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool ReportLogCapture::Contains(const std::string& utf8) const { return Text().find(utf8) != std::string::npos; }

CloseRequestProbe::CloseRequestProbe() : main_(std::make_unique<MainThreadStandIn>(&ProbeProc)) {}

CloseRequestProbe::~CloseRequestProbe() = default;

HWND CloseRequestProbe::Window() const { return main_->Window(); }

int CloseRequestProbe::TakeCloseRequests() {
  const int n = main_->TakeCloseRequests();
  // A test that takes its close requests checks them itself: they are no longer left over.
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> lock(w.lock);
  // With three requests seen and two taken, one stays and still fails an undeclaring test. The
  // floor of 0 covers requests taken that the watch did not count, such as those from before it
  // was active.
  w.closes = std::max(0, w.closes - n);
  if (n) w.closeTaken = true;
  return n;
}

namespace {
bool WriteProcFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  // The stream buffers the text, so a refusal by the kernel shows only at the flush.
  return static_cast<bool>(out.flush());
}

// A mount namespace of the calling process's own, as root or through a user namespace.
bool EnterPrivateMountNamespace() {
  if (::unshare(CLONE_NEWNS) == 0) return true;
  // Read before entering the user namespace: until a mapping is written, the ids inside it read as
  // the overflow id.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // An unprivileged process may write gid_map only after setgroups has been denied.
  WriteProcFile("/proc/self/setgroups", "deny");
  // Maps a single id: for user 1000 the line is "0 1000 1", which makes the process root inside
  // the namespace, as mounting requires.
  return WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}
}  // namespace

// Only the exit code comes back, so changes to memory and gtest failures inside body stay in the
// child. Its low eight bits count: 256 arrives as 0, and 77 would read as kNoPrivateMount.
int RunWithPrivateMount(const std::string& folder, const std::string& options, const std::function<int()>& body) {
  // Buffered output would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return kNoPrivateMount;
  if (pid == 0) {
    // _exit skips the exit handlers and static destructors inherited from the test program.
    if (!EnterPrivateMountNamespace()) ::_exit(kNoPrivateMount);
    // Makes all mounts private, so the tmpfs does not spread to the parent's namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kNoPrivateMount);
    std::error_code ec;
    fs::create_directories(folder, ec);
    unsigned long flags = 0;
    std::string data = options;
    // Read-only is a mount flag; other options, such as "size=64k", go to tmpfs as its data
    // string.
    if (options == "ro") {
      flags = MS_RDONLY;
      data.clear();
    }
    if (::mount("tmpfs", folder.c_str(), "tmpfs", flags, data.empty() ? nullptr : data.c_str()) != 0)
      ::_exit(kNoPrivateMount);
    ::_exit(body());
  }
  int status = 0;
  // A child ended by a signal, such as a crash in body, gives -1.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string Le32(std::int32_t v) {
  std::string s(4, '\0');
  // The unsigned cast makes the shift plain for negative values: -2 becomes FE FF FF FF.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

std::string Le16(std::int16_t v) {
  std::string s(2, '\0');
  // Two bytes, low one first: 0x0102 becomes 02 01.
  for (int i = 0; i < 2; ++i) s[i] = static_cast<char>((static_cast<std::uint16_t>(v) >> (8 * i)) & 0xFF);
  return s;
}
