/*
 * Draws a character by advancing its animations, choosing one image, turning the definition into a
 * sheet cell and handing that cell with the picture rectangle to the effect handler, which paints
 * it and steps the effect. DrawChara serves the normal state and DrawCharaDying the dying one,
 * until an effect or a frame count ends it. While paused, pictures are still drawn but animation
 * and gauge counters stand still. The runs in RunningAnimes carry a flow's serial, by which they
 * are removed, paused or resumed.
 */
#include "actors/chara_drawing.h"

#include <climits>

#include "scene/palette.h"
#include "scene/scene_manager.h"
#include "gfx/graphics.h"
#include "play/status_bar.h"
#include "records/database.h"
#include "records/system_data.h"
#include "runtime/checked_access.h"

#include "play/run_progress.h"

namespace {

constexpr int kAccessorySurface = 49;
constexpr int kMarkSheet = 43;

bool GaugeLow(int item, int value, int maximum) {
  if (static_cast<size_t>(item) >= SystemData.statusItems.size()) return false;
  return IsGaugeLow(SystemData.statusItems[static_cast<size_t>(item)], value, maximum);
}

void ClearEffect(CharaObject& c) { ClearEffectRun(c.CharaEffect); }

int DrawKindOf(const CharaObject& c) { return c.CharaEffect.Effect == 0 ? 0 : c.CharaEffect.Type; }

void DrawGauge(CharaObject& c, DDSURFACEDATA* dst, PointGauge& g, int which, int paused) {
  if (g.FramesLeft <= 0 || c.Dying) return;
  DDSURFACEDATA* acc = &SurfaceTable[kAccessorySurface];
  // The accessory sheet has two layouts: above 208 high the gauge strips start at row 208 and lie
  // 2 apart, else they start at 128 and lie 16 apart. In the tall one 208 is the background, 210
  // the normal bar, 212 the low bar, 214 a negative change and 216 a positive one.
  const int R = acc->nHeight > 208 ? 208 : 128, S = acc->nHeight > 208 ? 2 : 16;
  const int column = which == 0 ? 0 : 64;
  const int x = c.ScreenLeft + c.PictureWidth / 2 - 25;
  const int y = c.ScreenTop - (which == 0 ? 3 : 7);
  DDBltFast(dst, x, y, 50, 2, acc, column, R, DDBLT_KEYED);
  const bool low = which == 0 ? GaugeLow(2, c.Hp, c.Def.mhp) : GaugeLow(3, c.Sp, c.Def.msp);
  if (g.BarLength > 0) DDBltFast(dst, x, y, g.BarLength, 2, acc, column, low ? R + 2 * S : R + S, DDBLT_KEYED);
  // A negative change is drawn past the end of the bar, a positive one over its last pixels: with
  // BarLength 30, -8 covers 30 to 37 and 8 covers 22 to 29.
  const int change = static_cast<int>(g.ChangeLength);
  if (g.ChangeLength < 0 && -change > 0)
    DDBltFast(dst, x + g.BarLength, y, -change, 2, acc, column, R + 3 * S, DDBLT_KEYED);
  else if (change > 0)
    DDBltFast(dst, x + g.BarLength - change, y, change, 2, acc, column, R + 4 * S, DDBLT_KEYED);
  if (paused) return;
  // ShrinkPerFrame works on the change until fewer than 60 frames are left; from then on the bar
  // stands settled.
  if (--g.FramesLeft < 60)
    g.ChangeLength = 0;
  else
    g.ChangeLength -= g.ShrinkPerFrame;
}

}  // namespace

CharaPicture PictureOf(const CharaObject& c) {
  CharaPicture p;
  p.x = c.ScreenLeft;
  p.y = c.ScreenTop;
  p.w = c.PictureWidth;
  p.h = c.PictureHeight;
  p.baseW = c.BasePictureWidth;
  p.baseH = c.BasePictureHeight;
  p.giantScale = c.GiantScale < 1 ? 1 : c.GiantScale;
  return p;
}

