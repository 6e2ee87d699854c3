// The whole-game script of the tests (tests/app/whole_game_driver.h) played headless on the
// software back end: a story missed into a game over, the options' rows, the story's stages, a
// save and a continue, a challenge series and its ranking entry, from the title back to the
// title, every screen looked at on the way. The figure is frames per second of the
// script (start-up excluded); the frames are the program's own without the wait for the next
// frame and without the present, so it shows how far the game logic and drawing run ahead of 60.
// peak_resident_mb is the process's peak resident memory from the benchmark's start (the peak is
// reset there), the music synthesiser and its SoundFont included.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/app/whole_game_driver.cpp"

namespace {

namespace fs = std::filesystem;

fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A fresh folder per run: saves and rankings of one run must not steer the next.
class RunFolder {
 public:
  RunFolder() {
    char pattern[] = "/tmp/velmaroth_whole_game_XXXXXX";
    if (const char* made = mkdtemp(pattern)) path_ = made;
    previous_ = fs::current_path();
    if (!path_.empty()) fs::current_path(path_);
  }
  ~RunFolder() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  bool Made() const { return !path_.empty(); }

 private:
  fs::path path_;
  fs::path previous_;
};

// Starts the process's peak resident memory again from what is resident now.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

double PeakResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;  // in kB
  return 0;
}

void BM_WholeGameScriptSoftware(benchmark::State& state) {
  ResetPeakResident();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const fs::path game = BuildFolder() / "game";
  double frames = 0, seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunFolder folder;
    if (!folder.Made() || !wholegame::PutSampleGame(game.string(), 0)) {
      state.SkipWithError("the game folder is not built");
      return;
    }
    {
      wholegame::Session session;
      if (!session.Started()) {
        state.SkipWithError(("start-up: " + session.Failure()).c_str());
        return;
      }
      const int before = session.FrameCount();
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      wholegame::WholeGameRun run;
      const bool played = wholegame::PlayWholeGame(session, &run);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.PauseTiming();
      frames += session.FrameCount() - before;
      if (!played) {
        state.SkipWithError(("the script stopped: " + session.Failure()).c_str());
        return;
      }
    }
    state.ResumeTiming();
  }
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
  state.counters["peak_resident_mb"] = PeakResidentMb();
}
BENCHMARK(BM_WholeGameScriptSoftware)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
