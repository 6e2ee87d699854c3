/*
 * Mixes sound buffers and streaming sources into one stereo float stream, either from SDL's audio
 * thread or on request through AudioRender. Samples become floats when a buffer is created, and
 * MixLocked resamples, scales and sums them block by block. One mutex in the shared Mixer guards
 * the buffer and source lists and the play state of listed buffers, so the setters wait for a
 * block in progress. SDL calls that wait for a running callback are made after that mutex is
 * dropped, because the callback takes it too. The device is counted by users: the first acquire
 * opens it and the last release closes it.
 */
#include "platform/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/platform_log.h"

namespace {

constexpr int kOutputRate = 44100;

// Sample data shared by a buffer and its duplicates.
struct SampleData {
  std::vector<float> samples;  // interleaved, `channels` per frame
  int channels = 1;
  DWORD rate = 0;
  // Divisor for byte positions, so it must not be 0; IsPlayablePcmFormat rejects a zero block
  // alignment before it gets here.
  DWORD bytesPerFrame = 1;
  std::size_t frames = 0;
  DWORD bytes = 0;
};

}  // namespace

// Play state of one sound. Once the buffer is in the mixer's list, these fields are read and
// written under the mixer lock, while the sample data is const and can be shared by duplicates.
class AudioBuffer {
 public:
  std::shared_ptr<const SampleData> data;
  double position = 0.0;  // in source frames
  bool playing = false;
  bool loop = false;
  LONG volume = 0;
  LONG pan = 0;
  DWORD frequency = AUDIO_FREQUENCY_ORIGINAL;
  // Must change together with volume; caching it spares MixLocked a pow call for each block.
  float gain = 1.0f;  // cached VolumeToAmplitude(volume)
};

