// Our stand-in for the sound-buffer interface: one SDL2 output device and one callback
// that mixes every sound buffer and every streaming source (synthesiser, OGG players).
// Volumes are in hundredths of a decibel (0 loudest, -10000 silent) and pans run from
// -10000 (left only) to 10000 (right only), as the game code passes them.
#pragma once
#include <cstddef>
#include <string>

#include "platform/win_types.h"

constexpr LONG AUDIO_VOLUME_MIN = -10000;
constexpr LONG AUDIO_VOLUME_MAX = 0;
constexpr LONG AUDIO_PAN_LEFT = -10000;
constexpr LONG AUDIO_PAN_RIGHT = 10000;
constexpr DWORD AUDIO_FREQUENCY_ORIGINAL = 0;
constexpr WORD AUDIO_FORMAT_PCM = 1;

// The wave format of a buffer's samples (PCM only: 8-bit unsigned or 16-bit signed).
struct PcmFormat {
  WORD formatTag = 0;
  WORD channels = 0;
  DWORD samplesPerSec = 0;
  DWORD avgBytesPerSec = 0;
  WORD blockAlign = 0;
  WORD bitsPerSample = 0;
};

// True for a format the mixer can play: PCM, 1 or 2 channels, 8 or 16 bits, a sane rate and
// a block alignment that matches channels and bits.
bool IsPlayablePcmFormat(const PcmFormat& format);

// Amplitude factor of a volume in hundredths of a decibel: 10^(v/2000), 0 at -10000 and below.
float VolumeToAmplitude(LONG volume);

// The output device, shared by sound effects and music: each user opens it once and closes
// it once; the device closes with its last user. Opening fails on a machine without a
// sound device (AudioDeviceErrorText says why); the mix then still renders on request.
bool AudioDeviceAcquire();
std::string AudioDeviceErrorText();
void AudioDeviceRelease();
bool AudioDeviceIsOpen();
// The output rate of the mix (stereo float frames per second).
int AudioOutputRate();

// A sound buffer: samples converted to float on creation, played with its own volume, pan,
// frequency and position. Duplicates share the sample data of their original.
class AudioBuffer;
AudioBuffer* AudioCreateBuffer(const PcmFormat& format, const BYTE* data, std::size_t bytes);
AudioBuffer* AudioDuplicateBuffer(AudioBuffer* source);
void AudioReleaseBuffer(AudioBuffer* buffer);
void AudioPlay(AudioBuffer* buffer, bool loop);
void AudioStop(AudioBuffer* buffer);
bool AudioIsPlaying(AudioBuffer* buffer);
// Position in bytes of the buffer's own format.
void AudioSetPosition(AudioBuffer* buffer, DWORD bytePosition);
DWORD AudioGetPosition(AudioBuffer* buffer);
void AudioSetVolume(AudioBuffer* buffer, LONG volume);
LONG AudioGetVolume(AudioBuffer* buffer);
void AudioSetPan(AudioBuffer* buffer, LONG pan);
LONG AudioGetPan(AudioBuffer* buffer);
// Playback rate in samples per second; AUDIO_FREQUENCY_ORIGINAL plays at the file's rate.
void AudioSetFrequency(AudioBuffer* buffer, DWORD frequency);
DWORD AudioGetFrequency(AudioBuffer* buffer);
// The size of the buffer's sample data in bytes of its own format.
DWORD AudioGetBufferBytes(AudioBuffer* buffer);
// Number of buffers alive (originals and duplicates), to check releases.
int AudioLiveBufferCount();

// A streaming source mixed after the buffers. MixInto adds (never overwrites) its signal
// to `frames` stereo float frames at `rate`; it runs on the audio thread under the mixer
// lock, so it must not wait for the game.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void MixInto(float* stereo, int frames, int rate) = 0;
};
void AudioAddSource(AudioSource* source);
// After this returns the callback no longer touches the source.
void AudioRemoveSource(AudioSource* source);

// Mixes `frames` stereo frames into `out` (overwritten, clipped to -1..1), advancing every
// buffer and source: the audio callback calls this, and so do tests that capture sound.
void AudioRender(float* out, int frames);
// Manual rendering stops the device's own callback so that only AudioRender advances the
// mix (tests capture samples this way); off by default.
void AudioSetManualRendering(bool manual);
