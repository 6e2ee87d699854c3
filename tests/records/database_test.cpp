/*
 * Checks how the project tables are read, written and turned into data for play. Tests build table
 * files from bytes with helpers such as I32, Str and Cat, or save them with SaveTableFile, and
 * load them through LoadTableFile or LoadDatabase; old version numbers bring out the upgrade
 * steps. Later tests fill ProjectDatabase directly and build frame sequences and effect templates
 * from it. ProjectDatabase, StripCR and WriteVersion are global, so the fixture sets them before a
 * test and puts the first two back after it.
 */
#include "records/database.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "records/effect_templates.h"
#include "records/project_paths.h"
#include "records/record_bytes.h"
#include "support/test_support.h"

namespace {

using records_test::Bytes;
using records_test::Cat;
using records_test::I16;
using records_test::I32;
using records_test::ReadAll;
using records_test::Str;
using records_test::U8;
using records_test::WriteAll;

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteVersion = 693;
    StripCR = 1;
    ProjectDatabase.SetDefaults();
    std::filesystem::create_directories("data/database");
  }
  void TearDown() override {
    StripCR = 0;
    ProjectDatabase.SetDefaults();
  }
  // Writes all ten tables with the defaults, so single files can be replaced.
  void WriteDefaultTables() {
    // The defaults come from a local set of tables, so changes a test made to ProjectDatabase do
    // not reach the files. A failed assertion here ends this helper alone, not the calling test.
    ProjectDatabaseTables defaults;
    ASSERT_EQ(SaveDatabase(defaults, "data\\database"), 1);
  }
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

// An AnimeRecord entry as a file of version >= 55 stores it, frames as given.
Bytes AnimeBytes(const std::string& name, const std::vector<std::array<int32_t, 3>>& frames) {
  // The first 3 counts the I16, U8 and I16 after it, and the 1 counts the name. A frame is written
  // as a count of 3, its image, duration and lock, and a closing 0.
  Bytes b = Cat({I32(3), I16(0), U8(1), I16(0), I32(1), Str(name), I32(static_cast<int32_t>(frames.size()))});
  for (const auto& f : frames) records_test::Append(b, Cat({I32(3), I32(f[0]), I32(f[1]), I32(f[2]), I32(0)}));
  return b;
}

// The first word is 0xB5 + 2 * 256 = 693, the version. Then come one entry, one number with the
// value 0, and two strings. A string's length includes its closing zero byte, so "abc" is stored
// with 4 and the empty file name with 1.
TEST_F(DatabaseTest, BgmTableIsTheDocumentedBytes) {
  const Bytes expected = {0xB5, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00, 0x01, 0x00, 0x00, 0x00};
  std::vector<BgmRecord> table(1);
  table[0].name = "abc";
  ASSERT_EQ(SaveTableFile(table, "data\\database\\Bgm.dat"), 1);
  EXPECT_EQ(ReadAll("data/database/Bgm.dat"), expected);

  // The table starts longer than the file and with a file name set, to show that loading cuts it
  // to one entry and overwrites "old" with the stored empty string.
  std::vector<BgmRecord> loaded(4);
  loaded[0].fileName = "old";
  ASSERT_EQ(LoadTableFile(loaded, "data\\database\\Bgm.dat", BgmRecord()), 1);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].name, "abc");
  EXPECT_EQ(loaded[0].fileName, "");
}

