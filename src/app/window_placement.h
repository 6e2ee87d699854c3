// "user_data\Window.dat": where the window was and how big its client area was when the
// program last closed in a window.
#pragma once
#include <cstdint>

#include "records/record_base.h"

class WindowPlacementRecord : public RecordOf<WindowPlacementRecord> {
 public:
  int32_t x = 0;          // screen position of the outer rectangle
  int32_t y = 0;
  int32_t width = 0;      // client-area size
  int32_t height = 0;
  int32_t maximised = 0;  // 0 or 1

  void RegisterFields(DataVersion version) override;
  // The position is clamped onto the screen: a negative value becomes 0, a larger one the
  // limit; width and height are kept as stored.
  void Load(RecordFile& file) override;
};

extern WindowPlacementRecord WindowPlacement;
