// Stand-in for the project data the main window reads for music requests, until the system
// data and database tables land. The data subsystem replaces this file (and records.cpp).
#pragma once

// Entry `screen` (0..3) of the system data's screen music numbers (list 9) and loop
// switches (list 10), taken by checked access.
int ScreenMusicNumber(int screen);
int ScreenMusicLoop(int screen);
// File name of entry n of the Bgm table, taken by checked access.
const char* BgmFileName(int n);
// System data member 35 (palette rotation switch) and member 34 (colour-animation speed).
int PaletteRotationSwitch();
int ColourAnimationSpeed();
