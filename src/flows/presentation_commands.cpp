/*
 * Carries out the flow commands that show or play something: messages, effects, pictures, tints,
 * backgrounds and sounds. Each reads its numbered parameters through P and then changes a list or
 * state of the current scene, changes the stage record, or requests a sound. Commands that wait
 * fill the scene's pause request first and then run PauseLoop inside the call. Messages and
 * pictures are looked up again after that loop, because their entries may be gone by then. Every
 * command returns 0, whether or not it did anything.
 */
#include "flows/presentation_commands.h"

#include <algorithm>
#include <iterator>

#include "flows/status_arithmetic.h"
#include "gfx/graphics.h"
#include "platform/messages.h"
#include "platform/path_layer.h"
#include "play/live_limits.h"
#include "play/overlays.h"
#include "play/pause_loop.h"
#include "play/stage_drawing.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "runtime/checked_access.h"
#include "runtime/report_log.h"
#include "runtime/window_requests.h"

namespace {

// Display modes of messages and pictures.
constexpr int kUntilDecide = 0, kUntilStageEnd = 1, kForATime = 2;

// A parameter the record lacks reads as 0, so a short record behaves as if its remaining options
// were off.
int P(const CommandRecord& c, int i) {
  return i >= 0 && static_cast<size_t>(i) < c.params.size() ? c.params[static_cast<size_t>(i)] : 0;
}

// Drops the fraction, so positions built on it start from a whole pixel: 100.9 gives 100.
int Camera(const ScrollAxis& axis) { return static_cast<int>(axis.Position); }

// Fills the scene's pause request for a waiting message or picture; false when the display
// mode asks for no wait. Showing until the stage ends waits for decide, like mode 0, so the
// wait always runs on a request made for it.
bool RequestWait(PlayScene& scene, int kind, int displayMode, int frames, int chain) {
  switch (displayMode) {
    case kUntilDecide:
    case kUntilStageEnd:
      SetPauseRequest(scene.Pause, kind, 1, 0, chain);
      return true;
    case kForATime:
      SetPauseRequest(scene.Pause, kind, 0, frames, chain);
      return true;
    default:
      return false;
  }
}

// FurtherValues hold the has-number flag and the number, as MessageCommand stores them from
// parameters 12 and 13. Without the flag test, a search for 0 could find an unnumbered message.
std::list<OverlayEntry>::iterator FindMessageById(PlayScene& scene, int id) {
  return std::find_if(scene.OverlayList.begin(), scene.OverlayList.end(), [id](const OverlayEntry& e) {
    return e.Kind == 1 && e.FurtherValues[0] && e.FurtherValues[1] == id;
  });
}

std::list<PictureDisplay>::iterator FindPictureById(PlayScene& scene, int id) {
  return std::find_if(scene.PictureList.begin(), scene.PictureList.end(),
                      [id](const PictureDisplay& p) { return p.HasId && p.Id == id; });
}

// The surface is released while the iterator is still valid. The returned iterator is the
// following entry, which callers use to go on looping or as the place for a replacement.
std::list<PictureDisplay>::iterator RemovePicture(PlayScene& scene, std::list<PictureDisplay>::iterator it) {
  ReleasePictureSurface(it->Surface);
  return scene.PictureList.erase(it);
}

}  // namespace

// Gives the top left corner of a w by h box in stage coordinates, which is why the camera is added
// in the screen-based modes. Mode 0 centres on a 640 by 480 screen: with the camera at 1000 and w
// 100, x is 1000 + 320 - 50 = 1270. Modes 1 and 2 centre on the given character or the first hero.
// CurrentPlayScene must be set, so callers test it first.
void ComputeDisplayPosition(double& x, double& y, int w, int h, const CharaObject* chara, int mode, int cellsX,
                            int cellsY, int dotsX, int dotsY) {
  PlayScene& s = *CurrentPlayScene;
  const int cx = Camera(s.HorizontalCamera), cy = Camera(s.VerticalCamera);
  const CharaObject* c = mode == 2 ? (s.Heroes.empty() ? nullptr : &s.Heroes[0]) : chara;
  switch (mode) {
    case 0:
      x = cx + 320 - (w >> 1) + dotsX;
      y = cy + 240 - (h >> 1) + dotsY;
      return;
    case 1:
    case 2:
      if (!c) break;
      x = c->ScreenLeft + (c->PictureWidth >> 1) + cx - (w >> 1) + dotsX;
      y = c->ScreenTop + (c->PictureHeight >> 1) + cy - (h >> 1) + dotsY;
      return;
    case 3:
      // Cells are counted from the camera's corner here, but from the stage's in mode 4, where the
      // margin cells are added and the camera plays no part.
      x = cx + cellsX * 32 + dotsX;
      y = cy + cellsY * 32 + dotsY;
      return;
    case 4:
      x = (cellsX + s.HorizontalCamera.Margin) * 32 + dotsX;
      y = (cellsY + s.VerticalCamera.Margin) * 32 + dotsY;
      return;
    default:
      break;
  }
  // An unknown mode, or a character mode without its character, falls back to the camera's corner
  // and ignores the dots.
  x = cx;
  y = cy;
}

