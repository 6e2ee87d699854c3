// The OGG player module: decodes Ogg Vorbis files with libvorbisfile and converts them to
// the host's output rate with an SDL audio stream; the host's mixer pulls the signal.
#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
  // A chained file holds logical streams one after another, each with a format of its own: the
  // converter takes stereo at the rate of the stream being decoded, and what it still holds of
  // the previous rate waits in `carried` when the rate changes.
  long fileRate = 0;
  SDL_AudioStream* converter = nullptr;
  int converterRate = 0;
  std::vector<float> interleaved;
  std::vector<float> pulled;
  std::vector<float> carried;  // stereo at the host rate, played before the converter's output
  std::size_t carriedAt = 0;
};

bool SaneFormat(const vorbis_info* info) {
  return info && info->channels >= 1 && info->channels <= 8 && info->rate >= 1000 && info->rate <= 384000;
}

// The front left and right of the stream's channels (Vorbis order: L, R; L, C, R; FL, FR, ...).
int RightChannel(int channels) { return channels == 1 ? 0 : (channels == 3 || channels >= 5) ? 2 : 1; }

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
  p->carried.clear();
  p->carriedAt = 0;
}

// Opens only a regular file, never blocking on the open (a pipe under the name would).
FILE* OpenRegular(const char* hostPath) {
  int fd = ::open(hostPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return f;
}

int Load(VoxPlayer* self, const char* hostPath) {
  auto* p = static_cast<OggPlayer*>(self);
  std::lock_guard<std::mutex> guard(p->lock);
  CloseFile(p);
  FILE* f = hostPath ? OpenRegular(hostPath) : nullptr;
  if (!f) return 0;
  if (ov_open_callbacks(f, &p->file, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    // A failed open can leave some of its tables behind; the file itself is ours to close.
    p->file.datasource = nullptr;
    ov_clear(&p->file);
    std::fclose(f);
    return 0;
  }
  p->open = true;
  // Every logical stream must have a format we can play, not only the first.
  for (int i = 0, n = static_cast<int>(ov_streams(&p->file)); i < n; ++i)
    if (!SaneFormat(ov_info(&p->file, i))) {
      CloseFile(p);
      return 0;
    }
  p->fileRate = ov_info(&p->file, 0)->rate;
  return 1;
}

int Play(VoxPlayer* self) {
  auto* p = static_cast<OggPlayer*>(self);
  std::lock_guard<std::mutex> guard(p->lock);
  if (!p->open) return 0;
  ov_pcm_seek(&p->file, 0);
  if (p->converter) SDL_AudioStreamClear(p->converter);
  p->carried.clear();
  p->carriedAt = 0;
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

// A new stream rate: what the converter holds of the old one moves to `carried`, then a
// converter for the new rate takes over.
bool Reconvert(OggPlayer* p, long rate) {
  if (p->converter) {
    SDL_AudioStreamFlush(p->converter);
    const int available = SDL_AudioStreamAvailable(p->converter);
    if (available > 0) {
      p->carried.erase(p->carried.begin(), p->carried.begin() + static_cast<std::ptrdiff_t>(p->carriedAt));
      p->carriedAt = 0;
      const std::size_t at = p->carried.size();
      p->carried.resize(at + static_cast<std::size_t>(available) / sizeof(float));
      const int got = SDL_AudioStreamGet(p->converter, p->carried.data() + at, available);
      p->carried.resize(at + static_cast<std::size_t>(got > 0 ? got : 0) / sizeof(float));
    }
    SDL_FreeAudioStream(p->converter);
  }
  p->fileRate = rate;
  p->converter = SDL_NewAudioStream(AUDIO_F32SYS, 2, static_cast<int>(rate), AUDIO_F32SYS, 2, p->converterRate);
  return p->converter != nullptr;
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
  // The format of the stream these samples came from: only its own channels exist in pcm.
  const vorbis_info* info = ov_info(&p->file, section);
  if (!SaneFormat(info)) return false;
  if (info->rate != p->fileRate && !Reconvert(p, info->rate)) return false;
  const int right = RightChannel(info->channels);
  p->interleaved.resize(static_cast<std::size_t>(frames) * 2);
  for (long i = 0; i < frames; ++i) {
    p->interleaved[i * 2] = pcm[0][i];
    p->interleaved[i * 2 + 1] = pcm[right][i];
  }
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
    p->converter = SDL_NewAudioStream(AUDIO_F32SYS, 2, static_cast<int>(p->fileRate), AUDIO_F32SYS, 2, rate);
    p->converterRate = rate;
    if (!p->converter) {
      p->playing = false;
      return 0;
    }
  }
  const int frameBytes = 2 * static_cast<int>(sizeof(float));
  auto carriedFrames = [p] { return static_cast<int>((p->carried.size() - p->carriedAt) / 2); };
  while (!p->draining && carriedFrames() + SDL_AudioStreamAvailable(p->converter) / frameBytes < frames) {
    if (!DecodeMore(p)) {
      SDL_AudioStreamFlush(p->converter);
      p->draining = true;
    }
  }
  // What is left of an earlier stream rate first, then the converter.
  int produced = std::min(frames, carriedFrames());
  for (int i = 0; i < produced * 2; ++i) stereo[i] += p->carried[p->carriedAt + static_cast<std::size_t>(i)];
  p->carriedAt += static_cast<std::size_t>(produced) * 2;
  if (p->carriedAt == p->carried.size()) {
    p->carried.clear();
    p->carriedAt = 0;
  }
  p->pulled.resize(static_cast<std::size_t>(frames - produced) * 2);
  int got = produced < frames ? SDL_AudioStreamGet(p->converter, p->pulled.data(), (frames - produced) * frameBytes) : 0;
  if (got < 0) got = 0;
  const int fromConverter = got / frameBytes;
  for (int i = 0; i < fromConverter * 2; ++i) stereo[produced * 2 + i] += p->pulled[static_cast<std::size_t>(i)];
  produced += fromConverter;
  if (p->draining && carriedFrames() == 0 && SDL_AudioStreamAvailable(p->converter) == 0) p->playing = false;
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
