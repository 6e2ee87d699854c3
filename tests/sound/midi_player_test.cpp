/*
 * Plays small songs through MidiPlayer and checks what reaches a recording sink and at which
 * frame. The test thread stands in for the audio thread: PlayFor renders a piece, then waits until
 * the player's callback thread has handled the notices from it, which keeps the timing repeatable.
 * The sink counts rendered frames, so positions run from the start of the test, also across pauses
 * and stops. Three tests bypass playback and look at the records FillStreamBuffer makes, and the
 * last one covers the channel list.
 */
#include <gtest/gtest.h>

#include <memory>

#include "midi_fixtures.h"
#include "sound/midi_player.h"

namespace {

constexpr int kRate = 44100;
constexpr int kPiece = 1024;
const DWORD kNoteOn = 0x643C90;   // 90 3C 64
const DWORD kNoteOff = 0x003C80;  // 80 3C 00

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class MidiPlayerTest : public ::testing::Test {
 protected:
  // The player is given the address of the fixture's renderer, so it must be destroyed before the
  // fixture; the tests hold it in a local pointer.
  std::unique_ptr<MidiPlayer> Open(const std::string& smf) {
    folder.WriteFile("bgm/Song.mid", smf);
    return std::make_unique<MidiPlayer>("bgm\\Song.mid", &renderer);
  }
  // Renders in pieces as the audio thread does; after each piece the player's callback thread
  // handles what the piece posted to it (refills, the stop or restart at the end) before the
  // next, however slowly that thread is scheduled.
  void PlayFor(MidiPlayer& player, int frames) {
    // Stereo, so two floats for each frame. The last piece may be shorter: 5000 frames are 4 *
    // 1024 + 904.
    std::vector<float> out(2 * kPiece);
    for (int done = 0; done < frames; done += kPiece) {
      renderer.MixInto(out.data(), std::min(kPiece, frames - done), kRate);
      if (!player.WaitForCallbackThread(10000)) {
        ADD_FAILURE() << "the callback thread did not handle its notices";
        return;
      }
    }
  }
  std::vector<BYTE> Fill(MidiPlayer& p, DWORD position, DWORD& consumed, MIDIHDR& h) {
    // Static because h still points into it after the return. The next call overwrites the block,
    // so callers compare the returned copy. Filling it with 0xAA makes a byte that was counted but
    // not written stand out from the zeros of stream ids and padding.
    static std::vector<BYTE> block;
    block.assign(MIDI_BUFFER_SIZE, 0xAA);
    h = MIDIHDR{};
    h.lpData = block.data();
    h.dwBufferLength = MIDI_BUFFER_SIZE;
    consumed = p.FillStreamBuffer(position, h);
    return std::vector<BYTE>(block.begin(), block.begin() + h.dwBytesRecorded);
  }
  ScopedGameFolder folder;
  RecordingSink sink;
  MidiRenderer renderer{&sink};
};

std::string AsString(const std::vector<BYTE>& b) { return std::string(b.begin(), b.end()); }

TEST_F(MidiPlayerTest, EventsBecomeStreamRecords) {
  std::string events = Bytes({0x00, 0xC0, 0x05, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09,
                              0x01, 0xF7, 0x00, 0xFF, 0x01, 0x03, 'a', 'b', 'c', 0x0A, 0xFF, 0x06, 0x01, 'm', 0x05, 0x90,
                              0x3C, 0x64}) +
                       EndOfTrack();
  auto player = Open(Smf0(96, events));
  ASSERT_TRUE(player->HasImage());
  DWORD consumed = 0;
  MIDIHDR h;
  // Events start at 22, after the 14-byte file header and the 8-byte track header.
  std::vector<BYTE> buffer = Fill(*player, 22, consumed, h);
  std::string expected = StreamEvent(0, 0x0005C0) + StreamEvent(0, 0x0107A120) +
                         // five data bytes: a long record of 12 + 8 bytes with byte count 6
                         StreamEvent(0, 0x80000006, Bytes({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})) +
                         // the text at delta 0 plays nothing; the marker keeps its 10 ticks
                         StreamEvent(10, 0x02000000) + StreamEvent(5, kNoteOn) + StreamEvent(0, MEVT_F_CALLBACK | 0x002FFF);
  EXPECT_EQ(AsString(buffer), expected);
  EXPECT_EQ(consumed, player->Image().size() - 22);
}

TEST_F(MidiPlayerTest, FullBufferEndsWithACallbackAndTheRestFollows) {
  std::string note = Bytes({0x00, 0x90, 0x3C, 0x64});
  auto player = Open(Smf0(96, Repeat(note, 2100) + EndOfTrack()));
  DWORD consumed = 0;
  MIDIHDR h;
  std::vector<BYTE> first = Fill(*player, 22, consumed, h);
  // The record of a short event takes 12 bytes, so 2000 of them make 24000, while the image spends
  // 4 bytes on each.
  ASSERT_EQ(first.size(), 24000u);
  EXPECT_EQ(consumed, 2000u * 4);  // the 2001st event did not fit and stays for the next buffer
  EXPECT_EQ(AsString(first).substr(23988), StreamEvent(0, MEVT_F_CALLBACK | kNoteOn));
  EXPECT_EQ(AsString(first).substr(23976, 12), StreamEvent(0, kNoteOn));
  // The position is computed from the first count before Fill stores the new count in the same
  // variable.
  std::vector<BYTE> second = Fill(*player, 22 + consumed, consumed, h);
  EXPECT_EQ(AsString(second), Repeat(StreamEvent(0, kNoteOn), 100) + StreamEvent(0, MEVT_F_CALLBACK | 0x002FFF));
}

TEST_F(MidiPlayerTest, SysexLargerThanABufferIsDroppedKeepingItsTime) {
  // 81 EA 30 is 16384 + 106 * 128 + 48 = 30000. The dropped event's delta of 7 stays as a record
  // that plays nothing, so the note still comes at tick 10.
  std::string big = Bytes({0x07, 0xF0, 0x81, 0xEA, 0x30}) + std::string(30000, '\x01');  // 30000 bytes
  auto player = Open(Smf0(96, big + Bytes({0x03, 0x90, 0x3C, 0x64}) + EndOfTrack()));
  DWORD consumed = 0;
  MIDIHDR h;
  EXPECT_EQ(AsString(Fill(*player, 22, consumed, h)),
            StreamEvent(7, 0x02000000) + StreamEvent(3, kNoteOn) + StreamEvent(0, MEVT_F_CALLBACK | 0x002FFF));
}

TEST_F(MidiPlayerTest, NoteSoundsAfterItsDeltaAndTheSongStopsAtItsEnd) {
  // Division 96 at 500000 us: 96 ticks = 22050 frames.
  auto player = Open(Smf0(96, Bytes({0x60, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x60, 0xFF, 0x2F, 0x00})));
  EXPECT_TRUE(sink.Events().empty());
  player->PlayMidi(0);
  PlayFor(*player, 70000);
  // The end of track lies at 3 * 22050 = 66150 frames, inside the 70000 rendered. The further
  // 80000 would reveal a song that started again.
  EXPECT_EQ(player->State(), MIDI_STOPPED);
  PlayFor(*player, 80000);
  std::vector<long long> on = sink.FramesOf(kNoteOn), off = sink.FramesOf(kNoteOff);
  ASSERT_EQ(on.size(), 1u);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_NEAR(on[0], 22050, 1);
  EXPECT_NEAR(off[0], 44100, 1);
}

TEST_F(MidiPlayerTest, LoopingSongRestartsAtItsEnd) {
  auto player = Open(Smf0(96, Bytes({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x60, 0xFF, 0x2F, 0x00})));
  player->PlayMidi(1);
  // Even with both restarts a full piece late, the third pass begins by 2 * (44100 + 1024) =
  // 90248, inside the 152300 frames rendered.
  PlayFor(*player, 3 * 44100 + 20000);
  std::vector<long long> on = sink.FramesOf(kNoteOn);
  ASSERT_GE(on.size(), 3u);
  EXPECT_EQ(on[0], 0);
  // Each time round lasts the song's 44100 frames, and the callback thread has restarted the
  // song by the first render piece after its end.
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_GE(on[i] - on[i - 1], 44100) << i;
    EXPECT_LE(on[i] - on[i - 1], 44100 + kPiece) << i;
  }
  EXPECT_EQ(player->State(), MIDI_PLAYING);
  EXPECT_EQ(player->LoopFlag(), 1);
}