TEST_F(DatabaseTest, AnimeSetUpgradesBringFourBasicAnimations) {
  struct Case {
    int32_t version;
    int animationsStored;
    size_t expectedCount;
    bool renamed;
  };
  // Versions 100 and 120 end up with four animations whether the file had fewer or more, and the
  // third and fourth get fixed names. For 128 and 693 the stored list is kept as it is, even with
  // one animation.
  const Case cases[] = {{100, 2, 4, true}, {120, 6, 4, true}, {128, 6, 6, false}, {693, 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The first number is a count: files from 119 on hold a third value, the flying offset 5,
    // which the version 100 file lacks.
    Bytes entry = c.version >= 119 ? Cat({I32(3), I32(4), I32(8), I32(5)}) : Cat({I32(2), I32(4), I32(8)});
    records_test::Append(entry, Cat({I32(1), Str("set"), I32(c.animationsStored)}));
    for (int i = 0; i < c.animationsStored; ++i) records_test::Append(entry, AnimeBytes("a" + std::to_string(i), {{7, 1, 0}}));
    WriteAll("t.dat", Cat({I32(c.version), I32(1), entry}));

    std::vector<AnimeSetRecord> table(1);
    table[0].flyingOffset = 0;
    ASSERT_EQ(LoadTableFile(table, "t.dat", AnimeSetRecord()), 1);
    const AnimeSetRecord& set = table[0];
    ASSERT_EQ(set.animations.size(), c.expectedCount);
    EXPECT_EQ(set.flyingOffset, c.version >= 119 ? 5 : 0);
    EXPECT_EQ(set.animations[0].name, "a0");
    if (c.renamed) {
      EXPECT_EQ(set.animations[2].name, "飛行");
      EXPECT_EQ(set.animations[3].name, "飛行移動");
    } else if (c.expectedCount > 3) {
      EXPECT_EQ(set.animations[2].name, "a2");
    }
    if (c.version == 100) {
      // Filled-up animations have the default content: one frame of duration 1.
      ASSERT_EQ(set.animations[3].frames.size(), 1u);
      EXPECT_EQ(set.animations[3].frames[0].duration, 1);
      EXPECT_EQ(set.animations[1].frames[0].image, 7);
    }
  }
}

TEST_F(DatabaseTest, ReservedValuesAndEffectParameterUpgrades) {
  // Sound: the reserved value is dropped below 153.
  for (int32_t version : {152, 153}) {
    WriteAll("s.dat", Cat({I32(version), I32(1), I32(1), I32(77), I32(2), Str("n"), Str("f.wav")}));
    std::vector<SoundRecord> t;
    ASSERT_EQ(LoadTableFile(t, "s.dat", SoundRecord()), 1);
    EXPECT_EQ(t[0].reserved, version == 152 ? 0 : 77);
    EXPECT_EQ(t[0].fileName, "f.wav");
  }
  // Effect parameters that files before 511 lacked.
  struct Case {
    bool chara;
    int32_t type;
    int param;
    int32_t upgraded;
  };
  // The checked parameters, index 3 or 4, are stored as -1 in both files. At 510 the loader
  // replaces the -1 for certain types, for instance with 8 for screen type 6, and leaves it for
  // type 1; at 511 it stays -1 in all cases.
  const Case cases[] = {{true, 4, 4, 2}, {true, 5, 4, 2}, {true, 10, 3, 2}, {false, 6, 4, 8},
                        {false, 7, 4, 10}, {false, 10, 3, 8}, {true, 1, 4, -1}, {false, 1, 4, -1}};
  for (const Case& c : cases) {
    for (int32_t version : {510, 511}) {
      SCOPED_TRACE(std::to_string(c.type) + (c.chara ? " chara " : " screen ") + std::to_string(version));
      WriteAll("e.dat", Cat({I32(version), I32(1), I32(2), I32(c.type), I32(5), I32(6), I32(7), I32(-1), I32(-1),
                             I32(1), Str("fx")}));
      int32_t got;
      if (c.chara) {
        std::vector<CharaEffectRecord> t;
        ASSERT_EQ(LoadTableFile(t, "e.dat", CharaEffectRecord()), 1);
        got = t[0].params[c.param];
      } else {
        std::vector<ScrEffectRecord> t;
        ASSERT_EQ(LoadTableFile(t, "e.dat", ScrEffectRecord()), 1);
        got = t[0].params[c.param];
      }
      EXPECT_EQ(got, version == 510 ? c.upgraded : -1);
    }
  }
}

TEST_F(DatabaseTest, OldSwordsAndAnimationsLackTheirLaterMembers) {
  // Version 100: no reserved value, parts without the two flips.
  WriteAll("w.dat", Cat({I32(100), I32(1), I32(0), I32(3), Str("sword"), Str("l.bmp"), Str("r.bmp"), I32(1),
                         I32(8), I32(3), I32(4), I32(1), I32(5), I32(6), I32(7), I32(8), I32(9), I32(0)}));
  std::vector<SwordTypeRecord> swords;
  ASSERT_EQ(LoadTableFile(swords, "w.dat", SwordTypeRecord()), 1);
  ASSERT_EQ(swords[0].parts.size(), 1u);
  const SwordPartRecord& p = swords[0].parts[0];
  EXPECT_EQ(p.xOffset, 3);
  EXPECT_EQ(p.yOffset, 4);
  // The flips are a new part's own values; the file goes straight from yOffset 4 to position 1.
  // Duration 9, the last number of the part, shows that the reader did not slip.
  EXPECT_EQ(p.xFlip, 1);
  EXPECT_EQ(p.yFlip, 0);
  EXPECT_EQ(p.position, 1);
  EXPECT_EQ(p.duration, 9);
  EXPECT_EQ(swords[0].rightFile, "r.bmp");

  // Version 50: an animation without its three reserved values.
  WriteAll("a.dat", Cat({I32(50), I32(1), I32(0), I32(1), Str("run"), I32(2), I32(3), I32(4), I32(5), I32(0), I32(0),
                         I32(3), I32(6), I32(7), I32(1), I32(0)}));
  std::vector<AnimeRecord> anime;
  ASSERT_EQ(LoadTableFile(anime, "a.dat", AnimeRecord()), 1);
  EXPECT_EQ(anime[0].reservedB, 1);
  ASSERT_EQ(anime[0].frames.size(), 2u);
  EXPECT_EQ(anime[0].frames[1].lock, 1);
}

TEST_F(DatabaseTest, TableResizeKeepsLoadedEntriesAndAppendsReaderDefaults) {
  // Version 160 has neither the large-cell flag nor the cell size.
  Bytes entry = Cat({I32(1), I32(0), I32(2), Str("b"), Str("b.bmp")});
  WriteAll("b.dat", Cat({I32(160), I32(3), entry, entry, entry}));
  // Two entries exist before the load and three are in the file, so the third has to be appended.
  // The cell size 2 expected below is not in the file; it is the default.
  std::vector<BmpCharaExcRecord> t(2);
  ASSERT_EQ(LoadTableFile(t, "b.dat", BmpCharaExcRecord()), 1);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].cellSize, 2);
  EXPECT_EQ(t[2].fileName, "b.bmp");

  WriteAll("b.dat", Cat({I32(693), I32(1), I32(3), I32(0), I32(1), I32(0), I32(2), Str("x"), Str("")}));
  ASSERT_EQ(LoadTableFile(t, "b.dat", BmpCharaExcRecord()), 1);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].largeCellFlag, 1);
  EXPECT_EQ(t[0].UsableCellSize(), 1);  // a stored 0 cannot divide a row
}

