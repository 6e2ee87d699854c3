// The pictures around play: the title screen (a hill with a castle, the hero and a slime under
// the game's name), the world map's chips (sea, grass, trees, mountains, walls, the path and a
// bridge) and its stage markers (a flag, a cave mouth and a tower, each plain and cleared).
#include <cmath>
#include <string>
#include <vector>

#include "sample/sample_parts.h"
#include "sample/sample_picture.h"

namespace sample {
namespace {

// Paints three palette pictures in memory, the title, the world map chips and the stage markers,
// and saves them as bitmaps through WriteScenery. Small painters take a cell's top left corner and
// work in layers, so ground or water comes first and later shapes cover it. Marker cells start out
// transparent (kKey) and get their outline once the marker is drawn. The title goes from the sky
// forward to the logo and the stamped figures. Scatter comes from a hash of the coordinates, 0 to
// 96, so the pictures repeat exactly from run to run.
int Hash(int x, int y) {
  unsigned v = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
  v ^= v >> 15;
  return static_cast<int>(v % 97);
}

// --- world map chips --------------------------------------------------------------------------

void Water(Picture& p, int x0, int y0) {
  p.Rect(x0, y0, 32, 32, Ramp(5, 12));
  // The remainder by 26 keeps a 6 pixel wave inside the 32 pixel cell: the four start at columns
  // 3, 12, 21 and 4.
  for (int k = 0; k < 4; ++k) {
    const int wx = x0 + (k * 9 + 3) % 26, wy = y0 + 4 + k * 7;
    p.Rect(wx, wy, 6, 1, Ramp(4, 22));
    p.Rect(wx + 1, wy - 1, 4, 1, Ramp(4, 18));
  }
}

void Grass(Picture& p, int x0, int y0) {
  // The hash takes coordinates within the cell, so grass chips come out identical. Of its 97
  // values, 0 to 9 give a dark pixel and 91 to 96 a light one.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) p.Set(x0 + x, y0 + y, Ramp(3, Hash(x, y) < 10 ? 12 : Hash(x, y) > 90 ? 18 : 15));
  for (int k = 0; k < 5; ++k) {
    // The tip lands in columns 2 to 29 and rows 3 to 28, which leaves room in the cell for the two
    // blades beside and below it.
    const int gx = x0 + Hash(k, 3) % 28 + 2, gy = y0 + Hash(3, k) % 26 + 3;
    p.Set(gx, gy, Ramp(3, 22));
    p.Set(gx - 1, gy + 1, Ramp(3, 20));
    p.Set(gx + 1, gy + 1, Ramp(3, 20));
  }
}

void Tree(Picture& p, int cx, int cy) {
  p.Rect(cx - 1, cy + 4, 3, 6, Ramp(1, 8));
  // The factor 1.4 flattens the crown to 13 pixels wide and 11 high. It is drawn after the trunk
  // and hides the trunk's top two rows.
  for (int j = -7; j <= 5; ++j)
    for (int i = -6; i <= 6; ++i)
      if (i * i + j * j * 1.4 <= 42) p.Set(cx + i, cy + j, Ramp(3, i + j < -4 ? 16 : i + j > 4 ? 6 : 10));
}

void Mountain(Picture& p, int x0, int y0) {
  Grass(p, x0, y0);
  for (int y = 0; y < 26; ++y) {
    // The slope widens from 1 pixel at the peak to 29 at the foot (25 * 15 / 26 = 14 to either
    // side). The top 8 rows are snow, and the left half is the lit one.
    const int half = y * 15 / 26;
    for (int i = -half; i <= half; ++i)
      p.Set(x0 + 16 + i, y0 + 4 + y, y < 8 ? (i < 0 ? kWhite : Ramp(7, 22)) : Ramp(7, i < 0 ? 14 : 9));
  }
}

void Wall(Picture& p, int x0, int y0) {
  p.Rect(x0, y0, 32, 32, Ramp(7, 7));
  for (int r = 0; r < 4; ++r)
    for (int c = -1; c < 3; ++c) {
      // Odd rows shift by half a brick and are clipped to the cell. They start with an 8 pixel
      // piece and end with a 7 pixel one, which together make a full 15 pixel brick where two wall
      // chips meet.
      const int bx = std::max(0, c * 16 + (r % 2) * 8 + 1), ex = std::min(32, c * 16 + (r % 2) * 8 + 16);
      // In even rows the bricks for c = -1 and c = 2 fall wholly outside the cell and clip to
      // nothing.
      if (ex > bx) {
        p.Rect(x0 + bx, y0 + r * 8 + 1, ex - bx, 6, Ramp(7, 15));
        p.Rect(x0 + bx, y0 + r * 8 + 1, ex - bx, 1, Ramp(7, 21));
      }
    }
}

void Path(Picture& p, int x0, int y0) {
  Grass(p, x0, y0);
  // The path runs the full width so that neighbouring chips join, with four rows of grass left
  // above and below it.
  for (int y = 4; y < 28; ++y)
    for (int x = 0; x < 32; ++x) p.Set(x0 + x, y0 + y, Ramp(2, (y == 4 || y == 27) ? 10 : Hash(x, y) < 12 ? 14 : 17));
}

void Bridge(Picture& p, int x0, int y0) {
  Water(p, x0, y0);
  // Planks are 3 pixels wide at a pitch of 4, so the water drawn before shows through the gaps.
  // The rails come last to cover the plank ends.
  for (int x = 0; x < 32; x += 4) {
    p.Rect(x0 + x, y0 + 4, 3, 24, Ramp(1, 16));
    p.Rect(x0 + x, y0 + 4, 1, 24, Ramp(1, 21));
  }
  p.Rect(x0, y0 + 3, 32, 2, Ramp(1, 9));
  p.Rect(x0, y0 + 27, 32, 2, Ramp(1, 9));
}

Picture WorldMapChipSheet() {
  Picture p(512, 512, kKey);
  for (int i = 0; i < 256; ++i) {
    // Chips are numbered along rows of five, so chip 7 sits at (64, 32). The sheet's height ends
    // the loop at chip 80, and the columns from x = 160 on stay transparent.
    const int x = 32 * (i % 5), y = 32 * (i / 5);
    if (y >= 512) break;
    // The ten kinds repeat every two rows: chip 17 looks like chip 7.
    switch (i % 10) {
      case kWorldWater: Water(p, x, y); break;
      case kWorldGrass: Grass(p, x, y); break;
      case kWorldTrees:
        Grass(p, x, y);
        Tree(p, x + 9, y + 10);
        Tree(p, x + 22, y + 18);
        break;
      case kWorldMountain: Mountain(p, x, y); break;
      case kWorldWall: Wall(p, x, y); break;
      case kWorldPath: Path(p, x, y); break;
      case kWorldBridge: Bridge(p, x, y); break;
      default: Grass(p, x, y); break;
    }
  }
  return p;
}

// --- world map markers ------------------------------------------------------------------------

void FlagMarker(Picture& p, int x0, int y0, bool cleared) {
  p.Rect(x0 + 10, y0 + 4, 2, 24, Ramp(7, 20));
  p.Rect(x0 + 12, y0 + 5, 12, 8, cleared ? Ramp(3, 22) : Ramp(0, 20));
  p.Rect(x0 + 12, y0 + 5, 12, 2, cleared ? Ramp(3, 27) : Ramp(0, 26));
  p.Rect(x0 + 6, y0 + 27, 10, 3, Ramp(7, 12));
}

void CaveMarker(Picture& p, int x0, int y0, bool cleared) {
  for (int y = 0; y < 20; ++y) {
    // The mound grows from 8 to 26 pixels wide over its 20 rows while its shade darkens from 15 to
    // 9.
    const int half = 4 + y * 10 / 20;
    p.Rect(x0 + 16 - half, y0 + 8 + y, 2 * half, 1, Ramp(7, 15 - y / 3));
  }
  for (int j = 0; j < 10; ++j) p.Rect(x0 + 11, y0 + 18 + j, 10, 1, kBlack);
  // Two narrower rows above the opening round off its top.
  p.Rect(x0 + 12, y0 + 16, 8, 2, kBlack);
  if (cleared) p.Rect(x0 + 14, y0 + 4, 4, 4, Ramp(2, 28));
}

void TowerMarker(Picture& p, int x0, int y0, bool cleared) {
  p.Rect(x0 + 9, y0 + 8, 14, 22, Ramp(7, 16));
  for (int k = 0; k < 4; ++k) p.Rect(x0 + 9 + 4 * k, y0 + 5, 2, 3, Ramp(7, 16));
  p.Rect(x0 + 9, y0 + 8, 14, 1, Ramp(7, 24));
  p.Rect(x0 + 14, y0 + 22, 4, 8, kBlack);
  p.Rect(x0 + 15, y0 + 13, 2, 4, cleared ? Ramp(2, 28) : kBlack);
  p.Rect(x0 + 16, y0 + 0, 1, 5, Ramp(7, 20));
  p.Rect(x0 + 17, y0 + 0, 5, 3, cleared ? Ramp(3, 22) : Ramp(0, 20));
}

void OutlineCell(Picture& p, int x0, int y0) {
  std::vector<std::pair<int, int>> edge;
  for (int y = y0; y < y0 + 32; ++y)
    for (int x = x0; x < x0 + 32; ++x) {
      // Transparent pixels alone are changed, so the marker keeps its shape. Neighbours that are
      // already black do not count, which keeps the line one pixel wide. The bounds test keeps the
      // neighbouring cells' drawings out of it.
      if (p.Get(x, y) != kKey) continue;
      for (const auto& q : {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}})
        if (q.first >= x0 && q.first < x0 + 32 && q.second >= y0 && q.second < y0 + 32 &&
            p.Get(q.first, q.second) != kKey && p.Get(q.first, q.second) != kBlack) {
          edge.emplace_back(x, y);
          break;
        }
    }
  for (const auto& e : edge) p.Set(e.first, e.second, kBlack);
}

Picture WorldEventSheet() {
  Picture p(256, 256, kKey);
  void (*markers[3])(Picture&, int, int, bool) = {FlagMarker, CaveMarker, TowerMarker};
  for (int row = 0; row < 8; ++row)
    for (int cleared = 0; cleared < 2; ++cleared) {
      // Rows cycle through flag, cave and tower, so row 4 is a cave again. Column 0 is the plain
      // marker and column 1 the cleared one.
      markers[row % 3](p, 32 * cleared, 32 * row, cleared != 0);
      OutlineCell(p, 32 * cleared, 32 * row);
    }
  return p;
}

// --- title ------------------------------------------------------------------------------------

// A cell of a sheet copied onto the picture at a scale, transparent pixels left out.
void Stamp(Picture& dst, const Picture& src, int sx, int sy, int w, int h, int dx, int dy, int scale) {
  // Integer division repeats a source pixel scale times in both directions: at scale 3, target
  // columns 0 to 2 read source column 0.
  for (int y = 0; y < h * scale; ++y)
    for (int x = 0; x < w * scale; ++x) {
      const int c = src.Get(sx + x / scale, sy + y / scale);
      if (c != kKey) dst.Set(dx + x, dy + y, c);
    }
}

// The 3 x 5 letters of the logo.
const char* Letter(char c) {
  // Fifteen digits give five rows of three from the top, read as g[row * 3 + column]. An unlisted
  // character comes out blank, still with fifteen digits so that the index stays valid.
  switch (c) {
    case 'V': return "101101101101010";
    case 'E': return "111100110100111";
    case 'L': return "100100100100111";
    case 'M': return "101111111101101";
    case 'A': return "010101111101101";
    case 'R': return "110101110101101";
    case 'O': return "010101101101010";
    case 'T': return "111010010010010";
    case 'H': return "101101111101101";
    default: return "000000000000000";
  }
}

Picture TitlePicture() {
  Picture p(640, 480, kSky);
  for (int y = 0; y < 480; ++y) p.Rect(0, y, 640, 1, Ramp(5, 8 + y * 16 / 480));
  // stars high up, a moon
  for (int k = 0; k < 40; ++k) p.Set(Hash(k, 1) * 640 / 97, Hash(1, k) * 120 / 97, Ramp(7, 20 + k % 8));
  p.Ball(548, 70, 30, 2);
  // far hills with the castle on the highest
  for (int x = 0; x < 640; ++x) {
    const int far = 300 + static_cast<int>(30 * std::sin(x / 90.0) + 12 * std::sin(x / 31.0));
    p.Rect(x, far, 1, 480 - far, Ramp(4, 7));
  }
  const int cx = 520, cy = 250;
  // The castle stands at fixed coordinates and does not follow the sine curve. The ridge is at
  // about 275 for x = 520, inside the wall's rows 250 to 309, so a changed curve needs a new cy.
  p.Rect(cx - 40, cy, 80, 60, Ramp(7, 6));
  for (int k = 0; k < 3; ++k) {
    const int tx = cx - 44 + k * 36;
    // The middle tower starts 16 pixels higher and is 16 taller, so the three end on the same row,
    // 260.
    p.Rect(tx, cy - 30 - (k == 1 ? 16 : 0), 16, 40 + (k == 1 ? 16 : 0), Ramp(7, 8));
    for (int b = 0; b < 4; ++b) p.Rect(tx + b * 4, cy - 34 - (k == 1 ? 16 : 0), 2, 4, Ramp(7, 8));
    p.Rect(tx + 6, cy - 18 - (k == 1 ? 16 : 0), 4, 6, Ramp(2, 24));
  }
  // near hills and the grass the figures stand on
  for (int x = 0; x < 640; ++x) {
    const int near = 380 + static_cast<int>(18 * std::sin(x / 60.0 + 1.0));
    for (int y = near; y < 480; ++y) p.Set(x, y, Ramp(3, y < near + 3 ? 20 : 12 + Hash(x, y) % 3));
  }
  // the logo: shadow, dark outline, a gradient from yellow to orange
  const char* word = "VELMAROTH";
  // Nine letters of four columns, less the last gap, make 385 pixels, so left is 128. The 9 is the
  // length of the word and must change with it.
  const int size = 11, left = 320 - (9 * 4 * size - size) / 2, top = 70;
  // A pass covers the whole word before the next begins. Otherwise the outline of one block, 2
  // pixels larger on each side, would cut into the face of the block drawn before it.
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; word[i]; ++i) {
      const char* g = Letter(word[i]);
      for (int j = 0; j < 5; ++j)
        for (int k = 0; k < 3; ++k) {
          if (g[j * 3 + k] != '1') continue;
          const int x = left + (i * 4 + k) * size, y = top + j * size;
          if (pass == 0) p.Rect(x + 5, y + 6, size, size, Ramp(5, 3));
          if (pass == 1) p.Rect(x - 2, y - 2, size + 4, size + 4, kBlack);
          // The shade falls from 28 at the top of the letters to 15 at the foot, across all five
          // rows of blocks.
          if (pass == 2)
            for (int r = 0; r < size; ++r) p.Rect(x, y + r, size, 1, Ramp(j < 2 ? 2 : 1, 28 - (j * size + r) / 4));
        }
    }
  // a ribbon under the logo
  p.Rect(200, 140 + 4 * size, 240, 14, Ramp(0, 14));
  p.Rect(200, 140 + 4 * size, 240, 2, Ramp(0, 22));
  for (int x = 210; x < 430; x += 12) p.Rect(x, 146 + 4 * size, 6, 2, Ramp(2, 24));
  // the hero and a slime, three times their size, either side of the menu
  const Picture sheet = SampleCharacterSheet();
  // A 32 pixel cell at scale 3 is 96 high, so the hero's cell ends at 290 + 96 = 386, the height
  // of the near hill at its middle column, 108.
  Stamp(p, sheet, 0, 32 * kSampleRowHero, 32, 32, 60, 380 - 90, 3);
  Stamp(p, sheet, 32, 32 * kSampleRowSlime, 32, 32, 470, 386 - 90, 3);
  Stamp(p, sheet, 32, 32 * kSampleRowBat, 32, 32, 90, 180, 2);
  return p;
}

}  // namespace

// The first failed save stops the chain, so later pictures are neither drawn nor written, while
// files already saved remain.
bool WriteScenery(const std::vector<Rgb>& palette) {
  return TitlePicture().Save("bmp/Title.bmp", palette) && WorldMapChipSheet().Save("bmp/WorldMapChip.bmp", palette) &&
         WorldEventSheet().Save("bmp/WorldEvent.bmp", palette);
}

}  // namespace sample
