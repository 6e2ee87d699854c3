// The report log "Report_Game.txt", the trace log "EC_Game.txt" and the message boxes.
// Texts come in as Shift-JIS; the files on disk are UTF-8.
#pragma once
#include <string>

#include "platform/win_types.h"

#define VELMAROTH_PRINTF(f, a) __attribute__((format(printf, f, a)))

int OpenReportLog(const char* path);
const std::string& ReportLogPath();
// Sees every line meant for the report log (Shift-JIS, without the line feed), one writer at a
// time, whether a log is open or not. For the tests' observation of faults; null to stop.
using ReportLineObserver = void (*)(const std::string& sjisLine);
void SetReportLineObserver(ReportLineObserver observer);
int WriteReport(const char* format, ...) VELMAROTH_PRINTF(1, 2);
int WriteReportAndTrace(const char* format, ...) VELMAROTH_PRINTF(1, 2);
int ReportError(const char* format, ...) VELMAROTH_PRINTF(1, 2);
// Appends the text as it is (no format, no line feed added).
int AppendReportRaw(const char* text);

void SetTraceLog(int enable, const char* path);
int TraceEnabled();
void TraceLine(const char* text);
void TraceText(const char* text);
void TraceF(const char* format, ...) VELMAROTH_PRINTF(1, 2);
void TraceAndClose(HWND window, const char* format, ...) VELMAROTH_PRINTF(2, 3);

int ShowMessageBox(const char* text, const char* caption, UINT type);
int ShowErrorBox(const char* text);
int ShowErrorBoxF(const char* format, ...) VELMAROTH_PRINTF(1, 2);
int ShowDebugErrorBoxF(const char* format, ...) VELMAROTH_PRINTF(1, 2);
void ReportOutOfMemory();
// A failure that ends the start before the report log may be open: an error box (headless: the
// report log if open) and, always, standard error.
void ReportStartFailure(const char* format, ...) VELMAROTH_PRINTF(1, 2);

// The graphics layer puts its full-screen box here while it runs full screen; null otherwise.
using FullScreenBoxFn = int (*)(const char* text, const char* caption, UINT type);
void SetFullScreenMessageBox(FullScreenBoxFn fn);

// The system lines after the version line: OS, CPU, memory and disk.
void WriteSystemReport();
std::string GetOsName();
std::string GetCpuName();
bool IsOsVersionAtLeast(int major, int minor);
