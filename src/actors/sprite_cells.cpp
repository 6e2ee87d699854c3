/*
 * Turns a graphic kind and number into a place to read pixels from: an entry of SurfaceTable or
 * CharaExcSurfaces plus the top-left corner of a cell. SelectSpriteSurfaces sets the shared mark
 * and effect pointers, SpriteCell fills a SpriteSource that the caller draws from later, and
 * DrawSpriteIcon looks up a cell and blits it at once. SpriteCell and SelectSpriteSurfaces both
 * read DD_VideoStretch, so the pointers have to be selected again if that setting changes, whereas
 * SpriteCell picks it up on its next call.
 */
#include "actors/sprite_cells.h"

#include "gfx/graphics.h"
#include "records/database.h"
#include "runtime/checked_access.h"
#include "records/system_ini.h"

DDSURFACEDATA* MarkDrawSurface = nullptr;
DDSURFACEDATA* EffectWorkSurface = nullptr;
DDSURFACEDATA* EffectWorkSurfaceLarge = nullptr;
// OwnSurface hands out addresses of these elements, so resizing the vector can leave pointers kept
// in a SpriteSource dangling.
std::vector<DDSURFACEDATA> CharaExcSurfaces;
std::vector<DDSURFACEFILE> CharaExcSurfaceFiles;

namespace {

constexpr int kBlockSheet = 2;
constexpr int kCharacterSheet = 4;  // 4 + 2s (+1 mirrored); system-memory copies 18 entries on
constexpr int kCopyDistance = 18;
constexpr int kItemSheet = 40;
constexpr int kItemMini = 42;
constexpr int kPaddedShots = 63;  // 64: mirrored
constexpr int kMarkSheet = 43;
constexpr int kSheetsPerKind = 8;

DDSURFACEDATA* Table(int i) { return &SurfaceTable[i]; }

// Own-bitmap surface i of CharaExcSurfaces, or null when it was never loaded.
DDSURFACEDATA* OwnSurface(int i) {
  if (CharaExcSurfaces.empty()) return nullptr;
  return &CheckedAt(CharaExcSurfaces, i);
}

// Cell size of own bitmap n for drawing: 1 unless the record asks for its own.
int OwnCellSize(int n, bool& flag) {
  const BmpCharaExcRecord& r = CheckedAt(ProjectDatabase.Bmp_CharaExc, n);
  flag = r.largeCellFlag != 0;
  return flag ? r.UsableCellSize() : 1;
}

// Own bitmaps are 16 small cells (512 pixels) wide, so larger cells leave fewer per row. With k =
// 2 and column 10, perRow is 8 and the cell starts at (128, 64). k has to be 1 to 16, because
// perRow is a divisor.
void OwnCell(int column, int k, int& sx, int& sy) {
  int perRow = 16 / k;
  if (column < 0) column = 0;
  sx = (column % perRow) * 32 * k;
  sy = (column / perRow) * 32 * k;
}

}  // namespace

void SelectSpriteSurfaces() {
  // With video stretching allowed the stretches read the video sheets; otherwise the copies.
  // (The OpenGL back end shares one texture between them, so the choice is the same there.)
  bool video = SystemIni.DD_VideoStretch != 0;
  MarkDrawSurface = Table(video ? kMarkSheet : kMarkSheet + 1);
  EffectWorkSurface = Table(video ? 67 : 68);
  EffectWorkSurfaceLarge = Table(70);
}

