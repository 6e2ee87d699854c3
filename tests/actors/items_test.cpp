// Items: placing and sizes, taking them in play (each take mode, the pop-up once per take, a
// coin's score), and drawing them with their two pictures, overlay cell and the carried icon.
#include <gtest/gtest.h>

#include <set>

#include "actors/enemy_chara.h"
#include "actors/item_object.h"
#include "support/draw_fixture.h"
#include "flows/status_arithmetic.h"
#include "flows/status_host.h"
#include "play/play_calls.h"
#include "support/play_harness.h"
#include "records/stage_data.h"
#include "records/user_data.h"

namespace {

// The stage begins ten tiles into the map, so its tile 0 starts at 320 and tile 6 at 512.
double TileEdge(int tile) { return (tile + 10) * 32.0; }

// In row 6 the tile's bottom edge is at 544, so a size 3 picture, 96 high, starts at 448. In
// column 8 the centre line is 576 + 16 = 592 whatever the size.
TEST(ItemPlacing, ASizedItemStandsOnItsTileAndKeepsItsCentre) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(2, 9);
  const int sizes[][3] = {{5, 1, 1}, {8, 3, 3}, {11, 0, 1}};  // column, size, drawn size (0 counts as 1)
  // The sizes go into the definitions before Start, which makes the live items from them. The loop
  // below relies on ItemList keeping the order of placing.
  for (const auto& k : sizes) play.Item(k[0], 6).scale = static_cast<std::int8_t>(k[1]);
  play.Start();
  ASSERT_EQ(play.Scene().ItemList.size(), 3u);
  auto it = play.Scene().ItemList.begin();
  for (const auto& k : sizes) {
    const ItemObject& item = *it++;
    const int column = k[0], size = k[2];
    SCOPED_TRACE(column);
    EXPECT_EQ(item.GiantScale, size);
    EXPECT_EQ(item.PictureHeight, 32 * size);
    // The picture's bottom edge on the tile's bottom edge.
    EXPECT_DOUBLE_EQ(item.Y - item.PictureOffsetY + item.PictureHeight, TileEdge(6) + 32);
    // The box's centre on the tile's centre line.
    EXPECT_NEAR(item.X + item.BoxWidth / 2.0, TileEdge(column) + 16, 0.5);
  }
}

// The last argument of InitItemObject marks the item as carried. Such an item ignores the
// definition's scale, so 3 still gives a size of 1.
TEST(ItemPlacing, ACarriedItemIsPresentAtOnceAndKeepsItsSize) {
  ItemDefinition big;
  big.graphicNumber = 2;
  big.scale = 3;
  ItemObject carried;
  carried.InitItemObject(0, big, 1);
  EXPECT_EQ(carried.Present, 1);
  EXPECT_EQ(carried.GiantScale, 1);
  EXPECT_EQ(carried.Floating, 1) << "items never fall";
  ItemObject none;  // a character that carries nothing
  EXPECT_EQ(none.Def.graphicNumber, 0);
  EXPECT_EQ(none.Carried, 0);
}

// The hero stands on an item for a while, once or twice.
struct TakeCase {
  const char* what;
  // As the cases below expect: 0 is taken once and removed, 1 is taken once per contact and stays,
  // 2 is not taken.
  int takeMode;
  int popUp;
  int takes;   // score / 10 after standing on it
  int popups;  // distinct pop-ups seen
  bool stays;
};

