/*
 * Composes a frame of stage play in BackBuffer from back to front, and advances what is tied to
 * drawing as it goes. DrawStageFrame sets the order: back layers and chips, then hero, items,
 * characters and shots, then front layers, pictures, effects and overlays, then the screen effect,
 * status bar and tint. The drawing calls also report when something has finished, and the loops
 * here erase it; the end of the hero's dying display leads to the retry or game over. The frozen
 * flag is handed down so that a still frame can be drawn without stepping most of this.
 */
#include "play/stage_drawing.h"

#include <cmath>
#include <cstring>

#include "actors/chara_drawing.h"
#include "actors/sprite_cells.h"
#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "scene/palette.h"
#include "scene/scene_manager.h"
#include "gfx/effect_colour.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "play/map_collision.h"
#include "play/overlays.h"
#include "play/play_calls.h"
#include "play/run_progress.h"
#include "play/screen_effects.h"
#include "play/status_bar.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/checked_access.h"
#include "runtime/frame_timing.h"
#include "runtime/text_helpers.h"
#include "sound/sound_effects.h"

namespace {

constexpr int kEmptyColour = 16;
constexpr int kBackgroundSurface = 55;
constexpr int kMaxBackgrounds = 8;
constexpr int kMaxTilePieces = 1000;
constexpr int kChipTexture = 43;
constexpr int kDepthLayers = 8;

PlayScene& Stage() { return *CurrentPlayScene; }

void FillScreen(int colour) { DDFillRect(&BackBuffer, 0, 0, 640, 480, static_cast<DWORD>(colour)); }

// Covers 640 by 480 with copies of the picture, starting at a source offset so that the first row
// and column may be partial. An offset of -10 on a 64-wide picture starts at source 54: a 10-pixel
// piece, then whole ones from x 10. A piece is at least one pixel in size, so the screen is full
// before the piece limit is reached.
void TileLayer(DDSURFACEDATA* target, DDSURFACEDATA* picture, int px, int py, int flags) {
  const int w = picture->nWidth, h = picture->nHeight;
  if (w <= 0 || h <= 0) return;
  DDBeginBatch(0);
  int sy = TileStart(py, h);
  for (int y = 0, rows = 0; y < 480 && rows < kMaxTilePieces; ++rows) {
    int pieceH = h - sy;
    int sx = TileStart(px, w);
    for (int x = 0, columns = 0; x <= 639 && columns < kMaxTilePieces; ++columns) {
      int pieceW = w - sx;
      DDBltFast(target, x, y, pieceW, pieceH, picture, sx, sy, flags);
      x += pieceW;
      sx = 0;
    }
    y += pieceH;
    sy = 0;
  }
  DDEndBatch();
}

// Only the playing state's frames count the miss; the dying display ends in any state.
void HandleHeroMiss(PlayScene& s) {
  if (SceneManager.TitleItem == 4) {
    RestoreRetryPoint(GameProgress, 1);
    s.SetStage(1, 1);
    s.State = PLAY_START_BANNER;
    return;
  }
  if (!s.TakeLife(GameProgress)) {
    s.State = PLAY_GAME_OVER;
    return;
  }
  if (CurrentStage.restoreCarried) ClearCarriedFlags(GameProgress);
  RestoreRetryPoint(GameProgress, 0);
  if (SceneManager.GameKind == 0 && SystemData.continueMenuStory) {
    s.Step = 0;
    s.State = PLAY_CONTINUE_MENU;
    return;
  }
  s.SetStage(1, 0);
  s.State = PLAY_START_BANNER;
}

void DrawBackgroundsForBlink(void*) {
  DrawBackgroundLayers(&BackBuffer, 0);
  DrawBackgroundLayers(&BackBuffer, 1);
}

StatusValues CurrentStatusValues(PlayScene& s) {
  StatusValues v;
  v.totalScore = GameProgress.totalScore;
  v.score = GameProgress.score;
  v.lives = GameProgress.lives;
  if (!s.Heroes.empty()) {
    const HeroChara& h = s.Heroes[0];
    v.hp = h.Hp;
    v.maxHp = h.Def.mhp;
    v.sp = h.Sp;
    v.maxSp = h.Def.msp;
  }
  return v;
}

// Without depth layers the single pass takes everything. With them an object is drawn in the pass
// equal to its z, so a z outside 0 to 7 matches no pass.
bool InLayer(int layered, int z, int pass) { return !layered || z == pass; }

}  // namespace

