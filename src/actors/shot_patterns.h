// Where the objects of a shot pattern start and how they move: the base position of the first
// object, the step from object to object of a row (and from line to line), and the velocity.
#pragma once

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
};

struct PatternPlacement {
  int baseX = 0, baseY = 0;    // map pixels of the first object's top-left corner
  int rowX = 0, rowY = 0;      // from one object of a row to the next
  int lineX = 0, lineY = 0;    // from one line to the next
  double vx = 0, vy = 0;       // pixels per frame
};

// 1 / sqrt 2.
extern const double kPatternK;

// Direction codes: 2 left, 3 right, 6 up, 7 down, 8 up-left, 9 down-left, 10 up-right,
// 11 down-right. A code outside a pattern's table leaves the placement untouched.
void PlaceStraightA(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction);
void PlaceStraightB(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction);
void PlaceSpread(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int direction);
void PlaceAtFirerCentre(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o);
// Next to the firer in the direction of the angle (whole degrees, 0 left, 90 up); no offsets.
void SpawnBaseAtAngle(PatternPlacement& p, const PatternFirer& f, const PatternObjects& o, int angle);
