/*
 * Plays the music slots, each from an OGG file through a loaded module or from a MIDI file.
 * InitMusicManager must come first; SetMusicSlotFile then records a slot's name and which kinds to
 * try, and PlayMusicSlot tries OGG before MIDI and silences the other kind once one has started.
 * PlayRequestedMusic joins these two steps. The state sits in the one MusicManager object, and the
 * functions that work on it take g_MusicLock, recursive because they call one another.
 */
#include "sound/music_manager.h"

#include "platform/audio_module.h"
#include "platform/midi_out_synth.h"
#include "platform/path_layer.h"
#include "runtime/checked_access.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"
#include "sound/sound_output.h"

std::vector<std::string> OggMusicFiles = {"bgm\\Title.ogg", "bgm\\WorldMap.ogg", "bgm\\Challenge.ogg",
                                          "bgm\\Option.ogg", "bgm\\Stage.ogg"};
std::vector<std::string> MidiMusicFiles = {"bgm\\Title.mid", "bgm\\WorldMap.mid", "bgm\\Challenge.mid",
                                           "bgm\\Option.mid", "bgm\\Stage.mid"};

MusicManagerObject MusicManager;

namespace {

// Requests come on the main thread, and on the game thread when the options scene switches
// music off or on; the lock keeps the two apart.
std::recursive_mutex g_MusicLock;
bool g_VoxReported = false;  // a missing module is reported once per run, not per re-initialisation

// On the loader thread, once per run.
void ReportMidiSynthFailure(const std::string& error) {
  WriteReport("MIDIの音源を用意できません。MIDIの音楽は鳴りません（%s）", error.c_str());
}

}  // namespace

void ForgetMusicModuleReport() {
  std::lock_guard<std::recursive_mutex> lock(g_MusicLock);
  g_VoxReported = false;
}

void VoxMixerSource::MixInto(float* stereo, int frames, int rate) {
  m_Player->ops->Render(m_Player, stereo, frames, rate);
}

bool VoxPlayers::Init() {
  if (library && createVox) return true;
  std::string error;
  library = LoadAudioModule("libvox.so", error);
  createVox = reinterpret_cast<CreateVoxFunction>(FindAudioModuleEntry(library, "CreateVox"));
  if (!createVox) {
    // A missing library keeps the loader's own error text; a loaded one without the entry gets its
    // own message. Both end with library and createVox null, so a later Init tries again.
    if (!library) error = "libvox.so: " + error;
    else error = "libvox.so: CreateVox missing";
    FreeAudioModule(library);
    library = nullptr;
    // Without the module OGG music is off; MIDI music still plays.
    if (!g_VoxReported) WriteReport("oggの初期化に失敗！ OGGの音楽は鳴りません（%s）", error.c_str());
    g_VoxReported = true;
    return false;
  }
  return true;
}

void VoxPlayers::FreePlayers() {
  // The mixer sources go first: each holds a pointer to its player and renders through it, so a
  // destroyed player must have no source left.
  for (VoxMixerSource* s : sources) {
    AudioRemoveSource(s);
    delete s;
  }
  sources.clear();
  for (VoxPlayer* p : players) {
    if (p) p->ops->Destroy(p);
  }
  players.clear();
  channelCount = 0;
  currentChannel = -1;
}

int VoxPlayers::CreateVoxPlayers(int channels) {
  FreePlayers();
  // Without the module this succeeds with no players, and PlayVoxFile then refuses every channel,
  // so PlayMusicSlot can fall back to MIDI.
  if (!createVox) return 1;
  for (int i = 0; i < channels; ++i) {
    VoxPlayer* p = createVox();
    if (!p || !p->ops) {
      ReportOutOfMemory();
      return 0;
    }
    players.push_back(p);
    auto* source = new VoxMixerSource(p);
    sources.push_back(source);
    AudioAddSource(source);
  }
  channelCount = channels;
  return 1;
}

