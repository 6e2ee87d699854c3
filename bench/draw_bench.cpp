// Stage drawing: one busy frame (300 characters and 500 shots on screen, chips in both layers,
// two background layers, the status bar with its text and a running screen effect) on the
// software back end at 32 bits and on OpenGL. Figures only; nothing here fails on time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>

#include "actors/sprite_cells.h"
#include "gfx/font.h"
#include "gfx/gpu_bridge.h"
#include "gfx/graphics.h"
#include "play/effect_runs.h"
#include "play/play_calls.h"
#include "play/play_scene.h"
#include "records/database.h"
#include "records/effect_templates.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/player_input.h"
#include "scene/scene_manager.h"

namespace {

// Shots spread over the screen the scene's cameras show, cycling through 30 shot pictures.
void AddShotsOnScreen(PlayScene& scene, int count) {
  for (int i = 0; i < count; ++i) {
    ShotObject& s = scene.ShotList.emplace_back();
    s.X = scene.HorizontalCamera.Position + (i * 37) % 620;
    s.Y = scene.VerticalCamera.Position + 20 + (i * 53) % 440;
    s.Right = s.X + 15, s.Bottom = s.Y + 15;
    s.PictureWidth = s.PictureHeight = 32;
    s.Settings.graphic = static_cast<int16_t>(i % 30);
  }
}

void BuildBusyStage() {
  CurrentStage = StageData();
  CurrentStage.SetDefaults();
  CurrentStage.width = 40;
  CurrentStage.height = 20;
  CurrentStage.outerBoundX = 40 * 32;
  CurrentStage.outerBoundY = 20 * 32;
  CurrentStage.timeLimitOn = 1;
  CurrentStage.timeLimit = 300;
  CurrentStage.music = 0;
  CurrentStage.showStatusBar = 1;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      BlockDefinition b;
      b.tileX = static_cast<int16_t>(x);
      b.tileY = static_cast<int16_t>(y);
      b.graphicNumber = static_cast<int16_t>(1 + (x + y) % 30);
      b.hitKind = y >= 14 ? 1 : 0;
      b.drawLayer = static_cast<uint8_t>((x + y) % 2);
      CurrentStage.placedBlocks.push_back(b);
    }
  for (int i = 0; i <= 300; ++i) {
    CharacterDefinition c;
    c.tileX = static_cast<int16_t>(i == 0 ? 2 : i % 19);
    c.tileY = static_cast<int16_t>(i == 0 ? 12 : 1 + (i / 19) % 12);
    c.carriedItemIndex = -1;
    c.graphicNumber = static_cast<int16_t>(i % 8);
    c.operatedBy = i == 0 ? 0 : 1;
    c.collisionGroup = i == 0 ? 0 : 1;
    c.flying = 1;
    CurrentStage.placedCharacters.push_back(c);
  }
  BackgroundLayer far, near;
  far.colourFill = near.colourFill = 0;
  near.factorX = 0.5;
  CurrentStage.backgrounds = {far, near};
  StageOriginal.CopySettingsFrom(CurrentStage);
  SystemData.recordReplays = 0;
  SceneManager.TitleItem = 3;
  if (PlayerInputs.empty()) PlayerInputs.resize(1);
}

class Layer {
 public:
  explicit Layer(bool gl) : gl_(gl) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ok_ = DDInit(gl ? 1 : 0, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, SurfaceTable, SurfaceFileTable, kSurfaceTableSize);
    if (!ok_) return;
    for (int i = 0; i < 256; ++i)
      BasePalette[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 255};
    DDSetTransmit(255, 0, 255);
    AliasSurfaceTableEntries();
    auto sheet = [](int i, int w, int h) {
      DDCreateSurface(&SurfaceTable[i], w, h, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
      for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8)
          DDFillRect(&SurfaceTable[i], x, y, 8, 8, static_cast<DWORD>((x / 8 + y / 8) % 3 == 0 ? 0 : 1 + (x + y) % 200));
    };
    for (int i : {2, 20, 21, 40, 42, 43, 46, 49, 51}) sheet(i, 512, 512);
    for (int c = 0; c < 8; ++c) sheet(4 + 2 * c, 640, 480), sheet(5 + 2 * c, 640, 480);
    sheet(55, 640, 480), sheet(56, 640, 480);
    const int scratch[] = {63, 64, 65, 66, 67, 68, 69, 70};
    DDLoadSurfaceTable(SurfaceTable, scratch, 8);
    SelectSpriteSurfaces();
    BuildPaddedShotSheets();
    InitFontDefinitions();
    CreateFontTable(Fonts, FontDefinitions, 3);
  }
  ~Layer() {
    if (ok_) ReleaseFontTable(Fonts, nullptr, 3);
    for (int i = 0; i < kSurfaceTableSize; ++i) {
      DDReleaseSurface(&SurfaceTable[i]);
      SurfaceTable[i].lpAlias = nullptr;
    }
    DDUnInit();
  }
  bool Ok() const { return ok_; }
  void Finish() const {
    if (gl_) GpuFinish();
  }

 private:
  bool gl_;
  bool ok_ = false;
};

