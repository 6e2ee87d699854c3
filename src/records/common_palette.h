// The project-wide palette of block, character and item definitions that every stage can use.
#pragma once
#include <vector>

#include "records/definitions.h"
#include "records/record_base.h"

// "data\CommonPalette.cplt4". The one instance is the global CommonPalette.
class CommonPaletteRecord : public RecordOf<CommonPaletteRecord> {
 public:
  CommonPaletteRecord();
  void RegisterFields(DataVersion version) override;
  // Definitions read meanwhile link to this palette (kind 1).
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;
  void Normalize();

  std::vector<BlockDefinition> blocks;
  std::vector<CharacterDefinition> characters;
  std::vector<ItemDefinition> items;
};

// Entry 0 of a palette is reserved: back to the fixed defaults, keeping position and lists.
void ResetReservedEntries(BlockDefinition& block, CharacterDefinition& character, ItemDefinition& item);

extern CommonPaletteRecord CommonPalette;