// The hero and the item share column 5, row 9, above a floor in row 10, so they touch without the
// hero having to move. The score command counts the takes, ten points for each.
class ItemTakes : public ::testing::TestWithParam<TakeCase> {
 protected:
  void SetUp() override {
    globals_.Keep(GameProgress);
    play_.Stage(20, 15);
    play_.Block(0, 10, 20, 1);
    play_.Hero(5, 9);
    ItemDefinition& item = play_.Item(5, 9);
    item.graphicKind = 2;
    item.graphicNumber = 3;
    item.graphicFrame = 1;
    item.takeMode = static_cast<std::uint8_t>(GetParam().takeMode);
    item.popUpOnTake = static_cast<std::uint8_t>(GetParam().popUp);
    item.commands.push_back(playtest::AddScoreCommand(10));
    play_.Start();
    // Reset after Start and before the first frame, so that the score holds nothing but what the
    // item gave.
    GameProgress.score = 0;
  }
  // Frames with the pop-ups seen on the way.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      play_.Frame();
      for (const OverlayEntry& o : play_.Scene().OverlayList) {
        // Kind 2 marks a pop-up among the overlays.
        if (o.Kind != 2) continue;
        // A pop-up is seen again on many frames, but its serial goes into the set once, so the
        // set's size is the number of pop-ups. The checks run at first sight, when up to two of
        // the 30 frames may already be gone.
        if (popups_.insert(o.Serial).second) {
          EXPECT_EQ(o.OwnerSerial, play_.Hero().Serial);
          EXPECT_EQ(o.IconValues[0], 2);
          EXPECT_EQ(o.IconValues[1], 3);
          EXPECT_EQ(o.IconValues[2], 1);
          EXPECT_EQ(o.PositionMode, 4);
          EXPECT_LE(o.TimerFrames, 30);
          EXPECT_GE(o.TimerFrames, 28);
        }
      }
    }
  }
  SavedGlobals globals_;
  playtest::PlayHarness play_;
  std::set<int> popups_;
};

TEST_P(ItemTakes, ByTakeModeWithOnePopUpPerTake) {
  const TakeCase& k = GetParam();
  // Sixty frames are twice a pop-up's life, so one raised at the first contact has ended by the
  // checks. They also show that standing still in mode 1 does not take the item again.
  Frames(60);
  EXPECT_EQ(GameProgress.score, 10 * k.takes);
  EXPECT_EQ(static_cast<int>(popups_.size()), k.popups);
  EXPECT_EQ(play_.Scene().ItemList.size(), k.stays ? 1u : 0u);
  bool popupLeft = false;
  for (const OverlayEntry& o : play_.Scene().OverlayList) popupLeft |= o.Kind == 2;
  EXPECT_FALSE(popupLeft) << "a pop-up lasts 30 frames";
  if (k.takeMode != 1) return;
  // Off and on again: another take.
  ItemObject& item = play_.Scene().ItemList.front();
  // Both edges move together, since changing X alone would leave the box with its left side beyond
  // its right. Two frames apart end the contact, and the return starts a new one: 20 points in
  // all.
  item.X += 200;
  item.Right += 200;
  Frames(2);
  item.X -= 200;
  item.Right -= 200;
  Frames(10);
  EXPECT_EQ(GameProgress.score, 20);
  EXPECT_EQ(static_cast<int>(popups_.size()), 2 * k.popups);
}

INSTANTIATE_TEST_SUITE_P(Modes, ItemTakes,
                         ::testing::Values(TakeCase{"once", 0, 1, 1, 1, false},
                                           TakeCase{"once_per_contact", 1, 1, 1, 1, true},
                                           TakeCase{"never", 2, 1, 0, 0, true},
                                           TakeCase{"once_without_pop_up", 0, 0, 1, 0, false}),
                         [](const ::testing::TestParamInfo<TakeCase>& info) { return std::string(info.param.what); });

// A plain TEST does not run the ItemTakes fixture, so it keeps the globals and sets up its own
// stage.
TEST(ItemTakes, TheHeroWalksIntoACoinAndScores) {
  SavedGlobals globals;
  globals.Keep(GameProgress);
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Block(0, 10, 20, 1);
  play.Hero(2, 9);
  play.Item(6, 9).commands.push_back(playtest::AddScoreCommand(100));
  play.Start();
  GameProgress.score = 0;
  HeroChara& hero = play.Hero();
  int frames = 0;
  // The hero starts four tiles, 128 pixels, away. The speed is set anew before each frame so that
  // it does not die down on the way, and the limit of 200 ends the loop if the coin is never
  // reached.
  for (; frames < 200 && GameProgress.score == 0; ++frames) {
    hero.Ax = SpeedFromTenths(20);
    play.Frame();
  }
  EXPECT_EQ(GameProgress.score, 100);
  EXPECT_TRUE(play.Scene().ItemList.empty());
  EXPECT_GT(frames, 20) << "taken on arrival, not from afar";
  EXPECT_LT(hero.X, TileEdge(6) + 16);
}

