// Items: set-up from their definitions, placing on a tile, and growing with their size.
#include "actors/item_object.h"

#include <algorithm>

#include "records/stage_data.h"

namespace {

// Picture 0 and picture 1 for 15 drawn frames each, again and again.
constexpr int kItemPictures[] = {0, 15, 1, 1, 15, 1, -2, 0, 1};
constexpr const int* kItemAnimations[] = {kItemPictures, nullptr};

}  // namespace

void ItemObject::InitItemObject(int serial, const ItemDefinition& definition, int carried) {
  Def = definition;
  if (Def.scale == 0) Def.scale = 1;
  const StageData& s = CurrentStage;
  // Move mode 1: items float.
  InitMovable(serial, 0, 0, 0, Def.graphicNumber, kItemAnimations, 0, 16 - (s.itemW >> 1), 16 - (s.itemH >> 1),
              s.itemW, s.itemH, 32, 32, 0, 1, 0);
  ScrollSync = 0;
  Carried = carried;
  if (Carried) {
    // Carried items take part at once and keep their size.
    Present = 1;
    return;
  }
  SetScale(std::max<int>(1, Def.scale), 1);
}

void ItemObject::AdjustAfterScale(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  Y -= (newScale - oldScale) * (BaseBoxHeight + BasePictureOffsetY);
  ClampY(2);
}

int ItemObject::PlaceItemAtTile(int column, int row) {
  X = (column + kMapMarginTiles) * 32 + BasePictureOffsetX + 0.5;
  Y = (row + kMapMarginTiles) * 32 + BasePictureOffsetY;
  KeepCentreOnScale(std::max(1, GiantScale), 1);
  ClampX(2);
  return ClampY(2);
}
