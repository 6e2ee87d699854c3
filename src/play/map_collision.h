// Map collision of moving objects against the run-time tile map, the screen edges, the block
// under the hero's feet, the appearance conditions of blocks, characters, items and flows, and
// the deletion areas. Results: 0 nothing to do, 2 the map kills the object.
#pragma once
#include <vector>

#include "play/play_scene.h"

bool BlockConditionHolds(const MapBlock& block);
bool CharaConditionHolds(CharaObject& chara);
bool ItemConditionHolds(ItemObject& item);
bool FlowConditionHolds(RunningFlow& flow, CharaObject& chara);
bool EvaluateConditionList(const std::vector<ConditionRecord>& conditions, int mode, CharaObject* subject);
bool EvaluateCondition(const ConditionRecord& condition, CharaObject* subject);

int StrongestTileAlongEdge(const CharaObject& object, int x1, int y1, int x2, int y2);
int StrongestTileUnderFeet(const CharaObject& object);
int StrongestTileAtCorners(int leftColumn, int topRow, int rightColumn, int bottomRow, int group);

int CollideLeft(CharaObject& object);
int CollideRight(CharaObject& object);
int CollideTop(CharaObject& object);
int CollideBottom(CharaObject& object);
int CollideMapX(CharaObject& object);
int CollideMapY(CharaObject& object);
int ReprobeMapX(CharaObject& object);
int ReprobeMapY(CharaObject& object);

void ClampToScreenX(CharaObject& object);
// 2 when a walking object fell out at the bottom.
int ClampToScreenY(CharaObject& object);

void ApplyFootBlockEffect(HeroChara& hero);
// 0, or ApplyItem's non-zero result (1 run end, 2 the hero dies).
int ApplyFootBlockItem(HeroChara& hero);

bool IsObjectBlocked(CharaObject& object);
// Area 0 characters, 1 block characters, 2 items, 3 and 4 shots of player / computer firers.
bool IsOutsideArea(const MovableObject& object, int area);