// A self-scrolling layer follows the camera at full rate plus its own offset; its factor is a
// speed, used in ScrollBackgrounds, not here. Otherwise the camera is rounded before scaling,
// while the vertical version truncates: at camera 101.6, origin 0 and factor 0.5 this gives 51,
// the other 50.
int BackgroundPictureX(double camera, int originTile, double factor, int autoScroll, double autoOffset) {
  if (autoScroll) return static_cast<int>(camera + autoOffset - originTile * 32);
  return static_cast<int>(static_cast<int>(camera + 0.5 - originTile * 32) * factor);
}

int BackgroundPictureY(double camera, int originTile, double factor, int autoScroll, double autoOffset) {
  if (autoScroll) return static_cast<int>(camera + autoOffset - originTile * 32);
  return static_cast<int>((static_cast<int>(camera) - originTile * 32) * factor);
}

// The remainder of a negative offset is negative in C++, so one size is added: -10 in 64 gives 54.
// The result stays in 0 to size - 1.
int TileStart(int offset, int size) {
  if (size <= 0) return 0;
  int r = offset % size;
  return r < 0 ? r + size : r;
}

// A positive factor lowers the source offset, so the picture drifts right or down. One wrap per
// frame is enough while the speed is smaller than the picture: -3 in a 640-wide picture becomes
// 637. Layer i belongs to surface 55 + i, so both must keep the same order.
void ScrollBackgrounds(StageData& stage) {
  const int n = static_cast<int>(stage.backgrounds.size()) < kMaxBackgrounds
                    ? static_cast<int>(stage.backgrounds.size())
                    : kMaxBackgrounds;
  for (int i = 0; i < n; ++i) {
    BackgroundLayer& layer = stage.backgrounds[static_cast<size_t>(i)];
    const DDSURFACEDATA& picture = SurfaceTable[kBackgroundSurface + i];
    if (layer.autoScrollX) {
      layer.positionX -= layer.factorX;
      if (picture.nWidth > 0) {
        if (layer.positionX < 0) layer.positionX += picture.nWidth;
        if (layer.positionX >= picture.nWidth) layer.positionX -= picture.nWidth;
      }
    }
    if (layer.autoScrollY) {
      layer.positionY -= layer.factorY;
      if (picture.nHeight > 0) {
        if (layer.positionY < 0) layer.positionY += picture.nHeight;
        if (layer.positionY >= picture.nHeight) layer.positionY -= picture.nHeight;
      }
    }
  }
}

