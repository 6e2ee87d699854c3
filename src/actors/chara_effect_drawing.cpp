// The seventeen draw handlers of the character effects.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "actors/chara_drawing.h"
#include "gfx/effect_blits.h"
#include "gfx/effect_colour.h"
#include "gfx/graphics.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr int kWorkSystem = 68;

// What one handler call needs, partly held by reference, so it must not outlive the call. The
// picture's x, y, w and h are already scaled; Value and the run's parameters are not.
struct Frame {
  const CharaPicture& p;
  EffectRun& run;
  DDSURFACEDATA* dst;
  const SpriteSource& s;
  int paused;
  bool stretch;
  int Value() const { return static_cast<int>(run.Current); }
  int Scaled(int v) const { return v * p.giantScale; }
};

// A divisor below 1 counts as 1. Rounding up lets b strips cover the whole length: 48 in 5 strips
// gives 10, not 9.
int CeilDiv(int a, int b) {
  if (b < 1) b = 1;
  return (a + b - 1) / b;
}

// A blit from the sheet with the flash draw state when the source asks for one.
void SheetBlt(const Frame& f, DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
              int sw, int sh, int flags) {
  if (f.s.drawStateFlag)
    DDBltWithState(dst, x, y, w, h, src, sx, sy, sw, sh, flags, f.s.drawState);
  else
    DDBlt(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
}

// The cell drawn at (0, 0) of a scratch surface, w x h, without colour key.
DDSURFACEDATA* Prepare(const Frame& f, DDSURFACEDATA* work) {
  // The stretch source is read at cellScale times the base size: a base of 32 at cellScale 2 reads
  // 64 pixels. The opaque copy overwrites whatever an earlier effect left in that area of the
  // scratch surface.
  if (f.stretch)
    SheetBlt(f, work, 0, 0, f.p.w, f.p.h, f.s.stretchSource, f.s.sourceX, f.s.sourceY, f.s.cellScale * f.p.baseW,
             f.s.cellScale * f.p.baseH, DDBLT_OPAQUE);
  else
    SheetBlt(f, work, 0, 0, f.p.w, f.p.h, f.s.facingCopy, f.s.sourceX, f.s.sourceY, f.p.w, f.p.h, DDBLT_OPAQUE);
  return work;
}

void DrawPlain(const Frame& f) {
  if (f.stretch)
    SheetBlt(f, f.dst, f.p.x, f.p.y, f.p.w, f.p.h, f.s.stretchSource, f.s.sourceX, f.s.sourceY,
             f.s.cellScale * f.p.baseW, f.s.cellScale * f.p.baseH, DDBLT_KEYED);
  else
    SheetBlt(f, f.dst, f.p.x, f.p.y, f.p.w, f.p.h, f.s.facingSurface, f.s.sourceX, f.s.sourceY, f.p.w, f.p.h,
             DDBLT_KEYED);
}

// Source of the effects that read a picture as it is: a prepared scratch surface when the
// picture is stretched or flashes, else the cell on the sheet's copy.
void PictureSource(const Frame& f, DDSURFACEDATA* work, DDSURFACEDATA*& src, int& sx, int& sy) {
  if (f.stretch || f.s.drawStateFlag) {
    src = Prepare(f, work);
    sx = sy = 0;
  } else {
    src = f.s.facingCopy;
    sx = f.s.sourceX;
    sy = f.s.sourceY;
  }
}

// A prepared scratch surface holds the cell at its final size from (0, 0), so stretched branches
// that use one pass zero or cell-relative source coordinates and multiply the effect's distances
// by the scale.
void DrawKind(int kind, const Frame& f) {
  const int x = f.p.x, y = f.p.y, w = f.p.w, h = f.p.h;
  const int cx = x + w / 2, cy = y + h / 2;
  const std::int32_t p3 = f.run.Param(3), p4 = f.run.Param(4);
  switch (kind) {
    case 1:
      if (f.stretch)
        DDBurstBlt(f.dst, x, y, w, h, Prepare(f, EffectWorkSurface), 0, 0, f.Scaled(f.Value()), DDBLT_KEYED);
      else
        DDBurstBlt(f.dst, x, y, w, h, f.s.facingSurface, f.s.sourceX, f.s.sourceY, f.Value(), DDBLT_KEYED);
      break;
    case 2:
    case 3: {
      const int columns = kind == 3 ? 1 : 0;
      const int strip = CeilDiv(columns ? w : h, p3);
      if (f.stretch)
        DDSplitBlt(f.dst, x, y, w, h, strip, f.Scaled(f.Value()), Prepare(f, EffectWorkSurface), 0, 0, DDBLT_KEYED,
                   columns);
      else
        DDSplitBlt(f.dst, x, y, w, h, strip, f.Value(), f.s.facingSurface, f.s.sourceX, f.s.sourceY, DDBLT_KEYED,
                   columns);
      break;
    }
    case 4:
    case 5: {
      const int columns = kind == 5 ? 1 : 0;
      // Here Param(4) is the thickness of a strip, not a number of strips like Param(3) in kinds 2
      // and 3; it is kept at 1 or more.
      const int strip = std::max(1, p4);
      if (f.stretch)
        DDWaveBlt(f.dst, x, y, w, h, p3, f.run.Current * f.p.giantScale, f.run.PhaseCounter, f.Scaled(strip),
                  Prepare(f, EffectWorkSurface), 0, 0, DDBLT_KEYED, columns);
      else
        DDWaveBlt(f.dst, x, y, w, h, p3, f.run.Current, f.run.PhaseCounter, strip, f.s.facingSurface, f.s.sourceX,
                  f.s.sourceY, DDBLT_KEYED, columns);
      break;
    }
    case 6:
      // Kind 6 shows the picture in one half of the blink and nothing in the other; kind 14 draws
      // on the opposite toggle value.
      if (f.run.Toggle == 1) DrawPlain(f);
      break;
    case 7:
    case 8:
      if (f.stretch)
        DDRotateBlt(f.dst, cx, cy, w, h, w / 2, h / 2, f.Value(), Prepare(f, &SurfaceTable[kWorkSystem]), 0, 0,
                    DDBLT_KEYED);
      else if (f.s.drawStateFlag) {
        // DDRotateBlt is given no draw state, so the flash is set around it and reset afterwards
        // to keep it out of later drawing. The stretched branch needs none of this, since Prepare
        // has already put the flash into the scratch surface.
        DDSetDrawColor(f.s.drawState.dwColor);
        DDSetColorOp(f.s.drawState.nColorOp);
        DDRotateBlt(f.dst, cx, cy, w, h, w / 2, h / 2, f.Value(), f.s.facingCopy, f.s.sourceX, f.s.sourceY,
                    DDBLT_KEYED);
        DDResetDrawColor();
        DDResetColorOp();
      } else {
        DDRotateBlt(f.dst, cx, cy, w, h, w / 2, h / 2, f.Value(), f.s.facingCopy, f.s.sourceX, f.s.sourceY,
                    DDBLT_KEYED);
      }
      break;
    case 9:
      // No scratch surface is needed here: source and target sizes are passed separately, so the
      // blit scales the cell itself.
      DDDepthRotateBlt(f.dst, x, y, w, h, f.s.stretchSource, f.s.sourceX, f.s.sourceY, f.s.otherStretchSource,
                       f.s.sourceX, f.s.sourceY, f.s.cellScale * f.p.baseW, f.s.cellScale * f.p.baseH, DDBLT_KEYED,
                       f.Value(), 0);
      break;
    case 10:
      if (!f.stretch && !f.s.drawStateFlag)
        DDCircleBlt(f.dst, cx, cy, w / 2, h / 2, f.Value(), p3, f.s.facingSurface, f.s.sourceX + w / 2,
                    f.s.sourceY + h / 2, DDBLT_KEYED);
      else
        DDCircleBlt(f.dst, cx, cy, w / 2, h / 2, f.Scaled(f.Value()), f.Scaled(p3), Prepare(f, EffectWorkSurface),
                    w / 2, h / 2, DDBLT_KEYED);
      break;
    case 11: {
      DDSURFACEDATA* src;
      int sx, sy, g;
      if (f.stretch) {
        src = Prepare(f, EffectWorkSurface);
        sx = sy = 0;
        g = static_cast<int>((f.run.Current - 32) * f.p.giantScale) >> 1;
      } else {
        src = f.s.facingCopy;
        sx = f.s.sourceX, sy = f.s.sourceY;
        // 32 is the neutral value: 48 gives 16, so the picture starts 8 pixels further left and up
        // and is 16 larger; 20 gives -12 and shrinks it about the same centre.
        g = static_cast<int>(f.run.Current - 32);
      }
      SheetBlt(f, f.dst, x - g / 2, y - g / 2, w + g, h + g, src, sx, sy, w, h, DDBLT_KEYED);
      break;
    }
    case 12: {
      const int ox = f.Scaled(p3), oy = f.Scaled(p4);
      // With offsets 10 and 4 and w 32, r is 1.414 * (10 + 16), cut to 36, and a square of 144 is
      // cleared. Clearing has to come before the cell is copied in, and keeps old pixels from
      // showing up around it.
      const int r = static_cast<int>(kSqrt2 * (std::max(std::abs(ox), std::abs(oy)) + w / 2));
      DDSURFACEDATA* large = EffectWorkSurfaceLarge;
      DDFillRect(large, 0, 0, 4 * r, 4 * r, 0);
      int depth;
      if (f.stretch) {
        Prepare(f, large);
        depth = f.Scaled(f.Value());
      } else {
        SheetBlt(f, large, 0, 0, w, h, f.s.facingSurface, f.s.sourceX, f.s.sourceY, w, h, DDBLT_OPAQUE);
        depth = f.Value();
      }
      DDLensBlt(f.dst, cx + ox, cy + oy, r, depth, large, ox + w / 2, oy + h / 2, DDBLT_KEYED, 0);
      break;
    }
    case 13: {
      DDSURFACEDATA* src;
      int sx, sy;
      PictureSource(f, &SurfaceTable[kWorkSystem], src, sx, sy);
      DDColorChangeBlt(f.dst, x, y, w, h, src, sx, sy, DDBLT_KEYED, WorkPalette, BlendTable, p3 & 255, f.Value());
      break;
    }
    case 14:
      if (f.run.Toggle == 0) {
        DDSURFACEDATA* src;
        int sx, sy;
        PictureSource(f, &SurfaceTable[kWorkSystem], src, sx, sy);
        DDHalfTranslucentBlt(f.dst, x, y, w, h, src, sx, sy, DDBLT_KEYED, BlendTable);
      }
      break;
    case 15:
    case 16: {
      DDSURFACEDATA* src;
      int sx, sy;
      PictureSource(f, EffectWorkSurfaceLarge, src, sx, sy);
      // On an 8-bit screen kind 16 changes colours through the palette tables instead of blurring.
      if (kind == 15)
        DDMosaicBlt(f.dst, x, y, w, h, f.Value(), src, sx, sy, DDBLT_KEYED);
      else if (ScreenBpp == 8)
        DDColorChangeBlt(f.dst, x, y, w, h, src, sx, sy, DDBLT_KEYED, WorkPalette, BlendTable, 31, f.Value());
      else
        DDBlurBlt(f.dst, x, y, w, h, f.Value(), f.Value(), src, sx, sy, DDBLT_KEYED);
      break;
    }
    default:
      DrawPlain(f);
      break;
  }
}

// The blink and translucency clock: the toggle flips when the counter reaches the period.
void StepBlinkClock(EffectRun& run, int paused) {
  // The test comes before the count: with a period of 5 and a counter at 0, the first flip falls
  // on the sixth unpaused call and later ones on every fifth.
  if (run.PhaseCounter >= run.Param(1)) {
    run.PhaseCounter = 0;
    run.Toggle = run.Toggle ? 0 : 1;
  }
  if (!paused) ++run.PhaseCounter;
}

}  // namespace

bool NeedsStretching(const SpriteSource& s, int giantScale) {
  // A cell with its own size is copied unstretched when the scales agree: cellScale 2 with
  // giantScale 2 needs no stretching, although giantScale is above 1.
  return s.cellSizeFlag ? giantScale != s.cellScale : giantScale > 1;
}

int RunCharaEffectHandler(int kind, const CharaPicture& p, EffectRun& run, DDSURFACEDATA* dst,
                          const SpriteSource& s, int paused, int draw) {
  if (kind < 0 || kind >= kCharaEffectKinds) kind = 0;
  // Drawing comes before any stepping, so the frame shows the values the run was handed in with.
  if (draw && dst) DrawKind(kind, Frame{p, run, dst, s, paused, NeedsStretching(s, p.giantScale)});
  if (kind == 0) return 0;
  // The blink clock is called in a pause too; it takes the paused flag itself and stops counting.
  if (kind == 6 || kind == 14) StepBlinkClock(run, paused);
  if (paused) return 0;
  // The wave's phase wraps from 359 to 0 and moves only in unpaused frames.
  if ((kind == 4 || kind == 5) && ++run.PhaseCounter >= 360) run.PhaseCounter = 0;
  return StepCharaEffectRun(run) ? 1 : 0;
}
