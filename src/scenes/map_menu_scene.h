// The world-map menu (scene kind 2): save into a story slot, auto-save on or off, back to the
// map, or give up and go to the title.
#pragma once
#include "scenes/menu_scene_base.h"

struct MapMenuLayoutData {
  int menuX = 264, menuY = 192;
  int totalScoreY = 260;
  int listX = 152, listY = 160;
  int saveQuestionY = 400;
  int autoSaveQuestionY = 224;
  int noticeY = 232;
  int toTitleQuestionY = 224;
};
extern MapMenuLayoutData MapMenuLayout;

class MapMenuScene : public MenuScene {
 public:
  MapMenuScene();
  ~MapMenuScene() override;
  void Enter() override;
  void FadeIn() override;
  void Menu();
  void Save();
  void AutoSave();
  void BackToMap();
  void ToTitle();
  void Leave() override;
  void DrawMapMenu();

  int itemCount = 1;
  int items[4] = {};
  int listTop = 0;
  int listRows = 0;
};
