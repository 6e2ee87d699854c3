// Start-up and idling of the built program, measured from outside: the benchmark starts a copy
// of build/game/velmaroth headless in a copy of the game folder (a normal, not a first, start) and
// waits for the line the program writes to VELMAROTH_FIRST_FRAME_FD once its first frame is
// presented. The peer is a plain SDL program (this benchmark program started again with
// VELMAROTH_BENCH_PEER) that opens a window the same way and presents one frame; both are
// started in turn in the same run, so the ratio holds on a loaded machine.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path BenchProgram() { return fs::read_symlink("/proc/self/exe"); }
fs::path BuildGameFolder() { return BenchProgram().parent_path() / "game"; }

// ---- the peer: a plain SDL window presenting frames, nothing else

void WriteNotice() {
  const char* fd = std::getenv("VELMAROTH_FIRST_FRAME_FD");
  if (!fd) return;
  int n = std::atoi(fd);
  if (::write(n, "first frame\n", 12) < 0) std::perror("peer notice");
  ::close(n);
}

volatile sig_atomic_t g_peerStop = 0;

[[noreturn]] void RunPeer(bool openGl) {
  signal(SIGTERM, [](int) { g_peerStop = 1; });
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) std::_Exit(2);
  const Uint32 flags = (openGl ? SDL_WINDOW_OPENGL : 0) | SDL_WINDOW_SHOWN;
  SDL_Window* window = SDL_CreateWindow("peer", 100, 100, 640, 480, flags);
  if (!window) std::_Exit(3);
  SDL_GLContext gl = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<Uint32> frame(640 * 480, 0x203040);
  using GlClear = void (*)(unsigned);
  GlClear glClear = nullptr;
  if (openGl) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    gl = SDL_GL_CreateContext(window);
    if (!gl) std::_Exit(4);
    glClear = reinterpret_cast<GlClear>(SDL_GL_GetProcAddress("glClear"));
  } else {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) std::_Exit(4);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 640, 480);
  }
  bool first = true;
  Uint64 next = SDL_GetTicks64();
  while (!g_peerStop) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    if (openGl) {
      if (glClear) glClear(0x4000);
      SDL_GL_SwapWindow(window);
    } else {
      SDL_UpdateTexture(texture, nullptr, frame.data(), 640 * 4);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    if (first) WriteNotice(), first = false;
    next += 16;
    Uint64 now = SDL_GetTicks64();
    if (next > now) SDL_Delay(static_cast<Uint32>(next - now));
  }
  std::_Exit(0);
}

// Runs before the benchmark library looks at the command line.
const bool g_isPeer = [] {
  const char* mode = std::getenv("VELMAROTH_BENCH_PEER");
  if (mode && *mode) RunPeer(std::strcmp(mode, "opengl") == 0);
  return false;
}();

// ---- the game folder and the launches

class GameFolder {
 public:
  explicit GameFolder(bool openGl) {
    const fs::path game = BuildGameFolder();
    dir_ = fs::temp_directory_path() /
           ("velmaroth_startup_bench_" + std::to_string(::getpid()) + (openGl ? "_gl" : "_soft"));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::error_code ec;
    for (const char* part : {"default", "bmp", "bgm", "wav"})
      fs::copy(game / part, dir_ / part, fs::copy_options::recursive, ec);
    if (!ec) fs::copy(game / "default", dir_ / "data", fs::copy_options::recursive, ec);
    // The program works in the folder it was started from (found through /proc/self/exe), so
    // it is copied, not linked, with its OGG module.
    for (const char* file : {"velmaroth", "libvox.so"})
      if (!ec) fs::copy_file(game / file, dir_ / file, ec);
    ok_ = !ec;
    std::ifstream in(game / "System.ini", std::ios::binary);
    std::ofstream out(dir_ / "System.ini", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("Direct3D=", 0) == 0) line = openGl ? "Direct3D=1" : "Direct3D=0";
      if (line.rfind("ShowFps=", 0) == 0) line = "ShowFps=0";
      out << line << '\n';
    }
  }
  ~GameFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool Ok() const { return ok_; }
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
  bool ok_ = false;
};

struct Launch {
  pid_t pid = -1;
  int readFd = -1;
  Clock::time_point started;
};

// Starts the program (or the peer) with the notice descriptor open as fd 3.
Launch Start(const fs::path& folder, const fs::path& program, const char* peerMode) {
  Launch l;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return l;
  l.started = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) std::_Exit(120);
    ::dup2(fds[1], 3);  // dup2 clears close-on-exec on the copy
    setenv("VELMAROTH_FIRST_FRAME_FD", "3", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (peerMode) setenv("VELMAROTH_BENCH_PEER", peerMode, 1);
    const std::string path = program.string();
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    std::_Exit(121);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return l;
  }
  l.pid = pid;
  l.readFd = fds[0];
  return l;
}

