// Message boxes shown by the main thread; with no display the text goes to the report log.
#pragma once
#include "platform/win_types.h"

// Shift-JIS text and caption; returns IDOK, IDCANCEL, IDYES or IDNO. With no display the
// box is not shown and the first button's answer is returned.
int PlatformMessageBox(const char* sjisText, const char* sjisCaption, UINT type);
// The answer of the first button of a box of this type.
int FirstButtonAnswer(UINT type);

// What shows a box: the SDL side puts itself in place at program start. Returns 0 when the box
// could not be shown; PlatformMessageBox then logs the text and takes the first answer.
using MessageBoxShower = int (*)(const char* sjisText, const char* sjisCaption, UINT type);
void SetMessageBoxShower(MessageBoxShower shower);