TEST_F(DatabaseTest, LoadDatabaseReadsTheTablesInOrderAndStopsAtAMissingFile) {
  ExpectReportLine("data\\database\\Picture.dat のロードに失敗！");
  WriteDefaultTables();
  // CharaEffect entry 0 stored with type 7 is "no effect" after loading.
  std::vector<CharaEffectRecord> fx(3);
  fx[0].type = 7;
  fx[2].name = "third";
  ASSERT_EQ(SaveTableFile(fx, "data\\database\\CharaEffect.dat"), 1);
  std::vector<AnimeRecord> anime(1);
  anime[0].name = "only";
  ASSERT_EQ(SaveTableFile(anime, "data\\database\\Anime.dat"), 1);
  std::filesystem::remove("data/database/Picture.dat");

  // Set in memory alone, so it shows whether the Sound table was replaced. Loading stops at
  // Picture, so Anime and CharaEffect hold the new entries while Sound keeps this name: a failed
  // load is not rolled back.
  ProjectDatabase.Sound[1].name = "kept";
  EXPECT_EQ(LoadDatabase(ProjectDatabase), 0);
  EXPECT_TRUE(log_.Contains(Cp932ToUtf8("data\\database\\Picture.dat のロードに失敗！")));
  ASSERT_EQ(ProjectDatabase.Anime.size(), 1u);
  EXPECT_EQ(ProjectDatabase.Anime[0].name, "only");
  EXPECT_EQ(ProjectDatabase.CharaEffect.size(), 3u);
  EXPECT_EQ(ProjectDatabase.Sound.size(), 2u);
  EXPECT_EQ(ProjectDatabase.Sound[1].name, "kept");

  WriteDefaultTables();
  // WriteDefaultTables has just overwritten CharaEffect.dat, so the three test entries must be
  // saved again.
  ASSERT_EQ(SaveTableFile(fx, "data\\database\\CharaEffect.dat"), 1);
  EXPECT_EQ(LoadDatabase(ProjectDatabase), 1);
  EXPECT_EQ(ProjectDatabase.CharaEffect[0].type, 0);
  EXPECT_EQ(ProjectDatabase.CharaEffect[2].name, "third");
}

