// The menu scenes and the calls the shell makes of the menu side (test play, the stage-file
// dialog's game start, the name-entry dialog). Least forms until the menus land.
#pragma once
#include "scene/scene_manager.h"

// A menu screen with nothing on it yet: it enters and stays in its first state.
class StandInMenuScene : public Scene {
 public:
  StandInMenuScene() { AddStateHandler(&StandInMenuScene::FadeIn); }
};

class TitleScene : public StandInMenuScene {};
class WorldMapScene : public StandInMenuScene {};
class MapMenuScene : public StandInMenuScene {};
class ChallengeSelectScene : public StandInMenuScene {};
class OptionScene : public StandInMenuScene {};

// Starts a game from a stage file (mode 0 from the stage-file dialog, 1 test play at start-up);
// 0 when the stage cannot be loaded.
int StartFromStageFile(const char* path, int mode);

// Builds the name-entry dialog (resource 102, owned by the main window), runs it modally and
// deletes it; false when it could not be allocated.
bool RunNameEntryDialog();
