// The sound output shared by sound effects and music. A machine without a sound device
// gets one report-log line, the first time anything asks for the output; later requests
// fail quietly and the game goes on without sound.
#pragma once

bool AcquireSoundOutput();
void ReleaseSoundOutput();
// Lets the next failure report again (tests of the no-device start).
void ResetSoundOutputReport();
