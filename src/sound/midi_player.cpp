#include "sound/midi_player.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/messages.h"
#include "runtime/report_log.h"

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

// Writes one 12-byte event; false when it does not fit.
bool PutEvent(BYTE* buffer, DWORD size, DWORD& used, DWORD delta, DWORD word) {
  if (size - used < 12) return false;
  PutLe32(buffer + used, delta);
  PutLe32(buffer + used + 4, 0);
  PutLe32(buffer + used + 8, word);
  used += 12;
  return true;
}

}  // namespace

MidiPlayer::MidiPlayer(const std::string& fileName) : MidiFile(fileName) {
  if (HasImage()) OpenMidiStream(ProgramMidiRenderer());
}

MidiPlayer::MidiPlayer(const std::string& fileName, MidiRenderer* renderer) : MidiFile(fileName) {
  if (HasImage()) OpenMidiStream(renderer);
}

MidiPlayer::~MidiPlayer() { CloseMidiStream(); }

void MidiPlayer::ReportError(const char* what, UINT code) {
  WriteReportAndTrace("Midi %s %s %s", m_FileName.c_str(), what, MidiOutErrorText(code).c_str());
}

bool MidiPlayer::AtEnd() const {
  if (m_Image.size() < MIDI_IMAGE_EVENTS) return true;
  DWORD end = static_cast<DWORD>(MIDI_IMAGE_EVENTS) + Be32(m_Image.data() + MIDI_IMAGE_TRACK_LENGTH);
  return m_ReadPosition >= end || m_ReadPosition >= m_Image.size();
}

void MidiPlayer::OpenMidiStream(MidiRenderer* renderer) {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  m_NextBuffer = 0;
  for (int i = 0; i < MIDI_BUFFER_COUNT; ++i) {
    m_Blocks[i].assign(m_BufferSize, 0);
    m_Headers[i] = MIDIHDR{};
    m_Headers[i].lpData = m_Blocks[i].data();
    m_Headers[i].dwBufferLength = m_BufferSize;
    m_Headers[i].dwUser = static_cast<std::uintptr_t>(i);
  }
  m_Thread = std::thread([this] { CallbackLoop(); });
  // The thread's queue must exist before the stream can post to it.
  while (m_ThreadId.load() == 0) Sleep(1);
  while (!PostThreadMessage(m_ThreadId.load(), WM_APP, 0, 0)) Sleep(1);

  UINT r = midiStreamOpenOn(renderer, &m_Stream, m_ThreadId.load());
  if (r != MMSYSERR_NOERROR) {
    ReportError("Open", r);
    m_Stream = nullptr;
  }
  if (m_Stream) {
    MIDIPROPTIMEDIV division;
    division.dwTimeDiv = (m_Image[MIDI_IMAGE_DIVISION] << 8) | m_Image[MIDI_IMAGE_DIVISION + 1];
    r = midiStreamProperty(m_Stream, reinterpret_cast<BYTE*>(&division), MIDIPROP_SET | MIDIPROP_TIMEDIV);
    if (r != MMSYSERR_NOERROR) ReportError("Property", r);
  }
  m_ReadPosition = static_cast<DWORD>(MIDI_IMAGE_EVENTS);
  m_State = MIDI_STOPPED;
  QueueNextBuffer();
}

void MidiPlayer::CloseMidiStream() {
  if (!HasImage()) return;
  // The callback thread ends first, so no refill can reach a closed stream.
  if (m_Thread.joinable()) {
    while (!PostThreadMessage(m_ThreadId.load(), WM_QUIT, 0, 0)) {
      if (!m_Thread.joinable()) break;
      Sleep(1);
    }
    m_Thread.join();
  }
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  if (!m_Stream) return;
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

void MidiPlayer::CallbackLoop() {
  EnsureMessageQueue();
  m_ThreadId.store(GetCurrentThreadId());
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message != MM_MOM_POSITIONCB) continue;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // A notice from before the last stop belongs to a song position that is gone.
    if (!m_Stream || !midiStreamNoticeIsCurrent(m_Stream, msg.wParam)) continue;
    auto* header = reinterpret_cast<MIDIHDR*>(msg.lParam);
    bool endOfTrack = false;
    if (header->dwOffset + 12 <= header->dwBufferLength) {
      DWORD word = Le32(header->lpData + header->dwOffset + 8);
      endOfTrack = !(word & MEVT_F_LONG) && (word & 0xFFFFFF) == kEndOfTrackWord;
    }
    if (endOfTrack) {
      StopMidi(0);
      if (m_Loop) PlayMidi(1);
    } else if (!AtEnd()) {
      QueueNextBuffer();
    }
  }
  ReleaseMessageQueue();
}

void MidiPlayer::QueueNextBuffer() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  if (AtEnd()) return;
  MIDIHDR& header = m_Headers[m_NextBuffer];
  if (header.dwFlags & MHDR_INQUEUE) return;
  m_ReadPosition += FillStreamBuffer(m_ReadPosition, header);
  if (m_Stream) {
    UINT r = midiOutPrepareHeader(m_Stream, &header, sizeof(MIDIHDR));
    if (r != MMSYSERR_NOERROR) ReportError("Prepare", r);
    r = midiStreamOut(m_Stream, &header, sizeof(MIDIHDR));
    if (r != MMSYSERR_NOERROR) ReportError("Out", r);
  }
  m_NextBuffer = (m_NextBuffer + 1) % m_BufferCount;
}

