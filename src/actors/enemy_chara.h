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
  void UpdateRectX() override { UpdateBodyShotRectX(); }
  void UpdateRectY() override { UpdateBodyShotRectY(); }
  ItemObject* CarriedItem() override { return Carried.Carried ? &Carried : nullptr; }
  int OnMovedX() override;
  int OnMovedY() override;
  // 4: at the map's edge (removal). MoveY: 7 fell below the stage, 8 a floater left the map.
  int MoveX() override;
  int MoveY() override;
  int RunFlows(int deathFlowsOnly) override;
  void Jump(CommandRunState* state) override;

  // carried: the item it carries, or none.
  void InitEnemyChara(int serial, const CharacterDefinition& definition, const ItemObject* carried, double homeX,
                      double homeY, int formationIndex);
  void PlaceEnemyAtTile(int column, int row);
  // The activity range (1 inside) and the activation groups: a byte per group number, cleared by
  // the appearance pass in every sub-step.
  int UpdateActivity(std::vector<std::uint8_t>& activation);
  int CheckActivation(const std::vector<std::uint8_t>& activation);

  int Active = 0;
  ItemObject Carried;  // carries nothing while Carried.Carried is 0
  int IconCounter = 0;
  int SkipX = 0, SkipY = 0;  // an axis the activity range does not test
  int Appeared = 0;          // has been active at least once

  // --- other characters (chars) add members here ---
};
