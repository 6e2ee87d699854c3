// Start-up to the first frame on the sample project: InitGame on a copied game folder whose
// project was already copied into "data" (a normal, not a first, start), then one frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/window_requests.h"
#include "app/main_window.h"
#include "scene/scene_manager.h"
#include "app/startup.h"
#include "platform/messages.h"
#include "platform/sdl_window.h"

namespace {

namespace fs = std::filesystem;

// The game folder of the build sits beside the benchmark program.
fs::path BuildGameFolder() { return fs::read_symlink("/proc/self/exe").parent_path() / "game"; }

class SampleGameFolder {
 public:
  SampleGameFolder() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path game = BuildGameFolder();
    dir_ = fs::temp_directory_path() / ("velmaroth_startup_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::error_code ec;
    for (const char* part : {"default", "bmp", "bgm", "wav", "System.ini"})
      fs::copy(game / part, dir_ / part, fs::copy_options::recursive, ec);
    fs::copy(game / "default", dir_ / "data", fs::copy_options::recursive, ec);
    ok_ = !ec;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    EnsureMessageQueue();
  }
  ~SampleGameFolder() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(dir_, ec);
  }
  bool Ok() const { return ok_; }

 private:
  fs::path dir_, previous_;
  bool ok_ = false;
};

void Drain() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  static SampleGameFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("the sample game is not built");
    return;
  }
  for (auto _ : state) {
    InstallEventHooks();
    HWND window = CreateMainWindow();
    MainWindowHandle = window;
    bool started = window && InitGame("", SW_SHOWNORMAL);
    if (started) SceneManager.RunFrame();
    state.PauseTiming();
    UnInitGame();
    DestroyMainWindow();
    ReleaseMainWindow();
    RemoveEventHooks();
    Drain();
    MainWindowHandle = nullptr;
    ResetCloseSequence();
    state.ResumeTiming();
    if (!started) {
      state.SkipWithError("start-up failed (see Report_Game.txt)");
      return;
    }
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
