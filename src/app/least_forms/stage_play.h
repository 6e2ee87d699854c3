// Stand-in for stage play until that subsystem lands: the play scene with the members the shell
// touches, and the replay-file work of the main window's replay requests. The stage-play
// subsystem replaces this file (and stage_play.cpp).
#pragma once
#include "app/scene_manager.h"

class PlayScene : public Scene {
 public:
  PlayScene() { AddStateHandler(&PlayScene::FadeIn); }
  int Fps = 0;       // frames per second, written every frame by RunFrame
  int QuitFlag = 0;  // set by WM_CLOSE while the pause loop runs
};

// The play scene while it exists (set by EnsureScene), else null.
extern PlayScene* CurrentPlayScene;

// WM_USER+3 with a chosen file: ReadStageOrReplayFile into CurrentReplay, CurrentStage,
// StageOriginal and GameProgress, then the path becomes CurrentStage's file path.
bool LoadReplayForRequest(const char* path);
// WM_USER+4: ChooseReplayFileName from GameProgress's stage file name; false when cancelled.
bool ChooseReplayFileNameForRequest(char* path, int size);
// WM_USER+4 with a chosen name: WriteReplayFile of CurrentReplay with CurrentReplayStart
// (previous 0) or PreviousReplay with PreviousReplayStart (previous 1).
bool WriteReplayForRequest(int previous, const char* path);