DWORD MidiPlayer::FillStreamBuffer(DWORD position, MIDIHDR& header) {
  BYTE* buffer = header.lpData;
  const DWORD size = header.dwBufferLength;
  std::memset(buffer, 0, size);
  DWORD used = 0;
  DWORD consumed = 0;
  DWORD lastEvent = 0;
  bool any = false;
  const BYTE* image = m_Image.data();
  const std::size_t end = m_Image.size();
  auto markLast = [&] {
    if (any) PutLe32(buffer + lastEvent + 8, Le32(buffer + lastEvent + 8) | MEVT_F_CALLBACK);
  };
  auto wrote = [&](DWORD at) {
    lastEvent = at;
    any = true;
  };
  for (;;) {
    std::size_t p = position + consumed;
    if (p >= end) {
      markLast();
      break;
    }
    DWORD delta = 0;
    int n = ReadVarLen(image + p, end - p, delta);
    std::size_t q = p + static_cast<std::size_t>(n);
    if (n == 0 || q >= end) {
      markLast();
      break;
    }
    const BYTE status = image[q];
    const DWORD at = used;
    if (status == 0xF0 || status == 0xF7 || status == 0xFF) {
      std::size_t lenAt = q + (status == 0xFF ? 2 : 1);
      DWORD length = 0;
      int m = lenAt < end ? ReadVarLen(image + lenAt, end - lenAt, length) : 0;
      std::size_t dataAt = lenAt + static_cast<std::size_t>(m);
      if (m == 0 || length > end - dataAt) {
        markLast();
        break;
      }
      DWORD eventBytes = static_cast<DWORD>(dataAt + length - p);
      if (status == 0xFF && image[q + 1] == 0x2F && length == 0) {
        if (PutEvent(buffer, size, used, delta, MEVT_F_CALLBACK | kEndOfTrackWord)) {
          consumed += eventBytes;
          wrote(at);
        } else {
          markLast();
        }
        break;
      }
      DWORD word = 0;
      bool nop = false;
      if (status == 0xFF) {
        if (image[q + 1] == 0x51 && length == 3) {
          word = (static_cast<DWORD>(MEVT_TEMPO) << 24) | (image[dataAt] << 16) | (image[dataAt + 1] << 8) |
                 image[dataAt + 2];
        } else if (delta == 0) {
          consumed += eventBytes;  // other meta events play nothing
          continue;
        } else {
          nop = true;  // ...but keep their delta time, or every later event comes early
        }
      } else {
        DWORD count = length + 1;  // the status byte and the data
        DWORD need = 12 + ((count + 3) & ~3u);
        if (need > size) {
          nop = true;  // a message larger than a whole buffer is dropped, its time kept
        } else if (size - used < need) {
          markLast();
          break;
        } else {
          PutLe32(buffer + used, delta);
          PutLe32(buffer + used + 4, 0);
          PutLe32(buffer + used + 8, (static_cast<DWORD>(MEVT_LONGMSG) << 24) | count);
          buffer[used + 12] = status;
          std::memcpy(buffer + used + 13, image + dataAt, length);
          used += need;
          consumed += eventBytes;
          wrote(at);
          continue;
        }
      }
      if (nop) word = static_cast<DWORD>(MEVT_NOP) << 24;
      if (!PutEvent(buffer, size, used, delta, word)) {
        markLast();
        break;
      }
      consumed += eventBytes;
      wrote(at);
      continue;
    }
    // A channel message: 1 data byte for program change and channel pressure, else 2.
    std::size_t dataBytes = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
    if (dataBytes > end - q - 1) {
      markLast();
      break;
    }
    DWORD word = status | (image[q + 1] << 8);
    if (dataBytes == 2) word |= static_cast<DWORD>(image[q + 2]) << 16;
    if (!PutEvent(buffer, size, used, delta, word)) {
      markLast();
      break;
    }
    consumed += static_cast<DWORD>(q + 1 + dataBytes - p);
    wrote(at);
  }
  header.dwBytesRecorded = used;
  header.dwFlags = 0;
  header.dwOffset = 0;
  header.lpNext = nullptr;
  return consumed;
}

void MidiPlayer::PlayMidi(int loop) {
  if (!HasImage()) return;
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  m_Loop = loop;
  if (m_State == MIDI_PLAYING) return;
  if (m_Stream) {
    UINT r = midiStreamRestart(m_Stream);
    if (r != MMSYSERR_NOERROR) ReportError("Restart", r);
  }
  int previous = m_State;
  m_State = MIDI_PLAYING;
  if (previous != MIDI_PAUSED && !AtEnd()) QueueNextBuffer();
}

void MidiPlayer::StopMidi(int mode) {
  if (!HasImage()) return;
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  if (mode == 0) {
    if (m_Stream) {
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

int MidiChannelList::PlayMidiFile(int channel, const std::string& fileName, int loop) {
  StopAllMidi(1);
  DeleteAll();
  std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || fileName.compare(dot + 1, std::string::npos, "mid") != 0) return 0;
  if (channel < 0 || channel >= static_cast<int>(m_Players.size())) return 0;
  auto* player = new MidiPlayer(fileName);
  m_Players[static_cast<std::size_t>(channel)] = player;
  if (!player->HasImage()) return 0;
  player->PlayMidi(loop);
  return 1;
}
