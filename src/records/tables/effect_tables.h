// Character-effect and screen-effect types: names, speed notes (first line
// Direct3D, second line DirectDraw) and the five parameters of each type.
// Name and note tables are indexed by type - 1 and end with an empty text;
// parameter tables by (type, parameter), row 0 (no effect) empty.
#pragma once

#include "records/tables/label_types.h"

inline constexpr int kCharaEffectTypeCount = 16;  // types 1..16
inline constexpr int kScrEffectTypeCount = 13;    // types 1..13
inline constexpr int kEffectParamCount = 5;

extern const char* const CharaEffectTypeNames[kCharaEffectTypeCount + 1];
extern const char* const CharaEffectSpeedNotes[kCharaEffectTypeCount + 1];
extern const ParamDescriptor CharaEffectParams[kCharaEffectTypeCount + 1][kEffectParamCount];

extern const char* const ScrEffectTypeNames[kScrEffectTypeCount + 1];
extern const char* const ScrEffectSpeedNotes[kScrEffectTypeCount + 1];
extern const ParamDescriptor ScrEffectParams[kScrEffectTypeCount + 1][kEffectParamCount];
