// Sound effects: every WAV file of the project loaded into mixer buffers, played by number.
// Numbers 0..16 are the system sounds, 17 on the Sound database (record n at n + 16).
#pragma once
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/messages.h"
#include "sound/wave_file.h"

// The file names are std::string rather than fixed 260-character arrays, so a long name
// from the database cannot overrun anything.
struct SoundSlot {
  std::string fileName;
  std::vector<AudioBuffer*> buffers;  // [0] loaded, the rest duplicates sharing its samples
  int bufferCount = 0;                // stays 0 when loading failed
  int nextBuffer = 0;
};

// Start-up fills one entry per sound number: count 1, volume 0 and flag 1 (the flag is
// carried but not used here).
struct SoundFileEntry {
  std::string fileName;
  int duplicateCount = 1;
  int volume = 0;  // hundredths of a decibel; 0 keeps the buffer's own
  int flag = 1;
};

extern std::vector<SoundSlot> SoundSlots;
// The list of SoundFileEntry records that start-up fills (also called the SoundFileEntry list).
extern std::vector<SoundFileEntry> SoundFileList;

// Volume of each step 0..10 of the sound-volume option, in hundredths of a decibel.
extern const int SoundVolumeSteps[11];

// Number of system sounds at the front of SoundSlots.
constexpr int SYSTEM_SOUND_COUNT = 17;

// Opens the sound output. The format arguments are kept for the callers: the mixer runs
// at its own rate and converts each buffer when it is loaded. False on a machine without a
// sound device: the caller goes on without sound (every call here then does nothing).
bool DS_Init(HWND window, DWORD sampleRate, WORD bitsPerSample, WORD channels);
bool SoundEffectsReady();

int LoadSoundEffects(std::vector<SoundSlot>& slots, std::vector<SoundFileEntry>& entries, int volumeOverride);
bool LoadSoundSlot(SoundSlot& slot, const std::string& fileName, int bufferCount, int volume);
bool CreateSoundBufferFromWave(AudioBuffer** out, const std::string& fileName);
bool DuplicateSlotBuffer(AudioBuffer** out, AudioBuffer* source);
void PlaySoundSlot(SoundSlot& slot, DWORD flags);
int SetSoundSlotVolume(SoundSlot& slot, int bufferIndex, int value, int relative);
int GetSoundBufferVolume(SoundSlot& slot, int bufferIndex);
void ReleaseSoundSlot(SoundSlot& slot);
void ReleaseSoundEffects();

// Start-up's filling of the two lists: the 17 system file names, then one per Sound
// record (record 1 first), every entry count 1, volume 0, flag 1.
void FillSoundFileList(const std::vector<std::string>& systemSoundFiles,
                       const std::vector<std::string>& soundRecordFiles);

// The main window's PlaySound request (WM_USER+5): plays slot wParam; a number outside the
// list is reported by the checked access (which asks the window to close) and slot 0 plays.
void HandlePlaySoundRequest(WPARAM number);