TEST_F(DatabaseTest, DamagedOrEmptyTables) {
  ExpectReportLine("data\\database\\Effect.dat が壊れています");
  ExpectReportLine("data\\database\\Effect.dat のロードに失敗！");
  WriteDefaultTables();
  // A count that the file cannot hold fails the load and keeps the table.
  WriteAll("data/database/Effect.dat", Cat({I32(693), I32(1000000)}));
  ProjectDatabase.Effect[1].name = "live";
  EXPECT_EQ(LoadDatabase(ProjectDatabase), 0);
  EXPECT_TRUE(log_.Contains("Effect.dat"));
  ASSERT_EQ(ProjectDatabase.Effect.size(), 2u);
  EXPECT_EQ(ProjectDatabase.Effect[1].name, "live");

  // A screen-effect table without entries still gets its "no effect" entry 0.
  WriteDefaultTables();
  WriteAll("data/database/ScrEffect.dat", Cat({I32(693), I32(0)}));
  EXPECT_EQ(LoadDatabase(ProjectDatabase), 1);
  ASSERT_EQ(ProjectDatabase.ScrEffect.size(), 1u);
  EXPECT_EQ(ProjectDatabase.ScrEffect[0].type, 0);
}

TEST_F(DatabaseTest, StripsCarriageReturnsFromTableStrings) {
  std::vector<PictureRecord> t(1);
  // StripCR is 1 from SetUp, so the carriage return is gone after the round trip and the line feed
  // stays.
  t[0].name = "a\r\nb";
  ASSERT_EQ(SaveTableFile(t, "p.dat"), 1);
  ASSERT_EQ(LoadTableFile(t, "p.dat", PictureRecord()), 1);
  EXPECT_EQ(t[0].name, "a\nb");
}

TEST_F(DatabaseTest, FrameSequences) {
  auto frames = [](std::vector<std::array<int32_t, 3>> list) {
    std::vector<AnimeFrameRecord> out;
    for (auto& f : list) {
      AnimeFrameRecord r;
      r.image = f[0];
      r.duration = f[1];
      r.lock = f[2];
      out.push_back(r);
    }
    return out;
  };
  ProjectDatabase.Anime.assign(5, AnimeRecord());
  ProjectDatabase.Anime[0].frames = frames({{1, 4, 0}, {2, 4, 0}});
  ProjectDatabase.Anime[3].frames = frames({{5, 2, 0}, {6, 1, 1}, {7, 3, 0}});
  ProjectDatabase.Anime[4].frames.clear();
  BuildAnimeFrames(AnimeFrames);
  ASSERT_EQ(AnimeFrames.size(), 5u);
  // A step is image, duration, lock. Durations are multiplied by 6, so 2, 1 and 3 become 12, 6 and
  // 18. Once a frame has the lock, the frames after it have it too, which is why the third shows 1
  // although its record says 0; the end marker -4 does not.
  EXPECT_EQ(AnimeFrames[3], (FrameSequence{{5, 12, 0}, {6, 6, 1}, {7, 18, 1}, {-4, 0, 0}}));
  // Entry 0 is built differently: its durations become 0 and its locks 1, though the records say 4
  // and 0, and the list ends in -2.
  EXPECT_EQ(AnimeFrames[0], (FrameSequence{{1, 0, 1}, {2, 0, 1}, {-2, 0, 1}}));
  EXPECT_EQ(AnimeFrames[4], (FrameSequence{{-4, 0, 0}}));

  ProjectDatabase.Effect.assign(2, EffectRecord());
  for (EffectRecord& e : ProjectDatabase.Effect) {
    EffectFrameRecord f;
    f.image = 3;
    f.duration = 2;
    e.frames = {f, f};
  }
  BuildEffectFrames(EffectFrames);
  EXPECT_EQ(EffectFrames[0], (FrameSequence{{3, 0, 1}, {3, 0, 1}, {-2, 0, 1}}));
  EXPECT_EQ(EffectFrames[1], (FrameSequence{{3, 12, 0}, {3, 12, 0}, {-4, 0, 0}}));
}

