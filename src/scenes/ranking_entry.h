// Entering a run's new records: the name (asked in the name-entry dialog or the fixed one), the
// insertion into the tables, the ranking file saved, and the ranking view on RankingThread.
#pragma once

class PlayScene;

// Nothing unless rankings are on, the run holds a new record and it is not entered yet.
void RegisterRanking(PlayScene& scene);
// RankingThread's frame loop over the stopped stage until decide.
unsigned RankingViewLoop(void* scene);
