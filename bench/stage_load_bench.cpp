// Loading and normalising a large stage: 500 x 100 tiles filled with placed blocks, 300 placed
// characters with flows, as the loader thread reads it. The peer is reading the same file into
// memory with stdio, in the same run. The file is written by a child process, so the peak
// memory of this process is what the load itself needs on top of the program.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/stage_data.h"

namespace {

// Fills each of the 500 * 100 tiles with one block, 50000 in all, and saves under a relative name,
// so the caller must already be in the target folder.
void WriteBigStage(const char* name) {
  WriteVersion = 693;
  StageData s;
  s.width = 500;
  s.height = 100;
  s.paletteBlocks.resize(40);
  s.paletteCharacters.resize(20);
  for (int i = 1; i < 40; ++i) s.paletteBlocks[static_cast<size_t>(i)].graphicNumber = static_cast<int16_t>(i);
  s.placedBlocks.reserve(50000);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 500; ++x) {
      BlockDefinition b;
      b.tileX = static_cast<int16_t>(x);
      b.tileY = static_cast<int16_t>(y);
      b.graphicNumber = static_cast<int16_t>(1 + (x + y) % 30);
      b.paletteKind = 2;
      // Gives 1 to 39 and starts again at x = 39. Entry 0 is never referred to, which matches the
      // palette loop above leaving it at its defaults.
      b.paletteIndex = static_cast<int16_t>(1 + x % 39);
      s.placedBlocks.push_back(b);
    }
  for (int i = 0; i < 300; ++i) {
    CharacterDefinition c;
    c.tileX = static_cast<int16_t>(i);
    c.graphicNumber = 1;
    c.operatedBy = i == 0 ? 0 : 1;
    c.flows.resize(4);
    for (FlowRecord& f : c.flows) f.commands.resize(6);
    s.placedCharacters.push_back(c);
  }
  s.SaveFile(name);
}

// Linux reports ru_maxrss in kilobytes. It is the highest value of the process's whole life and
// does not fall when memory is freed.
double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Reads what is resident now, which can fall again, unlike the peak. std::stod skips the blanks
// after the label and stops at the unit; without a VmRSS line the result is 0.
double CurrentRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

class BigStage {
 public:
  BigStage() {
    dir_ = std::filesystem::temp_directory_path() / ("velmaroth_stage_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    pid_t child = ::fork();
    if (child == 0) {
      WriteBigStage("big.stg4_000");
      // Ends the child without running static destructors or flushing stdio buffers inherited from
      // the parent, both of which belong to the parent alone.
      std::_Exit(0);
    }
    int status = 0;
    // The file's size is taken below, so the child must have finished writing by then.
    if (child > 0) ::waitpid(child, &status, 0);
    // Set again here because the child's assignment changed only its own copy of the variable.
    WriteVersion = 693;
    std::error_code ec;
    bytes_ = std::filesystem::file_size("big.stg4_000", ec);
  }
  ~BigStage() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  uintmax_t Bytes() const { return bytes_; }

 private:
  std::filesystem::path dir_, previous_;
  uintmax_t bytes_ = 0;
};

// The first call writes the file and changes the working directory, so it has to come before
// anything that opens the stage by its relative name. The benchmark makes that call ahead of its
// loop, which keeps the writing out of both timings.
BigStage& Stage() {
  static BigStage stage;
  return stage;
}

// The peer: the file's bytes read into memory, nothing made of them.
double ReadFileSeconds() {
  auto start = std::chrono::steady_clock::now();
  std::vector<unsigned char> bytes;
  if (FILE* fp = std::fopen("big.stg4_000", "rb")) {
    bytes.resize(Stage().Bytes());
    size_t got = std::fread(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
    benchmark::DoNotOptimize(got);
  }
  benchmark::DoNotOptimize(bytes.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadLargeStage(benchmark::State& state) {
  BigStage& stage = Stage();
  if (stage.Bytes() == 0) {
    state.SkipWithError("the stage file was not written");
    return;
  }
  CurrentStage.SetDefaults();
  // Taken before the first load, as the base that is subtracted from the peak afterwards.
  const double rssBefore = CurrentRssMb();
  double loadSeconds = 0, peerSeconds = 0;
  for (auto _ : state) {
    // Stands before the clock is read, so the reset is not counted as loading time.
    CurrentStage.SetDefaults();
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(CurrentStage.LoadFile("big.stg4_000"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The benchmark is registered with UseManualTime, so this value is the time reported and the
    // peer's read below stays out of it.
    state.SetIterationTime(seconds);
    loadSeconds += seconds;
    peerSeconds += ReadFileSeconds();
  }
  const double fileMb = static_cast<double>(stage.Bytes()) / 1048576.0;
  state.counters["file_MB"] = fileMb;
  state.counters["peak_RSS_MB"] = PeakRssMb();
  // Growth of the peak in multiples of the file's size: 40 MB before, a peak of 70 MB and a 10 MB
  // file would give 3.
  state.counters["load_peak_over_file"] = (PeakRssMb() - rssBefore) / fileMb;
  state.counters["ratio_to_file_read"] = peerSeconds > 0 ? loadSeconds / peerSeconds : 0;
  state.counters["placed_blocks"] = static_cast<double>(CurrentStage.placedBlocks.size());
}
BENCHMARK(BM_LoadLargeStage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
