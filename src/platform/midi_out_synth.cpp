#include "platform/midi_out_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr const char* kDebianSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int kDrumChannel = 9;  // the synthesiser's percussion channel
constexpr int kDrumBank = 128;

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

// The SoundFont is read through these, so a read made while the audio thread plays the
// synthesiser (an instrument loaded late) is counted.
thread_local bool t_Playing = false;
std::atomic<long> g_ReadsWhilePlaying{0};

void* OpenSoundFontFile(const char* name) { return std::fopen(name, "rb"); }
int ReadSoundFontFile(void* buffer, fluid_long_long_t count, void* file) {
  if (t_Playing) g_ReadsWhilePlaying.fetch_add(1, std::memory_order_relaxed);
  if (count < 0) return FLUID_FAILED;
  const auto n = static_cast<std::size_t>(count);
  return std::fread(buffer, 1, n, static_cast<FILE*>(file)) == n ? FLUID_OK : FLUID_FAILED;
}
int SeekSoundFontFile(void* file, fluid_long_long_t offset, int origin) {
  return fseeko(static_cast<FILE*>(file), static_cast<off_t>(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
}
fluid_long_long_t TellSoundFontFile(void* file) {
  const off_t at = ftello(static_cast<FILE*>(file));
  return at < 0 ? FLUID_FAILED : static_cast<fluid_long_long_t>(at);
}
int CloseSoundFontFile(void* file) { return std::fclose(static_cast<FILE*>(file)) == 0 ? FLUID_OK : FLUID_FAILED; }

std::mutex g_HookLock;
void (*g_FailureHook)(const std::string&) = nullptr;
bool g_FailureToReport = false;

// The synthesiser and its SoundFont are made on a worker thread of its own, so start-up does not
// wait for them; until that is done every call is a no-op and the songs wait. The same worker
// then reads the instruments of each song it is told about; the audio thread stays out of the
// synthesiser meanwhile (BeginPlay), so it never waits on a file.
class FluidSynthSink : public MidiSynth {
 public:
  FluidSynthSink(std::string path, bool everySample, bool reportsFailure)
      : m_Path(std::move(path)),
        m_EverySample(everySample),
        m_ReportsFailure(reportsFailure),
        m_Worker([this] { Work(); }) {}

  ~FluidSynthSink() override {
    Stop();
    if (m_Synth) delete_fluid_synth(m_Synth);
    if (m_Settings) delete_fluid_settings(m_Settings);
  }

  // Ends the worker (whatever it was told and has not begun is dropped); any thread may ask.
  void Stop() {
    {
      std::lock_guard<std::mutex> guard(m_WorkLock);
      m_Quit = true;
    }
    m_WorkWake.notify_all();
    std::lock_guard<std::mutex> guard(m_JoinLock);
    if (m_Worker.joinable()) m_Worker.join();
  }

  void WaitLoaded() {
    std::unique_lock<std::mutex> lock(m_WorkLock);
    m_Idle.wait(lock, [this] { return m_Loaded.load() || m_Ended; });
  }

  void WaitReady() override {
    std::unique_lock<std::mutex> lock(m_WorkLock);
    m_Idle.wait(lock, [this] { return (m_Loaded.load() && !m_Job && !m_Preparing.load()) || m_Ended; });
  }

  bool Available() const override { return m_Loaded.load(std::memory_order_acquire); }

  bool BeginPlay() override {
    if (!Available() || m_Preparing.load(std::memory_order_acquire)) return false;
    if (!m_PlayLock.try_lock()) return false;
    t_Playing = true;
    return true;
  }

  void EndPlay() override {
    t_Playing = false;
    m_PlayLock.unlock();
  }

  void PrepareSong(const MidiSongPrograms& programs) override {
    std::lock_guard<std::mutex> guard(m_WorkLock);
    if (m_Quit || (m_Loaded.load() && !m_Dynamic)) return;  // failed, or every sample is in
    m_Job = programs;
    m_Preparing.store(true, std::memory_order_release);
    m_WorkWake.notify_all();
  }

  bool Ready() override {
    WaitLoaded();
    return m_Synth != nullptr;
  }
  std::string Error() override {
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
  void Work() {
    Load();
    std::unique_lock<std::mutex> lock(m_WorkLock);
    for (;;) {
      m_WorkWake.wait(lock, [this] { return m_Quit || m_Job.has_value(); });
      if (m_Quit) break;
      MidiSongPrograms job = std::move(*m_Job);
      m_Job.reset();
      lock.unlock();
      ReadInstruments(job);
      lock.lock();
      if (!m_Job) m_Preparing.store(false, std::memory_order_release);
      m_Idle.notify_all();
    }
    m_Ended = true;
    m_Preparing.store(false, std::memory_order_release);
    m_Idle.notify_all();
  }

  void Load() {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, QuietLog, nullptr);
    m_Settings = new_fluid_settings();
    if (!m_Settings) {
      Finish("new_fluid_settings failed");
      return;
    }
    fluid_settings_setnum(m_Settings, "synth.sample-rate", AudioOutputRate());
    fluid_settings_setint(m_Settings, "synth.threadsafe-api", 1);
    // A synthesiser without the setting reads every sample, as before it had one.
    m_Dynamic = !m_EverySample && fluid_settings_setint(m_Settings, "synth.dynamic-sample-loading", 1) == FLUID_OK;
    m_Synth = new_fluid_synth(m_Settings);
    if (!m_Synth) {
      Finish("new_fluid_synth failed");
      return;
    }
    if (fluid_sfloader_t* loader = new_fluid_defsfloader(m_Settings)) {
      fluid_sfloader_set_callbacks(loader, OpenSoundFontFile, ReadSoundFontFile, SeekSoundFontFile, TellSoundFontFile,
                                   CloseSoundFontFile);
      fluid_synth_add_sfloader(m_Synth, loader);  // tried before the built-in one
    }
    OneOpenMpThreadHere();
    m_SoundFontId = fluid_synth_sfload(m_Synth, m_Path.c_str(), 1);
    if (m_SoundFontId == FLUID_FAILED) {
      delete_fluid_synth(m_Synth);
      m_Synth = nullptr;
      Finish("SoundFont " + m_Path + " could not be loaded");
      return;
    }
    m_SoundFont = fluid_synth_get_sfont_by_id(m_Synth, m_SoundFontId);
    if (m_Dynamic) SetChannelsAside();
    Finish("");
  }

  void Finish(const std::string& error) {
    {
      std::lock_guard<std::mutex> guard(m_WorkLock);
      m_Error = error;
      if (!m_Synth) m_Dynamic = false;
      m_Loaded.store(true, std::memory_order_release);
    }
    m_Idle.notify_all();
    if (error.empty() || !m_ReportsFailure) return;
    std::lock_guard<std::mutex> guard(g_HookLock);
    if (g_FailureHook)
      g_FailureHook(error);
    else
      g_FailureToReport = true;
  }

  // The load gives every channel its first preset (and reads it); until a song plays a note on
  // a channel before choosing a program there, that preset is not needed. Each channel is left
  // without one and gets it back (ReadInstruments) before such a song plays.
  void SetChannelsAside() {
    for (int channel = 0; channel < 16; ++channel) {
      fluid_preset_t* preset = fluid_synth_get_channel_preset(m_Synth, channel);
      if (!preset) continue;
      m_FirstPresets[channel] = {fluid_preset_get_banknum(preset), fluid_preset_get_num(preset)};
      fluid_synth_unset_program(m_Synth, channel);
    }
  }

  bool Exists(int bank, int program) const {
    return m_SoundFont && fluid_sfont_get_preset(m_SoundFont, bank, program) != nullptr;
  }

  // Adds the first of the two presets the SoundFont has (the synthesiser's own fall-back when a
  // song asks for a preset it lacks).
  void Want(std::set<std::pair<int, int>>& wanted, int bank, int program, int fallbackBank, int fallbackProgram) const {
    if (Exists(bank, program))
      wanted.emplace(bank, program);
    else if (Exists(fallbackBank, fallbackProgram))
      wanted.emplace(fallbackBank, fallbackProgram);
  }

  int ChannelBank(int channel) const {
    int font = 0, bank = 0, program = 0;
    if (fluid_synth_get_program(m_Synth, channel, &font, &bank, &program) != FLUID_OK) return 0;
    return bank;
  }

  // The presets the song's program changes select, found as the synthesiser finds them: a
  // melodic channel takes the bank selected before the change, the percussion channel ignores
  // bank selects. System exclusive data may reset the parts or make another channel play
  // percussion, so such a song (and every one after it) also gets the other readings.
  void ReadInstruments(const MidiSongPrograms& song) {
    if (!m_Synth || !m_Dynamic) return;
    std::lock_guard<std::mutex> play(m_PlayLock);  // the audio thread leaves the synthesiser alone
    if (song.systemExclusive) m_SystemExclusiveSeen = true;
    const bool anyReading = m_SystemExclusiveSeen;
    std::set<std::pair<int, int>> wanted;
    if (anyReading) {
      Want(wanted, 0, 0, 0, 0);
      Want(wanted, kDrumBank, 0, kDrumBank, 0);
    }
    for (const MidiProgramUse& use : song.uses) {
      const int channel = use.channel & 0x0F, program = use.program & 0x7F;
      const bool drums = channel == kDrumChannel;
      if (!drums || anyReading) {
        const int bank = use.bank >= 0 ? use.bank : ChannelBank(channel);
        Want(wanted, bank, program, 0, program);
        if (anyReading) Want(wanted, 0, program, 0, program);
      }
      if (drums || anyReading) Want(wanted, kDrumBank, program, kDrumBank, 0);
    }
    for (int channel = 0; channel < 16; ++channel) {
      const auto& first = m_FirstPresets[channel];
      if ((song.notesBeforeAProgram >> channel & 1) && first.first >= 0 &&
          !fluid_synth_get_channel_preset(m_Synth, channel))
        fluid_synth_program_select(m_Synth, channel, m_SoundFontId, first.first, first.second);
    }
    // The new ones first: samples shared with the last song's instruments stay in.
    for (const auto& p : wanted)
      if (!m_Pinned.count(p)) fluid_synth_pin_preset(m_Synth, m_SoundFontId, p.first, p.second);
    for (const auto& p : m_Pinned)
      if (!wanted.count(p)) fluid_synth_unpin_preset(m_Synth, m_SoundFontId, p.first, p.second);
    m_Pinned = std::move(wanted);
  }

  const std::string m_Path;
  const bool m_EverySample;
  const bool m_ReportsFailure;
  fluid_settings_t* m_Settings = nullptr;
  fluid_synth_t* m_Synth = nullptr;
  fluid_sfont_t* m_SoundFont = nullptr;
  int m_SoundFontId = FLUID_FAILED;
  bool m_Dynamic = false;
  std::string m_Error;
  std::vector<float> m_Left, m_Right;  // used only on the rendering thread
  std::atomic<bool> m_Loaded{false};
  // Worker side: the song waiting to have its instruments read, and the presets kept in.
  std::mutex m_WorkLock;
  std::condition_variable m_WorkWake, m_Idle;
  std::optional<MidiSongPrograms> m_Job;
  std::atomic<bool> m_Preparing{false};  // a song's instruments are waited for
  bool m_Quit = false, m_Ended = false;
  bool m_SystemExclusiveSeen = false;
  std::set<std::pair<int, int>> m_Pinned;  // (bank, program)
  std::pair<int, int> m_FirstPresets[16] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1},
                                            {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1},
                                            {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};  // (bank, program)
  std::mutex m_PlayLock;  // held by the audio thread while it plays, by the worker while it reads
  std::mutex m_JoinLock;
  std::thread m_Worker;  // last: starts once the members above exist
};

FluidSynthSink* TheSynth() {
  // Made once, kept for the run (the audio thread may render it until the process ends).
  static FluidSynthSink* synth = [] {
    auto* made = new FluidSynthSink(MidiSoundFontPath(), false, true);
    // The worker ends before the program's objects go, even when nothing waited for it.
    std::atexit([] { TheSynth()->Stop(); });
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

std::unique_ptr<MidiSynth> MakeMidiSynth(const std::string& soundFont, bool everySample) {
  return std::make_unique<FluidSynthSink>(soundFont, everySample, false);
}

long MidiSampleReadsWhilePlaying() { return g_ReadsWhilePlaying.load(); }

MidiEventSink* ProgramMidiSynth() { return TheSynth(); }
void StartMidiSynth() { TheSynth(); }
void WaitMidiSynth() { TheSynth()->WaitReady(); }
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
