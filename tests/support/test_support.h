// Shared helpers for the tests of every subsystem.
//
// Every test is watched: it fails when it leaves a close request (WM_CLOSE posted or sent) or a
// report-log line other than the program's normal start and close lines, unless it says so in
// one line, anywhere in the test or its fixture's SetUp:
//   ExpectReportLine("が壊れています");  // lines holding this text are expected; at least one must come
//   ExpectCloseRequest();                // close requests are expected; at least one must come
//   AllowReportLine("text");             // lines holding this text may come (table rows that differ)
//   AllowReportLines(); AllowCloseRequests();  // any (tests of the log or the close itself)
// Texts are compared as the program writes them (Shift-JIS: plain literals in the tests).
// Globals a test changes come back through SavedGlobals (globals.Set(MainWindowHandle, w);).
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win_types.h"

class MainThreadStandIn;  // support/main_thread_stand_in.h

// Called once by every test program before its tests run (headless_env.cpp).
void InstallFaultWatch();
void ExpectReportLine(const std::string& sjisText);
void AllowReportLine(const std::string& sjisText);
void AllowReportLines();
void ExpectCloseRequest();
void AllowCloseRequests();
// The lines and close requests seen so far in the running test.
std::vector<std::string> ObservedReportLines();
int ObservedCloseRequests();

// Puts back, in reverse order, every global it was given when it goes out of scope.
class SavedGlobals {
 public:
  SavedGlobals() = default;
  ~SavedGlobals() {
    for (auto it = restores_.rbegin(); it != restores_.rend(); ++it) (*it)();
  }
  SavedGlobals(const SavedGlobals&) = delete;
  SavedGlobals& operator=(const SavedGlobals&) = delete;
  template <class T>
  void Keep(T& global) {
    restores_.push_back([&global, saved = global] { global = saved; });
  }
  template <class T, class U>
  void Set(T& global, U&& value) {
    Keep(global);
    global = std::forward<U>(value);
  }
  template <class T>
  void Keep(std::atomic<T>& global) {
    restores_.push_back([&global, saved = global.load()] { global.store(saved); });
  }
  template <class T, class U>
  void Set(std::atomic<T>& global, U&& value) {
    Keep(global);
    global.store(std::forward<U>(value));
  }
  // Any other state with a way back (a hook, an environment variable).
  void Defer(std::function<void()> restore) { restores_.push_back(std::move(restore)); }

 private:
  std::vector<std::function<void()>> restores_;
};

// A fresh temporary folder made the working directory; the old one comes back after.
class ScopedGameFolder {
 public:
  ScopedGameFolder();
  ~ScopedGameFolder();
  ScopedGameFolder(const ScopedGameFolder&) = delete;
  ScopedGameFolder& operator=(const ScopedGameFolder&) = delete;
  const std::string& Path() const { return path_; }
  // Writes bytes to a file under the folder (UTF-8/host name, "/" separators), making folders.
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;

 private:
  std::string path_;
  std::string previous_;
};

// Points the report log at a fresh file in a temporary folder and reads it back.
class ReportLogCapture {
 public:
  ReportLogCapture();
  ~ReportLogCapture();
  std::string Text() const;                // the whole log, as written (UTF-8)
  std::vector<std::string> Lines() const;  // split at "\n", without the last empty piece
  bool Contains(const std::string& utf8) const;

 private:
  std::string dir_;
  std::string previousPath_;
};

// Installs a window on the test thread as MainWindowHandle and counts the WM_CLOSE posts.
// The close requests it takes count as checked by the test, not as left over.
class CloseRequestProbe {
 public:
  CloseRequestProbe();
  ~CloseRequestProbe();
  // Takes the posted messages out of the test thread's queue; returns how many were WM_CLOSE.
  int TakeCloseRequests();
  HWND Window() const;

 private:
  std::unique_ptr<MainThreadStandIn> main_;
};

// Runs body in a child process that sees a fresh tmpfs at folder, mounted with the given mount
// options ("size=64k" for a disk that fills up, "ro" for a read-only one); the child's exit code
// is body's result. kNoPrivateMount when this machine lets no test mount one (the caller skips).
constexpr int kNoPrivateMount = 77;
int RunWithPrivateMount(const std::string& folder, const std::string& options, const std::function<int()>& body);

// Bytes written little-endian, for building file fixtures byte by byte.
std::string Le32(std::int32_t v);
std::string Le16(std::int16_t v);
