// An item on a stage: placed, summoned, carried by a character, or the temporary item of a block
// that hands one out. Items float and animate between two pictures.
#pragma once
#include "actors/movable_object.h"
#include "records/definitions.h"

class ItemObject : public MovableObject {
 public:
  ItemObject() = default;
  ItemObject(const ItemObject&) = default;
  ItemObject& operator=(const ItemObject&) = default;
  ~ItemObject() override = default;

  // The item grows upward from its feet.
  void AdjustAfterScale(int newScale, int oldScale) override;

  // Set-up from a definition copy (carried 1 for the item a character carries). An item without
  // a definition keeps picture number 0: it counts as no item.
  void InitItemObject(int serial, const ItemDefinition& definition, int carried);
  // The vertical edge code of the placed item.
  int PlaceItemAtTile(int column, int row);

  ItemDefinition Def;  // graphicFrame: the second picture number; hidden: invisible
  int Carried = 0;
  std::uint8_t ConditionsMet = 0;  // the appearance conditions have held once (latch)

  // --- items and item pick-up (chars) add members here ---
};
