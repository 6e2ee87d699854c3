// The least start-up that lets the program run empty frames and stop: frame rate, the window
// procedure, the graphics layer's stand-in and the shown window. Loading the project, the
// settings, fonts, input and sound joins here as those pieces land.
#include "app/startup.h"

#include <cstdlib>
#include <cstring>

#include "app/app_globals.h"
#include "app/main_window.h"
#include "app/scene_manager.h"
#include "runtime/system_ini.h"
#include "gfx/graphics.h"
#include "records/record_base.h"
#include "platform/clock.h"
#include "platform/sdl_window.h"
#include "runtime/report_log.h"
#include "sound/music_manager.h"
#include "sound/sound_effects.h"

bool InitGame(const char* commandLine, int) {
  std::srand(timeGetTime());
  // Every file written from now on carries this version; strings read lose their carriage returns.
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;
  SystemIni.WindowMode = 1;
  if (commandLine && *commandLine) {
    std::strncpy(SystemIni.FreeStage, commandLine, MAX_PATH - 1);
    SystemIni.FreeStage[MAX_PATH - 1] = '\0';
  }
  SceneManager.FrameRate = 60;
  SceneManager.FadeLength = 10;
  Windowed = SystemIni.WindowMode != 0;
  InstallWindowProc();
  MainWindowHandle = MainWindow.hwnd;
  // The system sound slots exist from start-up on, so a sound request always finds its slot.
  SoundSlots.resize(SYSTEM_SOUND_COUNT);
  // Direct3D first; when it cannot start, DirectDraw once more.
  int direct3D = 1;
  bool started = DDInit(direct3D, MainWindowHandle, 640, 480, 32, 0, Windowed, 1, 60, 0, SurfaceTable,
                        SurfaceFileTable, kSurfaceTableSize);
  if (!started) {
    DDUnInit();
    direct3D = 0;
    started = DDInit(direct3D, MainWindowHandle, 640, 480, 32, 0, Windowed, 1, 60, 0, SurfaceTable, SurfaceFileTable,
                     kSurfaceTableSize);
  }
  if (!started) {
    TraceLine("DDInit失敗");
    return false;
  }
  SystemIni.Direct3D = direct3D;
  ApplyWindowPlacement();
  TraceLine("DDInit成功");
  return true;
}

void UnInitGame() {
  ReleaseSoundEffects();
  ShutdownMusicManager();
  SceneManager.DestroyAllScenes();
  DDUnInit();
}
