/*
 * Keeps, steps and draws the short-lived things shown over the stage: overlays, effect animations
 * and command pictures. An overlay is set up from an OverlaySettings, which for kind 1 also
 * renders its text into a surface in Off_Msg; each later update counts the timer, refreshes the
 * text, works out the position and blits. The stepping functions return true when the object has
 * ended, and leave taking it off its list to the caller. They read CurrentPlayScene for cameras
 * and owners, so it must be set while they run. Entries hold bare pointers into the surface lists,
 * so a surface and the pointers to it have to go together.
 */
#include "play/overlays.h"

#include <algorithm>

#include "actors/chara_drawing.h"
#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "gfx/font.h"
#include "platform/messages.h"
#include "gfx/graphics.h"
#include "play/live_limits.h"
#include "play/message_text.h"
#include "play/play_random.h"
#include "records/database.h"
#include "records/user_data.h"
#include "runtime/checked_access.h"
#include "runtime/report_log.h"
#include "records/system_ini.h"

// Lists rather than vectors where entries keep the address of a surface: adding or removing one
// element leaves the others in place. Effect surfaces are looked up by index instead.
std::list<DDSURFACEDATA> Off_Msg;
std::list<DDSURFACEFILE> Off_MsgFiles;
std::list<DDSURFACEDATA> PictureSurfaces;
std::list<DDSURFACEFILE> PictureSurfaceFiles;
std::vector<DDSURFACEDATA> EffectSurfaces;
std::vector<DDSURFACEFILE> EffectSurfaceFiles;

namespace {

constexpr int kAccessorySurface = 49;
constexpr int kOpeningSteps = 10;
// Starts at 1, since SetUpOverlay takes serial 0 to mean that the entry has none yet.
int g_nextOverlaySerial = 1;

// Clears the pointer along with the surface, so a second call does nothing and drawing skips the
// entry.
void RemoveMessageSurface(OverlayEntry& e) {
  if (!e.Surface) return;
  DDRemoveSurfaceFromList(Off_Msg, Off_MsgFiles, e.Surface);
  e.Surface = nullptr;
}

// Replaces the entry's surface by a new one of the current Width and Height, so these must be set
// first. On failure the element at the back of the list is taken off again and Surface stays null,
// which the drawing code checks for.
bool PrepareOverlaySurface(OverlayEntry& e) {
  RemoveMessageSurface(e);
  if (!DDCreateSurfaceInList(Off_Msg, Off_MsgFiles, std::max(1, e.Width), std::max(1, e.Height), 1, 1,
                             DTMEMORYTYPE_VIDEO_RT, 0)) {
    DDRemoveSurfaceFromList(Off_Msg, Off_MsgFiles, &Off_Msg.back());
    PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
    return false;
  }
  e.Surface = &Off_Msg.back();
  return true;
}

// The text starts at 1, 1, which together with the 2 pixels added by MeasureText leaves a border
// of one pixel around it. Without a window the surface is filled with 0 first, or the old text
// would remain under a refreshed one.
void DrawOverlayText(OverlayEntry& e) {
  if (!e.Surface) return;
  Font& font = Fonts[1];
  if (e.WindowFlag) {
    font.DrawStringInWindow(e.Surface, 1, 1, 0, 0, e.DisplayText.c_str(), 0);
  } else {
    DDFillSurface(e.Surface, 0);
    font.DrawString(e.Surface, 1, 1, e.DisplayText.c_str());
  }
}

bool OwnerBased(int mode) { return mode >= 1 && mode <= 6; }

// The effect record of a number, reported and replaced by entry 0 when bad.
int CheckedEffectNumber(int effect) {
  // Just the low 16 bits count, and a set bit 15 marks the number as bad: -1 becomes 0xFFFF and is
  // reported, while 0x10001 passes as 1.
  const int n = effect & 0xFFFF;
  if ((effect & 0x8000) || n >= static_cast<int>(ProjectDatabase.Effect.size())) {
    ReportBadIndex('V', n, ProjectDatabase.Effect.size(), sizeof(EffectRecord));
    return 0;
  }
  return n;
}

// Null for an index out of range. Effect 0 leads to -2 or -1 here and therefore draws nothing.
DDSURFACEDATA* EffectSurface(int i) {
  if (i < 0 || static_cast<size_t>(i) >= EffectSurfaces.size()) return nullptr;
  return &EffectSurfaces[static_cast<size_t>(i)];
}

}  // namespace

