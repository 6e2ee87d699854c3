// The world map of the story mode: the cell grid, its chip kinds and the nodes with their entries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/record_base.h"

// One kind of map chip.
class WorldMapChipKind : public DataRecord {
 public:
  WorldMapChipKind();
  void RegisterFields(DataVersion version) override;

  int32_t unusedValue = 0;   // kept and saved, never read
  int32_t impassable = 0;    // the cursor cannot step onto such a cell unless a node's entry allows it
  int32_t pictureIndex = 0;  // cell of the chip picture ("picture number")
  std::string unusedText;    // kept and saved, never read
  std::string name;
};

// One variant of a node: a stage entry, a passage or a wall, with the conditions under which it applies.
class WorldMapEntry : public DataRecord {
 public:
  WorldMapEntry();
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;

  int32_t kind = 0;  // 0 stage entry, 1 passage, 2 wall
  int32_t markerRow = 0;  // the play code's "picture row"
  int32_t clearSwitch = 0;
  int32_t passFlag = 0;
  int32_t replayable = 0;  // "replay flag"
  int32_t afterClearing = 0;  // 0 nothing, 1 next playthrough, 2 back to the title
  int32_t requiredSwitch = 0;  // 0 or less: none
  int32_t variableNumber = 0;  // 0: no comparison
  int32_t comparisonValue = 0;
  int32_t comparisonOperator = 0;  // CompareOperator, the variable on the left
  int32_t requiredBestTotal = 0;   // "minimum total score"; in files from version 209 on
  std::string caption;
  std::string stageFile;  // project data: open it only when IsConfinedDataName allows
};

// A point of the map holding one or more entries.
class WorldMapNode : public DataRecord {
 public:
  WorldMapNode();
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;

  int32_t column = 0;
  int32_t row = 0;
  std::string name;
  std::vector<WorldMapEntry> entries;
};

// The whole map, "data\WorldMap.dat". The one instance is the global WorldMap.
class WorldMapRecord : public RecordOf<WorldMapRecord> {
 public:
  WorldMapRecord();
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;

  void SetDefaults();
  void Validate();
  // Returns 1 when done, 0 when a size is 0 (nothing changes).
  int SetSize(int32_t newWidth, int32_t newHeight);
  // The first node at exactly this cell, or null.
  WorldMapNode* FindNodeAt(int32_t x, int32_t y);
  // Index of the cell of column x and row y in the grid.
  int32_t CellIndex(int32_t x, int32_t y) const { return x + (y << pitchShift); }

  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;       // row length of the grid, a power of two not below the width
  int32_t pitchShift = 0;  // its base-2 logarithm, the "row shift of the cell index"
  std::vector<WorldMapChipKind> chipKinds;
  std::vector<int32_t> cells;  // chip kind per cell, height * pitch
  std::vector<WorldMapNode> nodes;
  std::vector<WorldMapNode> secondNodes;  // loaded, checked and saved; nothing else reads it
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t backgroundColour = 0;  // palette index the screen is filled with
  int32_t backgroundShown = 0;
  std::string name;
  std::string backgroundFile;  // project data: open it only when IsConfinedDataName allows
};

WorldMapNode* FindNodeAtXY(std::vector<WorldMapNode>& nodes, int32_t x, int32_t y);

extern WorldMapRecord WorldMap;