// Drawing, on both back ends, from sheets of known colours.
using namespace drawtest;

// Each picture and cell has its own colour, so a single pixel tells which one was drawn, and white
// means the wrong part of a sheet.
class ItemDrawing : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    globals_.Set(CurrentPlayScene, &scene_);
    // Item 1: picture 0 red, picture 1 green; the rest of the sheet white.
    for (int sheet : {40, 41}) {
      // Both sheets of a pair are painted alike, so the expected colours do not depend on which of
      // the two is used.
      MakeTableSurface(sheet, 128, 480, kWhite);
      DDFillRect(&SurfaceTable[sheet], 0, 32, 32, 32, kRed);
      DDFillRect(&SurfaceTable[sheet], 32, 32, 32, 32, kGreen);
    }
    // The overlay sheet: cell 16 (column 1, row 1) blue.
    for (int sheet : {43, 44}) {
      MakeTableSurface(sheet, 64, 64, kWhite);
      DDFillRect(&SurfaceTable[sheet], 32, 32, 32, 32, kBlue);
    }
    SelectSpriteSurfaces();
    // The small icons: item 1 at (0, 16), yellow.
    MakeTableSurface(42, 64, 240, kWhite);
    DDFillRect(&SurfaceTable[42], 0, 16, 16, 16, kYellow);
  }
  // The screen position is set by hand because no frame is run to work it out. At size 1 the
  // picture covers pixels 100 to 131 both ways.
  ItemObject Item(int size = 1) {
    ItemDefinition d;
    d.graphicNumber = 1;
    d.scale = static_cast<std::int8_t>(size);
    ItemObject item;
    item.InitItemObject(0, d, 0);
    item.ScreenLeft = 100;
    item.ScreenTop = 100;
    return item;
  }
  // The target is filled with grey first, so a grey pixel means that nothing was drawn there. A
  // nonzero hold keeps the item's picture from changing.
  std::vector<std::uint32_t> Draw(ItemObject& item, int hold) {
    DDFillSurface(&BackBuffer, kGrey);
    DrawItem(item, &BackBuffer, hold);
    return Frame();
  }
  PlayScene scene_;
};

TEST_P(ItemDrawing, TwoPicturesInTurnAndHeldWhileFrozen) {
  ItemObject item = Item();
  std::vector<std::uint32_t> seen;
  // The first 14 draws are red. Draw 14, counted from 0, is the fifteenth tick and turns green,
  // draw 29 turns red again, and the last one, 59, is red.
  for (int i = 0; i < 60; ++i) seen.push_back(At(Draw(item, 0), 110, 110));
  // Every 15 ticks from the start: the start itself is the first tick of picture 0.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(seen[i], ((i + 1) / 15) % 2 ? kRgbGreen : kRgbRed) << "draw " << i;
  // Twenty more held draws exceed the 15 ticks of one picture, so a counter that still ran would
  // be noticed.
  const std::uint32_t now = At(Draw(item, 1), 110, 110);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(At(Draw(item, 1), 110, 110), now);
  auto f = Draw(item, 1);
  EXPECT_EQ(At(f, 131, 131), now);
  EXPECT_EQ(At(f, 132, 110), kRgbGrey) << "32 x 32 only";
}

TEST_P(ItemDrawing, InvisibleItemsAreNotDrawn) {
  ItemObject item = Item();
  item.Def.hidden = 1;
  auto f = Draw(item, 0);
  EXPECT_EQ(At(f, 110, 110), kRgbGrey);
  EXPECT_EQ(At(f, 100, 100), kRgbGrey);
}

