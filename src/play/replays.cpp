// Least form until replays land: every replay request reads and writes nothing and reports
// failure, so the main window answers "not accepted".
#include "play/replays.h"

bool LoadReplayForRequest(const char*) { return false; }
bool ChooseReplayFileNameForRequest(char*, int) { return false; }
bool WriteReplayForRequest(int, const char*) { return false; }
