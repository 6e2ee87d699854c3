#include "gfx/dd_recovery.h"

#include <algorithm>
#include <vector>

#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"
#include "gfx/gpu_bridge.h"
#include "platform/message_box.h"
#include "platform/video_output.h"
#include "runtime/report_log.h"

void (*DDRebuildFontAtlases)() = nullptr;

namespace {
DDDeviceState g_device = DDDeviceState::Ok;
bool g_failDialog = false;

bool IsEmptyName(const char* n) { return !n[0] || (n[0] == 'E' && n[1] == 0); }

void Lose(DDSURFACEDATA& sd) {
  SoftSurface* s = sd.lpDDS ? sd.lpDDS->lpSurface : nullptr;
  if (!s) return;
  s->lost = true;
  if (s->memoryType == 0) std::fill(s->pixels.begin(), s->pixels.end(), static_cast<std::uint8_t>(0xA5));
}
}  // namespace

bool DDDeviceLost() { return lpDTCon && g_device != DDDeviceState::Ok; }
void DDSimulateDeviceState(DDDeviceState state) { g_device = state; }
void DDFailNextDialogMode() { g_failDialog = true; }
void DDResetRecoveryState() {
  g_device = DDDeviceState::Ok;
  g_failDialog = false;
}

void DDSimulateSurfaceLoss() {
  if (lpDTCon) return;
  Lose(PrimarySurface);
  Lose(BackBuffer);
  if (DDSurfaceTableArg)
    for (int i = 0; i < DDSurfaceCountArg; ++i) Lose(DDSurfaceTableArg[i]);
}

int DDRestoreSurface() {
  TraceLine("Restore In");
  if (!lpDTCon) {
    TraceLine("DDではDDRestoreSurfaceは未対応");
    return 1;
  }
  // Walk a copy: recreating mirrored entries adds and removes temporary surfaces.
  std::vector<DDSURFACEDATA*> listed(SurfaceRestoreList.begin(), SurfaceRestoreList.end());
  for (DDSURFACEDATA* sd : listed) {
    if (sd->lpDT && sd->lpDT->memoryType != DTMEMORYTYPE_SYSTEM) GpuReleaseTexture(*sd);
  }
  int i = 0;
  for (Font* f : FontRegistry) {
    (void)f;
    TraceF("Font i = %d", i++);
  }
  TraceLine("a-");
  if (g_device != DDDeviceState::NotReset && g_device != DDDeviceState::Ok) {
    TraceLine("復旧失敗…リセット可能な状態ではありません…");
    return 0;
  }
  TraceLine("a");
  g_device = DDDeviceState::Ok;
  GpuCreateBackBuffer(BackBuffer);
  i = 0;
  for (DDSURFACEDATA* sd : listed) {
    if (std::find(SurfaceRestoreList.begin(), SurfaceRestoreList.end(), sd) == SurfaceRestoreList.end()) continue;
    TraceF("i = %d lpSD->szSurfaceType = %s lpSD->szFileName = %s Size = (%d,%d)", i++, sd->szSurfaceType,
           sd->szFileName, sd->nWidth, sd->nHeight);
    bool ok;
    if (!IsEmptyName(sd->szFileName)) {
      ok = DDCreateSurfaceFromFile(sd, sd->szFileName, sd->lpDT->bKey, ScreenBpp, sd->nDDMemoryType,
                                   sd->lpDT->memoryType, 0, sd->lpDT->lpPaletteMap != nullptr, sd->nMirrorWidth,
                                   sd->nMirrorHeight, 1) == 0;
    } else {
      ok = DDCreateSurface(sd, sd->nWidth, sd->nHeight, sd->lpDT->bKey, sd->nDDMemoryType, sd->lpDT->memoryType, 0, 1);
      sd->bLost = 1;
    }
    if (!ok) TraceLine("Err");
  }
  if (DDRebuildFontAtlases) DDRebuildFontAtlases();
  if (!DDWindowed) VideoRestoreWindow();
  TraceLine("Restore Out");
  return 1;
}

bool DDIsPrimaryLost() {
  if (lpDTCon) return false;
  SoftSurface* s = PrimarySurface.lpDDS ? PrimarySurface.lpDDS->lpSurface : nullptr;
  return s && s->lost;
}

bool DDRestore() {
  if (lpDTCon) {
    TraceLine("D3DではDDRestoreは未対応");
    return true;
  }
  if (!DDIsPrimaryLost()) return true;
  PrimarySurface.lpDDS->lpSurface->lost = false;
  if (SoftSurface* b = BackBuffer.lpDDS ? BackBuffer.lpDDS->lpSurface : nullptr) b->lost = false;
  if (DDSurfaceTableArg) {
    for (int i = 0; i < DDSurfaceCountArg; ++i) {
      DDSURFACEDATA& sd = DDSurfaceTableArg[i];
      SoftSurface* s = sd.lpDDS ? sd.lpDDS->lpSurface : nullptr;
      if (!s || !s->lost) continue;
      s->lost = false;
      if (s->memoryType != 0) continue;  // system memory keeps its pixels
      if (IsEmptyName(sd.szFileName)) {
        sd.bLost = 1;
      } else {
        DDReloadBitmap(&sd, ScreenBpp);
      }
    }
  }
  if (ScreenBpp == 8 && lpDDPalette) lpDDPalette->SetEntries(0, 256, WorkPalette);
  if (DDRebuildFontAtlases) DDRebuildFontAtlases();
  return true;
}

int DDSetDialogMode(int on) {
  if (DDWindowed || !DDInitialized) return 1;
  if (g_failDialog) {
    g_failDialog = false;
    if (lpDTCon && on) TraceLine("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
    return 0;
  }
  // Dialogs are other windows: the game leaves the full screen while they are open, so no
  // window manager can keep them behind it.
  if (on) {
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
  DDSetDialogMode(0);
  return answer;
}
