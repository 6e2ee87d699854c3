// The OGG player module: decodes Ogg Vorbis files with libvorbisfile and converts them to
// the host's output rate with an SDL audio stream; the host's mixer pulls the signal.
#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <mutex>
#include <new>
#include <vector>

#include "vox/vox_api.h"

namespace {

struct OggPlayer : VoxPlayer {
  std::mutex lock;
  OggVorbis_File file{};
  bool open = false;
  bool playing = false;
  bool draining = false;  // the file has ended; what is left in the converter still plays
  bool decodedSinceSeek = false;  // an empty file must not loop for ever without a sample
  int holes = 0;
  int loopsLeft = 0;
  int loopCount = 0;
  int channels = 0;
  long fileRate = 0;
  SDL_AudioStream* converter = nullptr;
  int converterRate = 0;
  std::vector<float> interleaved;
  std::vector<float> pulled;
};

void CloseFile(OggPlayer* p) {
  if (p->converter) {
    SDL_FreeAudioStream(p->converter);
    p->converter = nullptr;
  }
  if (p->open) {
    ov_clear(&p->file);
    p->open = false;
  }
  p->playing = false;
  p->draining = false;
}

int Load(VoxPlayer* self, const char* hostPath) {
  auto* p = static_cast<OggPlayer*>(self);
  std::lock_guard<std::mutex> guard(p->lock);
  CloseFile(p);
  if (!hostPath || ov_fopen(hostPath, &p->file) != 0) return 0;
  p->open = true;
  vorbis_info* info = ov_info(&p->file, -1);
  if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1000 || info->rate > 384000) {
    CloseFile(p);
    return 0;
  }
  p->channels = info->channels;
  p->fileRate = info->rate;
  return 1;
}

int Play(VoxPlayer* self) {
  auto* p = static_cast<OggPlayer*>(self);
  std::lock_guard<std::mutex> guard(p->lock);
  if (!p->open) return 0;
  ov_pcm_seek(&p->file, 0);
  if (p->converter) SDL_AudioStreamClear(p->converter);
  p->loopsLeft = p->loopCount;
  p->draining = false;
  p->decodedSinceSeek = false;
  p->holes = 0;
  p->playing = true;
  return 1;
}

int Stop(VoxPlayer* self) {
  auto* p = static_cast<OggPlayer*>(self);
  std::lock_guard<std::mutex> guard(p->lock);
  p->playing = false;
  return 1;
}

int Reset(VoxPlayer* self) {
  auto* p = static_cast<OggPlayer*>(self);
  std::lock_guard<std::mutex> guard(p->lock);
  CloseFile(p);
  p->loopCount = 0;
  return 1;
}

int SetLoop(VoxPlayer* self, int count) {
  auto* p = static_cast<OggPlayer*>(self);
  std::lock_guard<std::mutex> guard(p->lock);
  p->loopCount = count < 0 ? 0 : count;
  p->loopsLeft = p->loopCount;
  return 1;
}

// Decodes one piece of the file into the converter; false when nothing more will come.
bool DecodeMore(OggPlayer* p) {
  float** pcm = nullptr;
  int section = 0;
  long frames = ov_read_float(&p->file, &pcm, 4096, &section);
  if (frames == OV_HOLE) return ++p->holes < 64;  // a gap in the data: go on after it
  if (frames < 0) return false;
  if (frames == 0) {
    if (p->loopsLeft > 0 && p->decodedSinceSeek && ov_pcm_seek(&p->file, 0) == 0) {
      if (p->loopsLeft != VOX_LOOP_FOREVER) --p->loopsLeft;
      p->decodedSinceSeek = false;
      return true;
    }
    return false;
  }
  p->holes = 0;
  p->decodedSinceSeek = true;
  p->interleaved.resize(static_cast<std::size_t>(frames) * p->channels);
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < p->channels; ++c) p->interleaved[i * p->channels + c] = pcm[c][i];
  SDL_AudioStreamPut(p->converter, p->interleaved.data(),
                     static_cast<int>(p->interleaved.size() * sizeof(float)));
  return true;
}

int Render(VoxPlayer* self, float* stereo, int frames, int rate) {
  auto* p = static_cast<OggPlayer*>(self);
  std::unique_lock<std::mutex> guard(p->lock, std::try_to_lock);
  if (!guard.owns_lock() || !p->playing || !p->open || frames <= 0) return 0;
  if (!p->converter || p->converterRate != rate) {
    if (p->converter) SDL_FreeAudioStream(p->converter);
    p->converter = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(p->channels), static_cast<int>(p->fileRate),
                                      AUDIO_F32SYS, 2, rate);
    p->converterRate = rate;
    if (!p->converter) {
      p->playing = false;
      return 0;
    }
  }
  const int want = frames * 2 * static_cast<int>(sizeof(float));
  while (!p->draining && SDL_AudioStreamAvailable(p->converter) < want) {
    if (!DecodeMore(p)) {
      SDL_AudioStreamFlush(p->converter);
      p->draining = true;
    }
  }
  p->pulled.resize(static_cast<std::size_t>(frames) * 2);
  int got = SDL_AudioStreamGet(p->converter, p->pulled.data(), want);
  if (got < 0) got = 0;
  int produced = got / (2 * static_cast<int>(sizeof(float)));
  for (int i = 0; i < produced * 2; ++i) stereo[i] += p->pulled[static_cast<std::size_t>(i)];
  if (p->draining && SDL_AudioStreamAvailable(p->converter) == 0) p->playing = false;
  return produced;
}

int IsPlaying(VoxPlayer* self) {
  auto* p = static_cast<OggPlayer*>(self);
  std::lock_guard<std::mutex> guard(p->lock);
  return p->playing ? 1 : 0;
}

void Destroy(VoxPlayer* self) {
  auto* p = static_cast<OggPlayer*>(self);
  {
    std::lock_guard<std::mutex> guard(p->lock);
    CloseFile(p);
  }
  delete p;
}

const VoxOperations kOperations = {Load, Play, Stop, Reset, SetLoop, Render, IsPlaying, nullptr, nullptr, Destroy};

}  // namespace

extern "C" VoxPlayer* CreateVox() {
  auto* p = new (std::nothrow) OggPlayer;
  if (!p) return nullptr;
  p->ops = &kOperations;
  return p;
}
