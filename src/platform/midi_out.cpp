/*
 * Plays queued buffers of stream events in step with the audio output. A caller opens a stream,
 * sets its division, prepares and queues headers, and restarts it; from then on the audio callback
 * drives it through MixInto, which sends the due events to the sink, renders up to the next one
 * and moves the streams' clocks on. Played buffers are handed back by their flags, and the thread
 * named at opening is told by posted messages. The queue holds pointers to the caller's own
 * headers, so each must stay alive until it is returned.
 */
#include "platform/midi_out.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "platform/messages.h"
#include "platform/midi_out_synth.h"

namespace {

DWORD Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

constexpr double kNever = std::numeric_limits<double>::infinity();

}  // namespace

// DispatchDue, FramesUntilDue and Advance take m_Lock themselves and must not be called with it
// held, as the mutex is not recursive. The other methods expect the caller to hold it.
class MidiStream {
 public:
  MidiStream(MidiRenderer* renderer, DWORD threadId) : m_Renderer(renderer), m_ThreadId(threadId) {}

  MidiRenderer* m_Renderer;
  DWORD m_ThreadId;
  std::mutex m_Lock;
  std::deque<MIDIHDR*> m_Queue;
  DWORD m_Offset = 0;  // into the front buffer
  bool m_Playing = false;
  DWORD m_Division = 96;
  DWORD m_Tempo = MIDI_DEFAULT_TEMPO;
  double m_FramesSince = 0.0;  // frames played since the last event fell due
  std::uintptr_t m_StopCount = 0;

  // A division that gives no time (0 ticks) is taken as 96 ticks a quarter note, so that
  // time still passes and a looping song cannot spin.
  double FramesPerTick(int rate) const {
    DWORD division = m_Division;
    // The high byte is a negative frame rate: 0xE728 means 25 frames a second with 40 ticks each,
    // so 1000 ticks a second, or 44.1 sample frames a tick at 44100 Hz.
    if (division & 0x8000) {
      int fps = -static_cast<std::int8_t>(division >> 8);
      int ticksPerFrame = static_cast<int>(division & 0xFF);
      double framesPerSecond = fps == 29 ? 29.97 : fps;
      if (framesPerSecond > 0 && ticksPerFrame > 0) return rate / (framesPerSecond * ticksPerFrame);
      division = 0;
    }
    if (division == 0) division = 96;
    // At 48000 Hz, 500000 us and 96 ticks this is 48000 * 500000 / 96000000 = 250 sample frames a
    // tick.
    return static_cast<double>(rate) * m_Tempo / (1e6 * division);
  }

  void Post(UINT message, MIDIHDR* header) {
    // Runs under the stream's lock, so a wake hook set off by this post must not call back into
    // the stream.
    if (m_ThreadId) PostThreadMessage(m_ThreadId, message, m_StopCount, reinterpret_cast<LPARAM>(header));
  }

  // The front buffer is played out: hand it back.
  void FinishFront() {
    MIDIHDR* h = m_Queue.front();
    m_Queue.pop_front();
    m_Offset = 0;
    h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
  }

  // Returns every queued buffer as done and rewinds.
  void ReturnAll() {
    while (!m_Queue.empty()) FinishFront();
    m_FramesSince = 0.0;
    m_Tempo = MIDI_DEFAULT_TEMPO;
    // Notices already posted carry the old count and so turn stale; the buffers returned here get
    // no notice of their own.
    ++m_StopCount;
  }

