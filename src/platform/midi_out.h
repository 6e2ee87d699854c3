// Our stand-in for the MIDI stream output: queued buffers of stream events are scheduled by
// tick and tempo inside the audio callback and played on the synthesiser (midi_out_synth.h),
// whose signal is mixed into the one audio output.
//
// Rules of this stand-in:
// - a stream opens paused; Restart plays, Pause holds the position and silences the notes,
//   Stop and Reset return every queued buffer as done, rewind the tempo to 500000 us per
//   quarter note and silence the notes;
// - a buffer whose last event has been played is marked done (MHDR_INQUEUE cleared) before
//   the position notice of that event is posted, so the receiver can refill it at once;
// - notices posted before a Stop or Reset are stale afterwards: midiStreamNoticeIsCurrent
//   tells the receiver (its wParam carries the stream's stop count);
// - long messages are system exclusive data framed by F0 ... F7; packets that start with
//   F7 (escapes) are not sent on;
// - a negative time division is SMPTE: frames per second in the high byte, ticks per frame
//   in the low byte; tempo events then change nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/win_types.h"

constexpr UINT MMSYSERR_NOERROR = 0;
constexpr UINT MMSYSERR_ERROR = 1;
constexpr UINT MMSYSERR_INVALHANDLE = 5;
constexpr UINT MMSYSERR_NODRIVER = 6;
constexpr UINT MMSYSERR_INVALPARAM = 11;
constexpr UINT MIDIERR_UNPREPARED = 64;
constexpr UINT MIDIERR_STILLPLAYING = 65;

constexpr UINT MIDI_MAPPER = 0xFFFFFFFFu;
constexpr DWORD CALLBACK_THREAD = 0x00020000;

constexpr DWORD MHDR_DONE = 0x1;
constexpr DWORD MHDR_PREPARED = 0x2;
constexpr DWORD MHDR_INQUEUE = 0x4;

constexpr DWORD MEVT_F_SHORT = 0x00000000;
constexpr DWORD MEVT_F_LONG = 0x80000000;
constexpr DWORD MEVT_F_CALLBACK = 0x40000000;
constexpr BYTE MEVT_SHORTMSG = 0x00;
constexpr BYTE MEVT_TEMPO = 0x01;
constexpr BYTE MEVT_NOP = 0x02;
constexpr BYTE MEVT_LONGMSG = 0x80;

constexpr DWORD MIDIPROP_SET = 0x80000000;
constexpr DWORD MIDIPROP_TIMEDIV = 0x00000001;

// Posted to the callback thread: wParam = the stream's stop count, lParam = the header.
constexpr UINT MM_MOM_DONE = 0x3C9;
constexpr UINT MM_MOM_POSITIONCB = 0x3CA;

constexpr DWORD MIDI_DEFAULT_TEMPO = 500000;

struct MIDIHDR {
  BYTE* lpData = nullptr;
  DWORD dwBufferLength = 0;
  DWORD dwBytesRecorded = 0;
  std::uintptr_t dwUser = 0;
  DWORD dwFlags = 0;
  MIDIHDR* lpNext = nullptr;
  std::uintptr_t reserved = 0;
  DWORD dwOffset = 0;  // set to the offset of the event whose position notice is posted
};

struct MIDIPROPTIMEDIV {
  DWORD cbStruct = sizeof(MIDIPROPTIMEDIV);
  DWORD dwTimeDiv = 0;
};

// A program change of a song: its channel, the bank selected on the channel before it (-1 when
// the song has selected none yet: the bank the channel already has) and the program number.
struct MidiProgramUse {
  int channel = 0;
  int bank = -1;
  int program = 0;
  bool operator==(const MidiProgramUse&) const = default;
};

// The instruments a song can select as it plays (a looping song's second time round included).
struct MidiSongPrograms {
  std::vector<MidiProgramUse> uses;
  // Channels with a note before their first program change: they sound with the program the
  // channel already has.
  std::uint16_t notesBeforeAProgram = 0;
  bool systemExclusive = false;  // the song sends some: a reset or a part's mode may change too
};

// Where scheduled events go; the synthesiser in the program, a recorder in tests.
class MidiEventSink {
 public:
  virtual ~MidiEventSink() = default;
  // A channel message (status 0x80..0xEF) packed as in a short event word.
  virtual void ShortMessage(DWORD message) = 0;
  // System exclusive data without the F0 and F7 framing bytes.
  virtual void SystemExclusive(const BYTE* data, std::size_t length) = 0;
  // Silences every channel: at once (stop) or with the notes' own release (pause).
  virtual void Silence(bool immediately) = 0;
  // Adds `frames` stereo frames of signal at `rate`.
  virtual void Render(float* stereo, int frames, int rate) = 0;
  // False while the sink is still being made (its SoundFont loading): songs then wait at their
  // start instead of running on unheard.
  virtual bool Available() const { return true; }
  // The renderer plays the sink between these two, on the audio thread; when BeginPlay is false
  // it leaves the sink alone and the songs wait (the sink is busy making itself ready).
  virtual bool BeginPlay() { return Available(); }
  virtual void EndPlay() {}
  // Told before a song plays, off the audio thread, which instruments it selects, so that they
  // are ready by its first note. The song waits (BeginPlay false) until they are.
  virtual void PrepareSong(const MidiSongPrograms&) {}
};

class MidiStream;
using HMIDISTRM = MidiStream*;

// Mixes the streams opened on it into the audio output: events are dispatched at the
// sample frame where they fall due and the sink renders between them.
class MidiRenderer : public AudioSource {
 public:
  explicit MidiRenderer(MidiEventSink* sink);
  ~MidiRenderer() override;
  void MixInto(float* stereo, int frames, int rate) override;

  void Attach(MidiStream* stream);
  void Detach(MidiStream* stream);
  MidiEventSink* Sink() const { return m_Sink; }

 private:
  std::mutex m_Lock;  // the stream list; each stream guards its own state
  std::vector<MidiStream*> m_Streams;
  MidiEventSink* m_Sink;
};

// The program's renderer on the synthesiser, made (and added to the mixer) on first use.
MidiRenderer* ProgramMidiRenderer();

UINT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD midiCount, std::uintptr_t callback,
                    std::uintptr_t instance, DWORD flags);
// The same on a given renderer (tests use one with their own sink).
UINT midiStreamOpenOn(MidiRenderer* renderer, HMIDISTRM* stream, DWORD callbackThreadId);
UINT midiStreamProperty(HMIDISTRM stream, BYTE* property, DWORD flags);
UINT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT headerSize);
UINT midiStreamRestart(HMIDISTRM stream);
UINT midiStreamPause(HMIDISTRM stream);
UINT midiStreamStop(HMIDISTRM stream);
UINT midiStreamClose(HMIDISTRM stream);
UINT midiOutPrepareHeader(HMIDISTRM stream, MIDIHDR* header, UINT headerSize);
UINT midiOutUnprepareHeader(HMIDISTRM stream, MIDIHDR* header, UINT headerSize);
UINT midiOutReset(HMIDISTRM stream);
bool midiStreamNoticeIsCurrent(HMIDISTRM stream, std::uintptr_t noticeWParam);
// The text of an error code.
std::string MidiOutErrorText(UINT code);
