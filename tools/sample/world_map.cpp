// The sample world map: a grass path from the start to three stage nodes.
#include <cstdio>

#include "records/world_map.h"
#include "sample/sample_parts.h"

namespace {

constexpr int kPathChip = 5;  // passable
constexpr int kRow = 7;

WorldMapEntry StageEntry(const char* caption, const char* stageFile, int clearSwitch, int requiredSwitch) {
  WorldMapEntry e;
  e.kind = 0;
  e.caption = caption;
  e.stageFile = stageFile;
  e.clearSwitch = clearSwitch;
  e.requiredSwitch = requiredSwitch;
  e.replayable = 1;
  return e;
}

bool WriteWorldMap() {
  WorldMapRecord map;
  map.SetDefaults();
  map.name = "はじまりの島";
  map.startX = 3;
  map.startY = kRow;
  for (int x = 3; x <= 16; ++x) map.cells[static_cast<size_t>(map.CellIndex(x, kRow))] = kPathChip;
  struct NodePlan {
    int column;
    const char* name;
    WorldMapEntry entry;
  } plans[] = {
      {5, "草原", StageEntry("はじまりの草原", "data\\stg4\\Stage01.stg4", 1, 0)},
      {10, "洞窟", StageEntry("うすぐらい洞窟", "data\\stg4\\Stage02.stg4", 2, 1)},
      {15, "城", StageEntry("さいごの城", "data\\stg4\\Stage03.stg4", 3, 2)},
  };
  for (auto& plan : plans) {
    WorldMapNode node;
    node.column = plan.column;
    node.row = kRow;
    node.name = plan.name;
    node.entries.assign(1, plan.entry);  // a new node comes with one empty entry
    // Until the stage before is cleared the node is a wall.
    if (plan.entry.requiredSwitch > 0) {
      WorldMapEntry wall;
      wall.kind = 2;
      wall.caption = "まだ進めない";
      node.entries.push_back(wall);
    }
    map.nodes.push_back(node);
  }
  if (!map.SaveFile("default\\WorldMap.dat")) {
    std::fprintf(stderr, "cannot write default/WorldMap.dat\n");
    return false;
  }
  return true;
}

const SamplePart worldMapPart(30, "world map", &WriteWorldMap);

}  // namespace
