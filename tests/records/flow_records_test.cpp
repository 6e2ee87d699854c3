/*
 * Builds records byte by byte and checks how conditions, key conditions, flows and commands are
 * loaded, upgraded from older data versions, pulled back into range and saved again. The byte
 * builders take plain member values, so a test alters a few and hands the result to Load with a
 * file version; it then inspects the members or compares Saved output with the input bytes. Tests
 * of Normalize and ValidatePaletteLinks fill a CommandRecord directly instead. Expected range
 * results depend on the global tables and palettes the fixture sizes before each test.
 * WriteVersion, LaunchedByEditor and SystemData are further globals that steer saving and loading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/program_state.h"
#include "records/database.h"
#include "records/definitions.h"
#include "records/flow_records.h"
#include "records/system_data.h"
#include "records/record_io.h"
#include "support/test_support.h"

namespace {

// The count comes first, then four bytes per value, so two parameters take 4 + 8 = 12 bytes and an
// empty list is just a zero count.
std::string Params(const std::vector<int32_t>& p) {
    std::string out = Le32(static_cast<int32_t>(p.size()));
    for (int32_t v : p) out += Le32(v);
    return out;
}

// Stored form of one command. The defaults describe a command of kind 0 with no text, settings,
// flows or parameters, which other tests also use as the smallest valid filler inside a flow.
struct CommandBytes {
    int itemFlag = 0, kind = 0, useTime = 0, useTimeStep = 0, parallel = 0, sound = 0, onScreen = 1, anime = 0;
    std::string text;
    std::string move;  // bytes of a settings record, empty for none
    std::string shot;
    // Already includes its own count, so a test that replaces it must put a count in front of the
    // flows. That also lets a test announce a count that does not match what follows.
    std::string flows = Le32(0);
    std::vector<int32_t> params;

    std::string Bytes() const {
        // The leading 8 counts the numeric members, which take 12 bytes after it; the 1 further on
        // counts the strings. Member order and widths must match what the loader reads, or every
        // later value shifts.
        std::string out = Le32(8) + B(itemFlag) + B(kind) + Le16(static_cast<int16_t>(useTime)) +
                          Le16(static_cast<int16_t>(useTimeStep)) + B(parallel) + Le16(static_cast<int16_t>(sound)) +
                          B(onScreen) + Le16(static_cast<int16_t>(anime)) + Le32(1) + Str(text);
        // A presence count of 0 or 1 precedes each optional settings record. The record bytes are
        // inserted unchanged, so they must have been saved for the same version the command is
        // loaded as.
        out += move.empty() ? Le32(0) : Le32(1) + move;
        out += shot.empty() ? Le32(0) : Le32(1) + shot;
        return out + flows + Params(params);
    }
};

// A flow as stored from version 676 on (with the name string).
std::string FlowBytes(int flowId, int removal, int trigger, const std::string& commands, int commandCount,
                      bool withName = true, const std::string& name = "") {
    // Eight one-byte members: the third is the removal flag, the sixth the trigger and the seventh
    // the key allowance, fixed at 3 here.
    std::string out = Le32(8) + B(flowId) + B(0) + B(removal) + B(0) + B(0) + B(trigger) + B(3) + B(0);
    out += withName ? Le32(1) + Str(name) : Le32(0);
    // The command count is passed separately from the command bytes, so a caller can announce more
    // commands than it supplies.
    return out + Le32(0) + Le32(0) + Le32(commandCount) + commands;
}

// A condition record at the current layout.
struct ConditionBytes {
    int kind = 0, constant = 0, randomLow = 0, randomHigh = 0, subject = 0, item = 0, leftSide = 0,
        leftVariableKind = 0, variableNumber = 0, rightSide = 0, rightSubject = 0, rightItem = 0,
        rightVariableKind = 0, rightVariableNumber = 0, comparison = 0, percent = 0, axis = 0;
    std::string Bytes() const {
        // Seventeen members in 28 bytes: three are 32-bit, two are 16-bit and twelve are single
        // bytes, so 12 + 4 + 12. With the leading count and the closing zero count the record is
        // 36 bytes long.
        return Le32(17) + B(kind) + Le32(constant) + Le32(randomLow) + Le32(randomHigh) + B(subject) + B(item) +
               B(leftSide) + B(leftVariableKind) + Le16(static_cast<int16_t>(variableNumber)) + B(rightSide) +
               B(rightSubject) + B(rightItem) + B(rightVariableKind) + Le16(static_cast<int16_t>(rightVariableNumber)) +
               B(comparison) + B(percent) + B(axis) + Le32(0);
    }
};

// Fixture that gives the global tables small known sizes, so that a test can pick a number just
// inside or just outside a range.
class FlowRecords : public PaletteRecordTest {
protected:
    void SetUp() override {
        // Four entries for the common palette and three for the stage palette. The different sizes
        // let number 3 be valid in one and out of range in the other, which shows which palette a
        // link was checked against.
        LinkPalettes(4, 3);
        globals.Set(StripCR, 1);
        // Three animation sets against five entries in most other tables: number 3 is already too
        // high for a set but still valid for an animation.
        ProjectDatabase.AnimeSet.resize(3);
        ProjectDatabase.Anime.resize(5);
        ProjectDatabase.Effect.resize(5);
        ProjectDatabase.CharaEffect.resize(5);
        ProjectDatabase.ScrEffect.resize(5);
        ProjectDatabase.Picture.resize(5);
        ProjectDatabase.Sound.resize(5);
        ProjectDatabase.Bgm.resize(5);
        ProjectDatabase.SwordType.resize(2);
    }

    // A settings record as a file of `version` stores it.
    template <class Record>
    std::string SettingsBytes(Record& record, DataVersion version) {
        // Saving takes its layout from this global. It has to return to the current version
        // afterwards, or later Saved calls in the same test would write the old layout.
        WriteVersion = version;
        const std::string bytes = Saved(record);
        WriteVersion = kCurrentDataVersion;
        return bytes;
    }

};

TEST_F(FlowRecords, ConditionCurrentLayoutReadsAndWritesEveryMember) {
    ConditionBytes c;
    // Each member gets a value that can reveal a wrong width or sign: -70000 does not fit in 16
    // bits, 300 does not fit in a byte, and -2 must come back negative from its 16-bit slot.
    c.kind = 4, c.constant = -70000, c.randomLow = 3, c.randomHigh = 9, c.subject = 1, c.item = 11, c.leftSide = 1,
    c.leftVariableKind = 1, c.variableNumber = 300, c.rightSide = 3, c.rightSubject = 2, c.rightItem = 4,
    c.rightVariableKind = 1, c.rightVariableNumber = -2, c.comparison = 6, c.percent = 1, c.axis = 5;
    ASSERT_EQ(c.Bytes().size(), 4u + 28u + 4u);
    ConditionRecord r;
    ASSERT_TRUE(Load(r, 693, c.Bytes()));
    EXPECT_EQ(r.kind, 4);
    EXPECT_EQ(r.constant, -70000);
    EXPECT_EQ(r.randomLow, 3);
    EXPECT_EQ(r.randomHigh, 9);
    EXPECT_EQ(r.subject, 1);
    EXPECT_EQ(r.item, 11);
    EXPECT_EQ(r.leftSide, 1);
    EXPECT_EQ(r.leftVariableKind, 1);
    EXPECT_EQ(r.variableNumber, 300);
    EXPECT_EQ(r.rightSide, 3);
    EXPECT_EQ(r.rightSubject, 2);
    EXPECT_EQ(r.rightItem, 4);
    EXPECT_EQ(r.rightVariableKind, 1);
    EXPECT_EQ(r.rightVariableNumber, -2);
    EXPECT_EQ(r.comparison, 6);
    EXPECT_EQ(r.percent, 1);
    EXPECT_EQ(r.axis, 5);
    EXPECT_EQ(Saved(r), c.Bytes());
}

TEST_F(FlowRecords, ConditionsOfOldFilesUseTheirShorterLayouts) {
    // Version 109: two int16 values stand where the version-110 members are.
    ConditionRecord old109;
    // Seven members only. The values 7 and 8 are read past, not loaded into subject, item or
    // variable number, which is why those are expected to be 0.
    ASSERT_TRUE(Load(old109, 109, Le32(7) + B(5) + Le32(42) + Le16(7) + Le16(8) + B(2) + B(1) + B(3) + Le32(0)));
    EXPECT_EQ(old109.kind, 7);  // kinds from 5 moved up by two
    EXPECT_EQ(old109.constant, 42);
    EXPECT_EQ(old109.subject, 0);
    EXPECT_EQ(old109.item, 0);
    EXPECT_EQ(old109.variableNumber, 0);
    EXPECT_EQ(old109.comparison, 2);
    EXPECT_EQ(old109.percent, 1);
    EXPECT_EQ(old109.axis, 3);
    // Version 42 has no percent byte.
    ConditionRecord old42;
    // Six members: after the comparison byte 4 comes the axis byte 6 directly. If the loader still
    // expected a percent byte, it would take 6 as percent and lose its place.
    ASSERT_TRUE(Load(old42, 42, Le32(6) + B(1) + Le32(5) + Le16(0) + Le16(0) + B(4) + B(6) + Le32(0)));
    EXPECT_EQ(old42.comparison, 4);
    EXPECT_EQ(old42.percent, 0);
    EXPECT_EQ(old42.axis, 6);
    // Saved at the current layout.
    EXPECT_EQ(Saved(old42).size(), 4u + 28u + 4u);
}

// Each upgrade step is tested with the last version it applies to and, for several steps, with the
// next version, where the stored value must stay as it is.
TEST_F(FlowRecords, ConditionUpgradesByFileVersion) {
    struct Case {
        DataVersion version;
        ConditionBytes in;
        int kind, item, rightItem, comparison, subject;
    };
    auto make = [](int kind, int subject, int item, int leftSide, int rightSide, int rightSubject, int rightItem,
                   int comparison) {
        ConditionBytes c;
        c.kind = kind, c.subject = subject, c.item = item, c.leftSide = leftSide, c.rightSide = rightSide,
        c.rightSubject = rightSubject, c.rightItem = rightItem, c.comparison = comparison;
        return c;
    };
    // Status numbers show how steps add up. At version 167 item 10 becomes 11 and then 12, while
    // at 202 only the later step runs, turning 5 into 6 and leaving 4 alone. The right item moves
    // by the same rule when rightSide is 2. A subject of 2 blocks the shift on its own side.
    const Case cases[] = {
        {160, make(6, 0, 2, 0, 0, 0, 0, 0), 6, 2, 0, 1, 0},     // pose "on a block" inverted
        {161, make(6, 0, 2, 0, 0, 0, 0, 0), 6, 2, 0, 0, 0},
        {167, make(4, 0, 10, 0, 2, 1, 10, 0), 4, 12, 12, 0, 0},  // both status steps apply
        {167, make(4, 2, 10, 0, 2, 2, 10, 0), 4, 10, 10, 0, 2},  // system items stay
        {202, make(4, 0, 5, 0, 2, 0, 4, 0), 4, 6, 4, 0, 0},
        {202, make(4, 0, 9, 1, 0, 0, 9, 0), 4, 9, 9, 0, 0},      // a variable on the left
        {203, make(4, 0, 5, 0, 2, 0, 5, 0), 4, 5, 5, 0, 0},
        {209, make(5, 0, 6, 0, 0, 0, 0, 0), 5, 7, 0, 0, 0},
        {209, make(5, 2, 6, 0, 0, 0, 0, 0), 5, 6, 0, 0, 2},
        {656, make(7, 1, 0, 0, 0, 0, 0, 0), 7, 0, 0, 0, 0},
        {657, make(7, 1, 0, 0, 0, 0, 0, 0), 7, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " kind " << c.in.kind);
        ConditionRecord r;
        ASSERT_TRUE(Load(r, c.version, c.in.Bytes()));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.item, c.item);
        EXPECT_EQ(r.rightItem, c.rightItem);
        EXPECT_EQ(r.comparison, c.comparison);
        EXPECT_EQ(r.subject, c.subject);
    }
}

TEST_F(FlowRecords, KeyConditionKeepsItsStoredKeyCount) {
    // Five members, a zero count, then a list of three key states with its own count. Three is
    // fewer than the 19 a new record has, so the test shows that loading neither pads the list nor
    // saves it at the default length.
    const std::string bytes = Le32(5) + B(1) + Le16(2) + Le16(30) + B(1) + B(2) + Le32(0) + Le32(3) + B(1) + B(0) + B(2);
    KeyConditionRecord k;
    ASSERT_TRUE(Load(k, 693, bytes));
    EXPECT_EQ(k.facingRelative, 1);
    EXPECT_EQ(k.minimumHold, 2);
    EXPECT_EQ(k.maximumHold, 30);
    EXPECT_EQ(k.anyHold, 1);
    EXPECT_EQ(k.rule, 2);
    EXPECT_EQ(k.keyStates, (std::vector<int8_t>{1, 0, 2}));
    EXPECT_EQ(Saved(k), bytes);
    // A new key condition tests all 19 keys.
    EXPECT_EQ(KeyConditionRecord().keyStates.size(), 19u);
}

TEST_F(FlowRecords, FlowNamesAreDroppedAndTriggersUpgraded) {
    FlowRecord f;
    ASSERT_TRUE(Load(f, 693, FlowBytes(3, 0, 2, "", 0, true, "walk")));
    EXPECT_EQ(f.name, "");
    EXPECT_EQ(f.flowId, 3);
    EXPECT_EQ(f.keyAllowance, 3);
    // The name is emptied but its slot is still written: the string count stays 1 and is followed
    // by an empty string, so the layout does not change.
    EXPECT_EQ(Saved(f), FlowBytes(3, 0, 2, "", 0, true, ""));

    // Trigger numbers move in steps: at 131, 11 becomes 12 and then 14, while 10 misses the first
    // step and becomes 12. At 163 the last step still turns 5 into 7 but leaves 4. Up to 162 the
    // switch letter is cleared unless the trigger is 0.
    const struct {
        DataVersion version;
        int trigger, wantTrigger, wantSwitch;
    } cases[] = {
        {131, 11, 14, 0},  // +1, then +2
        {131, 10, 12, 0},
        {162, 4, 4, 0},
        {163, 4, 4, 5},
        {163, 5, 7, 5},
        {164, 5, 5, 5},
        {162, 0, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " trigger " << c.trigger);
        // The 5 in the second byte is the switch letter. The string count is 0 because these
        // versions store no flow name.
        std::string bytes = Le32(8) + B(0) + B(5) + B(0) + B(0) + B(0) + B(c.trigger) + B(3) + B(0) + Le32(0) +
                            Le32(0) + Le32(0) + Le32(0);
        FlowRecord old;
        ASSERT_TRUE(Load(old, c.version, bytes));
        EXPECT_EQ(old.trigger, c.wantTrigger);
        EXPECT_EQ(old.switchLetter, c.wantSwitch);
    }
}

TEST_F(FlowRecords, CommandParametersFitTheKind) {
    // Kind numbers mean different things with and without the item flag, so both together select
    // the parameter count. Kind 19 wants 17 values: 3 stored ones are padded with zeros and 20 are
    // cut. Kind 11 wants none, so its 4 are dropped.
    const struct {
        int itemFlag, kind;
        size_t stored, want;
    } cases[] = {
        {0, 19, 3, 17}, {0, 19, 20, 17}, {1, 4, 3, 17}, {0, 11, 4, 0}, {1, 1, 0, 2}, {0, 22, 0, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.itemFlag << "/" << c.kind << " stored " << c.stored);
        CommandBytes cb;
        cb.itemFlag = c.itemFlag;
        cb.kind = c.kind;
        // Values start at 7 so that a kept value can never be mistaken for a padding zero.
        for (size_t i = 0; i < c.stored; ++i) cb.params.push_back(static_cast<int32_t>(i) + 7);
        CommandRecord r;
        ASSERT_TRUE(Load(r, 693, cb.Bytes()));
        ASSERT_EQ(r.params.size(), c.want);
        for (size_t i = 0; i < c.want; ++i) EXPECT_EQ(r.params[i], i < c.stored ? static_cast<int32_t>(i) + 7 : 0) << i;
    }
}

TEST_F(FlowRecords, CommandLayoutWithSettingsAndFlows) {
    std::shared_ptr<cEdMove> move;
    CreateMove(move);
    move->speed = 33;
    // The settings bytes come from the record's own save code, so this test does not depend on the
    // inner layout of a move.
    const std::string moveBytes = SettingsBytes(*move, kCurrentDataVersion);

    CommandBytes cb;
    cb.kind = 2;  // straight move
    cb.useTime = 12, cb.useTimeStep = -1, cb.parallel = 1, cb.sound = 4, cb.onScreen = 0, cb.anime = 3;
    cb.text = "abc";
    cb.move = moveBytes;
    // One flow holding one default command, which makes the loader go from command to flow to
    // command and back. The parameter list is read after the nested flows, so a wrong nested
    // length would also damage it.
    cb.flows = Le32(1) + FlowBytes(1, 0, 0, CommandBytes{}.Bytes(), 1);
    CommandRecord r;
    ASSERT_TRUE(Load(r, 693, cb.Bytes()));
    EXPECT_EQ(r.useTime, 12);
    EXPECT_EQ(r.useTimeStep, -1);
    EXPECT_EQ(r.parallel, 1);
    EXPECT_EQ(r.sound, 4);
    EXPECT_EQ(r.onScreenOnly, 0);
    EXPECT_EQ(r.anime, 3);
    EXPECT_EQ(r.text, "abc");
    ASSERT_TRUE(r.move);
    EXPECT_EQ(r.move->speed, 33);
    EXPECT_FALSE(r.shot);
    ASSERT_EQ(r.flows.size(), 1u);
    EXPECT_EQ(r.flows[0].commands.size(), 1u);
    EXPECT_EQ(Saved(r), cb.Bytes());
}

TEST_F(FlowRecords, CommandParameterUpgradesByFileVersion) {
    struct Case {
        DataVersion version;
        int itemFlag, kind;
        std::vector<int32_t> stored, want;
    };
    // Kind 22 follows the same two status steps as conditions: the 10 in parameter 4 becomes 12
    // and the 5 in parameter 13 becomes 6. The 2 in parameter 6 must stay as it is.
    std::vector<int32_t> status(18, 0);
    status[4] = 10, status[6] = 2, status[13] = 5;
    std::vector<int32_t> statusWant = status;
    statusWant[4] = 12, statusWant[13] = 6;
    // An all-zero message list at version 544 gains a 1 in parameters 10, 14 and 16. Later
    // versions need fewer of these: at 555 only parameter 16 is set, and at 556 the list is left
    // alone.
    std::vector<int32_t> message(17, 0);
    std::vector<int32_t> messageWant(17, 0);
    messageWant[10] = 1, messageWant[14] = 1, messageWant[16] = 1;
    std::vector<int32_t> message7 = message;
    message7[0] = 7;
    std::vector<int32_t> message7Want = messageWant;
    message7Want[0] = 7;
    std::vector<int32_t> message2 = message;
    message2[0] = 2;
    std::vector<int32_t> message2Want = messageWant;
    // With 2 in parameter 0, parameter 10 stays 0 while 14 and 16 are still set.
    message2Want[0] = 2, message2Want[10] = 0;
    // Some steps insert a value and move the rest up. At 188 kind 21 gets a 0 at index 2. At 193
    // item kind 16 gets a 1 at index 6, keeps 7 to 10 after it and ends in three zeros, so the
    // stored 11 to 13 are lost. Index arithmetic in such steps must allow for lists shorter than
    // the kind wants.
    const Case cases[] = {
        {144, 0, 17, {1, 2}, {1, 2, 0, 0, 0, 0, 0, 0, 0}},
        {144, 1, 2, {1, 2}, {1, 2, 0, 0, 0, 0, 0, 0, 0}},  // item stage clear
        {165, 0, 35, {3}, {3, 1}},
        {166, 0, 35, {3}, {3, 0}},
        {167, 0, 22, status, statusWant},
        {167, 0, 22, {0, 0}, std::vector<int32_t>(18, 0)},  // a short list is grown, not read past
        {188, 0, 21, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 0, 3, 4, 5, 6, 7, 8, 9}},
        {193, 1, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {1, 2, 3, 4, 5, 6, 1, 7, 8, 9, 10, 0, 0, 0}},
        {194, 0, 29, {2, 5}, {2, 0, 5}},
        {194, 1, 15, {2, 5}, {2, 0, 5}},
        {202, 0, 16, {1, 2, 3, 4, 5}, {1, 2, 3}},
        {209, 0, 23, {0, 6, 9}, {0, 7, 9}},
        {209, 0, 23, {2, 6, 9}, {2, 6, 9}},
        {209, 0, 23, {}, {0, 0, 0}},
        {218, 0, 25, {3, 118, 1}, {3, 119, 1}},
        {218, 0, 25, {3, 119, 1}, {3, 119, 1}},
        {218, 1, 10, {3, 50, 1}, {3, 51, 1}},
        {219, 0, 25, {3, 50, 1}, {3, 50, 1}},
        {544, 0, 19, message, messageWant},
        {544, 0, 19, message7, message7Want},
        {545, 0, 19, message2, message2Want},
        {546, 0, 19, message2, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
        {555, 1, 4, message, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {556, 0, 19, message, message},
        {546, 0, 31, std::vector<int32_t>(14, 4), {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " flag " << c.itemFlag << " kind " << c.kind);
        CommandBytes cb;
        cb.itemFlag = c.itemFlag;
        cb.kind = c.kind;
        cb.params = c.stored;
        CommandRecord r;
        ASSERT_TRUE(Load(r, c.version, cb.Bytes()));
        EXPECT_EQ(r.params, c.want);
    }
}

TEST_F(FlowRecords, OldShotCommandsShiftTheirPicture) {
    const struct {
        DataVersion version;
        int stored, want;
    } cases[] = {{219, 118, 119}, {219, 119, 119}, {219, 0, 1}, {220, 118, 118}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " graphic " << c.stored);
        std::shared_ptr<cEdShot> shot;
        CreateShot(shot);
        shot->graphic = static_cast<int16_t>(c.stored);
        CommandBytes cb;
        cb.kind = 11;
        // The shot is saved in the layout of the version the whole command is then loaded as; a
        // mismatch would misplace everything after it.
        cb.shot = SettingsBytes(*shot, c.version);
        CommandRecord r;
        ASSERT_TRUE(Load(r, c.version, cb.Bytes()));
        ASSERT_TRUE(r.shot);
        EXPECT_EQ(r.shot->graphic, c.want);
    }
}

// A first parameter outside its table becomes 1, as with 5 or -1 against five animations, while 4
// is kept. Kind 26 and item kind 11 become 0 instead, and kind 33 keeps even 99.
TEST_F(FlowRecords, NormalizePullsTableNumbersBackIntoRange) {
    struct Case {
        int itemFlag, kind, p0, want;
    };
    const Case cases[] = {
        {0, 27, 5, 1},  {0, 27, 4, 4},  {0, 27, -1, 1}, {0, 26, 3, 0}, {0, 26, 2, 2}, {0, 28, 9, 1},
        {0, 29, 5, 1},  {0, 30, 77, 1}, {0, 31, 5, 1},  {0, 34, 6, 1}, {0, 35, 5, 1}, {1, 12, 5, 1},
        {1, 11, 3, 0},  {1, 20, 9, 1},  {0, 33, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.itemFlag << "/" << c.kind << " p0 " << c.p0);
        CommandRecord r;
        r.itemFlag = static_cast<int8_t>(c.itemFlag);
        r.kind = static_cast<int8_t>(c.kind);
        r.params = {c.p0};
        r.Normalize();
        ASSERT_FALSE(r.params.empty());
        EXPECT_EQ(r.params[0], c.want);
    }
    // Repairs fall back to 0 when the table has no entry 1.
    ProjectDatabase.Anime.resize(1);
    CommandRecord r;
    r.kind = 27;
    r.params = {3};
    r.anime = 1;
    r.sound = -2;
    r.Normalize();
    EXPECT_EQ(r.params[0], 0);
    EXPECT_EQ(r.anime, 0);
    EXPECT_EQ(r.sound, 0);
}

TEST_F(FlowRecords, SwordTimeIsTheSumOfItsPartsUpTo9999) {
    // Ten parts of 1500 add up to 15000 and are capped at 9999. Type 0 gives 5 - 2 = 3, so a
    // negative duration is subtracted, not skipped.
    ProjectDatabase.SwordType[1].parts.assign(10, SwordPartRecord());
    for (SwordPartRecord& p : ProjectDatabase.SwordType[1].parts) p.duration = 1500;
    ProjectDatabase.SwordType[0].parts.assign(2, SwordPartRecord());
    ProjectDatabase.SwordType[0].parts[0].duration = 5;
    ProjectDatabase.SwordType[0].parts[1].duration = -2;
    const struct {
        int swordType, wantType, wantTime;
    } cases[] = {{1, 1, 9999}, {0, 0, 3}, {2, 0, 3}, {-1, 0, 3}};
    for (const auto& c : cases) {
        CommandRecord r;
        r.kind = 12;
        CreateShot(r.shot);
        // For kind 12 the guidance member holds the sword type. Types 2 and -1 lie outside the
        // two-entry table and become 0, and the use time is then summed from type 0.
        r.shot->guidance = static_cast<int8_t>(c.swordType);
        r.Normalize();
        EXPECT_EQ(r.shot->guidance, c.wantType) << c.swordType;
        EXPECT_EQ(r.useTime, c.wantTime) << c.swordType;
    }
}

TEST_F(FlowRecords, KindsOutsideTheTablesAreReportedAndTreatedAsKindZero) {
  ExpectReportLine("は範囲外です。種類 0 として扱います");
    ReportLogCapture log;
    const struct {
        // The item flag decides the limit: 22 is valid for a plain command, as other tests show,
        // but too high for an item command.
        int itemFlag, kind;
    } cases[] = {{0, 37}, {0, -5}, {1, 22}, {1, 100}};
    for (const auto& c : cases) {
        CommandBytes cb;
        cb.itemFlag = c.itemFlag;
        cb.kind = c.kind;
        cb.params = {1, 2, 3};
        CommandRecord r;
        ASSERT_TRUE(Load(r, 693, cb.Bytes()));
        EXPECT_EQ(r.kind, 0);
        // Kind 0 takes no parameters, so the three stored values go away along with the bad kind.
        EXPECT_TRUE(r.params.empty());
    }
    // One report for each of the four loads.
    EXPECT_EQ(log.Lines().size(), 4u);
}

// Code that handles these kinds can follow the settings pointer without a null check after
// loading, because a record missing from the file is replaced by a default one. Kind 19 uses
// neither and keeps both pointers empty.
TEST_F(FlowRecords, CommandsThatReadSettingsGetDefaultsWhenStoredWithout) {
    const struct {
        int kind;
        bool move, shot;
    } cases[] = {{2, true, false}, {5, true, false}, {20, true, false}, {11, false, true},
                 {12, false, true}, {14, false, true}, {19, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CommandBytes cb;
        cb.kind = c.kind;
        CommandRecord r;
        ASSERT_TRUE(Load(r, 693, cb.Bytes()));
        EXPECT_EQ(static_cast<bool>(r.move), c.move);
        EXPECT_EQ(static_cast<bool>(r.shot), c.shot);
    }
    // The old charge-move upgrade then has settings to work on.
    CommandBytes charge;
    charge.kind = 5;
    CommandRecord r;
    // Defaults must be created before the upgrade of version 513 runs, since that step writes
    // mirrorAngle into the move.
    ASSERT_TRUE(Load(r, 513, charge.Bytes()));
    ASSERT_TRUE(r.move);
    EXPECT_EQ(r.move->mirrorAngle, 1);
}

TEST_F(FlowRecords, ReadingReplacesOrReleasesHeldSettings) {
    CommandRecord r;
    CreateMove(r.move);
    CreateShot(r.shot);
    r.move->speed = 77;
    CommandBytes none;
    // Kind 19 is chosen because it gets no default settings; with kind 2 a fresh move would appear
    // and hide whether the old one was released.
    none.kind = 19;
    ASSERT_TRUE(Load(r, 693, none.Bytes()));
    EXPECT_FALSE(r.move);
    EXPECT_FALSE(r.shot);
}

// Flow 2 carries the removal flag. It is dropped on load only when both globals are 0; either one
// alone keeps it, and the order of the remaining flows is unchanged.
TEST_F(FlowRecords, FlaggedFlowsOfACommandAreErasedUnlessKept) {
    const std::string flows = Le32(3) + FlowBytes(1, 0, 0, CommandBytes{}.Bytes(), 1) +
                              FlowBytes(2, 1, 0, CommandBytes{}.Bytes(), 1) + FlowBytes(3, 0, 0, CommandBytes{}.Bytes(), 1);
    CommandBytes cb;
    cb.kind = 14;
    cb.flows = flows;
    const struct {
        int editor, keep;
        std::vector<int> ids;
    } cases[] = {{0, 0, {1, 3}}, {1, 0, {1, 2, 3}}, {0, 1, {1, 2, 3}}};
    for (const auto& c : cases) {
        LaunchedByEditor = c.editor;
        SystemData.keepRemovedFlows = c.keep;
        CommandRecord r;
        ASSERT_TRUE(Load(r, 693, cb.Bytes()));
        std::vector<int> ids;
        for (const FlowRecord& f : r.flows) ids.push_back(f.flowId);
        EXPECT_EQ(ids, c.ids) << c.editor << c.keep;
    }
}

// Covers assignment, copy construction and AssignCommandList. If a copy shared its shot with the
// source, setting the speed to 20 or 30 in one would change the 10 expected in the others.
TEST_F(FlowRecords, CopiesOfACommandHaveTheirOwnSettings) {
    CommandRecord source;
    source.kind = 11;
    CreateShot(source.shot);
    source.shot->speed = 10;
    source.flows.resize(1);
    source.flows[0].commands.resize(1);
    source.flows[0].commands[0].kind = 2;
    CreateMove(source.flows[0].commands[0].move);

    CommandRecord a, b;
    a = source;
    b = source;
    CommandRecord c(source);
    a.shot->speed = 20;
    b.shot->speed = 30;
    EXPECT_EQ(source.shot->speed, 10);
    EXPECT_EQ(c.shot->speed, 10);
    EXPECT_NE(a.shot.get(), b.shot.get());
    EXPECT_NE(c.shot.get(), source.shot.get());
    // Nested flows are deep too.
    EXPECT_NE(a.flows[0].commands[0].move.get(), source.flows[0].commands[0].move.get());
    std::vector<CommandRecord> list{source};
    std::vector<CommandRecord> copy;
    AssignCommandList(copy, list);
    EXPECT_NE(copy[0].shot.get(), list[0].shot.get());
}

TEST_F(FlowRecords, PaletteLinksOfCommandsAreCheckedAgainstBothPalettes) {
    struct Case {
        int itemFlag, kind, palette, number;
        int wantPalette, wantNumber;
    };
    // Summon and get-item links use palette 0 for common and 1 for stage, and a bad number becomes
    // 1. Item links of a shot count one higher, with 1 for common and 2 for stage, so 1 with
    // number 3 is valid. A bad item link is cleared to 0 and 0 instead of being pointed at entry
    // 1.
    const Case cases[] = {
        {0, 14, 1, 3, 1, 1},    // past the three stage characters
        {0, 14, 1, 2, 1, 2},
        {0, 14, 0, 3, 0, 3},    // the common palette has four
        {0, 13, 0, 4, 0, 1},
        {0, 15, 1, -1, 1, 1},
        {0, 24, 1, 3, 1, 1},    // get item: parameters 0 and 1
        {1, 9, 0, 9, 0, 1},
        {0, 24, 5, 9, 5, 9},    // no such palette: left alone
        {0, 11, 2, 3, 0, 0},    // shot item on hit, stage palette
        {0, 12, 1, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.itemFlag << "/" << c.kind << " palette " << c.palette);
        CommandRecord r;
        r.itemFlag = static_cast<int8_t>(c.itemFlag);
        r.kind = static_cast<int8_t>(c.kind);
        // Normalize comes first because it creates the default shot that the branches below write
        // to. The links are set after it, so that ValidatePaletteLinks alone is responsible for
        // the result.
        r.Normalize();
        if (c.kind == 24 || c.kind == 9) {
            r.params = {c.palette, c.number};
            r.ValidatePaletteLinks();
            EXPECT_EQ(r.params[0], c.wantPalette);
            EXPECT_EQ(r.params[1], c.wantNumber);
        } else if (c.kind == 11 || c.kind == 12) {
            r.shot->itemPalette = static_cast<int8_t>(c.palette);
            r.shot->itemNumber = static_cast<int16_t>(c.number);
            r.ValidatePaletteLinks();
            EXPECT_EQ(r.shot->itemPalette, c.wantPalette);
            EXPECT_EQ(r.shot->itemNumber, c.wantNumber);
        } else {
            r.shot->summonPalette = static_cast<int8_t>(c.palette);
            r.shot->summonNumber = static_cast<int16_t>(c.number);
            r.ValidatePaletteLinks();
            EXPECT_EQ(r.shot->summonNumber, c.wantNumber);
        }
    }
    // A palette with only its reserved entry cannot offer entry 1.
    stageCharacters.resize(1);
    CommandRecord r;
    r.kind = 14;
    r.Normalize();
    r.shot->summonPalette = 1;
    r.shot->summonNumber = 5;
    r.ValidatePaletteLinks();
    EXPECT_EQ(r.shot->summonNumber, 0);
}

TEST_F(FlowRecords, DamagedCountsFailTheReadWithoutHugeAllocations) {
    const struct {
        const char* what;
        std::string bytes;
    } commands[] = {
        {"parameter count past the file", CommandBytes{}.Bytes().substr(0, 36) + Le32(1000000000)},
        {"negative flow count", [] {
             CommandBytes c;
             c.flows = Le32(-1);
             return c.Bytes();
         }()},
        {"flow count past the file", [] {
             CommandBytes c;
             c.flows = Le32(0x7FFFFFFF);
             return c.Bytes();
         }()},
        {"truncated", CommandBytes{}.Bytes().substr(0, 15)},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        CommandRecord r;
        EXPECT_FALSE(Load(r, 693, c.bytes));
    }
    FlowRecord f;
    EXPECT_FALSE(Load(f, 693, FlowBytes(1, 0, 0, "", 5)));  // five commands announced, none stored
}

}  // namespace
