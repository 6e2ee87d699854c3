/*
 * Defines the process-wide state flags, initially active, windowed and not initialised.
 */
#include "runtime/program_state.h"

std::atomic<int> AppActive{1};
std::atomic<BYTE> InitDone{0};
int LaunchedByEditor = 0;
int TestPlay = 0;
int Windowed = 1;
