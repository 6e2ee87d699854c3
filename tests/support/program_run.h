// The program's own start and end around a test, on the test thread standing in for the main
// thread, from the globals a fresh process begins with:
//
//   ProgramRun run;                  // a member of the fixture
//   ResetProgramGlobals();           // in SetUp
//   ASSERT_TRUE(run.Start());        // the event hooks, the hidden main window, InitGame
//   ...                              // run.End() (or the destructor) undoes all of it
#pragma once
#include "platform/win_types.h"

// The start-up globals as a fresh process has them: settings, scenes, options, the stage path
// and the close sequence.
void ResetProgramGlobals();

class ProgramRun {
 public:
  ProgramRun() = default;
  ~ProgramRun() { End(); }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // WinMain's part before InitGame: the event hooks and the hidden main window, installed as
  // MainWindowHandle; null when the window cannot be made.
  HWND OpenWindow();
  // OpenWindow, then InitGame with this command line.
  bool Start(const char* commandLine = "");
  // UnInitGame, the window's release and the hooks' removal; nothing when never opened.
  void End();

 private:
  bool opened_ = false;
};
