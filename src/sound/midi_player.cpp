/*
 * Plays the merged image by turning its events into stream records, a buffer at a time. Opening
 * starts the callback thread, opens the stream on that thread's id and queues the first buffer;
 * PlayMidi then sets the stream going and queues the second. The last record of a filled buffer
 * asks for a notice, on which the callback thread queues the next buffer or, at the end of the
 * track, rewinds and perhaps replays. m_Lock guards the state both sides share, and is recursive
 * because the locked methods call one another.
 */
#include "sound/midi_player.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/clock.h"
#include "platform/messages.h"
#include "runtime/report_log.h"
#include "runtime/thread.h"

namespace {

DWORD Be32(const BYTE* p) { return (static_cast<DWORD>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
DWORD Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
void PutLe32(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
  p[3] = static_cast<BYTE>(v >> 24);
}

constexpr DWORD kEndOfTrackWord = 0x002FFF;  // FF 2F 00 packed as a short message
// Posted to the callback thread behind the notices a caller waits for; wParam = its number.
constexpr UINT kSyncMessage = WM_APP + 1;

}  // namespace

MidiPlayer::MidiPlayer(const std::string& fileName) : MidiFile(fileName) {
  if (HasImage()) OpenMidiStream(ProgramMidiRenderer());
}

MidiPlayer::MidiPlayer(const std::string& fileName, MidiRenderer* renderer) : MidiFile(fileName) {
  if (HasImage()) OpenMidiStream(renderer);
}

MidiPlayer::~MidiPlayer() { CloseMidiStream(); }

std::string MidiErrorText(UINT code) { return MidiOutErrorText(code); }

void MidiPlayer::ReportError(const char* what, UINT code) {
  WriteReportAndTrace("Midi %s %s %s", m_FileName.c_str(), what, MidiErrorText(code).c_str());
}

// The end is the first event offset plus the track length stored in the image: a length of 100
// puts it at 22 + 100 = 122. An image too short to hold that length counts as finished.
bool MidiPlayer::AtEnd() const {
  if (m_Image.size() < MIDI_IMAGE_EVENTS) return true;
  DWORD end = static_cast<DWORD>(MIDI_IMAGE_EVENTS) + Be32(m_Image.data() + MIDI_IMAGE_TRACK_LENGTH);
  return m_ReadPosition >= end || m_ReadPosition >= m_Image.size();
}

void MidiPlayer::OpenMidiStream(MidiRenderer* renderer) {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  // The song's instruments are read now, on the synthesiser's worker; the song waits for them.
  if (renderer) renderer->Sink()->PrepareSong(ProgramsOfImage(m_Image));
  m_NextBuffer = 0;
  for (int i = 0; i < MIDI_BUFFER_COUNT; ++i) {
    m_Blocks[i].assign(m_BufferSize, 0);
    m_Headers[i] = MIDIHDR{};
    m_Headers[i].lpData = m_Blocks[i].data();
    m_Headers[i].dwBufferLength = m_BufferSize;
    m_Headers[i].dwUser = static_cast<std::uintptr_t>(i);
  }
  m_Thread = std::thread([this] {
    try {
      MidiCallbackThread();
    } catch (...) {
      // The thread is marked ended even after an exception, or CloseMidiStream would keep posting
      // to a queue that is gone.
      ReleaseMessageQueue();
      EndThread();
      CloseOnUncaughtException("MIDI thread");
    }
  });
  // The thread's queue must exist before the stream can post to it.
  while (m_ThreadId.load() == 0) Sleep(1);
  while (!PostThreadMessage(m_ThreadId.load(), WM_APP, 0, 0) && !m_ThreadEnded.load()) Sleep(1);

  UINT r = midiStreamOpenOn(renderer, &m_Stream, m_ThreadId.load());
  if (r != MMSYSERR_NOERROR) {
    ReportError("Open", r);
    m_Stream = nullptr;
  }
  if (m_Stream) {
    MIDIPROPTIMEDIV division;
    // The image stores the division high byte first: 01 E0 gives 0x01E0, 480 ticks per quarter
    // note.
    division.dwTimeDiv = (m_Image[MIDI_IMAGE_DIVISION] << 8) | m_Image[MIDI_IMAGE_DIVISION + 1];
    r = midiStreamProperty(m_Stream, reinterpret_cast<BYTE*>(&division), MIDIPROP_SET | MIDIPROP_TIMEDIV);
    if (r != MMSYSERR_NOERROR) ReportError("Property", r);
  }
  m_ReadPosition = static_cast<DWORD>(MIDI_IMAGE_EVENTS);
  m_State = MIDI_STOPPED;
  // One buffer is queued while the song is still stopped, so the stream has events as soon as
  // PlayMidi restarts it.
  QueueNextBuffer();
}

void MidiPlayer::CloseMidiStream() {
  if (!HasImage()) return;
  // The callback thread ends first, so no refill can reach a closed stream.
  if (m_Thread.joinable()) {
    while (!m_ThreadEnded.load() && !PostThreadMessage(m_ThreadId.load(), WM_QUIT, 0, 0)) Sleep(1);
    m_Thread.join();
  }
  // The lock is taken only after the join: the callback thread may need it to finish its last
  // notice, and joining with it held would deadlock.
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  if (!m_Stream) return;
  // The reset gives back the buffers still queued; a header in the queue cannot be unprepared.
  UINT r = midiOutReset(m_Stream);
  if (r != MMSYSERR_NOERROR) ReportError("Reset", r);
  for (MIDIHDR& h : m_Headers) {
    r = midiOutUnprepareHeader(m_Stream, &h, sizeof(MIDIHDR));
    if (r != MMSYSERR_NOERROR) ReportError("Unprepare", r);
  }
  r = midiStreamClose(m_Stream);
  if (r != MMSYSERR_NOERROR) ReportError("Close", r);
  m_Stream = nullptr;
}

void MidiPlayer::MidiCallbackThread() {
  EnsureMessageQueue();
  // The id is published only after the queue exists, because OpenMidiStream starts posting once it
  // sees a nonzero id.
  m_ThreadId.store(GetCurrentThreadId());
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == kSyncMessage) {
      {
        std::lock_guard<std::mutex> sync(m_SyncLock);
        m_SyncHandled = std::max(m_SyncHandled, static_cast<std::uintptr_t>(msg.wParam));
      }
      m_Synced.notify_all();
      continue;
    }
    if (msg.message != MM_MOM_POSITIONCB) continue;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // A notice from before the last stop belongs to a song position that is gone.
    if (!m_Stream || !midiStreamNoticeIsCurrent(m_Stream, msg.wParam)) continue;
    auto* header = reinterpret_cast<MIDIHDR*>(msg.lParam);
    bool endOfTrack = false;
    if (header->dwOffset + 12 <= header->dwBufferLength) {
      DWORD word = Le32(header->lpData + header->dwOffset + 8);
      // The low 24 bits leave out the callback flag, so 0x40002FFF matches as 0x002FFF. A long
      // record is ruled out first: there those bits hold its length, and 12287 data bytes would
      // give the same number.
      endOfTrack = !(word & MEVT_F_LONG) && (word & 0xFFFFFF) == kEndOfTrackWord;
    }
    if (endOfTrack) {
      // StopMidi rewinds, queues the first buffer and leaves the state stopped; without that
      // PlayMidi would see a playing song and return before restarting the stream.
      StopMidi(0);
      if (m_Loop) PlayMidi(1);
    } else if (!AtEnd()) {
      QueueNextBuffer();
    }
  }
  ReleaseMessageQueue();
  EndThread();
}

