/*
 * Passes device and surface recovery to the current back end and manages leaving the full screen
 * for dialogs. DDMesBox wraps the platform's message box in a pair of DDSetDialogMode calls. The
 * device state and the one-time dialog failure are injected from outside and cleared by
 * DDResetRecoveryState.
 */
#include "gfx/dd_recovery.h"

#include "gfx/dd_backend.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "platform/message_box.h"
#include "platform/video_output.h"
#include "runtime/report_log.h"

// Null until a font module sets it, so test it before calling.
void (*DDRebuildFontAtlases)() = nullptr;

namespace {
DDDeviceState g_device = DDDeviceState::Ok;
bool g_failDialog = false;
}  // namespace

bool DDDeviceLost() { return DDActiveBackEnd().DeviceLost(); }
DDDeviceState DDCurrentDeviceState() { return g_device; }
void DDSimulateDeviceState(DDDeviceState state) { g_device = state; }
void DDFailNextDialogMode() { g_failDialog = true; }
void DDResetRecoveryState() {
  g_device = DDDeviceState::Ok;
  g_failDialog = false;
}

void DDSimulateSurfaceLoss() { DDActiveBackEnd().SimulateSurfaceLoss(); }

int DDRestoreSurface() {
  TraceLine("Restore In");
  return DDActiveBackEnd().RestoreDevice();
}

bool DDIsPrimaryLost() { return DDActiveBackEnd().IsPrimaryLost(); }
bool DDRestore() { return DDActiveBackEnd().RestoreSurfaces(); }

// Succeeds without doing anything in a window or before DDInit. An injected failure therefore
// stays armed until a full-screen switch uses it up.
int DDSetDialogMode(int on) {
  if (DDWindowed || !DDInitialized) return 1;
  if (g_failDialog) {
    g_failDialog = false;
    DDActiveBackEnd().TraceDialogModeFailure(on);
    return 0;
  }
  // Dialogs are other windows: the game leaves the full screen while they are open, so no
  // window manager can keep them behind it.
  if (on) {
    // The scene is ended before the window changes; switching back does not begin a new one.
    DDEndScene();
    VideoSetFullScreen(false);
    VideoShowCursor(true);
  } else {
    VideoShowCursor(false);
    VideoSetFullScreen(true);
  }
  return 1;
}

int DDMesBox(const char* text, const char* caption, UINT type) {
  if (!DDSetDialogMode(1)) {
    TraceF("DDMesBox 失敗! %s, %s", text ? text : "", caption ? caption : "");
    return 0;
  }
  int answer = PlatformMessageBox(text ? text : "", caption ? caption : "", type);
  // The result is ignored, so the user's answer is returned even if the full screen could not be
  // restored.
  DDSetDialogMode(0);
  return answer;
}