// Alternating note on and off, one tick apart, long enough for several buffer refills.
std::string LongSong(int events) {
  std::string s;
  for (int i = 0; i < events; ++i) s += i % 2 ? Bytes({0x01, 0x80, 0x3C, 0x00}) : Bytes({0x01, 0x90, 0x3C, 0x64});
  // With 960 ticks to a quarter note of 500000 us, a tick is 22050 / 960 = 22.97 frames, which the
  // tests round up to 23 when they choose how long to render.
  return Smf0(960, s + EndOfTrack());
}

// Because on and off alternate, a single event lost or doubled at a refill breaks the order from
// there on. A failed ASSERT ends this helper, not the calling test.
void ExpectAlternatingEvents(const std::vector<RecordingSink::Event>& events, std::size_t count) {
  ASSERT_EQ(events.size(), count);
  for (std::size_t i = 0; i < events.size(); ++i) {
    ASSERT_EQ(events[i].message, i % 2 ? kNoteOff : kNoteOn) << i;
    if (i) {
      ASSERT_GE(events[i].frame, events[i - 1].frame) << i;
    }
  }
}

TEST_F(MidiPlayerTest, LongSongIsRefilledBufferByBufferWithNothingLostOrDoubled) {
  // 5000 events: three buffers' worth, one tick (23 frames) apart.
  auto player = Open(LongSong(5000));
  player->PlayMidi(0);
  PlayFor(*player, 5000 * 23 + 20000);
  EXPECT_EQ(player->State(), MIDI_STOPPED);
  ExpectAlternatingEvents(sink.Events(), 5000);
}