void SpriteCell(SpriteSource& s, int use, int kind, int n, int b, int facing, int c) {
  s.cellSizeFlag = 0;
  s.cellScale = 1;
  // Later code adds facing to a table index and also uses 1 - facing for the opposite sheet, so
  // any value but 1 has to become 0.
  facing = facing == 1 ? 1 : 0;
  const bool chara = use == SPRITE_CHARACTER;
  switch (kind) {
    case GRAPHIC_BLOCK:
      s.facingSurface = s.otherSurface = Table(kBlockSheet);
      s.facingCopy = s.otherCopy = Table(kBlockSheet + 1);
      // Numbers run down the sheet, 15 to a column: n = 32 gives (64, 64).
      s.sourceX = (n / 15) * 32;
      s.sourceY = (n % 15) * 32;
      break;
    case GRAPHIC_CHARACTER: {
      int sheet = n / 15;
      int face = facing;
      s.sourceY = (n % 15) * 32;
      // A character picks its sheet by facing. Other users have no facing, so their column carries
      // it: 23 means column 3 of the mirrored sheet.
      if (chara) {
        s.sourceX = (b + c) * 32;
      } else if (b < 20) {
        face = 0;
        s.sourceX = b * 32;
      } else {
        face = 1;
        s.sourceX = (b - 20) * 32;
      }
      bool sheetOk = n >= 0 && sheet < kSheetsPerKind;
      // A bad sheet number uses entry 0 here only to keep the table index in range; the test below
      // then resets the cell. For n = 37 the sheet is 2, the row 7 and the entry 8, with its copy
      // at 26.
      int entry = kCharacterSheet + 2 * (sheetOk ? sheet : 0);
      s.facingSurface = Table(entry + face);
      s.otherSurface = chara ? Table(entry + 1 - face) : s.facingSurface;
      s.facingCopy = Table(entry + face + kCopyDistance);
      s.otherCopy = chara ? Table(entry + 1 - face + kCopyDistance) : s.facingCopy;
      const DDSURFACEDATA* sd = s.facingSurface;
      // A cell outside its sheet (or a sheet that does not exist) shows the first cell.
      if (!sheetOk || s.sourceX < 0 || s.sourceY >= sd->nHeight || s.sourceX >= sd->nWidth) {
        s.facingSurface = s.otherSurface = Table(kCharacterSheet);
        s.facingCopy = s.otherCopy = Table(kCharacterSheet + kCopyDistance);
        s.sourceX = s.sourceY = 0;
      }
      break;
    }
    case GRAPHIC_ITEM:
      s.facingSurface = s.otherSurface = Table(kItemSheet);
      s.facingCopy = s.otherCopy = Table(kItemSheet + 1);
      // Each item number owns two 32-pixel frames side by side. For n = 17 and image 1 the cell is
      // at (96, 64); users other than SPRITE_ITEM stay on the first frame.
      s.sourceX = (n / 15) * 64 + (use == SPRITE_ITEM ? c * 32 : 0);
      s.sourceY = (n % 15) * 32;
      break;
    case GRAPHIC_SHOT:
      // Shots have no separate copies here, so the copy pointers repeat the sheet and the stretch
      // choice below makes no difference. Column and image are ignored.
      if (chara) {
        s.facingSurface = s.facingCopy = Table(kPaddedShots + facing);
        s.otherSurface = s.otherCopy = Table(kPaddedShots + 1 - facing);
      } else {
        s.facingSurface = s.facingCopy = s.otherSurface = s.otherCopy = Table(kPaddedShots);
      }
      s.sourceX = (n / 30) * 64;
      s.sourceY = (n % 30) * 32;
      break;
    case GRAPHIC_OWN: {
      int face = chara ? facing : 0;
      // Entries count from 1. For n = 3 the surfaces are 8 as stored, 9 mirrored, and 10 and 11
      // their copies, so base + 3 - face is the opposite facing's copy.
      int base = (n - 1) * 4;
      s.facingSurface = OwnSurface(base + face);
      s.facingCopy = OwnSurface(base + face + 2);
      s.otherSurface = chara ? OwnSurface(base + 1 - face) : s.facingSurface;
      s.otherCopy = chara ? OwnSurface(base + 3 - face) : s.facingCopy;
      // Only a character adds its image to the column here; an item with an own bitmap ignores it.
      int column = chara ? b + c : b;
      bool flag = false;
      int k = OwnCellSize(n, flag);
      if (flag) {
        s.cellSizeFlag = 1;
        s.cellScale = k;
      }
      OwnCell(column, k, s.sourceX, s.sourceY);
      break;
    }
    default:
      break;
  }
  bool video = SystemIni.DD_VideoStretch != 0;
  s.stretchSource = video ? s.facingSurface : s.facingCopy;
  s.otherStretchSource = video ? s.otherSurface : s.otherCopy;
}

// Reads the copies whatever the stretch setting is, except for shots, which have one sheet. The
// column matters only for characters and own bitmaps.
void DrawSpriteIcon(DDSURFACEDATA* dst, int x, int y, int kind, int n, int column) {
  switch (kind) {
    case GRAPHIC_BLOCK:
      DDBlt(dst, x, y, 16, 16, Table(kBlockSheet + 1), (n / 15) * 32, (n % 15) * 32, 32, 32, DDBLT_KEYED);
      break;
    case GRAPHIC_CHARACTER: {
      int sheet = n / 15;
      if (n < 0 || sheet >= kSheetsPerKind) sheet = 0;
      DDBlt(dst, x, y, 16, 16, Table(22 + 2 * sheet), column * 32, (n % 15) * 32, 32, 32, DDBLT_KEYED);
      break;
    }
    case GRAPHIC_ITEM:
      // The mini sheet already holds 16-pixel icons, so this is a plain copy without shrinking.
      // Columns are still 32 apart but rows only 16: n = 17 reads from (32, 32).
      DDBltFast(dst, x, y, 16, 16, Table(kItemMini), (n / 15) * 32, (n % 15) * 16, DDBLT_KEYED);
      break;
    case GRAPHIC_SHOT:
      DDBlt(dst, x, y, 16, 16, Table(kPaddedShots), (n / 30) * 64, (n % 30) * 32, 32, 32, DDBLT_KEYED);
      break;
    case GRAPHIC_OWN: {
      bool flag = false;
      int k = OwnCellSize(n, flag);
      int sx = 0, sy = 0;
      OwnCell(column, k, sx, sy);
      // The surface is null when no own bitmaps were loaded, and then no icon is drawn.
      if (DDSURFACEDATA* src = OwnSurface((n - 1) * 4 + 2))
        DDBlt(dst, x, y, 16, 16, src, sx, sy, 32 * k, 32 * k, DDBLT_KEYED);
      break;
    }
    default:
      break;
  }
}
