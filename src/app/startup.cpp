// Start-up and shut-down: the project data, the settings, the screen mode, the graphics layer,
// fonts, input, options, sound and music, world map and common palette, and test play of a
// file named at start; then their release in order.
#include "app/startup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/window_requests.h"
#include "runtime/program_state.h"
#include "scene/frame_steps.h"
#include "gfx/display_facts.h"
#include "scenes/menu_scenes.h"
#include "app/main_window.h"
#include "scene/palette.h"
#include "scene/scene_manager.h"
#include "platform/sdl_window.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/path_layer.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/record_base.h"
#include "records/system_data.h"
#include "records/tables/system_labels.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"
#include "records/system_ini.h"
#include "runtime/text_helpers.h"
#include "sound/music_manager.h"
#include "sound/sound_effects.h"
#include "ui/dialog_base.h"
#include "ui/start_dialog.h"

// Program-start contents of the font tables, whose owner gives only the builders: they hold
// their values before the window entry runs, like every other global. The tables themselves are
// constant-initialised, so this runs safely in any order with the other initialisers.
static const bool kFontTablesBuilt = [] {
  InitFontDefinitions();
  BuildNumberImageFiles();
  return true;
}();

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kStartFrameRate = 60;
constexpr int kPaletteSetCount = 24;

const char* const kTextureFailureText =
    "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\n"
    "System.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。";

int g_showCommand = SW_SHOWNORMAL;

// A close asked for while start-up runs (a damaged file, a signal) stops start-up
// instead of letting it go on with fallback data. The request stays queued for the main loop.
bool CloseRequested() {
  MSG msg;
  return MainWindowHandle && PeekMessage(&msg, MainWindowHandle, WM_CLOSE, WM_CLOSE, PM_NOREMOVE);
}

// Steps 1 to 11: the project data and the settings, before anything is shown.
bool LoadProjectAndSettings(const char* commandLine) {
  std::srand(timeGetTime());
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;

  const int made = CreateDefaultData(MainWindowHandle);
  if (made == kDefaultDataStopped) return false;  // the close request stays queued for the main loop
  if (made == kDefaultDataNoSpace) {
    ReportError("「data」フォルダの作成に失敗…\nディスクの空き容量が足りません。");
    return false;
  }
  if (made != kDefaultDataReady) {
    ReportError("「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。");
    return false;
  }
  CreateStartupFolders();
  RemoveInterruptedSaveTemporaries();
  if (!LoadDatabase(ProjectDatabase)) {
    ReportError("データベースの読み込みに失敗…");
    return false;
  }
  BuildDatabaseDerivedTables();
  if (CloseRequested()) return false;
  const std::string& systemPath = PathTable[kPathSystemData];
  if (!SystemData.LoadFile(systemPath)) {
    ReportError("%s の読み込みに失敗…", systemPath.c_str());
    return false;
  }
  if (CloseRequested()) return false;

  SystemIniDefaults(SystemIni, SystemData.iniKeys);
  if (!ReadSystemIni("System.ini", SystemIni, SystemData.iniKeys)) {
    ReportError("System.ini の読み込みに失敗しました！");
    SystemIniDefaults(SystemIni, SystemData.iniKeys);
  }
  if (!RunStartDialogStep(SystemIni.Direct3D, &MainWindow)) return false;
  if (commandLine && *commandLine) {
    std::strncpy(SystemIni.FreeStage, commandLine, sizeof(SystemIni.FreeStage) - 1);
    SystemIni.FreeStage[sizeof(SystemIni.FreeStage) - 1] = '\0';
  }
  return !CloseRequested();
}

// Steps 12 to 16: frame rate, key repeat, window mode, vertical sync and colour depth.
bool DecideScreenMode() {
  SceneManager.FrameRate = kStartFrameRate;
  SceneManager.FadeLength = 10;
  for (PlayerInput& input : PlayerInputs) input.SetKeyRepeat(18, 6);

  const bool direct3D = SystemIni.Direct3D != 0;
  if (direct3D) {
    Windowed = SystemIni.WindowMode != 0 ? 1 : 0;
    if (SystemIni.VSync >= 2) SystemIni.VSync = 1;
  } else if (SystemIni.WindowMode != 0) {
    Windowed = 1;
    SystemIni.VSync = 0;
  } else {
    Windowed = 0;
    if (SystemIni.VSync >= 2) SystemIni.VSync = IsOsVersionAtLeast(6, 0) ? 0 : 1;
  }

  const int desktopDepth = DesktopBpp != 0 ? DesktopBpp : 32;  // reported as 32 on this platform
  const bool fullColour = SystemData.fullColour != 0;
  if (SystemIni.Bpp == 0) {
    if (Windowed) {
      SystemIni.Bpp = desktopDepth;
    } else if (direct3D) {
      SystemIni.Bpp = SystemData.direct3DFullScreenDepth == 1 ? 16 : 32;
    } else if (!fullColour) {
      const int d = SystemData.directDrawFullScreenDepth;
      SystemIni.Bpp = d == 1 ? 16 : d == 2 ? 8 : 32;
    } else {
      SystemIni.Bpp = SystemData.directDrawFullScreenDepth == 1 ? 16 : 32;
    }
  }

  const int d = SystemIni.Bpp;
  bool valid;
  if (direct3D || fullColour) {
    valid = d == 16 || d == 32;
  } else {
    valid = d == 16 || d == 32 || (d == 8 && !Windowed);
  }
  if (Windowed && d != desktopDepth) valid = false;
  if (!valid) {
    if (Windowed && (d == 16 || d == 32))
      ShowErrorBoxF("画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！");
    else
      ShowErrorBoxF("画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！");
    return false;
  }
  return true;
}