void ExpandMessageText(std::string& text) {
  // Without a scene the stage table is empty, so stage escapes stay as written.
  static const std::vector<std::int32_t> none;
  ExpandMessageText(text, GameProgress.variables, CurrentPlayScene ? CurrentPlayScene->StageVariables : none);
}

TextSize MeasureText(const std::string& text) {
  const Font& font = Fonts[1];
  TextSize s = font.m_nPitch ? font.MeasureFontText(text.c_str()) : font.MeasureGdi(text.c_str());
  s.width += 2;
  s.height += 2;
  return s;
}

// With position mode 0 and the latch set, the overlay stays centred on the screen. Its timer also
// runs while the stage is frozen.
OverlaySettings GameWaitSettings(int frames) {
  OverlaySettings s;
  s.positionLatch = 1;
  s.timerKind = 2;
  s.timerFrames = frames;
  s.countWhileFrozen = 1;
  return s;
}

// Shows an icon above the owner. The latch holds the screen position of the first frame, so the
// pop-up does not follow the owner or the camera afterwards. The 30 frames match the 30 in the
// rise computed by UpdateOverlayEntry.
OverlaySettings PopupSettings(int kind, int number, int column, int ownerSerial) {
  OverlaySettings s;
  s.iconValues[0] = kind, s.iconValues[1] = number, s.iconValues[2] = column;
  s.positionMode = 4;
  s.positionLatch = 1;
  s.timerKind = 2;
  s.timerFrames = 30;
  s.ownerSerial = ownerSerial;
  return s;
}

OverlaySettings ExtraLifeSettings(int heroSerial) {
  OverlaySettings s = PopupSettings(0, 0, 0, heroSerial);
  s.countWhileFrozen = 1;
  return s;
}

// Resets the whole entry and fills it again, carrying over just the serial and, if asked, the
// surface. Commands can thus still find an overlay by its serial after it was set up again. The
// text must not be a reference to a string inside the entry, because the reset comes before the
// copy.
void SetUpOverlay(OverlayEntry& e, int kind, const std::string& text, const OverlaySettings& st) {
  // Saved before the reset below, which wipes the pointer.
  DDSURFACEDATA* keptSurface = e.Surface;
  const int serial = e.Serial ? e.Serial : g_nextOverlaySerial++;
  if (!st.keepSurface) RemoveMessageSurface(e);
  e = OverlayEntry{};
  e.Serial = serial;
  e.Kind = kind;
  e.SourceText = e.DisplayText = text;
  std::copy(st.iconValues, st.iconValues + 3, e.IconValues);
  e.PositionMode = st.positionMode;
  e.TileX = st.tileX, e.TileY = st.tileY, e.OffsetX = st.offsetX, e.OffsetY = st.offsetY;
  e.ClampToScreen = st.clampToScreen;
  e.PositionLatch = st.positionLatch;
  e.TimerKind = st.timerKind, e.TimerFrames = st.timerFrames, e.CountWhileFrozen = st.countWhileFrozen;
  e.OwnerSerial = st.ownerSerial;
  e.NoOpening = st.noOpening;
  e.LiveEscapes = st.liveEscapes;
  e.Refresh = st.refresh, e.RefreshInterval = st.refreshInterval;
  e.WindowFlag = st.windowFlag;
  e.FurtherValues[0] = st.furtherValues[0], e.FurtherValues[1] = st.furtherValues[1];
  e.KeepSurface = st.keepSurface;
  // SourceText keeps the escapes; DisplayText holds the expanded form, which is what gets measured
  // and drawn.
  if (e.LiveEscapes) ExpandMessageText(e.DisplayText);
  if (kind == 1) {
    TextSize size = MeasureText(e.DisplayText);
    e.Width = size.width, e.Height = size.height;
  } else {
    e.Width = e.Height = 16;
  }
  // Timed overlays appear at once; the opening phase is for those without a timer.
  e.Opening = st.timerKind == 0 && st.noOpening == 0;
  // Other kinds draw from shared pictures and need no surface of their own.
  if (kind != 1) return;
  if (st.keepSurface && keptSurface)
    e.Surface = keptSurface;
  else if (!PrepareOverlaySurface(e))
    return;
  DrawOverlayText(e);
}