// Pass 0 draws the layers behind the stage and pass 1 those in front. Pass 0 also has to leave the
// screen fully painted, because DrawStageFrame does no other clearing before it; that is why its
// first layer is opaque and later ones are keyed over it.
void DrawBackgroundLayers(DDSURFACEDATA* target, int pass) {
  PlayScene& s = Stage();
  std::vector<BackgroundLayer>& layers = CurrentStage.backgrounds;
  const int n = static_cast<int>(layers.size()) < kMaxBackgrounds ? static_cast<int>(layers.size()) : kMaxBackgrounds;
  if (pass == 0) {
    bool anyVisible = false;
    for (int i = 0; i < n; ++i) anyVisible = anyVisible || layers[static_cast<size_t>(i)].shown;
    if (!anyVisible) {
      FillScreen(kEmptyColour);
      return;
    }
  }
  int drawn = 0;
  for (int i = 0; i < n; ++i) {
    const BackgroundLayer& layer = CheckedAt(layers, i);
    if (!layer.shown || (layer.front ? 1 : 0) != pass) continue;
    if (layer.colourFill) {
      DDFillRect(&BackBuffer, 0, 0, 640, 480, static_cast<DWORD>(layer.fillColour));
      ++drawn;
      continue;
    }
    DDSURFACEDATA* picture = &SurfaceTable[kBackgroundSurface + i];
    int px = BackgroundPictureX(s.HorizontalCamera.Position, s.HorizontalCamera.Margin, layer.factorX,
                                layer.autoScrollX, layer.positionX);
    int py = BackgroundPictureY(s.VerticalCamera.Position, s.VerticalCamera.Margin, layer.factorY, layer.autoScrollY,
                                layer.positionY);
    if (picture->nWidth > 0 && picture->nHeight > 0) {
      TileLayer(target, picture, px, py, pass == 0 && drawn == 0 ? DDBLT_OPAQUE : DDBLT_KEYED);
    }
    ++drawn;
  }
  // Reached when the shown layers all belong to the front pass.
  if (pass == 0 && drawn == 0) FillScreen(kEmptyColour);
}

void DrawBlockCell(const MapBlock& block, DDSURFACEDATA* target, int x, int y) {
  SpriteSource src;
  SpriteCell(src, SPRITE_OTHER, block.ChipSheet, block.Chip, block.ChipParameter, 0, 0);
  DDBltFast(target, x, y, 32, 32, src.facingSurface, src.sourceX, src.sourceY, DDBLT_KEYED);
  if (block.OverlayOn == 1) {
    // Overlay chips are numbered down the sheet's columns, 15 to a column: chip 17 is column 1,
    // row 2, at source 32, 64.
    int c = block.OverlayChip;
    DDBltFast(target, x, y, 32, 32, &SurfaceTable[kChipTexture], (c / 15) * 32, (c % 15) * 32, DDBLT_KEYED);
  }
}

// The screen holds 20 by 15 cells; one more each way covers the partly scrolled edge. At camera x
// 100 the first column is 3, drawn at -4, and the last starts at 636. The row shift makes a map
// row a power of two wide: with shift 7, column 3 of row 2 is cell 259.
void DrawMapChips(DDSURFACEDATA* target, int pass) {
  PlayScene& s = Stage();
  const int cx = static_cast<int>(s.HorizontalCamera.Position), cy = static_cast<int>(s.VerticalCamera.Position);
  DDBeginBatch(1);
  DDRegisterBatchTexture(&SurfaceTable[kChipTexture]);
  const int row0 = cy >> 5, column0 = cx >> 5;
  for (int r = 0; r < 16; ++r) {
    const int row = row0 + r;
    if (row < 0 || row >= s.VerticalCamera.Cells) continue;
    for (int c = 0; c < 21; ++c) {
      const int column = column0 + c;
      if (column < 0 || column >= s.HorizontalCamera.Cells) continue;
      const int cell = column + (row << s.HorizontalCamera.RowShift);
      if (cell < 0 || static_cast<size_t>(cell) >= s.MapBlocks.size()) continue;
      const MapBlock& b = s.MapBlocks[static_cast<size_t>(cell)];
      if (b.Chip == 0 || b.DrawLayer != pass || b.Hidden != 0 || !BlockConditionHolds(b)) continue;
      DrawBlockCell(b, target, c * 32 - (cx & 31), r * 32 - (cy & 31));
    }
  }
  DDEndBatch();
}

void DrawPictures(DDSURFACEDATA* target, int pass, int frozen) {
  PlayScene& s = Stage();
  for (auto it = s.PictureList.begin(); it != s.PictureList.end();) {
    if (it->Layer != pass) {
      ++it;
      continue;
    }
    if (DrawPictureDisplay(*it, target, frozen)) {
      // The surface goes back before the erase, which invalidates the entry that names it.
      ReleasePictureSurface(it->Surface);
      it = s.PictureList.erase(it);
    } else {
      ++it;
    }
  }
}

