// A character (the hero or another one) into pixels once per drawn frame: which sheet and cell
// show it, which of its running animations gives the picture, its character effect's draw
// handler, the mark over it and its hit-point and skill-point gauges.
#pragma once
#include "actors/chara_object.h"
#include "actors/sprite_cells.h"
#include "gfx/dd_types.h"

// The picture rectangle and scale the draw handlers work with.
struct CharaPicture {
  int x = 0, y = 0;           // screen position of the picture
  int w = 0, h = 0;           // scaled size
  int baseW = 0, baseH = 0;   // unscaled size
  int giantScale = 1;
};
CharaPicture PictureOf(const CharaObject& c);

// The base column plus the anime set's state offsets; sets the flash draw state of an
// invincible character.
int CharaGraphicNumber(const CharaObject& c, SpriteSource& source);
// Advances the animations (unless paused) and returns the image to draw.
int CurrentCharaImage(CharaObject& c, int paused);
void DrawChara(CharaObject& c, DDSURFACEDATA* dst, int paused);
// True when the dying display is over.
bool DrawCharaDying(CharaObject& c, DDSURFACEDATA* dst, int paused);
void StepCharaEffect(CharaObject& c, int paused);
// The gauges count down only in frames that advance.
void DrawHpGauge(CharaObject& c, DDSURFACEDATA* dst, int paused = 0);
void DrawSpGauge(CharaObject& c, DDSURFACEDATA* dst, int paused = 0);

// The running animes of one flow: removed with the flow, paused with it (finished ones go),
// resumed with it.
void RemoveAnimeRuns(CharaObject& c, int key);
void EndAnimeRuns(CharaObject& c, int key);
void ResumeAnimeRuns(CharaObject& c, int key);

// The draw handlers of the character effects, by draw kind 0..16 (others draw plain). With
// draw 0 a handler only advances the run. 1 when the effect is over.
constexpr int kCharaEffectKinds = 17;
int RunCharaEffectHandler(int kind, const CharaPicture& picture, EffectRun& run, DDSURFACEDATA* dst,
                          const SpriteSource& source, int paused, int draw);
// Stretching is needed for a scaled picture, or an own bitmap drawn at another cell scale.
bool NeedsStretching(const SpriteSource& source, int giantScale);