void MidiPlayer::EndThread() {
  {
    // Set under m_SyncLock, so a waiter cannot test the flag, miss the notify and then sleep
    // through it.
    std::lock_guard<std::mutex> sync(m_SyncLock);
    m_ThreadEnded.store(true);
  }
  m_Synced.notify_all();
}

// The queue keeps its order, so once the callback thread reaches this call's number it has handled
// the notices posted earlier. Drawing and posting the number under m_SyncLock keeps the numbers
// rising in the queue; the wait releases the lock so that the thread can record its progress.
bool MidiPlayer::WaitForCallbackThread(DWORD timeoutMs) {
  if (!m_Thread.joinable()) return true;
  std::unique_lock<std::mutex> sync(m_SyncLock);
  const std::uintptr_t asked = ++m_SyncAsked;
  if (!PostThreadMessage(m_ThreadId.load(), kSyncMessage, asked, 0)) return false;
  m_Synced.wait_for(sync, std::chrono::milliseconds(timeoutMs),
                    [&] { return m_SyncHandled >= asked || m_ThreadEnded.load(); });
  return m_SyncHandled >= asked;
}

void MidiPlayer::QueueNextBuffer() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  if (AtEnd()) return;
  MIDIHDR& header = m_Headers[m_NextBuffer];
  // The stream still owns this buffer; refilling it would overwrite events not yet played.
  if (header.dwFlags & MHDR_INQUEUE) return;
  m_ReadPosition += FillStreamBuffer(m_ReadPosition, header);
  if (m_Stream) {
    // FillStreamBuffer has cleared the flags, the prepared mark among them, so the header is
    // prepared again on each round.
    UINT r = midiOutPrepareHeader(m_Stream, &header, sizeof(MIDIHDR));
    if (r != MMSYSERR_NOERROR) ReportError("Prepare", r);
    r = midiStreamOut(m_Stream, &header, sizeof(MIDIHDR));
    if (r != MMSYSERR_NOERROR) ReportError("Out", r);
  }
  m_NextBuffer = (m_NextBuffer + 1) % m_BufferCount;
}

