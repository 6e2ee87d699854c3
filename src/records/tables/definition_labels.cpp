/*
 * Holds the texts shown for stored property values of blocks, characters, items and conditions.
 * The lists are plain constant arrays with no code of their own. CharaStates in command_tables.cpp
 * points into several of them and counts rows up to the first empty text, so an empty text placed
 * in the middle would hide the rows after it.
 */
#include "records/tables/definition_labels.h"

// CharaStates uses this list for the fixed facing and the auto-scroll state but SwitchBLabels for
// transparency, so an edit here does not reach all its switches.
const char* const SwitchALabels[3] = {"OFF", "ON", ""};
const char* const PaletteChoiceLabels[3] = {"ステージパレット", "コモンパレット", ""};
// Row 0 is "no link", so the common palette is 1 and the stage palette 2, unlike
// PaletteChoiceLabels above.
const char* const PaletteLinkLabels[4] = {"継承しない", "コモンパレット", "ステージパレット", ""};
const char* const PaletteLinkCommonLabels[3] = {"継承しない", "コモンパレット", ""};
// The stage palette is row 1 here but row 2 in PaletteLinkLabels, so row numbers of the two lists
// are not interchangeable.
const char* const PaletteLinkStageOnlyLabels[3] = {"継承しない", "ステージパレット", ""};
const char* const NoLinkLabels[2] = {"継承しない", ""};
const char* const GraphicKindALabels[6] = {"ブロック", "キャラ", "アイテム", "ショット", "専用bmp", ""};
const char* const GraphicKindBLabels[6] = {"ブロック", "キャラ", "アイテム", "ショット", "専用bmp", ""};
const char* const SwitchBLabels[3] = {"OFF", "ON", ""};
const char* const DisplayLabels[4] = {"表示しない", "表示する", "エディターでのみ表示", ""};
const char* const BlockHitLabels[4] = {"当たらない", "当たる", "主人公が当たると即死", ""};
// Row 0 is "none", so a row is one above the layer it names: row 3 reads "2".
const char* const LayerLabels[10] = {"なし", "0", "1", "2", "3", "4", "5", "6", "7", ""};
const char* const FootActionLabels[7] = {"なし",
                                         "ジャンプ X=高さ(hbl)",
                                         "ジャンプ禁止",
                                         "移動速度変更 X=％",
                                         "左移動 X=移動速度",
                                         "右移動 X=移動速度",
                                         ""};
const char* const ItemLinkLabels[4] = {"なし", "コモンパレット", "ステージパレット", ""};
const char* const ItemLinkCommonOnlyLabels[3] = {"なし", "コモンパレット", ""};
// CountLabels stops at the empty row 0 and returns 0 for this list; its length has to come from
// the declared size.
const char* const ConditionKindLabels[8] = {"",
                                            "コモン変数条件",
                                            "ステージ変数条件",
                                            "キャラ変数条件",
                                            "ステータス条件",
                                            "ステータス条件2",
                                            "ステータス条件3",
                                            "距離条件"};
const char* const ConditionModeLabels[3] = {"全ての条件が真なら成立", "1つ以上の条件が真なら成立", ""};
const char* const DistanceSubjectLabels[3] = {"主人公", "ターゲット", ""};
const char* const DistanceAxisLabels[8] = {"横", "前", "後", "縦", "前Y", "後Y", "円", ""};
const char* const DistanceInsideLabels[3] = {"以内", "外", ""};
const char* const OperatedByLabels[3] = {"プレイヤー", "コンピューター", ""};
const char* const OneLabels[2] = {"1", ""};
// The maximum of 3 in the flying row of CharaStates matches these four choices; a new row needs
// that limit raised too.
const char* const FlyingLabels[5] = {"OFF", "ON (ブロックをすり抜ける)", "ON (ブロックに当たる)",
                                     "ON (ブロックに当たると即死)", ""};
const char* const InvincibleLabels[4] = {"OFF", "ON (ショットが当たる)", "ON (ショットがすり抜ける)", ""};
const char* const SwitchCLabels[3] = {"OFF", "ON", ""};
// The stored scale starts at 1, so its label is row scale - 1, and the text is the scale squared:
// scale 1 is "off", scale 2 is row 1 with ×4, scale 10 is row 9 with ×100.
const char* const GiantScaleLabels[12] = {"しない", "×4",  "×9",  "×16",  "×25", "×36",
                                          "×49",   "×64", "×81", "×100", "",    ""};
// Starts at factor 2, so the row is factor - 2: factor 5 is row 3, ×25.
const char* const SizeFactorLabels[11] = {"×4",  "×9",  "×16",  "×25", "×36", "×49",
                                          "×64", "×81", "×100", "",    ""};
const char* const SightShapeLabels[6] = {"画面内全て",
                                         "キャラを中心とした円形",
                                         "キャラの前方に円形",
                                         "キャラを中心とした正方形",
                                         "キャラの前方に正方形",
                                         ""};
const char* const HitBoxSourceLabels[5] = {"キャラ対キャラの当たり判定範囲（推奨）",
                                           "キャラ対ショットの当たり判定範囲",
                                           "ショット対キャラの当たり判定範囲", "32×32", ""};
const char* const ActiveRangeLabels[5] = {"画面内", "X座標のみ画面内", "Y座標のみ画面内", "全範囲", ""};
const char* const AppearanceRuleLabels[4] = {"範囲かグループが真なら成立",
                                             "一度範囲かグループが真になると、以後無条件で成立",
                                             "範囲とグループが偽なら成立", ""};
const char* const ItemTakeLabels[4] = {"1回だけ取れる", "何回でも取れる", "取れない", ""};
