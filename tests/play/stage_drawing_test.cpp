#include "play/stage_drawing.h"

#include <gtest/gtest.h>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "support/draw_fixture.h"
#include "records/system_data.h"

namespace {

using namespace drawtest;

TEST(BackgroundOffset, PictureOffsetsForCameraAndFactor) {
  struct Case {
    double camera;
    int origin;
    double factor;
    int autoScroll;
    double autoOffset;
    int x, y;
  } cases[] = {
      {100.6, 0, 0.5, 0, 0, 50, 50},     // x rounds before the factor (101 * 0.5), y truncates (100 * 0.5)
      {100.4, 0, 0.5, 0, 0, 50, 50},
      {101.6, 0, 0.5, 0, 0, 51, 50},
      {640.0, 10, 0.5, 0, 0, 160, 160},  // the origin tile's 320 pixels come off first
      {320.0, 10, 0.1, 0, 0, 0, 0},
      {100.0, 0, 0.0, 0, 0, 0, 0},
      {100.0, 0, 1.0, 1, 25.5, 125, 125},  // auto-scroll: camera plus the offset, no factor
      {330.9, 10, 2.0, 0, 0, 22, 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackgroundPictureX(c.camera, c.origin, c.factor, c.autoScroll, c.autoOffset), c.x) << c.camera;
    EXPECT_EQ(BackgroundPictureY(c.camera, c.origin, c.factor, c.autoScroll, c.autoOffset), c.y) << c.camera;
  }
  struct Tile {
    int offset, size, start;
  } tiles[] = {{50, 64, 50}, {64, 64, 0}, {130, 64, 2}, {-1, 64, 63}, {-130, 64, 62}, {5, 0, 0}};
  for (const Tile& t : tiles) EXPECT_EQ(TileStart(t.offset, t.size), t.start) << t.offset << " " << t.size;
}

TEST(HelpLine, CentredByCharacterCount) {
  // "スペースキーで終了": nine characters.
  EXPECT_EQ(HelpLineX("\x83\x58\x83\x79\x81\x5B\x83\x58\x83\x4C\x81\x5B\x82\xC5\x8F\x49\x97\xB9"), 248);
  EXPECT_EQ(HelpLineX(""), 320);
}

// A restore request of the screen-colour command needs something to return to: under Direct3D
// a tint that runs, in 8-bit DirectDraw a palette that a tint mixed (a blink tint leaves it
// mixed, a tint of strength 0 puts it back).
TEST(ScreenTint, ARestoreIsTakenOnlyWhenThereIsATintToReturnTo) {
  enum Before { kBlinkEnded, kStillShowing, kStrengthZeroEnded };
  const struct {
    const char* what;
    bool gl;
    int bpp;
    Before before;
    bool taken;
  } cases[] = {
      {"direct3d_after_a_blink_that_ended", true, 32, kBlinkEnded, false},
      {"direct3d_while_a_tint_shows", true, 32, kStillShowing, true},
      {"palette_after_a_blink_that_ended", false, 8, kBlinkEnded, true},
      {"palette_put_back_by_strength_zero", false, 8, kStrengthZeroEnded, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gfxtest::LayerSession layer(c.gl, c.bpp);
    ASSERT_TRUE(layer.Started());
    ScreenTint t;
    // red, green, blue, strength %, restore, tenths of a second, blink, blink count
    const int blink[8] = {255, 0, 0, 50, 0, 1, 1, 1};
    const int steady[8] = {0, 0, 255, 50, 0, 1, 0, 0};
    const int none[8] = {0, 0, 0, 0, 0, 1, 0, 0};
    StartScreenTint(t, c.before == kBlinkEnded ? blink : c.before == kStillShowing ? steady : none);
    for (int frame = 0; frame < 20; ++frame) DrawScreenTint(t, 0);
    EXPECT_EQ(t.Active, c.before == kStillShowing ? 1 : 0);
    const int restore[8] = {0, 0, 0, 0, 1, 1, 0, 0};
    StartScreenTint(t, restore);
    EXPECT_EQ(t.Active, c.taken ? 1 : 0);
    EXPECT_EQ(t.Restore, c.taken ? 1 : 0);
  }
}

// A play scene with a 30 x 20 map, no objects, no status bar and no time limit.
class StageDrawingTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    globals_.Keep(CurrentStage.backgrounds);
    globals_.Keep(CurrentStage.depthLayers);
    globals_.Set(CurrentPlayScene, &scene_);
    globals_.Keep(TestPlay);
    globals_.Keep(LaunchedByEditor);
    TestPlay = 0, LaunchedByEditor = 0;
    CurrentStage.backgrounds.clear();
    ScrollAxis& h = scene_.HorizontalCamera;
    ScrollAxis& v = scene_.VerticalCamera;
    h.Cells = 50, h.RowShift = 6, h.Margin = 10;
    v.Cells = 40, v.RowShift = 0, v.Margin = 10;
    scene_.MapBlocks.assign(64 * 40, MapBlock{});
    scene_.TimeLimitOff = 1;
    scene_.StatusBarSwitch = 0;
    // The block sheet: cell n (column n / 15, row n % 15) filled with a colour.
    MakeTableSurface(2, 64, 480, kWhite);
    DDFillRect(&SurfaceTable[2], 0, 32, 32, 32, kYellow);  // chip 1
    DDFillRect(&SurfaceTable[2], 0, 64, 32, 32, kBlue);    // chip 2
    MakeTableSurface(43, 32, 32, 0);
  }
  MapBlock& Cell(int column, int row) { return scene_.MapBlocks[static_cast<size_t>(column + (row << 6))]; }
  PlayScene scene_;
};