// Shows, replaces or removes a message. Parameter 12 says that it has a number, 13 is that number
// and 15 asks for removal only. A message already shown under the number is reused when the size
// matches; otherwise it is removed and the new one takes its place in the list.
int MessageCommand(CharaObject& chara, const CommandRecord& c, int messageChain) {
  PlayScene* scene = CurrentPlayScene;
  if (!scene || scene->QuitFlag.load()) return 0;
  auto place = scene->OverlayList.end();
  OverlayEntry* inPlace = nullptr;
  if (P(c, 12)) {
    auto found = FindMessageById(*scene, P(c, 13));
    if (found != scene->OverlayList.end()) {
      if (P(c, 15)) {
        RemoveOverlay(*scene, found);
        return 0;
      }
      std::string text = c.text;
      if (P(c, 9)) ExpandMessageText(text);
      // The text is measured with its escapes expanded, since the expanded text can differ in size
      // from the raw one.
      TextSize size = MeasureText(text);
      if (size.width == found->Width && size.height == found->Height)
        inPlace = &*found;
      else
        place = RemoveOverlay(*scene, found);
    } else if (P(c, 15)) {
      return 0;
    }
  } else if (P(c, 15)) {
    // Removal without a number has nothing to look for, so it ends here instead of opening a
    // window.
    return 0;
  }
  const int mode = P(c, 0);
  // Modes 4 to 6 follow the first hero, the others name the acting character as owner. With no
  // hero the owner serial becomes -1.
  const CharaObject* anchor = (mode >= 4 && mode <= 6) ? (scene->Heroes.empty() ? nullptr : &scene->Heroes[0]) : &chara;
  OverlaySettings st;
  st.positionMode = mode;
  st.tileX = P(c, 1), st.tileY = P(c, 2), st.offsetX = P(c, 3), st.offsetY = P(c, 4);
  st.clampToScreen = P(c, 5);
  st.positionLatch = P(c, 10);
  st.timerKind = P(c, 6);
  // Times are given in units of six frames: 5 means 30 frames.
  const int frames = P(c, 7) * 6;
  st.timerFrames = frames;
  st.countWhileFrozen = P(c, 8);
  st.ownerSerial = anchor ? anchor->Serial : -1;
  st.noOpening = messageChain;
  st.liveEscapes = P(c, 9);
  st.refresh = P(c, 11);
  st.refreshInterval = P(c, 16);
  st.windowFlag = P(c, 14);
  st.furtherValues[0] = P(c, 12), st.furtherValues[1] = P(c, 13);
  st.keepSurface = inPlace ? 1 : 0;
  // Reusing an entry doesn't lengthen the list, so the limit is checked for new ones only.
  if (!inPlace && !RoomForNewObject(*scene, LiveList::Messages)) return 0;
  OverlayEntry& entry = inPlace ? *inPlace : AddOverlay(*scene, place);
  SetUpOverlay(entry, 1, c.text, st);
  if (!P(c, 8)) return 0;
  // Only the serial is carried across the wait; the reference would dangle if the overlay were
  // erased during PauseLoop.
  const int serial = entry.Serial;
  if (!RequestWait(*scene, PAUSE_MESSAGE, P(c, 6), frames, messageChain)) return 0;
  // Sounds only for a wait that ends on decide, and not when messageChain is set.
  if (scene->Pause.WaitForDecide && messageChain == 0) RequestSound(11);
  PauseLoop();
  // The window may have ended by itself meanwhile; remove it only when it is still there.
  auto it = FindOverlay(*scene, serial);
  if (it != scene->OverlayList.end()) RemoveOverlay(*scene, it);
  return 0;
}

