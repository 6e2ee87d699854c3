// Drawing cost of the graphics layer on each back end: keyed 32 x 32 sprite blits, and a full
// 640 x 480 frame of map chips plus 300 sprites, each printed with its ratio to a plain memcpy
// of the frame's bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/gpu_bridge.h"
#include "gfx/graphics.h"

namespace {

struct Backend {
  bool gl;
  int bpp;
};
const Backend kBackends[] = {{false, 8}, {false, 16}, {false, 32}, {true, 16}, {true, 32}};

// Nanoseconds of one memcpy of a 640 x 480 frame at the depth.
double MemcpyFrameNs(int bpp) {
  size_t bytes = 640u * 480u * static_cast<size_t>(bpp / 8);
  std::vector<char> a(bytes, 1), b(bytes);
  auto t0 = std::chrono::steady_clock::now();
  const int n = 200;
  for (int i = 0; i < n; ++i) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
}

class Scene {
 public:
  explicit Scene(const Backend& b) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ok_ = DDInit(b.gl ? 1 : 0, nullptr, 640, 480, b.bpp, 0, 1, 1, 60, 0, SurfaceTable, SurfaceFileTable,
                 kSurfaceTableSize);
    if (!ok_) return;
    for (int i = 0; i < 256; ++i)
      BasePalette[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 255};
    DDSetTransmit(255, 0, 255);
    DDCreateSurface(&sprites_, 256, 256, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    DDCreateSurface(&chips_, 256, 256, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    for (int c = 0; c < 64; ++c) {
      int x = (c % 8) * 32, y = (c / 8) * 32;
      DDFillRect(&chips_, x, y, 32, 32, static_cast<DWORD>(c + 1));
      DDFillRect(&sprites_, x, y, 32, 32, 0);
      DDFillRect(&sprites_, x + 4, y + 2, 24, 28, static_cast<DWORD>(c + 100));
    }
  }
  ~Scene() {
    DDReleaseSurface(&sprites_);
    DDReleaseSurface(&chips_);
    DDUnInit();
  }
  bool Ok() const { return ok_; }

  void Sprites(int count, int seed) {
    for (int i = 0; i < count; ++i) {
      int k = i * 7919 + seed;
      DDBltFast(&BackBuffer, k % 660 - 10, (k / 7) % 500 - 10, 32, 32, &sprites_, (i % 8) * 32, ((i / 8) % 8) * 32, 1);
    }
  }

  void Frame(int seed) {
    DDBeginBatch(1);
    DDRegisterBatchTexture(&chips_);
    DDRegisterBatchTexture(&sprites_);
    for (int ty = 0; ty < 15; ++ty)
      for (int tx = 0; tx < 20; ++tx) {
        int c = (tx * 3 + ty * 5 + seed) % 64;
        DDBltFast(&BackBuffer, tx * 32, ty * 32, 32, 32, &chips_, (c % 8) * 32, (c / 8) * 32, 0);
      }
    Sprites(300, seed);
    DDEndBatch();
  }

 private:
  bool ok_ = false;
  DDSURFACEDATA sprites_, chips_;
};

void Finish(const Backend& b) {
  if (b.gl) GpuFinish();
}

void BM_KeyedSpriteBlits(benchmark::State& state) {
  const Backend& b = kBackends[state.range(0)];
  Scene scene(b);
  if (!scene.Ok()) {
    state.SkipWithError("back end did not start");
    return;
  }
  int seed = 0;
  for (auto _ : state) {
    scene.Sprites(1000, seed++);
    Finish(b);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  state.SetLabel(std::string(b.gl ? "OpenGL " : "software ") + std::to_string(b.bpp) + " bits");
}

void BM_FullFrame(benchmark::State& state) {
  const Backend& b = kBackends[state.range(0)];
  double memcpyNs = MemcpyFrameNs(b.bpp);
  Scene scene(b);
  if (!scene.Ok()) {
    state.SkipWithError("back end did not start");
    return;
  }
  int seed = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    scene.Frame(seed++);
    Finish(b);
  }
  auto t1 = std::chrono::steady_clock::now();
  double perFrame = std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(state.iterations());
  state.counters["x_memcpy"] = perFrame / memcpyNs;
  state.SetLabel(std::string(b.gl ? "OpenGL " : "software ") + std::to_string(b.bpp) + " bits, 300 chips + 300 sprites");
}

void BM_SoftwarePresent(benchmark::State& state) {
  const Backend b{false, static_cast<int>(state.range(0))};
  Scene scene(b);
  if (!scene.Ok()) {
    state.SkipWithError("back end did not start");
    return;
  }
  for (auto _ : state) DDPresentWindow();
  state.SetLabel("software present at " + std::to_string(b.bpp) + " bits");
}

BENCHMARK(BM_KeyedSpriteBlits)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwarePresent)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
