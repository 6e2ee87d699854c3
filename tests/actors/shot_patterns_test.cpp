// Where the objects of the shot patterns start and how they fly, from a firer of 32 x 32 at
// screen (100, 200) with objects of 16 x 16 unless a case says otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "actors/shot_patterns.h"

namespace {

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
    const int first = p.baseY, last = p.baseY + (n - 1) * p.rowY + 16;
    EXPECT_EQ(first + last, 2 * centreY) << "centred on the firer's centre line";
    EXPECT_EQ(p.vx, 4);
    EXPECT_EQ(p.vy, 0);
  }
  PatternPlacement spaced;
  PlaceStraightA(spaced, f, Objects(2, 1), 6);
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

TEST(ShotPatterns, RotatedRowLiesAcrossTheFiringAngleNextToTheFirer) {
  // Firing angle 90: the row lies just above the firer, spread horizontally, centred, flying up.
  PatternAngle a;
  a.angle = 90;
  a.rotateRow = true;
  PatternPlacement p;
  PlaceStraightAAngled(p, Firer(0, 0), Objects(3, 1), 2, a);
  EXPECT_EQ(p.baseY + 16, 200) << "the row's bottom on the firer's top";
  EXPECT_EQ(p.rowX, 32);
  EXPECT_EQ(p.rowY, 0);
  EXPECT_EQ(p.baseX + (p.baseX + 2 * p.rowX + 16), 2 * 116) << "centred on the firer";
  EXPECT_NEAR(p.vx, 0, 1e-12);
  EXPECT_NEAR(p.vy, -4, 1e-12);

  // Angle 0 stands the row as a column left of the firer, centred on its centre line; the
  // offsets come last.
  PatternObjects o = Objects(2, 0);
  o.offsetX = 5, o.offsetY = 7;
  a.angle = 0;
  PlaceStraightAAngled(p, Firer(0, 0), o, 2, a);
  EXPECT_EQ(p.baseX, 100 - 16 + 5);
  EXPECT_EQ(p.rowX, 0);
  EXPECT_EQ(p.rowY, -16);
  EXPECT_EQ(p.baseY + (p.baseY + p.rowY) + 16, 2 * (216 + 7));
  EXPECT_NEAR(p.vx, -4, 1e-12);

  // The row steps are truncated after the rotation: 45 degrees of a 16-pixel step is 11.
  a.angle = 45;
  PlaceStraightAAngled(p, Firer(0, 0), Objects(2, 0), 2, a);
  EXPECT_EQ(p.rowX, 11);
  EXPECT_EQ(p.rowY, -11);
  a.angle = 135;
  PlaceStraightAAngled(p, Firer(0, 0), Objects(2, 0), 2, a);
  EXPECT_EQ(p.rowX, -11);
  EXPECT_EQ(p.rowY, -11);
}

TEST(ShotPatterns, AimedFormsAskTheAimFromTheRightPointsAndUseItsSpeed) {
  std::vector<std::pair<int, int>> asked;
  PatternAngle a;
  a.angle = 10;
  a.aimAt = [&](int x, int y, double& speed) {
    asked.emplace_back(x, y);
    speed = 8;  // as when the aim had to catch a drifting target
    return 170;
  };
  PatternObjects o = Objects(1);
  o.offsetX = 3, o.offsetY = 4;
  PatternPlacement p;
  const double r = 180 * 0.017453292519943295;

  PlaceStraightAAngled(p, Firer(0, 0), o, 3, a);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(p.baseX + 8, p.baseY + 8)) << "from the placed object's centre";
  EXPECT_EQ(p.baseX, 132 + 3);
  EXPECT_NEAR(p.vx, -std::cos(r) * 8, 1e-12);
  EXPECT_NEAR(p.vy, -std::sin(r) * 8, 1e-12);

  asked.clear();
  PlaceStraightBAngled(p, Firer(0, 0), o, 2, a);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(p.baseX + 8, p.baseY + 8));
  EXPECT_NEAR(p.vx, 8, 1e-12);

  // A rotated row aims first from the firer's centre (with the offsets), then again from the
  // spot it put the row at.
  asked.clear();
  a.rotateRow = true;
  PlaceStraightAAngled(p, Firer(0, 0), o, 3, a);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(116 + 3, 216 + 4));
  EXPECT_NEAR(p.vx, 8, 1e-12);
  EXPECT_NEAR(p.vy, 0, 1e-12);

  asked.clear();
  PlaceSpreadAngled(p, Firer(0, 0), o, 3, a);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(116 + 3, 216 + 4));
  // At 180 degrees the start is just right of the firer.
  EXPECT_NEAR(p.baseX, 132 + 3, 1);
  EXPECT_NEAR(p.baseY, 208 + 4, 1);
}

