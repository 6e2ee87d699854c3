// The world map (scene kind 1): the hero walks cell by cell over the project's map, each node
// shows the first of its entries whose conditions hold, and a stage entry asks whether to play.
#pragma once
#include "scenes/menu_cursor.h"
#include "scenes/menu_scene_base.h"

class WorldMapEntry;
class WorldMapNode;

struct WorldMapLayoutData {
  int questionX = 0;  // recomputed every frame
  int questionY = 260;
  int overlayX = 367;
  int overlayY = 64;
};
extern WorldMapLayoutData WorldMapLayout;

class WorldMapScene : public MenuScene {
 public:
  WorldMapScene();
  ~WorldMapScene() override;
  void Enter() override;
  void FadeIn() override;
  void MapCursor();
  void StageEntry();
  void Leave() override;

  void SetMapCamera(const CursorState& state);
  void MoveMapCursor();
  void LookUpCursorCell();
  void ShowMapEntryInfo();
  void PrepareMapStageStart();
  void DrawWorldMapScreen(bool withInfo);
  void RenderWorldMap(DDSURFACEDATA* image);
  void DrawMapHero();
  void CreateRankingOverlay();
  void DrawRankingOverlay();
  // Buttons 3 and 4: the ranking overlay and its category.
  void HandleRankingButtons();

  int cameraX = 0;
  int cameraY = 0;
  WorldMapNode* node = nullptr;
  WorldMapEntry* variant = nullptr;
  int facing = 0;  // 0 down, 1 up, 2 left, 3 right
  CursorState saved;
  CursorState lastShown;
  int bestScore = 0;
};

WorldMapEntry* SelectMapEntryVariant(WorldMapNode* node);
bool IsEntryCleared(const WorldMapEntry* variant);
bool IsEntryPassable(const WorldMapEntry* variant);
// A compare operator with the variable on the left. 6 "multiple of" holds for a value of 0,
// 7 "not a multiple of" never does; any other operator fails.
bool CompareMapCondition(int32_t variable, int32_t value, int32_t op);
int MapCellIndex(int x, int y);
// The progress's current map entry is the entry's number counted over all nodes in order.
int MapEntryNumber(const WorldMapEntry* entry);
WorldMapEntry* MapEntryByNumber(int number);
