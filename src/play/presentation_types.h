// What the play scene keeps for its pictures on top of the stage: overlays, effect instances,
// pictures, effect runs, the screen tint and the pause request. The drawing side owns these
// types and fills in their members; the scene only holds the lists.
#pragma once
#include <cstdint>

#include <list>
#include <string>

#include "actors/movable_object.h"
#include "gfx/dd_types.h"
#include "play/effect_runs.h"

// A message window, game-wait timer, item pop-up or extra-life notice.
struct OverlayEntry {
  int Kind = 0;  // 0 game-wait timer (never drawn), 1 message window, 2 item pop-up, 3 extra-life notice
  int OwnerSerial = -1;  // the character it is attached to (FindCharaBySerial)
  DDSURFACEDATA* Surface = nullptr;  // a message window's text, an element of Off_Msg
  std::string DisplayText;  // after escape expansion
  std::string SourceText;   // as written
  int IconValues[3] = {};   // a pop-up's graphic kind, number and column
  int PositionMode = 0;     // 0..8
  int TileX = 0, TileY = 0, OffsetX = 0, OffsetY = 0;
  int ClampToScreen = 0;
  int PositionLatch = 0;
  int TimerKind = 0;  // 2 counts down
  int TimerFrames = 0;
  int CountWhileFrozen = 0;
  int NoOpening = 0;
  int LiveEscapes = 0;
  int Refresh = 0, RefreshInterval = 0;
  int WindowFlag = 0;
  int FurtherValues[2] = {};  // the message command's id flag and id
  int KeepSurface = 0;
  int Width = 0, Height = 0;
  int Latched = 0, LatchedX = 0, LatchedY = 0;
  int Opening = 0;
  double OpeningStep = 0;
  int Serial = 0;  // identifies the entry for the command that waits on it
};

// An animation of the Effect table at a stage position.
struct EffectInstance {
  int Effect = 0;  // low 16 bits the Effect entry
  double X = 0, Y = 0;  // map pixels of the top-left corner
  int Width = 0, Height = 0;
  int Scaled = 0;
  int AdvanceWhileFrozen = 0;
  AnimSequencer Sequencer;  // exactly one animation
};

// A picture of the Picture table shown by the picture command.
struct PictureDisplay {
  int Picture = 0;  // the command's first value
  double X = 0, Y = 0;
  int Width = 0, Height = 0;
  int Scaled = 0;
  int ScreenFixed = 0;
  int Layer = 0;  // 0 back pass, 1 front pass
  int TimerKind = 0;
  int TimerFrames = 0;
  int CountWhileFrozen = 0;
  int Latched = 0, LatchedX = 0, LatchedY = 0;
  int HasId = 0, Id = 0;
  DDSURFACEDATA* Surface = nullptr;  // its element of PictureSurfaces
};

// The screen tint of the screen-colour command.
struct ScreenTint {
  int PaletteApplied = 0;
  int Red = 0, Green = 0, Blue = 0;
  int Strength = 0;  // percent
  int Restore = 0;
  int Duration = 0;  // frames
  int Blink = 0, BlinkCount = 0;
  int Active = 0;
  int Frame = 0, BlinkCounter = 0;
  int Alpha = 255;  // 255 = no tint
  int PreviousRed = 0, PreviousGreen = 0, PreviousBlue = 0, PreviousStrength = 0, PreviousAlpha = 255;
};

// A modal wait asked for by a flow command; zeroed when the scene is built.
struct PauseRequest {
  int Kind = 0;  // 0 game wait, 1 message, 2 effect, 3 picture, 4 extra-life notice
  int Delay = 0;
  int WaitForDecide = 0;
  int FramesLeft = 0;
  int Spare = 0;
};
