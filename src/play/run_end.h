// The end of a run: the run's totals, extra lives by score steps, the new ranking records, and
// where the game goes once the result is confirmed (world map, title, challenge select, or the
// next stage of a stage series).
#pragma once
#include <string>

class HeroChara;

constexpr int kMaxLives = 99;
constexpr int kMaxScore = 999999;

// The run ends: sound 14, the totals, then the ranking positions (only after a series' last stage).
void EndRun();
// Part of EndRun: the run's values added to the totals (the total score kept to 999999) and the
// extra lives of the score steps passed, each with its sound and notice.
void AddRunTotals();
// The next SceneKind: 0 title, 1 world map, 3 challenge select, 4 play again.
int FinishStage();
// 1 with the name of stage n of the current series when its file exists.
int MakeNextStageName(std::string& out, int n);
int IsLastStage(int n);
// The hero's HP and SP from the carried statuses (after it is built).
void RestoreCarriedCounters(HeroChara& hero);
// The run's ranking file (the current stage name's, for the game kind).
void LoadRankingFileForRun();
void ResetPlayMenuCursor();
