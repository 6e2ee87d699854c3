/*
 * Holds the label tables of event-script commands and their choices, and looks up how many
 * parameters a command has. A stored code is a row number, so moving or inserting a row changes
 * the meaning of existing data. CommandParameterCount goes through CommandKindInRange before it
 * indexes either command table. CharaStates points into label lists of another source file and
 * counts their rows at startup; this works because those lists are constant-initialized before any
 * dynamic initialization runs.
 */
#include "records/tables/command_tables.h"

#include "records/tables/definition_labels.h"

// Rows 17..36 and the item table's rows 2..21 must change together, names and counts alike. With
// the offset of 15, the message command is flow kind 19 and item kind 4, and both rows say 17
// parameters.
const LabelledCount FlowCommandNames[kFlowCommandKindCount] = {
    {"", 0},
    {"ウエイト", 0},
    {"直線移動", 0},
    {"地上折り返し移動", 0},
    {"円移動", 0},
    {"突撃移動", 0},
    {"誘導移動", 0},
    {"画面外回避移動", 0},
    {"移動の無効化", 0},
    {"向き変更", 1},
    {"ジャンプ", 5},
    {"ショット", 0},
    {"ソード", 0},
    {"ブロック召喚", 0},
    {"キャラ召喚", 0},
    {"アイテム召喚", 0},
    {"フローの操作", 3},
    {"ステージクリア", 9},
    {"ゲームウエイト", 1},
    {"メッセージ", 17},
    {"ワープ", 0},
    {"ターゲットの設定", 10},
    {"ステータスの操作", 18},
    {"ステータスの操作2", 3},
    {"アイテムの取得", 2},
    {"グラフィックの変更", 3},
    {"基本アニメセットの変更", 1},
    {"アニメの実行", 1},
    {"エフェクトの実行", 8},
    {"キャラエフェクトの実行", 3},
    {"画面エフェクトの実行", 3},
    {"ピクチャーの表示", 14},
    {"画面の色を変更", 8},
    {"背景の変更", 2},
    {"効果音の再生", 1},
    {"BGMの再生", 2},
    {"コードの実行", 0},
};

// Rows 2..21 repeat flow rows 17..36.
const LabelledCount ItemCommandNames[kItemCommandKindCount] = {
    {"", 0},
    {"フローの変更", 2},
    {"ステージクリア", 9},
    {"ゲームウエイト", 1},
    {"メッセージ", 17},
    {"ワープ", 0},
    {"ターゲットの設定", 10},
    {"ステータスの操作", 18},
    {"ステータスの操作2", 3},
    {"アイテムの取得", 2},
    {"グラフィックの変更", 3},
    {"基本アニメセットの変更", 1},
    {"アニメの実行", 1},
    {"エフェクトの実行", 8},
    {"キャラエフェクトの実行", 3},
    {"画面エフェクトの実行", 3},
    {"ピクチャーの表示", 14},
    {"画面の色を変更", 8},
    {"背景の変更", 2},
    {"効果音の再生", 1},
    {"BGMの再生", 2},
    {"コードの実行", 0},
};

// Shared by two lists that differ in their first row. First row, 26 letters and closing text make
// the declared 28, so "A" is code 1 and "Z" code 26 in both.
#define LETTERS_UPPER                                                                        \
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", \
        "S", "T", "U", "V", "W", "X", "Y", "Z"

const char* const FlowIdLabels[28] = {"-", LETTERS_UPPER, ""};
const char* const SwitchLetterLabels[28] = {"-", "a", "b", "c", "d", "e", "f", "g", "h", "i",
                                            "j", "k", "l", "m", "n", "o", "p", "q", "r", "s",
                                            "t", "u", "v", "w", "x", "y", "z", ""};

// Code 19, the last before the closing text, names no event: such a flow is started by the flow
// operation command, which is flow kind 16.
const char* const FlowTriggerLabels[21] = {
    "常時",
    "ダメージを受けた時",
    "衝撃を受けた時",
    "死亡した時",
    "キャラに当たった時",
    "ブロックキャラに当たった時",
    "ブロックキャラに乗っている時",
    "ショットに当たった時",
    "アイテムに当たった時",
    "ブロックに当たった時",
    "自分の左右にブロックが当たった時",
    "自分の左にブロックが当たった時",
    "自分の右にブロックが当たった時",
    "自分の上下にブロックが当たった時",
    "自分の上にブロックが当たった時",
    "自分の下にブロックが当たった時",
    "主人公に乗られている時",
    "キャラに乗られている時",
    "ステージ開始前",
    "なし（フローの操作コマンドで実行）",
    "",
};

