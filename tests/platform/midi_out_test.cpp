/*
 * Plays MIDI stream buffers through a renderer into a recording sink and checks at which frame
 * each message is sent. Song time moves only as frames are rendered, so the tests render a chosen
 * number of frames instead of waiting. The usual path is to set the division, queue event records,
 * restart the stream, render, and then look at the sink, the header flags and the notices. Notices
 * arrive in the test thread's message queue, which therefore has to exist before the stream is
 * opened.
 */
#include <gtest/gtest.h>

#include "sound/midi_fixtures.h"
#include "platform/messages.h"

namespace {

// Expected frames follow from this rate: half a second is 22050 frames.
constexpr int kRate = 44100;

// A stream on its own renderer with a recording sink; notices go to the test thread.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageQueue();
    ASSERT_EQ(midiStreamOpenOn(&renderer, &stream, GetCurrentThreadId()), MMSYSERR_NOERROR);
  }
  void TearDown() override {
    // The stream is closed before the queue is drained, so notices posted by the close are removed
    // too and do not reach the next test.
    EXPECT_EQ(midiStreamClose(stream), MMSYSERR_NOERROR);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void SetDivision(DWORD division) {
    MIDIPROPTIMEDIV p;
    p.dwTimeDiv = division;
    ASSERT_EQ(midiStreamProperty(stream, reinterpret_cast<BYTE*>(&p), MIDIPROP_SET | MIDIPROP_TIMEDIV), MMSYSERR_NOERROR);
  }
  // Queues a buffer holding these event records.
  MIDIHDR& Queue(const std::string& events) {
    // The stream keeps using the data and the header after this call. Adding to the end of a deque
    // leaves references to its elements valid, so earlier buffers stay where they are.
    blocks.emplace_back(events.begin(), events.end());
    // An empty vector may give a null data pointer, so one byte is kept even without events;
    // dwBytesRecorded still says 0.
    blocks.back().resize(std::max<std::size_t>(events.size(), 1));
    headers.emplace_back();
    MIDIHDR& h = headers.back();
    h.lpData = blocks.back().data();
    h.dwBufferLength = static_cast<DWORD>(blocks.back().size());
    h.dwBytesRecorded = static_cast<DWORD>(events.size());
    EXPECT_EQ(midiOutPrepareHeader(stream, &h, sizeof h), MMSYSERR_NOERROR);
    EXPECT_EQ(midiStreamOut(stream, &h, sizeof h), MMSYSERR_NOERROR);
    return h;
  }
  void Render(int frames) {
    // Two samples per frame, for stereo. The sound itself is thrown away, since the tests look at
    // the sink.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    renderer.MixInto(out.data(), frames, kRate);
  }
  std::vector<MSG> Notices() {
    std::vector<MSG> all;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) all.push_back(msg);
    return all;
  }
  // Declared before the renderer, which holds its address, so the sink is also destroyed after it.
  RecordingSink sink;
  MidiRenderer renderer{&sink};
  HMIDISTRM stream = nullptr;
  std::deque<std::vector<BYTE>> blocks;
  std::deque<MIDIHDR> headers;
};

