// A frame of each sample stage drawn by the play scene, compared with a picture built from the
// same data: every visible map chip and the hero where the stage data puts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "actors/chara_drawing.h"
#include "actors/sprite_cells.h"
#include "gfx/graphics.h"
#include "play/overlays.h"
#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/effect_templates.h"
#include "records/stage_data.h"
#include "records/system_data.h"

namespace fs = std::filesystem;

namespace {

struct Rect {
  int x, y, w, h;
  // The comparisons are strict, so rectangles that only touch do not overlap: a cell ending at x
  // 32 is not covered by one starting there.
  bool Overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// The pixels of a surface cell that are not the colour key, against the frame at (dx, dy).
// Returns the pixels compared; `mismatches` counts those that differ.
int CompareCell(const std::vector<std::uint32_t>& frame, DDSURFACEDATA* sheet, int sx, int sy, int w, int h, int dx,
                int dy, int& mismatches) {
  // The buffer is exactly as wide as the sheet, so a sheet pixel is found at row times nWidth plus
  // column.
  std::vector<std::uint32_t> sheetPixels(static_cast<size_t>(sheet->nWidth) * sheet->nHeight);
  DDReadSurfaceRgb(sheet, sheetPixels.data(), sheet->nWidth, sheet->nHeight);
  int compared = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int x = dx + i, y = dy + j;
      // Cells at the edge of the view hang partly off the screen. Those pixels, and ones beyond
      // the sheet, are skipped before either buffer is indexed and are not counted as compared.
      if (x < 0 || y < 0 || x >= 640 || y >= 480 || sx + i >= sheet->nWidth || sy + j >= sheet->nHeight) continue;
      const std::uint32_t s = sheetPixels[static_cast<size_t>(sy + j) * sheet->nWidth + sx + i] & 0xFFFFFF;
      if (s == 0xFF00FF) continue;  // the key colour of the sample pictures
      ++compared;
      // The count is added to and never reset here, so a caller can sum over many cells but must
      // start it at 0.
      if ((frame[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF) != s) ++mismatches;
    }
  return compared;
}

class SampleFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleFrame, ChipsAndHeroWhereTheStageDataPutsThem) {
  playtest::PlayHarness play;
  ASSERT_TRUE(play.LayerStarted());
  SavedGlobals g;
  // The globals have to be kept before the loading below overwrites them.
  g.Keep(ProjectDatabase);
  g.Keep(AnimeFrames);
  g.Keep(EffectFrames);
  g.Keep(CharaEffectTemplates);
  g.Keep(CharaEffectTemplatesMirrored);
  g.Keep(ScreenEffectTemplates);
  g.Keep(ScreenEffectTemplatesMirrored);
  g.Keep(SystemData);
  g.Keep(CommonPalette);
  std::vector<PALETTEENTRY> base(BasePalette, BasePalette + 256), work(WorkPalette, WorkPalette + 256);
  // The palettes are plain arrays, so they are put back by hand. The lambda captures copies
  // because the two vectors are destroyed before g, which was declared earlier.
  g.Defer([base, work] {
    std::copy(base.begin(), base.end(), BasePalette);
    std::copy(work.begin(), work.end(), WorkPalette);
  });
  std::error_code ec;
  // The loads below use paths relative to the working directory, so the sample project is copied
  // to "data" there first. The error code turns a failed copy into a failed assertion instead of
  // an exception.
  fs::copy(fs::path(VELMAROTH_GAME_DIR) / "default", "data", fs::copy_options::recursive, ec);
  ASSERT_FALSE(ec);
  ASSERT_TRUE(LoadDatabase(ProjectDatabase));
  // The derived tables can only be built once the database is loaded.
  BuildDatabaseDerivedTables();
  ASSERT_TRUE(SystemData.LoadFile("data\\System.dat"));
  ASSERT_TRUE(CommonPalette.LoadFile("data\\CommonPalette.cplt4"));
  ASSERT_TRUE(DDLoadPaletteFromFile(BasePalette, "bmp\\plt\\Palette.bmp"));
  std::copy(BasePalette, BasePalette + 256, WorkPalette);
  ASSERT_TRUE(DDSetTransmit("bmp\\plt\\Palette.bmp"));
  ASSERT_TRUE(CurrentStage.LoadFile(std::string("data\\stg4\\") + GetParam()));
  CurrentStage.showStageBanner = CurrentStage.showSecondBanner = 0;
  play.Start();
  play.Frames(2);
  PlayScene& s = play.Scene();
  // The pixels and the positions read below belong to the same frame, so no further frame may run
  // in between.
  const std::vector<std::uint32_t> frame = play.BackBufferPixels();

