/*
 * Checks the reader that turns a standard MIDI file into an image: one format-0 track in time
 * order, with a status byte for every event. Small helpers build files from bytes, Convert hands
 * them straight to the parser, and Image builds the result to compare with. Damaged files go
 * through a MidiFile on disk, so that the report line is checked together with the missing image.
 * The remaining tests cover variable-length numbers, the programs and banks found in an image, and
 * a file made by another tool.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/encoding.h"
#include "sound/midi_file.h"
#include "sound_fixtures.h"

namespace {

// The length is taken from the events and no end of track is added, so a caller can leave it out
// or put bytes after it.
std::string Track(const std::string& events) { return "MTrk" + Be32s(static_cast<std::uint32_t>(events.size())) + events; }
// The track count goes into the header as given and is not compared with the body, which lets a
// test state two tracks and supply one.
std::string Smf(int format, int tracks, int division, const std::string& body) {
  return "MThd" + Be32s(6) + Be16s(static_cast<std::uint16_t>(format)) + Be16s(static_cast<std::uint16_t>(tracks)) +
         Be16s(static_cast<std::uint16_t>(division)) + body;
}
// The image the reader must make: a format-0 header and one track of these events.
std::string Image(int division, const std::string& events) {
  return "MThd" + Be32s(6) + Be16s(0) + Be16s(1) + Be16s(static_cast<std::uint16_t>(division)) + Track(events);
}
std::string Convert(const std::string& file) {
  std::vector<BYTE> image = ParseSmfHeader(std::vector<BYTE>(file.begin(), file.end()), "t.mid");
  return std::string(image.begin(), image.end());
}
const std::string kEnd = Bytes({0x00, 0xFF, 0x2F, 0x00});

// The second note, 60 3C 00, has no status and takes the 90 before it, becoming 60 90 3C 00. A
// program change has one data byte, so 10 07 becomes 10 C0 07.
TEST(MidiFile, RunningStatusIsWrittenOutWithAStatusForEveryEvent) {
  std::string file = Smf(0, 1, 480, Track(Bytes({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xC0, 0x05, 0x10, 0x07}) + kEnd));
  EXPECT_EQ(Convert(file),
            Image(480, Bytes({0x00, 0x90, 0x3C, 0x64, 0x60, 0x90, 0x3C, 0x00, 0x00, 0xC0, 0x05, 0x10, 0xC0, 0x07}) + kEnd));
}

// The text event and the sysex stand between notes that rely on the first 90. The reader has to
// remember that status across both, or 10 3C 00 and 10 3E 00 would have none.
TEST(MidiFile, RunningStatusSurvivesMetaAndSysexEvents) {
  std::string file = Smf(0, 1, 96, Track(Bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x10, 0x3C, 0x00,
                                               0x00, 0xF0, 0x01, 0xF7, 0x10, 0x3E, 0x00}) +
                                        kEnd));
  EXPECT_EQ(Convert(file), Image(96, Bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x10, 0x90, 0x3C,
                                            0x00, 0x00, 0xF0, 0x01, 0xF7, 0x10, 0x90, 0x3E, 0x00}) +
                                     kEnd));
}

TEST(MidiFile, TracksAreMergedInTimeOrderWithTheEarlierTrackFirst) {
  // 83 60 is 3 * 128 + 96 = 480 ticks. Deltas count from the previous event of the same track, so
  // merging must recompute them: the piano's note off and the bass's first note both get 0,
  // because the tempo change has already moved the time to 480.
  std::string tempo = Track(Bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}) + kEnd);
  std::string piano = Track(Bytes({0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40}) + kEnd);
  std::string bass = Track(Bytes({0x83, 0x60, 0x91, 0x28, 0x64, 0x83, 0x60, 0x81, 0x28, 0x40}) + kEnd);
  std::string expected = Bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // tick 0: tempo track first
                                0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64,  // then track 1 in file order
                                0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // tick 480
                                0x00, 0x80, 0x3C, 0x40, 0x00, 0x91, 0x28, 0x64,
                                0x83, 0x60, 0x81, 0x28, 0x40}) +  // tick 960
                         kEnd;
  EXPECT_EQ(Convert(Smf(1, 3, 480, tempo + piano + bass)), Image(480, expected));
}

// 87 40 is 7 * 128 + 64 = 960 and 8F 00 is 15 * 128 = 1920. Both notes are at tick 0, so the
// single end carries the full 1920; taking the first track's end would cut the song short.
TEST(MidiFile, OneEndOfTrackAtTheLatestTrackEnd) {
  std::string a = Track(Bytes({0x00, 0x90, 0x3C, 0x64, 0x87, 0x40, 0xFF, 0x2F, 0x00}));  // ends at 960
  std::string b = Track(Bytes({0x00, 0x91, 0x3C, 0x64, 0x8F, 0x00, 0xFF, 0x2F, 0x00}));  // ends at 1920
  EXPECT_EQ(Convert(Smf(1, 2, 480, a + b)),
            Image(480, Bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0x91, 0x3C, 0x64, 0x8F, 0x00, 0xFF, 0x2F, 0x00})));
}

TEST(MidiFile, ChunkLengthsAreHonoured) {
  // An unknown chunk between tracks is skipped; bytes after an end of track inside its chunk are
  // ignored; a track without an end of track ends with its chunk.
  std::string first = Track(Bytes({0x00, 0x90, 0x3C, 0x64}) + kEnd + Bytes({0x00, 0x00, 0x00}));
  // The length 3 is odd and no padding byte follows, so the reader must step over exactly the
  // bytes counted.
  std::string alien = "XFIH" + Be32s(3) + "abc";
  std::string second = Track(Bytes({0x81, 0x00, 0x91, 0x3E, 0x64}));
  std::string division = Smf(1, 2, 96, first + alien + second);
  EXPECT_EQ(Convert(division), Image(96, Bytes({0x00, 0x90, 0x3C, 0x64, 0x81, 0x00, 0x91, 0x3E, 0x64}) + kEnd));
  // An SMPTE division is copied unchanged.
  EXPECT_EQ(Convert(Smf(0, 1, 0xE728, Track(kEnd))).substr(12, 2), Bytes({0xE7, 0x28}));
}

TEST(MidiFile, RefusedAndDamagedFilesAreReportedByNameAndKeepNoImage) {
  AllowReportLine("Midi bgm\\");  // each case checks its own line
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  };
  std::string good = Track(Bytes({0x00, 0x90, 0x3C, 0x64}) + kEnd);
  // The two extra header bytes are counted by the length, so the layout holds together and a
  // length other than 6 is the one reason to refuse it.
  std::string header8 = "MThd" + Be32s(8) + Be16s(0) + Be16s(1) + Be16s(96) + Be16s(0) + good;
  // The cuts reach different depths: 11 bytes hold the chunk header and half of its 6 data bytes,
  // while the sysex length 8F 7F says 2047 with one byte left. The delta case has four
  // continuation bytes in a row, one more than a four-byte number may have.
  const Case cases[] = {
      {"no MThd", "RIFF" + Smf(0, 1, 96, good).substr(4), "標準MIDIでない(4)"},
      {"header length 8", header8, "標準MIDIでない(6)"},
      {"format 2", Smf(2, 1, 96, good), "対応フォーマットが2でない"},
      {"format 3", Smf(3, 1, 96, good), "対応フォーマットが0または1でない"},
      {"no MTrk", Smf(0, 1, 96, "MTrx" + good.substr(4)), "標準MIDIでない(4)"},
      {"cut inside the header", Smf(0, 1, 96, "").substr(0, 11), "標準MIDIでない(6)"},
      {"track length past the file", Smf(0, 1, 96, "MTrk" + Be32s(1000) + good.substr(8)), "標準MIDIでない"},
      {"fewer tracks than counted", Smf(1, 2, 96, good), "標準MIDIでない(4)"},
      {"delta of five bytes", Smf(0, 1, 96, Track(Bytes({0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 0x3C, 0x64}))), "標準MIDIでない"},
      {"data byte without a status", Smf(0, 1, 96, Track(Bytes({0x00, 0x3C, 0x64}) + kEnd)), "標準MIDIでない"},
      {"event cut by the chunk end", Smf(0, 1, 96, Track(Bytes({0x00, 0x90, 0x3C}))), "標準MIDIでない"},
      {"meta length past the chunk", Smf(0, 1, 96, Track(Bytes({0x00, 0xFF, 0x01, 0x7F, 0x41}))), "標準MIDIでない"},
      {"sysex length past the chunk", Smf(0, 1, 96, Track(Bytes({0x00, 0xF0, 0x8F, 0x7F, 0x00}))), "標準MIDIでない"},
  };
  ScopedGameFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportLogCapture log;
    folder.WriteFile("bgm/Bad.mid", c.file);
    MidiFile midi("bgm\\Bad.mid");
    EXPECT_FALSE(midi.HasImage());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], Cp932ToUtf8(std::string("Midi bgm\\Bad.mid Init ") + c.message));
  }
  ReportLogCapture log;
  // A file that cannot be opened is reported under Create; one that opens but does not parse is
  // reported under Init.
  MidiFile missing("bgm\\None.mid");
  EXPECT_FALSE(missing.HasImage());
  EXPECT_TRUE(log.Contains(Cp932ToUtf8("Midi bgm\\None.mid Create ファイルが開けません")));
}

TEST(MidiFile, VariableLengthNumbers) {
  struct Case {
    DWORD value;
    std::string bytes;
  };
  // A byte holds 7 bits, highest group first, with the top bit set on all but the last: 0x80
  // splits into 1 and 0 and gives 81 00. The values lie on both sides of each change of length.
  const Case cases[] = {{0, Bytes({0x00})},
                        {0x7F, Bytes({0x7F})},
                        {0x80, Bytes({0x81, 0x00})},
                        {0x3FFF, Bytes({0xFF, 0x7F})},
                        {0x4000, Bytes({0x81, 0x80, 0x00})},
                        {0x1FFFFF, Bytes({0xFF, 0xFF, 0x7F})},
                        {0x200000, Bytes({0x81, 0x80, 0x80, 0x00})},
                        {0x0FFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0x7F})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    BYTE out[4] = {};
    ASSERT_EQ(WriteVarLen(out, c.value), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(std::string(out, out + c.bytes.size()), c.bytes);
    // Starts at 1 so that the case with value 0 shows the result was really written.
    DWORD read = 1;
    EXPECT_EQ(ReadVarLen(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size(), read),
              static_cast<int>(c.bytes.size()));
    EXPECT_EQ(read, c.value);
  }
  BYTE out[4] = {};
  // 0x10000000 needs 29 bits and four bytes hold 28, so the count is 0. Reading gives 0 likewise
  // when the fourth byte still announces another.
  EXPECT_EQ(WriteVarLen(out, 0x10000000), 0);
  DWORD value = 0;
  const BYTE five[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(ReadVarLen(five, 5, value), 0);
  EXPECT_EQ(ReadVarLen(five, 2, value), 0);  // runs out of bytes
}

// What the synthesiser is told to ready before a song plays: every program change with the bank
// its channel has selected (-1: none yet), read through twice for a looping song.
TEST(MidiFile, ProgramsOfTheImageWithTheirBanks) {
  using Uses = std::vector<MidiProgramUse>;
  // A use is channel, bank and program. The mask has one bit per channel whose note came before
  // its program change: channel 5 gives 0x0020. A note on with velocity 0 is a note off and sets
  // no bit.
  struct Case {
    const char* what;
    std::string events;
    Uses uses;
    std::uint16_t notesBeforeAProgram;
    bool sysex;
  };
  // In the case that plays again, the first pass gives program 10 without a bank, then program 11
  // with bank 16. The second pass starts with bank 16 still selected and adds program 10 with it;
  // program 11 comes up again unchanged and is not listed twice.
  const Case cases[] = {
      {"no program change", Bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0x92, 0x3C, 0x00}), {}, 0x0001, false},
      {"a note before the channel's program change, none after it",
       Bytes({0x00, 0x95, 0x3C, 0x64, 0x00, 0xC5, 0x07, 0x00, 0xC6, 0x07, 0x00, 0x96, 0x3C, 0x64}),
       {{5, -1, 7}, {6, -1, 7}},
       0x0020,
       false},
      {"a change without a bank select takes the channel's bank",
       Bytes({0x00, 0xC3, 0x49, 0x00, 0xC3, 0x49}),
       {{3, -1, 0x49}},
       0,
       false},
      {"a bank select before the change, per channel; the least significant byte is not the bank",
       Bytes({0x00, 0xB1, 0x00, 0x08, 0x00, 0xB1, 0x20, 0x05, 0x00, 0xC1, 0x04, 0x00, 0xC2, 0x04}),
       {{1, 8, 4}, {2, -1, 4}},
       0,
       false},
      {"a bank select after the change counts when the song plays again",
       Bytes({0x00, 0xC4, 0x0A, 0x10, 0xB4, 0x00, 0x10, 0x00, 0xC4, 0x0B}),
       {{4, -1, 10}, {4, 16, 11}, {4, 16, 10}},
       0,
       false},
      {"percussion channel, meta events skipped, sysex noted",
       Bytes({0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0xC9, 0x19}),
       {{9, -1, 25}},
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image = Convert(Smf(0, 1, 96, Track(c.events + kEnd)));
    ASSERT_FALSE(image.empty());
    const MidiSongPrograms song = ProgramsOfImage(std::vector<BYTE>(image.begin(), image.end()));
    EXPECT_EQ(song.uses, c.uses);
    EXPECT_EQ(song.notesBeforeAProgram, c.notesBeforeAProgram);
    EXPECT_EQ(song.systemExclusive, c.sysex);
  }
  // A cut image gives what it holds and stops.
  const std::string image = Convert(Smf(0, 1, 96, Track(Bytes({0x00, 0xC0, 0x05, 0x00, 0xC1, 0x06}) + kEnd)));
  // Five bytes less takes away the end of track and the data byte of the second program change, so
  // the image stops after C1 and channel 1 is not reported.
  std::vector<BYTE> cut(image.begin(), image.end() - 5);
  EXPECT_EQ(ProgramsOfImage(cut).uses, (Uses{{0, -1, 5}}));
  EXPECT_TRUE(ProgramsOfImage({}).uses.empty());
}

TEST(MidiFile, FileWrittenByAnOutsideMidiTool) {
  if (std::system("command -v csvmidi >/dev/null 2>&1") != 0) GTEST_SKIP() << "csvmidi (Debian package midicsv) is not installed";
  ScopedGameFolder folder;
  // Track 1 ends at 960 but the last notes end at 480, so the merged image must close with a delta
  // of 480, 83 60. The 240 ticks between notes come out as 81 70.
  folder.WriteFile("song.csv",
                   "0, 0, Header, 1, 2, 480\n"
                   "1, 0, Start_track\n"
                   "1, 0, Tempo, 400000\n"
                   "1, 0, Title_t, \"Song\"\n"
                   "1, 960, End_track\n"
                   "2, 0, Start_track\n"
                   "2, 0, Program_c, 0, 19\n"
                   "2, 0, Note_on_c, 0, 60, 100\n"
                   "2, 240, Note_on_c, 0, 64, 100\n"
                   "2, 480, Note_off_c, 0, 60, 0\n"
                   "2, 480, Note_off_c, 0, 64, 0\n"
                   "2, 480, End_track\n"
                   "0, 0, End_of_file\n");
  std::string command = "csvmidi '" + folder.Path() + "/song.csv' '" + folder.Path() + "/song.mid'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  MidiFile midi("song.mid");
  ASSERT_TRUE(midi.HasImage());
  std::string image(midi.Image().begin(), midi.Image().end());
  // The tool may use running status; the image has a status byte for every event.
  std::string expected = Bytes({0x00, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80, 0x00, 0xFF, 0x03, 0x04}) + "Song" +
                         Bytes({0x00, 0xC0, 0x13, 0x00, 0x90, 0x3C, 0x64, 0x81, 0x70, 0x90, 0x40, 0x64,
                                0x81, 0x70, 0x80, 0x3C, 0x00, 0x00, 0x80, 0x40, 0x00, 0x83, 0x60, 0xFF, 0x2F, 0x00});
  EXPECT_EQ(image, Image(480, expected));
}

}  // namespace
