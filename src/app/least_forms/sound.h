// Stand-in for sound effects and music until that subsystem lands: the calls the shell makes.
// The sound subsystem replaces this file (and sound.cpp).
#pragma once
#include <vector>

#include "platform/win_types.h"

struct SoundSlot {
  int bufferCount = 0;
  int playCount = 0;  // how often the slot was played (the stand-in has no buffers)
};

extern std::vector<SoundSlot> SoundSlots;

void PlaySoundSlot(SoundSlot& slot, DWORD flags);
void ReleaseSoundEffects();
void SetMusicSlotFile(int slot, const char* fileName);
void PlayMusicSlot(int channel, int slot, int loop, int midiStopMode, int force);
void StopMusic();
void ShutdownMusicManager();
