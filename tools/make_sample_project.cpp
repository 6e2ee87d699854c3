// Writes the sample game project with the program's own record classes and writers.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "records/record_base.h"
#include "runtime/report_log.h"
#include "sample/sample_parts.h"

namespace {
struct Entry {
  int rank;
  const char* name;
  SamplePartWriter writer;
};
std::vector<Entry>& Parts() {
  static std::vector<Entry> parts;
  return parts;
}
}  // namespace

SamplePart::SamplePart(int rank, const char* name, SamplePartWriter writer) {
  Parts().push_back(Entry{rank, name, writer});
}

bool MakeSampleFolder(const std::string& relative) {
  std::string p = relative;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return !ec;
}

std::string SampleSystemSoundFile(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "wav\\system%02d.wav", i);
  return name;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_project GAME_FOLDER\n");
    return 2;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(argv[1], ec);
  fs::current_path(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "make_sample_project: cannot enter %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  // Rebuilt from scratch each time, so no stale file survives a change of the builder.
  fs::remove_all("default", ec);
  MakeSampleFolder("default");
  // Messages of the record writers go to a log beside the project, not to a user's log.
  OpenReportLog("sample_build_log.txt");
  WriteVersion = 693;
  StripCR = 1;
  auto parts = Parts();
  std::stable_sort(parts.begin(), parts.end(), [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
  for (const Entry& e : parts) {
    if (!e.writer()) {
      std::fprintf(stderr, "make_sample_project: the part \"%s\" failed (see %s/sample_build_log.txt)\n", e.name,
                   argv[1]);
      return 1;
    }
  }
  std::ofstream("default/.sample-built") << "ok\n";
  std::printf("sample project written: %zu parts\n", parts.size());
  return 0;
}
