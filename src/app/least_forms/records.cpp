// Stand-in for the game progress's music values (see records.h).
#include "app/least_forms/records.h"

namespace {
int g_stageMusicNumber = 0;
}

void SetStageMusicNumber(int number) { g_stageMusicNumber = number; }
int StageMusicLoop() { return 0; }
