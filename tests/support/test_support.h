// Shared helpers for the tests of every subsystem.
#pragma once
#include <string>
#include <vector>

#include "platform/win_types.h"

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
class CloseRequestProbe {
 public:
  CloseRequestProbe();
  ~CloseRequestProbe();
  // Takes the posted messages out of the test thread's queue; returns how many were WM_CLOSE.
  int TakeCloseRequests();
  HWND Window() const { return window_; }

 private:
  HWND window_ = nullptr;
  HWND previous_ = nullptr;
};

// Bytes written little-endian, for building file fixtures byte by byte.
std::string Le32(std::int32_t v);
std::string Le16(std::int16_t v);
