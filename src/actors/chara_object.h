// The character core shared by the hero and the other characters: the definition copy with its
// statuses, hit and skill points, variables, target links, flows, contacts, jump state,
// knock-back, invincibility with the recent attackers, hit boxes and the defeat sequence.
//
// Links to other objects hold serials (actors/object_links.h); a lookup that finds nothing
// means the other object has gone.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "actors/movable_object.h"
#include "flows/running_flow.h"
#include "play/presentation_types.h"
#include "records/definitions.h"

class ItemObject;
class ShotObject;

// Kinds of object a link can name; serials are counted per kind.
enum class ObjectKind : int { Character = 0, Item = 1, Shot = 2 };

constexpr int kNoSerial = -1;

// Offsets that centre a w x h box on the 32-pixel cell, scaled and base alike.
void CentreBoxOnCell(int box[4], int base[4], int w, int h, int pictureOffsetX, int pictureOffsetY);

// The stage's hit-point and skill-point gauges over a character.
struct PointGauge {
  int FramesLeft = 0;
  double ChangeLength = 0;
  double ShrinkPerFrame = 0;
  int BarLength = 0;
};

// An attacker that cannot hit again yet: a character (body hit) or a shot.
struct RecentAttacker {
  ObjectKind Kind = ObjectKind::Character;
  int Serial = kNoSerial;
  int StepsLeft = 0;
};

// A command animation started by a flow (character drawing ends them).
struct RunningAnime {
  AnimSequencer Sequencer;
  int FramesToPlay = 0;
  int CommandTime = 0;
  int FlowSerial = 0;
  int Paused = 0;  // also called the ending flag
  // --- character drawing (draw) adds members here ---
  int Priority = 0;  // 1 for the scheduled animations of a flow
};

class CharaObject : public MovableObject {
 public:
  CharaObject();
  CharaObject(const CharaObject&) = default;
  CharaObject& operator=(const CharaObject&) = default;
  ~CharaObject() override = default;

  void AdjustAfterScale(int newScale, int oldScale) override { CharaAdjustAfterScale(newScale, oldScale); }
  void SetCentre(double x, double y) override;
  void ArriveAt(double x, double y, CommandRunState* state) override;
  void SetCentreX(double x) override;
  void ArriveAtX(double x, CommandRunState* state) override;
  void SetCentreY(double y) override;
  void ArriveAtY(double y, CommandRunState* state) override;

  // Slots 13 to 20.
  virtual void AssignChara(const CharaObject& other) { *this = other; }
  virtual ItemObject* CarriedItem() { return nullptr; }
  virtual int OnMovedX() { return 0; }
  virtual int OnMovedY() { return 0; }
  // MoveX: 4 asks for removal. MoveY: 7 killed (fell out), 8 removal.
  virtual int MoveX() { return 0; }
  virtual int MoveY() { return 0; }
  // Non-zero when the character must go.
  virtual int RunFlows(int /*deathFlowsOnly*/) { return 0; }
  virtual void Jump(CommandRunState* /*state*/) {}

  // Set-up common to the hero and the other characters.
  void PrepareCharaForStage(const CharacterDefinition* definition, double homeX, double homeY, int formationIndex);
  void SetHitSizes(int bottomAligned, int width, int height);
  // The body box by the definition's hit-box kind: 0 the state's box (bottom-aligned or centred),
  // 1 size 1, 2 size 2, 3 the picture, each centred; others keep it.
  void ChooseBodyBox(int kind, int stateBottomAligned, int stateWidth, int stateHeight, int size1Width,
                     int size1Height, int size2Width, int size2Height);
  // Body and shot rectangles from the truncated position (the hero adds its item rectangle).
  void UpdateBodyShotRectX();
  void UpdateBodyShotRectY();
  void CharaAdjustAfterScale(int newScale, int oldScale);
  void SetBaseAnimeSet(int set, int forced);
  void PlaceAtTile(int column, int row);
  void PlaceAtTileX(int column);
  void PlaceAtTileY(int row);

  void ClearBlockContacts();
  void ApplyCharaGravity();
  bool IsStandingOnSolid() const;
  void LandOnBlock();
  void HitCeiling();
  void StopFall(int onCharacter);
  void LatchRiddenObject() { PreviousObjectUnderFeet = ObjectUnderFeet; }
  void SavePosition();
  void RestorePosition();