TEST_P(StageDrawingTest, MapChipsAtTheCameraOffsetByLayer) {
  scene_.HorizontalCamera.Position = 40.7;  // column 1, 8 pixels in
  scene_.VerticalCamera.Position = 10.2;
  Cell(3, 2).Chip = 1;                          // back layer
  Cell(5, 2).Chip = 2, Cell(5, 2).DrawLayer = 1;  // front layer
  Cell(7, 2).Chip = 1, Cell(7, 2).Hidden = 1;     // hidden
  DrawStageFrame(0, 1, 0, 0);
  auto f = Frame();
  // (3 - 1) * 32 - 8 = 56, (2 - 0) * 32 - 10 = 54
  EXPECT_EQ(At(f, 56, 54), kRgbYellow);
  EXPECT_EQ(At(f, 87, 85), kRgbYellow);
  EXPECT_EQ(At(f, 55, 54), kRgbGrey);
  EXPECT_EQ(At(f, 88, 54), kRgbGrey);
  EXPECT_EQ(At(f, 120, 54), kRgbBlue);   // (5 - 1) * 32 - 8
  EXPECT_EQ(At(f, 184, 60), kRgbGrey);   // the hidden chip at (7 - 1) * 32 - 8
}

TEST_P(StageDrawingTest, LayersFillsAndTheEmptyColour) {
  DrawStageFrame(0, 1, 0, 0);
  EXPECT_EQ(At(Frame(), 300, 300), kRgbGrey);  // no layer at all
  CurrentStage.backgrounds.resize(2);
  CurrentStage.backgrounds[0].shown = 0;
  CurrentStage.backgrounds[1].shown = 0;
  DrawStageFrame(0, 1, 0, 0);
  EXPECT_EQ(At(Frame(), 300, 300), kRgbGrey);  // no visible layer
  // A picture layer, then a back fill layer that replaces it.
  MakeTableSurface(55, 64, 64, kRed);
  CurrentStage.backgrounds[0].shown = 1;
  CurrentStage.backgrounds[0].colourFill = 0;
  DrawStageFrame(0, 1, 0, 0);
  EXPECT_EQ(At(Frame(), 300, 300), kRgbRed);
  CurrentStage.backgrounds[1].shown = 1;
  CurrentStage.backgrounds[1].colourFill = 1;
  CurrentStage.backgrounds[1].fillColour = kGreen;
  DrawStageFrame(0, 1, 0, 0);
  EXPECT_EQ(At(Frame(), 300, 300), kRgbGreen);
  // In front: over the chips.
  Cell(11, 11).Chip = 1;
  CurrentStage.backgrounds[1].front = 1;
  scene_.HorizontalCamera.Position = 320, scene_.VerticalCamera.Position = 320;
  DrawStageFrame(0, 1, 0, 0);
  EXPECT_EQ(At(Frame(), 40, 40), kRgbGreen);
  CurrentStage.backgrounds[1].shown = 0;
  DrawStageFrame(0, 1, 0, 0);
  EXPECT_EQ(At(Frame(), 40, 40), kRgbYellow);
}

TEST_P(StageDrawingTest, PictureLayersTileFromTheirOffset) {
  // A 64 x 64 picture, left half red and right half blue, scrolled by half the camera.
  MakeTableSurface(55, 64, 64, kRed);
  DDFillRect(&SurfaceTable[55], 32, 0, 32, 64, kBlue);
  CurrentStage.backgrounds.resize(1);
  CurrentStage.backgrounds[0].colourFill = 0;
  CurrentStage.backgrounds[0].factorX = 0.5;
  CurrentStage.backgrounds[0].factorY = 0.5;
  scene_.HorizontalCamera.Position = 320 + 40;  // picture x 20
  scene_.VerticalCamera.Position = 320;
  DrawStageFrame(0, 1, 0, 0);
  auto f = Frame();
  EXPECT_EQ(At(f, 0, 0), kRgbRed);     // picture column 20
  EXPECT_EQ(At(f, 11, 0), kRgbRed);    // column 31
  EXPECT_EQ(At(f, 12, 0), kRgbBlue);   // column 32
  EXPECT_EQ(At(f, 44, 479), kRgbRed);  // column 0 again: the picture repeats
  EXPECT_EQ(At(f, 639, 200), At(f, 639 - 64, 200));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, StageDrawingTest, testing::Bool(), BackEndName);

}  // namespace
