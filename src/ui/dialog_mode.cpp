#include "ui/dialog_mode.h"

// Least form until the graphics layer provides its own (a strong definition there replaces
// this one): our dialogs are kept above the game window by the toolkit, so nothing to do.
__attribute__((weak)) bool DDSetDialogMode(int) { return true; }
