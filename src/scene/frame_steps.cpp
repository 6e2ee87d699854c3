/*
 * Carries one frame from pacing to present. RunFrame waits, restores lost surfaces, reads input,
 * lets the current scene update, then measures and optionally draws the frame rate before
 * presenting. Failed surface restoration ends the frame early with 0. When presenting fails, the
 * calling thread hands device recovery to the main window and waits for it.
 */
#include "scene/frame_steps.h"

#include <cstring>

#include "runtime/window_requests.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "scene/scene_manager.h"
#include "records/system_ini.h"
#include "platform/clock.h"
#include "platform/first_frame_notice.h"
#include "platform/messages.h"
#include "runtime/frame_timing.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"
#include "runtime/thread.h"

FrameStatistics FrameStats;
int PresentByBlit = 0;

namespace {
// While the play scene exists, FrameRate holds the stage's own rate (stage set-up writes it).
bool PlaySceneFasterThan60() { return SceneManager.SceneOf(SCENE_PLAY) && SceneManager.FrameRate > 60; }
}  // namespace

void WaitFrame() { DDWaitFrameDue(SceneManager.FrameRate); }

// A surface without an object, or one not lost, counts as success. An empty file name or "E" means
// there is no bitmap to copy back, so only bLost tells the owner that the pixels are gone.
bool RestoreSurface(DDSURFACEDATA& surface) {
  SoftSurface* s = surface.lpDDS ? surface.lpDDS->lpSurface : nullptr;
  if (!s || !s->lost) return true;
  s->lost = false;
  if (surface.nDDMemoryType != 0) return true;  // system memory keeps its pixels
  surface.bLost = 1;
  bool empty = surface.szFileName[0] == '\0' || std::strcmp(surface.szFileName, "E") == 0;
  return empty || DDReloadBitmap(&surface, ScreenBpp);
}

bool RestoreLostSurfaces() {
  // Only the software back end loses surfaces this way.
  if (!DDIsPrimaryLost()) return true;
  if (!DDRestore()) return false;
  // The surface groups of stage play and the menu screens join here with those subsystems.
  for (int i = 0; i < 3; ++i) {
    // Number images are rendered from the fonts, so a lost one in video memory is drawn again
    // instead of being reloaded from a file.
    SoftSurface* s = NumberImages[i].lpDDS ? NumberImages[i].lpDDS->lpSurface : nullptr;
    if (!s || !s->lost) continue;
    s->lost = false;
    if (NumberImages[i].nDDMemoryType == 0) RenderNumberImage(&NumberImages[i], &Fonts[i]);
  }
  return true;
}

void PollPlayerInput() {
  PlayerInput& player = CheckedAt(PlayerInputs, 0);
  if (KeyConfig.useConfiguration)
    player.ReadAllPads(1, 60);
  else
    player.ReadPadAndKeyboard(0, 3, 60);
}

void PresentFrame() {
  const bool fast = PlaySceneFasterThan60();
  // Above 60 frames per second in the play scene both switches are 1, whatever PresentByBlit
  // holds; otherwise the last one follows PresentByBlit alone.
  if (!DDPresentFrame(SceneManager.FrameRate, fast ? 1 : 0, PresentByBlit || fast ? 1 : 0)) {
    // Device recovery runs on the main thread while this thread waits in the Send.
    DDDetachDrawingThread();
    // Send blocks until the request is answered, so this thread attaches again only afterwards.
    // The failed frame is not presented a second time.
    SendMessage(MainWindowHandle, WM_USER_RESTORE_DEVICE, 0, 0);
    DDAttachDrawingThread();
  }
}

int SceneManagerData::RunFrame() {
  WaitFrame();
  StampFrameStart();
  if (!RestoreLostSurfaces()) return 0;
  PollPlayerInput();
  try {
    EnsureScene(CurrentScene);
  } catch (const char* text) {
    // If creation threw, the slot is still null, so the lookup below skips the update while the
    // close request is pending.
    TraceAndClose(MainWindowHandle, "%s", text);
  }
  if (Scene* scene = SceneOf(CurrentScene)) scene->Update();

  FrameStats.fps = MeasureFps(1);
  FrameStats.workTime = FrameWorkTime(1);
  if (Scene* play = SceneOf(SCENE_PLAY)) play->FrameRateMeasured(static_cast<int>(FrameStats.fps));
  if (SystemIni.ShowFps) {
    // The average changes only when the ring wraps, once per 16 recorded frames: times adding up
    // to 160 give 160 >> 4 = 10.
    FrameStats.workRing[FrameStats.ringIndex++] = FrameStats.workTime;
    if (FrameStats.ringIndex >= 16) {
      FrameStats.ringIndex = 0;
      DWORD sum = 0;
      for (DWORD w : FrameStats.workRing) sum += w;
      FrameStats.averageWorkTime = sum >> 4;
    }
  }
  if (SystemIni.ShowFps == 2)
    Fonts[0].DrawStringF(&BackBuffer, 549, 469, "FPS%2d(%2d)", static_cast<int>(FrameStats.fps),
                         static_cast<int>(FrameStats.averageWorkTime));
  else if (SystemIni.ShowFps)
    Fonts[1].DrawStringInWindowF(&BackBuffer, 495, 463, 0, 0, "FPS%2d(%2d)", static_cast<int>(FrameStats.fps),
                                 static_cast<int>(FrameStats.averageWorkTime));
  PresentFrame();
  NoteFramePresented();
  return 1;
}
