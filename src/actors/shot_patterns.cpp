// Shot pattern placement from the firer's picture rectangle and the camera.
#include "actors/shot_patterns.h"

#include <cmath>

// The placements' own rounding of 1 / sqrt 2 (one unit in the last place above the quotient):
// their truncations depend on it.
const double kPatternK = 0.7071067811865476;

namespace {

// Shared placement values: XC and YC centre an object on the firer, the XL, XR, YU and YD values
// are the diagonal spots around it, and Px and Py are the diagonal shift from a row's middle to
// its first object.
struct Aux {
  double XC, YC, XL, XR, YU, YD, Px, Py;
  int G, g, fx, fy;
};

// The firer's rectangle is relative to the camera, so the camera position is added to get map
// pixels. Object positions are top-left corners, hence the final half width or half height taken
// off each spot.
Aux Auxiliary(const PatternFirer& f, const PatternObjects& o) {
  const double K = kPatternK;
  const int fx = static_cast<int>(f.cx), fy = static_cast<int>(f.cy);
  const int W2 = f.W >> 1, H2 = f.H >> 1, w2 = o.w >> 1, h2 = o.h >> 1;
  Aux a{};
  a.fx = fx;
  a.fy = fy;
  // Spacing counts in 16-pixel units. G is the full gap between neighbours and g half of it, which
  // the centring sums need.
  a.G = o.spacing * 16;
  a.g = o.spacing * 8;
  a.XC = fx + f.L + W2 - w2;
  a.YC = fy + f.T + H2 - h2;
  // The object's centre moves from the firer's centre by K times the two half sizes together. With
  // L 100, R 131, W 32, a 16-pixel object and the camera at 0, XR is 116 + 24 * K - 8, about
  // 124.97, and becomes 124.
  a.XL = W2 + fx + f.L + (1 - W2 - w2) * K - w2;
  a.XR = W2 + fx + f.L + (f.R + w2 - W2 - f.L + 1) * K - w2;
  a.YU = fy + f.T + H2 - (H2 + h2) * K - h2;
  a.YD = fy + f.T + H2 + (f.B + h2 - f.T - H2 + 1) * K - h2;
  a.Px = (o.n - 1) * (a.g + w2) * K;
  a.Py = (o.n - 1) * (a.g + h2) * K;
  return a;
}

// The cast drops the fraction toward zero, so a step and its negative stay mirror images: K * 32
// gives 22 and K * -32 gives -22.
int Trunc(double v) { return static_cast<int>(v); }

constexpr double kDegreesToRadians = 0.017453292519943295;

// Runs once per placement, as its last change to the base. Code that aims before this call has to
// add the offsets itself.
void AddOffsets(PatternPlacement& p, const PatternObjects& o) {
  p.baseX += o.offsetX;
  p.baseY += o.offsetY;
}

}  // namespace

// Lays the row across the firing direction, centred on the firer, and gives the whole row one
// velocity. An unknown direction leaves the placement untouched, offsets included.
void PlaceStraightA(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction) {
  const Aux a = Auxiliary(f, o);
  const double K = kPatternK, v = o.v;
  const int w2 = o.w >> 1, h2 = o.h >> 1;
  // Half the row's length back from the firer's centre. Three 16-pixel objects with spacing 1 take
  // 80 pixels, so the first starts 40 before the centre and the others follow 32 apart.
  const int sideY = a.fy + f.T + (f.H >> 1) - (o.n - 1) * a.g - o.n * h2;
  const int sideX = a.fx + f.L + (f.W >> 1) - (o.n - 1) * a.g - o.n * w2;
  switch (direction) {
    // The braced list replaces the whole placement, so lineX and lineY are passed back in to keep
    // their values.
    case 2: p = {a.fx + f.L + 1 - o.w, sideY, 0, a.G + o.h, p.lineX, p.lineY, -v, 0}; break;
    case 3: p = {a.fx + f.R + 1, sideY, 0, a.G + o.h, p.lineX, p.lineY, v, 0}; break;
    case 6: p = {sideX, a.fy + f.T - o.h, a.G + o.w, 0, p.lineX, p.lineY, 0, -v}; break;
    case 7: p = {sideX, a.fy + f.B + 1, a.G + o.w, 0, p.lineX, p.lineY, 0, v}; break;
    case 8:
      // The spot is truncated before the row shift is applied and the result is truncated again;
      // merging the two steps can move the row by a pixel.
      p = {Trunc(Trunc(a.XL) - a.Px), Trunc(Trunc(a.YU) + a.Py), Trunc(K * (a.G + o.w)), Trunc(K * -(a.G + o.h)),
           p.lineX, p.lineY, -v * K, -v * K};
      break;
    case 9:
      p = {Trunc(Trunc(a.XL) - a.Px), Trunc(Trunc(a.YD) - a.Py), Trunc(K * (a.G + o.w)), Trunc(K * (a.G + o.h)),
           p.lineX, p.lineY, -v * K, v * K};
      break;
    case 10:
      p = {Trunc(Trunc(a.XR) - a.Px), Trunc(Trunc(a.YU) - a.Py), Trunc(K * (a.G + o.w)), Trunc(K * (a.G + o.h)),
           p.lineX, p.lineY, v * K, -v * K};
      break;
    case 11:
      p = {Trunc(Trunc(a.XR) - a.Px), Trunc(Trunc(a.YD) + a.Py), Trunc(K * (a.G + o.w)), Trunc(K * -(a.G + o.h)),
           p.lineX, p.lineY, v * K, v * K};
      break;
    default: return;
  }
  AddOffsets(p, o);
}

