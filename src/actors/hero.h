// The player's character.
#pragma once
#include <vector>

#include "actors/chara_object.h"
#include "records/flow_records.h"
#include "runtime/player_input.h"

// One box of the hero's hit-box display.
struct HitBoxDisplayEntry {
  int Kind = 0;  // 0 collision, 1 body, 2 item, 3 shot
  int Mode = 0;  // 0 off, 1 filled, 2 frame
  int Colour = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  int Counter = 0;
};

class HeroChara : public CharaObject {
 public:
  HeroChara() = default;
  HeroChara(const HeroChara&) = default;
  HeroChara& operator=(const HeroChara&) = default;
  ~HeroChara() override = default;

  void ScaleHitBoxes(int scale) override;
  void UpdateRectX() override;
  void UpdateRectY() override;
  int OnMovedX() override;
  int OnMovedY() override;
  int MoveX() override;
  int MoveY() override;
  int RunFlows(int deathFlowsOnly) override;
  void Jump(CommandRunState* state) override;

  void InitHeroChara(int serial, const CharacterDefinition& definition, double homeX, double homeY);
  void HeroHitSizes(int& offsetX, int& offsetY, int& width, int& height) const;
  void SetHeroMoveMode(int flying, int scaleNow);
  void BuildHitBoxDisplayList();
  void HeroScreenRect();
  void LatchFacing() { LatchedFacing = Facing; }
  bool IsItemUntouched(int itemSerial) const;
  void ForgetTouchedItem(int itemSerial);
  // The rising icon of a taken item over the hero (picture kind, number and second number).
  void ShowPopup(int kind, int number, int column);

  PlayerInput* Input = nullptr;  // the input record of its player (PlayerInputs never resizes in play)
  int JumpHoldCount = 0;
  int JumpReady = 1;      // also called the jump-armed flag
  int JumpForbidden = 0;  // also called the no-jump flag
  double SpeedBlockStep = 0;
  int JumpHandled = 0;
  int LatchedFacing = 0;
  std::vector<int> TouchedItems;  // serials of the repeatable items touched now
  // The foot-block effect run: kind (3 speed, 4 and 5 push), amount, active flag, sub-steps left.
  int FootEffectKind = 0;
  double FootEffectFactor = 0;
  int FootEffectActive = 0;
  int FootEffectTimer = 0;
  int FootItemWait = 0;  // sub-steps before the item of the block underfoot applies again
  double ItemLeft = 0, ItemTop = 0, ItemRight = 0, ItemBottom = 0;
  int ItemBox[4] = {};
  int ItemBoxBase[4] = {};
  std::vector<HitBoxDisplayEntry> HitBoxDisplay;
  std::vector<CommandRecord> PendingFlowChanges;

  // --- the hero (flows) adds members here ---
};