std::list<OverlayEntry>::iterator RemoveOverlay(PlayScene& scene, std::list<OverlayEntry>::iterator it) {
  // Must come before the erase, which would lose the pointer to the surface.
  RemoveMessageSurface(*it);
  return scene.OverlayList.erase(it);
}

std::list<OverlayEntry>::iterator FindOverlay(PlayScene& scene, int serial) {
  return std::find_if(scene.OverlayList.begin(), scene.OverlayList.end(),
                      [serial](const OverlayEntry& e) { return e.Serial == serial; });
}

// Passing end() appends. The serial is assigned here already, and SetUpOverlay then keeps it.
OverlayEntry& AddOverlay(PlayScene& scene, std::list<OverlayEntry>::iterator before) {
  auto it = scene.OverlayList.emplace(before);
  it->Serial = g_nextOverlaySerial++;
  return *it;
}

// Gives the top left corner in screen pixels. A mode not handled below yields 0, 0. When the owner
// no longer exists, ownerGone is set and the position is also 0, 0.
void OverlayPosition(const OverlayEntry& e, int& x, int& y, bool& ownerGone) {
  PlayScene& s = *CurrentPlayScene;
  const int w = e.Width, h = e.Height;
  const int camX = static_cast<int>(s.HorizontalCamera.Position), camY = static_cast<int>(s.VerticalCamera.Position);
  ownerGone = false;
  x = y = 0;
  if (e.PositionMode == 0) {
    // Centre of the 640 x 480 screen: a width of 100 with no offset gives x = 270.
    x = 320 + e.OffsetX - w / 2;
    y = 240 + e.OffsetY - h / 2;
  } else if (OwnerBased(e.PositionMode)) {
    CharaObject* c = s.FindCharaBySerial(e.OwnerSerial);
    if (!c) {
      ownerGone = true;
      return;
    }
    // Centres the overlay on the owner's picture. With the owner at screen x 200, picture width
    // 48, picture offset 8 and an overlay 16 wide, x = 200 + 24 - 8 - 8 = 208.
    x = static_cast<int>(c->X - camX) + c->PictureWidth / 2 - w / 2 - c->PictureOffsetX + e.OffsetX;
    const int top = static_cast<int>(c->Y - camY) - c->PictureOffsetY;
    switch (e.PositionMode) {
      case 1:
      case 4:
        y = top - h + e.OffsetY;
        break;
      case 2:
      case 5:
        y = top + c->PictureHeight + 1 + e.OffsetY;
        break;
      // Modes 3 and 6: vertically centred on the picture.
      default:
        y = top + c->PictureHeight / 2 - h / 2 + e.OffsetY;
        break;
    }
  } else if (e.PositionMode == 7) {
    // Mode 7 counts tiles of 32 pixels from the screen corner; mode 8 counts them on the map, so
    // the camera margin is added and the camera position subtracted.
    x = e.OffsetX + e.TileX * 32;
    y = e.OffsetY + e.TileY * 32;
  } else if (e.PositionMode == 8) {
    x = (e.TileX + s.HorizontalCamera.Margin) * 32 + e.OffsetX - camX;
    y = (e.TileY + s.VerticalCamera.Margin) * 32 + e.OffsetY - camY;
  }
}

// Pushes a box back inside the screen and keeps the top 20 rows free. A box 100 wide at x = 560
// would reach 660, so it moves to 540.
void ClampOverlay(int& x, int& y, int w, int h) {
  if (x < 0)
    x = 0;
  else if (x + w > 638)
    x = 640 - w;
  if (y <= 19)
    y = 20;
  else if (y + h > 478)
    y = 480 - h;
}

