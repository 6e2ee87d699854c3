// The music manager: five music slots, each with an OGG and a MIDI file name and a kind
// saying which to try; one slot plays at a time, OGG files through the OGG player module
// (libvox.so, loaded at run time) and MIDI files through the MIDI stream player.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "sound/midi_player.h"
#include "vox/vox_api.h"

enum MusicSlot { MUSIC_SLOT_TITLE = 0, MUSIC_SLOT_WORLDMAP = 1, MUSIC_SLOT_CHALLENGE = 2, MUSIC_SLOT_OPTION = 3,
                 MUSIC_SLOT_STAGE = 4 };
constexpr int MUSIC_SLOT_COUNT = 5;

// Slot kinds: which file of a slot to try.
enum MusicSlotKind { MUSIC_TRY_OGG_THEN_MIDI = 0, MUSIC_OGG_ONLY = 1, MUSIC_MIDI_ONLY = 2 };
// What a channel plays.
enum MusicPlayingKind { MUSIC_PLAYING_NOTHING = 0, MUSIC_PLAYING_OGG = 1, MUSIC_PLAYING_MIDI = 2 };

// The program's two name tables ("bgm\Title.ogg" ... and "bgm\Title.mid" ...). Names are
// std::string rather than 260/264-character arrays, so a long Bgm name cannot overrun.
// SetMusicSlotFile changes them for the rest of the run, across re-initialisations too.
extern std::vector<std::string> OggMusicFiles;
extern std::vector<std::string> MidiMusicFiles;

// Feeds one player of the module into the mixer.
class VoxMixerSource : public AudioSource {
 public:
  explicit VoxMixerSource(VoxPlayer* player) : m_Player(player) {}
  void MixInto(float* stereo, int frames, int rate) override;

 private:
  VoxPlayer* m_Player;
};

struct VoxPlayers {
  std::vector<VoxPlayer*> players;
  std::vector<VoxMixerSource*> sources;
  int channelCount = 0;
  int currentChannel = -1;
  void* library = nullptr;
  CreateVoxFunction createVox = nullptr;

  bool Init();
  int CreateVoxPlayers(int channels);
  int PlayVoxFile(int channel, const std::string& fileName, int loop);
  void StopVox();
  void ReleaseVox();
  void FreePlayers();
};

// The class of the one global music object `MusicManager`.
class MusicManagerObject {
 public:
  ~MusicManagerObject();

  int initialised = 0;
  VoxPlayers m_Vox;
  std::vector<std::string>* oggNames = nullptr;
  MidiChannelList midiChannels;
  std::vector<std::string>* midiNames = nullptr;
  int currentSlot = -1;
  std::vector<int> slotKinds;
  std::vector<int> playingKinds;
  bool outputHeld = false;
};

extern MusicManagerObject MusicManager;

// Always initialises: without the OGG module (reported once in the report log) OGG music is
// off and MIDI music still plays.
int InitMusicManager(int channels, std::vector<std::string>& oggNames, std::vector<std::string>& midiNames, int slots);
int ResizeMusicChannels(int channels);
int SetMusicSlotFile(int slot, const std::string& fileName);
int PlayMusicSlot(int channel, int slot, int loop, int stopMode, int force);
void StopMusic();
void ShutdownMusicManager();
void DestroyMusicManager();
bool MusicManagerInitialised();
// A missing OGG module is reported once per run; this starts the count again (tests, which
// play many runs in one process).
void ForgetMusicModuleReport();

// The main window's PlayMusic request (WM_USER+6) once the caller has looked up the
// screen's music number, the Bgm record's file name and the loop value: slots 0..3 stop
// the music for number 0; the stage slot takes the file first and then stops for 0.
// Every request forces, so it always restarts its music.
void PlayRequestedMusic(int slot, int musicNumber, const std::string& bgmFileName, int loop);
