// Stand-in for the menu scenes and rankings (see menus.h): no stage can be loaded yet, and the
// name-entry dialog is not shown, so the name keeps its value, as a dialog does without a display.
#include "app/least_forms/menus.h"

int StartFromStageFile(const char*, int) { return 0; }

bool RunNameEntryDialog() { return true; }