bool UpdateOverlayEntry(OverlayEntry& e, DDSURFACEDATA* target, int frozen) {
  PlayScene& s = *CurrentPlayScene;
  // A frozen stage holds the timer unless the entry counts through it. The test follows the
  // decrement, so a timer of 30 is drawn 30 times and ends on the 31st call.
  if (e.TimerKind == 2 && !(frozen && !e.CountWhileFrozen)) {
    if (--e.TimerFrames < 0) {
      RemoveMessageSurface(e);
      return true;
    }
  }
  // A refresh interval of 0 means no refresh (it would divide by zero).
  if (e.Kind == 1 && e.LiveEscapes && e.Refresh && e.RefreshInterval > 0 && s.FrameCounter % e.RefreshInterval == 0) {
    // Expands from SourceText again, because DisplayText has no escapes left. The surface is
    // redrawn when the text changed, and remade when its size changed or it is missing.
    std::string text = e.SourceText;
    ExpandMessageText(text);
    if (text != e.DisplayText) {
      e.DisplayText = text;
      TextSize size = MeasureText(text);
      if (size.width != e.Width || size.height != e.Height || !e.Surface) {
        e.Width = size.width, e.Height = size.height;
        PrepareOverlaySurface(e);
      }
      DrawOverlayText(e);
    }
  }
  int x, y;
  bool ownerGone;
  OverlayPosition(e, x, y, ownerGone);
  // A message ends with its owner. Other kinds run on until their timer ends, at the latched
  // position if they have one.
  if (ownerGone && e.Kind == 1) {
    RemoveMessageSurface(e);
    return true;
  }
  const int camX = static_cast<int>(s.HorizontalCamera.Position), camY = static_cast<int>(s.VerticalCamera.Position);
  const bool screenModes = e.PositionMode == 0 || e.PositionMode == 7;
  // Latched owner and map modes keep the screen position of their first frame, whatever the camera
  // does.
  if (!screenModes && e.PositionLatch) {
    if (!e.Latched) {
      e.Latched = 1, e.LatchedX = x, e.LatchedY = y;
    }
    // The opposite case: a screen position is pinned to the map on the first frame and then
    // scrolls with it. With x = 270 and the camera at 100, 370 is stored; once the camera is at
    // 150, x is 220.
    x = e.LatchedX, y = e.LatchedY;
  } else if (screenModes && !e.PositionLatch) {
    if (!e.Latched) {
      e.Latched = 1, e.LatchedX = x + camX, e.LatchedY = y + camY;
    }
    x = e.LatchedX - camX, y = e.LatchedY - camY;
  } else if (ownerGone) {
    x = y = 0;
  }
  // Comes after latching, so the stored position stays unclamped and the limits apply afresh each
  // frame.
  if (e.ClampToScreen) ClampOverlay(x, y, e.Width, e.Height);
  switch (e.Kind) {
    case 1: {
      // A lost surface no longer has its contents, so the text is drawn again before the blit.
      if (e.Surface && e.Surface->bLost) {
        e.Surface->bLost = 0;
        DrawOverlayText(e);
      }
      if (e.DisplayText.empty()) break;
      // Until OpeningStep reaches kOpeningSteps the text is held back; a windowed entry shows just
      // its frame, centred in the final box.
      if (e.Opening) {
        e.OpeningStep += 1;
        if (e.OpeningStep < kOpeningSteps) {
          if (e.WindowFlag) {
            const double f = e.OpeningStep / kOpeningSteps;
            const int w = static_cast<int>(e.Width * f), h = static_cast<int>(e.Height * f);
            Fonts[1].DrawWindow(target, x + (e.Width - w) / 2, y + (e.Height - h) / 2, w, h);
          }
          break;
        }
      }
      if (e.Surface) DDBltFast(target, x, y, e.Width, e.Height, e.Surface, 0, 0, DDBLT_KEYED);
      break;
    }
    case 2:
      // Rises as the timer runs down: for a pop-up of 30 frames the shift goes from (30 - 29) / 4
      // = 0 to 30 / 4 = 7 pixels.
      DrawSpriteIcon(target, x, y - (30 - e.TimerFrames) / 4, e.IconValues[0], e.IconValues[1], e.IconValues[2]);
      break;
    case 3:
      DDBltFast(target, x, y - (30 - e.TimerFrames) / 4, 16, 16, &SurfaceTable[kAccessorySurface], 0, 48, DDBLT_KEYED);
      break;
    default:
      break;
  }
  return false;
}

