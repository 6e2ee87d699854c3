// What each live character costs: the memory stage set-up adds per character, and the logic
// frame's CPU per character as their number grows (a footprint that outgrows the caches shows
// as a per-character cost that rises with the count). Each character has four flows of six
// commands and runs wherever the camera is. Figures only; nothing here fails on time.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "bench_stage.h"
#include "play/play_scene.h"
#include "records/stage_data.h"

namespace {

// The hero and `count` characters over the large stage's ground, several to a column when
// there are more characters than columns; they fall and stand on the ground.
void BuildStage(int count) {
  benchstage::BuildGroundStage(1, [](int, int) -> std::int16_t { return 1; });
  CurrentStage.placedCharacters.reserve(static_cast<std::size_t>(count) + 1);
  constexpr int kColumns = benchstage::kWidth - 40;
  for (int i = 0; i <= count; ++i) {
    CharacterDefinition c;
    const int n = i - 1;
    c.tileX = static_cast<int16_t>(i == 0 ? 10 : 20 + n % kColumns);
    c.tileY = static_cast<int16_t>(i == 0 ? benchstage::kGroundRow - 1 : benchstage::kGroundRow - 1 - n / kColumns % 20);
    c.carriedItemIndex = -1;
    c.graphicNumber = 1;
    c.operatedBy = i == 0 ? 0 : 1;
    c.collisionGroup = i == 0 ? 0 : 1;
    c.activityRange = 3;
    c.flows.resize(4);
    for (FlowRecord& f : c.flows) f.commands.resize(6);
    CurrentStage.placedCharacters.push_back(c);
  }
  benchstage::ReadyForPlay();
}

double ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double HeapBytesInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Stage set-up of 3000 characters: what the characters add to the resident memory and to the
// heap in use, per character, beyond the loaded stage. The scene is first set up with the hero
// alone, so the map and the rest of the stage are in place; freed memory is handed back before
// the measure, so the resident figure counts only what the characters' set-up makes.
void BM_StageSetUpMemoryPerCharacter(benchmark::State& state) {
  constexpr int kCharacters = 3000;
  BuildStage(kCharacters);
  double residentPerCharacter = 0, heapPerCharacter = 0;
  {
    PlayScene scene;
    CurrentPlayScene = &scene;
    std::vector<CharacterDefinition> placed = std::move(CurrentStage.placedCharacters);
    CurrentStage.placedCharacters.assign(placed.begin(), placed.begin() + 1);  // the hero
    scene.SetStage(0, 0);
    CurrentStage.placedCharacters = std::move(placed);
    malloc_trim(0);
    const double resident = ResidentBytes(), heap = HeapBytesInUse();
    scene.SetStage(0, 0);
    residentPerCharacter = (ResidentBytes() - resident) / kCharacters;
    heapPerCharacter = (HeapBytesInUse() - heap) / kCharacters;
    for (auto _ : state) scene.SetStage(0, 0);
    state.counters["characters"] = static_cast<double>(scene.CharaList.size());
    CurrentPlayScene = nullptr;
  }
  state.counters["resident_kb_per_character"] = residentPerCharacter / 1024;
  state.counters["heap_kb_per_character"] = heapPerCharacter / 1024;
}
BENCHMARK(BM_StageSetUpMemoryPerCharacter)->Unit(benchmark::kMillisecond)->Iterations(3);

// One logic frame (no drawing) with the given number of running characters; the counter is the
// frame's CPU divided by the characters. Run the arguments in one sweep to compare them.
void BM_LogicFramePerCharacter(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BuildStage(count);
  PlayScene scene;
  CurrentPlayScene = &scene;
  scene.SetStage(0, 0);
  scene.State = PLAY_MAIN;
  for (int i = 0; i < 120; ++i) scene.PlayMain();  // everyone has landed
  const double start = ThreadCpuSeconds();
  for (auto _ : state) scene.PlayMain();
  const double cpu = ThreadCpuSeconds() - start;
  state.counters["characters"] = static_cast<double>(scene.CharaList.size());
  state.counters["cpu_us_per_character"] =
      cpu * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(scene.CharaList.size());
  CurrentPlayScene = nullptr;
}
BENCHMARK(BM_LogicFramePerCharacter)->Arg(100)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond);

}  // namespace