namespace {

struct Mixer {
  std::mutex lock;
  // Plain pointers: callers end a buffer with AudioReleaseBuffer, which takes it off this list
  // before deleting it.
  std::vector<AudioBuffer*> buffers;
  std::vector<AudioSource*> sources;
  std::vector<float> scratch;
  SDL_AudioDeviceID device = 0;
  int users = 0;
  // Kept even while no device is open, so a later AudioDeviceAcquire knows to leave the new device
  // paused.
  bool manual = false;
  std::string error;
};

Mixer& TheMixer() {
  static Mixer* mixer = new Mixer;  // never destroyed: the audio thread may outlive statics
  return *mixer;
}

std::atomic<int> g_liveBuffers{0};

// Overwrites out with frames * 2 floats. The caller must hold the mixer lock, since this walks
// both lists and moves every playing buffer's position.
void MixLocked(Mixer& m, float* out, int frames) {
  std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
  for (AudioBuffer* b : m.buffers) {
    if (!b->playing) continue;
    const SampleData& d = *b->data;
    if (d.frames == 0) {
      b->playing = false;
      continue;
    }
    // Source frames per output frame: a 22050 Hz sound gives 0.5, so each source frame spans two
    // output frames. Frequency 0 falls back to the sample's own rate.
    double step = static_cast<double>(b->frequency ? b->frequency : d.rate) / kOutputRate;
    const double end = static_cast<double>(d.frames);
    if (b->gain <= 0.0f) {
      // A silent buffer still moves on, so it ends when it would have ended.
      b->position += frames * step;
      if (b->position >= end) {
        if (b->loop) {
          b->position = std::fmod(b->position, end);
        } else {
          b->playing = false;
          b->position = end;
        }
      }
      continue;
    }
    // Pan only weakens the opposite side: pan 2000 multiplies left by VolumeToAmplitude(-2000) =
    // 0.1 and leaves right alone.
    float left = b->gain, right = b->gain;
    if (b->pan > 0) left *= VolumeToAmplitude(-b->pan);
    if (b->pan < 0) right *= VolumeToAmplitude(b->pan);
    for (int i = 0; i < frames; ++i) {
      // Tested before each read, so the frame index taken below is always inside the sample data.
      if (b->position >= end) {
        if (!b->loop) {
          b->playing = false;
          b->position = end;
          break;
        }
        // A fast rate over a short sound can step past the end more than once.
        b->position = std::fmod(b->position, end);
      }
      std::size_t f0 = static_cast<std::size_t>(b->position);
      std::size_t f1 = f0 + 1;
      // The last frame has no successor: a loop blends into frame 0 for a seamless join, a single
      // play repeats the last frame rather than read past the data.
      if (f1 >= d.frames) f1 = b->loop ? 0 : f0;
      // Linear interpolation: position 2.25 gives t = 0.25, so three quarters of frame 2 and one
      // quarter of frame 3.
      float t = static_cast<float>(b->position - static_cast<double>(f0));
      float l0, r0, l1, r1;
      if (d.channels == 2) {
        l0 = d.samples[f0 * 2];
        r0 = d.samples[f0 * 2 + 1];
        l1 = d.samples[f1 * 2];
        r1 = d.samples[f1 * 2 + 1];
      } else {
        l0 = r0 = d.samples[f0];
        l1 = r1 = d.samples[f1];
      }
      out[i * 2] += (l0 + (l1 - l0) * t) * left;
      out[i * 2 + 1] += (r0 + (r1 - r0) * t) * right;
      b->position += step;
    }
  }
  for (AudioSource* s : m.sources) s->MixInto(out, frames, kOutputRate);
  // Clipping comes after everything is summed: 0.8 + 0.7 = 1.5 becomes 1, while a third signal of
  // -0.6 would first bring it to 0.9.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Atomic because the callback reads it before taking the lock. Once set, the callback writes
// silence until AudioDeviceAcquire opens the device afresh.
std::atomic<bool> g_mixingFailed{false};

void SDLCALL AudioCallback(void*, Uint8* stream, int len) {
  Mixer& m = TheMixer();
  // len counts bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
  int frames = len / static_cast<int>(sizeof(float) * 2);
  // An exception must not leave the audio thread (that would end the program on the spot):
  // the sound stops, once reported, and the game goes on without it.
  if (!g_mixingFailed.load()) {
    try {
      // Inside the try block, so unwinding frees the lock before a handler logs.
      std::lock_guard<std::mutex> guard(m.lock);
      MixLocked(m, reinterpret_cast<float*>(stream), frames);
      return;
    } catch (const std::exception& e) {
      PlatformLog("audio thread: %s; the sound stops", e.what());
    } catch (...) {
      PlatformLog("audio thread: unknown exception; the sound stops");
    }
    g_mixingFailed.store(true);
  }
  // Zero bytes are 0.0f, which is silence; this also wipes a block left half mixed by an
  // exception.
  std::fill(stream, stream + len, Uint8{0});
}

}  // namespace

bool IsPlayablePcmFormat(const PcmFormat& f) {
  if (f.formatTag != AUDIO_FORMAT_PCM) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.samplesPerSec < 100 || f.samplesPerSec > 200000) return false;
  // For 16-bit stereo this must be 2 * 16 / 8 = 4. AudioCreateBuffer relies on the match when it
  // walks the bytes.
  return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

float VolumeToAmplitude(LONG volume) {
  // An exact 0 instead of 10^-5 lets MixLocked skip the sample work for silent buffers.
  if (volume <= AUDIO_VOLUME_MIN) return 0.0f;
  if (volume >= 0) return 1.0f;
  // For example -2000 gives 10^-1 = 0.1, and -600 gives about 0.5.
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

bool AudioDeviceAcquire() {
  Mixer& m = TheMixer();
  std::unique_lock<std::mutex> guard(m.lock);
  if (m.users > 0) {
    ++m.users;
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    m.error = SDL_GetError();
    return false;
  }
  g_mixingFailed.store(false);  // a device opened afresh mixes again
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = AudioCallback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to the device, so the mix keeps one known format.
  m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m.device == 0) {
    m.error = SDL_GetError();
    // Undoes the SDL_InitSubSystem above, so a failed attempt leaves no reference behind and users
    // stays 0.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  m.users = 1;
  SDL_AudioDeviceID device = m.device;
  bool manual = m.manual;
  guard.unlock();
  // The device opens paused; unpausing waits for the device lock, which the callback holds
  // while it waits for ours, so unpause outside.
  if (!manual) SDL_PauseAudioDevice(device, 0);
  return true;
}

void AudioDeviceRelease() {
  Mixer& m = TheMixer();
  SDL_AudioDeviceID device = 0;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    // A release without a matching acquire is ignored, and earlier users only lower the count.
    if (m.users == 0 || --m.users > 0) return;
    device = m.device;
    // Cleared under the lock so that AudioSetManualRendering no longer picks up a device about to
    // be closed.
    m.device = 0;
  }
  // Closing waits for a running callback, which takes the lock: do it outside.
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDeviceIsOpen() {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.users > 0;
}

std::string AudioDeviceErrorText() {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.error;
}

int AudioOutputRate() { return kOutputRate; }

// Returns null for a format the mixer can't play. The bytes are converted into the buffer's own
// storage, so data is not needed afterwards.
AudioBuffer* AudioCreateBuffer(const PcmFormat& format, const BYTE* data, std::size_t bytes) {
  if (!IsPlayablePcmFormat(format)) return nullptr;
  auto d = std::make_shared<SampleData>();
  d->channels = format.channels;
  d->rate = format.samplesPerSec;
  d->bytesPerFrame = format.blockAlign;
  // A partial frame at the end is dropped: 10 bytes of 4-byte frames give 2 frames and a size of 8
  // bytes.
  d->frames = bytes / format.blockAlign;
  d->bytes = static_cast<DWORD>(d->frames * format.blockAlign);
  std::size_t count = d->frames * format.channels;
  d->samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (format.bitsPerSample == 8) {
      // 8-bit samples are unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 about 0.992.
      d->samples[i] = (static_cast<int>(data[i]) - 128) / 128.0f;
    } else {
      // Joins two bytes, low byte first; the cast restores the sign, so 0x8000 becomes -32768 and
      // then -1.0.
      auto v = static_cast<std::int16_t>(data[i * 2] | (data[i * 2 + 1] << 8));
      d->samples[i] = v / 32768.0f;
    }
  }
  auto* b = new AudioBuffer;
  b->data = std::move(d);
  Mixer& m = TheMixer();
  // Taken only after the conversion, so a long sound does not hold up the audio thread.
  std::lock_guard<std::mutex> guard(m.lock);
  m.buffers.push_back(b);
  ++g_liveBuffers;
  return b;
}

AudioBuffer* AudioDuplicateBuffer(AudioBuffer* source) {
  if (!source) return nullptr;
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  auto* b = new AudioBuffer;
  b->data = source->data;
  // A duplicate starts stopped at the start, with the original's settings.
  b->volume = source->volume;
  b->gain = source->gain;
  b->pan = source->pan;
  b->frequency = source->frequency;
  m.buffers.push_back(b);
  ++g_liveBuffers;
  return b;
}

void AudioReleaseBuffer(AudioBuffer* buffer) {
  if (!buffer) return;
  Mixer& m = TheMixer();
  {
    std::lock_guard<std::mutex> guard(m.lock);
    m.buffers.erase(std::remove(m.buffers.begin(), m.buffers.end(), buffer), m.buffers.end());
  }
  // Off the list, the buffer can no longer be reached by the mix, so deleting it needs no lock.
  delete buffer;
  --g_liveBuffers;
}

int AudioLiveBufferCount() { return g_liveBuffers.load(); }

namespace {
// Runs f on the buffer under the mixer lock and returns its result by value. The lock is not
// recursive, so f must not call functions here that take it, and callers check for null first.
template <typename F>
auto WithBuffer(AudioBuffer* b, F f) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  return f(*b);
}
}  // namespace

