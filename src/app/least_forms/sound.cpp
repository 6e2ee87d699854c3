// Stand-in for sound and music (see sound.h): nothing is heard; the slots count their plays.
#include "app/least_forms/sound.h"

std::vector<SoundSlot> SoundSlots;

void PlaySoundSlot(SoundSlot& slot, DWORD) { ++slot.playCount; }
void ReleaseSoundEffects() {}
void SetMusicSlotFile(int, const char*) {}
void PlayMusicSlot(int, int, int, int, int) {}
void StopMusic() {}
void ShutdownMusicManager() {}
