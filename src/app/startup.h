// Start-up and shut-down of the program, run on the main thread by WinMain.
#pragma once

// Brings the program from the created, hidden window to the state in which frames can run;
// false after a failure that has been reported.
bool InitGame(const char* commandLine, int showCommand);
// Releases what start-up acquired; safe after a partial start.
void UnInitGame();