int VoxPlayers::PlayVoxFile(int channel, const std::string& fileName, int loop) {
  // These tests come before StopVox, so a refused name or channel leaves the current OGG song
  // playing; a file that fails to load does not.
  if (fileName.empty() || !AcceptDataName(fileName) || !FileExists(fileName)) return 0;
  if (channel < 0 || channel >= static_cast<int>(players.size())) return 0;
  StopVox();
  VoxPlayer* p = players[static_cast<std::size_t>(channel)];
  p->ops->Reset(p);
  // The module is outside the program: it gets the name as the host's own path.
  if (!p->ops->Load(p, HostPath(fileName).c_str())) {
    WriteReport("%s は再生できないOGGファイルです", fileName.c_str());
    currentChannel = -1;
    return 0;
  }
  p->ops->SetLoop(p, loop ? VOX_LOOP_FOREVER : 0);
  p->ops->Play(p);
  currentChannel = channel;
  return 1;
}

void VoxPlayers::StopVox() {
  if (currentChannel >= 0 && currentChannel < static_cast<int>(players.size())) {
    VoxPlayer* p = players[static_cast<std::size_t>(currentChannel)];
    p->ops->Stop(p);
  }
  currentChannel = -1;
}

void VoxPlayers::ReleaseVox() {
  // The players are destroyed before the library is freed, because the functions they are driven
  // through come from it.
  FreePlayers();
  FreeAudioModule(library);
  library = nullptr;
  createVox = nullptr;
}

MusicManagerObject::~MusicManagerObject() { DestroyMusicManager(); }

bool MusicManagerInitialised() {
  std::lock_guard<std::recursive_mutex> guard(g_MusicLock);
  return MusicManager.initialised != 0;
}

int ResizeMusicChannels(int channels) {
  std::lock_guard<std::recursive_mutex> guard(g_MusicLock);
  MusicManagerObject& m = MusicManager;
  m.midiChannels.Resize(channels);
  m.m_Vox.CreateVoxPlayers(channels);
  m.playingKinds.assign(static_cast<std::size_t>(channels < 0 ? 0 : channels), MUSIC_PLAYING_NOTHING);
  return 1;
}

int InitMusicManager(int channels, std::vector<std::string>& oggNames, std::vector<std::string>& midiNames, int slots) {
  std::lock_guard<std::recursive_mutex> guard(g_MusicLock);
  MusicManagerObject& m = MusicManager;
  if (m.initialised) ShutdownMusicManager();
  m.midiChannels.Clear();
  m.playingKinds.clear();
  if (!m.m_Vox.Init()) TraceLine("m_Vox.Init失敗！");
  // Kept so that ShutdownMusicManager releases the output only if it was acquired here.
  m.outputHeld = AcquireSoundOutput();
  if (m.outputHeld) {
    // The SoundFont starts loading here, once per run, on a thread of its own: start-up goes
    // on, and a song asked for meanwhile begins when the synthesiser is made.
    SetMidiSynthFailureHook(ReportMidiSynthFailure);
    ProgramMidiRenderer();
  }
  m.initialised = 1;
  ResizeMusicChannels(channels);
  // Only the addresses are kept: the caller's lists must outlive the manager's use of them, and
  // SetMusicSlotFile writes into them.
  m.oggNames = &oggNames;
  m.midiNames = &midiNames;
  m.slotKinds.assign(static_cast<std::size_t>(slots < 0 ? 0 : slots), MUSIC_TRY_OGG_THEN_MIDI);
  m.currentSlot = -1;
  return 1;
}

int SetMusicSlotFile(int slot, const std::string& fileName) {
  std::lock_guard<std::recursive_mutex> guard(g_MusicLock);
  MusicManagerObject& m = MusicManager;
  if (!m.initialised) return 1;
  std::string& ogg = CheckedAt(*m.oggNames, slot);
  std::string& mid = CheckedAt(*m.midiNames, slot);
  int& kind = CheckedAt(m.slotKinds, slot);
  std::string extension;
  if (!GetExtensionString(extension, fileName)) {
    // With both names empty PlayMusicSlot finds nothing to play: PlayVoxFile turns down an empty
    // name and PlayMidiFile one without a dot.
    ogg.clear();
    mid.clear();
    kind = MUSIC_TRY_OGG_THEN_MIDI;
    return 0;
  }
  if (extension == "mid" || extension == "MID") {
    ReplaceExtensionString(mid, fileName, "mid");
    kind = MUSIC_MIDI_ONLY;
    return 1;
  }
  if (extension == "ogg" || extension == "OGG") {
    ogg = fileName;
    kind = MUSIC_OGG_ONLY;
    return 1;
  }
  // Another extension puts the same name in both lists. For "song.Ogg" only the OGG try can work,
  // as PlayMidiFile accepts "mid" alone.
  ogg = fileName;
  mid = fileName;
  kind = MUSIC_TRY_OGG_THEN_MIDI;
  return 0;
}

