// The play scene: the one stage-play scene object. What the shell reads and writes of it stands
// here (frame rate, quit flag); the stage-play code fills in the rest.
#pragma once
#include "scene/scene_manager.h"

class PlayScene : public Scene {
 public:
  // Least form until stage play lands: the scene enters and stays in its first state.
  PlayScene();
  ~PlayScene() override;
  void FrameRateMeasured(int fps) override { Fps = fps; }

  int Fps = 0;       // frames per second, written every frame by RunFrame
  int QuitFlag = 0;  // set by WM_CLOSE while the pause loop runs
};

// The play scene while it exists, else null: the scene sets it when built and clears it when
// deleted, so a pointer to a deleted play scene never stays readable.
extern PlayScene* CurrentPlayScene;
