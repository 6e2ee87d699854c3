/*
 * Passes both calls on, arguments unchanged, to the SDL window functions.
 */
#include "app/startup_window.h"

#include "platform/sdl_window.h"

void ShowMainWindow(bool maximised) { ShowSdlWindow(maximised); }
void SetMainWindowTitle(const char* sjisTitle) { SetSdlWindowTitle(sjisTitle); }