  void DispatchDue(int rate, MidiEventSink* sink) {
    std::lock_guard<std::mutex> guard(m_Lock);
    while (m_Playing && !m_Queue.empty()) {
      MIDIHDR* h = m_Queue.front();
      DWORD recorded = std::min(h->dwBytesRecorded, h->dwBufferLength);
      // An event takes at least 12 bytes: the delta in ticks, a word that is skipped, and the
      // event word. A shorter rest ends the buffer.
      if (!h->lpData || m_Offset + 12 > recorded) {
        FinishFront();
        Post(MM_MOM_DONE, h);
        continue;
      }
      const BYTE* e = h->lpData + m_Offset;
      double due = Le32(e) * FramesPerTick(rate);
      if (m_FramesSince + 1e-6 < due) break;
      // The remainder is kept so that timing does not drift: an event due at 229.7 frames is
      // played after 230, and the 0.3 left over counts towards the next one.
      m_FramesSince = std::max(0.0, m_FramesSince - due);
      DWORD word = Le32(e + 8);
      DWORD eventOffset = m_Offset;
      DWORD size = 12;
      if (word & MEVT_F_LONG) {
        DWORD length = word & 0xFFFFFF;
        DWORD available = recorded - m_Offset - 12;
        length = std::min(length, available);
        // The data is padded to a multiple of four: a length of 6 takes 8 bytes, which makes the
        // event 20 bytes long.
        size = 12 + ((length + 3) & ~3u);
        const BYTE* data = e + 12;
        // Sysex travels without its framing; escape packets (F7 ...) are not sent on.
        if (length >= 2 && data[0] == 0xF0) {
          // For F0 7E 7F 09 01 F7 the length is 6; n is 5 without the F0 and 4 without the F7.
          std::size_t n = length - 1;
          if (data[length - 1] == 0xF7) --n;
          sink->SystemExclusive(data + 1, n);
        }
      } else {
        // The mask takes off the long and callback bits, so a tempo event that also asks for a
        // notice is still recognised.
        BYTE type = static_cast<BYTE>((word >> 24) & 0x3F);
        if (type == MEVT_SHORTMSG) {
          BYTE status = static_cast<BYTE>(word & 0xFF);
          // Only channel messages: an end-of-track word (FF 2F 00) must not reach the synth.
          if (status >= 0x80 && status < 0xF0) sink->ShortMessage(word & 0xFFFFFF);
        } else if (type == MEVT_TEMPO) {
          // Zero is ignored, as a tick would then last no time. A new tempo applies from the next
          // event's delta on.
          if (word & 0xFFFFFF) m_Tempo = word & 0xFFFFFF;
        }
      }
      m_Offset += size;
      bool last = m_Offset >= recorded;
      if (last) FinishFront();
      if (word & MEVT_F_CALLBACK) {
        h->dwOffset = eventOffset;
        Post(MM_MOM_POSITIONCB, h);
      }
      if (last) Post(MM_MOM_DONE, h);
    }
  }

  double FramesUntilDue(int rate) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Playing || m_Queue.empty()) return kNever;
    const MIDIHDR* h = m_Queue.front();
    // Zero and not kNever for a used-up buffer, so that the renderer soon comes back to
    // DispatchDue and hands it back.
    if (!h->lpData || m_Offset + 12 > h->dwBytesRecorded) return 0.0;
    double due = Le32(h->lpData + m_Offset) * FramesPerTick(rate);
    return std::max(0.0, due - m_FramesSince);
  }

  void Advance(int frames) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // The clock stands still while paused or with nothing queued, so a gap in the queue is not
    // counted towards the next event.
    if (m_Playing && !m_Queue.empty()) m_FramesSince += frames;
  }
};

MidiRenderer::MidiRenderer(MidiEventSink* sink) : m_Sink(sink) {}

MidiRenderer::~MidiRenderer() = default;

void MidiRenderer::Attach(MidiStream* stream) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Streams.push_back(stream);
}

void MidiRenderer::Detach(MidiStream* stream) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Streams.erase(std::remove(m_Streams.begin(), m_Streams.end(), stream), m_Streams.end());
}

void MidiRenderer::MixInto(float* stereo, int frames, int rate) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_Streams.empty()) return;  // no song: the synthesiser stays out of the mix
  if (!m_Sink->BeginPlay()) return;  // songs start once the synthesiser and their instruments are ready
  int done = 0;
  while (done < frames) {
    for (MidiStream* s : m_Streams) s->DispatchDue(rate, m_Sink);
    double next = frames - done;
    for (MidiStream* s : m_Streams) next = std::min(next, s->FramesUntilDue(rate));
    // Rounded up so that the event is due when the chunk ends: 249.3 gives 250. The lower limit of
    // 1 keeps the loop moving, the upper one keeps the chunk inside the buffer.
    int chunk = std::clamp(static_cast<int>(std::ceil(next)), 1, frames - done);
    m_Sink->Render(stereo + static_cast<std::size_t>(done) * 2, chunk, rate);
    for (MidiStream* s : m_Streams) s->Advance(chunk);
    done += chunk;
  }
  m_Sink->EndPlay();
}

MidiRenderer* ProgramMidiRenderer() {
  // One synthesiser for the whole run; it stays until the process ends because the audio
  // thread may still be inside it while static objects are destroyed.
  static MidiRenderer* renderer = [] {
    auto* r = new MidiRenderer(ProgramMidiSynth());
    AudioAddSource(r);
    return r;
  }();
  return renderer;
}

