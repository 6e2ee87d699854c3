// Steady millisecond clock and sleeping.
#pragma once
#include <functional>

#include "platform/win_types.h"

// Milliseconds since the program started on a steady clock; wraps at 2^32 like the counter callers expect.
DWORD timeGetTime();
void Sleep(DWORD ms);
// Tests put a fake clock in place; an empty function restores the real one.
void SetClockOverride(std::function<DWORD()> clock);