const char* const FlowOperationLabels[7] = {"開始", "終了", "一時停止", "再開", "削除", "永久停止", ""};
const char* const FlowOperationTargetLabels[4] = {"このフロー", "このフロー以外全て", "IDで指定", ""};
// In this list and the next three, the "System" variants add their extra choice at the end, so
// codes 0 and 1 keep their meaning with or without it. Code 0 is the script's owner in the first
// two lists but the hero in the last two.
const char* const SubjectSelfTargetLabels[3] = {"自分", "ターゲット", ""};
const char* const SubjectSelfTargetSystemLabels[4] = {"自分", "ターゲット", "システム", ""};
const char* const SubjectHeroTargetLabels[3] = {"主人公", "ターゲット", ""};
const char* const SubjectHeroTargetSystemLabels[4] = {"主人公", "ターゲット", "システム", ""};
const char* const StatusLeftSideLabels[3] = {"ステータス", "変数", ""};
// Codes do not carry over from the left side: a variable is code 1 there but code 3 here, because
// the constant and the random number come first.
const char* const StatusRightSideLabels[5] = {"定数", "乱数", "ステータス", "変数", ""};
const char* const VariableKindLabels[3] = {"コモン変数", "ステージ変数", ""};
const char* const CalculationKindLabels[4] = {"通常の計算", "最大値に対する％で指定",
                                              "現在値に対する％で指定", ""};
const char* const SingleOnLabels[2] = {"ON", ""};
const char* const PoseItemLabels[5] = {"左向き", "右向き", "ブロックに乗っている(ブロックキャラも含む)",
                                       "画面内にいる", ""};
const char* const KeyConditionRuleLabels[4] = {"全てのキーが真なら成立", "1つ以上のキーが真なら成立",
                                               "1つだけキーが真なら成立", ""};
const char* const KeyStateLabels[4] = {"--", "押", "離", ""};
const char* const StageClearDestinationLabels[4] = {"次のステージへ", "番号で指定", "ワールドクリア", ""};
const char* const StageClearFacingLabels[4] = {"左向き", "右向き", "ステージクリア時の向きと同じ", ""};
// Rows 7 and 8 are the two choices that need coordinates, on the screen and in the stage.
const char* const MessagePositionLabels[10] = {
    "画面中央に表示",   "自分の上に表示",   "自分の下に表示",   "自分の中心に表示",
    "主人公の上に表示", "主人公の下に表示", "主人公の中心に表示", "画面座標で指定",
    "ステージ座標で指定", "",
};
const char* const MessageDurationLabels[4] = {"進行キーが押されるまで表示", "ステージ終了まで表示",
                                              "時間で指定", ""};
const char* const TargetKindLabels[5] = {"主人公", "自分", "最も近いキャラ", "キャラ(キャラIDで指定)", ""};
const char* const SearchRangeLabels[4] = {"全範囲（画面内のキャラ優先）", "全範囲", "画面内のみ", ""};
// The common palette is code 0 and the stage palette code 1, the reverse of PaletteChoiceLabels,
// so the two lists cannot stand in for each other. The common-only list is this one cut after its
// first row, which keeps code 0 the same.
const char* const CommandPaletteLabels[3] = {"コモンパレット", "ステージパレット", ""};
const char* const CommandPaletteCommonOnlyLabels[2] = {"コモンパレット", ""};
// Not the numbering of MessagePositionLabels: screen coordinates are code 3 here and code 7 there,
// stage coordinates 4 and 8.
const char* const PicturePositionLabels[6] = {"画面中央に表示", "キャラの中心に表示", "主人公の中心に表示",
                                              "画面座標で指定", "ステージ座標で指定", ""};
const char* const PictureDurationLabels[4] = {"進行キーが押されるまで表示", "ステージ終了まで表示",
                                              "時間で指定", ""};
const char* const AnimeRunModeLabels[4] = {"通常実行", "反転実行", "往復実行", ""};
const char* const ShowHideLabels[4] = {"表示", "非表示", "反転(表示⇔非表示)", ""};
const char* const ChangeFlowsModeLabels[4] = {"追加", "変更", "削除", ""};
// Row 0 means deleting all flows, where FlowIdLabels has "-"; the letters keep the same codes in
// both lists.
const char* const FlowToChangeLabels[28] = {"全て削除", LETTERS_UPPER, ""};

#undef LETTERS_UPPER

