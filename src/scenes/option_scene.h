// The options screen (scene kind 5): palette set, music switch, sound volume, ranking entry mode
// and ranking name; leaving saves "user_data\Option.dat" and returns to the title.
#pragma once
#include <cstdint>

#include "scenes/menu_scene_base.h"

// Rows by their index in the project's options menu.
enum OptionItem : int {
  OPTION_PALETTE = 0,
  OPTION_MUSIC = 1,
  OPTION_VOLUME = 2,
  OPTION_ENTRY_MODE = 3,
  OPTION_RANKING_NAME = 4,
  OPTION_BACK = 5,
};

class OptionScene : public MenuScene {
 public:
  OptionScene();
  ~OptionScene() override;
  void Enter() override;
  void FadeIn() override;
  void Options();
  void Leave() override;

  void DrawOptionList(DDSURFACEDATA* surface);
  void DrawFrame();
  void ApplyEditedValue();

  int rowCount = 1;
  int rows[6] = {};
  int editedItem = 0;
  int32_t oldValue = 0;
  int32_t* edited = nullptr;
  int32_t minimum = 0;
  int32_t maximum = 0;
};

// The music switch takes effect here: the music manager is shut down or started again.
void ApplyTitleBgmOption();
