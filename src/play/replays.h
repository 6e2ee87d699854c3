// Replays: the input record of an attempt (its seed and run-length streams of player 1's
// direction and held-button bits), replay files (the stage, the record and the progress
// snapshot of the attempt's start), the F1/F2 save keys and the main window's replay requests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/record_base.h"

class SaveData;
class StageData;
struct PlayerInput;

class ReplayRecord : public DataRecord {
 public:
  ReplayRecord();
  ReplayRecord(const ReplayRecord& other);
  ReplayRecord& operator=(const ReplayRecord& other);
  void RegisterFields(DataVersion version) override;
  // The four streams after the seed. A run shorter than one frame, a stream count the file
  // cannot hold, or value and run lists of different lengths mark the file damaged: such a
  // record would never end or would read past its runs.
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;

  std::vector<int16_t> directionValues;
  std::vector<int16_t> buttonValues;
  std::vector<int32_t> directionRuns;  // frames, parallel to directionValues
  std::vector<int32_t> buttonRuns;
  int32_t seed = 0;
  // Play-back cursors (not saved).
  int32_t directionIndex = 0;
  int32_t buttonIndex = 0;
  int32_t directionFramesUsed = 0;
  int32_t buttonFramesUsed = 0;
};

extern ReplayRecord CurrentReplay;   // the attempt being played
extern ReplayRecord PreviousReplay;  // the one before it

// "rpl4_693".
std::string ReplayExtension();

void RecordReplayFrame(ReplayRecord& record, const PlayerInput& input);
// 1 at the end of either stream (nothing is played then), else 0.
int PlayReplayFrame(ReplayRecord& record, PlayerInput& input);
void CopyReplayRecord(ReplayRecord& target, const ReplayRecord& source);
void ClearReplayRecord(ReplayRecord& record);

// 1 when the whole file was written and replaced any old one; 0 otherwise (an old file stays).
int WriteReplayFile(ReplayRecord& record, const char* path, StageData& stage, StageData& settings,
                    SaveData& snapshot);
// Reads a replay file. 1 when read; 0 when it cannot be opened or is damaged (a stage without
// its end marker, a short read, a bad stream): a damaged file is reported with its name and
// none of the targets changes. Files below version 173 carry no snapshot to read.
int ReadStageOrReplayFile(ReplayRecord& record, const char* path, StageData& stage, StageData& settingsTarget,
                          SaveData& snapshotTarget);

// The proposed replay name (without folder) for a stage name: the name with the replay
// extension and the first free suffix of _00.._08, _10.._18, ..., _80.._88 in
// "user_data\rpl4\"; the _88 name when all are taken; empty without a stage name.
std::string ProposeReplayFileName(const std::string& stageName);
// Shows the save dialog with the proposed name; 1 with the chosen path in out.
int ChooseReplayFileName(std::string& out, const std::string& stageName);

// The F1 (current) and F2 (previous) save keys; 1 when a replay was saved this frame.
int ReplayHotKeys();
// The title's replay item: asks the main window to load a replay; 1 when one was loaded.
int RequestReplayLoad();

// The main window's handlers (main thread). WM_USER+3 with a chosen file: read it into
// CurrentReplay, CurrentStage, StageOriginal and GameProgress, the path becoming the stage's
// file path; a file that cannot be read is reported in a box and not accepted.
bool LoadReplayForRequest(const char* path);
// WM_USER+4: the save dialog with the name proposed from GameProgress's stage name.
bool ChooseReplayFileNameForRequest(char* path, int size);
// WM_USER+4 with a chosen name: the current (previous 0) or the previous attempt (1). A write
// that fails plays the refusal sound and is not accepted; the game goes on.
bool WriteReplayForRequest(int previous, const char* path);