int CharaGraphicNumber(const CharaObject& c, SpriteSource& s) {
  int column = c.Def.graphicFrame;
  s.drawStateFlag = 0;
  if (ProjectDatabase.AnimeSet.empty()) return column;
  const AnimeSetRecord& set = CheckedAt(ProjectDatabase.AnimeSet, c.Def.baseAnimeSet);
  // The state offsets add up: column 1 with offsets of 3 for flying and 6 for invincible gives 10.
  if (c.Def.flying) column += set.flyingOffset;
  if (c.Def.blockCharacter) column += set.blockCharaOffset;
  if (c.Def.invincible) {
    column += set.invincibleOffset;
    // The flash is a draw state: it shows where the layer has draw colours.
    const int k = c.Def.flashNumber;
    if (SystemData.direct3DGraphicLookup && k > 0 && k < 10) {
      s.drawStateFlag = 1;
      s.drawState.dwColor = FlashColours[k].colour;
      s.drawState.nColorOp = FlashColours[k].operation;
    }
  }
  return column;
}

int CurrentCharaImage(CharaObject& c, int paused) {
  if (!paused) {
    c.Sequencer.AdvanceAnimation();
    for (auto it = c.RunningAnimes.begin(); it != c.RunningAnimes.end();) {
      if (it->Paused) {
        ++it;
        continue;
      }
      // A result of -4 removes the run. The others count FramesToPlay down, even past zero, and
      // EndAnimeRuns relies on that.
      if (it->Sequencer.AdvanceAnimation() == -4) {
        it = c.RunningAnimes.erase(it);
      } else {
        --it->FramesToPlay;
        ++it;
      }
    }
  }
  if (c.RunningAnimes.empty()) return c.Sequencer.CurrentImage();
  const RunningAnime* chosen = nullptr;
  int best = INT_MAX;
  bool priorityFound = false;
  // Among priority runs that still have frames to play, the fewest win: 12 and 5 picks 5. A run
  // without priority is taken only when nothing is chosen yet, and leaving best at INT_MAX lets a
  // later priority run replace it.
  for (const RunningAnime& e : c.RunningAnimes) {
    if (e.Paused) continue;
    if (priorityFound) {
      if (e.FramesToPlay <= 0 && best <= 0 && e.FramesToPlay > best) {
        chosen = &e;
        best = e.FramesToPlay;
      }
    } else if (e.Priority) {
      if (e.FramesToPlay <= 0 && best <= 0) {
        chosen = &e;
        best = e.FramesToPlay;
        priorityFound = true;
      } else if (e.FramesToPlay < best) {
        chosen = &e;
        best = e.FramesToPlay;
      }
    } else if (!chosen) {
      chosen = &e;
      best = INT_MAX;
    }
  }
  return chosen ? chosen->Sequencer.CurrentImage() : c.Sequencer.CurrentImage();
}

