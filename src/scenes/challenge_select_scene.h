// The challenge select (scene kind 3): the numbered challenge stages with their cleared signs and
// best scores, the ranking table of the stage under the cursor, and the start of a challenge run.
#pragma once
#include "scenes/menu_scene_base.h"

struct ChallengeLayoutData {
  int overlayX = 292;
  int overlayY = 108;
};
extern ChallengeLayoutData ChallengeLayout;

class ChallengeSelectScene : public MenuScene {
 public:
  ChallengeSelectScene();
  ~ChallengeSelectScene() override;
  void Enter() override;
  void FadeIn() override;
  void Select();
  void Leave() override;

  void PreviewChallengeStage(int n);
  void RefreshCounts();
  void DrawChallengeScreen(DDSURFACEDATA* surface);
  void DrawFrame();

  int listTop = 0;
  int stageCount = 0;
  int visibleRows = 0;
};