// Stacks the objects upward beside the firer, the first one's bottom row level with the firer's.
// Only the velocity depends on the diagonal or straight variant of a side.
void PlaceStraightB(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction) {
  const Aux a = Auxiliary(f, o);
  const double K = kPatternK, v = o.v;
  const int leftX = a.fx + f.L + 1 - o.w, rightX = a.fx + f.R + 1;
  int x = 0;
  double vx = 0, vy = 0;
  switch (direction) {
    case 2: x = leftX, vx = -v; break;
    case 8: x = leftX, vx = -v * K, vy = -v * K; break;
    case 9: x = leftX, vx = -v * K, vy = v * K; break;
    case 3: x = rightX, vx = v; break;
    case 10: x = rightX, vx = v * K, vy = -v * K; break;
    case 11: x = rightX, vx = v * K, vy = v * K; break;
    // Straight up and down name no side, so the firer's facing picks it.
    case 6: x = f.facing == 1 ? rightX : leftX, vy = -v; break;
    case 7: x = f.facing == 1 ? rightX : leftX, vy = v; break;
    default: return;
  }
  p.baseX = x;
  p.baseY = a.fy + f.B - o.h + 1;
  p.rowX = 0;
  p.rowY = -a.G - o.h;
  p.vx = vx;
  p.vy = vy;
  AddOffsets(p, o);
}

// Sets the base position only; row steps and velocity stay as the caller left them.
void PlaceSpread(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction) {
  const Aux a = Auxiliary(f, o);
  switch (direction) {
    case 2: p.baseX = a.fx + f.L - o.w + 1, p.baseY = Trunc(a.YC); break;
    case 3: p.baseX = a.fx + f.R + 1, p.baseY = Trunc(a.YC); break;
    case 6: p.baseX = Trunc(a.XC), p.baseY = a.fy + f.T - o.h; break;
    case 7: p.baseX = Trunc(a.XC), p.baseY = a.fy + f.B + 1; break;
    case 8: p.baseX = Trunc(a.XL), p.baseY = Trunc(a.YU); break;
    case 9: p.baseX = Trunc(a.XL), p.baseY = Trunc(a.YD); break;
    case 10: p.baseX = Trunc(a.XR), p.baseY = Trunc(a.YU); break;
    case 11: p.baseX = Trunc(a.XR), p.baseY = Trunc(a.YD); break;
    default: return;
  }
  AddOffsets(p, o);
}

// Truncates before adding the offset, whereas PlaceSurround truncates the sum. For a position of
// -3.5 and an offset of 5 this gives 2 and the other gives 1.
void PlaceAtFirerCentre(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o) {
  p.baseX = Trunc(f.L + (f.W >> 1) + f.cx - (o.w >> 1)) + o.offsetX;
  p.baseY = Trunc(f.T + (f.H >> 1) + f.cy - (o.h >> 1)) + o.offsetY;
}

