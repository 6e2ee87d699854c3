// Stand-in for the saved window placement of the main window ("user_data\Window.dat") until the
// main window keeps it itself: the record and the placement at start. The main window's part
// (saving on close) replaces this file (and window_placement.cpp).
#pragma once
#include <cstdint>

#include "records/record_base.h"

class WindowPlacementRecord : public RecordOf<WindowPlacementRecord> {
 public:
  WindowPlacementRecord();
  void RegisterFields(DataVersion version) override;
  // The position is kept on the desktop; the size is taken as stored.
  void Load(RecordFile& file) override;

  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;   // client area
  int32_t height = 0;
  int32_t maximised = 0;
};

extern WindowPlacementRecord WindowPlacement;

// Start-up's placement: in a window mode, a readable "user_data\Window.dat" moves the window
// (and sizes its client area in Direct3D window mode 2); then the window is shown, maximised
// when the file or the show command says so, or when DirectDraw runs full screen.
void PlaceAndShowMainWindow(int windowMode, int direct3D, bool showMaximised);

// The SDL window's show and title, for start-up (which also sees the dialog framework's key
// names, so it does not include the SDL window's own).
void ShowMainWindow(bool maximised);
void SetMainWindowTitle(const char* sjisTitle);
