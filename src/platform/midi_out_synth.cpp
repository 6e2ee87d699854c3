#include "platform/midi_out_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr const char* kDebianSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// The synthesiser's own messages would go to the terminal; the player reports failures itself.
void QuietLog(int, const char*, void*) {}

// FluidSynth reads the SoundFont's samples in OpenMP tasks on as many threads as there are
// cores; they spin for their work and gain nothing on a file read. The loader asks for one
// thread (for itself only: OpenMP's setting is per thread). Looked up at run time so a
// FluidSynth built without OpenMP needs nothing.
void OneOpenMpThreadHere() {
  using SetThreads = void (*)(int);
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

std::mutex g_HookLock;
void (*g_FailureHook)(const std::string&) = nullptr;
bool g_FailureToReport = false;

// The synthesiser and its SoundFont (about 150 MB to read) are made on a loader thread of
// their own, so start-up does not wait for them. Until that is done every call is a no-op and
// Available() is false.
class FluidSynthSink : public MidiEventSink {
 public:
  FluidSynthSink() : m_Loader([this] { Load(); }) {}

  // Waits for the loader (at most once joined; any thread may ask).
  void WaitLoaded() {
    std::lock_guard<std::mutex> guard(m_JoinLock);
    if (m_Loader.joinable()) m_Loader.join();
  }

  bool Available() const override { return m_Loaded.load(std::memory_order_acquire); }

  bool Ready() {
    WaitLoaded();
    return m_Synth != nullptr;
  }
  const std::string& Error() {
    WaitLoaded();
    return m_Error;
  }

  void ShortMessage(DWORD message) override {
    if (!Available() || !m_Synth) return;
    int status = message & 0xFF, d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
    int channel = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80: fluid_synth_noteoff(m_Synth, channel, d1); break;
      case 0x90:
        if (d2 == 0) fluid_synth_noteoff(m_Synth, channel, d1);
        else fluid_synth_noteon(m_Synth, channel, d1, d2);
        break;
      case 0xA0: fluid_synth_key_pressure(m_Synth, channel, d1, d2); break;
      case 0xB0: fluid_synth_cc(m_Synth, channel, d1, d2); break;
      case 0xC0: fluid_synth_program_change(m_Synth, channel, d1); break;
      case 0xD0: fluid_synth_channel_pressure(m_Synth, channel, d1); break;
      case 0xE0: fluid_synth_pitch_bend(m_Synth, channel, d1 | (d2 << 7)); break;
      default: break;
    }
  }

  void SystemExclusive(const BYTE* data, std::size_t length) override {
    if (!Available() || !m_Synth || length == 0) return;
    fluid_synth_sysex(m_Synth, reinterpret_cast<const char*>(data), static_cast<int>(length), nullptr, nullptr,
                      nullptr, 0);
  }

  void Silence(bool immediately) override {
    if (!Available() || !m_Synth) return;
    for (int channel = 0; channel < 16; ++channel) {
      fluid_synth_cc(m_Synth, channel, 64, 0);  // sustain off, or held notes would ring on
      if (immediately) fluid_synth_all_sounds_off(m_Synth, channel);
      else fluid_synth_all_notes_off(m_Synth, channel);
    }
  }

  void Render(float* stereo, int frames, int) override {
    if (!Available() || !m_Synth) return;
    m_Left.resize(static_cast<std::size_t>(frames));
    m_Right.resize(static_cast<std::size_t>(frames));
    fluid_synth_write_float(m_Synth, frames, m_Left.data(), 0, 1, m_Right.data(), 0, 1);
    for (int i = 0; i < frames; ++i) {
      stereo[i * 2] += m_Left[static_cast<std::size_t>(i)];
      stereo[i * 2 + 1] += m_Right[static_cast<std::size_t>(i)];
    }
  }

 private:
  void Load() {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, QuietLog, nullptr);
    m_Settings = new_fluid_settings();
    if (!m_Settings) {
      Finish("new_fluid_settings failed");
      return;
    }
    fluid_settings_setnum(m_Settings, "synth.sample-rate", AudioOutputRate());
    fluid_settings_setint(m_Settings, "synth.threadsafe-api", 1);
    m_Synth = new_fluid_synth(m_Settings);
    if (!m_Synth) {
      Finish("new_fluid_synth failed");
      return;
    }
    OneOpenMpThreadHere();
    std::string path = MidiSoundFontPath();
    if (fluid_synth_sfload(m_Synth, path.c_str(), 1) == FLUID_FAILED) {
      delete_fluid_synth(m_Synth);
      m_Synth = nullptr;
      Finish("SoundFont " + path + " could not be loaded");
      return;
    }
    Finish("");
  }

  void Finish(const std::string& error) {
    m_Error = error;
    m_Loaded.store(true, std::memory_order_release);
    if (error.empty()) return;
    std::lock_guard<std::mutex> guard(g_HookLock);
    if (g_FailureHook)
      g_FailureHook(error);
    else
      g_FailureToReport = true;
  }

  fluid_settings_t* m_Settings = nullptr;
  fluid_synth_t* m_Synth = nullptr;
  std::string m_Error;
  std::vector<float> m_Left, m_Right;  // used only on the rendering thread
  std::atomic<bool> m_Loaded{false};
  std::mutex m_JoinLock;
  std::thread m_Loader;  // last: starts once the members above exist
};

FluidSynthSink* TheSynth() {
  // Made once, kept for the run (the audio thread may render it until the process ends).
  static FluidSynthSink* synth = [] {
    auto* made = new FluidSynthSink;
    // The loader is joined before the program's objects go, even when nothing waited for it.
    std::atexit([] { TheSynth()->WaitLoaded(); });
    return made;
  }();
  return synth;
}

}  // namespace

std::string MidiSoundFontPath() {
  const char* env = std::getenv("VELMAROTH_SOUNDFONT");
  if (env && *env) return env;
  return kDebianSoundFont;
}

MidiEventSink* ProgramMidiSynth() { return TheSynth(); }
void StartMidiSynth() { TheSynth(); }
void WaitMidiSynth() { TheSynth()->WaitLoaded(); }
bool MidiSynthReady() { return TheSynth()->Ready(); }
std::string MidiSynthError() { return TheSynth()->Error(); }

void SetMidiSynthFailureHook(void (*hook)(const std::string& error)) {
  std::lock_guard<std::mutex> guard(g_HookLock);
  g_FailureHook = hook;
  if (hook && g_FailureToReport) {
    g_FailureToReport = false;
    hook(TheSynth()->Error());
  }
}
