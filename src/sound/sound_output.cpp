/*
 * Opens and closes the shared audio device; the atomic exchange lets just one failing caller write
 * the report line until the flag is reset.
 */
#include "sound/sound_output.h"

#include <atomic>

#include "platform/audio_mixer.h"
#include "runtime/report_log.h"

namespace {
std::atomic<bool> g_Reported{false};
}

bool AcquireSoundOutput() {
  if (AudioDeviceAcquire()) return true;
  if (!g_Reported.exchange(true)) {
    WriteReport("サウンドデバイスが使えません。音なしで続けます（%s）", AudioDeviceErrorText().c_str());
  }
  return false;
}

void ReleaseSoundOutput() { AudioDeviceRelease(); }

void ResetSoundOutputReport() { g_Reported = false; }
