// Showing rankings: one category's table as a window (map and challenge overlays, the ranking
// view), the run's values on the result screen with the signs of new records, and clear times.
#pragma once
#include <cstdint>
#include <string>

#include "gfx/dd_types.h"

class RankingFileRecord;
class RankingTable;

// "%s:%s.%s": minutes and seconds with at least two digits (a '-' in front when negative),
// hundredths with two.
void FormatCentiseconds(std::string& out, int32_t hundredths);
void DrawRankingTable(RankingTable& table, DDSURFACEDATA* surface, int x, int y, int category, int row);
// The table of that category (clamped to the file's tables), with the sign at row (-1 none).
void DrawRanking(RankingFileRecord& file, DDSURFACEDATA* surface, int x, int y, int category, int row);
// The lines shown: the stage's own switch and (in test play, or) the game kind's switch.
bool ResultPanelLineShown(int category);
// The run's values (score, time left, clear time, HP, SP) and their ranking positions.
void DrawResultPanel(DDSURFACEDATA* surface, int x, int y, const int32_t positions[5], const int32_t values[5]);
