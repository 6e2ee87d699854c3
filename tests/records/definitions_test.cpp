/*
 * Checks the reading, saving, upgrading, inheriting and validation of block, item and character
 * definitions. BlockBytes, ItemBytes and CharacterBytes write the stored layout by hand, apart
 * from the record code, so a test can load such bytes, look at the fields and compare Saved with
 * the same bytes. CharacterBytes takes a version and leaves out members that were added later,
 * which lets the upgrade tests build old files. The fixture links small palettes and sizes the
 * database tables, so that indexes just inside and just past the end are known; links are resolved
 * against these lists.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/program_state.h"
#include "records/database.h"
#include "records/definitions.h"
#include "records/system_data.h"
#include "records/record_io.h"
#include "support/test_support.h"

namespace {

std::string Flags(const std::vector<int>& flags) {
    std::string out = Le32(static_cast<int32_t>(flags.size()));
    for (int f : flags) out += B(f);
    return out;
}

struct Member {
    const char* name;
    // Bytes in the file, low byte first.
    int width;
    // First file version that stores the member; 0 means it is in every layout used here.
    DataVersion from;
};

// Stored order of a character definition's members.
const Member kCharacterLayout[] = {
    {"paletteKind", 1, 0},   {"paletteIndex", 2, 0},  {"condMode", 1, 0},     {"condLatch", 1, 0},
    {"startFacing", 1, 0},   {"formationSize", 1, 0}, {"xBase", 2, 0},        {"xStep", 2, 0},
    {"yBase", 2, 0},         {"yStep", 2, 0},         {"mirrorX", 1, 0},      {"mirrorY", 1, 0},
    {"graphicNumber", 2, 0}, {"graphicKind", 1, 0},   {"graphicFrame", 2, 0}, {"animeSet", 2, 0},
    {"z", 1, 0},             {"transparent", 1, 0},   {"effectA", 2, 0},      {"effectAMode", 1, 196},
    {"effectALoop", 1, 0},   {"effectB", 2, 0},       {"effectBMode", 1, 196}, {"symbol", 1, 0},
    {"mark", 2, 0},          {"operatedBy", 1, 0},    {"player", 1, 0},       {"group", 1, 0},
    {"cid", 1, 0},           {"flying", 1, 0},        {"fixedFacing", 1, 0},  {"invincible", 1, 0},
    {"flash", 1, 285},       {"blockChara", 1, 0},    {"giant", 1, 0},        {"scrollSync", 1, 210},
    {"viewShape", 1, 0},     {"sight", 1, 0},         {"mhp", 4, 0},          {"msp", 4, 0},
    {"stop", 2, 0},          {"hitBox", 1, 201},      {"power", 4, 0},        {"imp", 1, 0},
    {"hitEffect", 2, 0},     {"def", 4, 168},         {"impd", 1, 0},         {"getsc", 4, 0},
    {"value49", 1, 0},       {"groupMember", 1, 0},   {"groupNumber", 2, 0},  {"activity", 1, 0},
    {"appearance", 1, 0},
};

// Base record of a character at `version`, then the name.
std::string CharacterRecord(DataVersion version, const std::map<std::string, int64_t>& values,
                            const std::string& name = "") {
    // The leading count covers the members written for this version: 53 at version 693, but 47 at
    // 167, where effectAMode, effectBMode, flash, scrollSync, hitBox and def are left out.
    std::string members;
    int count = 0;
    for (const Member& m : kCharacterLayout) {
        if (version < m.from) continue;
        ++count;
        // A member without a given value is written as 0. A value whose name is not in the layout,
        // or that the version does not store, is dropped without notice, so a misspelt name in a
        // test shows up as a 0 in the file.
        const auto it = values.find(m.name);
        const int64_t v = it == values.end() ? 0 : it->second;
        // The cast to unsigned keeps the shift independent of the sign: -4 in two bytes becomes FC
        // FF.
        for (int b = 0; b < m.width; ++b) members += static_cast<char>((static_cast<uint64_t>(v) >> (8 * b)) & 0xFF);
    }
    return Le32(count) + members + Le32(1) + Str(name);
}

std::string CharacterBytes(DataVersion version, const std::map<std::string, int64_t>& values,
                           const std::vector<int>& flags, const std::string& flows = Le32(0), int tileX = 0,
                           int tileY = 0, int extra = 0) {
    // The tile position, the carried item index in `extra` and the flag list come after the name
    // and are not in the member count. The flows go last, with their own count at the start of the
    // string passed in.
    return CharacterRecord(version, values) + Le16(static_cast<int16_t>(tileX)) + Le16(static_cast<int16_t>(tileY)) +
           Le32(extra) + Flags(flags) + Le32(0) + flows;
}

// The default values are those a new BlockDefinition saves once it has a picture, so a test sets
// just the members it is about. The 18 at the front counts paletteKind to fixed; the name, tile
// position and flags follow outside that count.
struct BlockBytes {
    int paletteKind = 0, paletteIndex = 0, mode = 0, latch = 0, graphicNumber = 0, graphicKind = 0, graphicFrame = 0,
        layer = 0, hidden = 0, overlay = 0, overlayChip = 0, hitKind = 1, hitException = -1, foot = 0, footValue = 0,
        itemKind = 0, itemIndex = 0, fixed = 0, tileX = 0, tileY = 0;
    std::string name;
    std::vector<int> flags = std::vector<int>(11, 0);
    std::string Bytes() const {
        return Le32(18) + B(paletteKind) + Le16(static_cast<int16_t>(paletteIndex)) + B(mode) + B(latch) +
               Le16(static_cast<int16_t>(graphicNumber)) + B(graphicKind) + Le16(static_cast<int16_t>(graphicFrame)) +
               B(layer) + B(hidden) + B(overlay) + Le16(static_cast<int16_t>(overlayChip)) + B(hitKind) +
               B(hitException) + B(foot) + Le32(footValue) + B(itemKind) + Le16(static_cast<int16_t>(itemIndex)) +
               B(fixed) + Le32(1) + Str(name) + Le16(static_cast<int16_t>(tileX)) + Le16(static_cast<int16_t>(tileY)) +
               Flags(flags) + Le32(0);
    }
};

// The same for items: 17 members, two of them bytes fixed at 0, then the name, the tile position
// and 13 flags, where a block has 11. The defaults match a new ItemDefinition byte for byte.
struct ItemBytes {
    int paletteKind = 0, paletteIndex = 0, value5 = 0, value6 = 0, graphicNumber = 0, graphicKind = 2,
        graphicFrame = 0, value10 = 6, hidden = 0, overlay = 0, overlayChip = 0, popUp = 1, takeMode = 0, scale = 1,
        sound = 0;
    std::vector<int> flags = std::vector<int>(13, 0);
    // An empty command list by default; a replacement must start with its own count.
    std::string commands = Le32(0);
    std::string Bytes() const {
        return Le32(17) + B(paletteKind) + Le16(static_cast<int16_t>(paletteIndex)) + B(0) + B(0) +
               Le16(static_cast<int16_t>(value5)) + Le16(static_cast<int16_t>(value6)) +
               Le16(static_cast<int16_t>(graphicNumber)) + B(graphicKind) + Le16(static_cast<int16_t>(graphicFrame)) +
               B(value10) + B(hidden) + B(overlay) + Le16(static_cast<int16_t>(overlayChip)) + B(popUp) + B(takeMode) +
               B(scale) + Le16(static_cast<int16_t>(sound)) + Le32(1) + Str("") + Le16(0) + Le16(0) + Flags(flags) +
               Le32(0) + commands;
    }
};

class Definitions : public PaletteRecordTest {
protected:
    // LinkPalettes(2, 3) gives the common palette two entries and the stage palette three. The
    // tables get three entries, so in the stage palette and the tables index 2 is the last valid
    // one and 3 is the first past the end.
    void SetUp() override {
        LinkPalettes(2, 3);
        ProjectDatabase.AnimeSet.resize(3);
        ProjectDatabase.Anime.resize(3);
        ProjectDatabase.Bmp_CharaExc.resize(3);
        ProjectDatabase.Effect.resize(3);
        ProjectDatabase.CharaEffect.resize(3);
        ProjectDatabase.Sound.resize(3);
    }

    // Runs `read` on a file of `version` holding `body`; false when damaged
    // or bytes are left over.
    template <class Read>
    bool ReadFile(DataVersion version, const std::string& body, Read read) {
        return ReadRecordFile(folder, version, body, read);
    }
};

TEST_F(Definitions, BlockLayoutRoundTripsByteForByte) {
    BlockBytes b;
    // The links stay inside the palettes and the flags stay 0, so loading changes nothing and the
    // saved bytes can equal the input.
    b.paletteKind = 2, b.paletteIndex = 1, b.mode = 1, b.latch = 1, b.graphicNumber = 40, b.graphicKind = 4,
    b.graphicFrame = -3, b.layer = 5, b.hidden = 1, b.overlay = 1, b.overlayChip = 17, b.hitKind = 2,
    b.hitException = 3, b.foot = 4, b.footValue = -25, b.itemKind = 1, b.itemIndex = 1, b.fixed = 1, b.tileX = 300,
    b.tileY = -1;
    b.name = "wall";
    BlockDefinition d;
    ASSERT_TRUE(Load(d, 693, b.Bytes()));
    EXPECT_EQ(d.paletteKind, 2);
    EXPECT_EQ(d.paletteIndex, 1);
    EXPECT_EQ(d.conditions.mode, 1);
    EXPECT_EQ(d.conditions.latch, 1);
    EXPECT_EQ(d.graphicNumber, 40);
    EXPECT_EQ(d.graphicKind, 4);
    EXPECT_EQ(d.graphicFrame, -3);
    EXPECT_EQ(d.drawLayer, 5);
    EXPECT_EQ(d.hidden, 1);
    EXPECT_EQ(d.overlayFlag, 1);
    EXPECT_EQ(d.overlayChip, 17);
    EXPECT_EQ(d.hitKind, 2);
    EXPECT_EQ(d.hitException, 3);
    EXPECT_EQ(d.footAction, 4);
    EXPECT_EQ(d.footActionValue, -25);
    EXPECT_EQ(d.itemPaletteKind, 1);
    EXPECT_EQ(d.itemPaletteIndex, 1);
    EXPECT_EQ(d.fixed, 1);
    EXPECT_EQ(d.tileX, 300);
    EXPECT_EQ(d.tileY, -1);
    EXPECT_EQ(d.name, "wall");
    EXPECT_EQ(Saved(d), b.Bytes());

    // A new block: hit kind 1, hit exception stored as 255.
    BlockDefinition fresh;
    // Validation takes the hit from a block without a picture, so the new block needs a picture
    // number to keep hit kind 1.
    fresh.graphicNumber = 1;
    BlockBytes defaults;
    defaults.graphicNumber = 1;
    EXPECT_EQ(Saved(fresh), defaults.Bytes());
}

TEST_F(Definitions, ItemPopUpIsStoredBeforeTheTakeMode) {
    ItemBytes i;
    i.popUp = 0, i.takeMode = 2, i.value5 = -8, i.value6 = 12, i.value10 = 9, i.scale = 3, i.sound = 2;
    ItemDefinition d;
    ASSERT_TRUE(Load(d, 693, i.Bytes()));
    EXPECT_EQ(d.popUpOnTake, 0);
    EXPECT_EQ(d.takeMode, 2);
    EXPECT_EQ(d.value5, -8);
    EXPECT_EQ(d.value6, 12);
    EXPECT_EQ(d.value10, 9);
    EXPECT_EQ(d.scale, 3);
    EXPECT_EQ(d.takeSound, 2);
    EXPECT_EQ(Saved(d), i.Bytes());
    ItemDefinition fresh;
    EXPECT_EQ(Saved(fresh), ItemBytes{}.Bytes());
}

TEST_F(Definitions, CharacterLayoutAndDefaults) {
    const std::map<std::string, int64_t> values = {
        {"startFacing", 1}, {"formationSize", -1}, {"xBase", 16}, {"graphicKind", 4}, {"graphicNumber", 2},
        {"z", 5},           {"effectAMode", 1},    {"mark", 30},  {"cid", 7},         {"flash", 4},
        {"giant", 3},       {"scrollSync", 1},     {"mhp", 500},  {"stop", -4},       {"hitBox", 2},
        {"power", 70000},   {"def", 12},           {"getsc", 99}, {"value49", 0},     {"appearance", 2},
    };
    // The -1 at the end is the carried item index; 4 and 5 are the tile position.
    const std::string bytes = CharacterBytes(693, values, std::vector<int>(37, 0), Le32(0), 4, 5, -1);
    CharacterDefinition c;
    ASSERT_TRUE(Load(c, 693, bytes));
    EXPECT_EQ(c.startFacing, 1);
    EXPECT_EQ(c.formationSize, -1);
    EXPECT_EQ(c.formationXBase, 16);
    EXPECT_EQ(c.graphicNumber, 2);
    EXPECT_EQ(c.z, 5);
    EXPECT_EQ(c.charaEffectAMode, 1);
    EXPECT_EQ(c.mark, 30);
    EXPECT_EQ(c.cid, 7);
    EXPECT_EQ(c.flashNumber, 4);
    EXPECT_EQ(c.giantScale, 3);
    EXPECT_EQ(c.scrollSync, 1);
    EXPECT_EQ(c.mhp, 500);
    EXPECT_EQ(c.stop, -4);
    EXPECT_EQ(c.hitBoxSource, 2);
    EXPECT_EQ(c.power, 70000);
    EXPECT_EQ(c.def, 12);
    EXPECT_EQ(c.getsc, 99);
    EXPECT_EQ(c.value49, 0);
    EXPECT_EQ(c.appearanceRule, 2);
    EXPECT_EQ(c.carriedItemIndex, -1);
    EXPECT_EQ(c.tileX, 4);
    EXPECT_EQ(c.tileY, 5);
    EXPECT_EQ(Saved(c), bytes);

    // Just the members that are not 0 in a new character; CharacterRecord fills in the rest.
    const std::map<std::string, int64_t> defaults = {{"graphicKind", 1}, {"z", 3},          {"effectALoop", 1},
                                                     {"operatedBy", 1},  {"group", 1},      {"fixedFacing", 1},
                                                     {"giant", 1},       {"mhp", 10},       {"stop", 10},
                                                     {"value49", 1}};
    CharacterDefinition fresh;
    EXPECT_EQ(Saved(fresh), CharacterBytes(693, defaults, std::vector<int>(37, 0)));
    fresh.mhp = 3;
    // Five flags instead of 37, so that SetDefaults has to restore the length of the list as well
    // as the values.
    fresh.inheritFlags.assign(5, 1);
    EXPECT_TRUE(fresh.SetDefaults());
    EXPECT_EQ(Saved(fresh), CharacterBytes(693, defaults, std::vector<int>(37, 0)));
}

TEST_F(Definitions, OldCharacterFlagsGainTheGroupsAddedSince) {
    std::vector<int> old(34);
    // The values 2 to 35 also differ from the 1 put in for new groups, so a lost or misplaced flag
    // would show. The new groups land at 21, 25 and 29: old[21] moves to 22, old[24] to 26 and
    // old[27] to 30.
    for (int i = 0; i < 34; ++i) old[i] = 2 + i;  // distinct old flag values
    CharacterDefinition c;
    ASSERT_TRUE(Load(c, 167, CharacterBytes(167, {{"hitBox", 0}}, old)));
    ASSERT_EQ(c.inheritFlags.size(), 37u);
    std::vector<int> rest;
    for (int i = 0; i < 37; ++i) {
        if (i == 21 || i == 25 || i == 29)
            EXPECT_EQ(c.inheritFlags[i], 1) << i;
        else
            rest.push_back(c.inheritFlags[i]);
    }
    EXPECT_EQ(rest, old);

    // Too long: cut to 37 before each insertion in an old file, kept as read now.
    CharacterDefinition longOld;
    ASSERT_TRUE(Load(longOld, 209, CharacterBytes(209, {}, std::vector<int>(40, 0))));
    EXPECT_EQ(longOld.inheritFlags.size(), 37u);
    EXPECT_EQ(longOld.inheritFlags[21], 1);
    CharacterDefinition longNew;
    ASSERT_TRUE(Load(longNew, 693, CharacterBytes(693, {}, std::vector<int>(40, 1))));
    EXPECT_EQ(longNew.inheritFlags.size(), 40u);
}

TEST_F(Definitions, CharacterUpgradesByFileVersion) {
    struct Case {
        DataVersion version;
        std::map<std::string, int64_t> stored;
        int hitBox, flash, modeA, def, scrollSync, graphicNumber;
    };
    // A stored hit box 2 becomes 3 at version 205 but stays 2 at 206. Below 285 the flash number
    // is 1, as the file has none. Mode A is read from 196 on and scroll sync from 210 on; before
    // that they are 0. At 218 a picture number of kind 3 goes up by one, but not past 119: 118
    // becomes 119 and 119 stays.
    const Case cases[] = {
        {200, {{"effectAMode", 1}}, 0, 1, 1, 0, 0, 0},
        {195, {}, 0, 1, 0, 0, 0, 0},
        {205, {{"hitBox", 2}}, 3, 1, 0, 0, 0, 0},
        {205, {{"hitBox", 1}}, 1, 1, 0, 0, 0, 0},
        {206, {{"hitBox", 2}}, 2, 1, 0, 0, 0, 0},
        {284, {{"flash", 0}}, 0, 1, 0, 0, 1, 0},
        {285, {{"flash", 0}}, 0, 0, 0, 0, 1, 0},
        {218, {{"graphicKind", 3}, {"graphicNumber", 118}}, 0, 1, 0, 0, 1, 119},
        {218, {{"graphicKind", 3}, {"graphicNumber", 119}}, 0, 1, 0, 0, 1, 119},
        {218, {{"graphicKind", 1}, {"graphicNumber", 118}}, 0, 1, 0, 0, 1, 118},
        {219, {{"graphicKind", 3}, {"graphicNumber", 118}}, 0, 1, 0, 0, 1, 118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::map<std::string, int64_t> stored = c.stored;
        // emplace adds a value only when the case has not set it. The scroll sync of 1 reaches the
        // file from version 210 on, so cases at older versions expect 0.
        stored.emplace("scrollSync", 1);
        stored.emplace("giant", 1);
        CharacterDefinition d;
        ASSERT_TRUE(Load(d, c.version, CharacterBytes(c.version, stored, std::vector<int>(37, 0))));
        EXPECT_EQ(d.hitBoxSource, c.hitBox);
        EXPECT_EQ(d.flashNumber, c.flash);
        EXPECT_EQ(d.charaEffectAMode, c.modeA);
        EXPECT_EQ(d.def, c.def);
        EXPECT_EQ(d.scrollSync, c.scrollSync);
        EXPECT_EQ(d.graphicNumber, c.graphicNumber);
    }
}

// Blocks and items follow the same rule as characters: kind 3 at version 218 moves up, with 119 as
// the highest result. The cases with kind 2 and with version 219 show that other pictures are left
// alone.
TEST_F(Definitions, ShotSheetPicturesOfOldBlocksAndItemsMoveUpByOne) {
    const struct {
        DataVersion version;
        int kind, number, want;
    } cases[] = {{218, 3, 118, 119}, {218, 3, 119, 119}, {218, 2, 5, 5}, {219, 3, 5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " kind " << c.kind << " number " << c.number);
        BlockBytes b;
        b.graphicKind = c.kind;
        b.graphicNumber = c.number;
        BlockDefinition block;
        ASSERT_TRUE(Load(block, c.version, b.Bytes()));
        EXPECT_EQ(block.graphicNumber, c.want);
        ItemBytes i;
        i.graphicKind = c.kind;
        i.graphicNumber = c.number;
        ItemDefinition item;
        ASSERT_TRUE(Load(item, c.version, i.Bytes()));
        EXPECT_EQ(item.graphicNumber, c.want);
    }
}

TEST_F(Definitions, BlocksInheritTheFlaggedGroupsFromTheirPaletteEntry) {
    // A reference into the stage palette, so the values set here are what a block with kind 2 and
    // index 2 can inherit when it is loaded.
    BlockDefinition& source = stageBlocks[2];
    source.name = "source";
    source.graphicNumber = 9;
    source.graphicKind = 1;
    source.hitKind = 2;
    source.footAction = 3;
    source.footActionValue = 50;
    source.fixed = 1;
    source.conditions.mode = 1;
    source.conditions.list.resize(2);

    struct Case {
        int kind, index;
        std::vector<int> flags;
        const char* name;
        int graphicNumber, hitKind, foot, wantKind, conditions;
    };
    // Flags pick groups: with flag 2 alone the block takes picture 9 and keeps its own name, hit
    // kind and foot action; the first case flags more groups and takes these too. A link with
    // index 3 or -1 loses its kind, while index 0 and kind 3 keep the kind but inherit nothing.
    const Case cases[] = {
        {2, 2, {1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 1}, "source", 9, 2, 3, 2, 2},
        {2, 2, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, "own", 9, 1, 0, 2, 0},
        {2, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "own", 7, 1, 0, 2, 0},   // index 0 links nothing
        {2, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "own", 7, 1, 0, 0, 0},   // past the list: link dropped
        {2, -1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "own", 7, 1, 0, 0, 0},
        {3, 2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "own", 7, 1, 0, 3, 0},   // no such palette
        {2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, "own", 7, 1, 0, 2, 0},  // flags past the groups
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        BlockBytes b;
        b.paletteKind = c.kind;
        b.paletteIndex = c.index;
        b.flags = c.flags;
        b.name = "own";
        b.graphicNumber = 7;
        BlockDefinition d;
        ASSERT_TRUE(Load(d, 693, b.Bytes()));
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.graphicNumber, c.graphicNumber);
        EXPECT_EQ(d.hitKind, c.hitKind);
        EXPECT_EQ(d.footAction, c.foot);
        EXPECT_EQ(d.paletteKind, c.wantKind);
        EXPECT_EQ(d.conditions.list.size(), static_cast<size_t>(c.conditions));
        EXPECT_EQ(d.inheritFlags.size(), c.flags.size());
    }
}

TEST_F(Definitions, ValidationResetsReferencesPastTheirTables) {
    BlockDefinition block;
    block.paletteKind = 1;
    block.paletteIndex = 2;  // the common palette has two entries
    block.itemPaletteKind = 2;
    block.itemPaletteIndex = 3;
    block.hitKind = 2;
    block.fixed = 1;
    block.ValidateLink();
    block.ValidateItemLink();
    EXPECT_EQ(block.paletteKind, 0);
    EXPECT_EQ(block.paletteIndex, 0);
    EXPECT_EQ(block.itemPaletteKind, 0);
    EXPECT_EQ(block.itemPaletteIndex, 0);
    EXPECT_EQ(block.hitKind, 0);  // no picture: no hit
    EXPECT_EQ(block.fixed, 0);

    CharacterDefinition c;
    c.paletteKind = 2;
    c.paletteIndex = 2;  // valid in the stage palette
    c.graphicKind = 4;
    // Kind 4 is checked against Bmp_CharaExc, which has three entries: 3 is too high and falls
    // back to 1. After the table is cut to one entry, the fallback is 0.
    c.graphicNumber = 3;
    c.giantScale = -2;
    c.baseAnimeSet = 3;
    c.charaEffectA = -1;
    c.charaEffectB = 2;
    c.hitEffect = 3;
    c.Validate();
    EXPECT_EQ(c.paletteKind, 2);
    EXPECT_EQ(c.paletteIndex, 2);
    EXPECT_EQ(c.graphicNumber, 1);
    EXPECT_EQ(c.giantScale, 1);
    EXPECT_EQ(c.baseAnimeSet, 0);
    EXPECT_EQ(c.charaEffectA, 0);
    EXPECT_EQ(c.charaEffectB, 2);
    EXPECT_EQ(c.hitEffect, 0);
    ProjectDatabase.Bmp_CharaExc.resize(1);  // no entry 1 to fall back on
    c.graphicNumber = 5;
    c.Validate();
    EXPECT_EQ(c.graphicNumber, 0);

    ItemDefinition item;
    item.paletteKind = 1;
    item.paletteIndex = -3;
    item.scale = 0;
    item.takeSound = 3;
    item.commands.resize(1);
    // Validation gives this command the 17 parameters that kind 19 calls for.
    item.commands[0].kind = 19;
    item.Validate();
    EXPECT_EQ(item.paletteKind, 0);
    EXPECT_EQ(item.scale, 1);
    EXPECT_EQ(item.takeSound, 0);
    EXPECT_EQ(item.commands[0].params.size(), 17u);
}

TEST_F(Definitions, EmptyFlowsDisappearAndTheFlowGroupFollowsItsSource) {
    CharacterDefinition c;
    c.flows.resize(3);
    // One flow of three gets a command; the two without commands are removed, and the flow with id
    // 2 moves to the front.
    c.flows[1].commands.resize(1);
    c.flows[1].flowId = 2;
    c.Validate();
    ASSERT_EQ(c.flows.size(), 1u);
    EXPECT_EQ(c.flows[0].flowId, 2);

    // Flow group 36: a source without flows leaves none; one with flows is copied deeply.
    std::vector<int> flags(37, 0);
    flags[36] = 1;
    const std::map<std::string, int64_t> link = {{"paletteKind", 2}, {"paletteIndex", 1}};
    CharacterDefinition empty;
    ASSERT_TRUE(Load(empty, 693, CharacterBytes(693, link, flags)));
    EXPECT_TRUE(empty.flows.empty());

    stageCharacters[1].flows.resize(1);
    stageCharacters[1].flows[0].commands.resize(1);
    stageCharacters[1].flows[0].commands[0].kind = 11;
    CreateShot(stageCharacters[1].flows[0].commands[0].shot);
    CharacterDefinition follows;
    ASSERT_TRUE(Load(follows, 693, CharacterBytes(693, link, flags)));
    ASSERT_EQ(follows.flows.size(), 1u);
    // Different addresses mean the follower has its own shot. A shared one would let a change to
    // the character alter its palette entry.
    EXPECT_NE(follows.flows[0].commands[0].shot.get(), stageCharacters[1].flows[0].commands[0].shot.get());
}

TEST_F(Definitions, FlaggedFlowsOfACharacterAreErasedWhenRead) {
    auto flow = [](int id, int removal) {
        // The third of the eight one-byte members is the removal mark.
        return Le32(8) + B(id) + B(0) + B(removal) + B(0) + B(0) + B(0) + B(3) + B(0) + Le32(1) + Le32(1) + Le32(0) +
               Le32(0) + Le32(1) + Le32(8) + std::string(12, '\0') + Le32(1) + Le32(1) + Le32(0) + Le32(0) + Le32(0) +
               Le32(0);
    };
    const std::string flows = Le32(3) + flow(1, 0) + flow(2, 1) + flow(3, 0);
    const struct {
        int editor;
        std::vector<int> ids;
    } cases[] = {{0, {1, 3}}, {1, {1, 2, 3}}};
    for (const auto& c : cases) {
        // With LaunchedByEditor set, the marked flow 2 is kept; otherwise reading drops it and
        // flows 1 and 3 close up.
        LaunchedByEditor = c.editor;
        CharacterDefinition d;
        ASSERT_TRUE(Load(d, 693, CharacterBytes(693, {}, std::vector<int>(37, 0), flows)));
        std::vector<int> ids;
        for (const FlowRecord& f : d.flows) ids.push_back(f.flowId);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(Definitions, PaletteEntriesSeeEarlierEntriesCompleteAndLaterOnesAtDefaults) {
    // Entry 1 links to entry 2 of the same (common) palette, entry 2 to entry 1.
    std::vector<int> flags(37, 0);
    flags[23] = 1;  // mhp
    // Entry 0 is plain; 50 and 70 are the entries' own values, which flag 23 makes the link
    // replace.
    const std::string list = Le32(3) + CharacterBytes(693, {{"mhp", 1}}, std::vector<int>(37, 0)) +
                             CharacterBytes(693, {{"paletteKind", 1}, {"paletteIndex", 2}, {"mhp", 50}}, flags) +
                             CharacterBytes(693, {{"paletteKind", 1}, {"paletteIndex", 1}, {"mhp", 70}}, flags);
    std::vector<CharacterDefinition> loaded;
    // Links of kind 1 must lead to the list being read, so it is registered as the common palette
    // before the load.
    CommonPaletteLists().characters = &loaded;
    ASSERT_TRUE(ReadFile(693, list, [&](RecordFile& f) { EXPECT_TRUE(LoadCharacterList(f, loaded)); }));
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[1].mhp, 10);  // the later entry was still at its defaults
    EXPECT_EQ(loaded[1].paletteKind, 1);
    // 70 would mean that the link was not followed, 50 that entry 1 still had its own value.
    EXPECT_EQ(loaded[2].mhp, 10);  // and entry 1 was complete by then
}

TEST_F(Definitions, FormationOffsetsAndPaletteItems) {
    CharacterDefinition c;
    c.formationXBase = 8;
    c.formationXStep = 16;
    c.formationYBase = -4;
    c.formationYStep = 2;
    c.formationMirrorX = 1;
    // The offset is base plus member number times step: 8 + 2 * 16 = 40. With 1 as the second
    // argument the sign is turned on an axis whose mirror flag is set; on Y, -4 + 3 * 2 = 2 stays.
    EXPECT_DOUBLE_EQ(c.MemberOffsetX(2, 0), 40);
    EXPECT_DOUBLE_EQ(c.MemberOffsetX(2, 1), -40);
    EXPECT_DOUBLE_EQ(c.MemberOffsetY(3, 1), 2);  // no mirror on Y

    EXPECT_EQ(FindPaletteItem(1, 1), &commonItems[1]);
    EXPECT_EQ(FindPaletteItem(2, 2), &stageItems[2]);
    // Index 3 is past the three stage items. A bad index, or kind 0, gives a null pointer, so a
    // caller has to test the result.
    EXPECT_EQ(FindPaletteItem(2, 3), nullptr);
    EXPECT_EQ(FindPaletteItem(1, -1), nullptr);
    EXPECT_EQ(FindPaletteItem(0, 1), nullptr);
}

TEST_F(Definitions, DamagedListsAndFlagCountsFailTheRead) {
    BlockBytes b;
    std::string bytes = b.Bytes();
    // Counted from the end: a closing 32-bit 0, the 11 flags, then the 4-byte flag count that is
    // replaced.
    bytes.replace(bytes.size() - 4 - 11 - 4, 4, Le32(100000));  // flag count past the file
    BlockDefinition d;
    EXPECT_FALSE(Load(d, 693, bytes));
    std::vector<ItemDefinition> items;
    // A count of 50 with one item behind it must fail, and so must the negative count below.
    EXPECT_FALSE(ReadFile(693, Le32(50) + ItemBytes{}.Bytes(), [&](RecordFile& f) { LoadItemList(f, items); }));
    EXPECT_FALSE(ReadFile(693, Le32(-1), [&](RecordFile& f) { LoadBlockList(f, commonBlocks); }));
}

// A character with flows whose commands hold settings and flows of their
// own: every cut of the file must read as damaged, and no single changed
// byte may crash the reader or make it read past the end.
TEST_F(Definitions, CharacterReaderSurvivesEveryCutAndChangedByte) {
  AllowReportLine("コマンドの種類 ");
  AllowReportLine(" が壊れています");
    CharacterDefinition c;
    c.flows.resize(2);
    c.flows[0].startConditions.list.resize(1);
    c.flows[0].keyConditions.resize(1);
    c.flows[0].commands.resize(3);
    c.flows[0].commands[0].kind = 19;  // message, 17 parameters
    c.flows[0].commands[0].text = "hi";
    c.flows[0].commands[1].kind = 12;  // sword
    c.flows[0].commands[2].kind = 14;  // summon with flows
    c.flows[0].commands[2].flows.resize(1);
    c.flows[0].commands[2].flows[0].commands.resize(1);
    c.flows[0].commands[2].flows[0].commands[0].kind = 2;
    c.flows[1].commands.resize(1);
    c.flows[1].commands[0].itemFlag = 0;
    c.flows[1].commands[0].kind = 22;
    const std::string bytes = Saved(c);
    // Guards against a record that saved too little, as the loops below cover just the bytes that
    // are there.
    ASSERT_GT(bytes.size(), 300u);

    CharacterDefinition whole;
    // The whole file has to load and save unchanged first; otherwise a failure below would say
    // nothing about the cut.
    ASSERT_TRUE(Load(whole, 693, bytes));
    EXPECT_EQ(Saved(whole), bytes);

    // Steps of 3 against fields of 4 bytes make the cuts fall at different places inside them.
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        CharacterDefinition d;
        EXPECT_FALSE(Load(d, 693, bytes.substr(0, cut))) << "cut at " << cut;
    }
    // Each position gets one of four replacement bytes, in turn, under the
    // current layout and under an old one with every upgrade step.
    const char replacements[] = {'\x00', '\x7F', '\x80', '\xFF'};
    for (size_t at = 0; at < bytes.size(); ++at) {
        // Position 0 gets 00 in the 693 run and 80 in the 150 run; the offset of 2 gives the two
        // layouts different bytes at the same place.
        const struct {
            DataVersion version;
            char value;
        } runs[] = {{693, replacements[at % 4]}, {150, replacements[(at + 2) % 4]}};
        for (const auto& run : runs) {
            std::string changed = bytes;
            changed[at] = run.value;
            CharacterDefinition d;
            // The result is not checked, since a changed byte may still leave a readable file;
            // what counts is that loading ends without a crash.
            ReadFile(run.version, changed, [&](RecordFile& f) { d.Load(f); });
            // Even a record whose read failed halfway must survive being copied and validated.
            CharacterDefinition copy = d;  // the result stays a usable record
            copy.Validate();
        }
    }
}

}  // namespace