// Turns one fixed vector around the firer's centre, so the distance is the same at every angle.
// The offsets are left to the caller, which may still have to aim from this spot.
void SpawnBaseAtAngle(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int angle) {
  const double K = kPatternK;
  // The vector (t, -r) points up and right, and 225 more degrees bring it to the left at angle 0.
  // With a 32 by 32 firer and a 16 by 16 object, the object's centre lands 24 pixels left at 0 and
  // 24 above at 90.
  const double phi = (angle + 225) * kDegreesToRadians;
  const double t = K * ((o.w >> 1) + f.R - f.L - (f.W >> 1) + 1);
  const double r = K * (f.B + (o.h >> 1) - f.T - (f.H >> 1) + 1);
  p.baseX = Trunc(f.L + (f.W >> 1) + f.cx + r * std::sin(phi) + t * std::cos(phi) - (o.w >> 1));
  p.baseY = Trunc(f.T + (f.H >> 1) + f.cy + t * std::sin(phi) - r * std::cos(phi) - (o.h >> 1));
}

// Angles run clockwise on the screen from 0 at left. Direction 2 relies on the default, which an
// unknown code also gets.
int DirectionBaseAngle(int direction) {
  switch (direction) {
    case 3: return 180;
    case 6: return 90;
    case 7: return 270;
    case 8: return 45;
    case 9: return 315;
    case 10: return 135;
    case 11: return 225;
    default: return 0;
  }
}

// Both signs are negative because 0 degrees means left and map y grows downward: 90 degrees gives
// an upward, negative vy.
void VelocityAtAngle(double& vx, double& vy, double degrees, double speed) {
  const double r = degrees * kDegreesToRadians;
  vx = -std::cos(r) * speed;
  vy = -std::sin(r) * speed;
}

namespace {

// The firer's centre in map pixels with the record's offsets: where a rotated row aims from.
int AimFromCentre(const PatternFirer& f, const PatternObjects& o, const PatternAngle& a, double& speed) {
  // Callers check that aimAt is set before coming here. It receives speed by reference and may
  // change it.
  const int x = static_cast<int>(f.cx) + f.L + (f.W >> 1) + o.offsetX;
  const int y = static_cast<int>(f.cy) + f.T + (f.H >> 1) + o.offsetY;
  return a.aimAt(x, y, speed);
}

}  // namespace

// Without rotateRow the row keeps its unturned layout and only the velocity follows the angle.
// With it, the spot beside the firer and the row turn as well.
void PlaceStraightAAngled(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction,
                          const PatternAngle& a) {
  const int w2 = o.w >> 1, h2 = o.h >> 1;
  double speed = o.v;
  if (!a.rotateRow) {
    PlaceStraightA(p, f, o, direction);
    // The base already holds the offsets here, so the aim starts at the first object's real
    // centre.
    const int angle = (a.aimAt ? a.aimAt(p.baseX + w2, p.baseY + h2, speed) : DirectionBaseAngle(direction)) + a.angle;
    VelocityAtAngle(p.vx, p.vy, angle, speed);
    return;
  }
  int angle = a.aimAt ? AimFromCentre(f, o, a, speed) + a.angle : a.angle + DirectionBaseAngle(direction);
  SpawnBaseAtAngle(p, f, o, angle);
  // The first aim, from the firer's centre, only chose the spot. Seen from that spot the target
  // lies at another angle, so it is aimed at again; the offsets are added by hand because
  // AddOffsets comes later.
  if (a.aimAt) angle = a.aimAt(p.baseX + o.offsetX + w2, p.baseY + o.offsetY + h2, speed) + a.angle;
  const double r = angle * kDegreesToRadians;
  const double s = std::sin(r), c = std::cos(r);
  const int G = o.spacing * 16, g = o.spacing * 8;
  const double P = (o.n - 1) * (g + w2), Q = (o.n - 1) * (g + h2);
  // The row runs across the firing direction, centred on the spot next to the firer.
  if ((s >= 0) == (c >= 0)) {
    // At 90 degrees, three 16-pixel objects with spacing 1 have P = 32 and a step of 32, so they
    // stand at -32, 0 and 32 from the spot.
    p.baseX = Trunc(p.baseX - s * P);
    p.rowX = Trunc(s * (G + o.w));
    p.baseY = Trunc(p.baseY + c * Q);
    p.rowY = Trunc(-c * (G + o.h));
  } else {
    // The same row begun from its other end: at 315 degrees it starts at the upper left and steps
    // right and down.
    p.baseX = Trunc(p.baseX + s * P);
    p.rowX = Trunc(-s * (G + o.w));
    p.baseY = Trunc(p.baseY - c * Q);
    p.rowY = Trunc(c * (G + o.h));
  }
  AddOffsets(p, o);
  p.vx = -c * speed;
  p.vy = -s * speed;
}

