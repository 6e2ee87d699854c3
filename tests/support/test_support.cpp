#include "support/test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/window_requests.h"
#include "platform/messages.h"
#include "runtime/report_log.h"

namespace fs = std::filesystem;

namespace {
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
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

void ScopedGameFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScopedGameFolder::ReadFile(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ReportLogCapture::ReportLogCapture() {
  previousPath_ = ReportLogPath();
  dir_ = MakeTempDir("log");
  OpenReportLog((dir_ + "/Report_Game.txt").c_str());
}

ReportLogCapture::~ReportLogCapture() {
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

CloseRequestProbe::CloseRequestProbe() {
  EnsureMessageQueue();
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  window_ = CreateWindowHandle(&ProbeProc);
  previous_ = MainWindowHandle;
  MainWindowHandle = window_;
}

CloseRequestProbe::~CloseRequestProbe() {
  MainWindowHandle = previous_;
  DestroyWindowHandle(window_);
}

int CloseRequestProbe::TakeCloseRequests() {
  int n = 0;
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message == WM_CLOSE && m.hwnd == window_) ++n;
  return n;
}

std::string Le32(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

std::string Le16(std::int16_t v) {
  std::string s(2, '\0');
  for (int i = 0; i < 2; ++i) s[i] = static_cast<char>((static_cast<std::uint16_t>(v) >> (8 * i)) & 0xFF);
  return s;
}
