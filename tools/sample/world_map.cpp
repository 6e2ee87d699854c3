// The sample world map: an island with a path from the start past the meadow's flag and the
// cave in the hills to the castle's tower; the path runs straight along one row, so the right
// arrow alone walks from one stage to the next.
#include <cstdio>

#include "records/world_map.h"
#include "sample/sample_parts.h"
#include "sample/sample_picture.h"

namespace {

constexpr int kRow = 7;

// The island, a letter per cell: '~' sea, '.' grass, 'T' trees, 'A' mountains, 'W' castle walls,
// '-' the path, '=' a bridge.
const char* const kIsland[15] = {
    "~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~", "~~~.TT.~~..AAAA.~~~~", "~~.TTTT~~.AAAAA..~~~",
    "~~.TT..~~..AAA.WW~~~", "~~.....~~...AA.WW~~~", "~~..T..~~......WWW~~", "~~.----==--------.~~",
    "~~...T.~~..A.....W~~", "~~..TT.~~.AA...WW~~~", "~~~.TTT~~..AA....~~~", "~~~~..T~~.....TT~~~~",
    "~~~~~..~~~..TTT~~~~~", "~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~",
};

int ChipOf(char c) {
  switch (c) {
    case '.': return kWorldGrass;
    case 'T': return kWorldTrees;
    case 'A': return kWorldMountain;
    case 'W': return kWorldWall;
    case '-': return kWorldPath;
    case '=': return kWorldBridge;
    default: return kWorldWater;
  }
}

WorldMapEntry StageEntry(const char* caption, const char* stageFile, int clearSwitch, int requiredSwitch, int marker) {
  WorldMapEntry e;
  e.kind = 0;
  e.caption = caption;
  e.stageFile = stageFile;
  e.clearSwitch = clearSwitch;
  e.requiredSwitch = requiredSwitch;
  e.replayable = 1;
  e.markerRow = marker;
  return e;
}

bool WriteWorldMap() {
  WorldMapRecord map;
  map.SetDefaults();
  map.name = "はじまりの島";
  map.startX = 3;
  map.startY = kRow;
  // The map scrolls with the hero, so the screen shows past its edges: open sea, not a dark strip.
  map.backgroundColour = sample::Ramp(5, 12);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) map.cells[static_cast<size_t>(map.CellIndex(x, y))] = ChipOf(kIsland[y][x]);
  struct NodePlan {
    int column;
    const char* name;
    WorldMapEntry entry;
  } plans[] = {
      {5, "草原", StageEntry("はじまりの草原", "data\\stg4\\Stage01.stg4", 1, 0, kMarkerFlag)},
      {10, "洞窟", StageEntry("うすぐらい洞窟", "data\\stg4\\Stage02.stg4", 2, 1, kMarkerCave)},
      {15, "城", StageEntry("さいごの城", "data\\stg4\\Stage03.stg4", 3, 2, kMarkerTower)},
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
