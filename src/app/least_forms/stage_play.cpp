// Stand-in for stage play (see stage_play.h): there are no replays yet; every replay request
// reads and writes nothing and reports failure.
#include "app/least_forms/stage_play.h"

PlayScene* CurrentPlayScene = nullptr;

bool LoadReplayForRequest(const char*) { return false; }
bool ChooseReplayFileNameForRequest(char*, int) { return false; }
bool WriteReplayForRequest(int, const char*) { return false; }
