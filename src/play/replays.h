// Replay files: what the main window's replay requests (WM_USER+3, WM_USER+4) call.
#pragma once

// WM_USER+3 with a chosen file: ReadStageOrReplayFile into CurrentReplay, CurrentStage,
// StageOriginal and GameProgress, then the path becomes CurrentStage's file path.
bool LoadReplayForRequest(const char* path);
// WM_USER+4: ChooseReplayFileName from GameProgress's stage file name; false when cancelled.
bool ChooseReplayFileNameForRequest(char* path, int size);
// WM_USER+4 with a chosen name: WriteReplayFile of CurrentReplay with CurrentReplayStart
// (previous 0) or PreviousReplay with PreviousReplayStart (previous 1).
bool WriteReplayForRequest(int previous, const char* path);
