// Where the objects of the shot patterns start and how they fly, from a firer of 32 x 32 at
// screen (100, 200) with objects of 16 x 16 unless a case says otherwise.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/shot_patterns.h"

namespace {

// Each test builds a firer and a set of objects with the two helpers, hands them to one placement
// function and compares the start point, row step and velocity written into a PatternPlacement
// with hand-worked values. R and B are inclusive edges, so 131 is 100 + 32 - 1 and the first free
// column is 132. The results have cx and cy added to the firer's screen position; tests that pass
// 0 for both can read them as screen positions.
PatternFirer Firer(double cx = 320, double cy = 320, int facing = 0) {
  PatternFirer f;
  f.L = 100, f.T = 200, f.R = 131, f.B = 231, f.W = 32, f.H = 32;
  f.cx = cx, f.cy = cy, f.facing = facing;
  return f;
}

PatternObjects Objects(int n, int spacing = 0, int w = 16, int h = 16) {
  PatternObjects o;
  o.n = n, o.spacing = spacing, o.w = w, o.h = h, o.v = 4;
  return o;
}

TEST(ShotPatterns, StraightARowIsCentredOnTheFirersSideAndTouchesWithoutSpacing) {
  const PatternFirer f = Firer();
  const int centreY = 320 + 200 + 16;
  for (int n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    PatternPlacement p;
    PlaceStraightA(p, f, Objects(n), 3);
    EXPECT_EQ(p.baseX, 320 + 131 + 1) << "just outside the right edge";
    EXPECT_EQ(p.rowY, 16) << "spacing 0: each object touches the next";
    // For n = 3 the base is 512, so the column runs from 512 to 512 + 2 * 16 + 16 = 560, and 512 +
    // 560 is twice 536. Comparing the sum avoids halving an odd size.
    const int first = p.baseY, last = p.baseY + (n - 1) * p.rowY + 16;
    EXPECT_EQ(first + last, 2 * centreY) << "centred on the firer's centre line";
    EXPECT_EQ(p.vx, 4);
    EXPECT_EQ(p.vy, 0);
  }
  PatternPlacement spaced;
  PlaceStraightA(spaced, f, Objects(2, 1), 6);
  // Spacing 1 widens the step from 16 to 32, leaving a gap of one object width. The pair then
  // spans 48 pixels from 412 to 460, around the centre line at 436.
  EXPECT_EQ(spaced.rowX, 16 + 16);
  EXPECT_EQ(spaced.baseY, 320 + 200 - 16);
  EXPECT_EQ(spaced.baseX + (spaced.baseX + spaced.rowX + 16), 2 * (320 + 100 + 16));
  EXPECT_EQ(spaced.vy, -4);
}

TEST(ShotPatterns, StraightADiagonalsTruncateEachStep) {
  PatternPlacement p;
  PatternObjects o = Objects(1);
  PlaceStraightA(p, Firer(0, 0), o, 10);
  const double K = 1 / std::sqrt(2.0);
  // XR = 16 + 100 + 24K - 8, YU = 200 + 16 - 24K - 8.
  EXPECT_EQ(p.baseX, static_cast<int>(108 + 24 * K));
  EXPECT_EQ(p.baseY, static_cast<int>(208 - 24 * K));
  EXPECT_EQ(p.rowX, static_cast<int>(K * 16));
  EXPECT_EQ(p.rowY, static_cast<int>(K * 16));
  EXPECT_NEAR(p.vx, 4 * K, 1e-12);
  EXPECT_NEAR(p.vy, -4 * K, 1e-12);
}

TEST(ShotPatterns, StraightBStandsOnTheFirersBottomOnTheSideItFaces) {
  struct Case {
    int direction, facing, wantX;
  } cases[] = {{6, 1, 320 + 131 + 1}, {6, 0, 320 + 100 + 1 - 16}, {7, 1, 320 + 131 + 1},
               {2, 1, 320 + 100 + 1 - 16}, {11, 0, 320 + 131 + 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.direction * 10 + k.facing);
    PatternPlacement p;
    PlaceStraightB(p, Firer(320, 320, k.facing), Objects(3), k.direction);
    EXPECT_EQ(p.baseX, k.wantX);
    EXPECT_EQ(p.baseY + 15, 320 + 231) << "the lowest object's bottom on the firer's bottom line";
    // The row grows upwards from the lowest object: 536, 520, 504.
    EXPECT_EQ(p.rowY, -16);
  }
}

TEST(ShotPatterns, SpreadStartsAndCentreAndOffsets) {
  PatternObjects o = Objects(5);
  o.offsetX = 3;
  o.offsetY = -2;
  PatternPlacement p;
  PlaceSpread(p, Firer(0, 0), o, 7);
  EXPECT_EQ(p.baseX, 100 + 16 - 8 + 3);
  EXPECT_EQ(p.baseY, 232 - 2);
  // The half pixel is lost to truncation: 100 + 16 - 8 + 0.5 gives 108 before the offset of 3.
  PlaceAtFirerCentre(p, Firer(0.5, 0.5), o);
  EXPECT_EQ(p.baseX, 108 + 3);
  EXPECT_EQ(p.baseY, 208 - 2);
  // A direction outside the table leaves everything as it was.
  PatternPlacement before;
  before.baseX = 77;
  before.vx = 9;
  PatternPlacement untouched = before;
  PlaceSpread(untouched, Firer(), o, 5);
  PlaceStraightA(untouched, Firer(), o, 4);
  PlaceStraightB(untouched, Firer(), o, 0);
  EXPECT_EQ(untouched.baseX, 77);
  EXPECT_EQ(untouched.vx, 9);
}

TEST(ShotPatterns, AtAnAngleNextToTheFirer) {
  // Equal sizes: angle 0 puts the box just left of the firer's, 90 just above it.
  const PatternFirer f = Firer(0, 0);
  const PatternObjects o = Objects(1, 0, 32, 32);
  struct Case {
    int angle, wantX, wantY;
  } cases[] = {{0, 68, 200}, {90, 100, 168}, {180, 132, 200}, {270, 100, 232}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle);
    PatternPlacement p;
    SpawnBaseAtAngle(p, f, o, k.angle);
    EXPECT_NEAR(p.baseX, k.wantX, 1);
    EXPECT_NEAR(p.baseY, k.wantY, 1);
  }
}

}  // namespace
