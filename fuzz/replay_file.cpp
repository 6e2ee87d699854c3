// A replay file: the stage part with its end marker, the input streams and the progress
// snapshot, read into fresh targets.
#include <cstdio>

#include "fuzz/support/fuzz_support.h"
#include "play/replays.h"
#include "records/stage_data.h"
#include "records/user_data.h"
#include "runtime/player_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;
  std::string path = WriteFuzzInput(data, size, "replay.rpl4_693");
  ReplayRecord record;
  StageData stage, settings;
  SaveData snapshot;
  if (ReadStageOrReplayFile(record, path.c_str(), stage, settings, snapshot)) {
    PlayerInput input;
    // Every stream must end: runs are at least one frame long.
    while (PlayReplayFrame(record, input) == 0) {
    }
  }
  std::remove(path.c_str());
  return 0;
}
