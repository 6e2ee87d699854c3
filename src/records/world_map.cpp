/*
 * Builds, loads, checks and saves the story map: a cell grid, its chip kinds and two node lists.
 * RegisterFields hands the plain members to the record base, and the lists follow them in an order
 * that Load and Save share. A cell is found at x + (y << pitchShift), so width, pitch, pitchShift
 * and the length of cells have to change together; SetSize and Validate see to that. Validate runs
 * after a successful load and before each save.
 */
#include "records/world_map.h"

#include <algorithm>

#include "runtime/checked_access.h"
#include "runtime/report_log.h"

WorldMapRecord WorldMap;

namespace {

// Far beyond any map the editor makes, small enough to allocate.
constexpr int64_t kMaxCells = int64_t{1} << 24;
// Tested before the cell count is worked out, so the shift there is at most 16 and the 64-bit
// product cannot overflow.
constexpr int32_t kMaxSide = 1 << 16;

// Counts how often width - 1 can be halved, which gives the smallest power of two not below the
// width. Width 20 goes 19, 9, 4, 2, 1 and gives 5 (pitch 32); width 16 gives 4, an exact fit.
int32_t ShiftForWidth(int32_t width) {
  int32_t shift = 0;
  for (int32_t w = width - 1; w > 0; w /= 2) ++shift;
  return shift;
}

}  // namespace

// ---- WorldMapChipKind

WorldMapChipKind::WorldMapChipKind() { ClearFields(); }

void WorldMapChipKind::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&unusedValue);
  AddField32(&impassable);
  AddField32(&pictureIndex);
  AddStringField(&unusedText);
  AddStringField(&name);
}

// ---- WorldMapEntry

WorldMapEntry::WorldMapEntry() { ClearFields(); }

void WorldMapEntry::RegisterFields(DataVersion version) {
  ClearFieldTables();
  AddField32(&kind);
  AddField32(&markerRow);
  AddField32(&clearSwitch);
  AddField32(&passFlag);
  AddField32(&replayable);
  AddField32(&afterClearing);
  AddField32(&requiredSwitch);
  AddField32(&variableNumber);
  AddField32(&comparisonValue);
  AddField32(&comparisonOperator);
  // Files before version 209 have no such value, so it is registered only for those that do.
  if (version >= 209) AddField32(&requiredBestTotal);
  AddStringField(&caption);
  AddStringField(&stageFile);
}

void WorldMapEntry::Load(RecordFile& file) {
  DataRecord::Load(file);
  // The field was not registered for such a file; without this, a reused record could keep an
  // earlier value.
  if (ReadVersion <= 208) requiredBestTotal = 0;
}

// ---- WorldMapNode

WorldMapNode::WorldMapNode() : entries(1) { ClearFields(); }

void WorldMapNode::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&column);
  AddField32(&row);
  AddStringField(&name);
}

void WorldMapNode::Load(RecordFile& file) {
  DataRecord::Load(file);
  if (!file.Damaged()) LoadRecordList(file, entries, WorldMapEntry());
}

void WorldMapNode::Save(RecordFile& file) {
  DataRecord::Save(file);
  SaveRecordList(file, entries);
}

// ---- WorldMapRecord

WorldMapRecord::WorldMapRecord() { SetDefaults(); }


void WorldMapRecord::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&width);
  AddField32(&height);
  AddField32(&pitch);
  AddField32(&pitchShift);
  AddField32(&startX);
  AddField32(&startY);
  AddField32(&backgroundColour);
  AddField32(&backgroundShown);
  AddStringField(&name);
  AddStringField(&backgroundFile);
}

void WorldMapRecord::SetDefaults() {
  ClearFields();
  // With the grid emptied first, SetSize below finds no old cells to report or copy.
  cells.clear();
  nodes.clear();
  name = "ワールド";
  startX = 9;
  startY = 7;
  backgroundColour = 16;
  chipKinds.assign(10, WorldMapChipKind());
  for (int32_t i = 0; i < 10; ++i) {
    chipKinds[static_cast<size_t>(i)].pictureIndex = i;
    chipKinds[static_cast<size_t>(i)].impassable = i < 5 ? 1 : 0;
    chipKinds[static_cast<size_t>(i)].name = i < 5 ? "通行不可" : "通行可";
  }
  // Gives shift 5, pitch 32 and 480 cells, all of kind 0, which is impassable.
  SetSize(20, 15);
  secondNodes.assign(1, WorldMapNode());
  secondNodes[0].name = "デフォルト";
}

