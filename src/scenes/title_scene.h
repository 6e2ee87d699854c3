// The title screen (scene kind 0): the title picture with the menu of the enabled title items,
// the save-slot list of "continue", and the set-ups of the games it starts.
#pragma once
#include "scenes/menu_scene_base.h"

// Menu and load-list positions; the picture menu's x is set once from the menu picture's width.
struct TitleLayoutData {
  int menuX = 192;
  int menuY = 240;
  int listX = 152;
  int listY = 160;
};
extern TitleLayoutData TitleLayout;

class TitleScene : public MenuScene {
 public:
  TitleScene();
  ~TitleScene() override;
  void Enter() override;
  void FadeIn() override;
  void TitleMenu();
  void LoadList();
  void Leave() override;

  void BuildMenuSurface();
  void RenderMenu(DDSURFACEDATA* surface);
  void Draw();

  int itemCount = 1;
  int items[7] = {};
  int listTop = 0;
  int listRows = 0;
};

// Resets GameProgress for a new story game at the world map's start.
void StartNewStory();
// Resets GameProgress for a free game and loads the stage file (mode: the stage loader's name
// mode). A replay file is read as a replay and played back. 1 when the file loaded.
int StartFromStageFile(const char* path, int mode);
// True when the last StartFromStageFile read a replay file.
bool LastStartWasReplay();
// The stage-file dialog of the free item; the accepted flag.
int RequestStageFileDialog();