// Durations times six are computed wide: a long one is held at the longest a step can hold,
// never wrapped into a negative or short one.
TEST_F(DatabaseTest, LongFrameDurationsAreClampedNotWrapped) {
  // 357913941 * 6 = 2147483646 still fits in 32 bits; one more would give 2147483652 and is held
  // at 2147483647. The lowest value is written as -2147483647 - 1 because 2147483648 alone does
  // not fit a 32-bit int.
  struct Case {
    int32_t tenths, frames;
  } cases[] = {{5, 30},
               {357913941, 2147483646},
               {357913942, 2147483647},
               {2147483647, 2147483647},
               {-357913942, -2147483647 - 1},
               {-2147483647 - 1, -2147483647 - 1}};
  // The cases go into entry 1, since entry 0 gets duration 0 whatever it stores.
  ProjectDatabase.Anime.assign(2, AnimeRecord());
  ProjectDatabase.Effect.assign(2, EffectRecord());
  for (Case c : cases) {
    AnimeFrameRecord a;
    a.duration = c.tenths;
    ProjectDatabase.Anime[1].frames = {a};
    EffectFrameRecord e;
    e.duration = c.tenths;
    ProjectDatabase.Effect[1].frames = {e};
    BuildAnimeFrames(AnimeFrames);
    BuildEffectFrames(EffectFrames);
    EXPECT_EQ(AnimeFrames[1][0].duration, c.frames) << c.tenths;
    EXPECT_EQ(EffectFrames[1][0].duration, c.frames) << c.tenths;
  }
}

