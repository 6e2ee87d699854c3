// The motion base of every object that moves on a stage (characters, items, shots, swords) and
// the animation sequencer each of them carries. Positions are map pixels: the run-time map has a
// margin of 10 tiles (320 pixels) on every side of the stage; a tile column or row is the
// truncated coordinate shifted right by 5.
//
// Object links: see actors/object_links.h (a link to another object holds its serial).
#pragma once
#include <cstdint>
#include <vector>

class CommandRunState;

constexpr int kUnlimitedLifetime = 2147483647;
constexpr int kMapMarginTiles = 10;
constexpr int kTileSize = 32;

// Tile column or row of a map coordinate: truncated toward zero, then shifted.
inline int TileOf(double coordinate) { return static_cast<int>(coordinate) >> 5; }

// One step of an animation: a picture, or, when the image is negative, a code step
// (-1 hold the last frame, -2 loop to frame 0, -3 start the animation named in duration,
// other negative values end the animation and stay current).
struct AnimStep {
  int image = 0;
  int duration = 0;  // display frames
  std::uint8_t noInterrupt = 0;
};

class AnimSequencer {
 public:
  std::vector<std::vector<AnimStep>> Animations;
  int Current = 0;
  int Frame = 0;
  int Tick = 0;

  // table: animations ended by a null entry; each animation a run of {image, duration, flag}
  // triples ended by a triple whose image is negative (that code step is kept).
  void BuildAnimations(const int* const* table);
  // 0 when refused (the current step may not be interrupted and the start is not forced).
  int StartAnimation(int n, int forced);
  int ChangeAnimation(int n, int forced);
  // Once per drawn frame; the current step's image (negative: the animation has ended).
  int AdvanceAnimation();
  int CurrentImage() const;
  bool Empty() const { return Animations.empty(); }

 private:
  const AnimStep* CurrentStep() const;
};

class MovableObject {
 public:
  MovableObject() = default;
  MovableObject(const MovableObject&) = default;
  MovableObject& operator=(const MovableObject&) = default;
  virtual ~MovableObject() = default;

  // Virtual slots, in the order the derived classes fill them.
  virtual void CopyMovable(const MovableObject& other);
  virtual void SetScale(int newScale, int oldScale);
  virtual void ScaleHitBoxes(int /*scale*/) {}
  virtual void AdjustAfterScale(int /*newScale*/, int /*oldScale*/) {}
  virtual void UpdateRectX() {}
  virtual void UpdateRectY() {}
  virtual void SetCentre(double /*x*/, double /*y*/) {}
  virtual void ArriveAt(double /*x*/, double /*y*/, CommandRunState* /*state*/) {}
  virtual void SetCentreX(double /*x*/) {}
  virtual void ArriveAtX(double /*x*/, CommandRunState* /*state*/) {}
  virtual void SetCentreY(double /*y*/) {}
  virtual void ArriveAtY(double /*y*/, CommandRunState* /*state*/) {}

  void InitMovable(int serial, int operatedBy, int playerNumber, int collisionClass, int definitionValue,
                   const int* const* animationTable, int startAnimation, int pictureOffsetX, int pictureOffsetY,
                   int boxWidth, int boxHeight, int pictureWidth, int pictureHeight, int facing, int moveMode,
                   int formationIndex);
  void SetMoveMode(int mode);

  // Clamp modes: 0 scroll limits, 1 stage, 2 whole map; other modes only refresh the edges.
  // ClampX codes: 0 inside, 1 past a scroll limit, 2 outside the stage, 3 at the map border.
  // ClampY codes: 1 above / 4 below the scroll limits, 2 above / 5 below the stage,
  // 3 top / 6 bottom of the map.
  int ClampX(int mode);
  int ClampY(int mode);
  void KeepCentreShiftX(int newScale, int oldScale);
  void KeepCentreOnScale(int newScale, int oldScale);

  void ComputeScreenRect();
  bool IsOnScreen() const;
  bool IsOnScreenAxes(bool skipX, bool skipY) const;
  bool IsInsideStage(bool wholeMap) const;
  // flags: left, right, top, bottom enable; tiles: the margins in tiles, same order.
  bool IsOutsideMargins(const int flags[4], const int tiles[4]) const;
  bool HitsBlockAtCorners() const;
  bool HitsBlockAtCornersFast() const;
  bool OverlapsRect(double left, double top, double right, double bottom) const;

  int ApplyVelocityX(int mode);
  int ApplyVelocityY(int mode);
  void ApplyGravity();
  void ApplyFriction(double& velocity, int enabled) const;
  int FacingSign() const { return Facing == 1 ? 1 : -1; }

  // Movement commands and knock-back of player-operated objects read these.
  double JumpSpeedForPixels(double pixels) const;
  double JumpSpeedForHeight(int hbl) const;

  int Serial = -1;
  int Lifetime = kUnlimitedLifetime;  // sub-steps left
  int Facing = 0;                     // 0 left, 1 right
  std::int16_t FormationIndex = 0;
  int DefinitionValue = 0;  // a 16-bit member of the definition, not interpreted here
  AnimSequencer Sequencer;
  int ScreenLeft = 0, ScreenTop = 0, ScreenRight = 0, ScreenBottom = 0;  // inclusive
  int PictureOffsetX = 0, PictureOffsetY = 0, PictureWidth = 0, PictureHeight = 0;  // scaled
  int BasePictureOffsetX = 0, BasePictureOffsetY = 0, BasePictureWidth = 0, BasePictureHeight = 0;
  int OperatedBy = 0;  // 0 player, 1 computer
  int PlayerNumber = 0;
  int CollisionClass = 0;  // compared with a block's exception group; also the collision group
  double X = 0, Y = 0;
  double Right = 0, Bottom = 0;  // X + box width - 1, Y + box height - 1
  int LeftColumn = 0, TopRow = 0, RightColumn = 0, BottomRow = 0;
  double Vx = 0, Vy = 0;  // pixels per sub-step
  double Ax = 0, Ay = 0;
  double Deceleration = 0;
  int FrictionX = 0, FrictionY = 0;
  int ScrollSync = 0;
  int BoxWidth = 0, BoxHeight = 0;  // scaled
  int BaseBoxWidth = 0, BaseBoxHeight = 0;
  int Floating = 0;
  std::uint8_t MoveSubMode = 1;  // for a floating object: 0 ignores the map, 1 fixed order, 2 contact kills
  int Present = 0;
  int OnScreen = 0;
  std::uint8_t SpareByte = 0;
  int GiantScale = 1;  // the integer scale the probes use (1 = normal size)
};

// Units of the play logic with b sub-steps per frame (CurrentStage).
int HblToPixels(int hbl);
double AccelFromSetting(int hundredths);
double SpeedFromTenths(int tenthsPerFrame);
int TimeFromTenths(int tenths);
double StepsToSeconds(int steps);
int StepsToApex(double vy);
int JumpRiseTenths(int hbl);
// Knock-back and thrown speeds; strength 0 leaves the outputs untouched.
void JumpSpeedForDistance(double& vx, double& vy, int strength, double dx, double dy);
// Surface choice for shot pictures by back end.
int ShotSurfaceFor(int surface, int alternativeWanted);