void DrawHeroAndCheckMiss(int frozen) {
  PlayScene& s = Stage();
  if (s.Heroes.empty()) return;
  HeroChara& hero = s.Heroes[0];
  hero.HeroScreenRect();
  if (!hero.Dying) {
    DrawHero(hero, &BackBuffer, frozen);
    DrawHpGauge(hero, &BackBuffer, frozen);
    DrawSpGauge(hero, &BackBuffer, frozen);
    return;
  }
  // True means the dying display is over, which is the moment the miss takes effect.
  if (DrawCharaDying(hero, &BackBuffer, frozen)) HandleHeroMiss(s);
}

// True asks the caller to erase the character, which happens just when its dying display ends.
// Dying is tested before visibility, so one that dies off screen is still removed.
bool DrawCharacter(EnemyChara& c, int frozen) {
  if (c.Dying) {
    c.ComputeScreenRect();
    return DrawCharaDying(c, &BackBuffer, frozen);
  }
  if (c.IsOnScreen()) {
    c.ComputeScreenRect();
    if (c.Def.transparent) {
      // Still animates and runs its effect, but only in frames that advance.
      CurrentCharaImage(c, frozen);
      StepCharaEffect(c, frozen);
      DrawHpGauge(c, &BackBuffer, frozen);
      DrawSpGauge(c, &BackBuffer, frozen);
    } else {
      DrawChara(c, &BackBuffer, frozen);
      DrawHpGauge(c, &BackBuffer, frozen);
      DrawSpGauge(c, &BackBuffer, frozen);
      DrawCarriedItemIcon(c, &BackBuffer, frozen);
    }
  } else if (c.Def.appearanceRule == 1) {
    // Off screen, this appearance rule keeps animation and effect going without drawing; the
    // returned image is not used.
    CurrentCharaImage(c, frozen);
    StepCharaEffect(c, frozen);
  }
  return false;
}

void StepScreenEffect(int frozen) {
  PlayScene& s = Stage();
  EffectRun& run = s.ScreenEffect;
  // Effect 0 means no run, so it must not be used as a database index here.
  if (run.Effect == 0) return;
  const int type = CheckedAt(ProjectDatabase.ScrEffect, run.Effect).type;
  ScreenEffectFrame frame;
  if (!s.Heroes.empty()) {
    const HeroChara& h = s.Heroes[0];
    frame.heroCentreX = h.ScreenLeft + (h.PictureWidth >> 1);
    frame.heroCentreY = h.ScreenTop + (h.PictureHeight >> 1);
  }
  frame.drawBackgrounds = DrawBackgroundsForBlink;
  if (RunScreenEffectHandler(type, run, frozen, frame)) {
    ClearEffectRun(run);
    DDSetVirtualBackBuffer(0);
  }
}

const char* BottomHelpText() {
  // Test play wins when both flags are set; with neither, the text is empty and no line is drawn.
  int line = TestPlay ? 26 : (LaunchedByEditor ? 25 : -1);
  if (line < 0 || SystemData.MessageTable.empty()) return "";
  return CheckedAt(SystemData.MessageTable, line).c_str();
}

// Centres the text at 16 pixels a character: 10 characters start at x 240.
int HelpLineX(const char* text) { return 320 - 8 * CountCharacters(text); }

