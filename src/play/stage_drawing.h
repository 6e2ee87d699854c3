// One frame of a running stage into BackBuffer: backgrounds, pictures, map chips, the objects
// in their depth layers, the front layers, the view mask, effect instances and overlays, the
// screen effect, the status bar, the time limit, the help line and the screen tint; the
// images stage play loads beyond the fixed table; and the screen tint.
#pragma once
#include "gfx/dd_types.h"
#include "play/play_calls.h"
#include "play/play_scene.h"
#include "records/stage_data.h"

// The picture offset of a background layer for a camera position (map pixels), the origin tile
// of that axis and the layer's factor or auto-scroll offset. x is rounded before the factor
// (truncate(cx + 0.5 - ox * 32) * factor), y truncated.
int BackgroundPictureX(double camera, int originTile, double factor, int autoScroll, double autoOffset);
int BackgroundPictureY(double camera, int originTile, double factor, int autoScroll, double autoOffset);
// The start of a tiled row or column: the offset made non-negative modulo the picture size.
int TileStart(int offset, int size);

void ScrollBackgrounds(StageData& stage);
void DrawBackgroundLayers(DDSURFACEDATA* target, int pass);
void DrawMapChips(DDSURFACEDATA* target, int pass);
void DrawBlockCell(const MapBlock& block, DDSURFACEDATA* target, int x, int y);
void DrawPictures(DDSURFACEDATA* target, int pass, int frozen);
void DrawHeroAndCheckMiss(int frozen);
// True when the character's dying display has ended (the caller erases it).
bool DrawCharacter(EnemyChara& chara, int frozen);
void StepScreenEffect(int frozen);
// The help line of test play or of a start by the editor; empty when neither.
const char* BottomHelpText();
// Where the help line starts: centred by character count, 16 pixels each.
int HelpLineX(const char* text);
constexpr int kHelpLineY = 456;

void StartScreenTint(ScreenTint& tint, const int* p);
void DrawScreenTint(ScreenTint& tint, int frozen);
// The alpha of a tint at frame t of d (d 0 counts as reached).
int TintAlpha(const ScreenTint& tint, int t, int d);
