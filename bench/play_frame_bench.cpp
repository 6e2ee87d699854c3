// Stage play: setting up a large stage, and one playing frame with many idle characters at the
// finest and the coarsest hit-check levels. Figures only; nothing here fails on time.
#include <benchmark/benchmark.h>

#include "bench_stage.h"
#include "play/play_scene.h"
#include "records/stage_data.h"

namespace {

// The hero and 300 characters standing on the large stage's ground.
void BuildLargeStage(int hitCheckLevel) {
  benchstage::BuildGroundStage(hitCheckLevel,
                               [](int x, int y) { return static_cast<std::int16_t>(1 + (x + y) % 30); });
  for (int i = 0; i <= 300; ++i) {
    CharacterDefinition c;
    c.tileX = static_cast<int16_t>(i == 0 ? 10 : i + 100);
    c.tileY = benchstage::kGroundRow - 1;
    c.carriedItemIndex = -1;
    c.graphicNumber = 1;
    c.operatedBy = i == 0 ? 0 : 1;
    c.collisionGroup = i == 0 ? 0 : 1;
    c.flows.resize(4);
    for (FlowRecord& f : c.flows) f.commands.resize(6);
    CurrentStage.placedCharacters.push_back(c);
  }
  benchstage::ReadyForPlay();
}

void BM_SetStageLarge(benchmark::State& state) {
  BuildLargeStage(1);
  PlayScene scene;
  CurrentPlayScene = &scene;
  for (auto _ : state) scene.SetStage(1, 0);
  state.counters["characters"] = static_cast<double>(scene.CharaList.size());
  state.counters["map_cells"] = static_cast<double>(scene.MapBlocks.size());
  CurrentPlayScene = nullptr;
}
BENCHMARK(BM_SetStageLarge)->Unit(benchmark::kMillisecond);

void BM_PlayFrameIdleCharacters(benchmark::State& state) {
  BuildLargeStage(static_cast<int>(state.range(0)));
  PlayScene scene;
  CurrentPlayScene = &scene;
  scene.SetStage(0, 0);
  scene.State = PLAY_MAIN;
  for (int i = 0; i < 120; ++i) scene.PlayMain();  // everyone has landed
  for (auto _ : state) scene.PlayMain();
  state.counters["characters"] = static_cast<double>(scene.CharaList.size());
  state.counters["sub_steps"] = CurrentStage.subSteps;
  CurrentPlayScene = nullptr;
}
BENCHMARK(BM_PlayFrameIdleCharacters)->Arg(1)->Arg(19)->Unit(benchmark::kMicrosecond);

}  // namespace