TEST(ShotPatterns, AngledFormsWithoutAimTurnTheDirectionsBaseAngle) {
  struct Case {
    int direction, angle;
    double wantVx, wantVy;
  } cases[] = {{2, 0, -4, 0}, {3, 0, 4, 0}, {6, 0, 0, -4}, {7, 0, 0, 4}, {2, 90, 0, -4}, {3, 90, 0, 4},
               {8, 0, -4 * kPatternK, -4 * kPatternK}, {11, 0, 4 * kPatternK, 4 * kPatternK}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.direction * 1000 + k.angle);
    PatternAngle a;
    a.angle = k.angle;
    PatternPlacement p, plain;
    PlaceStraightBAngled(p, Firer(), Objects(2), k.direction, a);
    PlaceStraightB(plain, Firer(), Objects(2), k.direction);
    EXPECT_EQ(p.baseX, plain.baseX) << "the column stays where the plain form puts it";
    EXPECT_NEAR(p.vx, k.wantVx, 1e-9);
    EXPECT_NEAR(p.vy, k.wantVy, 1e-9);
    PlaceLightningAngled(p, Firer(), Objects(2), k.direction, k.angle);
    EXPECT_NEAR(p.vx, k.wantVx, 1e-9);
    EXPECT_NEAR(p.vy, k.wantVy, 1e-9);
  }
  PatternPlacement spread, plain;
  PlaceSpreadAngled(spread, Firer(), Objects(3), 7, PatternAngle{});
  PlaceSpread(plain, Firer(), Objects(3), 7);
  EXPECT_EQ(spread.baseX, plain.baseX);
  EXPECT_EQ(spread.baseY, plain.baseY);
}

TEST(ShotPatterns, SpreadAndRingAngles) {
  // An odd count has one object on the centre angle, an even count half a step each side.
  EXPECT_EQ(SpreadAngleOf(90, 30, 3, 0), 60);
  EXPECT_EQ(SpreadAngleOf(90, 30, 3, 1), 90);
  EXPECT_EQ(SpreadAngleOf(90, 30, 3, 2), 120);
  EXPECT_EQ(SpreadAngleOf(90, 30, 4, 0), 45);
  EXPECT_EQ(SpreadAngleOf(90, 30, 4, 3), 135);
  EXPECT_EQ(SpreadAngleOf(90, 30, 1, 0), 90);
  EXPECT_EQ(RingAngleOf(10, 3, 2), 250);
  EXPECT_DOUBLE_EQ(RingAngleOf(0, 7, 1), 360.0 / 7);
  EXPECT_EQ(RingAngleOf(10, 0, 0), 10);
}

TEST(ShotPatterns, SurroundStartsOnACircleAndFliesToTheCentre) {
  PatternObjects o = Objects(4, 2);  // radius 32
  o.offsetX = 1;
  PatternPlacement p;
  PlaceSurround(p, Firer(0.5, 0.5), o);
  EXPECT_EQ(p.baseX, 108 + 1);
  EXPECT_EQ(p.baseY, 208);
  struct Case {
    double angle;
    int dx, dy;
    double vx, vy;
  } cases[] = {{0, 32, 0, -4, 0}, {90, 0, 32, 0, -4},
               // trunc(-32 + 0.5) is -31: the left and top objects sit one pixel nearer.
               {180, -31, 0, 4, 0}, {270, 0, -31, 0, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle);
    int x = 0, y = 0;
    double vx = 0, vy = 0;
    SurroundObjectAt(x, y, vx, vy, p, o, k.angle);
    EXPECT_EQ(x - p.baseX, k.dx);
    EXPECT_EQ(y - p.baseY, k.dy);
    EXPECT_NEAR(vx, k.vx, 1e-12);
    EXPECT_NEAR(vy, k.vy, 1e-12);
  }
}

TEST(ShotPatterns, LightningEntersFromTheEdgeBehindItsDirection) {
  // Origin at screen (100, 200), camera (320.5, 320.25).
  const PatternFirer f = Firer(320.5, 320.25);
  struct Case {
    int direction, x, y, rowX, rowY;
    double vx, vy;
  } cases[] = {{2, 320 + 640 - 16, 320 + 216 - 8, -(16 + 16), 0, -4, 0},
               {3, 320, 320 + 216 - 8, 16 + 16, 0, 4, 0},
               {6, 320 + 116 - 8, 320 + 480 - 16, 0, -(16 + 16), 0, -4},
               {7, 320 + 116 - 8, 320, 0, 16 + 16, 0, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.direction);
    PatternPlacement p;
    PlaceLightning(p, f, Objects(5, 1), k.direction);
    EXPECT_EQ(p.baseX, k.x);
    EXPECT_EQ(p.baseY, k.y);
    EXPECT_EQ(p.rowX, k.rowX);
    EXPECT_EQ(p.rowY, k.rowY);
    EXPECT_EQ(p.vx, k.vx);
    EXPECT_EQ(p.vy, k.vy);
    // The project's switch closes the gaps of a line.
    PatternObjects closed = Objects(5, 1);
    closed.noGap = 1;
    PlaceLightning(p, f, closed, k.direction);
    EXPECT_EQ(std::abs(p.rowX + p.rowY), 16);
  }
}

