// Stand-in for the project data (see records.h): no project is loaded, so no screen has music.
#include "app/least_forms/records.h"

int ScreenMusicNumber(int) { return 0; }
int ScreenMusicLoop(int) { return 0; }
const char* BgmFileName(int) { return ""; }
int PaletteRotationSwitch() { return 0; }
int ColourAnimationSpeed() { return 0; }