int RunEffectCommand(CharaObject& chara, const CommandRecord& c) {
  PlayScene* scene = CurrentPlayScene;
  if (!scene || scene->QuitFlag.load()) return 0;
  // Number 0 starts nothing and clears every running effect instead.
  if (P(c, 0) == 0) {
    scene->EffectList.clear();
    return 0;
  }
  if (ProjectDatabase.Effect.empty()) return 0;
  if (!RoomForNewObject(*scene, LiveList::Effects)) return 0;
  int n = P(c, 0);
  const EffectRecord& r = CheckedAt(ProjectDatabase.Effect, n);
  // A number outside the list becomes 0, which exists because the empty list was ruled out above.
  if (n < 0 || static_cast<size_t>(n) >= ProjectDatabase.Effect.size()) n = 0;
  const int w = PercentOf(r.cellWidth, P(c, 6)), h = PercentOf(r.cellHeight, P(c, 6));
  double x = 0, y = 0;
  ComputeDisplayPosition(x, y, w, h, &chara, P(c, 1), P(c, 2), P(c, 3), P(c, 4), P(c, 5));
  EffectInstance& e = scene->EffectList.emplace_back();
  SetUpEffectInstance(e, n, x, y, w, h, P(c, 7));
  if (!P(c, 7)) return 0;
  // The wait lasts as long as the effect and asks for no decide press.
  SetPauseRequest(scene->Pause, PAUSE_EFFECT, 0, EffectLengthFrames(n), 0);
  PauseLoop();
  return 0;
}

int RunCharaEffectCommand(CharaObject& chara, const CommandRecord& c) {
  StartCharaEffectRun(chara.CharaEffect, P(c, 0), P(c, 1), P(c, 2));
  return 0;
}

int RunScreenEffectCommand(CharaObject&, const CommandRecord& c) {
  PlayScene* scene = CurrentPlayScene;
  if (!scene) return 0;
  StartScreenEffectRun(scene->ScreenEffect, P(c, 0), P(c, 1), P(c, 2));
  // Tested after the start, so it goes by the state the run ended up in and not by the parameter.
  if (scene->ScreenEffect.Effect == 0) DDSetVirtualBackBuffer(0);
  return 0;
}

