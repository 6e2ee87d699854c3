/*
 * Restores the saved window place at start-up through one global record. The constructor registers
 * its five 32-bit fields, and Load clamps the position once they are read. PlaceAndShowMainWindow
 * applies the record before it shows the window.
 */
#include "app/least_forms/window_placement.h"

#include <algorithm>

#include "platform/sdl_window.h"
#include "records/project_paths.h"

WindowPlacementRecord WindowPlacement;

WindowPlacementRecord::WindowPlacementRecord() { RegisterFields(WriteVersion); }

void WindowPlacementRecord::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&x);
  AddField32(&y);
  AddField32(&width);
  AddField32(&height);
  AddField32(&maximised);
}

void WindowPlacementRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  int desktopWidth = 0, desktopHeight = 0;
  GetDesktopSize(&desktopWidth, &desktopHeight);
  // On a 1920-wide desktop a stored x of 2500 becomes 1920 and -8 becomes 0; the inner max keeps
  // clamp's upper bound from falling below 0.
  x = std::clamp(x, 0, std::max(0, desktopWidth));
  y = std::clamp(y, 0, std::max(0, desktopHeight));
}

void PlaceAndShowMainWindow(int windowMode, int direct3D, bool showMaximised) {
  bool maximised = showMaximised;
  if (windowMode != 0) {
    if (WindowPlacement.LoadFile(PathTable[kPathWindow]) == 1) {
      MoveSdlWindow(WindowPlacement.x, WindowPlacement.y);
      if (direct3D && windowMode == 2 && WindowPlacement.width > 0 && WindowPlacement.height > 0)
        SetSdlClientSize(WindowPlacement.width, WindowPlacement.height);
      // The stored flag overrides showMaximised, which stands only when the load does not return
      // 1.
      maximised = WindowPlacement.maximised != 0;
    }
  } else if (!direct3D) {
    maximised = true;
  }
  ShowSdlWindow(maximised);
}

void ShowMainWindow(bool maximised) { ShowSdlWindow(maximised); }
void SetMainWindowTitle(const char* sjisTitle) { SetSdlWindowTitle(sjisTitle); }
