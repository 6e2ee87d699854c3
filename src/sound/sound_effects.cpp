/*
 * Loads WAV files into slots of mixer buffers and plays them by slot number. DS_Init has to
 * succeed first, because until then loading, playing and volume changes do nothing.
 * FillSoundFileList sizes the two global lists, LoadSoundEffects fills the slots that are still
 * empty, and PlaySoundSlot steps round a slot's buffers so a sound can overlap itself. The slot
 * functions call one another while holding the same lock, which is why it is recursive.
 * ReleaseSoundEffects frees the slots of the last load and closes the output.
 */
#include "sound/sound_effects.h"

#include <algorithm>
#include <mutex>

#include "runtime/checked_access.h"
#include "runtime/report_log.h"
#include "sound/sound_output.h"

std::vector<SoundSlot> SoundSlots;
std::vector<SoundFileEntry> SoundFileList;

// The steps are uneven: step 9 is 0.3 dB below full volume, step 5 is 5 dB below and step 1 is 30
// dB below.
const int SoundVolumeSteps[11] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};

namespace {

// The two list pointers refer to the vectors given to LoadSoundEffects, so those must outlive the
// store until ReleaseSoundEffects.
struct SoundEffectStore {
  bool ready = false;  // the output is open (no sound at all otherwise)
  HWND window = nullptr;
  std::vector<SoundSlot>* slots = nullptr;
  std::vector<SoundFileEntry>* entries = nullptr;
};

SoundEffectStore g_Store;
// Plays come on the main thread and the cursor sound and volume changes on the game
// thread; both touch a slot's next-buffer index.
std::recursive_mutex g_SlotLock;

}  // namespace

bool DS_Init(HWND window, DWORD, WORD, WORD) {
  std::lock_guard<std::recursive_mutex> guard(g_SlotLock);
  // A repeated call succeeds but keeps the first window and the lists already remembered.
  if (g_Store.ready) return true;
  if (!AcquireSoundOutput()) {
    TraceLine("DIRECTSOUNDCREATE_ERR!");
    return false;
  }
  g_Store.ready = true;
  g_Store.window = window;
  g_Store.slots = nullptr;
  g_Store.entries = nullptr;
  return true;
}

bool SoundEffectsReady() { return g_Store.ready; }

bool CreateSoundBufferFromWave(AudioBuffer** out, const std::string& fileName) {
  *out = nullptr;
  // Without an output this counts as success with a null buffer, so a silent machine reports no
  // load errors.
  if (!g_Store.ready) return true;
  WaveRecord wave;
  if (!ReadWaveFile(fileName, wave)) {
    TraceF("%s読み込み失敗！", fileName.c_str());
    return false;
  }
  *out = AudioCreateBuffer(wave.format, wave.data.data(), wave.data.size());
  // The file's samples are dropped whether or not the buffer could be made.
  FreeWaveData(wave);
  if (!*out) {
    TraceF("%s生成失敗！", fileName.c_str());
    return false;
  }
  return true;
}

bool DuplicateSlotBuffer(AudioBuffer** out, AudioBuffer* source) {
  *out = nullptr;
  if (!g_Store.ready) return true;
  *out = AudioDuplicateBuffer(source);
  return *out != nullptr;
}

// Builds the buffers in a local vector and moves them into the slot only when all exist, so after
// a failure the slot is empty and its bufferCount is 0.
bool LoadSoundSlot(SoundSlot& slot, const std::string& fileName, int bufferCount, int volume) {
  std::lock_guard<std::recursive_mutex> guard(g_SlotLock);
  if (!g_Store.ready) return true;
  // Has to come before the reset below, which would otherwise lose the pointers to the old
  // buffers.
  ReleaseSoundSlot(slot);
  slot = SoundSlot{};
  if (bufferCount < 1) {
    TraceF("%sのメモリ確保失敗！", fileName.c_str());
    return false;
  }
  std::vector<AudioBuffer*> buffers(static_cast<std::size_t>(bufferCount), nullptr);
  if (!CreateSoundBufferFromWave(&buffers[0], fileName)) return false;
  // A bufferCount of 3 gives one loaded buffer and two duplicates of it.
  for (int i = 1; i < bufferCount; ++i) {
    if (!DuplicateSlotBuffer(&buffers[static_cast<std::size_t>(i)], buffers[0])) {
      TraceF("%sのメモリ共用バッファの生成失敗！", fileName.c_str());
      // Nothing half-made stays behind: the slot plays nothing.
      for (AudioBuffer* b : buffers) AudioReleaseBuffer(b);
      return false;
    }
  }
  slot.buffers = std::move(buffers);
  slot.bufferCount = bufferCount;
  slot.fileName = fileName;
  if (volume != 0) {
    for (int i = 0; i < bufferCount; ++i) SetSoundSlotVolume(slot, i, volume, 0);
  }
  return true;
}