// Shows a picture, or removes pictures when the picture number is 0: the one with the given id if
// parameter 12 is set, otherwise all of them. A new picture with an id already in use takes the
// old one's place in the list.
int ShowPictureCommand(CharaObject& chara, const CommandRecord& c) {
  PlayScene* scene = CurrentPlayScene;
  if (!scene || scene->QuitFlag.load()) return 0;
  const int picture = P(c, 0);
  auto place = scene->PictureList.end();
  if (P(c, 12)) {
    auto found = FindPictureById(*scene, P(c, 13));
    if (picture == 0) {
      if (found != scene->PictureList.end()) RemovePicture(*scene, found);
      return 0;
    }
    if (found != scene->PictureList.end()) place = RemovePicture(*scene, found);
  } else if (picture == 0) {
    for (auto it = scene->PictureList.begin(); it != scene->PictureList.end();) it = RemovePicture(*scene, it);
    // The displays go first, so none is left pointing at a surface that is released here. The
    // surface and file lists are emptied together because their entries belong in pairs.
    DDReleaseSurfaceList(PictureSurfaces);
    PictureSurfaces.clear();
    PictureSurfaceFiles.clear();
    return 0;
  }
  if (ProjectDatabase.Picture.empty()) return 0;
  if (!RoomForNewObject(*scene, LiveList::Pictures)) return 0;
  const std::string& file = CheckedAt(ProjectDatabase.Picture, picture).fileName;
  const int scale = P(c, 7);
  DDSURFACEFILE f;
  std::snprintf(f.szFileName, sizeof f.szFileName, "%s", file.c_str());
  f.bKey = 1;
  // A picture drawn at any scale other than 100 percent is kept in system memory, a full-size one
  // in video memory.
  f.nDTMemoryType = scale != 100 ? DTMEMORYTYPE_SYSTEM : DTMEMORYTYPE_VIDEO_RT;
  PictureSurfaces.emplace_back();
  PictureSurfaceFiles.push_back(f);
  // This pointer is stored in the display and compared after the wait, so PictureSurfaces must not
  // move its elements when others are added.
  DDSURFACEDATA* sd = &PictureSurfaces.back();
  // The name is checked first, so a file outside the permitted names is never opened. Either
  // failure takes the new pair out of both lists, reports the file and asks the main window to
  // close.
  if (!IsConfinedDataName(file) ||
      DDCreateSurfaceFromFile(sd, f.szFileName, 1, ScreenBpp, 0, f.nDTMemoryType, 0, 0, 0, 0, 0) != 0) {
    DDRemoveSurfaceFromList(PictureSurfaces, PictureSurfaceFiles, sd);
    ShowErrorBoxF("%s 読み込み失敗！", file.c_str());
    TraceF("%s 読み込み失敗！", file.c_str());
    PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
    return 0;
  }
  const int w = PercentOf(sd->nWidth, scale), h = PercentOf(sd->nHeight, scale);
  double x = 0, y = 0;
  ComputeDisplayPosition(x, y, w, h, &chara, P(c, 1), P(c, 2), P(c, 3), P(c, 4), P(c, 5));
  auto it = scene->PictureList.emplace(place);
  PictureDisplay& p = *it;
  p.Picture = picture;
  p.X = x, p.Y = y, p.Width = w, p.Height = h;
  p.ScreenFixed = P(c, 11);
  p.Layer = P(c, 6);
  p.Scaled = scale != 100;
  p.TimerKind = P(c, 8);
  p.TimerFrames = P(c, 9) * 6;
  p.CountWhileFrozen = P(c, 10);
  p.HasId = P(c, 12), p.Id = P(c, 13);
  p.Surface = sd;
  // Parameter 10 both keeps the timer counting while the game is frozen and makes the command
  // wait; without it the picture stays listed and the flow goes on.
  if (!P(c, 10)) return 0;
  if (!RequestWait(*scene, PAUSE_PICTURE, P(c, 8), p.TimerFrames, 0)) return 0;
  PauseLoop();
  // The picture may have ended by itself; remove it when its surface is still listed.
  for (auto i = scene->PictureList.begin(); i != scene->PictureList.end(); ++i)
    if (i->Surface == sd) {
      // The surface address identifies the picture even when it has no id. The loop must stop
      // here, as its iterator is no longer valid after the removal.
      RemovePicture(*scene, i);
      break;
    }
  return 0;
}

int ChangeScreenColourCommand(CharaObject&, const CommandRecord& c) {
  if (!CurrentPlayScene) return 0;
  int p[8];
  for (int i = 0; i < 8; ++i) p[i] = P(c, i);
  StartScreenTint(CurrentPlayScene->Tint, p);
  return 0;
}

int ChangeBackgroundCommand(CharaObject&, const CommandRecord& c) {
  const int layer = P(c, 0);
  // Layers are numbered from 1, so layer 1 is index 0; a number outside the list changes nothing.
  if (layer < 1 || static_cast<size_t>(layer) > CurrentStage.backgrounds.size()) return 0;
  BackgroundLayer& b = CurrentStage.backgrounds[static_cast<size_t>(layer - 1)];
  switch (P(c, 1)) {
    case 0: b.shown = 1; break;
    case 1: b.shown = 0; break;
    case 2: b.shown = b.shown ? 0 : 1; break;
    default: break;
  }
  return 0;
}

int PlaySoundEffectCommand(CharaObject& chara, const CommandRecord& c) {
  // Judged once, when the command runs: a character that is off screen at that moment gets no
  // sound later either.
  if (c.onScreenOnly && !chara.IsOnScreen()) return 0;
  RequestObjectSound(P(c, 0));
  return 0;
}

int PlayBgmCommand(CharaObject&, const CommandRecord& c) {
  if (CurrentPlayScene) CurrentPlayScene->RequestStageBgm(P(c, 0), P(c, 1));
  return 0;
}
