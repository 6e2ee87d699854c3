// The play scene: the one stage-play scene object. What the shell reads and writes of it stands
// here (frame rate, quit flag); the stage-play code fills in the rest.
#pragma once
#include <string>

#include "app/scene_manager.h"

class PlayScene : public Scene {
 public:
  // Least form until stage play lands: the scene enters and stays in its first state.
  PlayScene() { AddStateHandler(&PlayScene::FadeIn); }
  int Fps = 0;       // frames per second, written every frame by RunFrame
  int QuitFlag = 0;  // set by WM_CLOSE while the pause loop runs

  // --- run end, rankings and replays (menus) ---
  std::string RankingName;  // the run's ranking name, edited by the name-entry dialog
};

// The play scene while it exists (set by EnsureScene), else null.
extern PlayScene* CurrentPlayScene;