namespace {

// One stream buffer being filled.
struct StreamFill {
  BYTE* buffer;
  DWORD size;
  DWORD used = 0;
  DWORD lastEvent = 0;
  bool any = false;

  bool Fits(DWORD bytes) const { return size - used >= bytes; }
  void Put(DWORD delta, DWORD word) {
    lastEvent = used;
    any = true;
    PutLe32(buffer + used, delta);
    PutLe32(buffer + used + 4, 0);
    PutLe32(buffer + used + 8, word);
    used += 12;
  }
  // The buffer ends: its last event asks for a refill when the stream reaches it.
  void MarkLastForCallback() {
    if (any) PutLe32(buffer + lastEvent + 8, Le32(buffer + lastEvent + 8) | MEVT_F_CALLBACK);
  }
};

// Packs the message with its status in the lowest byte: 90 3C 64 becomes 0x00643C90. False means
// the buffer is full and nothing was written.
bool AppendShortEvent(StreamFill& fill, DWORD delta, BYTE status, BYTE d1, BYTE d2, std::size_t dataBytes) {
  if (!fill.Fits(12)) return false;
  DWORD word = status | (d1 << 8);
  if (dataBytes == 2) word |= static_cast<DWORD>(d2) << 16;
  fill.Put(delta, word);
  return true;
}

// System exclusive data: the status byte and the data in a long record. A message larger
// than a whole buffer could never be sent and would stall the song: it is dropped, and a
// no-op record keeps its delta time.
bool AppendLongEvent(StreamFill& fill, DWORD delta, BYTE status, const BYTE* data, DWORD length) {
  // The count includes the status byte, and the data is padded to a multiple of four: 5 data bytes
  // give count 6, padded to 8, so need is 20. In a 24000-byte buffer the longest message that fits
  // has 23987 data bytes.
  DWORD count = length + 1;
  DWORD need = 12 + ((count + 3) & ~3u);
  if (need > fill.size) {
    if (!fill.Fits(12)) return false;
    fill.Put(delta, static_cast<DWORD>(MEVT_NOP) << 24);
    return true;
  }
  if (!fill.Fits(need)) return false;
  fill.Put(delta, (static_cast<DWORD>(MEVT_LONGMSG) << 24) | count);
  fill.buffer[fill.lastEvent + 12] = status;
  std::memcpy(fill.buffer + fill.lastEvent + 13, data, length);
  fill.used = fill.lastEvent + need;
  return true;
}

// A tempo change becomes a tempo record. Other meta events play nothing, but one with a
// delta time leaves a no-op record, or every later event would come early.
bool AppendMetaEvent(StreamFill& fill, DWORD delta, BYTE type, const BYTE* data, DWORD length) {
  DWORD word;
  if (type == 0x51 && length == 3) {
    // Three bytes of microseconds per quarter note: 07 A1 20 is 500000 and gives 0x0107A120.
    word = (static_cast<DWORD>(MEVT_TEMPO) << 24) | (data[0] << 16) | (data[1] << 8) | data[2];
  } else if (delta == 0) {
    return true;
  } else {
    word = static_cast<DWORD>(MEVT_NOP) << 24;
  }
  if (!fill.Fits(12)) return false;
  fill.Put(delta, word);
  return true;
}

bool AppendEndOfTrackEvent(StreamFill& fill, DWORD delta) {
  if (!fill.Fits(12)) return false;
  fill.Put(delta, MEVT_F_CALLBACK | kEndOfTrackWord);
  return true;
}

}  // namespace

