// Shot pattern placement from the firer's picture rectangle and the camera.
#include "actors/shot_patterns.h"

#include <cmath>

const double kPatternK = 1.0 / std::sqrt(2.0);

namespace {

struct Aux {
  double XC, YC, XL, XR, YU, YD, Px, Py;
  int G, g, fx, fy;
};

Aux Auxiliary(const PatternFirer& f, const PatternObjects& o) {
  const double K = kPatternK;
  const int fx = static_cast<int>(f.cx), fy = static_cast<int>(f.cy);
  const int W2 = f.W >> 1, H2 = f.H >> 1, w2 = o.w >> 1, h2 = o.h >> 1;
  Aux a{};
  a.fx = fx;
  a.fy = fy;
  a.G = o.spacing * 16;
  a.g = o.spacing * 8;
  a.XC = fx + f.L + W2 - w2;
  a.YC = fy + f.T + H2 - h2;
  a.XL = W2 + fx + f.L + (1 - W2 - w2) * K - w2;
  a.XR = W2 + fx + f.L + (f.R + w2 - W2 - f.L + 1) * K - w2;
  a.YU = fy + f.T + H2 - (H2 + h2) * K - h2;
  a.YD = fy + f.T + H2 + (f.B + h2 - f.T - H2 + 1) * K - h2;
  a.Px = (o.n - 1) * (a.g + w2) * K;
  a.Py = (o.n - 1) * (a.g + h2) * K;
  return a;
}

int Trunc(double v) { return static_cast<int>(v); }

void AddOffsets(PatternPlacement& p, const PatternObjects& o) {
  p.baseX += o.offsetX;
  p.baseY += o.offsetY;
}

}  // namespace

void PlaceStraightA(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction) {
  const Aux a = Auxiliary(f, o);
  const double K = kPatternK, v = o.v;
  const int w2 = o.w >> 1, h2 = o.h >> 1;
  const int sideY = a.fy + f.T + (f.H >> 1) - (o.n - 1) * a.g - o.n * h2;
  const int sideX = a.fx + f.L + (f.W >> 1) - (o.n - 1) * a.g - o.n * w2;
  switch (direction) {
    case 2: p = {a.fx + f.L + 1 - o.w, sideY, 0, a.G + o.h, p.lineX, p.lineY, -v, 0}; break;
    case 3: p = {a.fx + f.R + 1, sideY, 0, a.G + o.h, p.lineX, p.lineY, v, 0}; break;
    case 6: p = {sideX, a.fy + f.T - o.h, a.G + o.w, 0, p.lineX, p.lineY, 0, -v}; break;
    case 7: p = {sideX, a.fy + f.B + 1, a.G + o.w, 0, p.lineX, p.lineY, 0, v}; break;
    case 8:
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

void PlaceAtFirerCentre(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o) {
  p.baseX = Trunc(f.L + (f.W >> 1) + f.cx - (o.w >> 1)) + o.offsetX;
  p.baseY = Trunc(f.T + (f.H >> 1) + f.cy - (o.h >> 1)) + o.offsetY;
}

void SpawnBaseAtAngle(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int angle) {
  const double K = kPatternK;
  const double phi = (angle + 225) * (3.14159265358979323846 / 180.0);
  const double t = K * ((o.w >> 1) + f.R - f.L - (f.W >> 1) + 1);
  const double r = K * (f.B + (o.h >> 1) - f.T - (f.H >> 1) + 1);
  p.baseX = Trunc(f.L + (f.W >> 1) + f.cx + r * std::sin(phi) + t * std::cos(phi) - (o.w >> 1));
  p.baseY = Trunc(f.T + (f.H >> 1) + f.cy + t * std::sin(phi) - r * std::cos(phi) - (o.h >> 1));
}