UINT midiStreamOpenOn(MidiRenderer* renderer, HMIDISTRM* stream, DWORD callbackThreadId) {
  if (!stream) return MMSYSERR_INVALPARAM;
  *stream = nullptr;
  if (!renderer) return MMSYSERR_NODRIVER;
  auto* s = new MidiStream(renderer, callbackThreadId);
  renderer->Attach(s);
  *stream = s;
  return MMSYSERR_NOERROR;
}

UINT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD midiCount, std::uintptr_t callback,
                    std::uintptr_t, DWORD flags) {
  if (midiCount != 1 || (deviceId && *deviceId != MIDI_MAPPER && *deviceId != 0)) return MMSYSERR_INVALPARAM;
  DWORD threadId = (flags & CALLBACK_THREAD) ? static_cast<DWORD>(callback) : 0;
  return midiStreamOpenOn(ProgramMidiRenderer(), stream, threadId);
}

UINT midiStreamProperty(HMIDISTRM stream, BYTE* property, DWORD flags) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!property || !(flags & MIDIPROP_SET) || !(flags & MIDIPROP_TIMEDIV)) return MMSYSERR_INVALPARAM;
  auto* p = reinterpret_cast<MIDIPROPTIMEDIV*>(property);
  std::lock_guard<std::mutex> guard(stream->m_Lock);
  stream->m_Division = p->dwTimeDiv & 0xFFFF;
  return MMSYSERR_NOERROR;
}

UINT midiOutPrepareHeader(HMIDISTRM stream, MIDIHDR* header, UINT) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!header || !header->lpData) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(stream->m_Lock);
  header->dwFlags |= MHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

UINT midiOutUnprepareHeader(HMIDISTRM stream, MIDIHDR* header, UINT) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!header) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(stream->m_Lock);
  if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
  header->dwFlags &= ~MHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

UINT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!header) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(stream->m_Lock);
  if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
  // A header may stand in the queue only once, because its flags can tell just one state, queued
  // or done.
  if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
  header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
  stream->m_Queue.push_back(header);
  return MMSYSERR_NOERROR;
}

UINT midiStreamRestart(HMIDISTRM stream) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> guard(stream->m_Lock);
  stream->m_Playing = true;
  return MMSYSERR_NOERROR;
}

UINT midiStreamPause(HMIDISTRM stream) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> guard(stream->m_Lock);
  stream->m_Playing = false;
  stream->m_Renderer->Sink()->Silence(false);
  return MMSYSERR_NOERROR;
}

UINT midiStreamStop(HMIDISTRM stream) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> guard(stream->m_Lock);
  stream->m_Playing = false;
  stream->ReturnAll();
  stream->m_Renderer->Sink()->Silence(true);
  return MMSYSERR_NOERROR;
}

UINT midiOutReset(HMIDISTRM stream) { return midiStreamStop(stream); }

// Detaches before taking the stream's lock: MixInto locks the renderer and then the stream, so the
// opposite order here could leave both threads stuck. The guard's block ends before the delete
// because the mutex is part of the stream.
UINT midiStreamClose(HMIDISTRM stream) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  // After Detach the audio thread no longer reaches the stream.
  stream->m_Renderer->Detach(stream);
  {
    std::lock_guard<std::mutex> guard(stream->m_Lock);
    if (!stream->m_Queue.empty()) {
      stream->ReturnAll();
      stream->m_Renderer->Sink()->Silence(true);
    }
  }
  delete stream;
  return MMSYSERR_NOERROR;
}

bool midiStreamNoticeIsCurrent(HMIDISTRM stream, std::uintptr_t noticeWParam) {
  if (!stream) return false;
  std::lock_guard<std::mutex> guard(stream->m_Lock);
  // A notice posted at count 0 and read after one stop meets count 1 and is refused.
  return noticeWParam == stream->m_StopCount;
}

std::string MidiOutErrorText(UINT code) {
  switch (code) {
    case MMSYSERR_NOERROR: return "エラーはありません。";
    case MMSYSERR_INVALHANDLE: return "無効なハンドルです。";
    case MMSYSERR_NODRIVER: return "MIDI出力が使えません。";
    case MMSYSERR_INVALPARAM: return "無効なパラメータです。";
    case MIDIERR_UNPREPARED: return "ヘッダーが準備されていません。";
    case MIDIERR_STILLPLAYING: return "バッファがまだ再生中です。";
    default: return "MIDI出力のエラーです。";
  }
}