// The stack stays upright whatever the angle, and rotateRow is not read. PlaceStraightB has to run
// first, since the aim starts from the base it sets.
void PlaceStraightBAngled(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction,
                          const PatternAngle& a) {
  double speed = o.v;
  PlaceStraightB(p, f, o, direction);
  const int aim = a.aimAt ? a.aimAt(p.baseX + (o.w >> 1), p.baseY + (o.h >> 1), speed) : DirectionBaseAngle(direction);
  VelocityAtAngle(p.vx, p.vy, aim + a.angle, speed);
}

// The angle moves only the starting spot, and only with rotateRow. No velocity is written, so a
// speed changed by aimAt stays local.
void PlaceSpreadAngled(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction,
                       const PatternAngle& a) {
  if (!a.rotateRow) {
    PlaceSpread(p, f, o, direction);
    return;
  }
  double speed = o.v;
  const int angle = (a.aimAt ? AimFromCentre(f, o, a, speed) : DirectionBaseAngle(direction)) + a.angle;
  SpawnBaseAtAngle(p, f, o, angle);
  AddOffsets(p, o);
}

// An even count has no middle object, hence the half step. Around 90 with spacing 20, three
// objects get 70, 90 and 110, and four get 60, 80, 100 and 120.
double SpreadAngleOf(double centre, int spacing, int n, int k) {
  const double first = n % 2 != 0 ? centre - spacing * (n / 2) : centre - spacing * (n / 2 - 0.5);
  return first + k * spacing;
}

// Object n would land on object 0 again, so the circle is divided by n, not n - 1. The check keeps
// a count of 0 from dividing.
double RingAngleOf(double a, int n, int k) { return n > 0 ? a + k * 360.0 / n : a; }

