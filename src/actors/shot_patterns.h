// Where the objects of a shot pattern start and how they move: the base position of the first
// object, the step from object to object of a row (and from line to line), and the velocity.
#pragma once
#include <functional>

// The firer's picture rectangle on screen (inclusive) with its scaled size, and the camera.
struct PatternFirer {
  int L = 0, T = 0, R = 0, B = 0, W = 0, H = 0;
  double cx = 0, cy = 0;
  int facing = 0;  // 0 left, 1 right
};

// The object size, the count, the speed (pixels per frame), the spacing setting (hbl) and the
// record's offsets.
struct PatternObjects {
  int w = 16, h = 16;
  int n = 1;
  double v = 0;
  int spacing = 0;
  int offsetX = 0, offsetY = 0;
  // Lightning: the count of parallel lines, the gap between them (16-pixel units) and the
  // project's switch that lets successive objects of a line follow with no gap.
  int lineCount = 1;
  int lineSpacing = 0;
  int noGap = 0;
};

struct PatternPlacement {
  int baseX = 0, baseY = 0;    // map pixels of the first object's top-left corner
  int rowX = 0, rowY = 0;      // from one object of a row to the next (lightning: along a line)
  int lineX = 0, lineY = 0;    // lightning: from one line to the next
  double vx = 0, vy = 0;       // pixels per frame
};

// The angled forms: the volley's angle (degrees added to the direction's base angle), the
// rotate-row switch, and when aiming the angle (whole degrees) from a map point to the firer's
// target. The aim may change the speed (a shot that must meet a target drifting with the scroll);
// the velocity then uses the changed speed.
struct PatternAngle {
  int angle = 0;
  bool rotateRow = false;
  std::function<int(int x, int y, double& speed)> aimAt;  // empty: no aiming
};

// 1 / sqrt 2.
extern const double kPatternK;

// Degrees of a direction code: 0 left, 90 up, 180 right, 270 down; codes without one give 0.
int DirectionBaseAngle(int direction);
// (-cos a, -sin a) x speed for a in degrees.
void VelocityAtAngle(double& vx, double& vy, double degrees, double speed);

// Direction codes: 2 left, 3 right, 6 up, 7 down, 8 up-left, 9 down-left, 10 up-right,
// 11 down-right. A code outside a pattern's table leaves the placement untouched.
void PlaceStraightA(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction);
void PlaceStraightB(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction);
void PlaceSpread(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction);
void PlaceAtFirerCentre(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o);
// Next to the firer in the direction of the angle (whole degrees, 0 left, 90 up); no offsets.
void SpawnBaseAtAngle(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int angle);

// Straight rows with an angle or an aim; with the rotate-row switch the row is laid across the
// firing angle next to the firer.
void PlaceStraightAAngled(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction,
                          const PatternAngle& a);
void PlaceStraightBAngled(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction,
                          const PatternAngle& a);
// Spread: only the start point (the spawner gives each object its angle).
void PlaceSpreadAngled(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction,
                       const PatternAngle& a);
// The angle of object k of n spread evenly round a full turn from a (explosion, surround).
double RingAngleOf(double a, int n, int k);
// The angle of object k of a spread of n around the centre angle, spacing degrees apart.
double SpreadAngleOf(double centre, int spacing, int n, int k);

// Lightning around the origin character (its rectangle in f): lines parallel to the direction
// through its centre, entering from the screen edge behind the direction of travel.
void PlaceLightning(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction);
void PlaceLightningAngled(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction,
                          int angle);

// Surround: the centre of the origin character (its rectangle in f) with the offsets; object k
// then starts on a circle of radius spacing x 16 at its angle and flies toward the centre.
void PlaceSurround(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o);
void SurroundObjectAt(int& x, int& y, double& vx, double& vy, const PatternPlacement& p, const PatternObjects& o,
                      double degrees);
