// Drawing cost of the graphics layer on each back end: keyed 32 x 32 sprite blits, and a full
// 640 x 480 frame of map chips plus 300 sprites, each printed with its ratio to a plain memcpy
// (of the frame's bytes, or of the same rows for one blit) timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/effect_colour.h"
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

// Interleaved timing of a piece of work and its plain peer, so the ratio holds on a busy
// machine; the two take turns going first, so neither always finds the caches warmed.
struct PairTimer {
  double workNs = 0, peerNs = 0;
  bool workFirst = true;
  template <typename Work, typename Peer>
  void Run(Work work, Peer peer) {
    workFirst = !workFirst;
    if (workFirst) {
      workNs += Time(work);
      peerNs += Time(peer);
    } else {
      peerNs += Time(peer);
      workNs += Time(work);
    }
  }
  template <typename F>
  static double Time(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  double Ratio() const { return peerNs > 0 ? workNs / peerNs : 0; }
};

// A 32 x 32 keyed sprite with a round outline (transparent corners and edges, as most sprites
// have), blitted 1000 times inside the back buffer against memcpy of the same 32 rows.
void BM_KeyedBlitVsMemcpy(benchmark::State& state) {
  const int bpp = static_cast<int>(state.range(0));
  Scene scene(Backend{false, bpp});
  if (!scene.Ok()) {
    state.SkipWithError("back end did not start");
    return;
  }
  DDSURFACEDATA sprite;
  DDCreateSurface(&sprite, 32, 32, 1, 0, 0, 0, 0);
  DDFillSurface(&sprite, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int dx = 2 * x - 31, dy = 2 * y - 31;
      if (dx * dx + dy * dy <= 31 * 31) DDFillRect(&sprite, x, y, 1, 1, static_cast<DWORD>(1 + (x * 7 + y) % 200));
    }
  const int bytes = bpp / 8;
  SoftSurface* back = BackBuffer.lpDDS->lpSurface;
  SoftSurface* src = sprite.lpDDS->lpSurface;
  PairTimer timer;
  int seed = 0;
  for (auto _ : state) {
    int base = seed++ * 7919;
    timer.Run(
        [&] {
          for (int i = 0; i < 1000; ++i) {
            int k = base + i * 104729;
            DDBltFast(&BackBuffer, k % 600, (k / 600) % 440, 32, 32, &sprite, 0, 0, 1);
          }
        },
        [&] {
          // Other places of the same spread, so the copy does not find the blits' rows in cache.
          for (int i = 0; i < 1000; ++i) {
            int k = base + 500009 + i * 104729;
            int x = k % 600, y = (k / 600) % 440;
            for (int r = 0; r < 32; ++r)
              std::memcpy(back->pixels.data() + static_cast<size_t>(y + r) * back->pitch + x * bytes,
                          src->pixels.data() + static_cast<size_t>(r) * src->pitch, 32u * bytes);
          }
          benchmark::ClobberMemory();
        });
  }
  state.counters["x_memcpy"] = timer.Ratio();
  state.counters["ns_per_blit"] = timer.workNs / (1000.0 * static_cast<double>(state.iterations()));
  state.SetLabel("software " + std::to_string(bpp) + " bits, keyed 32x32");
  DDReleaseSurface(&sprite);
}

// The busy software frame drawn and presented, against memcpy of the frame's bytes.
void BM_SoftwareFrameAndPresent(benchmark::State& state) {
  const int bpp = static_cast<int>(state.range(0));
  Scene scene(Backend{false, bpp});
  if (!scene.Ok()) {
    state.SkipWithError("back end did not start");
    return;
  }
  size_t frameBytes = 640u * 480u * static_cast<size_t>(bpp / 8);
  std::vector<char> a(frameBytes, 1), b(frameBytes);
  PairTimer timer;
  int seed = 0;
  for (auto _ : state) {
    timer.Run(
        [&] {
          scene.Frame(seed++);
          DDPresentWindow();
        },
        [&] {
          std::memcpy(b.data(), a.data(), frameBytes);
          benchmark::DoNotOptimize(b.data());
          benchmark::ClobberMemory();
        });
  }
  state.counters["x_memcpy"] = timer.Ratio();
  state.counters["frame_ms"] = timer.workNs / 1e6 / static_cast<double>(state.iterations());
  state.SetLabel("software " + std::to_string(bpp) + " bits, 300 chips + 300 sprites, presented");
}

// One software fade frame over the whole 640 x 480 back buffer (the picture mixed toward a
// colour from the work surface, as a scene change does every frame), against memcpy of the
// frame's bytes.
void BM_FadeFrameVsMemcpy(benchmark::State& state) {
  const int bpp = static_cast<int>(state.range(0));
  Scene scene(Backend{false, bpp});
  if (!scene.Ok()) {
    state.SkipWithError("back end did not start");
    return;
  }
  scene.Frame(1);
  DDBltFast(&DDWorkSD, 0, 0, 640, 480, &BackBuffer, 0, 0, 0);
  size_t frameBytes = 640u * 480u * static_cast<size_t>(bpp / 8);
  std::vector<char> a(frameBytes, 1), b(frameBytes);
  PairTimer timer;
  int level = 0;
  for (auto _ : state) {
    level = (level + 23) % 257;
    timer.Run([&] { DDFade_UnPal(&BackBuffer, level, 16, 32, 48, &DDWorkSD); },
              [&] {
                std::memcpy(b.data(), a.data(), frameBytes);
                benchmark::DoNotOptimize(b.data());
                benchmark::ClobberMemory();
              });
  }
  state.counters["x_memcpy"] = timer.Ratio();
  state.counters["fade_us"] = timer.workNs / 1e3 / static_cast<double>(state.iterations());
  state.SetLabel("software " + std::to_string(bpp) + " bits, 640x480 fade");
}

BENCHMARK(BM_KeyedBlitVsMemcpy)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FadeFrameVsMemcpy)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwareFrameAndPresent)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
