// Loading and normalising a large stage: 500 x 100 tiles filled with placed blocks, 300 placed
// characters with flows, as the loader thread reads it. Prints the peak memory of the process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "records/stage_data.h"

namespace {

class BigStage {
 public:
  BigStage() {
    dir_ = std::filesystem::temp_directory_path() / ("velmaroth_stage_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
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
    s.SaveFile("big.stg4_000");
    bytes_ = std::filesystem::file_size("big.stg4_000");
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

void BM_LoadLargeStage(benchmark::State& state) {
  static BigStage stage;
  for (auto _ : state) {
    CurrentStage.SetDefaults();
    benchmark::DoNotOptimize(CurrentStage.LoadFile("big.stg4_000"));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["file_MB"] = static_cast<double>(stage.Bytes()) / 1048576.0;
  state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["placed_blocks"] = static_cast<double>(CurrentStage.placedBlocks.size());
}
BENCHMARK(BM_LoadLargeStage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
