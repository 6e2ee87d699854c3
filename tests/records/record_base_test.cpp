/*
 * Tests the record file format and the rules for loading, saving and copying records. Small record
 * classes list their members in RegisterFields, and the base class uses that list for every
 * operation; no test calls RegisterFields itself. A file holds the version, the member count, the
 * members, the string count and the strings, each string with its length in front. Most tests
 * write such bytes by hand, load them, and check both the members and what was reported.
 * WriteVersion, ReadVersion and StripCR are globals shared by all tests, so the fixture or the
 * test sets those it depends on.
 */
#include "records/record_base.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "records/record_bytes.h"
#include "support/test_support.h"

namespace {

using records_test::Bytes;
using records_test::ReadAll;
using records_test::WriteAll;
using records_test::I32;
using records_test::Str;
using records_test::Cat;
using records_test::F64;

// One int32 and one string: the smallest record with both halves.
class ValueText : public RecordOf<ValueText> {
 public:
  int32_t value = 0;
  std::string text;
  // Never registered, so loading, clearing and copying must all leave it alone.
  int32_t unsaved = 0;

  void RegisterFields(DataVersion) override {
    // Registration can run more than once on a record, for example for the file's version and then
    // for the current one, so the tables must be emptied before members are added again.
    ClearFieldTables();
    AddField32(&value);
    AddStringField(&text);
  }
};

// Registers nothing at all.
class Empty : public RecordOf<Empty> {};

// Members added in later data versions, of every element size.
class Gated : public RecordOf<Gated> {
 public:
  int32_t a = 0;
  int8_t b = 0;
  int16_t c[3] = {0, 0, 0};
  double d = 0;  // from 600
  int32_t e = 0;  // from 650
  std::string s1, s2;  // s2 from 650

  void RegisterFields(DataVersion version) override {
    ClearFieldTables();
    AddField32(&a);
    AddField8(&b);
    // An array is one member whatever its length, so a, b, c and d make a stored count of 4 at
    // version 600.
    AddField16(c, 3);
    // The version passed in decides what is expected in the file. These gates must match what
    // older files really contain, because the file has no member names by which a mismatch could
    // be noticed.
    if (version >= 600) AddField64(&d);
    if (version >= 650) AddField32(&e);
    AddStringField(&s1);
    if (version >= 650) AddStringField(&s2);
  }
};

// Without RecordOf: loads in place, so a damaged file can leave it half read.
class InPlace : public DataRecord {
 public:
  int32_t value = 0;
  std::string text;
  void RegisterFields(DataVersion) override {
    ClearFieldTables();
    AddField32(&value);
    AddStringField(&text);
  }
};

// Derives from a RecordOf<> class without naming itself.
class ValueTextMore : public ValueText {
 public:
  int32_t more = 0;
  void RegisterFields(DataVersion v) override {
    // The base call has to come first, because it clears the tables and would wipe a member added
    // before it. Strings are stored separately, so more follows value in the file even though text
    // was registered in between.
    ValueText::RegisterFields(v);
    AddField32(&more);
  }
};

class RecordBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteVersion = 693;
    StripCR = 1;
  }
  // StripCR is put back so that the setting does not reach tests outside this fixture.
  void TearDown() override { StripCR = 0; }
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

// Five little-endian integers and a text: version 693 (0x02B5), 1 member, value 7, 1 string,
// length 4, then abc with its NUL. The length includes the NUL.
const Bytes kWorkedExample = {0xB5, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
                              0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00};