// Walks the image from position, reading delta time, status and data, and appends the matching
// records until the buffer is full, the song ends or the data breaks off. Only events wholly
// handled count as consumed, so the next call starts at the first one left over.
DWORD MidiPlayer::FillStreamBuffer(DWORD position, MIDIHDR& header) {
  StreamFill fill{header.lpData, header.dwBufferLength};
  std::memset(fill.buffer, 0, fill.size);
  DWORD consumed = 0;
  const BYTE* image = m_Image.data();
  const std::size_t end = m_Image.size();
  for (;;) {
    // The image is our own, but every length is still checked against its end.
    std::size_t p = position + consumed;
    DWORD delta = 0;
    int n = p < end ? ReadVarLen(image + p, end - p, delta) : 0;
    std::size_t q = p + static_cast<std::size_t>(n);
    if (n == 0 || q >= end) {
      fill.MarkLastForCallback();
      break;
    }
    const BYTE status = image[q];
    bool fitted;
    std::size_t next;
    if (status == 0xF0 || status == 0xF7 || status == 0xFF) {
      std::size_t lenAt = q + (status == 0xFF ? 2 : 1);
      DWORD length = 0;
      int m = lenAt < end ? ReadVarLen(image + lenAt, end - lenAt, length) : 0;
      std::size_t dataAt = lenAt + static_cast<std::size_t>(m);
      // Compared by subtraction, so a huge length cannot wrap past the check; dataAt is at most
      // end because ReadVarLen stays within the bytes available.
      if (m == 0 || length > end - dataAt) {
        fill.MarkLastForCallback();
        break;
      }
      next = dataAt + length;
      if (status == 0xFF && image[q + 1] == 0x2F && length == 0) {
        // If the end does not fit, it stays unconsumed: the marked last record brings a refill,
        // and the next buffer then holds the end-of-track record.
        if (AppendEndOfTrackEvent(fill, delta)) consumed += static_cast<DWORD>(next - p);
        else fill.MarkLastForCallback();
        break;  // the buffer ends with the song either way
      }
      fitted = status == 0xFF ? AppendMetaEvent(fill, delta, image[q + 1], image + dataAt, length)
                              : AppendLongEvent(fill, delta, status, image + dataAt, length);
    } else {
      // A channel message: 1 data byte for program change and channel pressure, else 2.
      std::size_t dataBytes = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
      if (dataBytes > end - q - 1) {
        fill.MarkLastForCallback();
        break;
      }
      next = q + 1 + dataBytes;
      fitted = AppendShortEvent(fill, delta, status, image[q + 1], dataBytes == 2 ? image[q + 2] : 0, dataBytes);
    }
    if (!fitted) {
      // The event waits, delta included, for the next buffer.
      fill.MarkLastForCallback();
      break;
    }
    // For 00 90 3C 64 at offset 22, q is 23 and next is 26, so 4 image bytes are consumed while
    // the buffer grows by 12.
    consumed += static_cast<DWORD>(next - p);
  }
  header.dwBytesRecorded = fill.used;
  header.dwFlags = 0;
  header.dwOffset = 0;
  header.lpNext = nullptr;
  return consumed;
}