// ---- effect instances ----

void SetupEffectFrames(EffectInstance& e, int effect) {
  e.Sequencer.Animations.resize(1);
  std::vector<AnimStep>& steps = e.Sequencer.Animations[0];
  steps.clear();
  if (!EffectFrames.empty()) {
    for (const FrameStep& f : CheckedAt(EffectFrames, effect))
      steps.push_back({f.image, f.duration, static_cast<std::uint8_t>(f.noInterrupt)});
  }
  e.Sequencer.StartAnimation(0, 1);
}

void SetUpEffectInstance(EffectInstance& e, int effect, double x, double y, int w, int h, int advanceWhileFrozen) {
  const int n = CheckedEffectNumber(effect);
  e.Effect = n;
  e.X = x, e.Y = y, e.Width = w, e.Height = h;
  e.AdvanceWhileFrozen = advanceWhileFrozen;
  // The width alone decides on stretching: a cell 32 wide shown at 64 is scaled, while a different
  // height by itself is not noticed.
  e.Scaled = ProjectDatabase.Effect.empty() ? 0 : CheckedAt(ProjectDatabase.Effect, n).cellWidth != w;
  SetupEffectFrames(e, n);
}

// Places an effect in the middle of the overlap of two boxes given as left, top, right, bottom.
// Nothing is added without a scene, without effect records or when the effect list has no room;
// this is settled before the entry is created.
void AddHitEffect(int effect, const double victim[4], const double attacker[4], int scale) {
  if (!CurrentPlayScene || ProjectDatabase.Effect.empty()) return;
  PlayScene& s = *CurrentPlayScene;
  if (!RoomForNewObject(s, LiveList::Effects)) return;
  EffectInstance& e = s.EffectList.emplace_back();
  const int n = CheckedEffectNumber(effect);
  const EffectRecord& r = CheckedAt(ProjectDatabase.Effect, n);
  int a = scale;
  if (r.scaleWithHit && a > 1) {
    e.Width = r.cellWidth * a, e.Height = r.cellHeight * a;
    e.Scaled = 1;
  } else {
    e.Width = r.cellWidth, e.Height = r.cellHeight;
    // An effect that does not grow also gets the small scatter below.
    a = 1;
  }
  e.Effect = n;
  e.AdvanceWhileFrozen = 0;
  const int left = static_cast<int>(std::max(victim[0], attacker[0])), top = static_cast<int>(std::max(victim[1], attacker[1]));
  const int right = static_cast<int>(std::min(victim[2], attacker[2]));
  const int bottom = static_cast<int>(std::min(victim[3], attacker[3]));
  int l = left, t = top, rr = right, b = bottom;
  // Boxes that do not overlap collapse to zeros, which centres the effect on the map origin.
  if (right < left || bottom < top) l = t = rr = b = 0;
  // For an overlap from 120 to 140 the middle is 120 + (21 >> 1) = 130, and an effect 32 wide
  // starts at 114.
  double x = l + ((rr - l + 1) >> 1) - (e.Width >> 1);
  double y = t + ((b - t + 1) >> 1) - (e.Height >> 1);
  // Scatters the effect around the middle: for non-negative random values by -4 to 4 pixels at
  // scale 1, and by -8 to 8 at scale 2.
  x += PlayRand() % (8 * a + 1) - 4 * a;
  y += PlayRand() % (8 * a + 1) - 4 * a;
  e.X = x, e.Y = y;
  SetupEffectFrames(e, n);
}

// Numbers without a record, and 0, give 0 without a report. Durations 2, 3 and 1 give 36; the sum
// is kept in 64 bits and capped at the largest int.
int EffectLengthFrames(int effect) {
  if (effect <= 0 || static_cast<size_t>(effect) >= ProjectDatabase.Effect.size()) return 0;
  long long sum = 0;
  for (const EffectFrameRecord& f : ProjectDatabase.Effect[static_cast<size_t>(effect)].frames) sum += f.duration;
  sum *= 6;
  return sum > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(sum);
}

