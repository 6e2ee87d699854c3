/*
 * Holds constant tables describing the character effects and the screen effects, with no code that
 * runs. Each family has three tables joined by the type number, so their rows must stay in the
 * same order. Names and notes start at type 1 while parameters keep a blank row 0: character type
 * 6 has its name and note at index 5 and its parameters in row 6. The header must stay included,
 * since its extern declarations give these const arrays external linkage.
 */
#include "records/tables/effect_tables.h"

namespace {
// Carries both headings without a remark. It must not be empty: CountLabels stops at the first
// empty text, and the character notes begin with this one.
constexpr const char* kNoteNone = "Direct3D有効時：\nDirect3D無効時：";
constexpr const char* kNoteRatherSlow = "Direct3D有効時：やや遅い\nDirect3D無効時：やや遅い";
constexpr const char* kNoteFast = "Direct3D有効時：速い\nDirect3D無効時：速い";
// Limits and default are in tenths of a second, so 5 stands for 0.5 s. All three numbers must fit
// int16_t; a larger constant in these braces does not compile.
constexpr ParamDescriptor kTime5{"実行時間(1/10s)", 1, 9999, 5};
constexpr ParamDescriptor kTime10{"実行時間(1/10s)", 1, 9999, 10};
// Fills the unused places of a row; its empty label is what marks a parameter as unused.
constexpr ParamDescriptor kNone{};
}  // namespace

// A forgotten name still compiles: later types move up one row and the last slot becomes null.
const char* const CharaEffectTypeNames[kCharaEffectTypeCount + 1] = {
    "破裂", "分割（横）", "分割（縦）", "波（横）", "波（縦）", "点滅", "回転A", "回転B", "回転（奥）",
    "円",   "拡大",       "レンズ",     "色変化",   "半透明",   "モザイク", "ぼかし", "",
};

const char* const CharaEffectSpeedNotes[kCharaEffectTypeCount + 1] = {
    kNoteNone,
    kNoteNone,
    kNoteNone,
    kNoteRatherSlow,
    kNoteRatherSlow,
    kNoteFast,
    "Direct3D有効時：回転Aと回転Bは同じ\nDirect3D無効時：巨大キャラには実行速度重視",
    "Direct3D有効時：回転Aと回転Bは同じ\nDirect3D無効時：やや遅い。巨大キャラには描画精度重視",
    kNoteNone,
    kNoteRatherSlow,
    kNoteNone,
    "Direct3D有効時：遅過ぎ\nDirect3D無効時：遅い",
    "Direct3D有効時：\nDirect3D無効時：画面が8bit色→精度悪い、16bit色以上→やや遅い",
    "Direct3D有効時：\nDirect3D無効時：画面が8bit色→精度悪い、16bit色以上→遅過ぎ",
    "Direct3D有効時：遅い\nDirect3D無効時：画面が16bit色以上だと遅い",
    "Direct3D有効時：遅い\nDirect3D無効時：画面が16bit色以上でのみ有効。遅い",
    "",
};

// The first column is the run time, except in row 0. Equal limits pin a value, as the start
// strength 1..1 of type 16 does. Type 14 defaults its interval to the maximum: 9999/60 s is about
// 167 s, far beyond its default run time of 1 s.
const ParamDescriptor CharaEffectParams[kCharaEffectTypeCount + 1][kEffectParamCount] = {
    {kNone, kNone, kNone, kNone, kNone},
    {kTime5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, kNone, kNone},
    {kTime5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, {"分割数", 2, 16, 4}, kNone},
    {kTime5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, {"分割数", 2, 16, 4}, kNone},
    {kTime5, {"開始幅(dot)", 0, 999, 0}, {"終了幅(dot)", 0, 999, 32}, {"波の数", 2, 16, 2},
     {"波の粗さ(dot)", 1, 4, 2}},
    {kTime5, {"開始幅(dot)", 0, 999, 0}, {"終了幅(dot)", 0, 999, 32}, {"波の数", 2, 16, 2},
     {"波の粗さ(dot)", 1, 4, 2}},
    {kTime10, {"点滅間隔(1/60s)", 1, 9999, 2}, kNone, kNone, kNone},
    {kTime10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, kNone, kNone},
    {kTime10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, kNone, kNone},
    {kTime10, {"開始位置(dot)", 0, 9999, 0}, {"終了位置(dot)", 0, 9999, 256}, kNone, kNone},
    {kTime5, {"開始半径(dot)", 0, 32, 32}, {"終了半径(dot)", 0, 32, 0}, {"円の粗さ(dot)", 1, 4, 2}, kNone},
    {kTime10, {"開始幅(dot)", 0, 320, 32}, {"終了幅(dot)", 0, 320, 64}, kNone, kNone},
    {kTime10, {"開始距離", 0, 100, 100}, {"終了距離", 0, 100, 5}, {"ズレX(dot)", -16, 16, 0},
     {"ズレY(dot)", -16, 16, 0}},
    {kTime10, {"開始合成度", 1, 4, 1}, {"終了合成度", 1, 4, 1}, {"色", 16, 207, 16}, kNone},
    {kTime10, {"点滅間隔(1/60s)", 1, 9999, 9999}, kNone, kNone, kNone},
    {kTime10, {"開始強度", 1, 16, 1}, {"終了強度", 1, 16, 8}, kNone, kNone},
    {kTime10, {"開始強度", 1, 1, 1}, {"終了強度", 1, 4, 4}, kNone, kNone},
};

