/*
 * Loads and saves whole common palette files. SavedBytes turns records into entry bytes,
 * PaletteFile joins them behind a header, and the tests write the result to folder_, load it into
 * a CommonPaletteRecord and look at the entries. What counts is what the loader changes on the
 * way: entry 0 is reset, links are resolved or cleared, and empty lists are filled up. Damaged
 * files must fail without touching the record.
 */
#include "records/common_palette.h"

#include <gtest/gtest.h>

#include <random>

#include "records/record_mutation.h"
#include "support/test_support.h"

namespace {

// Drops the first four bytes of the write buffer, so that several entries can stand behind the one
// header PaletteFile writes.
std::string SavedBytes(DataRecord& record) {
  RecordFile* file = OpenRecordBufferForWrite();
  record.Save(*file);
  std::string bytes(file->Contents().begin() + 4, file->Contents().end());
  CloseRecordFile(file);
  return bytes;
}

// The three header words are followed by blocks, characters and items in that order, each list as
// a 32-bit count and its entries back to back.
std::string PaletteFile(const std::vector<std::string>& blocks, const std::vector<std::string>& characters,
                        const std::vector<std::string>& items) {
  std::string b = Le32(693) + Le32(0) + Le32(0);
  for (const auto* list : {&blocks, &characters, &items}) {
    b += Le32(static_cast<int32_t>(list->size()));
    for (const std::string& e : *list) b += e;
  }
  return b;
}

constexpr int kMutations = 300;

class CommonPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entries are saved in the layout of version 693, the number PaletteFile puts in the header;
    // the two must agree for the loader to read the entries correctly.
    globals_.Set(WriteVersion, 693);
    globals_.Keep(CommonPalette);
  }
  SavedGlobals globals_;
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

TEST_F(CommonPaletteTest, EmptyListsLoadAsTwoDefaultEntriesEach) {
  folder_.WriteFile("p.cplt4", PaletteFile({}, {}, {}));
  CommonPaletteRecord p;
  ASSERT_EQ(p.LoadFile("p.cplt4"), 1);
  ASSERT_EQ(p.blocks.size(), 2u);
  ASSERT_EQ(p.characters.size(), 2u);
  ASSERT_EQ(p.items.size(), 2u);
  EXPECT_EQ(p.blocks[0].hitException, -1);
  EXPECT_EQ(p.characters[1].mhp, 10);
  EXPECT_EQ(p.items[1].graphicKind, 2);
}

// Entry 0 of each list goes back to defaults on loading, while entry 1 keeps its values. The tile
// position is an exception: tileX 2 survives in block 0.
TEST_F(CommonPaletteTest, FileLayoutAndEntryZeroReset) {
  BlockDefinition zero;
  zero.name = "zero";
  zero.hitKind = 0;
  zero.graphicNumber = 9;
  zero.tileX = 2;
  zero.inheritFlags.assign(11, 1);
  BlockDefinition one;
  one.graphicNumber = 4;
  one.name = "one";
  CharacterDefinition chara0;
  chara0.mhp = 55;
  chara0.name = "c0";
  CharacterDefinition chara1;
  chara1.mhp = 77;
  ItemDefinition item0;
  item0.scale = 5;
  ItemDefinition item1;
  item1.takeSound = 0;
  item1.value5 = 3;
  folder_.WriteFile("p.cplt4", PaletteFile({SavedBytes(zero), SavedBytes(one)},
                                           {SavedBytes(chara0), SavedBytes(chara1)},
                                           {SavedBytes(item0), SavedBytes(item1)}));
  CommonPaletteRecord p;
  ASSERT_EQ(p.LoadFile("p.cplt4"), 1) << log_.Text();
  EXPECT_EQ(p.blocks[0].name, "");
  EXPECT_EQ(p.blocks[0].hitKind, 0);  // no picture: validation leaves no hit
  EXPECT_EQ(p.blocks[0].graphicNumber, 0);
  EXPECT_EQ(p.blocks[0].hitException, -1);
  EXPECT_EQ(p.blocks[0].tileX, 2);
  EXPECT_EQ(p.blocks[0].inheritFlags, std::vector<uint8_t>(11, 0));
  EXPECT_EQ(p.blocks[1].name, "one");
  EXPECT_EQ(p.blocks[1].graphicNumber, 4);
  EXPECT_EQ(p.characters[0].mhp, 10);
  EXPECT_EQ(p.characters[0].name, "");
  EXPECT_EQ(p.characters[1].mhp, 77);
  EXPECT_EQ(p.items[0].scale, 1);
  EXPECT_EQ(p.items[1].value5, 3);

  ASSERT_EQ(p.SaveFile("q.cplt4"), 1);
  // The expected block 0 differs from a fresh definition in tileX, which the reset keeps, and in
  // hitKind, which is 0 because the block has no picture.
  BlockDefinition resetZero;
  resetZero.tileX = 2;
  resetZero.hitKind = 0;
  CharacterDefinition resetChara;
  ItemDefinition resetItem;
  EXPECT_EQ(folder_.ReadFile("q.cplt4"),
            PaletteFile({SavedBytes(resetZero), SavedBytes(one)}, {SavedBytes(resetChara), SavedBytes(chara1)},
                        {SavedBytes(resetItem), SavedBytes(item1)}));
}