bool DrawEffectInstance(EffectInstance& e, DDSURFACEDATA* target, int frozen) {
  if (ProjectDatabase.Effect.empty()) return true;
  const EffectRecord& r = CheckedAt(ProjectDatabase.Effect, e.Effect);
  if (r.frames.empty()) return true;
  int f;
  if (!frozen || e.AdvanceWhileFrozen) {
    f = e.Sequencer.AdvanceAnimation();
    // -4 from the sequencer ends the effect; other negative results fall back to image 0.
    if (f == -4) return true;
  } else {
    f = e.Sequencer.CurrentImage();
  }
  if (f < 0) f = 0;
  PlayScene& s = *CurrentPlayScene;
  const int x = static_cast<int>(e.X - s.HorizontalCamera.Position), y = static_cast<int>(e.Y - s.VerticalCamera.Position);
  const int n = e.Effect;
  if (e.Scaled) {
    // For effect 3 this picks surface 4 when DD_VideoStretch is set, otherwise surface 5. Images
    // lie side by side, so image f starts at f * cellWidth.
    DDSURFACEDATA* src = EffectSurface(SystemIni.DD_VideoStretch ? 2 * n - 2 : 2 * n - 1);
    if (src) DDBlt(target, x, y, e.Width, e.Height, src, f * r.cellWidth, 0, r.cellWidth, r.cellHeight, DDBLT_KEYED);
  } else if (DDSURFACEDATA* src = EffectSurface(2 * n - 2)) {
    // An unscaled effect is as wide as its cell, so its own width serves as the step between
    // images.
    DDBltFast(target, x, y, e.Width, e.Height, src, f * e.Width, 0, DDBLT_KEYED);
  }
  return false;
}

// ---- pictures ----

bool DrawPictureDisplay(PictureDisplay& p, DDSURFACEDATA* target, int frozen) {
  if (p.TimerKind == 2 && !(frozen && !p.CountWhileFrozen)) {
    if (--p.TimerFrames < 0) return true;
  }
  PlayScene& s = *CurrentPlayScene;
  // Both values are cut to whole pixels before subtracting: 100.2 with the camera at 50.9 gives
  // 50, where cutting the difference would give 49.
  int x = static_cast<int>(p.X) - static_cast<int>(s.HorizontalCamera.Position);
  int y = static_cast<int>(p.Y) - static_cast<int>(s.VerticalCamera.Position);
  if (p.ScreenFixed) {
    // A screen-fixed picture keeps the place where it was first drawn.
    if (!p.Latched) p.Latched = 1, p.LatchedX = x, p.LatchedY = y;
    x = p.LatchedX, y = p.LatchedY;
  }
  if (!p.Surface) return false;
  if (p.Scaled)
    DDBlt(target, x, y, p.Width, p.Height, p.Surface, 0, 0, p.Surface->nWidth, p.Surface->nHeight, DDBLT_KEYED);
  else
    DDBltFast(target, x, y, p.Width, p.Height, p.Surface, 0, 0, DDBLT_KEYED);
  return false;
}

// Null is accepted. The caller must drop its pointer afterwards, since the list element is gone.
void ReleasePictureSurface(DDSURFACEDATA* surface) {
  if (surface) DDRemoveSurfaceFromList(PictureSurfaces, PictureSurfaceFiles, surface);
}

// Empties both surface lists and then deals with the objects that point into them. It also works
// without a scene.
void ReleaseStagePictures() {
  DDReleaseSurfaceList(PictureSurfaces);
  PictureSurfaces.clear();
  PictureSurfaceFiles.clear();
  if (CurrentPlayScene) CurrentPlayScene->PictureList.clear();
  DDReleaseSurfaceList(Off_Msg);
  Off_Msg.clear();
  Off_MsgFiles.clear();
  // Overlays outlive their surfaces here. With a null pointer they are skipped when blitting, and
  // a refresh that changes the text makes a new surface.
  if (CurrentPlayScene)
    for (OverlayEntry& e : CurrentPlayScene->OverlayList) e.Surface = nullptr;
}