// Except for the mark number, the second pair of limits runs from minus to plus the first pair's
// maximum: HP allows 0..999999 and then -999999..999999. Changing a maximum therefore means
// changing three numbers in its row.
const LabelledRange CharaStatusItems[kCharaStatusItemCount] = {
    {"キャラ変数", -999999, 999999, -999999, 999999, 0, 0, 1},
    {"HP", 0, 999999, -999999, 999999, 0, 1, 1},
    {"SP", 0, 999999, -999999, 999999, 0, 1, 1},
    {"最大HP", 0, 999999, -999999, 999999, 0, 0, 1},
    {"最大SP", 0, 999999, -999999, 999999, 0, 0, 1},
    {"キャラID", 0, 99, -99, 99, 0, 0, 0},
    {"Z座標", 0, 8, -8, 8, 0, 0, 0},
    {"マーク番号", 0, 119, -121, 119, 0, 0, 0},  // -121 as the editor has it
    {"視界範囲(hbl)", 0, 40, -40, 40, 0, 0, 1},
    {"体当たりの威力", -999999, 999999, -999999, 999999, 0, 0, 1},
    {"体当たりの衝撃", -20, 20, -20, 20, 0, 0, 1},
    {"防御力", 0, 999999, -999999, 999999, 0, 0, 1},
    {"衝撃耐性", 0, 20, -20, 20, 0, 0, 1},
    {"止まりやすさ", 0, 200, -200, 200, 0, 0, 1},
    {"倒したら獲得するスコア", -999999, 999999, -999999, 999999, 0, 0, 1},
};

// The second pair of limits follows the same pattern here: time has 0..999, then -999..999.
const LabelledRange SystemStatusItems[kSystemStatusItemCount] = {
    {"時間", 0, 999, -999, 999, 0, 0, 1},
    {"横スクロール速度", -480, 480, -480, 480, 0, 0, 1},
    {"縦スクロール速度", -480, 480, -480, 480, 0, 0, 1},
    {"スコア", 0, 999999, -999999, 999999, 0, 0, 1},
    {"残り人数", 0, 99, -99, 99, 0, 0, 1},
};

// The choices of states 1..6 are the definition label lists.
const LabelledChoice CharaStates[kCharaStateCount] = {
    {"消滅", 0, 0, SingleOnLabels, 0},
    {"透明", 0, 1, SwitchBLabels, 0},
    {"向き固定", 0, 1, SwitchALabels, 0},
    {"飛行", 0, 3, FlyingLabels, 0},
    {"無敵", 0, 2, InvincibleLabels, 0},
    {"巨大化", 1, 10, GiantScaleLabels, 1},
    {"オートスクロールとシンクロ", 0, 1, SwitchALabels, 0},
};

// The constructor turns the null label into an empty text and counts a null list as 0 choices, so
// Choice() returns an empty text for any index and never touches the null list.
const LabelledChoice EmptyChoiceTable[2] = {
    {nullptr, 0, 0, nullptr, 0},
    {nullptr, 0, 0, nullptr, 0},
};

const char* const StraightMoveGivenLabels[3] = {"方向で指定", "目標座標で指定", ""};
const char* const WarpGivenLabels[4] = {"方向と距離で指定", "ターゲットからの方向と距離で指定",
                                        "目標座標で指定", ""};
const char* const DirectionCodeLabels[14] = {"前",   "後",   "左",   "右",   "前Y", "後Y",    "上",
                                             "下",   "左上", "左下", "右上", "右下", "入力方向", ""};
const char* const StraightCoordinateKindLabels[5] = {"配置位置からの相対座標", "相対座標", "絶対座標",
                                                     "画面座標", ""};
// Lacks the "relative to the placed position" row that opens StraightCoordinateKindLabels, so each
// code is one lower: absolute coordinates are 1 here and 2 there.
const char* const WarpCoordinateKindLabels[4] = {"相対座標", "絶対座標", "画面座標", ""};
const char* const CircleTurnLabels[5] = {"右回り", "左回り", "左向きなら右回り、右向きなら左回り",
                                         "左向きなら左回り、右向きなら右回り", ""};
const char* const FacingChangeLabels[7] = {
    "左を向く",
    "右を向く",
    "ターゲットがいる方を向く",
    "ターゲットがいる方の逆を向く",
    "最後にブロックが当たった方を向く",
    "最後にブロックが当たった方の逆を向く",
    "",
};
// Each mode names two of time, speed and distance and leaves out the third.
const char* const ExtentModeLabels[4] = {"時間と速度を指定", "時間と距離を指定", "速度と距離を指定", ""};
const char* const CircleExtentModeLabels[3] = {"時間を指定", "速度を指定", ""};
const char* const JumpHeightControlLabels[4] = {
    "高さがキーで調節できない",
    "高さがキーで調節できる(主人公のみ有効)",
    "慣性移動速度に応じて高さを決定(主人公のみ有効)",
    "",
};
const char* const DistanceUnitLabels[3] = {"(hbl)で指定", "(dot)で指定", ""};

