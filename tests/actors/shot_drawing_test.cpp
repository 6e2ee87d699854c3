// Shots and swords on screen: the animated picture of a shot by facing and scale, a sword's frame
// from its own pictures, hidden shots, and a frozen frame that does not animate.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "actors/hero.h"
#include "actors/shot_object.h"
#include "gfx/graphics.h"
#include "play/play_calls.h"
#include "support/play_harness.h"
#include "records/database.h"
#include "support/test_support.h"

namespace {

// Paints the shot sheets and sword pictures in flat colours, so a pixel read from the back buffer
// tells which surface, and which frame of it, was drawn. The fixture starts a small stage and
// paints the sheets. Most tests then place a shot near the hero, run frames and read pixels
// relative to the shot's own screen rectangle. The sword test and the frozen frame call DrawShot
// directly, without a running frame.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;
constexpr std::uint32_t kCyan = 0x00FFFF, kWhite = 0xFFFFFF;
constexpr int kGraphic = 31;  // column pair 1, row 1 of the shot sheet

class ShotDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    play_.Stage(40, 15);
    play_.Block(0, 12, 40, 1);
    play_.Hero(2, 11);
    play_.Start();
    // Frames 0 and 1 of the graphic: red and green on the sheet, blue and yellow on its mirror.
    const int x = 2 * 16, y = 16;
    DDFillRectColor(&SurfaceTable[20], x, y, 16, 16, kRed);
    DDFillRectColor(&SurfaceTable[20], x + 16, y, 16, 16, kGreen);
    DDFillRectColor(&SurfaceTable[21], x, y, 16, 16, kBlue);
    DDFillRectColor(&SurfaceTable[21], x + 16, y, 16, 16, kYellow);
    // Stretches read the system-memory copy of the sheet (20 + 18) unless video stretching is on.
    ASSERT_NE(SurfaceTable[38].lpDDS, nullptr);
    // Colours that the other two sheets don't have, so a stretched picture can't be mistaken for a
    // plain copy.
    DDFillRectColor(&SurfaceTable[38], x, y, 16, 16, kCyan);
    DDFillRectColor(&SurfaceTable[38], x + 16, y, 16, 16, kWhite);
  }
  // A shot standing (almost) still at map (x, y); vx's sign gives its facing.
  ShotObject& Place(double vx, int x, int y, int size = 1, int hidden = 0) {
    // Tests keep the returned reference while they place further shots and run frames, so storing
    // another shot must not move the earlier ones.
    cEdShot settings;
    settings.graphic = kGraphic;
    settings.size = static_cast<std::int8_t>(size);
    settings.hidden = static_cast<std::int8_t>(hidden);
    ShotSpawn spawn;
    spawn.vx = vx;
    spawn.x = x;
    spawn.y = y;
    ShotObject shot;
    shot.InitShotObject(play_.Scene().ShotSerial++, play_.Hero(), 11, settings, spawn);
    return AddShotObject(shot);
  }
  std::uint32_t At(const std::vector<std::uint32_t>& f, int x, int y) {
    // Pixels lie row by row, 640 to a row: (300, 100) is index 64300. The mask drops the top byte
    // so that the 24-bit colours compare equal. There is no bounds check, so callers must stay on
    // the screen.
    return f[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] & 0xFFFFFF;
  }
  int MapX(int dx) { return static_cast<int>(play_.Hero().X) + dx; }
  int MapY(int dy) { return static_cast<int>(play_.Hero().Y) + dy; }

  playtest::PlayHarness play_;
};

TEST_F(ShotDrawing, AShotAnimatesItsTwoFramesFromTheSheetOfItsFacing) {
  // At 0.001 pixels a frame the shots drift 0.04 pixels in 40 frames, yet the sign still selects
  // the sheet.
  ShotObject& left = Place(-0.001, MapX(160), MapY(-120));
  ShotObject& right = Place(0.001, MapX(240), MapY(-120));
  std::vector<std::uint32_t> seenLeft, seenRight;
  for (int i = 0; i < 40; ++i) {
    play_.Frame();
    const std::vector<std::uint32_t> f = play_.BackBufferPixels();
    seenLeft.push_back(At(f, left.ScreenLeft + 8, left.ScreenTop + 8));
    seenRight.push_back(At(f, right.ScreenLeft + 8, right.ScreenTop + 8));
    // The whole 16 x 16 picture, nothing outside it.
    EXPECT_EQ(At(f, left.ScreenLeft, left.ScreenTop), seenLeft.back());
    EXPECT_EQ(At(f, left.ScreenLeft + 15, left.ScreenTop + 15), seenLeft.back());
    EXPECT_NE(At(f, left.ScreenLeft + 16, left.ScreenTop + 8), seenLeft.back());
  }
  // Comparing sets demands both frames of the graphic and rejects a colour from any other sheet.
  EXPECT_EQ(std::set<std::uint32_t>(seenLeft.begin(), seenLeft.end()), (std::set<std::uint32_t>{kRed, kGreen}));
  EXPECT_EQ(std::set<std::uint32_t>(seenRight.begin(), seenRight.end()), (std::set<std::uint32_t>{kBlue, kYellow}));
  // Eight frames each, looping.
  std::vector<int> runs;
  // A run is stored only when the colour changes, so the cut-off last one is left out. The first
  // is stored but not checked. Forty samples at eight a picture leave at least three full runs to
  // check.
  int run = 1;
  for (std::size_t i = 1; i < seenLeft.size(); ++i) {
    if (seenLeft[i] == seenLeft[i - 1]) {
      ++run;
    } else {
      runs.push_back(run);
      run = 1;
    }
  }
  ASSERT_GE(runs.size(), 3u);
  for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i], 8);
}