void MidiPlayer::PlayMidi(int loop) {
  if (!HasImage()) return;
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  // Stored before the state test, so a call during play changes only the loop flag.
  m_Loop = loop;
  if (m_State == MIDI_PLAYING) return;
  if (m_Stream) {
    UINT r = midiStreamRestart(m_Stream);
    if (r != MMSYSERR_NOERROR) ReportError("Restart", r);
  }
  int previous = m_State;
  m_State = MIDI_PLAYING;
  // After a stop one buffer is already queued and this adds the second. After a pause the stream
  // still holds its buffers, so none is added.
  if (previous != MIDI_PAUSED && !AtEnd()) QueueNextBuffer();
}

void MidiPlayer::StopMidi(int mode) {
  if (!HasImage()) return;
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  if (mode == 0) {
    if (m_Stream) {
      // The stream stops first so that its buffers come back; QueueNextBuffer skips a header that
      // is still in the queue.
      UINT r = midiStreamStop(m_Stream);
      if (r != MMSYSERR_NOERROR) ReportError("Stop", r);
    }
    m_State = MIDI_STOPPED;
    m_ReadPosition = static_cast<DWORD>(MIDI_IMAGE_EVENTS);
    QueueNextBuffer();
  } else if (mode == 1 && m_State == MIDI_PLAYING) {
    if (m_Stream) {
      UINT r = midiStreamPause(m_Stream);
      if (r != MMSYSERR_NOERROR) ReportError("Pause", r);
    }
    m_State = MIDI_PAUSED;
  }
}

int MidiPlayer::State() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  return m_State;
}

DWORD MidiPlayer::ReadPosition() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  return m_ReadPosition;
}

int MidiPlayer::LoopFlag() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  return m_Loop;
}

MidiChannelList::~MidiChannelList() { DeleteAll(); }

void MidiChannelList::Resize(int channels) {
  if (channels < 0) channels = 0;
  while (static_cast<int>(m_Players.size()) > channels) {
    delete m_Players.back();
    m_Players.pop_back();
  }
  m_Players.resize(static_cast<std::size_t>(channels), nullptr);
}

void MidiChannelList::StopAllMidi(int mode) {
  for (MidiPlayer* p : m_Players) {
    if (p) p->StopMidi(mode);
  }
}

// Entries become null but stay, so the channel count holds; Clear drops the channels too.
void MidiChannelList::DeleteAll() {
  for (MidiPlayer*& p : m_Players) {
    delete p;
    p = nullptr;
  }
}

void MidiChannelList::Clear() {
  DeleteAll();
  m_Players.clear();
}

MidiPlayer* MidiChannelList::At(int channel) const {
  if (channel < 0 || channel >= static_cast<int>(m_Players.size())) return nullptr;
  return m_Players[static_cast<std::size_t>(channel)];
}

// The old players go before the name and channel are checked, so a refused call still ends the
// MIDI music. The extension test is exact: "song.mid" passes and "song.MID" returns 0.
int MidiChannelList::PlayMidiFile(int channel, const std::string& fileName, int loop) {
  StopAllMidi(1);
  DeleteAll();
  std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || fileName.compare(dot + 1, std::string::npos, "mid") != 0) return 0;
  if (channel < 0 || channel >= static_cast<int>(m_Players.size())) return 0;
  auto* player = new MidiPlayer(fileName);
  // Stored before the image is tested, so the list owns and later deletes even a player whose file
  // was refused.
  m_Players[static_cast<std::size_t>(channel)] = player;
  if (!player->HasImage()) return 0;
  player->PlayMidi(loop);
  return 1;
}