// Starts the row at the view edge behind the firing direction and steps along the flight, through
// the firer's centre line. Further lines lie side by side across it.
void PlaceLightning(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction) {
  const double K = kPatternK, v = o.v;
  const int fx = static_cast<int>(f.cx), fy = static_cast<int>(f.cy);
  const int W2 = f.W >> 1, H2 = f.H >> 1;
  const int w = o.w, h = o.h;
  const int m = o.lineCount;
  const int c = o.lineSpacing * 16;
  const int e = ((m - 1) >> 1) * c;
  // Half the width of all lines: with four lines e is c and the shift 1.5 * c, with three it is
  // just c.
  const int shift = m % 2 != 0 ? e : e + (c >> 1);  // centres the lines on the origin's centre line
  const int t = o.noGap ? 0 : o.spacing * 16;
  const bool lines = m >= 2;
  const int k = Trunc(K * shift), cK = Trunc(c * K);
  switch (direction) {
    case 2:
    case 3: {
      p.baseX = direction == 2 ? Trunc(f.cx + 640 - w) : fx;
      p.baseY = fy + f.T + H2 - (h >> 1);
      p.rowX = direction == 2 ? -(w + t) : w + t;
      p.rowY = 0;
      p.vx = direction == 2 ? -v : v;
      p.vy = 0;
      if (lines) p.lineX = 0, p.lineY = c, p.baseY -= shift;
      break;
    }
    case 6:
    case 7: {
      p.baseX = fx + f.L + W2 - (w >> 1);
      p.baseY = direction == 6 ? Trunc(f.cy + 480 - h) : fy;
      p.rowX = 0;
      p.rowY = direction == 6 ? -(h + t) : h + t;
      p.vx = 0;
      p.vy = direction == 6 ? -v : v;
      if (lines) p.lineX = c, p.lineY = 0, p.baseX -= shift;
      break;
    }
    case 8: {
      // Pixels from the firer's centre to the right and bottom edges. Going back along the
      // diagonal, the nearer edge is met first and fixes the start: with 524 and 264 the row
      // begins at the bottom, 264 right of the centre. Equal distances give the corner in either
      // branch.
      const int a = 640 - f.L - W2, b = 480 - H2 - f.T;
      if (a < b) {
        p.baseX = Trunc(f.cx + 640 - w);
        p.baseY = Trunc(f.cy + f.T + H2 + a - h);
      } else {
        p.baseX = Trunc(f.cx + f.L + W2 + b - w);
        p.baseY = Trunc(f.cy + 480 - h);
      }
      p.rowX = Trunc(K * -(w + t));
      p.rowY = Trunc(K * -(h + t));
      p.vx = -v * K;
      p.vy = -v * K;
      if (lines) p.lineX = cK, p.lineY = -cK, p.baseX -= k, p.baseY += k;
      break;
    }
    case 9: {
      // The same walk back, now toward the right and top edges.
      const int a = 640 - f.L - W2, b = f.T + H2;
      if (a < b) {
        p.baseX = Trunc(f.cx + 640 - w);
        p.baseY = Trunc(f.cy + f.T + H2 - a);
      } else {
        p.baseX = Trunc(f.cx + f.L + W2 + b - w);
        p.baseY = fy;
      }
      p.rowX = Trunc(K * -(w + t));
      p.rowY = Trunc(K * (h + t));
      p.vx = -v * K;
      p.vy = v * K;
      if (lines) p.lineX = cK, p.lineY = cK, p.baseX -= k, p.baseY -= k;
      break;
    }
    case 10: {
      const int a = f.L + W2, b = 480 - H2 - f.T;
      if (a < b) {
        p.baseX = fx;
        p.baseY = Trunc(f.cy + f.T + H2 + a - h);
      } else {
        p.baseX = Trunc(f.cx + a - b);
        p.baseY = Trunc(f.cy + 480 - h);
      }
      p.rowX = Trunc(K * (w + t));
      p.rowY = Trunc(K * -(h + t));
      p.vx = v * K;
      p.vy = -v * K;
      if (lines) p.lineX = cK, p.lineY = cK, p.baseX -= k, p.baseY -= k;
      break;
    }
    case 11: {
      const int a = f.L + W2, b = f.T + H2;
      if (a < b) {
        p.baseX = fx;
        p.baseY = Trunc(f.cy + f.T + H2 - a);
      } else {
        p.baseX = Trunc(f.cx + a - b);
        p.baseY = fy;
      }
      p.rowX = Trunc(K * (w + t));
      p.rowY = Trunc(K * (h + t));
      p.vx = v * K;
      p.vy = v * K;
      if (lines) p.lineX = cK, p.lineY = -cK, p.baseX -= k, p.baseY += k;
      break;
    }
    default: return;
  }
  AddOffsets(p, o);
}

// Only the velocity turns; the row still lies along the unturned direction.
void PlaceLightningAngled(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction,
                          int angle) {
  PlaceLightning(p, f, o, direction);
  VelocityAtAngle(p.vx, p.vy, DirectionBaseAngle(direction) + angle, o.v);
}

// Gives the ring's centre, which must be set before SurroundObjectAt adds each object's position
// to it.
void PlaceSurround(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o) {
  p.baseX = Trunc(f.L + (f.W >> 1) + f.cx - (o.w >> 1) + o.offsetX);
  p.baseY = Trunc(f.T + (f.H >> 1) + f.cy - (o.h >> 1) + o.offsetY);
}

// Position uses plus cosine and sine while the velocity uses minus, so objects fly inward. With
// spacing 3, the object at 0 degrees starts 48 pixels right of the centre and moves left.
void SurroundObjectAt(int& x, int& y, double& vx, double& vy, const PatternPlacement& p, const PatternObjects& o,
                      double degrees) {
  const double r = o.spacing * 16;
  const double a = degrees * kDegreesToRadians;
  x = Trunc(r * std::cos(a) + 0.5) + p.baseX;
  y = Trunc(r * std::sin(a) + 0.5) + p.baseY;
  VelocityAtAngle(vx, vy, degrees, o.v);
}