// Milliseconds until the first frame, or a negative value when the program ended without one.
double WaitFirstFrame(Launch& l) {
  char buffer[32];
  ssize_t n;
  do {
    n = ::read(l.readFd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  ::close(l.readFd);
  l.readFd = -1;
  if (n <= 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - l.started).count();
}

void Stop(Launch& l) {
  if (l.pid <= 0) return;
  ::kill(l.pid, SIGTERM);
  int status = 0;
  ::waitpid(l.pid, &status, 0);
  l.pid = -1;
}

// CPU seconds (user + system) the process has used so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  size_t pos = close + 2;
  while (pos < text.size()) {
    size_t space = text.find(' ', pos);
    fields.push_back(text.substr(pos, space - pos));
    if (space == std::string::npos) break;
    pos = space + 1;
  }
  if (fields.size() < 13) return 0;
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void StartupToFirstFrame(benchmark::State& state, bool openGl) {
  GameFolder folder(openGl);
  if (!folder.Ok()) {
    state.SkipWithError("the game folder is not built");
    return;
  }
  const fs::path program = folder.Dir() / "velmaroth";
  std::vector<double> own, peer;
  for (auto _ : state) {
    Launch p = Start(folder.Dir(), BenchProgram(), openGl ? "opengl" : "software");
    double peerMs = WaitFirstFrame(p);
    Stop(p);
    Launch g = Start(folder.Dir(), program, nullptr);
    double ms = WaitFirstFrame(g);
    Stop(g);
    if (ms < 0 || peerMs < 0) {
      state.SkipWithError("no first frame (see Report_Game.txt of the copied folder)");
      return;
    }
    state.SetIterationTime(ms / 1000.0);
    own.push_back(ms);
    peer.push_back(peerMs);
  }
  state.counters["median_ms"] = Median(own);
  state.counters["min_ms"] = *std::min_element(own.begin(), own.end());
  state.counters["max_ms"] = *std::max_element(own.begin(), own.end());
  state.counters["peer_median_ms"] = Median(peer);
  state.counters["ratio_to_peer"] = Median(own) / Median(peer);
}

void BM_StartupToFirstFrameSoftware(benchmark::State& state) { StartupToFirstFrame(state, false); }
void BM_StartupToFirstFrameOpenGl(benchmark::State& state) { StartupToFirstFrame(state, true); }
BENCHMARK(BM_StartupToFirstFrameSoftware)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_StartupToFirstFrameOpenGl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// Share of one core used while the program shows its (empty) frames at its frame rate, against
// the peer presenting at the same rate. Each iteration watches both for two seconds.
double IdleShare(const fs::path& folder, const fs::path& program, const char* peerMode) {
  Launch l = Start(folder, program, peerMode);
  if (WaitFirstFrame(l) < 0) {
    Stop(l);
    return -1;
  }
  // Start-up work settles first (the SoundFont goes on loading after the first frame).
  std::this_thread::sleep_for(std::chrono::seconds(2));
  double cpu0 = CpuSeconds(l.pid);
  auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  double cpu1 = CpuSeconds(l.pid);
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  Stop(l);
  return (cpu1 - cpu0) / wall;
}

void IdleCpuShare(benchmark::State& state, bool openGl) {
  GameFolder folder(openGl);
  if (!folder.Ok()) {
    state.SkipWithError("the game folder is not built");
    return;
  }
  const fs::path program = folder.Dir() / "velmaroth";
  std::vector<double> own, peer;
  for (auto _ : state) {
    double p = IdleShare(folder.Dir(), BenchProgram(), openGl ? "opengl" : "software");
    double g = IdleShare(folder.Dir(), program, nullptr);
    if (g < 0 || p < 0) {
      state.SkipWithError("no first frame");
      return;
    }
    own.push_back(g * 100);
    peer.push_back(p * 100);
  }
  state.counters["cpu_percent"] = Median(own);
  state.counters["min_percent"] = *std::min_element(own.begin(), own.end());
  state.counters["max_percent"] = *std::max_element(own.begin(), own.end());
  state.counters["peer_percent"] = Median(peer);
  state.counters["ratio_to_peer"] = Median(peer) > 0 ? Median(own) / Median(peer) : 0;
}

void BM_IdleCpuShareSoftware(benchmark::State& state) { IdleCpuShare(state, false); }
void BM_IdleCpuShareOpenGl(benchmark::State& state) { IdleCpuShare(state, true); }
BENCHMARK(BM_IdleCpuShareSoftware)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IdleCpuShareOpenGl)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