void DrawStageFrame(int fromPlay, int frozen, int timeWarning, int bottomText) {
  if (!CurrentPlayScene) return;
  PlayScene& s = Stage();
  DDSURFACEDATA& shotA = SurfaceTable[63];
  DDSURFACEDATA& shotB = SurfaceTable[64];
  if (shotA.bLost || shotB.bLost) {
    BuildPaddedShotSheets();
    shotA.bLost = shotB.bLost = 0;
  }
  if (s.ScreenEffect.Effect != 0) DDSetVirtualBackBuffer(1);
  // Takes no frozen flag, so self-scrolling layers keep moving in still frames.
  ScrollBackgrounds(CurrentStage);
  DrawBackgroundLayers(&BackBuffer, 0);
  if (!fromPlay && s.State == PLAY_PAUSE_MENU && SystemData.hideStageWhilePaused) {
    DrawBackgroundLayers(&BackBuffer, 1);
    DrawScreenTint(s.Tint, frozen);
    return;
  }
  DrawPictures(&BackBuffer, 0, frozen);
  DrawMapChips(&BackBuffer, 0);
  const int layered = CurrentStage.depthLayers ? 1 : 0;
  const int passes = layered ? kDepthLayers : 1;
  for (int pass = 0; pass < passes; ++pass) {
    // Within a layer the hero comes first, so items, characters and shots of the same layer cover
    // him.
    if (!s.Heroes.empty() && InLayer(layered, s.Heroes[0].Def.z, pass)) DrawHeroAndCheckMiss(frozen);
    // Handling a miss can change the stage, so the scene pointer is tested again before the frame
    // goes on.
    if (!CurrentPlayScene) return;
    DDBeginBatch(1);
    DDRegisterBatchTexture(&SurfaceTable[kChipTexture]);
    for (ItemObject& item : s.ItemList) {
      if (item.Carried || !item.IsOnScreen() || !InLayer(layered, ItemLayer(item), pass)) continue;
      item.ComputeScreenRect();
      DrawItem(item, &BackBuffer, frozen);
    }
    DDEndBatch();
    // In call order: what a character draws outside the queue comes after the quads before it.
    DDBeginBatch(0);
    for (auto it = s.CharaList.begin(); it != s.CharaList.end();) {
      if (InLayer(layered, it->Def.z, pass) && DrawCharacter(*it, frozen))
        it = s.EraseLiveObject(it);
      else
        ++it;
    }
    DDEndBatch();
    DDBeginBatch(0);
    for (ShotObject& shot : s.ShotList) {
      if (!InLayer(layered, ShotLayer(shot), pass) || !shot.IsOnScreen()) continue;
      shot.ComputeScreenRect();
      DrawShot(shot, &BackBuffer, frozen);
    }
    DDEndBatch();
  }
  DrawMapChips(&BackBuffer, 1);
  DrawBackgroundLayers(&BackBuffer, 1);
  if (!s.Heroes.empty()) DrawViewMask(s.Heroes[0], &BackBuffer);
  DrawPictures(&BackBuffer, 1, frozen);
  DDBeginBatch(0);
  for (auto it = s.EffectList.begin(); it != s.EffectList.end();) {
    if (DrawEffectInstance(*it, &BackBuffer, frozen))
      it = s.EffectList.erase(it);
    else
      ++it;
  }
  DDEndBatch();
  for (auto it = s.OverlayList.begin(); it != s.OverlayList.end();) {
    if (UpdateOverlayEntry(*it, &BackBuffer, frozen))
      it = RemoveOverlay(s, it);
    else
      ++it;
  }
  // Placed before the status bar and help line, so these stay steady while the stage shakes or
  // turns. The tint comes last and colours them too.
  StepScreenEffect(frozen);
  DrawStatusBar(&BackBuffer, s.StatusBarSwitch, SystemData.statusItems, CurrentStatusValues(s));
  if (DrawTimeLimit(&BackBuffer, s.TimeLimitOff, s.TimeLeft, CurrentStage.timeWarning, TickEveryN(2, 60),
                    timeWarning))
    RequestSound(13);
  if (bottomText) {
    const char* text = BottomHelpText();
    if (*text) Fonts[1].DrawString(&BackBuffer, HelpLineX(text), kHelpLineY, text);
  }
  CyclePaletteColours();
  DrawScreenTint(s.Tint, frozen);
}