// Cell 16 at column 1, row 1 means 15 cells to a row: 16 = 15 + 1. The overlay replaces the item's
// own picture at the tested pixel, and red there shows that no overlay was drawn.
TEST_P(ItemDrawing, OverlayCellAndSize) {
  ItemObject item = Item();
  item.Def.overlayFlag = 1;
  item.Def.overlayChip = 16;
  EXPECT_EQ(At(Draw(item, 1), 110, 110), kRgbBlue) << "cell 16 is column 1, row 1";
  item.Def.overlayChip = 0;
  EXPECT_EQ(At(Draw(item, 1), 110, 110), kRgbWhite);
  item.Def.overlayFlag = 2;
  EXPECT_EQ(At(Draw(item, 1), 110, 110), kRgbRed) << "only flag 1 draws an overlay";

  // At size 2 the picture covers 100 to 163, so 164 is the first pixel outside it.
  ItemObject big = Item(2);
  big.ScreenLeft = big.ScreenTop = 100;
  auto f = Draw(big, 1);
  EXPECT_EQ(At(f, 100, 100), kRgbRed);
  EXPECT_EQ(At(f, 163, 163), kRgbRed) << "stretched to 64 x 64";
  EXPECT_EQ(At(f, 164, 120), kRgbGrey);
  big.Def.overlayFlag = 1;
  big.Def.overlayChip = 16;
  f = Draw(big, 1);
  EXPECT_EQ(At(f, 160, 160), kRgbBlue) << "the overlay grows with the item";
}

// The icon shows on draws 64 to 96 of each cycle of 96, both ends included, which makes 33. Two
// cycles, 192 draws, give 66, the second run starting at 96 + 64 = 160.
TEST_P(ItemDrawing, TheCarriedIconShowsOnThirtyThreeDrawsOfNinetySix) {
  EnemyChara c;
  ItemDefinition d;
  d.graphicNumber = 1;
  c.Carried.InitItemObject(0, d, 1);
  c.X = 200, c.Y = 200, c.Right = 231, c.Bottom = 231;
  c.ScreenLeft = 200, c.ScreenTop = 200, c.PictureWidth = c.PictureHeight = 32;
  // The icon: left at the picture's centre less a quarter of the item's width, top half an item up.
  auto shown = [&](int frozen) {
    DDFillSurface(&BackBuffer, kGrey);
    DrawCarriedItemIcon(c, &BackBuffer, frozen);
    auto f = Frame();
    const bool icon = At(f, 208, 184) == kRgbYellow && At(f, 223, 199) == kRgbYellow;
    EXPECT_EQ(At(f, 224, 199), kRgbGrey);
    return icon;
  };
  std::vector<int> draws;
  for (int i = 1; i <= 192; ++i)
    if (shown(0)) draws.push_back(i);
  ASSERT_EQ(draws.size(), 66u);
  EXPECT_EQ(draws.front(), 64);
  EXPECT_EQ(draws[32], 96);
  EXPECT_EQ(draws[33], 96 + 64);
  // Frozen, the cycle stands still.
  for (int i = 0; i < 63; ++i) shown(0);
  EXPECT_TRUE(shown(0));
  EXPECT_TRUE(shown(1));
  const int counter = c.IconCounter;
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(shown(1));
  EXPECT_EQ(c.IconCounter, counter);

  // No icon for an invisible item, a transparent carrier, an empty item or none.
  c.Carried.Def.hidden = 1;
  EXPECT_FALSE(shown(0));
  c.Carried.Def.hidden = 0;
  c.Def.transparent = 1;
  EXPECT_FALSE(shown(0));
  c.Def.transparent = 0;
  c.Carried.Def.graphicNumber = 0;
  EXPECT_FALSE(shown(0));
  c.Carried = ItemObject{};
  EXPECT_FALSE(shown(0));
}

// The Boolean parameter runs every drawing test once on each of the two back ends.
INSTANTIATE_TEST_SUITE_P(BackEnds, ItemDrawing, testing::Bool(), BackEndName);

// Layers 0 to 7 pass unchanged, and a larger byte such as 200 is cut to 7 so that it still names a
// layer.
TEST(ItemLayer, TheDrawLayerByteBoundedToTheEightLayers) {
  ItemObject item;
  const int cases[][2] = {{6, 6}, {0, 0}, {7, 7}, {200, 7}};
  for (const auto& c : cases) {
    item.Def.value10 = static_cast<std::uint8_t>(c[0]);
    EXPECT_EQ(ItemLayer(item), c[1]);
  }
  EXPECT_EQ(ItemDefinition().value10, 6) << "new items lie in layer 6";
}

}  // namespace