  // What covers the chips: objects, overlays, pictures, the status bar, the time and help lines.
  std::vector<Rect> covers = {{0, 0, 640, 20}, {272, 24, 96, 32}, {0, 440, 640, 40}};
  auto pictureOf = [](const MovableObject& o) { return Rect{o.ScreenLeft, o.ScreenTop, o.PictureWidth, o.PictureHeight}; };
  for (const EnemyChara& c : s.CharaList) covers.push_back(pictureOf(c));
  for (const ItemObject& i : s.ItemList) covers.push_back(Rect{i.ScreenLeft, i.ScreenTop, 32, 32});
  for (const OverlayEntry& o : s.OverlayList) {
    int x, y;
    bool gone;
    OverlayPosition(o, x, y, gone);
    // The margin of 8 pixels on each side leaves some room around the overlay. The gone result is
    // not used: an overlay too many only means fewer chips compared.
    covers.push_back(Rect{x - 8, y - 8, o.Width + 16, o.Height + 16});
  }
  // A picture or a running screen effect covers the whole view. Then no chip is compared and the
  // minimum of 20 below fails, so the test does not pass unnoticed.
  if (!s.PictureList.empty() || s.ScreenEffect.Effect) covers.push_back(Rect{0, 0, 640, 480});
  const HeroChara& hero = s.Heroes[0];
  const Rect heroRect = pictureOf(hero);

  const int cx = static_cast<int>(s.HorizontalCamera.Position), cy = static_cast<int>(s.VerticalCamera.Position);
  int chips = 0, compared = 0, mismatches = 0;
  // 15 rows of 32 fill 480 pixels and 20 columns fill 640. One more of each takes in the partly
  // visible cells when the camera is not on a multiple of 32.
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 21; ++c) {
      const int column = (cx >> 5) + c, row = (cy >> 5) + r;
      const MapBlock& b = s.BlockAt(s.CellOf(column, row));
      if (b.Chip == 0 || b.Hidden) continue;
      // With the camera at x 100, the first column is 100 >> 5 = 3 and its cell starts at -(100 &
      // 31) = -4.
      const Rect cell{c * 32 - (cx & 31), r * 32 - (cy & 31), 32, 32};
      bool covered = cell.Overlaps(heroRect);
      for (const Rect& k : covers) covered = covered || cell.Overlaps(k);
      if (covered) continue;
      SpriteSource src;
      SpriteCell(src, SPRITE_OTHER, b.ChipSheet, b.Chip, b.ChipParameter, 0, 0);
      ++chips;
      compared += CompareCell(frame, src.facingSurface, src.sourceX, src.sourceY, 32, 32, cell.x, cell.y, mismatches);
    }
  // Without a minimum, a view with no compared chips would show 0 mismatches and pass.
  EXPECT_GE(chips, 20) << "the view holds the stage's ground";
  EXPECT_EQ(mismatches, 0) << "of " << compared << " chip pixels";

  // The hero: its current cell on its sheet at its picture position.
  SpriteSource src;
  // This call also receives src and runs before SpriteCell, which needs the column it returns.
  const int column = CharaGraphicNumber(hero, src);
  // A negative image number is taken as image 0. The hero is compared whole, without regard to the
  // covers, so nothing may be drawn over it in this frame.
  SpriteCell(src, SPRITE_CHARACTER, hero.Def.graphicKind, hero.Def.graphicNumber, column, hero.Facing,
             std::max(0, hero.Sequencer.CurrentImage()));
  int heroMismatches = 0;
  const int heroPixels = CompareCell(frame, src.facingSurface, src.sourceX, src.sourceY, hero.PictureWidth,
                                     hero.PictureHeight, hero.ScreenLeft, hero.ScreenTop, heroMismatches);
  EXPECT_GT(heroPixels, 100);
  EXPECT_EQ(heroMismatches, 0) << "of " << heroPixels << " hero pixels";
}

INSTANTIATE_TEST_SUITE_P(Stages, SampleFrame,
                         ::testing::Values("Stage01.stg4_000", "Stage02.stg4_000", "Stage03.stg4_000"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may not contain a dot, so "Stage01.stg4_000" is cut to
                           // "Stage01".
                           return std::string(info.param).substr(0, 7);
                         });

}  // namespace
