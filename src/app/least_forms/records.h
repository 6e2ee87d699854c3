// Stand-in for the game progress values the main window's stage-music request reads and
// writes, until the user data files land. The data subsystem replaces this file (and records.cpp).
#pragma once

// GameProgress's stage music number := number.
void SetStageMusicNumber(int number);
// The loop value GameProgress keeps for the stage music.
int StageMusicLoop();
