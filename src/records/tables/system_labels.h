// Labels of system settings and of the variables, operators and condition
// senses of the event scripts. Each list ends with one empty text, counted
// in the declared size. Only FontFaceNames is read by the player.
#pragma once

inline constexpr int kFontFaceNameCount = 123;  // with the closing empty entry
inline constexpr int kDefaultFontFaceNumber = 60;

extern const char* const FontFaceNames[kFontFaceNameCount];
extern const char* const ColourModeNames[3];
extern const char* const DirectDrawDepthNames[4];
extern const char* const Direct3DDepthNames[3];
extern const char* const CharaVariableNames[9];
extern const char* const AssignOperatorNames[8];
extern const char* const CompareOperatorNames[9];
extern const char* const ConditionSenseNames[3];

// The face name for a stored font face number; a number outside the table
// (a damaged or hostile System.dat) takes the default face instead of
// reading past it.
const char* FontFaceNameFor(int faceNumber);
