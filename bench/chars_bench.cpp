// Stage play with a full stage: 300 characters (ten of them floating platforms that behave as
// blocks) and 500 shots in flight over them, one playing frame at hit-check levels 1 and 3.
// Every character runs and every object takes part in the hits wherever the camera is.
// The frame's drawing pass runs into an absent back buffer, so what it costs is the walk over
// the objects; BM_CharsDrawPassOnly measures that walk alone. Figures only; nothing here fails
// on time.
#include <benchmark/benchmark.h>

#include "bench_stage.h"
#include "actors/shot_object.h"
#include "play/play_calls.h"
#include "play/play_scene.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/player_input.h"
#include "scene/scene_manager.h"

namespace {

constexpr int kCharacters = 300;
constexpr int kPlatforms = 10;
constexpr int kShots = 500;
constexpr int kGroundRow = benchstage::kGroundRow;

// The large stage with the hero and the characters standing on its ground.
void BuildStage(int hitCheckLevel) {
  benchstage::BuildGroundStage(hitCheckLevel, [](int, int) -> std::int16_t { return 1; });
  CurrentStage.onScreenOnly = 0;  // every object takes part in the hits, the heaviest case
  for (StageSettingGroup& g : CurrentStage.groups) g.Set(0, 0, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i <= kCharacters; ++i) {
    CharacterDefinition c;
    const bool platform = i > 0 && i <= kPlatforms;
    c.tileX = static_cast<int16_t>(i == 0 ? 10 : platform ? 100 + i * 30 : 100 + i);
    c.tileY = static_cast<int16_t>(platform ? kGroundRow - 3 : kGroundRow - 1);
    c.carriedItemIndex = -1;
    c.graphicNumber = 1;
    c.operatedBy = i == 0 ? 0 : 1;
    c.collisionGroup = i == 0 ? 0 : 1;
    c.blockCharacter = platform ? 1 : 0;
    c.flying = platform ? 1 : 0;
    c.activityRange = 3;  // all run, wherever the camera is
    c.flows.resize(4);
    for (FlowRecord& f : c.flows) f.commands.resize(6);
    CurrentStage.placedCharacters.push_back(c);
  }
  benchstage::ReadyForPlay();
}

// Harmless shots of the hero: they meet the characters (the hit trigger fires) and are never
// used up. Half fly level with the characters, half above them.
void LaunchShots(PlayScene& scene) {
  HeroChara& hero = scene.Heroes.front();
  for (int i = 0; i < kShots; ++i) {
    cEdShot settings;
    settings.power = 0;
    settings.impact = 0;
    settings.itemPalette = 0;
    settings.passesBlocks = 1;
    ShotSpawn spawn;
    spawn.x = (110 + (i * 290) / kShots + 10) * 32;
    spawn.y = (i % 2 ? kGroundRow - 1 : kGroundRow - 6 - i % 5) * 32 + 8;
    spawn.vx = i % 4 < 2 ? 0.5 : -0.5;
    spawn.vy = 0;
    ShotObject shot;
    shot.InitShotObject(scene.ShotSerial++, hero, 11, settings, spawn);
    AddShotObject(shot);
  }
}

void PrepareScene(PlayScene& scene, int level) {
  BuildStage(level);
  CurrentPlayScene = &scene;
  scene.SetStage(0, 0);
  scene.State = PLAY_MAIN;
  for (int i = 0; i < 120; ++i) scene.PlayMain();  // everyone has landed
  // The platforms drift sideways, so block contacts are tested against moving blocks.
  int n = 0;
  for (EnemyChara& c : scene.CharaList)
    if (c.Def.blockCharacter) c.Ax = (n++ % 2 ? 0.25 : -0.25) / CurrentStage.subSteps;
  LaunchShots(scene);
}

void Relaunch(PlayScene& scene) {
  while (!scene.ShotList.empty()) scene.EraseShot(scene.ShotList.begin());
  LaunchShots(scene);
}

void BM_CharsAndShotsFrame(benchmark::State& state) {
  PlayScene scene;
  PrepareScene(scene, static_cast<int>(state.range(0)));
  int frames = 0;
  for (auto _ : state) {
    scene.PlayMain();
    if (++frames % 400 == 0) {
      // The shots would leave the characters behind: start them again, untimed.
      state.PauseTiming();
      Relaunch(scene);
      state.ResumeTiming();
    }
  }
  state.counters["characters"] = static_cast<double>(scene.CharaList.size());
  state.counters["shots"] = static_cast<double>(scene.ShotList.size());
  state.counters["sub_steps"] = CurrentStage.subSteps;
  CurrentPlayScene = nullptr;
}
BENCHMARK(BM_CharsAndShotsFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_CharsDrawPassOnly(benchmark::State& state) {
  PlayScene scene;
  PrepareScene(scene, static_cast<int>(state.range(0)));
  for (auto _ : state) DrawStageFrame(1, 0, 1, 1);
  CurrentPlayScene = nullptr;
}
BENCHMARK(BM_CharsDrawPassOnly)->Arg(1)->Unit(benchmark::kMicrosecond);

// The group hits of one sub-step alone.
void BM_GroupHits(benchmark::State& state) {
  PlayScene scene;
  PrepareScene(scene, 1);
  scene.CurrentSubStep = 1;
  for (auto _ : state) benchmark::DoNotOptimize(ResolveGroupHits(scene.CharaList));
  state.counters["shots"] = static_cast<double>(scene.ShotList.size());
  CurrentPlayScene = nullptr;
}
BENCHMARK(BM_GroupHits)->Unit(benchmark::kMicrosecond);

}  // namespace
