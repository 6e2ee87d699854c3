// Notes of the platform layer (a dialog not shown, a box with no display) for the report log.
// The log lives above this layer, so it puts its writer in place at program start.
#pragma once

using PlatformLogWriter = void (*)(const char* line);
void SetPlatformLogWriter(PlatformLogWriter writer);
// One line, printf-style; dropped while no writer is in place.
void PlatformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
