// The large stage the play benchmarks run on: 500 x 100 tiles, solid ground from row 50 down.
#pragma once
#include <cstdint>

#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/player_input.h"
#include "scene/scene_manager.h"

namespace benchstage {

constexpr int kWidth = 500;
constexpr int kHeight = 100;
constexpr int kGroundRow = 50;

// A fresh CurrentStage at this hit-check level with no time limit or music, its ground of solid
// blocks whose picture `graphic` gives by tile.
inline void BuildGroundStage(int hitCheckLevel, std::int16_t (*graphic)(int x, int y)) {
  CurrentStage = StageData();
  CurrentStage.SetDefaults();
  CurrentStage.width = kWidth;
  CurrentStage.height = kHeight;
  CurrentStage.outerBoundX = kWidth * 32;
  CurrentStage.outerBoundY = kHeight * 32;
  CurrentStage.hitCheckLevel = hitCheckLevel;
  CurrentStage.timeLimitOn = 0;
  CurrentStage.music = 0;
  CurrentStage.placedBlocks.reserve(static_cast<std::size_t>(kWidth) * (kHeight - kGroundRow));
  for (int y = kGroundRow; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      BlockDefinition b;
      b.tileX = static_cast<std::int16_t>(x);
      b.tileY = static_cast<std::int16_t>(y);
      b.graphicNumber = graphic(x, y);
      b.hitKind = 1;
      CurrentStage.placedBlocks.push_back(b);
    }
}

// CurrentStage made ready to play as a loaded stage is: its settings kept as the original, no
// replay recorded, one player's keys.
inline void ReadyForPlay() {
  StageOriginal.CopySettingsFrom(CurrentStage);
  SystemData.recordReplays = 0;
  SceneManager.TitleItem = 3;
  if (PlayerInputs.empty()) PlayerInputs.resize(1);
}

}  // namespace benchstage