int PlayMusicSlot(int channel, int slot, int loop, int stopMode, int force) {
  std::lock_guard<std::recursive_mutex> guard(g_MusicLock);
  MusicManagerObject& m = MusicManager;
  // Asking for the slot already current does nothing unless force is set. The 1 returned here, as
  // when uninitialised, does not mean a song was started.
  if (!m.initialised || (slot == m.currentSlot && !force)) return 1;
  m.currentSlot = slot;
  const int kind = CheckedAt(m.slotKinds, slot);
  const std::string& ogg = CheckedAt(*m.oggNames, slot);
  const std::string& mid = CheckedAt(*m.midiNames, slot);
  int& playing = CheckedAt(m.playingKinds, channel);
  if (kind == MUSIC_TRY_OGG_THEN_MIDI || kind == MUSIC_OGG_ONLY) {
    if (m.m_Vox.PlayVoxFile(channel, ogg, loop)) {
      playing = MUSIC_PLAYING_OGG;
      // A slot that is OGG only stops and rewinds MIDI whatever the caller asked; otherwise
      // stopMode decides, 1 pausing it.
      m.midiChannels.StopAllMidi(kind == MUSIC_OGG_ONLY ? 0 : stopMode);
      return 1;
    }
  }
  if (kind == MUSIC_TRY_OGG_THEN_MIDI || kind == MUSIC_MIDI_ONLY) {
    if (m.midiChannels.PlayMidiFile(channel, mid, loop)) {
      playing = MUSIC_PLAYING_MIDI;
      m.m_Vox.StopVox();
      return 1;
    }
  }
  playing = MUSIC_PLAYING_NOTHING;
  // Forgotten on failure, so the same slot can be asked for again without force.
  m.currentSlot = -1;
  m.m_Vox.StopVox();
  m.midiChannels.StopAllMidi(0);
  return 0;
}

void StopMusic() {
  std::lock_guard<std::recursive_mutex> guard(g_MusicLock);
  if (!MusicManager.initialised) return;
  // currentSlot stays as it is, so starting the same slot again takes force, which
  // PlayRequestedMusic passes.
  MusicManager.midiChannels.StopAllMidi(0);
  MusicManager.m_Vox.StopVox();
}

void ShutdownMusicManager() {
  std::lock_guard<std::recursive_mutex> guard(g_MusicLock);
  MusicManagerObject& m = MusicManager;
  if (!m.initialised) return;
  // Players of both kinds go before the sound output is released.
  m.m_Vox.ReleaseVox();
  m.midiChannels.Clear();
  m.playingKinds.clear();
  m.currentSlot = -1;
  m.initialised = 0;
  if (m.outputHeld) {
    WaitMidiSynth();  // no loader outlives the music it was for
    ReleaseSoundOutput();
  }
  m.outputHeld = false;
}

void DestroyMusicManager() {
  std::lock_guard<std::recursive_mutex> guard(g_MusicLock);
  ShutdownMusicManager();
  MusicManager.slotKinds.clear();
  MusicManager.playingKinds.clear();
  // ShutdownMusicManager returns early when uninitialised, so the module is released here for that
  // case too.
  MusicManager.m_Vox.ReleaseVox();
}

void PlayRequestedMusic(int slot, int musicNumber, const std::string& bgmFileName, int loop) {
  std::lock_guard<std::recursive_mutex> guard(g_MusicLock);
  if (!MusicManager.initialised) return;
  if (slot >= MUSIC_SLOT_TITLE && slot <= MUSIC_SLOT_OPTION) {
    if (musicNumber == 0) {
      StopMusic();
      return;
    }
    SetMusicSlotFile(slot, bgmFileName);
    PlayMusicSlot(0, slot, loop, 0, 1);
  } else if (slot == MUSIC_SLOT_STAGE) {
    // Here the name is stored even when number 0 stops the music; for the slots above, 0 stops it
    // and leaves the name alone.
    SetMusicSlotFile(slot, bgmFileName);
    if (musicNumber == 0) StopMusic();
    else PlayMusicSlot(0, slot, loop, 0, 1);
  }
}