TEST(ShotPatterns, LightningLinesAreCentredOnTheOriginsCentreLine) {
  // Three lines with a spacing of one half-block: the first 16 pixels above the centre line and
  // 16 apart; two lines: the first 8 above it.
  const int centreY = 320 + 216;
  for (int m = 1; m <= 5; ++m) {
    for (int spacing : {1, 2}) {
      SCOPED_TRACE(m * 10 + spacing);
      PatternObjects o = Objects(1);
      o.lineCount = m;
      o.lineSpacing = spacing;
      PatternPlacement p;
      PlaceLightning(p, Firer(320, 320), o, 2);
      const int firstCentre = p.baseY + 8;
      if (m >= 2) {
        EXPECT_EQ(p.lineY, spacing * 16);
      }
      const int lastCentre = firstCentre + (m - 1) * (m >= 2 ? p.lineY : 0);
      EXPECT_EQ(firstCentre + lastCentre, 2 * centreY);
      if (m == 3 && spacing == 1) {
        EXPECT_EQ(firstCentre, centreY - 16);
      }
      if (m == 2 && spacing == 1) {
        EXPECT_EQ(firstCentre, centreY - 8);
      }
    }
  }
}

TEST(ShotPatterns, DiagonalLightningStartsWhereTheDiagonalLeavesTheScreen) {
  struct Case {
    int direction, L, T;
    bool onSide;  // true: on the left or right edge; false: on the top or bottom
  } cases[] = {
      {8, 560, 100, true}, {8, 100, 400, false},  // nearer the right edge / nearer the bottom
      {9, 560, 300, true}, {9, 300, 20, false},  {10, 40, 100, true},
      {10, 300, 420, false}, {11, 40, 300, true}, {11, 300, 30, false},
  };
  const double cx = 1000.5, cy = 700.5;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.direction * 10000 + k.L * 10 + k.onSide);
    PatternFirer f = Firer(cx, cy);
    f.L = k.L, f.T = k.T, f.R = k.L + 31, f.B = k.T + 31;
    PatternPlacement p;
    PlaceLightning(p, f, Objects(3), k.direction);
    const int sx = p.baseX - 1000, sy = p.baseY - 700;  // on screen
    const bool right = p.vx < 0, bottom = p.vy < 0;    // behind the direction of travel
    if (k.onSide) {
      EXPECT_EQ(sx, right ? 640 - 16 : 0);
    } else {
      EXPECT_EQ(sy, bottom ? 480 - 16 : 0);
    }
    // The object's centre is on the diagonal through the origin's centre, behind it.
    const int dx = sx + 8 - (k.L + 16), dy = sy + 8 - (k.T + 16);
    EXPECT_NEAR(std::abs(dx), std::abs(dy), 1);
    EXPECT_EQ(dx > 0, right);
    EXPECT_EQ(dy > 0, bottom);
    EXPECT_EQ(p.rowX, p.vx < 0 ? static_cast<int>(kPatternK * -16) : static_cast<int>(kPatternK * 16));
  }
}

TEST(ShotPatterns, DiagonalLightningLinesStayCentred) {
  for (int direction : {8, 9, 10, 11}) {
    PatternObjects one = Objects(1);
    PatternPlacement single;
    PlaceLightning(single, Firer(0, 0), one, direction);
    for (int m = 2; m <= 5; ++m) {
      SCOPED_TRACE(direction * 10 + m);
      PatternObjects o = one;
      o.lineCount = m;
      o.lineSpacing = 1;
      PatternPlacement p;
      PlaceLightning(p, Firer(0, 0), o, direction);
      // Perpendicular to the flight, truncated steps of 16 x K.
      EXPECT_EQ(std::abs(p.lineX), 11);
      EXPECT_EQ(p.lineX * (p.vx > 0 ? 1 : -1) + p.lineY * (p.vy > 0 ? 1 : -1), 0);
      const double midX = p.baseX + (m - 1) * p.lineX / 2.0, midY = p.baseY + (m - 1) * p.lineY / 2.0;
      EXPECT_NEAR(midX, single.baseX, 3);
      EXPECT_NEAR(midY, single.baseY, 3);
    }
  }
}

}  // namespace