TEST_F(DatabaseTest, EffectTemplatesMirrorOnlyTheCopies) {
  ProjectDatabase.CharaEffect.assign(4, CharaEffectRecord());
  auto set = [](auto& r, int32_t type, std::array<int32_t, 5> p) {
    r.type = type;
    for (int i = 0; i < 5; ++i) r.params[i] = p[static_cast<size_t>(i)];
  };
  set(ProjectDatabase.CharaEffect[1], 1, {10, 0, 32, 0, 0});
  set(ProjectDatabase.CharaEffect[2], 6, {10, 2, 0, 0, 0});
  set(ProjectDatabase.CharaEffect[3], 4, {0, 8, 2, 0, 0});  // running time 0
  ProjectDatabase.ScrEffect.assign(2, ScrEffectRecord());
  set(ProjectDatabase.ScrEffect[0], 0, {5, 10, 20, 30, 40});
  set(ProjectDatabase.ScrEffect[1], 1, {5, 10, 20, 30, 40});
  // Must come after the tables are filled: it makes the mirrored copies and the templates, which
  // point into the tables. Resizing a table later can leave those pointers stale until the next
  // build.
  BuildDatabaseDerivedTables();

  const CharaEffectTemplate& n1 = CharaEffectTemplates[1];
  const CharaEffectTemplate& m1 = CharaEffectTemplatesMirrored[1];
  EXPECT_EQ(n1.start, 0);
  EXPECT_EQ(n1.end, 32);
  // A running time of 10 is 60 frames, so going from 0 to 32 takes 32 / 60 a frame.
  EXPECT_DOUBLE_EQ(n1.speed, 32.0 / 60.0);
  EXPECT_EQ(n1.record, &ProjectDatabase.CharaEffect[1]);
  // Mirroring swaps parameters 1 and 2 in the copy, so this run starts at 32 and goes down to 0.
  EXPECT_EQ(m1.start, 32);
  EXPECT_EQ(m1.end, 0);
  EXPECT_DOUBLE_EQ(m1.current, 32.0);
  EXPECT_EQ(m1.record, &ProjectDatabase.CharaEffectMirrored[1]);
  EXPECT_EQ(ProjectDatabase.CharaEffect[1].params[1], 0);  // the table itself stays as loaded
  EXPECT_EQ(ProjectDatabase.CharaEffectMirrored[1].params[1], 32);

  // Blink runs as a clock and is not exchanged.
  EXPECT_EQ(CharaEffectTemplatesMirrored[2].start, 0);
  EXPECT_EQ(CharaEffectTemplatesMirrored[2].end, 10);
  // The blink counts up to its running time of 10 in 60 frames, which is 1 / 6 a frame.
  EXPECT_DOUBLE_EQ(CharaEffectTemplatesMirrored[2].speed, 1.0 / 6.0);
  // A running time of 0 still gives a finite speed that moves the right way.
  EXPECT_GT(CharaEffectTemplates[3].speed, 0.0);
  EXPECT_LT(CharaEffectTemplates[3].speed, 1e9);

  // Screen move: the mirrored run starts at the end point.
  EXPECT_EQ(ScreenEffectTemplates[1].firstCounter, 10);
  EXPECT_EQ(ScreenEffectTemplates[1].secondCounter, 20);
  // The mirrored run starts from 30 and 40, the original parameters 3 and 4, and the copy holds
  // the old start 10 in parameter 3.
  EXPECT_EQ(ScreenEffectTemplatesMirrored[1].firstCounter, 30);
  EXPECT_EQ(ScreenEffectTemplatesMirrored[1].secondCounter, 40);
  EXPECT_EQ(ProjectDatabase.ScrEffectMirrored[1].params[3], 10);
  // "No effect" gets no run values.
  EXPECT_EQ(ScreenEffectTemplates[0].speed, 0.0);
  EXPECT_EQ(ScreenEffectTemplatesMirrored[0].firstCounter, 0);
}

TEST_F(DatabaseTest, SavedDatabaseLoadsBackEqual) {
  ProjectDatabaseTables db;
  db.Anime[1].frames[0].image = 9;
  db.SwordType[0].parts[0].width = 40;
  db.Sound[1].fileName = "jump.wav";
  ASSERT_EQ(SaveDatabase(db, "data\\database"), 1);
  ASSERT_EQ(LoadDatabase(ProjectDatabase), 1);
  EXPECT_EQ(ProjectDatabase.Anime[1].frames[0].image, 9);
  EXPECT_EQ(ProjectDatabase.Anime[1].name, "アクションA");
  EXPECT_EQ(ProjectDatabase.SwordType[0].parts[0].width, 40);
  EXPECT_EQ(ProjectDatabase.SwordType[0].parts[0].xFlip, 1);
  EXPECT_EQ(ProjectDatabase.Sound[1].fileName, "jump.wav");
  EXPECT_EQ(ProjectDatabase.AnimeSet[0].animations[3].name, "飛行移動");
  for (int t = 0; t < kDatabaseTableCount; ++t) {
    // Table paths use backslashes, which are turned into slashes to open the file on the host. The
    // first four bytes must be 693, low byte first.
    std::string host = DatabaseTablePath(t);
    for (char& c : host) c = c == '\\' ? '/' : c;
    Bytes file = ReadAll(host);
    ASSERT_GE(file.size(), 4u) << host;
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0xB5, 0x02, 0, 0})) << host;
  }
}

}  // namespace