// The order also fixes the rows of ShotPatternParams: pattern n owns rows 3n to 3n + 2. Lightning
// is code 3, so its interval, column count and column spacing are rows 9, 10 and 11. A new pattern
// needs three rows there, blank ones included.
const char* const ShotPatternLabels[7] = {"直進A", "直進B", "拡散", "落雷", "爆発", "包囲", ""};
const char* const ShotOriginLabels[4] = {"ターゲット", "主人公", "自分", ""};
// Codes index ShotGuidanceParams in the same way: the wave is code 8 and owns rows 24..26. The
// kinds that pick a near character (2, 5 and 7) also have a target-group parameter, but not in one
// fixed place: it is the second parameter of kind 2 and the third of kinds 5 and 7.
const char* const ShotGuidanceLabels[11] = {
    "直進",
    "主人公を狙う",
    "近いキャラを狙う",
    "ターゲットを狙う",
    "主人公へ誘導",
    "近いキャラへ誘導（対象死亡時、誘導を無効化）",
    "ターゲットへ誘導",
    "近いキャラへ誘導（対象死亡時、対象を変更）",
    "ウェーブ",
    "落下",
    "",
};
const char* const BlockModeLabels[4] = {"ブロックを召喚", "ブロックを消す",
                                        "ブロックがなければ召喚、ブロックがあれば消す", ""};
const char* const SummonPaletteLabels[3] = {"コモンパレット", "ステージパレット", ""};
const char* const SummonPaletteCommonOnlyLabels[2] = {"コモンパレット", ""};
const char* const SummonGroupLabels[4] = {"パレットの設定に準ずる", "使用者と同じ", "番号で指定", ""};

// Three rows per pattern: straight A, straight B, spread, lightning,
// explosion, surround.
const ParamDescriptor ShotPatternParams[kShotPatternParamRows] = {
    {"間隔(hbl)", 0, 40, 0},     {},                        {},
    {"間隔(hbl)", 0, 40, 0},     {},                        {},
    {"角度", 0, 180, 30},        {},                        {},
    {"間隔(hbl)", 0, 40, 0},     {"列の数", 1, 50, 1},      {"列の間隔(hbl)", 0, 40, 0},
    {},                          {},                        {},
    {"距離(hbl)", 0, 40, 6},     {},                        {},
};

// Three rows per guidance kind 0..9.
const ParamDescriptor ShotGuidanceParams[kShotGuidanceParamRows] = {
    {}, {}, {},
    {"軌道変更(hbl)", 0, 40, 0}, {}, {},
    {"軌道変更(hbl)", 0, 40, 0}, {"対象勢力", 0, 7, 0}, {},
    {"軌道変更(hbl)", 0, 40, 0}, {}, {},
    {"誘導開始(hbl)", 0, 40, 0}, {"誘導終了(hbl)", 0, 999, 999}, {},
    {"誘導開始(hbl)", 0, 40, 0}, {"誘導終了(hbl)", 0, 999, 999}, {"対象勢力", 0, 7, 0},
    {"誘導開始(hbl)", 0, 40, 0}, {"誘導終了(hbl)", 0, 999, 999}, {},
    {"誘導開始(hbl)", 0, 40, 0}, {"誘導終了(hbl)", 0, 999, 999}, {"対象勢力", 0, 7, 0},
    {"波の最大(hbl)", 0, 100, 4}, {"波の速度", 0, 100, 4}, {"開始角度", 0, 359, 0},
    {"軌道変更(hbl)", 0, 40, 0}, {}, {},
};

// Any nonzero flag selects the item table. Kind 30 is in range for a flow, but not for an item
// command, whose last kind is 21.
bool CommandKindInRange(int itemFlag, int kind) {
    const int rows = itemFlag == 0 ? kFlowCommandKindCount : kItemCommandKindCount;
    return kind >= 0 && kind < rows;
}

// Item kind 4 gives 17. A result of 0 is ambiguous: valid kinds such as flow kind 1 have a count
// of 0 too, so a caller that must tell them from a bad kind has to ask CommandKindInRange.
int CommandParameterCount(int itemFlag, int kind) {
    if (!CommandKindInRange(itemFlag, kind)) return 0;
    return itemFlag == 0 ? FlowCommandNames[kind].count : ItemCommandNames[kind].count;
}
