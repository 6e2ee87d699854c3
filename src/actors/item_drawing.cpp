// Drawing of items: the item's two pictures with its optional overlay cell, the icon of the item
// a character carries, and the depth layer an item is drawn in.
#include <algorithm>

#include "actors/enemy_chara.h"
#include "actors/item_object.h"
#include "actors/sprite_cells.h"
#include "gfx/graphics.h"
#include "play/play_calls.h"

namespace {

constexpr int kOverlaySheet = 43;  // "bmp\Mark.bmp"
constexpr int kDepthLayers = 8;
constexpr int kIconCycle = 96;     // draws per cycle of the carried-item icon
constexpr int kIconShownFrom = 64;

}  // namespace

void DrawItem(ItemObject& item, DDSURFACEDATA* target, int hold) {
  const ItemDefinition& d = item.Def;
  if (d.hidden) return;
  const int picture = hold ? item.Sequencer.CurrentImage() : item.Sequencer.AdvanceAnimation();
  SpriteSource src;
  SpriteCell(src, SPRITE_ITEM, d.graphicKind, d.graphicNumber, d.graphicFrame, item.Facing, std::max(0, picture));
  const int size = std::max(1, item.GiantScale);
  const bool stretch = src.cellSizeFlag ? size != src.cellScale : size > 1;
  if (stretch) {
    DDBlt(target, item.ScreenLeft, item.ScreenTop, item.PictureWidth, item.PictureHeight, src.stretchSource,
          src.sourceX, src.sourceY, item.BasePictureWidth * src.cellScale, item.BasePictureHeight * src.cellScale,
          DDBLT_KEYED);
  } else {
    DDBltFast(target, item.ScreenLeft, item.ScreenTop, item.PictureWidth, item.PictureHeight, src.facingSurface,
              src.sourceX, src.sourceY, DDBLT_KEYED);
  }
  if (d.overlayFlag != 1) return;
  const int m = d.overlayChip;
  const int sx = (m / 15) * 32, sy = (m % 15) * 32;
  if (size > 1) {
    if (MarkDrawSurface)
      DDBlt(target, item.ScreenLeft, item.ScreenTop, item.PictureWidth, item.PictureHeight, MarkDrawSurface, sx, sy,
            32, 32, DDBLT_KEYED);
  } else {
    DDBltFast(target, item.ScreenLeft, item.ScreenTop, 32, 32, &SurfaceTable[kOverlaySheet], sx, sy, DDBLT_KEYED);
  }
}

void DrawCarriedItemIcon(EnemyChara& chara, DDSURFACEDATA* target, int frozen) {
  const ItemObject* item = chara.CarriedItem();
  if (!item || item->Def.graphicNumber == 0 || item->Def.hidden || chara.Def.transparent || !chara.IsOnScreen())
    return;
  // The cycle is a timer of play: it stands still while the stage is frozen.
  if (!frozen) ++chara.IconCounter;
  if (chara.IconCounter < kIconShownFrom) return;
  const int x = chara.ScreenLeft + chara.PictureWidth / 2 - (item->PictureWidth >> 2);
  const int y = chara.ScreenTop - (item->PictureHeight >> 1);
  DrawSpriteIcon(target, x, y, item->Def.graphicKind, item->Def.graphicNumber, item->Def.graphicFrame);
  if (!frozen && chara.IconCounter >= kIconCycle) chara.IconCounter = 0;
}

// The item's draw-layer byte (the one after its second picture number), as blocks have theirs.
int ItemLayer(const ItemObject& item) { return std::clamp<int>(item.Def.value10, 0, kDepthLayers - 1); }
