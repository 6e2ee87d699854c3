// Where a picture of a stage object comes from: the sheet for its facing, the system-memory
// copies, the cell, and the draw state of an invincible flash; and the 16 x 16 icons of any
// graphic kind that pop-ups and carried items show.
#pragma once
#include <vector>

#include "gfx/dd_blit.h"
#include "gfx/dd_types.h"

struct SpriteSource {
  DDSURFACEDATA* facingSurface = nullptr;  // the sheet for the object's facing
  DDSURFACEDATA* facingCopy = nullptr;     // its system-memory copy
  DDSURFACEDATA* otherSurface = nullptr;   // the sheet of the opposite facing
  DDSURFACEDATA* otherCopy = nullptr;
  DDSURFACEDATA* stretchSource = nullptr;  // what stretched draws read
  DDSURFACEDATA* otherStretchSource = nullptr;
  int drawStateFlag = 0;  // 1: draw with drawState (an invincible flash)
  DDDRAWSTATE drawState;
  int cellSizeFlag = 0;  // an own bitmap with its own cell size
  int cellScale = 1;     // 1, or that cell size in 32-pixel units
  int sourceX = 0, sourceY = 0;
};

// Graphic kinds of characters, items and icons.
enum GraphicKind : int { GRAPHIC_BLOCK = 0, GRAPHIC_CHARACTER = 1, GRAPHIC_ITEM = 2, GRAPHIC_SHOT = 3, GRAPHIC_OWN = 4 };
// Object types of SpriteCell: a character faces, an item has two frames, others neither.
enum SpriteUse : int { SPRITE_OTHER = 0, SPRITE_CHARACTER = 1, SPRITE_ITEM = 2 };

// The surfaces chosen when the play scene is entered: the mark sheet for stretched marks and the
// two scratch surfaces of the character effects.
extern DDSURFACEDATA* MarkDrawSurface;
extern DDSURFACEDATA* EffectWorkSurface;
extern DDSURFACEDATA* EffectWorkSurfaceLarge;
// Own bitmaps: four surfaces per Bmp_CharaExc entry from 1 (as stored, mirrored, and the
// system-memory copy of each) and their files.
extern std::vector<DDSURFACEDATA> CharaExcSurfaces;
extern std::vector<DDSURFACEFILE> CharaExcSurfaceFiles;

void SelectSpriteSurfaces();

// Fills the record for graphic kind and number, column (base column plus state offsets) and
// image (the animation's frame, added to the column for characters and items).
void SpriteCell(SpriteSource& source, int use, int kind, int number, int column, int facing, int image);
// A 16 x 16 icon, colour-keyed; an unknown kind draws nothing.
void DrawSpriteIcon(DDSURFACEDATA* dst, int x, int y, int kind, int number, int column);