void DrawChara(CharaObject& c, DDSURFACEDATA* dst, int paused) {
  // Fetched before the transparency test, so that a hidden character's animations keep time.
  const int image = CurrentCharaImage(c, paused);
  if (c.Def.transparent) {
    StepCharaEffect(c, paused);
    return;
  }
  c.ComputeScreenRect();
  // A warp to screen coordinates anchors the picture there for the frame, whatever the camera did.
  if (c.FrameMoveFlags[0]) {
    // This must follow ComputeScreenRect, which sets the same fields. The right edge is inclusive:
    // left 100 and width 32 end at 131.
    c.ScreenLeft = c.FrameMoveFlags[2];
    c.ScreenRight = c.ScreenLeft + c.PictureWidth - 1;
  }
  if (c.FrameMoveFlags[1]) {
    c.ScreenTop = c.FrameMoveFlags[3];
    c.ScreenBottom = c.ScreenTop + c.PictureHeight - 1;
  }
  SpriteSource src;
  const int column = CharaGraphicNumber(c, src);
  SpriteCell(src, SPRITE_CHARACTER, c.Def.graphicKind, c.Def.graphicNumber, column, c.Facing, image < 0 ? 0 : image);
  const CharaPicture pic = PictureOf(c);
  if (RunCharaEffectHandler(DrawKindOf(c), pic, c.CharaEffect, dst, src, paused, 1)) ClearEffect(c);
  if (c.Def.symbolShown == 1) {
    // The mark sheet runs down in columns of 15 cells: mark 17 is column 1, row 2, at (32, 64).
    const int m = c.Def.mark;
    const int sx = (m / 15) * 32, sy = (m % 15) * 32;
    if (pic.giantScale <= 1)
      DDBltFast(dst, pic.x, pic.y, 32, 32, &SurfaceTable[kMarkSheet], sx, sy, DDBLT_KEYED);
    else if (MarkDrawSurface)
      DDBlt(dst, pic.x, pic.y, pic.w, pic.h, MarkDrawSurface, sx, sy, pic.baseW, pic.baseH, DDBLT_KEYED);
  }
}

bool DrawCharaDying(CharaObject& c, DDSURFACEDATA* dst, int paused) {
  SpriteSource src;
  const int column = CharaGraphicNumber(c, src);
  SpriteCell(src, SPRITE_CHARACTER, c.Def.graphicKind, c.Def.graphicNumber, column, c.Facing, 0);
  const CharaPicture pic = PictureOf(c);
  const bool hasEffect = c.CharaEffect.Effect != 0;
  // With OperatedBy 0 the end of the effect only clears it; unpaused frames are then counted, and
  // the display is over when the count exceeds FrameRate, at 61 for a rate of 60. Others are done
  // with their effect, or at once without one.
  if (c.OperatedBy == 0) {
    if (hasEffect) {
      if (RunCharaEffectHandler(DrawKindOf(c), pic, c.CharaEffect, dst, src, paused, 1)) ClearEffect(c);
      return false;
    }
    if (paused) return false;
    return ++c.DyingDisplayCounter > SceneManager.FrameRate;
  }
  if (!hasEffect) return true;
  if (RunCharaEffectHandler(DrawKindOf(c), pic, c.CharaEffect, dst, src, paused, 1)) {
    ClearEffect(c);
    return true;
  }
  return false;
}

void StepCharaEffect(CharaObject& c, int paused) {
  SpriteSource none;
  if (RunCharaEffectHandler(DrawKindOf(c), PictureOf(c), c.CharaEffect, nullptr, none, paused, 0)) ClearEffect(c);
}

void DrawHpGauge(CharaObject& c, DDSURFACEDATA* dst, int paused) { DrawGauge(c, dst, c.HpGauge, 0, paused); }
void DrawSpGauge(CharaObject& c, DDSURFACEDATA* dst, int paused) { DrawGauge(c, dst, c.SpGauge, 1, paused); }

void RemoveAnimeRuns(CharaObject& c, int key) {
  c.RunningAnimes.remove_if([key](const RunningAnime& e) { return e.FlowSerial == key; });
}

void EndAnimeRuns(CharaObject& c, int key) {
  for (auto it = c.RunningAnimes.begin(); it != c.RunningAnimes.end();) {
    if (it->FlowSerial != key) {
      ++it;
    } else if (it->FramesToPlay + it->CommandTime <= 0) {
      // The run has gone as far below zero as its command is long: FramesToPlay -10 with
      // CommandTime 10 is removed, while -9 is paused and waits for ResumeAnimeRuns.
      it = c.RunningAnimes.erase(it);
    } else {
      it->Paused = 1;
      ++it;
    }
  }
}

void ResumeAnimeRuns(CharaObject& c, int key) {
  for (RunningAnime& e : c.RunningAnimes)
    if (e.FlowSerial == key) e.Paused = 0;
}
