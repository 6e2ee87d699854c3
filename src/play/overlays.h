// Short-lived pictures over the stage: message windows with their texts, game-wait timers,
// item pop-ups and the extra-life notice; effect animations; pictures of the picture command.
// The stage drawing steps and draws each once per drawn frame and drops it when it ends.
#pragma once
#include <list>
#include <string>
#include <vector>

#include "gfx/dd_types.h"
#include "gfx/font.h"
#include "play/play_scene.h"

// Message-window text surfaces and their files; picture surfaces and theirs.
extern std::list<DDSURFACEDATA> Off_Msg;
extern std::list<DDSURFACEFILE> Off_MsgFiles;
extern std::list<DDSURFACEDATA> PictureSurfaces;
extern std::list<DDSURFACEFILE> PictureSurfaceFiles;
// Two surfaces per Effect entry n from 1: 2n - 2 plain, 2n - 1 for stretched draws.
extern std::vector<DDSURFACEDATA> EffectSurfaces;
extern std::vector<DDSURFACEFILE> EffectSurfaceFiles;

// The settings of an overlay, in the order the commands give them.
struct OverlaySettings {
  int iconValues[3] = {};
  int positionMode = 0, tileX = 0, tileY = 0, offsetX = 0, offsetY = 0;
  int clampToScreen = 0, positionLatch = 0;
  int timerKind = 0, timerFrames = 0, countWhileFrozen = 0;
  int ownerSerial = -1;
  int noOpening = 0, liveEscapes = 0, refresh = 0, refreshInterval = 0, windowFlag = 0;
  int furtherValues[2] = {};
  int keepSurface = 0;
};

// Sets an entry up (a new one, or one set up again in place). Kind 1 draws its text once into a
// surface of its own; a surface that cannot be made asks the main window to close.
void SetUpOverlay(OverlayEntry& entry, int kind, const std::string& text, const OverlaySettings& settings);
// The standard overlays.
OverlaySettings GameWaitSettings(int frames);
OverlaySettings PopupSettings(int kind, int number, int column, int ownerSerial);
OverlaySettings ExtraLifeSettings(int heroSerial);

void ExpandMessageText(std::string& text);
TextSize MeasureText(const std::string& text);
// Steps and draws an entry once; true when it has ended (the caller removes it).
bool UpdateOverlayEntry(OverlayEntry& entry, DDSURFACEDATA* target, int frozen);
// Removes an entry with its surface; the next entry.
std::list<OverlayEntry>::iterator RemoveOverlay(PlayScene& scene, std::list<OverlayEntry>::iterator it);
// The overlay with that serial, or none (an overlay may end by itself while a command waits).
std::list<OverlayEntry>::iterator FindOverlay(PlayScene& scene, int serial);
// A new entry at the end of the list, or in place of `before`.
OverlayEntry& AddOverlay(PlayScene& scene, std::list<OverlayEntry>::iterator before);
// The position an overlay of w x h is drawn at this frame (before latching and clamping).
void OverlayPosition(const OverlayEntry& entry, int& x, int& y, bool& ownerGone);
void ClampOverlay(int& x, int& y, int w, int h);

// Effect instances.
void SetUpEffectInstance(EffectInstance& e, int effect, double x, double y, int w, int h, int advanceWhileFrozen);
void SetupEffectFrames(EffectInstance& e, int effect);
void AddHitEffect(int effect, const double victim[4], const double attacker[4], int scale);
bool DrawEffectInstance(EffectInstance& e, DDSURFACEDATA* target, int frozen);
// The frames an effect plays for: the sum of its frame durations times 6.
int EffectLengthFrames(int effect);

// Pictures.
bool DrawPictureDisplay(PictureDisplay& p, DDSURFACEDATA* target, int frozen);
void ReleasePictureSurface(DDSURFACEDATA* surface);
void ReleaseStagePictures();
