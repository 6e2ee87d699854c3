// Stand-in for the fonts and the blend table (see graphics.h): text is not drawn yet, and no
// blend table can be read, so the 8-bit palette variant reports its file as not loaded.
#include "app/least_forms/graphics.h"

Font Fonts[3];

int Font::DrawStringF(DDSURFACEDATA*, int, int, const char*, ...) { return 1; }
int Font::DrawStringInWindowF(DDSURFACEDATA*, int, int, int, int, const char*, ...) { return 1; }

bool DDLoadBlendTable(const char*) { return false; }