void AudioPlay(AudioBuffer* buffer, bool loop) {
  if (!buffer) return;
  WithBuffer(buffer, [&](AudioBuffer& b) {
    // A sound that reached its end starts over, while one halted by AudioStop resumes where it
    // was.
    if (b.position >= static_cast<double>(b.data->frames)) b.position = 0;
    // An empty buffer never counts as playing.
    b.playing = b.data->frames > 0;
    b.loop = loop;
  });
}

void AudioStop(AudioBuffer* buffer) {
  if (!buffer) return;
  WithBuffer(buffer, [](AudioBuffer& b) { b.playing = false; });
}

bool AudioIsPlaying(AudioBuffer* buffer) {
  if (!buffer) return false;
  return WithBuffer(buffer, [](AudioBuffer& b) { return b.playing; });
}

void AudioSetPosition(AudioBuffer* buffer, DWORD bytePosition) {
  if (!buffer) return;
  WithBuffer(buffer, [&](AudioBuffer& b) {
    // Integer division rounds down to a whole frame: byte 10 of 4-byte frames is frame 2.
    double frame = static_cast<double>(bytePosition / b.data->bytesPerFrame);
    b.position = std::min(frame, static_cast<double>(b.data->frames));
  });
}

DWORD AudioGetPosition(AudioBuffer* buffer) {
  if (!buffer) return 0;
  return WithBuffer(buffer, [](AudioBuffer& b) {
    // The fraction is cut before scaling: position 2.75 with 4-byte frames reports byte 8.
    return static_cast<DWORD>(b.position) * b.data->bytesPerFrame;
  });
}