  // 1 when hp reached 0.
  int ChangeHp(int amount, int forced, int showGauge);
  void ShowHpGauge(int amount);
  // 1 when msp is 0 or less (no gauge can be shown).
  int ChangeSp(int amount, int showGauge);
  void ShowSpGauge(int amount);

  void ApplyImpact(int strength, double dx, double dy);
  void ImpactFromChara(const CharaObject& attacker);
  void ImpactFromShot(const ShotObject& shot);
  void ApplyKnockbackY();
  void DecayKnockbackX();
  void DecayKnockbackY();

  void StartInvincibility();
  void StartInvincibilityAfterHit(ObjectKind kind, int serial);
  void StepInvincibility();
  bool IsInvincibleNow() const { return InvincibleCounter > 0; }
  bool IsImmuneTo(ObjectKind kind, int serial) const;

  int TakeBodyHit(CharaObject& attacker);
  int TakeShotHit(ShotObject& shot);
  // 1 when the run ends (the stage was cleared meanwhile, or the carried item ended it), 2 when
  // the carried item left the hero without hit points.
  int StartDying();

  // Recomputes the deceleration after a change of `stop`.
  void RefreshDeceleration();

  int TargetSerial = kNoSerial;          // the character's target (`tg`)
  std::vector<int> TargetedBy;           // serials of the characters whose target this is
  std::vector<int> AimedShots;           // serials of the shots that home on this character
  CharacterDefinition Def;               // the statuses live here
  int NextFlowSerial = 0;
  std::vector<RunningFlow> RunningFlows;
  std::vector<std::uint8_t> SwitchBytes, ReleaseFlags, StepFlags;  // 27 each, by switch number
  int ReleasePending = 0;
  int FlowsToRemove = 0;
  double HomeX = 0, HomeY = 0;
  int MovedByCommand = 0;
  double KnockbackX = 0, KnockbackY = 0;
  int Knocked = 0;
  double KnockbackYApplied = 0;
  int GravityHold = 0;
  int LastWallSide = -1;  // also the side of the last horizontal block contact (0 left, 1 right)
  int Airborne = 0;
  int RiseCut = 0;
  int JumpStarted = 0;
  int CeilingLock = 0;
  int MapAirborne = 0;
  int AirSteps = 0;          // sub-steps without ground under the feet
  int FootCell = -1;         // map cell of the block under the feet, -1 none
  int LandedCell = -1;       // the block landed on in this sub-step
  int PreviousLandedCell = -1;
  int ObjectUnderFeet = kNoSerial;  // serial of the block character stood on
  int PreviousObjectUnderFeet = kNoSerial;
  int CrushGrace = 0;
  // Per-frame movement words, cleared by the play scene every frame: 0 and 1 the screen anchor
  // flags of x and y (set by a warp to screen coordinates, cleared by moves), 2 and 3 the anchored
  // screen x and y.
  int FrameMoveFlags[4] = {};
  int Dying = 0;
  int DyingDisplayCounter = 0;
  int ContactLeft = 0, ContactRight = 0, ContactTop = 0, ContactBottom = 0;
  int OnCharacter = 0;
  int Riding = 0;
  int RiddenSerial = kNoSerial;
  double RiddenPrevious[4] = {};
  double Saved[4] = {};  // x, y, right, bottom
  int Hp = 0;
  PointGauge HpGauge;
  int Sp = 0;
  PointGauge SpGauge;
  std::vector<int> Variables;  // 9 entries, v1..v8 by number
  int InvincibleCounter = 0;
  std::list<RecentAttacker> RecentAttackers;
  std::list<RunningAnime> RunningAnimes;  // newest first
  EffectRun CharaEffect;
  int Vanished = 0;  // remove silently
  int ViewRadius = 0;
  double BodyLeft = 0, BodyTop = 0, BodyRight = 0, BodyBottom = 0;
  int BodyBox[4] = {};      // x offset, y offset, width, height (scaled)
  int BodyBoxBase[4] = {};
  double ShotLeft = 0, ShotTop = 0, ShotRight = 0, ShotBottom = 0;
  int ShotBox[4] = {};
  int ShotBoxBase[4] = {};
  int CurrentAnimeSet = -1;
  std::uint8_t ConditionsMet = 0;  // the appearance conditions have held once (latch)

  // --- flows (flow runtime, movement commands) add members here ---

  // --- character drawing and its effects (draw) add members here ---

  // --- group hits, shots and summons (chars) add members here ---
};