// ---- screen tint ----

void StartScreenTint(ScreenTint& t, const int* p) {
  const int restore = p[4];
  // Nothing to return to: under Direct3D a tint shows only while it runs (a blink tint that
  // ended is gone); an 8-bit palette stays mixed until a tint is restored.
  if (restore && (DDUseD3D ? !t.Active : (ScreenBpp == 8 && !t.PaletteApplied))) return;
  t.PreviousRed = t.Red, t.PreviousGreen = t.Green, t.PreviousBlue = t.Blue;
  t.PreviousStrength = t.Strength;
  t.PreviousAlpha = t.Alpha;
  t.Red = p[0] & 255, t.Green = p[1] & 255, t.Blue = p[2] & 255;
  t.Strength = p[3];
  t.Restore = restore;
  t.Duration = p[5] * 6;
  t.Blink = p[6];
  t.BlinkCount = p[7];
  t.Frame = 0;
  t.BlinkCounter = 0;
  t.Active = 1;
  if (!restore) {
    t.Alpha = 0;
    t.PaletteApplied = 1;
  } else {
    t.Red = t.PreviousRed, t.Green = t.PreviousGreen, t.Blue = t.PreviousBlue;
    t.Strength = t.PreviousStrength;
    t.Alpha = t.PreviousAlpha;
  }
}

// Alpha 255 is an untouched frame and 0 the pure tint colour. Strength 50 goes from 255 through
// 191 at half time to 127; restoring from 127 passes 191 on the way back to 255. A duration of 0
// or less jumps straight to the end value.
int TintAlpha(const ScreenTint& t, int frame, int duration) {
  double ratio = duration <= 0 ? 1.0 : std::fmin(1.0, static_cast<double>(frame) / duration);
  if (t.Restore) return static_cast<int>(ratio * (255 - t.PreviousAlpha) + t.PreviousAlpha);
  int a = static_cast<int>(255 - ratio * t.Strength * 2.55);
  return a < 0 ? 0 : (a > 255 ? 255 : a);
}

// An ordinary tint with a strength other than 0 stays active after its fade and holds its colour
// until another one starts. One with strength 0, or a restore, ends on arrival, where alpha is 255
// and nothing more needs drawing.
void DrawScreenTint(ScreenTint& t, int frozen) {
  if (!t.Active) return;
  const int d = t.Duration;
  const bool reached = d <= 0 || t.Frame >= d;
  bool ended = false;
  int alpha = TintAlpha(t, t.Frame, d);
  if (t.Blink) {
    if (reached) {
      // A blink shows one clear frame at the end of each fade. With a duration of 6, frames 0 to 5
      // fade and frame 6 is clear, so two blinks take 14 frames.
      alpha = 255;
      if (!frozen) {
        t.Frame = 0;
        if (++t.BlinkCounter >= t.BlinkCount) ended = true;
      }
    }
  } else if (t.Restore) {
    if (reached) ended = true;
  } else if (reached && t.Strength == 0) {
    ended = true;
  }
  t.Alpha = alpha;
  // The tint is the frame's colour mixed toward the tint colour: alpha 255 leaves the frame.
  if (alpha < 255) {
    int r = t.Restore ? t.PreviousRed : t.Red, g = t.Restore ? t.PreviousGreen : t.Green,
        b = t.Restore ? t.PreviousBlue : t.Blue;
    DDChangeColor(&BackBuffer, 0, 0, 640, 480, alpha, r, g, b);
  }
  if (ended) {
    t.Active = 0;
    if (!t.Restore && !t.Blink) t.PaletteApplied = 0;
    return;
  }
  // After a blink's clear frame the count was just set to 0, and stepping it here would skip the
  // first frame of the next fade.
  if (!frozen && !(t.Blink && reached)) ++t.Frame;
}