void AudioSetVolume(AudioBuffer* buffer, LONG volume) {
  if (!buffer) return;
  volume = std::clamp(volume, AUDIO_VOLUME_MIN, AUDIO_VOLUME_MAX);
  float gain = VolumeToAmplitude(volume);
  WithBuffer(buffer, [&](AudioBuffer& b) {
    b.volume = volume;
    b.gain = gain;
  });
}

LONG AudioGetVolume(AudioBuffer* buffer) {
  if (!buffer) return 0;
  return WithBuffer(buffer, [](AudioBuffer& b) { return b.volume; });
}

void AudioSetPan(AudioBuffer* buffer, LONG pan) {
  if (!buffer) return;
  pan = std::clamp(pan, AUDIO_PAN_LEFT, AUDIO_PAN_RIGHT);
  WithBuffer(buffer, [&](AudioBuffer& b) { b.pan = pan; });
}

LONG AudioGetPan(AudioBuffer* buffer) {
  if (!buffer) return 0;
  return WithBuffer(buffer, [](AudioBuffer& b) { return b.pan; });
}

void AudioSetFrequency(AudioBuffer* buffer, DWORD frequency) {
  if (!buffer) return;
  // 0 means the sample's own rate and must bypass the clamp, which would turn it into 100.
  if (frequency != AUDIO_FREQUENCY_ORIGINAL) frequency = std::clamp<DWORD>(frequency, 100, 200000);
  WithBuffer(buffer, [&](AudioBuffer& b) { b.frequency = frequency; });
}

DWORD AudioGetFrequency(AudioBuffer* buffer) {
  if (!buffer) return 0;
  return WithBuffer(buffer, [](AudioBuffer& b) { return b.frequency ? b.frequency : b.data->rate; });
}

DWORD AudioGetBufferBytes(AudioBuffer* buffer) {
  if (!buffer) return 0;
  return WithBuffer(buffer, [](AudioBuffer& b) { return b.data->bytes; });
}

void AudioAddSource(AudioSource* source) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  // A source listed twice would be mixed twice per block and run at double speed.
  if (std::find(m.sources.begin(), m.sources.end(), source) == m.sources.end())
    m.sources.push_back(source);
}

// Taking the lock waits out a mix in progress. A source must therefore not call this from its own
// MixInto, which runs with the lock held.
void AudioRemoveSource(AudioSource* source) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  m.sources.erase(std::remove(m.sources.begin(), m.sources.end(), source), m.sources.end());
}

// Needs room for frames * 2 floats and works without an open device.
void AudioRender(float* out, int frames) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> guard(m.lock);
  MixLocked(m, out, frames);
}

void AudioSetManualRendering(bool manual) {
  Mixer& m = TheMixer();
  SDL_AudioDeviceID device;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    m.manual = manual;
    device = m.device;
  }
  // Pausing waits for a callback in progress, which takes the lock: do it outside.
  if (device) SDL_PauseAudioDevice(device, manual ? 1 : 0);
}
