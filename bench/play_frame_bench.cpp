// Stage play: setting up a large stage, and one playing frame with many idle characters at the
// finest and the coarsest hit-check levels. Figures only; nothing here fails on time.
#include <benchmark/benchmark.h>

#include "play/play_scene.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/player_input.h"
#include "scene/scene_manager.h"

namespace {

// 500 x 100 tiles, the lower half solid ground, the hero and 300 characters standing on it.
void BuildLargeStage(int hitCheckLevel) {
  CurrentStage = StageData();
  CurrentStage.SetDefaults();
  CurrentStage.width = 500;
  CurrentStage.height = 100;
  CurrentStage.outerBoundX = 500 * 32;
  CurrentStage.outerBoundY = 100 * 32;
  CurrentStage.hitCheckLevel = hitCheckLevel;
  CurrentStage.timeLimitOn = 0;
  CurrentStage.music = 0;
  CurrentStage.placedBlocks.reserve(25000);
  for (int y = 50; y < 100; ++y)
    for (int x = 0; x < 500; ++x) {
      BlockDefinition b;
      b.tileX = static_cast<int16_t>(x);
      b.tileY = static_cast<int16_t>(y);
      b.graphicNumber = static_cast<int16_t>(1 + (x + y) % 30);
      b.hitKind = 1;
      CurrentStage.placedBlocks.push_back(b);
    }
  for (int i = 0; i <= 300; ++i) {
    CharacterDefinition c;
    c.tileX = static_cast<int16_t>(i == 0 ? 10 : i + 100);
    c.tileY = 49;
    c.carriedItemIndex = -1;
    c.graphicNumber = 1;
    c.operatedBy = i == 0 ? 0 : 1;
    c.collisionGroup = i == 0 ? 0 : 1;
    c.flows.resize(4);
    for (FlowRecord& f : c.flows) f.commands.resize(6);
    CurrentStage.placedCharacters.push_back(c);
  }
  StageOriginal.CopySettingsFrom(CurrentStage);
  SystemData.recordReplays = 0;
  SceneManager.TitleItem = 3;
  if (PlayerInputs.empty()) PlayerInputs.resize(1);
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