const char* const ScrEffectTypeNames[kScrEffectTypeCount + 1] = {
    "移動", "振動（横）", "振動（縦）", "分割（横）", "分割（縦）", "波（横）", "波（縦）",
    "点滅", "回転",       "円",         "拡大",       "レンズ",     "モザイク", "",
};

const char* const ScrEffectSpeedNotes[kScrEffectTypeCount + 1] = {
    kNoteNone,
    kNoteNone,
    kNoteNone,
    kNoteNone,
    kNoteNone,
    kNoteRatherSlow,
    kNoteRatherSlow,
    kNoteFast,
    "Direct3D有効時：\nDirect3D無効時：遅い",
    kNoteRatherSlow,
    "Direct3D有効時：\nDirect3D無効時：やや遅い",
    "Direct3D有効時：遅過ぎ\nDirect3D無効時：遅過ぎ",
    "Direct3D有効時：遅過ぎ\nDirect3D無効時：画面が16bit色以上だと遅過ぎ",
    "",
};

// Limits here follow a 640 by 480 area, and paired horizontal and vertical types swap the two
// sizes. The splits of types 4 and 5 reach 640 and 480 dots, with default counts 15 and 20: 480/15
// and 640/20 both give 32.
const ParamDescriptor ScrEffectParams[kScrEffectTypeCount + 1][kEffectParamCount] = {
    {kNone, kNone, kNone, kNone, kNone},
    {kTime10, {"開始座標X(dot)", -640, 640, 0}, {"開始座標Y(dot)", -480, 480, 0},
     {"終了座標X(dot)", -640, 640, 640}, {"終了座標Y(dot)", -480, 480, 0}},
    {kTime10, {"振動幅(dot)", 1, 640, 4}, {"振動回数", 1, 9999, 4}, kNone, kNone},
    {kTime10, {"振動幅(dot)", 1, 480, 4}, {"振動回数", 1, 9999, 4}, kNone, kNone},
    {kTime10, {"開始位置(dot)", 0, 640, 0}, {"終了位置(dot)", 0, 640, 640}, {"分割数", 2, 240, 15}, kNone},
    {kTime10, {"開始位置(dot)", 0, 480, 0}, {"終了位置(dot)", 0, 480, 480}, {"分割数", 2, 320, 20}, kNone},
    {kTime10, {"開始幅(dot)", 0, 640, 0}, {"終了幅(dot)", 0, 640, 640}, {"波の数", 2, 240, 4},
     {"波の粗さ(dot)", 1, 48, 8}},
    {kTime10, {"開始幅(dot)", 0, 480, 0}, {"終了幅(dot)", 0, 480, 480}, {"波の数", 2, 320, 4},
     {"波の粗さ(dot)", 1, 64, 10}},
    {kTime10, {"点滅間隔(1/60s)", 1, 9999, 10}, kNone, kNone, kNone},
    {kTime10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, kNone, kNone},
    {kTime10, {"開始半径(dot)", 0, 640, 640}, {"終了半径(dot)", 0, 640, 0}, {"円の粗さ(dot)", 1, 48, 8},
     kNone},
    {kTime10, {"開始幅(dot)", 0, 6400, 640}, {"終了幅(dot)", 0, 6400, 1280}, kNone, kNone},
    {kTime10, {"開始距離", 0, 1500, 1500}, {"終了距離", 0, 1500, 5}, {"ズレX(dot)", -320, 320, 0},
     {"ズレY(dot)", -240, 240, 0}},
    {kTime10, {"開始強度", 1, 240, 1}, {"終了強度", 1, 240, 60}, kNone, kNone},
};