int LoadSoundEffects(std::vector<SoundSlot>& slots, std::vector<SoundFileEntry>& entries, int volumeOverride) {
  std::lock_guard<std::recursive_mutex> guard(g_SlotLock);
  g_Store.slots = &slots;
  g_Store.entries = &entries;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // A second call fills only the empty slots, so loaded sounds are kept and failed ones are
    // tried again.
    if (!slots[i].buffers.empty()) continue;
    const SoundFileEntry& entry = CheckedAt(entries, static_cast<std::int32_t>(i));
    int volume = volumeOverride != 0 ? volumeOverride : entry.volume;
    LoadSoundSlot(slots[i], entry.fileName, entry.duplicateCount, volume);
  }
  // The result is 1 even when files failed to load; those slots simply stay silent.
  return 1;
}

void PlaySoundSlot(SoundSlot& slot, DWORD flags) {
  std::lock_guard<std::recursive_mutex> guard(g_SlotLock);
  if (!g_Store.ready || slot.buffers.empty() || slot.bufferCount <= 0) return;
  // The index may be left over from a slot with other contents, so it is brought into range before
  // use.
  if (slot.nextBuffer < 0 || slot.nextBuffer >= slot.bufferCount) slot.nextBuffer = 0;
  AudioBuffer* buffer = slot.buffers[static_cast<std::size_t>(slot.nextBuffer)];
  if (!buffer) return;
  // A sound still playing is cut and starts again from the beginning.
  AudioStop(buffer);
  AudioSetPosition(buffer, 0);
  AudioPlay(buffer, (flags & 1) != 0);
  // With three buffers the index runs 0, 1, 2, 0, so a fourth quick play cuts off the first; with
  // one buffer each play restarts it.
  if (++slot.nextBuffer >= slot.bufferCount) slot.nextBuffer = 0;
}

int GetSoundBufferVolume(SoundSlot& slot, int bufferIndex) {
  std::lock_guard<std::recursive_mutex> guard(g_SlotLock);
  // The 0 returned for a missing buffer is also the value of full volume, so callers cannot tell
  // the two apart.
  if (!g_Store.ready || bufferIndex < 0 || bufferIndex >= static_cast<int>(slot.buffers.size())) return 0;
  return AudioGetVolume(slot.buffers[static_cast<std::size_t>(bufferIndex)]);
}

int SetSoundSlotVolume(SoundSlot& slot, int bufferIndex, int value, int relative) {
  std::lock_guard<std::recursive_mutex> guard(g_SlotLock);
  if (!g_Store.ready || bufferIndex < 0 || bufferIndex >= static_cast<int>(slot.buffers.size())) return 0;
  AudioBuffer* buffer = slot.buffers[static_cast<std::size_t>(bufferIndex)];
  if (!buffer) return 0;
  // A relative change of -300 on a buffer at -500 gives -800; the sum is clamped below, and the
  // clamped value is returned.
  if (relative == 1) value += GetSoundBufferVolume(slot, bufferIndex);
  value = std::clamp(value, static_cast<int>(AUDIO_VOLUME_MIN), static_cast<int>(AUDIO_VOLUME_MAX));
  AudioSetVolume(buffer, value);
  return value;
}

void ReleaseSoundSlot(SoundSlot& slot) {
  std::lock_guard<std::recursive_mutex> guard(g_SlotLock);
  if (!g_Store.ready || slot.buffers.empty()) return;
  // Duplicates first, then the buffer that owns the samples.
  for (std::size_t i = slot.buffers.size(); i-- > 1;) AudioReleaseBuffer(slot.buffers[i]);
  AudioReleaseBuffer(slot.buffers[0]);
  slot.buffers.clear();
  slot.bufferCount = 0;
  slot.nextBuffer = 0;
}

void ReleaseSoundEffects() {
  std::lock_guard<std::recursive_mutex> guard(g_SlotLock);
  if (!g_Store.ready) return;
  if (g_Store.slots) {
    // The slots have to be released while ready is still true, because ReleaseSoundSlot does
    // nothing once it is false.
    for (SoundSlot& slot : *g_Store.slots) ReleaseSoundSlot(slot);
  }
  g_Store.slots = nullptr;
  g_Store.entries = nullptr;
  g_Store.window = nullptr;
  g_Store.ready = false;
  ReleaseSoundOutput();
}

void FillSoundFileList(const std::vector<std::string>& systemSoundFiles,
                       const std::vector<std::string>& soundRecordFiles) {
  // Record 0 of the Sound table is the "none" entry; records 1.. follow the system sounds.
  // At least the 17 system slots exist even for an empty table.
  std::size_t n = std::max<std::size_t>(SYSTEM_SOUND_COUNT, 16 + soundRecordFiles.size());
  // Four record names, the first being the unused record 0, give n = 20: system sounds at 0..16
  // and records 1..3 at 17..19.
  SoundSlots.clear();
  SoundSlots.resize(n);
  SoundFileList.assign(n, SoundFileEntry{});
  for (int i = 0; i < SYSTEM_SOUND_COUNT; ++i) {
    SoundFileList[static_cast<std::size_t>(i)].fileName = CheckedAt(systemSoundFiles, i);
  }
  for (std::size_t r = 1; r < soundRecordFiles.size(); ++r) SoundFileList[16 + r].fileName = soundRecordFiles[r];
}

void HandlePlaySoundRequest(WPARAM number) {
  // An empty list has no slot 0 to fall back on, so it is turned away before the checked access.
  if (SoundSlots.empty()) return;
  PlaySoundSlot(CheckedAt(SoundSlots, static_cast<std::int32_t>(number)), 0);
}