bool StartGraphicsLayer() {
  const int vsync = SystemIni.VSync != 0 ? 1 : 0;
  auto init = [&](int useD3D) {
    return DDInit(useD3D, MainWindowHandle, kScreenWidth, kScreenHeight, SystemIni.Bpp, vsync, Windowed, 1,
                  kStartFrameRate, vsync, SurfaceTable, SurfaceFileTable, kSurfaceTableSize);
  };
  if (init(SystemIni.Direct3D)) return true;
  if (SystemIni.Direct3D) {
    // One fall-back to the software layer, keeping the depth chosen for Direct3D.
    DDUnInit();
    SystemIni.Direct3D = 0;
    ShowSdlWindow(!Windowed || g_showCommand == SW_SHOWMAXIMIZED);
    if (init(0)) return true;
  }
  TraceLine("DDInit失敗");
  return false;
}

// Steps 17 to 28: the window, the graphics layer, the palette and the colour key.
bool StartDisplay() {
  if (SystemIni.Direct3D && SystemIni.WindowMode == 2) MainWindow.AddStyle(WS_THICKFRAME);
  InstallWindowProc();
  MainWindowHandle = MainWindow.hwnd;
  SetSdlWindowTitle(SystemData.title.c_str());
  // Step 20: the program file carries no icon resource on this platform.
  if (SystemIni.Bpp == 8) SystemIni.DD_VideoStretch = 0;

  if (!StartGraphicsLayer()) return false;
  DDSetTextureFailureMessage(kTextureFailureText);
  AliasSurfaceTableEntries();
  ApplyWindowPlacement();
  WriteDisplayReport(1);
  TraceLine("DDInit成功");

  if (DDInitialized) {
    if (!DDLoadPaletteFromFile(BasePalette, SurfaceFileTable[0].szFileName)) {
      TraceLine("DDLoadPaletteFromFile失敗");
      return false;
    }
    std::memcpy(WorkPalette, BasePalette, sizeof(WorkPalette));
    const BYTE red = SystemData.colourKeyRed, green = SystemData.colourKeyGreen, blue = SystemData.colourKeyBlue;
    if (SystemData.fullColour == 0 || ScreenBpp == 16) {
      if (!DDSetTransmit(SurfaceFileTable[0].szFileName)) {
        TraceLine("DDSetTransmit失敗");
        return false;
      }
      if (SystemData.fullColour != 0) {
        // The project's own key colour is the 16-bit key source (blue, green, red).
        const RGBTRIPLE key{blue, green, red};
        DDSetTransmit16Source(key);
      }
    } else {
      DDSetTransmit(red, green, blue);
    }
  }

  TraceLine("1");
  // How the software back end's full screen shows a frame (the OpenGL back end ignores it).
  const int refresh = DDRefreshRate > 0 ? DDRefreshRate : kStartFrameRate;
  PresentByBlit = (Windowed || SystemIni.VSync == 0 || refresh < SceneManager.FrameRate) ? 1 : 0;
  const int firstEntry[] = {1};
  return DDLoadSurfaceTable(SurfaceTable, firstEntry, 1);
}

// Step 29.
bool CreateFonts() {
  const char* face = FontFaceNameFor(SystemData.FontFace());
  for (FontDefinition& definition : FontDefinitions) {
    std::strncpy(definition.szFaceName, face, sizeof(definition.szFaceName) - 1);
    definition.szFaceName[sizeof(definition.szFaceName) - 1] = '\0';
    if (definition.nAtlasOption == 2)
      definition.nAtlasOption = DDFontCacheSetting(SystemIni.D3D_FontCache, SystemIni.DD_FontCache);
  }
  if (!CreateFontTable(Fonts, FontDefinitions, 3)) return false;
  Fonts[1].m_nAtlasOption = SystemData.fastText;
  Fonts[1].m_bCentre = SystemData.centredCharacters;
  if (!CreateNumberImages(NumberImages, NumberImageFiles, 3, Fonts, FontDefinitions)) return false;
  TraceLine("3");
  return true;
}

