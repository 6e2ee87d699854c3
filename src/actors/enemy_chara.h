// Every character of a stage that is not a hero: enemies, friends and block characters.
#pragma once
#include "actors/chara_object.h"
#include "actors/item_object.h"

class EnemyChara : public CharaObject {
 public:
  EnemyChara() = default;
  EnemyChara(const EnemyChara&) = default;
  EnemyChara& operator=(const EnemyChara&) = default;
  ~EnemyChara() override = default;

  void ScaleHitBoxes(int scale) override;
  void UpdateRectX() override;
  void UpdateRectY() override;
  ItemObject* CarriedItem() override { return Carried.Carried ? &Carried : nullptr; }
  int OnMovedX() override;
  int OnMovedY() override;
  int MoveX() override;
  int MoveY() override;
  int RunFlows(int deathFlowsOnly) override;
  void Jump(CommandRunState* state) override;

  // carried: the item it carries, or none.
  void InitEnemyChara(int serial, const CharacterDefinition& definition, const ItemObject* carried, double homeX,
                      double homeY, int formationIndex);
  void PlaceEnemyAtTile(int column, int row);
  // Activity range and activation groups (activation bytes of the play scene).
  void UpdateActivity(std::vector<std::uint8_t>& activation);
  bool CheckActivation(const std::vector<std::uint8_t>& activation) const;

  int Active = 0;
  ItemObject Carried;  // carries nothing while Carried.Carried is 0
  int IconCounter = 0;
  int SkipX = 0, SkipY = 0;
  int Appeared = 0;

  // --- other characters (chars) add members here ---
};
