/*
 * Checks the WAV reader at two levels: ParseWaveImage on files built in memory, and ReadWaveFile
 * on files in a scratch game folder. The in-memory tests are tables whose rows pair a file with
 * the expected format and samples, or with the expected refusal. Rows are assembled from the chunk
 * builders, so a damaged one differs from a good file in a known place. The folder test adds name
 * lookup and what reaches the report log.
 */
#include <gtest/gtest.h>

#include "sound/wave_file.h"
#include "sound_fixtures.h"

namespace {

std::vector<BYTE> AsBytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

TEST(WaveImage, ReadsFormatAndSamplesOfPcmFiles) {
  struct Case {
    const char* name;
    std::string file;
    WORD channels, bits;
    DWORD rate;
    std::string data;
  };
  const std::string stereo16 = Le16(1000) + Le16(-1000) + Le16(2000) + Le16(-2000);
  const std::string mono8 = Bytes({0x80, 0xFF, 0x00});
  // The expected sample bytes are the same strings that went into the data chunks, so a pad byte
  // or a neighbouring chunk read by mistake shows up as a difference.
  const Case cases[] = {
      {"16-bit stereo", Riff(Chunk("fmt ", FmtBody(1, 2, 44100, 16)) + Chunk("data", stereo16)), 2, 16, 44100, stereo16},
      {"8-bit mono, odd data without pad at the end", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 8)) + Chunk("data", mono8)),
       1, 8, 22050, mono8},
      // A LIST chunk of odd size with its pad byte before the data, and an extended fmt chunk.
      {"extra chunks skipped", Riff(Chunk("fmt ", FmtBody(1, 1, 11025, 16) + Le16(0)) + Chunk("LIST", "abc") + std::string(1, '\0') +
                                    Chunk("data", Le16(77))),
       1, 16, 11025, Le16(77)},
      // A data chunk before the format is not the one that is read.
      {"data only after fmt", Riff(Chunk("data", Le16(5)) + Chunk("fmt ", FmtBody(1, 1, 8000, 16)) + Chunk("data", Le16(9))),
       1, 16, 8000, Le16(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveRecord wave;
    std::string reason;
    // A fatal check, because the fields below mean nothing after a refusal; it ends the whole
    // test, so later rows do not run.
    ASSERT_EQ(ParseWaveImage(AsBytes(c.file), wave, reason), WaveParseResult::Ok) << reason;
    EXPECT_EQ(wave.format.formatTag, 1);
    EXPECT_EQ(wave.format.channels, c.channels);
    EXPECT_EQ(wave.format.bitsPerSample, c.bits);
    EXPECT_EQ(wave.format.samplesPerSec, c.rate);
    EXPECT_EQ(std::string(wave.data.begin(), wave.data.end()), c.data);
    EXPECT_EQ(wave.size, c.data.size());
  }
}

TEST(WaveImage, RefusesNonPcmAndDamagedFiles) {
  struct Case {
    const char* name;
    std::string file;
    WaveParseResult result;
  };
  const std::string good = Wav16Mono(22050, ConstantSamples16(8, 100));
  // The good file has 60 bytes, 16 of them samples. Cutting 5 leaves 11 samples bytes while both
  // size fields still describe the full file.
  std::string truncated = good.substr(0, good.size() - 5);
  // Riff computes its own size from what is really there, so only the data chunk's claim of 1000
  // bytes against 4 present is wrong.
  std::string lyingData = Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16)) + "data" + Le32(1000) + Le16(1) + Le16(2));
  // The RIFF size claims less than the file: the data chunk then runs past the RIFF end.
  std::string shortRiff = good;
  // Offset 4 holds the RIFF size, 52 in the good file; 20 puts the RIFF end at byte 28 of 60.
  shortRiff.replace(4, 4, Le32(20));
  // As an unsigned size, -1 is 0xFFFFFFFF. The chunk body would start at offset 44, so an end
  // computed in 32 bits would wrap to 43 and seem to lie inside the file.
  std::string hugeChunk = Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16))) + "data" + Le32(-1);
  // The data header was added outside Riff, so the RIFF size is brought up to date here, leaving
  // the chunk size as the only false one.
  hugeChunk.replace(4, 4, Le32(static_cast<std::int32_t>(hugeChunk.size() - 8)));
  const Case cases[] = {
      {"ADPCM", Riff(Chunk("fmt ", FmtBody(2, 1, 22050, 4)) + Chunk("data", "xx")), WaveParseResult::NotPcm},
      {"truncated file", truncated, WaveParseResult::Damaged},
      {"data size larger than the file", lyingData, WaveParseResult::Damaged},
      {"RIFF size smaller than its chunks", shortRiff, WaveParseResult::Damaged},
      {"4 GB data chunk", hugeChunk, WaveParseResult::Damaged},
      {"fmt shorter than 16 bytes", Riff(Chunk("fmt ", Le16(1) + Le16(1)) + Chunk("data", "xx")), WaveParseResult::Damaged},
      {"three channels", Riff(Chunk("fmt ", FmtBody(1, 3, 22050, 16)) + Chunk("data", "xxxxxx")), WaveParseResult::Damaged},
      {"block alignment 0", Riff(Chunk("fmt ", Le16(1) + Le16(1) + Le32(22050) + Le32(0) + Le16(0) + Le16(16)) +
                                 Chunk("data", "xx")),
       WaveParseResult::Damaged},
      {"no data chunk", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16))), WaveParseResult::Damaged},
      {"not RIFF", "RIFX" + good.substr(4), WaveParseResult::Damaged},
      {"empty file", "", WaveParseResult::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveRecord wave;
    std::string reason;
    EXPECT_EQ(ParseWaveImage(AsBytes(c.file), wave, reason), c.result);
    // A refusal must leave no samples behind and must give a reason, for NotPcm as well as for
    // Damaged.
    EXPECT_TRUE(wave.data.empty());
    EXPECT_FALSE(reason.empty());
  }
}

TEST(WaveFile, DamagedFileIsReportedByNameAndMissingFileIsNot) {
  ExpectReportLine("se\\Broken.wav は壊れたWAVファイルです");
  ExpectReportLine("..\\..\\etc\\passwd を開きません（the name leads out of the game folder）");
  ScopedGameFolder folder;
  ReportLogCapture log;
  std::string good = Wav16Mono(22050, ConstantSamples16(4, 100));
  folder.WriteFile("se/Good.wav", good);
  // Three bytes less leaves 5 of the 8 sample bytes that the data chunk declares.
  folder.WriteFile("se/Broken.wav", good.substr(0, good.size() - 3));
  WaveRecord wave;
  EXPECT_TRUE(ReadWaveFile("se\\good.WAV", wave));  // names from Windows projects: any case
  EXPECT_EQ(wave.size, 8u);
  EXPECT_FALSE(ReadWaveFile("se\\Broken.wav", wave));
  // A missing file returns false like a damaged one but adds no line to the log, which is why the
  // count below is two for three failures.
  EXPECT_FALSE(ReadWaveFile("se\\Missing.wav", wave));
  EXPECT_FALSE(ReadWaveFile("..\\..\\etc\\passwd", wave));
  EXPECT_TRUE(log.Contains("Broken.wav"));
  EXPECT_FALSE(log.Contains("Missing.wav"));
  EXPECT_EQ(log.Lines().size(), 2u);  // the damaged file and the name outside the game folder
}

}  // namespace
