#include "app/game_loop.h"

#include "gfx/graphics.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "runtime/program_state.h"
#include "runtime/report_log.h"
#include "runtime/thread.h"
#include "runtime/window_requests.h"
#include "scene/scene_manager.h"

unsigned GameLoop(void*) {
  DDAttachDrawingThread();
  MSG msg;
  for (;;) {
    Thread::CheckSuspend();
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        TraceLine("GameLoop WM_QUIT!");
        break;
      }
      continue;  // the start handshake and anything else is dropped
    }
    if (!AppActive.load()) {
      Sleep(1);
      continue;
    }
    int ran = 0;
    try {
      ran = SceneManager.RunFrame();
    } catch (...) {
      // An exception in a frame closes the program in order instead of ending it on the spot.
      ReportUncaughtException("frame");
    }
    if (!ran) {
      RequestClose();
      break;
    }
  }
  DDDetachDrawingThread();
  return 1;
}

