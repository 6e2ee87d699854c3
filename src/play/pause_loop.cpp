#include "play/pause_loop.h"

#include <vector>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "scene/frame_steps.h"
#include "gfx/graphics.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "play/play_calls.h"
#include "play/replays.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/text_helpers.h"
#include "runtime/thread.h"

namespace {

constexpr DWORD kQuitFallbackMs = 2000;
constexpr std::uint16_t kDecideButton = 1;
PauseInputFeed g_feed = nullptr;
void* g_feedContext = nullptr;

void PollInto(PlayerInput& input) {
  if (KeyConfig.useConfiguration)
    input.ReadAllPads(1, 60);
  else
    input.ReadPadAndKeyboard(0, 3, 60);
}

// One pass of the request; true when the wait is over.
bool StepRequest(PlayScene& scene, const PlayerInput& input) {
  PauseRequest& r = scene.Pause;
  if (r.Delay > 0) {
    --r.Delay;
    return false;
  }
  if (r.WaitForDecide) {
    // A decide held from before must be let go first.
    if (input.InputValueFramesAgo(1, 1) & kDecideButton) return false;
    if (!(input.Buttons & kDecideButton)) return false;
    RequestSound(r.Kind == PAUSE_MESSAGE ? 12 : 1);
    scene.SwallowButtons = 1;
    return true;
  }
  return --r.FramesLeft < 0;
}

}  // namespace

void SetPauseInputFeed(PauseInputFeed feed, void* context) {
  g_feed = feed;
  g_feedContext = context;
}

void SetPauseRequest(PauseRequest& r, int kind, int waitForDecide, int frames, int noDelay) {
  r.Kind = kind;
  r.WaitForDecide = waitForDecide;
  r.FramesLeft = frames;
  r.Spare = 0;
  r.Delay = waitForDecide == 1 && kind == PAUSE_MESSAGE && noDelay == 0 ? kDecideDelayFrames : 0;
}

unsigned PauseLoopRoutine(void* argument) {
  PlayScene& scene = *static_cast<PlayScene*>(argument);
  if (scene.QuitFlag.load()) return 0;
  DDAttachDrawingThread();
  // The loop reads its own copy; the game's input keeps its state from before the wait.
  std::vector<PlayerInput> inputs = PlayerInputs;
  PlayerInput& player = CheckedAt(inputs, 0);
  player.ClearInputHistory();
  player.PrepareKeyHistories();
  player.ClearDirections();
  player.ClearButtons();
  DWORD quitTime = 0;
  int pass = 0;
  MSG msg;
  for (;;) {
    Thread::CheckSuspend();
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      continue;  // the start handshake
    }
    if (!AppActive.load()) {
      Sleep(1);
      continue;
    }
    if (scene.QuitFlag.load()) {
      // The close sequence posts WM_QUIT; should that have been lost, ask for it ourselves.
      if (quitTime == 0) {
        quitTime = timeGetTime();
        if (quitTime == 0) quitTime = 1;
      } else if (timeGetTime() - quitTime >= kQuitFallbackMs) {
        PostThreadMessage(thPause.m_threadId.load(), WM_QUIT, 0, 0);
      }
      Sleep(1);
      continue;
    }
    WaitFrame();
    if (!RestoreLostSurfaces()) PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
    if (g_feed)
      g_feed(player, pass++, g_feedContext);
    else
      PollInto(player);
    player.RecordInputHistory();
    player.LatchButtons(0);
    if (ReplayHotKeys()) continue;
    if (StepRequest(scene, player)) break;
    DrawStageFrame(0, 1, 0, 1);
    PresentFrame();
  }
  DDDetachDrawingThread();
  return 1;
}

void PauseLoop() {
  PlayScene* scene = CurrentPlayScene;
  if (!scene || scene->QuitFlag.load()) return;
  // One thread draws at a time: the context goes with the drawing.
  DDDetachDrawingThread();
  if (thPause.Start(&PauseLoopRoutine, scene)) {
    // The pause thread's queue must exist before a close could post WM_QUIT to it.
    while (thPause.Running() && !PostThreadMessage(thPause.m_threadId.load(), WM_APP, 0, 0)) Sleep(0);
    thPause.Wait();
  }
  DDAttachDrawingThread();
}
