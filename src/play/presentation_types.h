// What the play scene keeps for its pictures on top of the stage: overlays, effect instances,
// pictures, effect runs, the screen tint and the pause request. The drawing side owns these
// types and fills in their members; the scene only holds the lists.
#pragma once
#include <cstdint>

// A running character or screen effect (cleared: effect 0, no template, counters 0).
struct EffectRun {
  int Effect = 0;
  const void* Template = nullptr;
  int Counter = 0;
  int Mode = 0;
  int Loop = 0;
  // --- screen effects and effect runs (draw) add members here ---
};

struct OverlayEntry {
  int Kind = 0;
  int OwnerSerial = -1;  // the character it is attached to (FindCharaBySerial)
  // --- overlays (draw) add members here ---
};

struct EffectInstance {
  // --- effect instances (draw) add members here ---
  int Effect = 0;
};

struct PictureDisplay {
  // --- pictures (draw) add members here ---
  int Picture = 0;
};

struct ScreenTint {
  // --- stage drawing (draw) adds members here ---
  int Active = 0;
};

// A modal wait asked for by a flow command; zeroed when the scene is built.
struct PauseRequest {
  int Kind = 0;  // 0 game wait, 1 message, 2 effect, 3 picture, 4 extra-life notice
  int Delay = 0;
  int WaitForDecide = 0;
  int FramesLeft = 0;
  int Spare = 0;
};