TEST_F(MidiPlayerTest, PauseAndResumeGoOnWhereTheSongWas) {
  auto player = Open(LongSong(5000));
  player->PlayMidi(0);
  // 50000 frames are about 2177 ticks, past the 2000 events of the first buffer, so the pause
  // falls in the second one.
  PlayFor(*player, 50000);
  player->StopMidi(1);
  EXPECT_EQ(player->State(), MIDI_PAUSED);
  std::size_t heard = sink.Events().size();
  PlayFor(*player, 20000);
  EXPECT_EQ(sink.Events().size(), heard);
  player->PlayMidi(0);  // resuming queues no further buffer
  PlayFor(*player, 5000 * 23 + 20000);
  EXPECT_EQ(player->State(), MIDI_STOPPED);
  ExpectAlternatingEvents(sink.Events(), 5000);
}

TEST_F(MidiPlayerTest, StopRewindsToTheStart) {
  auto player = Open(Smf0(96, Bytes({0x30, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00}) + EndOfTrack()));
  player->PlayMidi(0);
  PlayFor(*player, 20000);
  player->StopMidi(0);
  EXPECT_EQ(player->State(), MIDI_STOPPED);
  EXPECT_GE(sink.Stops(), 1);
  PlayFor(*player, 5000);
  // The sink's frame count goes on while the song is stopped: 20000 + 5000. The note's 48 ticks,
  // 11025 frames, are counted again from there.
  long long restart = 25000;
  std::vector<long long> before = sink.FramesOf(kNoteOn);
  player->PlayMidi(0);
  PlayFor(*player, 20000);
  std::vector<long long> on = sink.FramesOf(kNoteOn);
  ASSERT_EQ(on.size(), before.size() + 1);
  EXPECT_NEAR(on.back(), restart + 11025, 1);
}

TEST_F(MidiPlayerTest, PlayerIsFreedWhilePlaying) {
  for (int i = 0; i < 5; ++i) {
    auto player = Open(LongSong(3000));
    player->PlayMidi(1);
    // The player is destroyed at the end of each round, still looping, after 3000 to 7000 frames.
    // The renderer outlives it, and the final MixInto would reach into freed memory if a player
    // were still attached.
    PlayFor(*player, 3000 + 1000 * i);
  }
  std::vector<float> out(2 * 512);
  renderer.MixInto(out.data(), 512, kRate);  // nothing is left attached
}

TEST(MidiChannels, PlayMidiFileNeedsALowerCaseMidExtensionAndAnImage) {
  ExpectReportLine("Midi bgm\\bad.mid Init");
  ScopedGameFolder folder;
  ReportLogCapture log;
  std::string song = Smf0(96, Bytes({0x00, 0x90, 0x3C, 0x64}) + EndOfTrack());
  folder.WriteFile("bgm/a.mid", song);
  folder.WriteFile("bgm/b.MID", song);
  folder.WriteFile("bgm/bad.mid", "MThd");
  MidiChannelList list;
  list.Resize(1);
  EXPECT_EQ(list.PlayMidiFile(0, "bgm\\b.MID", 0), 0);
  // A refused extension leaves the channel empty, unlike the damaged file below, which leaves a
  // player without an image.
  EXPECT_EQ(list.At(0), nullptr);
  EXPECT_EQ(list.PlayMidiFile(0, "bgm\\noext", 0), 0);
  EXPECT_EQ(list.PlayMidiFile(0, "bgm\\bad.mid", 0), 0);
  ASSERT_NE(list.At(0), nullptr);  // stays until the next request
  EXPECT_FALSE(list.At(0)->HasImage());
  EXPECT_EQ(list.PlayMidiFile(0, "bgm\\a.mid", 1), 1);
  EXPECT_EQ(list.At(0)->State(), MIDI_PLAYING);
  list.StopAllMidi(1);
  EXPECT_EQ(list.At(0)->State(), MIDI_PAUSED);
  EXPECT_EQ(list.PlayMidiFile(3, "bgm\\a.mid", 1), 0);  // no such channel
  list.Clear();
}

}  // namespace