void BM_BusyStageFrame(benchmark::State& state) {
  const bool gl = state.range(0) != 0;
  Layer layer(gl);
  if (!layer.Ok()) {
    state.SkipWithError("graphics layer did not start");
    return;
  }
  BuildBusyStage();
  ProjectDatabase.SetDefaults();
  ProjectDatabase.ScrEffect.resize(2);
  ProjectDatabase.ScrEffect[1].type = 6;  // a wave, looping
  ProjectDatabase.ScrEffect[1].params[0] = 10;
  ProjectDatabase.ScrEffect[1].params[1] = 4, ProjectDatabase.ScrEffect[1].params[2] = 12;
  ProjectDatabase.ScrEffect[1].params[3] = 3, ProjectDatabase.ScrEffect[1].params[4] = 4;
  CopyMirroredEffects(ProjectDatabase);
  BuildScreenEffectTemplates(ScreenEffectTemplates, ScreenEffectTemplatesMirrored);
  {
    PlayScene scene;
    CurrentPlayScene = &scene;
    scene.SetStage(1, 0);
    AddShotsOnScreen(scene, 500);
    StartScreenEffectRun(scene.ScreenEffect, 1, 0, 1);
    scene.State = PLAY_MAIN;
    for (auto _ : state) {
      DrawStageFrame(1, 0, 0, 1);
      layer.Finish();
    }
    state.counters["characters"] = static_cast<double>(scene.CharaList.size());
    state.counters["shots"] = static_cast<double>(scene.ShotList.size());
    state.SetLabel(gl ? "OpenGL 32 bits" : "software 32 bits");
    CurrentPlayScene = nullptr;
  }
}

// CPU time of the drawing thread (what the game thread pays; the rasteriser's own threads
// work beside it) and of the whole process.
double CpuNs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// What one more character and one more shot cost to draw, from one sweep in one process: the
// stage frame timed with none, half and all of the 300 characters (then of 300 shots) on
// screen, the others moved far off it; the cost per object is the slope of the frame time.
// No screen effect, so the frame is the objects and the stage behind them.
void BM_CharacterAndShotDrawCost(benchmark::State& state) {
  const bool gl = state.range(0) != 0;
  Layer layer(gl);
  if (!layer.Ok()) {
    state.SkipWithError("graphics layer did not start");
    return;
  }
  BuildBusyStage();
  ProjectDatabase.SetDefaults();
  PlayScene scene;
  CurrentPlayScene = &scene;
  scene.SetStage(1, 0);
  AddShotsOnScreen(scene, 300);
  scene.State = PLAY_MAIN;
  constexpr double kAway = 1e6;
  // Objects not shown are moved far to the right and back, by the same exact amount.
  auto show = [](auto& list, int shown) {
    int i = 0;
    for (auto& o : list) {
      const bool wantAway = i++ >= shown;
      const bool isAway = o.X > kAway / 2;
      if (wantAway != isAway) {
        const double dx = wantAway ? kAway : -kAway;
        o.X += dx, o.Right += dx;
      }
    }
  };
  const int counts[] = {0, 150, 300};
  constexpr int kFrames = 20;
  struct Cost {
    double thread, process;
  };
  auto frameCost = [&]() {
    DrawStageFrame(1, 0, 0, 1);  // untimed: animation and caches settle
    layer.Finish();
    const double t0 = CpuNs(CLOCK_THREAD_CPUTIME_ID), p0 = CpuNs(CLOCK_PROCESS_CPUTIME_ID);
    for (int f = 0; f < kFrames; ++f) {
      DrawStageFrame(1, 0, 0, 1);
      layer.Finish();
    }
    return Cost{(CpuNs(CLOCK_THREAD_CPUTIME_ID) - t0) / kFrames, (CpuNs(CLOCK_PROCESS_CPUTIME_ID) - p0) / kFrames};
  };
  // Least-squares slope of frame time against the count shown.
  auto slope = [&](const double(&ns)[3]) {
    double mx = 0, my = 0;
    for (int k = 0; k < 3; ++k) mx += counts[k] / 3.0, my += ns[k] / 3.0;
    double sxy = 0, sxx = 0;
    for (int k = 0; k < 3; ++k) sxy += (counts[k] - mx) * (ns[k] - my), sxx += (counts[k] - mx) * (counts[k] - mx);
    return sxy / sxx;
  };
  // Sums of the slopes: characters and shots, on the drawing thread and the whole process.
  double chara = 0, shot = 0, charaProcess = 0, shotProcess = 0;
  for (auto _ : state) {
    double ct[3], cp[3], st[3], sp[3];
    show(scene.ShotList, 0);
    for (int k = 0; k < 3; ++k) {
      show(scene.CharaList, counts[k]);
      const Cost c = frameCost();
      ct[k] = c.thread, cp[k] = c.process;
    }
    show(scene.CharaList, 0);
    for (int k = 0; k < 3; ++k) {
      show(scene.ShotList, counts[k]);
      const Cost c = frameCost();
      st[k] = c.thread, sp[k] = c.process;
    }
    chara += slope(ct), shot += slope(st), charaProcess += slope(cp), shotProcess += slope(sp);
  }
  const double n = static_cast<double>(state.iterations()) * 1e3;
  state.counters["character_us"] = chara / n;
  state.counters["shot_us"] = shot / n;
  state.counters["character_per_shot"] = shot > 0 ? chara / shot : 0;
  state.counters["process_character_us"] = charaProcess / n;
  state.counters["process_shot_us"] = shotProcess / n;
  state.SetLabel(gl ? "OpenGL 32 bits" : "software 32 bits");
  CurrentPlayScene = nullptr;
}

}  // namespace

BENCHMARK(BM_BusyStageFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharacterAndShotDrawCost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
