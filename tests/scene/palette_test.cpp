#include "scene/palette.h"

#include <gtest/gtest.h>


namespace {

// Entry i holds (i, 255 - i, i / 2), so every entry can be told apart by its red value.
void FillNumbered(PALETTEENTRY* p) {
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
}

TEST(PaletteVariant, SetsBelowTwelveRotateTheTwelveBlocks) {
  struct Case {
    int set;
    int firstAfterRotation;  // the old entry that lands on entry 16
  };
  for (Case c : {Case{0, 16}, Case{1, 32}, Case{11, 192}}) {
    PALETTEENTRY p[256];
    FillNumbered(p);
    RecolourPaletteForSet(p, c.set);
    EXPECT_EQ(p[16].peRed, c.firstAfterRotation) << c.set;
    for (int j = 0; j < 192; ++j) EXPECT_EQ(p[16 + j].peRed, 16 + (j + 16 * c.set) % 192) << c.set << " " << j;
    // Entries outside 16..207 never move.
    for (int i : {0, 15, 208, 239, 255}) EXPECT_EQ(p[i].peRed, i);
  }
}

TEST(PaletteVariant, SetsFromTwelveRepeatOneBlockTwelveTimes) {
  for (int set = 12; set <= 23; ++set) {
    PALETTEENTRY p[256];
    FillNumbered(p);
    RecolourPaletteForSet(p, set);
    int source = 16 * (set - 11);
    for (int block = 16; block < 208; block += 16)
      for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(p[block + k].peRed, source + k) << set;
        EXPECT_EQ(p[block + k].peGreen, 255 - (source + k)) << set;
      }
    EXPECT_EQ(p[208].peRed, 208);
  }
}

TEST(PaletteCycling, EachGroupOfFourRotatesByOnePlace) {
  PALETTEENTRY p[256];
  FillNumbered(p);
  RotatePaletteGroups(p);
  for (int g = 0; g < 8; ++g) {
    int first = 208 + 4 * g;
    EXPECT_EQ(p[first].peRed, first + 1);
    EXPECT_EQ(p[first + 2].peRed, first + 3);
    EXPECT_EQ(p[first + 3].peRed, first);  // the last takes the first's colour
  }
  EXPECT_EQ(p[207].peRed, 207);
  EXPECT_EQ(p[240].peRed, 240);
  for (int i = 0; i < 3; ++i) RotatePaletteGroups(p);
  EXPECT_EQ(p[208].peRed, 208);  // four steps bring a group back
}

TEST(PaletteCycling, PingPongCountersTurnAtTheEnds) {
  PingPongCounter c;
  std::vector<int> values;
  int cycles = 0;
  for (int i = 0; i < 12; ++i) {
    cycles += c.Step(100);
    values.push_back(c.value);
  }
  // Rising 100, 200, (300 would pass 255: keeps 200 and turns), falling 100, (0: keeps, turns).
  EXPECT_EQ(values, (std::vector<int>{100, 200, 200, 100, 100, 200, 200, 100, 100, 200, 200, 100}));
  EXPECT_EQ(cycles, 2);
}

TEST(PaletteCycling, FlashColoursShowTheCountersBeforeTheirStep) {
  ColourCycleState state;
  FlashColour flash[10];
  StepFlashColours(state, 40, flash);
  EXPECT_EQ(flash[1].colour, 0xFF000000u);  // counters start at 0
  StepFlashColours(state, 40, flash);
  EXPECT_EQ(flash[1].colour, 0xFF282828u);
  EXPECT_EQ(flash[1].operation, 7);
  EXPECT_EQ(flash[2].operation, 10);
  EXPECT_EQ(flash[3].colour, 0xFF280000u);
  EXPECT_EQ(flash[4].colour, 0xFF002800u);
  EXPECT_EQ(flash[5].colour, 0xFF000028u);
  EXPECT_EQ(flash[6].colour, 0xFF282800u);
  EXPECT_EQ(flash[7].colour, 0xFF28000Au);  // blue a quarter of red
  EXPECT_EQ(flash[8].colour, 0xFF0A0028u);
  EXPECT_EQ(flash[9].colour, 0xFF280000u);  // pattern 0: red
  EXPECT_EQ(flash[0].colour, 0u);

  // Entry 9 moves on to green, blue, red and green, red again, once per full cycle of its counter.
  const DWORD byPattern[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  int seen = 0;
  int pattern = state.pattern;
  for (int i = 0; i < 200 && seen < 5; ++i) {
    StepFlashColours(state, 40, flash);
    if (state.pattern != pattern) {
      pattern = state.pattern;
      ++seen;
      StepFlashColours(state, 40, flash);
      DWORD mask = byPattern[pattern];
      EXPECT_EQ(flash[9].colour & ~mask & 0x00FFFFFFu, 0u) << pattern;
      EXPECT_NE(flash[9].colour & mask & 0x00FFFFFFu, 0u) << pattern;
    }
  }
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(state.pattern, 1);  // 3 wraps to 0
}

}  // namespace
