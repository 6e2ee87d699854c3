/*
 * Loads, saves and repairs the project-wide palette, whose definitions can refer to other entries
 * of the same palette through kind 1 links. Those links are resolved through the shared
 * CommonPaletteLists, so Load, Save and Normalize each bind it to their own palette first. Loading
 * reads the three lists, pads them, resets entry 0, clears the inherit flags and ends in
 * Normalize.
 */
#include "records/common_palette.h"

CommonPaletteRecord CommonPalette;

namespace {

template <class T>
void PadList(std::vector<T>& list, size_t size) {
  while (list.size() < size) list.emplace_back();
}

template <class T>
void ClearInheritFlags(std::vector<T>& list) {
  for (T& element : list)
    for (uint8_t& flag : element.inheritFlags) flag = 0;
}

// While a palette is read or checked, common-palette links (kind 1) mean this palette.
class CommonPaletteBinding {
 public:
  explicit CommonPaletteBinding(CommonPaletteRecord& palette) : saved_(CommonPaletteLists()) {
    CommonPaletteLists() = {&palette.blocks, &palette.characters, &palette.items};
  }
  ~CommonPaletteBinding() { CommonPaletteLists() = saved_; }
  CommonPaletteBinding(const CommonPaletteBinding&) = delete;
  CommonPaletteBinding& operator=(const CommonPaletteBinding&) = delete;

 private:
  PaletteLists saved_;
};

}  // namespace

// Points kind 1 links at the global palette during static initialization. The pointers are to the
// vectors themselves, so they stay valid when the lists are resized.
static const bool kCommonPaletteBound = [] {
  CommonPaletteLists() = {&CommonPalette.blocks, &CommonPalette.characters, &CommonPalette.items};
  return true;
}();

void ResetReservedEntries(BlockDefinition& block, CharacterDefinition& character, ItemDefinition& item) {
  block.SetDefaults();
  character.SetDefaults();
  item.SetDefaults();
}

CommonPaletteRecord::CommonPaletteRecord() : blocks(1), characters(1), items(1) { ClearFields(); }


void CommonPaletteRecord::RegisterFields(DataVersion) { ClearFieldTables(); }

void CommonPaletteRecord::Load(RecordFile& file) {
  CommonPaletteBinding binding(*this);
  DataRecord::Load(file);
  if (file.Damaged() || !LoadBlockList(file, blocks) || !LoadCharacterList(file, characters) ||
      !LoadItemList(file, items))
    return;
  // Pad before touching entry 0: a list stored empty has none.
  PadList(blocks, 2);
  PadList(characters, 2);
  PadList(items, 2);
  ResetReservedEntries(blocks[0], characters[0], items[0]);
  // Entries have inherited once while they were read; they never inherit again.
  ClearInheritFlags(blocks);
  ClearInheritFlags(characters);
  ClearInheritFlags(items);
  Normalize();
}

void CommonPaletteRecord::Save(RecordFile& file) {
  Normalize();
  CommonPaletteBinding binding(*this);
  DataRecord::Save(file);
  SaveBlockList(file, blocks);
  SaveCharacterList(file, characters);
  SaveItemList(file, items);
}

void CommonPaletteRecord::Normalize() {
  CommonPaletteBinding binding(*this);
  // Padding comes first: the checks below compare link indexes with the list sizes, so a link to
  // entry 1 survives.
  PadList(blocks, 2);
  PadList(characters, 2);
  PadList(items, 2);
  // Item links are checked here and not in BlockDefinition::Load, because the items are read after
  // the blocks.
  for (BlockDefinition& b : blocks) {
    b.ValidateLink();
    b.ValidateItemLink();
  }
  for (CharacterDefinition& c : characters) {
    c.Validate();
    c.ValidateFlowLinks();
  }
  for (ItemDefinition& i : items) {
    i.Validate();
    i.ValidateCommandLinks();
  }
}