TEST_F(ShotDrawing, AScaledShotIsStretchedOverItsPicture) {
  ShotObject& big = Place(-0.001, MapX(160), MapY(-160), 2);
  play_.Frame();
  const std::vector<std::uint32_t> f = play_.BackBufferPixels();
  ASSERT_EQ(big.PictureWidth, 32);
  // Either frame may be showing, so the corners are compared with the centre and not with a fixed
  // colour.
  const std::uint32_t c = At(f, big.ScreenLeft + 16, big.ScreenTop + 16);
  EXPECT_TRUE(c == kCyan || c == kWhite) << "from the system-memory copy";
  EXPECT_EQ(At(f, big.ScreenLeft, big.ScreenTop), c);
  EXPECT_EQ(At(f, big.ScreenLeft + 31, big.ScreenTop + 31), c);
  EXPECT_NE(At(f, big.ScreenLeft + 32, big.ScreenTop + 16), c);
}

TEST_F(ShotDrawing, AHiddenShotDrawsNothingAndAFrozenOneHoldsItsFrame) {
  ShotObject& hidden = Place(-0.001, MapX(160), MapY(-120), 1, 1);
  play_.Frame();
  std::vector<std::uint32_t> f = play_.BackBufferPixels();
  // A hidden shot still has a screen rectangle, which tells where its picture would have been.
  const std::uint32_t under = At(f, hidden.ScreenLeft + 8, hidden.ScreenTop + 8);
  EXPECT_NE(under, kRed);
  EXPECT_NE(under, kGreen);

  ShotObject& shot = Place(-0.001, MapX(200), MapY(-120));
  play_.Frame();
  shot.ComputeScreenRect();
  // A copy, so that it keeps the values from before the draws.
  const AnimSequencer before = shot.Sequencer;
  std::set<std::uint32_t> seen;
  // Twenty draws outlast the eight that one picture is shown for, so a sequencer that still ran
  // would show a second colour.
  for (int i = 0; i < 20; ++i) {
    DrawShot(shot, &BackBuffer, 1);
    f = play_.BackBufferPixels();
    seen.insert(At(f, shot.ScreenLeft + 8, shot.ScreenTop + 8));
  }
  EXPECT_EQ(seen.size(), 1u) << "a frozen frame shows one picture";
  EXPECT_EQ(shot.Sequencer.Frame, before.Frame);
  EXPECT_EQ(shot.Sequencer.Tick, before.Tick);
}

// Both shots are placed after z is set, so this doesn't settle whether the layer is read at launch
// or at drawing.
TEST_F(ShotDrawing, AShotIsDrawnInItsFirersLayer) {
  play_.Hero().Def.z = 5;
  EXPECT_EQ(ShotLayer(Place(-1, MapX(160), MapY(-120))), 5);
  play_.Hero().Def.z = 200;  // out of range in the data: the front layer
  EXPECT_EQ(ShotLayer(Place(-1, MapX(160), MapY(-120))), 7);
}

TEST_F(ShotDrawing, ASwordShowsItsFrameFromThePictureOfItsFacingAndSize) {
  SavedGlobals saved;
  saved.Keep(ProjectDatabase.SwordType);
  SwordTypeRecord sword;
  SwordPartRecord part;
  part.sourceX = 8, part.sourceY = 4, part.width = 20, part.height = 10, part.duration = 5;
  sword.parts = {part};
  ProjectDatabase.SwordType = {sword};
  // The four pictures of entry 0, each one colour: video left, right; system left, right.
  DDReleaseSurfaceVector(SwordSurfaces);
  // The picture index is the facing, plus 2 when the sword is scaled: facing 1 at size 2 takes
  // index 3, white.
  SwordSurfaces.assign(4, DDSURFACEDATA{});
  const std::uint32_t colours[4] = {kRed, kGreen, kCyan, kWhite};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(DDCreateSurface(&SwordSurfaces[static_cast<std::size_t>(i)], 64, 64, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDFillRectColor(&SwordSurfaces[static_cast<std::size_t>(i)], 0, 0, 64, 64, colours[i]);
  }
  struct Case {
    int facing, size;
    std::uint32_t want;
  } cases[] = {{0, 1, kRed}, {1, 1, kGreen}, {0, 2, kCyan}, {1, 2, kWhite}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.facing * 10 + k.size);
    cEdShot settings;
    settings.guidance = 0;  // the sword type
    settings.size = static_cast<std::int8_t>(k.size);
    ShotObject sword;
    sword.InitShotObject(0, play_.Hero(), 12, settings, ShotSpawn{});
    // This sword is never stored or run, so the test fills in by hand the facing and rectangle it
    // is to be drawn with. The base size stays unscaled.
    sword.Facing = k.facing;
    sword.ScreenLeft = 300, sword.ScreenTop = 100;
    sword.PictureWidth = 20 * k.size, sword.PictureHeight = 10 * k.size;
    sword.BasePictureWidth = 20, sword.BasePictureHeight = 10;
    // Wiped for each case, or the colour of the case before could remain around the new picture.
    DDFillRectColor(&BackBuffer, 0, 0, 640, 480, 0);
    DrawShot(sword, &BackBuffer, 0);
    const std::vector<std::uint32_t> f = play_.BackBufferPixels();
    EXPECT_EQ(At(f, 300, 100), k.want);
    // The last pixel inside: at size 2 that is (339, 119), and x = 340 is the first one outside.
    EXPECT_EQ(At(f, 300 + 20 * k.size - 1, 100 + 10 * k.size - 1), k.want);
    EXPECT_NE(At(f, 300 + 20 * k.size, 100), k.want);
  }
  // Released before the vector is cleared, as clearing it drops the descriptors needed for the
  // release.
  DDReleaseSurfaceVector(SwordSurfaces);
  SwordSurfaces.clear();
}

}  // namespace
