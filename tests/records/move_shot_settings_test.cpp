/*
 * Checks how cEdMove and cEdShot are stored: the bytes they save, what they take from files of
 * older data versions, and how they are copied, normalized and mirrored. Two tables list the
 * members in stored order, and RecordBytes turns a table, a version and named values into a record
 * body, which the tests load or compare with a saved file. The version number is not part of that
 * body; a saved file carries it as four bytes in front. The fixture sets the write version and the
 * effect list length on which the expected results depend.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "records/move_shot_settings.h"
#include "records/database.h"
#include "records/record_io.h"
#include "support/test_support.h"

namespace {

// The name is only the key for looking up test values and never reaches the file, so it may differ
// from the class's own member name, as spareChara does from spareCharacters.
struct Member {
    const char* name;
    int width;         // bytes
    unsigned from;     // first data version that stores it (0 = always)
};

// Stored order of the movement settings.
const Member kMoveLayout[] = {
    {"howGiven", 1, 0},      {"direction", 1, 0},     {"angle", 2, 0},         {"angleStep", 2, 0},
    {"mirrorAngle", 1, 158}, {"useX", 1, 0},          {"useY", 1, 0},          {"targetXCells", 2, 0},
    {"targetYCells", 2, 0},  {"targetXDots", 2, 0},   {"targetYDots", 2, 0},   {"coordinateKind", 1, 0},
    {"finish", 1, 0},        {"noHorizontal", 1, 0},  {"noVertical", 1, 0},    {"mirrorX", 1, 0},
    {"mirrorY", 1, 0},       {"reverse", 1, 0},       {"stopAtPoint", 1, 0},   {"keepFacing", 1, 162},
    {"extentMode", 1, 0},    {"speed", 2, 0},         {"speedStep", 2, 0},     {"distance", 2, 0},
    {"distanceStep", 2, 0},  {"distanceUnit", 1, 159}, {"radius", 2, 0},       {"radiusStep", 2, 0},
    {"inertia", 1, 0},       {"inertiaMax", 2, 0},    {"reverseFactor", 8, 0}, {"keepAnimation", 1, 162},
};

// Stored order of the shot settings (range before range limit; spare hero
// and spare characters before the summon palette).
const Member kShotLayout[] = {
    {"count", 1, 0},          {"pattern", 1, 0},       {"patternParams", 6, 0}, {"origin", 1, 671},
    {"direction", 1, 0},      {"aim", 1, 0},           {"angle", 2, 0},         {"angleStep", 2, 0},
    {"mirrorAngle", 1, 158},  {"randomSpread", 2, 0},  {"rotate", 1, 0},        {"repeat", 1, 0},
    {"xOffset", 2, 0},        {"xOffsetStep", 2, 0},   {"yOffset", 2, 0},       {"yOffsetStep", 2, 0},
    {"mirrorXOffset", 1, 0},  {"mirrorYOffset", 1, 0}, {"graphic", 2, 0},       {"reservedA", 1, 0},
    {"hidden", 1, 0},         {"firersGroup", 1, 0},   {"group", 1, 0},         {"reservedB", 1, 0},
    {"size", 1, 0},           {"reservedC", 1, 0},     {"guidance", 1, 0},      {"guidanceParams", 6, 0},
    {"scrollSync", 1, 211},   {"speed", 2, 0},         {"speedStep", 2, 0},     {"accelerate", 1, 213},
    {"acceleration", 2, 213}, {"accelerationStep", 2, 213}, {"range", 2, 0},    {"rangeLimit", 1, 0},
    {"rangeStep", 2, 0},      {"stopAtRange", 1, 0},   {"timeLimit", 1, 0},     {"lifeTime", 2, 0},
    {"lifeTimeStep", 2, 0},   {"passesBlocks", 1, 0},  {"pierceChara", 1, 0},   {"pierceBlockChara", 1, 636},
    {"hitsShots", 1, 0},      {"strength", 1, 0},      {"power", 4, 0},         {"reservedD", 2, 0},
    {"impact", 1, 0},         {"hitEffect", 2, 0},     {"itemPalette", 1, 0},   {"itemNumber", 2, 0},
    {"blockMode", 1, 0},      {"spareHero", 1, 0},     {"spareChara", 1, 197},  {"summonPalette", 1, 0},
    {"summonNumber", 2, 0},   {"summonGroup", 1, 0},   {"noScore", 1, 0},       {"oppositeFacing", 1, 0},
};

// The bound is inclusive: a member with from 158 counts at 158 but not at 157. Of the 32 movement
// members four have a gate, which leaves 28 at version 157.
template <size_t N>
int CountMembers(const Member (&layout)[N], unsigned version) {
    int n = 0;
    for (const Member& m : layout) n += version >= m.from ? 1 : 0;
    return n;
}

// One record as the file stores it at `version`: member count, the members
// present in that version (little-endian values, or the raw bytes given),
// then no strings.
template <size_t N>
std::string RecordBytes(const Member (&layout)[N], unsigned version, const std::map<std::string, int64_t>& values,
                        const std::map<std::string, std::string>& raw = {}) {
    // The count must use the same version test as the loop below, otherwise the body would
    // announce more or fewer members than it holds.
    std::string out = Le32(CountMembers(layout, version));
    for (const Member& m : layout) {
        // A member too new for the version is dropped even when the caller gave it a value: origin
        // 2 is left out at 670 and written at 671.
        if (version < m.from) continue;
        // Raw bytes take precedence over a number and are appended unchecked, so the caller must
        // pass exactly width bytes or every later member shifts.
        if (auto r = raw.find(m.name); r != raw.end()) {
            out += r->second;
            continue;
        }
        const auto it = values.find(m.name);
        // Members the caller does not name are stored as 0, not as the class's default.
        const int64_t v = it == values.end() ? 0 : it->second;
        // Shifting the unsigned form gives two's complement, low byte first: -5 in four bytes
        // becomes FB FF FF FF, and 300 in two bytes becomes 2C 01.
        for (int b = 0; b < m.width; ++b) out += static_cast<char>((static_cast<uint64_t>(v) >> (8 * b)) & 0xFF);
    }
    out += Le32(0);
    return out;
}

std::string DoubleBytes(double d) {
    std::string s(8, '\0');
    // Copies the bit pattern, because the integer path in RecordBytes would store 1.0 as the
    // integer 1, which reads back as a tiny fraction.
    std::memcpy(s.data(), &d, 8);
    return s;
}

class MoveShotSettings : public testing::Test {
protected:
    void SetUp() override {
        WriteVersion = 693;
        // Forty entries make 39 the highest hitEffect that survives Normalize; the range test
        // below relies on this number.
        ProjectDatabase.Effect.resize(40);
    }
    ScopedGameFolder folder;
};

TEST_F(MoveShotSettings, NewSettingsSaveTheirDefaultsInFileOrder) {
    std::shared_ptr<cEdMove> move;
    EXPECT_EQ(CreateMove(move), 1);
    const std::map<std::string, int64_t> moveDefaults = {
        {"mirrorAngle", 1}, {"useX", 1}, {"useY", 1}, {"finish", 1}, {"mirrorX", 1}, {"reverse", 1}, {"speed", 10}};
    const std::string moveBody = RecordBytes(kMoveLayout, 693, moveDefaults, {{"reverseFactor", DoubleBytes(1.0)}});
    // Checks the table before it is used as the expectation: 4 bytes of member count, 52 of
    // members, 4 of string count. A wrong width then fails here and not as an unexplained byte
    // difference.
    ASSERT_EQ(moveBody.size(), 4u + 52u + 4u);
    EXPECT_EQ(SavedRecordFile(*move, folder), Le32(693) + moveBody);

    std::shared_ptr<cEdShot> shot;
    EXPECT_EQ(CreateShot(shot), 1);
    const std::string shotBody =
        RecordBytes(kShotLayout, 693, {{"mirrorAngle", 1}, {"mirrorXOffset", 1}, {"firersGroup", 1}, {"size", 1}});
    // All 60 shot members are present, since the highest gate is 671, and their widths add up to
    // 93.
    ASSERT_EQ(shotBody.size(), 4u + 93u + 4u);
    EXPECT_EQ(SavedRecordFile(*shot, folder), Le32(693) + shotBody);
}

TEST_F(MoveShotSettings, MembersLandAtTheirStoredPositions) {
    // Distinct values so that a swapped pair of members shows.
    cEdShot shot;
    // Neighbours with different widths expose a wrong order. Range 300, limit 1 and step 7 are
    // stored as 2C 01, 01, 07 00; reading the limit first would give limit 44 and range 257.
    ASSERT_TRUE(LoadRecordFile(shot, folder, 693,
                              RecordBytes(kShotLayout, 693,
                                          {{"range", 300}, {"rangeLimit", 1}, {"rangeStep", 7}, {"spareHero", 1},
                                           {"spareChara", 0}, {"summonPalette", 1}, {"summonNumber", 12},
                                           {"power", -5}, {"guidance", 8}, {"hitEffect", 3}, {"reservedD", 77}})));
    EXPECT_EQ(shot.range, 300);
    EXPECT_EQ(shot.rangeLimit, 1);
    EXPECT_EQ(shot.rangeStep, 7);
    EXPECT_EQ(shot.spareHero, 1);
    EXPECT_EQ(shot.spareCharacters, 0);
    EXPECT_EQ(shot.summonPalette, 1);
    EXPECT_EQ(shot.summonNumber, 12);
    EXPECT_EQ(shot.power, -5);
    EXPECT_EQ(shot.guidance, 8);
    EXPECT_EQ(shot.hitEffect, 3);
    EXPECT_EQ(shot.reservedD, 77);
    EXPECT_EQ(shot.size, 1);  // stored 0 reads as 1
}

TEST_F(MoveShotSettings, OldMovementSettingsGetZeroForMembersTheyLack) {
    cEdMove move;
    // Version 157 lies just below the lowest gate, so all four gated members are absent and the
    // members take 48 bytes. Radius is stored behind three of the gaps, so it reads as 3 only if
    // the loader skips the same members.
    const std::string body = RecordBytes(kMoveLayout, 157, {{"speed", 55}, {"radius", 3}, {"inertiaMax", 90}},
                                         {{"reverseFactor", DoubleBytes(0.5)}});
    ASSERT_EQ(CountMembers(kMoveLayout, 157), 28);
    ASSERT_TRUE(LoadRecordFile(move, folder, 157, body));
    EXPECT_EQ(move.mirrorAngle, 0);  // a new object has 1
    EXPECT_EQ(move.distanceUnit, 0);
    EXPECT_EQ(move.keepFacing, 0);
    EXPECT_EQ(move.keepAnimation, 0);
    EXPECT_EQ(move.speed, 55);
    EXPECT_EQ(move.radius, 3);
    EXPECT_EQ(move.inertiaMaxSpeed, 90);
    EXPECT_DOUBLE_EQ(move.reverseFactor, 0.5);
    // Saved again with the full current member list.
    const std::string saved = SavedRecordFile(move, folder);
    // The size follows WriteVersion and not the version that was loaded: the four absent one-byte
    // members are written again, giving 64 bytes with the version in front.
    EXPECT_EQ(saved.size(), 4u + 4u + 52u + 4u);
}

TEST_F(MoveShotSettings, ShotUpgradesByFileVersion) {
    // The fields after stored are the values expected once loading has finished, in the order in
    // which the rows below give them.
    struct Case {
        unsigned version;
        std::map<std::string, int64_t> stored;
        int scrollSync, spareChara, pierceBlockChara, accelerate, origin, mirrorAngle;
    };
    // Rows come in pairs around a gate. Up to 211 the guidance kind decides scrollSync, even over
    // a stored value: 6 with 0 stored gives 1, and 8 with 1 stored gives 0. From 212 the stored
    // value counts. Likewise pierceBlockCharacters copies pierceChara at 635 but is read from the
    // file at 636.
    const Case cases[] = {
        // Spare characters follows spare hero; homing kinds follow the scroll.
        {196, {{"spareHero", 1}, {"guidance", 6}, {"pierceChara", 1}}, 1, 1, 1, 0, 0, 1},
        {157, {{"spareHero", 0}, {"guidance", 4}}, 1, 0, 0, 0, 0, 0},
        {211, {{"guidance", 6}, {"scrollSync", 0}}, 1, 0, 0, 0, 0, 1},
        {211, {{"guidance", 8}, {"scrollSync", 1}}, 0, 0, 0, 0, 0, 1},
        {212, {{"guidance", 8}, {"scrollSync", 1}}, 1, 0, 0, 0, 0, 1},
        {635, {{"pierceChara", 1}, {"accelerate", 1}}, 0, 0, 1, 1, 0, 1},
        {636, {{"pierceChara", 1}, {"pierceBlockChara", 0}}, 0, 0, 0, 0, 0, 1},
        {670, {{"origin", 2}}, 0, 0, 0, 0, 0, 1},
        {671, {{"origin", 2}}, 0, 0, 0, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::map<std::string, int64_t> stored = c.stored;
        // Every row asks for mirrorAngle 1, yet RecordBytes leaves it out at 157, which is why
        // only that row expects 0.
        stored.emplace("mirrorAngle", 1);
        stored.emplace("size", 1);
        cEdShot shot;
        ASSERT_TRUE(LoadRecordFile(shot, folder, c.version, RecordBytes(kShotLayout, c.version, stored)));
        EXPECT_EQ(shot.scrollSync, c.scrollSync);
        EXPECT_EQ(shot.spareCharacters, c.spareChara);
        EXPECT_EQ(shot.pierceBlockCharacters, c.pierceBlockChara);
        EXPECT_EQ(shot.accelerate, c.accelerate);
        EXPECT_EQ(shot.origin, c.origin);
        EXPECT_EQ(shot.mirrorAngle, c.mirrorAngle);
    }
}

TEST_F(MoveShotSettings, NormalizeKeepsSizeAndHitEffectInRange) {
    // A size below 1 becomes 1. A hitEffect outside the list becomes 0 and is not clamped to the
    // nearest entry: 40 gives 0, not 39. The values 127 and 32767 are the largest that the two
    // casts below can hold.
    const struct {
        int size, hitEffect;
        int wantSize, wantHitEffect;
    } cases[] = {
        {0, 39, 1, 39}, {-3, 40, 1, 0}, {5, -1, 5, 0}, {127, 0, 127, 0}, {1, 32767, 1, 0},
    };
    for (const auto& c : cases) {
        cEdShot shot;
        shot.size = static_cast<int8_t>(c.size);
        shot.hitEffect = static_cast<int16_t>(c.hitEffect);
        shot.Normalize();
        EXPECT_EQ(shot.size, c.wantSize) << c.size;
        EXPECT_EQ(shot.hitEffect, c.wantHitEffect) << c.hitEffect;
    }
}

TEST_F(MoveShotSettings, FiringOffsetsMirrorOnlyWhenFacingRightWithTheFlag) {
    cEdShot shot;
    shot.xOffset = 8;
    shot.xOffsetStep = 4;
    shot.mirrorXOffset = 1;
    shot.yOffset = -3;
    shot.yOffsetStep = 2;
    shot.mirrorYOffset = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(shot.ShotOffsetX(i, 0), 8 + 4 * i);
        // The whole sum changes sign, not just the base: for i = 2 the offset 8 + 8 = 16 becomes
        // -16, whereas mirroring the base alone would give 0.
        EXPECT_DOUBLE_EQ(shot.ShotOffsetX(i, 1), -(8 + 4 * i));
        // With its flag at 0 the Y offset stays as it is although the second argument is 1; the X
        // flag has no influence on it.
        EXPECT_DOUBLE_EQ(shot.ShotOffsetY(i, 1), -3 + 2 * i);
    }
    shot.mirrorYOffset = 1;
    EXPECT_DOUBLE_EQ(shot.ShotOffsetY(2, 1), -1);
    EXPECT_DOUBLE_EQ(shot.ShotOffsetY(2, 0), 1);
}

TEST_F(MoveShotSettings, CopiesNeverShareTheSourceObject) {
    std::shared_ptr<cEdShot> source;
    CreateShot(source);
    source->speed = 40;
    source->reservedB = 9;  // members without behaviour travel too
    std::shared_ptr<cEdShot> copy;
    CopyShotSettings(copy, source);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), source.get());
    EXPECT_EQ(copy->reservedB, 9);
    copy->speed = 99;
    EXPECT_EQ(source->speed, 40);
    // The copy saves like the source.
    copy->speed = 40;
    // Comparing the files covers every saved member at once, including those this test does not
    // name. Speed was set back to 40 so that nothing should differ.
    EXPECT_EQ(SavedRecordFile(*copy, folder), SavedRecordFile(*source, folder));

    std::shared_ptr<cEdShot> none;
    // An empty source clears the destination, so the earlier copy must not linger.
    CopyShotSettings(copy, none);
    EXPECT_FALSE(copy);

    std::shared_ptr<cEdMove> move;
    CreateMove(move);
    move->reverseFactor = 2.5;
    std::shared_ptr<cEdMove> same = move;
    // Source and destination are the same pointer here, so the values must be read before the
    // destination is replaced. The variable move keeps the old object alive, which makes the
    // address comparison below meaningful.
    CopyMoveSettings(same, same);  // copying onto itself keeps the values
    ASSERT_TRUE(same);
    EXPECT_NE(same.get(), move.get());
    EXPECT_DOUBLE_EQ(same->reverseFactor, 2.5);
}

}  // namespace
