#include "app/window_placement.h"

#include <algorithm>

#include "platform/desktop.h"
#include "platform/window_state.h"

WindowPlacementRecord WindowPlacement;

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
  // The largest client area of a full-screen window: the part of the desktop not covered by panels.
  RECT area = GetWorkArea();
  x = std::clamp<int32_t>(x, 0, std::max<int32_t>(0, area.right - area.left));
  y = std::clamp<int32_t>(y, 0, std::max<int32_t>(0, area.bottom - area.top));
}
