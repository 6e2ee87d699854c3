/*
 * Pins the constant tables of labels, commands, parameters and effects to known sizes and sample
 * rows. Most label lists end in an empty string instead of carrying a length, so kLists pairs each
 * with its real array size and its expected label count, and one loop checks them all. The lists
 * and tables that break this pattern have tests of their own. The command tests also compare the
 * lookup functions with the tables they stand for, inside and outside the valid kinds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/tables/command_tables.h"
#include "records/tables/definition_labels.h"
#include "records/tables/effect_tables.h"
#include "records/tables/stage_labels.h"
#include "records/tables/system_labels.h"

namespace {

// One row of kLists. The count is kept twice, once from the array's size and once as a literal, so
// that a row lost or added in a table makes the two disagree.
struct ListCase {
    const char* name;
    LabelList list;
    int declaredSize;  // entries including the closing empty ones
    int labels;        // labels before the closing entry
};

// sizeof has to be taken here, where arr is still the array itself, because the list member is
// later walked only up to its empty entry. #arr supplies the name that SCOPED_TRACE prints on a
// failure.
#define LIST(arr, n) ListCase{#arr, arr, static_cast<int>(sizeof(arr) / sizeof(arr[0])), n}

// Label counts as the editor vocabulary has them; a lost or doubled row in
// a transcription shows up as a wrong count or an empty entry too early.
const ListCase kLists[] = {
    LIST(FlowIdLabels, 27), LIST(SwitchLetterLabels, 27), LIST(FlowTriggerLabels, 20),
    LIST(FlowOperationLabels, 6), LIST(FlowOperationTargetLabels, 3),
    LIST(SubjectSelfTargetLabels, 2), LIST(SubjectSelfTargetSystemLabels, 3),
    LIST(SubjectHeroTargetLabels, 2), LIST(SubjectHeroTargetSystemLabels, 3),
    LIST(StatusLeftSideLabels, 2), LIST(StatusRightSideLabels, 4), LIST(VariableKindLabels, 2),
    LIST(CalculationKindLabels, 3), LIST(SingleOnLabels, 1), LIST(PoseItemLabels, 4),
    LIST(KeyConditionRuleLabels, 3), LIST(KeyStateLabels, 3), LIST(StageClearDestinationLabels, 3),
    LIST(StageClearFacingLabels, 3), LIST(MessagePositionLabels, 9), LIST(MessageDurationLabels, 3),
    LIST(TargetKindLabels, 4), LIST(SearchRangeLabels, 3), LIST(CommandPaletteLabels, 2),
    LIST(CommandPaletteCommonOnlyLabels, 1), LIST(PicturePositionLabels, 5),
    LIST(PictureDurationLabels, 3), LIST(AnimeRunModeLabels, 3), LIST(ShowHideLabels, 3),
    LIST(ChangeFlowsModeLabels, 3), LIST(FlowToChangeLabels, 27),
    LIST(StraightMoveGivenLabels, 2), LIST(WarpGivenLabels, 3), LIST(DirectionCodeLabels, 13),
    LIST(StraightCoordinateKindLabels, 4), LIST(WarpCoordinateKindLabels, 3),
    LIST(CircleTurnLabels, 4), LIST(FacingChangeLabels, 6), LIST(ExtentModeLabels, 3),
    LIST(CircleExtentModeLabels, 2), LIST(JumpHeightControlLabels, 3), LIST(DistanceUnitLabels, 2),
    LIST(ShotPatternLabels, 6), LIST(ShotOriginLabels, 3), LIST(ShotGuidanceLabels, 10),
    LIST(BlockModeLabels, 3), LIST(SummonPaletteLabels, 2), LIST(SummonPaletteCommonOnlyLabels, 1),
    LIST(SummonGroupLabels, 3),
    // definition labels
    LIST(SwitchALabels, 2), LIST(PaletteChoiceLabels, 2), LIST(PaletteLinkLabels, 3),
    LIST(PaletteLinkCommonLabels, 2), LIST(PaletteLinkStageOnlyLabels, 2), LIST(NoLinkLabels, 1),
    LIST(GraphicKindALabels, 5), LIST(GraphicKindBLabels, 5), LIST(SwitchBLabels, 2),
    LIST(DisplayLabels, 3), LIST(BlockHitLabels, 3), LIST(LayerLabels, 9), LIST(FootActionLabels, 6),
    LIST(ItemLinkLabels, 3), LIST(ItemLinkCommonOnlyLabels, 2), LIST(ConditionModeLabels, 2),
    LIST(DistanceSubjectLabels, 2), LIST(DistanceAxisLabels, 7), LIST(DistanceInsideLabels, 2),
    LIST(OperatedByLabels, 2), LIST(OneLabels, 1), LIST(FlyingLabels, 4), LIST(InvincibleLabels, 3),
    LIST(SwitchCLabels, 2), LIST(SightShapeLabels, 5), LIST(HitBoxSourceLabels, 4),
    LIST(ActiveRangeLabels, 4), LIST(AppearanceRuleLabels, 3), LIST(ItemTakeLabels, 3),
    // stage and world map
    LIST(ScrollModeLabels, 2), LIST(MapExtendHorizontalLabels, 2), LIST(MapExtendVerticalLabels, 2),
    LIST(HitCheckLevelLabels, 19), LIST(GroupHitCheckLabels, 6), LIST(AlignmentALabels, 2),
    LIST(AlignmentBLabels, 2), LIST(HitRangeDisplayLabels, 3), LIST(HitRangeColourLabels, 8),
    LIST(AxisLabels, 2), LIST(WorldMapEntryKindLabels, 3), LIST(AfterClearLabels, 3),
    LIST(FourPositionLabels, 4),
    // system
    LIST(FontFaceNames, 122), LIST(ColourModeNames, 2), LIST(DirectDrawDepthNames, 3),
    LIST(Direct3DDepthNames, 2), LIST(CharaVariableNames, 8), LIST(AssignOperatorNames, 7),
    LIST(CompareOperatorNames, 8), LIST(ConditionSenseNames, 2),
    // effects (names and notes of types 1..n)
    LIST(CharaEffectTypeNames, 16), LIST(CharaEffectSpeedNotes, 16), LIST(ScrEffectTypeNames, 13),
    LIST(ScrEffectSpeedNotes, 13),
};

#undef LIST

TEST(LabelTables, EachListHoldsItsLabelsThenExactlyOneClosingEntry) {
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        // This has to stop the test when it fails, since the reads below go up to index c.labels
        // and would leave a shorter array. FlowIdLabels, for example, has 27 labels and so needs
        // 28 entries.
        ASSERT_EQ(c.declaredSize, c.labels + 1);
        for (int i = 0; i < c.labels; ++i) {
            // The null check can't be left to the next line: EXPECT_STRNE treats a null pointer
            // and "" as different and would pass.
            ASSERT_NE(c.list[i], nullptr) << "row " << i;
            EXPECT_STRNE(c.list[i], "") << "row " << i;
        }
        ASSERT_NE(c.list[c.labels], nullptr);
        EXPECT_STREQ(c.list[c.labels], "");
        // CountLabels gets no size, so it has to find the closing entry by itself and agree with
        // the literal count.
        EXPECT_EQ(CountLabels(c.list), c.labels);
    }
}

// These lists are kept out of kLists because they break its rule of one entry more than labels.
// GiantScaleLabels has 10 labels in 12 entries, so indexes 10 and 11 are both empty;
// SizeFactorLabels has 9 in 11.
TEST(LabelTables, ScaleListsCarryASecondEmptySlotAndConditionKindsNone) {
    const struct {
        const char* name;
        LabelList list;
        int size;
        int labels;
    } cases[] = {{"giant scale", GiantScaleLabels, 12, 10}, {"size factor", SizeFactorLabels, 11, 9}};
    // The sizes in cases are literals, so they are compared with the real arrays before they serve
    // as indexes.
    EXPECT_EQ(sizeof(GiantScaleLabels) / sizeof(GiantScaleLabels[0]), 12u);
    EXPECT_EQ(sizeof(SizeFactorLabels) / sizeof(SizeFactorLabels[0]), 11u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountLabels(c.list), c.labels);
        EXPECT_STREQ(c.list[c.size - 2], "");
        EXPECT_STREQ(c.list[c.size - 1], "");
    }
    EXPECT_STREQ(GiantScaleLabels[9], "×100");
    EXPECT_STREQ(SizeFactorLabels[0], "×4");

    // Kind 0 is an empty label and kind 7 the last row, with no closing entry.
    ASSERT_EQ(sizeof(ConditionKindLabels) / sizeof(ConditionKindLabels[0]), 8u);
    // A count that stops at the first empty label would find none here, so the eight rows have to
    // be addressed by kind and bounded by the array size.
    EXPECT_STREQ(ConditionKindLabels[0], "");
    for (int k = 1; k < 8; ++k) EXPECT_STRNE(ConditionKindLabels[k], "") << k;
    EXPECT_STREQ(ConditionKindLabels[7], "距離条件");
}

// Flow kinds run from 0 to 36 and item kinds from 0 to 21. Kind 0 is a valid kind in both tables,
// with an empty label and no parameters, so an empty label doesn't mean that a kind is out of
// range.
TEST(CommandTables, RowCountsAndParameterCounts) {
    EXPECT_EQ(sizeof(FlowCommandNames) / sizeof(FlowCommandNames[0]), 37u);
    EXPECT_EQ(sizeof(ItemCommandNames) / sizeof(ItemCommandNames[0]), 22u);

    const struct {
        int itemFlag, kind, count;
        const char* label;
    } cases[] = {
        {0, 0, 0, ""},
        {0, 9, 1, "向き変更"},
        {0, 10, 5, "ジャンプ"},
        {0, 11, 0, "ショット"},
        {0, 16, 3, "フローの操作"},
        {0, 19, 17, "メッセージ"},
        {0, 22, 18, "ステータスの操作"},
        {0, 31, 14, "ピクチャーの表示"},
        {0, 36, 0, "コードの実行"},
        {1, 0, 0, ""},
        {1, 1, 2, "フローの変更"},
        {1, 4, 17, "メッセージ"},
        {1, 21, 0, "コードの実行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.itemFlag << " kind " << c.kind);
        // The row is read straight from the table, so the two lookup functions below are checked
        // against data they didn't supply.
        const LabelledCount& row = c.itemFlag == 0 ? FlowCommandNames[c.kind] : ItemCommandNames[c.kind];
        EXPECT_EQ(row.count, c.count);
        EXPECT_STREQ(row.label, c.label);
        EXPECT_TRUE(CommandKindInRange(c.itemFlag, c.kind));
        EXPECT_EQ(CommandParameterCount(c.itemFlag, c.kind), c.count);
    }
}

// Item row 4 and flow row 19 are both "メッセージ" with 17 parameters, which fits an offset of 15, and
// the last item kind, 21, then meets the last flow kind, 36. The loop starts at 2 because item
// kind 1 has its own label and 2 parameters, where flow kind 16 has 3. Changing a shared command
// in one table means changing it in the other.
TEST(CommandTables, ItemKindsFromTwoRepeatTheLastFlowKinds) {
    for (int k = 2; k < kItemCommandKindCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_STREQ(ItemCommandNames[k].label, FlowCommandNames[k + kItemToFlowKindOffset].label);
        EXPECT_EQ(ItemCommandNames[k].count, FlowCommandNames[k + kItemToFlowKindOffset].count);
    }
}

TEST(CommandTables, KindsOutsideTheTablesHaveNoRowAndNoParameters) {
    // The bound depends on the flag: kind 36 is the last flow kind, yet it is out of range for
    // items, which end at 21. Kinds 37 and 22 are the first ones past each table.
    const struct {
        int itemFlag, kind;
    } cases[] = {{0, -1}, {0, 37}, {0, 127}, {0, -128}, {1, 22}, {1, -1}, {1, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.itemFlag << " kind " << c.kind);
        EXPECT_FALSE(CommandKindInRange(c.itemFlag, c.kind));
        EXPECT_EQ(CommandParameterCount(c.itemFlag, c.kind), 0);
    }
}

TEST(CommandTables, StatusItemsStatesAndShotParameters) {
    // The mark number's second range starts at -121, not -119.
    EXPECT_STREQ(CharaStatusItems[7].label, "マーク番号");
    EXPECT_EQ(CharaStatusItems[7].secondMinimum, -121);
    EXPECT_EQ(CharaStatusItems[7].secondMaximum, 119);
    EXPECT_EQ(CharaStatusItems[1].flag2, 1);
    EXPECT_EQ(CharaStatusItems[3].flag2, 0);
    EXPECT_EQ(CharaStatusItems[10].valueMinimum, -20);
    EXPECT_STREQ(SystemStatusItems[4].label, "残り人数");
    EXPECT_EQ(SystemStatusItems[1].valueMinimum, -480);

    // Each state takes its choices from the matching label list.
    const struct {
        // The choice count equals maximum - minimum + 1: state 3 runs from 0 to 3 and has 4
        // choices, state 5 runs from 1 to 10 and has 10. The default is a value in that range, so
        // state 5 starts at 1 and not at 0.
        int state, minimum, maximum, choices, def;
        const char* lastChoice;
    } states[] = {
        {0, 0, 0, 1, 0, "ON"},
        {1, 0, 1, 2, 0, "ON"},
        {2, 0, 1, 2, 0, "ON"},
        {3, 0, 3, 4, 0, "ON (ブロックに当たると即死)"},
        {4, 0, 2, 3, 0, "ON (ショットがすり抜ける)"},
        {5, 1, 10, 10, 1, "×100"},
        {6, 0, 1, 2, 0, "ON"},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        const LabelledChoice& row = CharaStates[s.state];
        EXPECT_EQ(row.minimum, s.minimum);
        EXPECT_EQ(row.maximum, s.maximum);
        EXPECT_EQ(row.choiceCount, s.choices);
        EXPECT_EQ(row.defaultValue, s.def);
        // Choice counts from 0 whatever the minimum is, so the last choice of state 5, whose
        // maximum is 10, is Choice(9).
        EXPECT_STREQ(row.Choice(s.choices - 1), s.lastChoice);
        // One step past the last choice lands on the empty entry that closes the label list, so a
        // row whose count is too small for its list fails here.
        EXPECT_STREQ(row.Choice(s.choices), "");
    }
    for (const LabelledChoice& row : EmptyChoiceTable) {
        EXPECT_STREQ(row.label, "");
        EXPECT_EQ(row.choiceCount, 0);
        EXPECT_EQ(row.maximum, 0);
    }

    // Row 3 * kind + parameter; unused rows are empty descriptors.
    const struct {
        const ParamDescriptor* table;
        // Three rows belong to each kind: row 10 is kind 3, parameter 1, and row 17 is kind 5,
        // parameter 2. A kind with fewer parameters still takes up its three rows, or the kinds
        // after it would shift.
        int row;
        const char* label;
        int minimum, maximum, def;
    } params[] = {
        {ShotPatternParams, 0, "間隔(hbl)", 0, 40, 0},
        {ShotPatternParams, 6, "角度", 0, 180, 30},
        {ShotPatternParams, 10, "列の数", 1, 50, 1},
        {ShotPatternParams, 11, "列の間隔(hbl)", 0, 40, 0},
        {ShotPatternParams, 12, "", 0, 0, 0},
        {ShotPatternParams, 15, "距離(hbl)", 0, 40, 6},
        {ShotGuidanceParams, 0, "", 0, 0, 0},
        {ShotGuidanceParams, 13, "誘導終了(hbl)", 0, 999, 999},
        {ShotGuidanceParams, 17, "対象勢力", 0, 7, 0},
        {ShotGuidanceParams, 24, "波の最大(hbl)", 0, 100, 4},
        {ShotGuidanceParams, 26, "開始角度", 0, 359, 0},
        {ShotGuidanceParams, 27, "軌道変更(hbl)", 0, 40, 0},
        {ShotGuidanceParams, 29, "", 0, 0, 0},
    };
    for (const auto& p : params) {
        SCOPED_TRACE(p.row);
        const ParamDescriptor& d = p.table[p.row];
        EXPECT_STREQ(d.label, p.label);
        EXPECT_EQ(d.minimum, p.minimum);
        EXPECT_EQ(d.maximum, p.maximum);
        EXPECT_EQ(d.defaultValue, p.def);
    }
}

// The first index of both parameter tables is the effect type and the second is the parameter
// position.
TEST(EffectTables, UpgradeDefaultsUnusedPositionsAndSignedRanges) {
    // The six defaults that old effect records take.
    EXPECT_EQ(CharaEffectParams[4][4].defaultValue, 2);
    EXPECT_EQ(CharaEffectParams[5][4].defaultValue, 2);
    EXPECT_EQ(CharaEffectParams[10][3].defaultValue, 2);
    EXPECT_EQ(ScrEffectParams[6][4].defaultValue, 8);
    EXPECT_EQ(ScrEffectParams[7][4].defaultValue, 10);
    EXPECT_EQ(ScrEffectParams[10][3].defaultValue, 8);

    // Type 0 has a row of empty descriptors, which lets a type number index the parameter tables
    // directly. The lists of names and notes have no such row, so type t is found there at t - 1.
    for (int p = 0; p < kEffectParamCount; ++p) {
        EXPECT_STREQ(CharaEffectParams[0][p].label, "");
        EXPECT_STREQ(ScrEffectParams[0][p].label, "");
        EXPECT_EQ(CharaEffectParams[0][p].maximum, 0);
    }
    // A position that a type doesn't use stays in the row as an empty descriptor with zero limits,
    // so the later positions keep their indexes.
    const ParamDescriptor& unused = CharaEffectParams[6][2];
    EXPECT_STREQ(unused.label, "");
    EXPECT_EQ(unused.minimum, 0);
    EXPECT_EQ(unused.maximum, 0);
    EXPECT_EQ(unused.defaultValue, 0);

    // Every type's parameter 0 is its running time.
    for (int t = 1; t <= kCharaEffectTypeCount; ++t)
        EXPECT_STREQ(CharaEffectParams[t][0].label, "実行時間(1/10s)") << t;
    for (int t = 1; t <= kScrEffectTypeCount; ++t)
        EXPECT_STREQ(ScrEffectParams[t][0].label, "実行時間(1/10s)") << t;
    EXPECT_EQ(CharaEffectParams[10][0].defaultValue, 5);
    EXPECT_EQ(CharaEffectParams[11][0].defaultValue, 10);

    EXPECT_EQ(ScrEffectParams[12][3].minimum, -320);
    EXPECT_EQ(ScrEffectParams[12][3].maximum, 320);
    EXPECT_EQ(ScrEffectParams[1][1].minimum, -640);
    EXPECT_EQ(CharaEffectParams[12][4].minimum, -16);
    EXPECT_EQ(CharaEffectParams[14][1].defaultValue, 9999);
    EXPECT_EQ(ScrEffectParams[11][2].maximum, 6400);

    EXPECT_STREQ(CharaEffectTypeNames[0], "破裂");  // names start at type 1
    EXPECT_STREQ(ScrEffectTypeNames[kScrEffectTypeCount - 1], "モザイク");
    // Notes are two lines: Direct3D first, DirectDraw second.
    const std::string note = CharaEffectSpeedNotes[11];
    // Without a line feed, find returns npos, and npos + 1 wraps to 0, so the next check would
    // look at the whole note instead of its second line.
    ASSERT_NE(note.find('\n'), std::string::npos);
    EXPECT_EQ(note.substr(note.find('\n') + 1).rfind("Direct3D", 0), 0u);
}

// The expected texts are written as hex escapes, so they don't depend on the encoding of this
// source file.
TEST(SystemLabels, JapaneseTextsAreCp932Bytes) {
    // "ＭＳ Ｐゴシック", the default face, as the data files store it.
    const char expected[] = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
    // In the next check "\xb8" and "E" are separate literals because a hex escape takes in every
    // hex digit that follows it, and E is one.
    EXPECT_EQ(std::string(FontFaceNames[kDefaultFontFaceNumber]), std::string(expected));
    // A half-width katakana name is single bytes in CP932.
    EXPECT_EQ(std::string(FontFaceNames[86]), std::string("HG\xba\xde\xbc\xaf\xb8" "E"));
    // Full-width minus and division sign.
    EXPECT_EQ(std::string(AssignOperatorNames[2]), std::string("\x81\x7c"));
    EXPECT_EQ(std::string(AssignOperatorNames[4]), std::string("\x81\x80"));
}

// The faces have the numbers 0 to 121. Number 122 still counts as inside the table and gives the
// empty closing entry, while -1, 123 and anything larger give row 60.
TEST(SystemLabels, FontFaceLookupStaysInsideTheTable) {
    const struct {
        int number;
        const char* face;
    } cases[] = {
        {0, "System"},
        {18, "Arial"},
        {121, "Sydnie"},
        {122, ""},  // the closing entry is an empty face name
        {-1, FontFaceNames[60]},
        {123, FontFaceNames[60]},
        {100000, FontFaceNames[60]},
    };
    for (const auto& c : cases) EXPECT_STREQ(FontFaceNameFor(c.number), c.face) << c.number;
    EXPECT_STREQ(FontFaceNames[59], "ＭＳ ゴシック");
    EXPECT_STREQ(FontFaceNames[62], "ＭＳ 明朝");
}

// The row is not the level. Rows 0 to 9 go from level 1 with limit 60 to level 10 with limit 600;
// row 10 starts again at level 1, now with limit 600, and row 18 ends at level 9.
TEST(StageLabels, HitCheckLevelsNameTheirSpeedLimits) {
    EXPECT_STREQ(HitCheckLevelLabels[0], "レベル1 (速度制限=60)");
    EXPECT_STREQ(HitCheckLevelLabels[9], "レベル10 (速度制限=600)");
    EXPECT_STREQ(HitCheckLevelLabels[10], "レベル1 (速度制限=600)");
    EXPECT_STREQ(HitCheckLevelLabels[18], "レベル9 (速度制限=600)");
    EXPECT_STREQ(GroupHitCheckLabels[0], "最大 (当たり判定レベルと同じ)");
    EXPECT_STREQ(HitRangeColourLabels[7], "虹");
    EXPECT_STREQ(WorldMapEntryKindLabels[2], "壁");
}

}  // namespace