TEST_F(RecordBaseTest, SavesTheWorkedExampleByteForByte) {
  ValueText r;
  r.value = 7;
  r.text = "abc";
  ASSERT_EQ(r.SaveFile("rec.dat"), 1);
  EXPECT_EQ(ReadAll("rec.dat"), kWorkedExample);

  r.text.clear();
  ASSERT_EQ(r.SaveFile("rec.dat"), 1);
  // The first 16 bytes, up to and including the string count, stay the same. An empty text then
  // adds only the length 1, without a NUL byte behind it, for 20 bytes in all.
  Bytes expected(kWorkedExample.begin(), kWorkedExample.begin() + 16);
  Bytes tail = {0x01, 0x00, 0x00, 0x00};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(ReadAll("rec.dat"), expected);

  Empty e;
  ASSERT_EQ(e.SaveFile("empty.dat"), 1);
  EXPECT_EQ(ReadAll("empty.dat"), (Bytes{0xB5, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(std::filesystem::exists("rec.dat.tmp"));
}

TEST_F(RecordBaseTest, LoadsTheWorkedExampleAndSetsReadVersion) {
  WriteAll("rec.dat", kWorkedExample);
  // A value other than 693 shows that the load itself sets ReadVersion.
  ReadVersion = 1;
  ValueText r;
  r.unsaved = 9;
  ASSERT_EQ(r.LoadFile("rec.dat"), 1);
  EXPECT_EQ(r.value, 7);
  EXPECT_EQ(r.text, "abc");
  EXPECT_EQ(r.unsaved, 9);
  EXPECT_EQ(ReadVersion, 693u);

  // An empty record file changes nothing.
  WriteAll("empty.dat", Cat({I32(693), I32(0), I32(0)}));
  Empty e;
  EXPECT_EQ(e.LoadFile("empty.dat"), 1);
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(RecordBaseTest, StringRules) {
  struct Case {
    const char* name;
    Bytes stored;
    std::string expected;
    int strip;
  };
  const Case cases[] = {
      {"empty string is L=1 alone", I32(1), "", 1},
      {"CR removed when stripping", Str(std::string("a\r\nb")), "a\nb", 1},
      {"CR kept without stripping", Str(std::string("a\r\nb")), "a\r\nb", 0},
      {"text without NUL ends at its length", Cat({I32(3), Bytes{'x', 'y', 'z'}}), "xyz", 1},
      {"text ends at first NUL", Cat({I32(5), Bytes{'p', 0, 'q', 'r', 0}}), "p", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StripCR = c.strip;
    // Version, one member with value 5, one string; only the string part differs from case to
    // case.
    WriteAll("s.dat", Cat({I32(693), I32(1), I32(5), I32(1), c.stored}));
    ValueText r;
    // The old text makes sure that a stored empty string really replaces what was there.
    r.text = "old";
    ASSERT_EQ(r.LoadFile("s.dat"), 1);
    EXPECT_EQ(r.text, c.expected);
  }
}

TEST_F(RecordBaseTest, LongStringsAreWrittenWhole) {
  ValueText r;
  r.text = std::string(9000, 'k') + "end";
  ASSERT_EQ(r.SaveFile("long.dat"), 1);
  ValueText back;
  ASSERT_EQ(back.LoadFile("long.dat"), 1);
  EXPECT_EQ(back.text, r.text);
}

TEST_F(RecordBaseTest, OlderVersionReadsOnlyItsMembersThenRegistersCurrent) {
  // Version 600: a, b, c[3], d; strings s1 only.
  Bytes file = Cat({I32(600), I32(4), I32(-3), Bytes{0x05}, Bytes{1, 0, 2, 0, 3, 0}, F64(2.5), I32(1), Str("one")});
  // Version 600 lies between the two gates: d is in the file, e and s2 are not. Those two keep the
  // values set before the load, 44 and keep.
  WriteAll("g.dat", file);
  Gated g;
  g.e = 44;
  g.s2 = "keep";
  ASSERT_EQ(g.LoadFile("g.dat"), 1);
  EXPECT_EQ(ReadVersion, 600u);
  EXPECT_EQ(g.a, -3);
  EXPECT_EQ(g.b, 5);
  EXPECT_EQ(g.c[2], 3);
  EXPECT_EQ(g.d, 2.5);
  EXPECT_EQ(g.e, 44);
  EXPECT_EQ(g.s1, "one");
  EXPECT_EQ(g.s2, "keep");
  // After the load the tables describe the current version, with 5 members and 2 strings, and no
  // longer the 4 and 1 that were read. Saving relies on this to write the full list.
  EXPECT_EQ(g.Fields().size(), 5u);
  EXPECT_EQ(g.StringFields().size(), 2u);

  ASSERT_EQ(g.SaveFile("g2.dat"), 1);
  EXPECT_EQ(ReadAll("g2.dat"), Cat({I32(693), I32(5), I32(-3), Bytes{0x05}, Bytes{1, 0, 2, 0, 3, 0}, F64(2.5),
                                     I32(44), I32(2), Str("one"), Str("keep")}));
}

TEST_F(RecordBaseTest, VersionGatesCompareUnsigned) {
  // A stored -1 is the newest version, not an old one: every member is read.
  WriteAll("n.dat", Cat({I32(-1), I32(5), I32(1), Bytes{2}, Bytes{0, 0, 0, 0, 0, 0}, F64(1.0), I32(77), I32(2),
                          Str("x"), Str("y")}));
  // As an unsigned number -1 is 4294967295 and passes both gates. A signed comparison would
  // register only three members, and the five stored ones would count as surplus.
  Gated g;
  ASSERT_EQ(g.LoadFile("n.dat"), 1);
  EXPECT_EQ(g.e, 77);
  EXPECT_EQ(g.s2, "y");
}

TEST_F(RecordBaseTest, FewerStoredMembersReadOnlyThoseAndReportNothing) {
  // One of five members and none of the strings are stored. Too few is accepted, unlike too many,
  // which counts as damage.
  WriteAll("f.dat", Cat({I32(693), I32(1), I32(12), I32(0)}));
  Gated g;
  g.b = 9;
  g.s1 = "stay";
  ASSERT_EQ(g.LoadFile("f.dat"), 1);
  EXPECT_EQ(g.a, 12);
  EXPECT_EQ(g.b, 9);
  EXPECT_EQ(g.s1, "stay");
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(RecordBaseTest, DamagedFilesFailAreReportedAndLeaveTheRecordAsItWas) {
  ExpectReportLine("bad.dat が壊れています");
  struct Case {
    const char* name;
    Bytes file;
  };
  std::vector<Case> cases = {
      {"no version", Bytes{0xB5, 0x02}},
      {"negative member count", Cat({I32(693), I32(-1)})},
      {"surplus member", Cat({I32(693), I32(2), I32(1), I32(2), I32(0)})},
      {"negative string count", Cat({I32(693), I32(1), I32(7), I32(-4)})},
      {"surplus string", Cat({I32(693), I32(1), I32(7), I32(2), I32(1), I32(1)})},
      {"string length 0", Cat({I32(693), I32(1), I32(7), I32(1), I32(0)})},
      {"string length negative", Cat({I32(693), I32(1), I32(7), I32(1), I32(-9)})},
      {"string longer than file", Cat({I32(693), I32(1), I32(7), I32(1), I32(0x7FFFFFFF), Bytes{'a'}})},
  };
  // Every truncation of the worked example.
  for (size_t n = 4; n < kWorkedExample.size(); ++n) {
    cases.push_back({"truncated", Bytes(kWorkedExample.begin(), kWorkedExample.begin() + n)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(c.file.size()));
    // The log keeps growing over the cases, so each one has to add a line of its own.
    size_t before = log_.Lines().size();
    WriteAll("bad.dat", c.file);
    ValueText r;
    // The damaged files store 7 wherever they get as far as a value, so a partly applied load
    // would show as 7 in place of 123.
    r.value = 123;
    r.text = "before";
    EXPECT_EQ(r.LoadFile("bad.dat"), 0);
    EXPECT_EQ(r.value, 123);
    EXPECT_EQ(r.text, "before");
    ASSERT_GT(log_.Lines().size(), before);
    EXPECT_NE(log_.Lines().back().find("bad.dat"), std::string::npos);
  }
}

TEST_F(RecordBaseTest, SurplusMemberNeverOverwritesTheFirstMember) {
  ExpectReportLine("s.dat が壊れています");
  // Without a copy to fall back on, the record is read in place: the first
  // member must still not receive the surplus bytes.
  WriteAll("s.dat", Cat({I32(693), I32(2), I32(5), I32(99), I32(0)}));
  // Only the absence of 99 is required; what a failed load in place leaves in value otherwise is
  // not fixed here.
  InPlace r;
  EXPECT_EQ(r.LoadFile("s.dat"), 0);
  EXPECT_NE(r.value, 99);
}

TEST_F(RecordBaseTest, ASubclassIsNotCutDownToItsBaseWhenLoading) {
  WriteAll("m.dat", Cat({I32(693), I32(2), I32(7), I32(8), I32(1), Str("abc")}));
  // RecordOf is instantiated for ValueText here. A working copy of that type would know one member
  // only, so the second stored member would look like surplus and more would never be filled.
  ValueTextMore r;
  ASSERT_EQ(r.LoadFile("m.dat"), 1);
  EXPECT_EQ(r.value, 7);
  EXPECT_EQ(r.more, 8);
}

TEST_F(RecordBaseTest, MissingFileAndEmptyPath) {
  ReadVersion = 321;
  ValueText r;
  r.value = 5;
  // A missing file returns 0 like a damaged one, but it is not reported and ReadVersion keeps its
  // old value.
  EXPECT_EQ(r.LoadFile("nothere.dat"), 0);
  EXPECT_EQ(r.value, 5);
  EXPECT_EQ(ReadVersion, 321u);
  EXPECT_TRUE(log_.Lines().empty());

  WriteAll("err", kWorkedExample);
  EXPECT_EQ(r.LoadFile(""), 1);
  EXPECT_EQ(r.value, 7);
}

TEST_F(RecordBaseTest, SaveIntoMissingFolderFailsAndKeepsNothing) {
  ValueText r;
  // Saving does not create folders; the caller has to make sure they exist.
  EXPECT_EQ(r.SaveFile("nofolder\\rec.dat"), 0);
  EXPECT_FALSE(std::filesystem::exists("nofolder"));
}

TEST_F(RecordBaseTest, SaveReplacesAnExistingFileInFolders) {
  std::filesystem::create_directories("data/database");
  // The old file has 100 bytes and the new one 24, so anything left of the old content would show
  // in the comparison.
  WriteAll("data/database/x.dat", Bytes(100, 0xEE));
  ValueText r;
  r.value = 7;
  r.text = "abc";
  ASSERT_EQ(r.SaveFile("data\\database\\x.dat"), 1);
  EXPECT_EQ(ReadAll("data/database/x.dat"), kWorkedExample);
  // One entry means that the save left no temporary file beside the result, whatever its name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data/database"), {}), 1);
}

TEST_F(RecordBaseTest, ClearAndCopyTouchOnlyRegisteredMembers) {
  ValueText a;
  a.value = 3;
  a.text = "t";
  a.unsaved = 8;
  // Works on a record that was never loaded or saved, so the operation must see to the
  // registration by itself.
  a.ClearFields();
  EXPECT_EQ(a.value, 0);
  EXPECT_EQ(a.text, "");
  EXPECT_EQ(a.unsaved, 8);

  ValueText src;
  src.value = 41;
  src.text = "src";
  src.unsaved = 1;
  a.CopyFieldsFrom(src);
  EXPECT_EQ(a.value, 41);
  EXPECT_EQ(a.text, "src");
  EXPECT_EQ(a.unsaved, 8);

  // A record of another class is not a source.
  InPlace other;
  other.value = 99;
  // InPlace registers the same kinds of members in the same order, so only a check of the class
  // can refuse this copy.
  a.CopyFieldsFrom(other);
  EXPECT_EQ(a.value, 41);
}

// The members a record saves are named through its class's shared layout, so a copy (made
// by construction or by assignment) names its own members, never its source's.
TEST_F(RecordBaseTest, CopiesNameTheirOwnMembers) {
  std::vector<ValueText> list(1);
  list[0].value = 1;
  ValueText copy(list[0]);
  // If the copy had taken over its source's table, this pointer would lead to list[0].value, and
  // to freed memory once the vector reallocates.
  ASSERT_EQ(copy.Fields()[0].data, &copy.value);
  EXPECT_EQ(copy.value, 1);

  ValueText dest;
  dest = copy;
  ASSERT_EQ(dest.Fields().size(), 1u);
  EXPECT_EQ(dest.Fields()[0].owner, &dest);
  EXPECT_EQ(dest.Fields()[0].data, &dest.value);
  EXPECT_EQ(dest.StringFields()[0].string, &dest.text);
  EXPECT_EQ(dest.value, 1);

  // A copy never writes through its source's members.
  copy.value = 6;
  // Clearing through a pointer into the source would turn list[0].value into 0, which the last
  // check would catch.
  copy.ClearFields();
  EXPECT_EQ(copy.value, 0);
  EXPECT_EQ(list[0].value, 1);
}

TEST_F(RecordBaseTest, CountedListsNeverTrustTheCount) {
  struct Case {
    const char* name;
    Bytes body;
    bool ok;
    size_t size;
  };
  // Each element is a record without a version: member count, value, string count. The count
  // 0x10000000 has only 12 bytes behind it and must be refused, while an element cut short is
  // noticed after the list has already been sized to 2.
  const Case cases[] = {
      {"two elements", Cat({I32(2), I32(1), I32(4), I32(0), I32(1), I32(5), I32(0)}), true, 2},
      {"empty", I32(0), true, 0},
      {"negative count", I32(-1), false, 0},
      {"count beyond file", Cat({I32(0x10000000), I32(1), I32(4), I32(0)}), false, 0},
      {"element cut short", Cat({I32(2), I32(1), I32(4), I32(0), I32(1)}), false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll("l.dat", Cat({I32(693), c.body}));
    RecordFile* f = OpenRecordFileForRead("l.dat");
    ASSERT_NE(f, nullptr);
    // Starts with three elements so that the expected sizes 2 and 0 prove that old contents are
    // dropped.
    std::vector<ValueText> list(3);
    ValueText proto;
    proto.text = "proto";
    EXPECT_EQ(LoadRecordList(*f, list, proto), c.ok);
    EXPECT_EQ(f->Damaged(), !c.ok);
    // The size is not checked for the two refused counts, so what the list holds after such a
    // failure is left open.
    if (c.ok || c.size) {
      EXPECT_EQ(list.size(), c.size);
    }
    if (c.ok && c.size == 2) {
      EXPECT_EQ(list[1].value, 5);
      EXPECT_EQ(list[1].text, "proto");  // string count 0: the default stays
    }
    CloseRecordFile(f);
  }

  // Two lists lie back to back: three single bytes, then a list with count -5. The second read has
  // to begin exactly where the first one ended.
  WriteAll("v.dat", Cat({I32(693), I32(3), Bytes{1, 2, 3}, I32(-5)}));
  RecordFile* f = OpenRecordFileForRead("v.dat");
  std::vector<uint8_t> bytes;
  std::vector<int32_t> ints;
  EXPECT_TRUE(LoadValueList(*f, bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(LoadValueList(*f, ints));
  EXPECT_TRUE(ints.empty());
  CloseRecordFile(f);
}

TEST_F(RecordBaseTest, CancelledReadFailsWithoutReport) {
  WriteAll("rec.dat", kWorkedExample);
  std::atomic<bool> stop{true};
  RecordFile* f = OpenRecordFileForRead("rec.dat");
  ASSERT_NE(f, nullptr);
  // The flag is already set before the first read, so none of the stored members may arrive: value
  // stays 0 although the file holds 7.
  f->SetCancelFlag(&stop);
  ValueText r;
  r.Load(*f);
  EXPECT_TRUE(f->Cancelled());
  // Closing returns 0 after a cancelled read, so a caller that looks only at this result still
  // sees a failure.
  EXPECT_EQ(CloseRecordFile(f), 0);
  EXPECT_EQ(r.value, 0);
}

}  // namespace