// Steps 30 to 34: input, options, music and sound effects.
bool StartInputAndSound() {
  for (PlayerInput& input : PlayerInputs) input.InitPadButtonMasks();
  if (!ReadKeyConfig(PathTable[kPathKeyConfig].c_str(), KeyConfig)) DefaultKeyConfig(KeyConfig);
  OptionData.LoadFile(PathTable[kPathOptions]);  // a missing file keeps the defaults
  // Both values index fixed tables.
  OptionData.paletteSet = std::clamp(OptionData.paletteSet, 0, kPaletteSetCount - 1);
  OptionData.soundVolume = std::clamp(OptionData.soundVolume, 0, 10);
  if (ScreenBpp == 8 && !ApplyPaletteVariant(OptionData.paletteSet)) return false;
  if (OptionData.titleMusicOn) InitMusicManager(1, OggMusicFiles, MidiMusicFiles, MUSIC_SLOT_COUNT);

  std::vector<std::string> soundFiles;
  soundFiles.reserve(ProjectDatabase.Sound.size());
  for (const auto& record : ProjectDatabase.Sound) soundFiles.push_back(record.fileName);
  FillSoundFileList(SystemData.systemSoundFiles, soundFiles);
  if (!DS_Init(MainWindowHandle, 22050, 8, 1)) {
    // A machine without a sound device plays nothing and the game goes on.
    TraceLine("DS_Init失敗！");
  }
  LoadSoundEffects(SoundSlots, SoundFileList, SoundVolumeSteps[OptionData.soundVolume]);
  return !CloseRequested();
}

// Step 35.
bool LoadWorldMapAndPalette() {
  const std::string& mapPath = PathTable[kPathWorldMap];
  if (!WorldMap.LoadFile(mapPath)) {
    ReportError("%s のロードに失敗！", mapPath.c_str());
    return false;
  }
  const std::string& palettePath = PathTable[kPathCommonPalette];
  if (!CommonPalette.LoadFile(palettePath)) {
    ReportError("%s のロードに失敗！", palettePath.c_str());
    return false;
  }
  TraceLine("4");
  return !CloseRequested();
}

bool IsReplayName(const char* name) {
  std::string extension;
  GetExtensionString(extension, name);
  return extension.compare(0, 5, "rpl4_") == 0 || extension == "rpl4";
}

// Step 37: a stage named on the command line or by FreeStage is played at once.
bool StartTestPlay() {
  if (SystemIni.FreeStage[0] == '\0') return true;
  char name[MAX_PATH] = {};
  const size_t length = strnlen(SystemIni.FreeStage, sizeof(name) - 1);
  std::memcpy(name, SystemIni.FreeStage, length);
  // A replay is played as named; any other name means its highest numbered stage version.
  if (!IsReplayName(name)) FindNumberedFile(name, name, FileExtensions[1].c_str());
  if (!FileExists(name)) {
    WriteReportAndTrace("「%s」の読み込みに失敗しました！", name);
    SystemIni.FreeStage[0] = '\0';
    return true;
  }
  TestPlay = 1;
  if (!StartFromStageFile(name, 1)) return false;
  GameProgress.seriesFlag = 0;
  SceneManager.GameKind = 2;
  SceneManager.RankingsOn = 1;
  SceneManager.TitleItem = 3;
  // A replay named for test play plays back as recorded.
  if (LastStartWasReplay()) {
    SceneManager.GameKind = 3;
    SceneManager.TitleItem = 4;
  }
  SceneManager.CurrentScene = SCENE_PLAY;
  SceneManager.PreviousScene = 0;
  return !CloseRequested();
}

}  // namespace

bool InitGame(const char* commandLine, int showCommand) {
  g_showCommand = showCommand;
  return LoadProjectAndSettings(commandLine) && DecideScreenMode() && StartDisplay() && CreateFonts() &&
         StartInputAndSound() && LoadWorldMapAndPalette() && StartTestPlay();
}

void UnInitGame() {
  if (DDInitialized) {
    if (Fonts[0].m_lpFastFont_FullAdd) WriteReport("Font10 : %d", Fonts[0].m_lpFastFont_FullAdd->nCount);
    if (Fonts[1].m_lpFastFont_FullAdd) WriteReport("Font16 : %d", Fonts[1].m_lpFastFont_FullAdd->nCount);
  }
  ReleaseSoundEffects();
  ShutdownMusicManager();
  SceneManager.DestroyAllScenes();
  for (Font& font : Fonts) ReleaseFont(&font);
  for (DDSURFACEDATA& image : NumberImages) DDReleaseSurface(&image);
  DDUnInit();
  cHook::RemoveKeyboardHook();
}