int WorldMapRecord::SetSize(int32_t newWidth, int32_t newHeight) {
  if (newWidth == 0 || newHeight == 0) {
    ShowDebugErrorBoxF("SetSize()で 0 を指定しました！");
    return 0;
  }
  std::vector<int32_t> old;
  // The old shift is needed to find the old cells: widening from 20 to 40 changes the shift from 5
  // to 6, so the start of row 1 moves from index 32 to 64.
  const int32_t oldWidth = width, oldHeight = height, oldShift = pitchShift;
  if (!cells.empty()) {
    ShowDebugErrorBoxF("nBeforeWidth = %d,nBeforePitch = %d,nBeforePitch_Shift = %d", width, pitch,
                       pitchShift);
    old.swap(cells);
  }
  width = newWidth;
  height = newHeight;
  pitchShift = ShiftForWidth(newWidth);
  pitch = 1 << pitchShift;
  cells.assign(static_cast<size_t>(height) * static_cast<size_t>(pitch), 0);
  if (!old.empty()) {
    // Only the area common to both sizes is kept; cells outside it stay 0.
    for (int32_t y = 0; y < std::min(oldHeight, height); ++y)
      for (int32_t x = 0; x < std::min(oldWidth, width); ++x)
        CheckedAt(cells, x + (y << pitchShift)) = CheckedAt(old, x + (y << oldShift));
  }
  return 1;
}

// The pointer leads into the vector, so it holds only until the list is changed.
WorldMapNode* FindNodeAtXY(std::vector<WorldMapNode>& list, int32_t x, int32_t y) {
  for (WorldMapNode& node : list)
    if (node.column == x && node.row == y) return &node;
  return nullptr;
}

WorldMapNode* WorldMapRecord::FindNodeAt(int32_t x, int32_t y) { return FindNodeAtXY(nodes, x, y); }

void WorldMapRecord::Validate() {
  // A pitch that cannot hold a row (or a shift that would overflow) is rebuilt from the width.
  if (width > 0 && (pitchShift < 0 || pitchShift > 30 || pitch != (1 << pitchShift) || pitch < width)) {
    // For example, width 20 stored with pitch 16 becomes shift 5 and pitch 32.
    pitchShift = ShiftForWidth(width);
    pitch = 1 << pitchShift;
  }
  // The drawing code indexes every cell of the grid.
  if (width > 0 && height > 0) cells.resize(static_cast<size_t>(height) * static_cast<size_t>(pitch), 0);
  // On a map of width 0 this gives -1, which the lower bound below lifts back to 0.
  if (startX >= width) startX = width - 1;
  if (startY >= height) startY = height - 1;
  // The cursor starts here: a negative start would index before the grid.
  startX = std::max(startX, 0);
  startY = std::max(startY, 0);
  for (size_t i = 0; i < nodes.size();) {
    // The index moves on only when nothing was erased, since erasing brings the next node to the
    // same place.
    if (nodes[i].column >= width || nodes[i].row >= height)
      nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

void WorldMapRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  // The first list that fails ends the load, and the later ones are not tried.
  if (file.Damaged() || !LoadRecordList(file, chipKinds, WorldMapChipKind()) || !LoadValueList(file, cells) ||
      !LoadRecordList(file, nodes, WorldMapNode()) || !LoadRecordList(file, secondNodes, WorldMapNode()))
    return;
  // The grid is built from the size: a size no map can have marks the file as damaged.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
      (static_cast<int64_t>(height) << ShiftForWidth(width)) > kMaxCells) {
    // Must come before Validate, which would allocate the grid. At width 65536, 256 rows just fit
    // the limit and 257 do not.
    file.MarkDamaged("impossible map size");
    return;
  }
  Validate();
}

void WorldMapRecord::Save(RecordFile& file) {
  // Saving can therefore change the map in memory too, for example by dropping nodes beyond its
  // edges.
  Validate();
  DataRecord::Save(file);
  SaveRecordList(file, chipKinds);
  SaveValueList(file, cells);
  SaveRecordList(file, nodes);
  SaveRecordList(file, secondNodes);
}
