// Message boxes shown by the main thread; with no display the text goes to the report log.
#pragma once
#include <string>

#include "platform/win_types.h"

// Shift-JIS text and caption; returns IDOK, IDCANCEL, IDYES or IDNO. With no display the
// box is not shown and the first button's answer is returned. A long line of the text is
// wrapped (WrapBoxText) so that the box fits on the screen.
int PlatformMessageBox(const char* sjisText, const char* sjisCaption, UINT type);
// The answer of the first button of a box of this type.
int FirstButtonAnswer(UINT type);
// The answer of a box of this type closed without a choice (the program closing): cancel where
// the box has it, else no, else OK.
int CancelAnswer(UINT type);

// The widest line of a box, in columns (a single-byte character is one, a double-byte two).
constexpr int kBoxTextColumns = 60;
// Breaks every line of a Shift-JIS text that is wider than maxColumns into lines of at most
// that many columns, after the last space or path separator of a line when one is in its
// second half, else at the width; a double-byte character is never split. Line feeds of the
// text stay; a space at a break is dropped.
std::string WrapBoxText(const std::string& sjisText, int maxColumns = kBoxTextColumns);

// What shows a box: the toolkit side puts itself in place at program start. Returns 0 when the
// box could not be shown; PlatformMessageBox then logs the text and takes the first answer.
// Returns the one in place before, so that who replaces it can put it back.
using MessageBoxShower = int (*)(const char* sjisText, const char* sjisCaption, UINT type);
MessageBoxShower SetMessageBoxShower(MessageBoxShower shower);