TEST_F(CommonPaletteTest, EntriesInheritFromEarlierEntriesOnceAndNeverAgain) {
  BlockDefinition source;
  source.graphicNumber = 12;
  source.graphicKind = 0;
  BlockDefinition follower;
  follower.paletteKind = 1;
  follower.paletteIndex = 1;
  follower.inheritFlags.assign(11, 0);
  follower.inheritFlags[2] = 1;  // the picture group
  CommonPalette.blocks.assign(3, BlockDefinition());  // so that writing the fixture keeps the link
  folder_.WriteFile("p.cplt4", PaletteFile({SavedBytes(source), SavedBytes(source), SavedBytes(follower)}, {}, {}));
  // The global palette is too short for the link: it must mean the palette being read.
  CommonPalette.blocks.assign(1, BlockDefinition());
  CommonPaletteRecord p;
  ASSERT_EQ(p.LoadFile("p.cplt4"), 1) << log_.Text();
  ASSERT_EQ(p.blocks.size(), 3u);
  EXPECT_EQ(p.blocks[2].graphicNumber, 12);
  // The flags are cleared once the group is copied, so a later load does not copy it again, but
  // the link itself stays.
  EXPECT_EQ(p.blocks[2].inheritFlags, std::vector<uint8_t>(11, 0));
  EXPECT_EQ(p.blocks[2].paletteKind, 1);
}

TEST_F(CommonPaletteTest, NormalizationClearsItemLinksPastTheItemList) {
  BlockDefinition withItem;
  withItem.graphicNumber = 1;
  withItem.itemPaletteKind = 1;
  withItem.itemPaletteIndex = 5;
  BlockDefinition withGoodItem = withItem;
  // With four items the last valid index is 3, so 3 is kept and 5 is cleared.
  withGoodItem.itemPaletteIndex = 3;
  ItemDefinition item;
  folder_.WriteFile("p.cplt4", PaletteFile({SavedBytes(withItem), SavedBytes(withItem), SavedBytes(withGoodItem)},
                                           {}, {SavedBytes(item), SavedBytes(item), SavedBytes(item), SavedBytes(item)}));
  CommonPaletteRecord p;
  ASSERT_EQ(p.LoadFile("p.cplt4"), 1) << log_.Text();
  EXPECT_EQ(p.blocks[1].itemPaletteKind, 0);
  EXPECT_EQ(p.blocks[1].itemPaletteIndex, 0);
  EXPECT_EQ(p.blocks[2].itemPaletteKind, 1);
  EXPECT_EQ(p.blocks[2].itemPaletteIndex, 3);
}

TEST_F(CommonPaletteTest, DamagedFileFailsAndLeavesThePaletteUnchanged) {
  ExpectReportLine("data\\CommonPalette.cplt4 が壊れています");
  BlockDefinition b;
  b.graphicNumber = 3;
  const std::string good = PaletteFile({SavedBytes(b), SavedBytes(b), SavedBytes(b)}, {}, {});
  // The cuts fall inside the version word, inside the header, 14 bytes into the first block (16
  // bytes of header and count come before it), and one byte before the end.
  for (size_t cut : {size_t{2}, size_t{10}, size_t{30}, good.size() - 1}) {
    folder_.WriteFile("data/CommonPalette.cplt4", good.substr(0, cut));
    CommonPaletteRecord p;
    EXPECT_EQ(p.LoadFile("data\\CommonPalette.cplt4"), 0) << cut;
    // A new record holds one block and the whole file has three, so 1 shows that nothing was taken
    // over.
    EXPECT_EQ(p.blocks.size(), 1u) << cut;
  }
  // A negative count must fail too, not pass as an empty list.
  folder_.WriteFile("data/CommonPalette.cplt4", Le32(693) + Le32(0) + Le32(0) + Le32(-1));
  CommonPaletteRecord p;
  EXPECT_EQ(p.LoadFile("data\\CommonPalette.cplt4"), 0);
  EXPECT_TRUE(log_.Contains("CommonPalette.cplt4")) << log_.Text();
}

TEST_F(CommonPaletteTest, DamagedCopiesNeverCrashAndFailedLoadsChangeNothing) {
  AllowReportLine(" が壊れています");
  CommonPaletteRecord written;
  written.blocks.resize(3);
  written.blocks[2].itemPaletteKind = 1;
  written.blocks[2].itemPaletteIndex = 1;
  written.characters.resize(3);
  written.items.resize(2);
  ASSERT_EQ(written.SaveFile("seed.cplt4"), 1);
  const std::string seed = folder_.ReadFile("seed.cplt4");
  // The fixed seed gives the same random numbers on each run, so a failing round can be repeated.
  std::mt19937 rng(17);
  CommonPaletteRecord palette;
  for (int i = 0; i < kMutations; ++i) {
    // A damaged copy may still load. If it does, there are at least two items, as even an empty
    // list is filled up to two.
    if (LoadMutatedCopy(folder_, "m.cplt4", seed, rng, palette, i)) {
      ASSERT_GE(palette.items.size(), 2u) << i;
    }
  }
}

}  // namespace
