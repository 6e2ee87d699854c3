// The hero's picture with its hit-box display, and its limited view.
#include "actors/chara_drawing.h"
#include "actors/hero.h"
#include "gfx/draw_helpers.h"
#include "gfx/graphics.h"
#include "play/play_calls.h"
#include "records/system_data.h"

namespace {
constexpr int kViewMask = 65;
int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }
}  // namespace

void DrawHero(HeroChara& hero, DDSURFACEDATA* target, int frozen) {
  DrawChara(hero, target, frozen);
  // In 8 bits with the rotating palette the palette animates the colour group; otherwise the
  // counter steps through the group's four entries.
  const bool fixedColour = ScreenBpp == 8 && SystemData.paletteRotationSwitch != 0;
  for (HitBoxDisplayEntry& e : hero.HitBoxDisplay) {
    if (e.Mode == 0) continue;
    const int x = e.X + hero.PictureOffsetX + hero.ScreenLeft;
    const int y = e.Y + hero.PictureOffsetY + hero.ScreenTop;
    const int colour = Clamp(e.Colour + (fixedColour ? 0 : e.Counter >> 3), 0, 255);
    if (e.Mode == 1)
      DDFillRect(target, x, y, e.Width, e.Height, static_cast<DWORD>(colour));
    else
      DDDrawFrame(target, x, y, e.Width, e.Height, 1, colour);
    // The colour pulses only in frames that advance.
    if (!frozen && ++e.Counter >= 32) e.Counter = 0;
  }
}

void DrawViewMask(HeroChara& hero, DDSURFACEDATA* target) {
  if (!target || hero.Def.viewShape == 0) return;
  DDSURFACEDATA* mask = &SurfaceTable[kViewMask];
  if (mask->nWidth < 640 || mask->nHeight < 480) return;
  int sx = (mask->nWidth >> 1) - (hero.PictureWidth >> 1) - hero.ScreenLeft;
  if (hero.Def.viewShape == 2 || hero.Def.viewShape == 4)
    sx += hero.FacingSign() * (hero.PictureWidth >> 1) - hero.FacingSign() * hero.ViewRadius;
  sx = Clamp(sx, 0, mask->nWidth - 640);
  const int sy = Clamp((mask->nHeight >> 1) - (hero.PictureHeight >> 1) - hero.ScreenTop, 0, mask->nHeight - 480);
  DDBltFast(target, 0, 0, 640, 480, mask, sx, sy, DDBLT_KEYED);
}