TEST_F(StreamTest, EventsFallDueByTickAndTempo) {
  struct Case {
    const char* name;
    DWORD division;
    std::vector<std::pair<DWORD, DWORD>> events;  // delta, word
    std::vector<long long> frames;               // where each note message is sent
  };
  // The top byte holds the event type and the low 24 bits the microseconds per quarter note.
  const DWORD tempo250k = (static_cast<DWORD>(MEVT_TEMPO) << 24) | 250000;
  // Deltas add up from one event to the next. In the first case 240 more ticks add 11025 frames to
  // 22050, giving 33075. In the SMPTE case 100 ticks are 0.1 s or 4410 frames, and 500 more end at
  // 0.6 s or 26460. With 96 ticks a quarter, 48 ticks are 0.25 s or 11025 frames.
  const Case cases[] = {
      // 480 ticks a quarter at 500000 us: 480 ticks = 0.5 s = 22050 frames.
      {"default tempo", 480, {{0, 0x643C90}, {480, 0x003C80}, {240, 0x643E90}}, {0, 22050, 33075}},
      // Tempo 250000 us from tick 480 on: the next 480 ticks last 0.25 s.
      {"tempo change", 480, {{0, 0x643C90}, {480, tempo250k}, {0, 0x003C80}, {480, 0x643E90}}, {0, 22050, 33075}},
      // SMPTE 25 frames of 40 ticks: 1000 ticks a second, tempo events change nothing.
      {"SMPTE", 0xE728, {{100, 0x643C90}, {0, tempo250k}, {500, 0x003C80}}, {4410, 26460}},
      {"division 0 counts as 96", 0, {{48, 0x643C90}}, {11025}},
      {"NOP events only pass time", 96, {{48, static_cast<DWORD>(MEVT_NOP) << 24}, {48, 0x643C90}}, {22050}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sink and renderer for each case make the frame count start at 0 again.
    RecordingSink local;
    MidiRenderer r(&local);
    HMIDISTRM s = nullptr;
    ASSERT_EQ(midiStreamOpenOn(&r, &s, 0), MMSYSERR_NOERROR);
    MIDIPROPTIMEDIV p;
    p.dwTimeDiv = c.division;
    midiStreamProperty(s, reinterpret_cast<BYTE*>(&p), MIDIPROP_SET | MIDIPROP_TIMEDIV);
    std::string bytes;
    for (auto [delta, word] : c.events) bytes += StreamEvent(delta, word);
    std::vector<BYTE> block(bytes.begin(), bytes.end());
    MIDIHDR h;
    h.lpData = block.data();
    h.dwBufferLength = h.dwBytesRecorded = static_cast<DWORD>(block.size());
    midiOutPrepareHeader(s, &h, sizeof h);
    midiStreamOut(s, &h, sizeof h);
    midiStreamRestart(s);
    std::vector<float> out(2 * 1000);
    // 50 blocks give 50000 frames, past the last expected event at 33075. Events also fall inside
    // blocks: frame 22050 is 50 frames into the 23rd.
    for (int i = 0; i < 50; ++i) r.MixInto(out.data(), 1000, kRate);
    std::vector<long long> frames;
    for (const auto& e : local.Events()) frames.push_back(e.frame);
    ASSERT_EQ(frames.size(), c.frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_NEAR(frames[i], c.frames[i], 1) << i;
    EXPECT_TRUE(h.dwFlags & MHDR_DONE);
    EXPECT_FALSE(h.dwFlags & MHDR_INQUEUE);
    midiStreamClose(s);
  }
}

// A song started while the synthesiser is still being made waits at its start: nothing is sent
// and no time passes, then it plays from its beginning once the synthesiser is there.
TEST_F(StreamTest, SongWaitsForASynthesiserStillBeingMade) {
  sink.available = false;
  SetDivision(480);
  MIDIHDR& h = Queue(StreamEvent(0, 0x643C90) + StreamEvent(480, 0x003C80));
  ASSERT_EQ(midiStreamRestart(stream), MMSYSERR_NOERROR);
  Render(30000);
  EXPECT_TRUE(sink.Events().empty());
  EXPECT_TRUE(Notices().empty());
  EXPECT_FALSE(h.dwFlags & MHDR_DONE);
  sink.available = true;
  Render(30000);
  const std::vector<long long> on = sink.FramesOf(0x643C90), off = sink.FramesOf(0x003C80);
  ASSERT_EQ(on.size(), 1u);
  ASSERT_EQ(off.size(), 1u);
  // The 30000 frames rendered without a synthesiser are not counted, so the note starts at 0 and
  // ends half a second later, within the second 30000.
  EXPECT_EQ(on[0], 0);
  EXPECT_NEAR(off[0], 22050, 1);
  EXPECT_TRUE(h.dwFlags & MHDR_DONE);
}

TEST_F(StreamTest, OpensPausedAndPausingHoldsThePosition) {
  SetDivision(480);
  Queue(StreamEvent(0, 0x643C90) + StreamEvent(480, 0x003C80));
  Render(5000);
  EXPECT_TRUE(sink.Events().empty());
  midiStreamRestart(stream);
  Render(11025);
  midiStreamPause(stream);
  EXPECT_EQ(sink.Pauses(), 1);
  Render(40000);
  // Only the note on has been sent: 11025 frames are 240 of the 480 ticks, and the pause stops the
  // rest from falling due.
  EXPECT_EQ(sink.Events().size(), 1u);
  midiStreamRestart(stream);
  Render(12000);
  std::vector<long long> off = sink.FramesOf(0x003C80);
  ASSERT_EQ(off.size(), 1u);
  // The sink's frame count runs on while the stream is paused, but the song does not: 5000 before
  // the start, 11025 played, 40000 paused and the remaining 11025 make 67050.
  EXPECT_NEAR(off[0], 5000 + 11025 + 40000 + 11025, 1);
}

TEST_F(StreamTest, DoneBufferAndPositionNoticeOfItsLastEvent) {
  SetDivision(96);
  MIDIHDR& first = Queue(StreamEvent(0, 0x643C90) + StreamEvent(10, MEVT_F_CALLBACK | 0x003C80));
  MIDIHDR& second = Queue(StreamEvent(10, 0x643E90));
  midiStreamRestart(stream);
  // 10 ticks of 96 a quarter are about 2297 frames and 20 ticks about 4594, so 4000 frames finish
  // the first buffer and leave the second one queued.
  Render(4000);
  std::vector<MSG> notices = Notices();
  ASSERT_GE(notices.size(), 2u);
  EXPECT_EQ(notices[0].message, MM_MOM_POSITIONCB);
  EXPECT_EQ(reinterpret_cast<MIDIHDR*>(notices[0].lParam), &first);
  // A short event record takes 12 bytes, so the second record starts at offset 12.
  EXPECT_EQ(first.dwOffset, 12u);  // the record that carries the callback flag
  EXPECT_TRUE(midiStreamNoticeIsCurrent(stream, notices[0].wParam));
  EXPECT_EQ(notices[1].message, MM_MOM_DONE);
  EXPECT_TRUE(first.dwFlags & MHDR_DONE);
  EXPECT_FALSE(first.dwFlags & MHDR_INQUEUE);
  EXPECT_EQ(midiOutUnprepareHeader(stream, &second, sizeof second), MIDIERR_STILLPLAYING);
  // A stop hands every buffer back, silences at once and makes older notices stale.
  midiStreamStop(stream);
  EXPECT_EQ(sink.Stops(), 1);
  EXPECT_FALSE(second.dwFlags & MHDR_INQUEUE);
  EXPECT_FALSE(midiStreamNoticeIsCurrent(stream, notices[0].wParam));
  EXPECT_EQ(midiOutUnprepareHeader(stream, &second, sizeof second), MMSYSERR_NOERROR);
}

TEST_F(StreamTest, StopRewindsTheTempo) {
  SetDivision(480);
  Queue(StreamEvent(0, (static_cast<DWORD>(MEVT_TEMPO) << 24) | 1000000));
  midiStreamRestart(stream);
  Render(10);
  midiStreamStop(stream);
  // The division is not set again, so the expected frame also relies on the stop keeping it at
  // 480.
  Queue(StreamEvent(480, 0x643C90));
  midiStreamRestart(stream);
  Render(30000);
  std::vector<long long> on = sink.FramesOf(0x643C90);
  ASSERT_EQ(on.size(), 1u);
  // The first 10 frames still count. At the old tempo the note would fall at 44110, beyond what is
  // rendered, and nothing would be recorded.
  EXPECT_NEAR(on[0], 10 + 22050, 1);  // 500000 us a quarter again, not 1000000
}

TEST_F(StreamTest, OnlyChannelMessagesAndFramedSysexReachTheSynthesiser) {
  SetDivision(96);
  // The sink receives this without its F0 and F7 framing bytes, recorded as message 0 with data.
  // The F7 escape below and the short messages with status FF and F8 are dropped.
  std::string sysex = Bytes({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  std::string escape = Bytes({0xF7, 0x01, 0x02});
  Queue(StreamEvent(0, 0x002FFF) + StreamEvent(0, 0x0000F8) +
        StreamEvent(0, (static_cast<DWORD>(MEVT_LONGMSG) << 24) | 6, sysex) +
        StreamEvent(0, (static_cast<DWORD>(MEVT_LONGMSG) << 24) | 3, escape) + StreamEvent(0, 0x000AC1));
  midiStreamRestart(stream);
  Render(100);
  std::vector<RecordingSink::Event> events = sink.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].message, 0u);
  EXPECT_EQ(events[0].data, (std::vector<BYTE>{0x7E, 0x7F, 0x09, 0x01}));
  EXPECT_EQ(events[1].message, 0x000AC1u);
}

TEST_F(StreamTest, HeadersMustBePreparedAndAreNotQueuedTwice) {
  std::vector<BYTE> block(12, 0);
  MIDIHDR h;
  h.lpData = block.data();
  h.dwBufferLength = h.dwBytesRecorded = 12;
  EXPECT_EQ(midiStreamOut(stream, &h, sizeof h), MIDIERR_UNPREPARED);
  EXPECT_EQ(midiOutPrepareHeader(stream, &h, sizeof h), MMSYSERR_NOERROR);
  // The stream is never restarted here, so the header stays queued and the second call must be
  // refused. The reset then hands it back marked done.
  EXPECT_EQ(midiStreamOut(stream, &h, sizeof h), MMSYSERR_NOERROR);
  EXPECT_EQ(midiStreamOut(stream, &h, sizeof h), MIDIERR_STILLPLAYING);
  EXPECT_EQ(midiOutReset(stream), MMSYSERR_NOERROR);
  EXPECT_TRUE(h.dwFlags & MHDR_DONE);
  EXPECT_EQ(midiStreamRestart(nullptr), MMSYSERR_INVALHANDLE);
}

}  // namespace
