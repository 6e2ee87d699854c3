// Plays one merged MIDI image on the MIDI stream output: two 24000-byte stream buffers
// queued in turn and refilled by a callback thread of the player's own, which also stops
// or restarts the song at its end.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi_out.h"
#include "sound/midi_file.h"

constexpr int MIDI_BUFFER_COUNT = 2;
constexpr DWORD MIDI_BUFFER_SIZE = 24000;

enum MidiPlayState { MIDI_STOPPED = 0, MIDI_PLAYING = 1, MIDI_PAUSED = 2 };

class MidiPlayer : public MidiFile {
 public:
  explicit MidiPlayer(const std::string& fileName);
  // Tests open the stream on their own renderer.
  MidiPlayer(const std::string& fileName, MidiRenderer* renderer);
  ~MidiPlayer() override;

  void PlayMidi(int loop);
  void StopMidi(int mode);  // 0 stop and rewind, 1 pause

  int State();
  DWORD ReadPosition();
  int LoopFlag();

  // Converts the events at image offset `position` into the header's buffer; returns the
  // image bytes consumed.
  DWORD FillStreamBuffer(DWORD position, MIDIHDR& header);

  // Returns once the callback thread has handled every notice posted to it before this call,
  // false if it has not within timeoutMs: a caller that renders the stream itself (a test)
  // keeps in step with the refills and restarts instead of guessing how long they take.
  bool WaitForCallbackThread(DWORD timeoutMs);

 private:
  void OpenMidiStream(MidiRenderer* renderer);
  void CloseMidiStream();
  void QueueNextBuffer();
  bool AtEnd() const;
  void ReportError(const char* what, UINT code);
  void MidiCallbackThread();
  void EndThread();

  int m_NextBuffer = 0;
  HMIDISTRM m_Stream = nullptr;
  MIDIHDR m_Headers[MIDI_BUFFER_COUNT];
  std::vector<BYTE> m_Blocks[MIDI_BUFFER_COUNT];
  int m_BufferCount = MIDI_BUFFER_COUNT;
  DWORD m_BufferSize = MIDI_BUFFER_SIZE;
  DWORD m_ReadPosition = static_cast<DWORD>(MIDI_IMAGE_EVENTS);
  int m_State = MIDI_STOPPED;
  std::thread m_Thread;
  std::atomic<DWORD> m_ThreadId{0};
  std::atomic<bool> m_ThreadEnded{false};
  std::mutex m_SyncLock;
  std::condition_variable m_Synced;
  std::uintptr_t m_SyncAsked = 0;
  std::uintptr_t m_SyncHandled = 0;
  int m_Loop = 0;
  // The callback thread and the main (or game) thread both drive the player.
  std::recursive_mutex m_Lock;
};

// The text of a stream-out error code, for the report lines.
std::string MidiErrorText(UINT code);

// One player per music channel (null = none).
class MidiChannelList {
 public:
  ~MidiChannelList();
  void Resize(int channels);
  void StopAllMidi(int mode);
  // Replaces every player by a new one for the file and plays it; 1 when playing.
  int PlayMidiFile(int channel, const std::string& fileName, int loop);
  void DeleteAll();
  void Clear();
  MidiPlayer* At(int channel) const;
  int Size() const { return static_cast<int>(m_Players.size()); }

 private:
  std::vector<MidiPlayer*> m_Players;
};
