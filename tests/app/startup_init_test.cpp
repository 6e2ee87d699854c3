// InitGame and UnInitGame run on the test thread (standing for the main thread) on a fresh copy
// of the sample game, with the real window, graphics layer, fonts, sound and records.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/window_requests.h"
#include "runtime/program_state.h"
#include "app/main_window.h"
#include "scene/scene_manager.h"
#include "app/startup_sample_folder.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "platform/encoding.h"
#include "platform/messages.h"
#include "platform/path_layer.h"
#include "platform/sdl_window.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "runtime/player_input.h"
#include "records/system_ini.h"
#include "sound/sound_effects.h"
#include "support/main_thread_stand_in.h"
#include "support/program_run.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every start here is a first start (the question box) run in-process (no OGG module beside it).
    AllowReportLine("[デフォルトデータ作成の確認]");
    AllowReportLine("oggの初期化に失敗");
    ASSERT_TRUE(CopySampleGame()) << "build the sample_project target first";
    WriteText("System.ini", SystemIniText(1, 1, 0));
    ResetProgramGlobals();
  }
  void TearDown() override {
    run_.End();
    MainWindowHandle = nullptr;
    ResetCloseSequence();
  }

  bool Start(const char* commandLine = "") { return run_.Start(commandLine); }
  int TakeCloseRequests() {
    int n = 0;
    MSG m;
    while (PeekMessage(&m, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE)) ++n;
    return n;
  }
  // Any reported failure, except the OGG module, which lives beside the program and not beside
  // the test (MIDI music goes on without it).
  bool HasErrorLine() const {
    for (const std::string& line : log_.Lines()) {
      if (line.rfind(Cp932ToUtf8("oggの初期化に失敗"), 0) == 0) continue;
      if (line.find(Cp932ToUtf8("[エラー]")) != std::string::npos || line.find(Cp932ToUtf8("失敗")) != std::string::npos)
        return true;
    }
    return false;
  }

  ScopedGameFolder game_;
  ReportLogCapture log_;
  MainThreadStandIn main_;  // the test thread's queue, emptied before and after
  ProgramRun run_;
};

// A first start on either renderer: the project is copied, every step runs, nothing is reported
// but the display lines.
class StartupRenderer : public StartupTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartupRenderer, FirstStartRunsEveryStep) {
  const int direct3D = GetParam();
  WriteText("System.ini", SystemIniText(direct3D, 1, 0));
  ASSERT_TRUE(Start());
  EXPECT_FALSE(HasErrorLine()) << log_.Text();
  EXPECT_TRUE(log_.Contains(Cp932ToUtf8("Mode : Window"))) << log_.Text();
  EXPECT_TRUE(log_.Contains(Cp932ToUtf8("Bpp : 32"))) << log_.Text();
  // The software back end tells its refresh rate; OpenGL its device, once per display.
  EXPECT_EQ(log_.Contains("RR : "), direct3D == 0) << log_.Text();
  EXPECT_EQ(log_.Contains(Cp932ToUtf8("---デバイス0\nDestination : ")), direct3D != 0) << log_.Text();
  EXPECT_EQ(log_.Contains("TextureMaxSize : ("), direct3D != 0) << log_.Text();
  EXPECT_EQ(TakeCloseRequests(), 0);

  // Data and folders.
  EXPECT_TRUE(FileExists("data\\System.dat"));
  EXPECT_TRUE(DirectoryExists("user_data\\rpl4"));
  EXPECT_EQ(WriteVersion, 693u);
  EXPECT_EQ(SystemData.title, "ベルマロスの冒険");
  EXPECT_EQ(AnimeFrames.size(), ProjectDatabase.Anime.size());
  // Settings and screen mode.
  EXPECT_EQ(SystemIni.Direct3D, direct3D);
  EXPECT_EQ(SystemIni.Bpp, 32);
  EXPECT_EQ(Windowed, 1);
  EXPECT_EQ(SceneManager.FrameRate, 60);
  EXPECT_EQ(SceneManager.FadeLength, 10);
  EXPECT_EQ(PlayerInputs.at(0).RepeatDelay, 18);
  EXPECT_EQ(PlayerInputs.at(0).RepeatInterval, 6);
  // Graphics layer, table entry 1, fonts and their digit images.
  EXPECT_EQ(DDInitialized, 1);
  EXPECT_EQ(lpDTCon != nullptr, direct3D == 1);
  if (lpDTCon) {
    EXPECT_FALSE(lpDTCon->strTextureFailureMessage.empty());
  }
  EXPECT_EQ(ScreenBpp, 32);
  EXPECT_GT(SurfaceTable[1].nWidth, 0);
  // The common palette of the sample pictures: entry 0 is the magenta key colour.
  EXPECT_EQ(BasePalette[0].peRed, 255);
  EXPECT_EQ(BasePalette[0].peGreen, 0);
  EXPECT_EQ(BasePalette[0].peBlue, 255);
  EXPECT_EQ(std::memcmp(WorkPalette, BasePalette, sizeof(WorkPalette)), 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Fonts[i].m_lpFace != nullptr);
    EXPECT_EQ(NumberImages[i].nWidth, 10 * FontDefinitions[i].nPitch);
  }
  // Sound: 17 system slots, then Sound record n at n + 16.
  ASSERT_EQ(SoundSlots.size(), 16 + ProjectDatabase.Sound.size());
  ASSERT_EQ(SoundFileList.size(), SoundSlots.size());
  EXPECT_EQ(SoundFileList[17].fileName, ProjectDatabase.Sound[1].fileName);
  // World map and common palette.
  EXPECT_EQ(WorldMap.nodes.size(), 3u);
  ASSERT_GE(CommonPalette.characters.size(), 2u);
  EXPECT_EQ(CommonPalette.characters[1].name, "主人公");
  // No test play: the title comes first.
  EXPECT_EQ(TestPlay, 0);
  EXPECT_EQ(SceneManager.CurrentScene, SCENE_TITLE);
}

INSTANTIATE_TEST_SUITE_P(Renderers, StartupRenderer, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param ? "Direct3D" : "DirectDraw"; });

TEST_F(StartupTest, ShutDownReportsTheFullWidthGlyphCounts) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Fonts[0].m_lpFastFont_FullAdd != nullptr);
  const int glyphs0 = Fonts[0].m_lpFastFont_FullAdd->nCount;
  UnInitGame();
  EXPECT_TRUE(log_.Contains(Cp932ToUtf8("Font10 : " + std::to_string(glyphs0)))) << log_.Text();
  EXPECT_TRUE(log_.Contains(Cp932ToUtf8("Font16 : "))) << log_.Text();
  EXPECT_EQ(DDInitialized, 0);
  EXPECT_TRUE(Fonts[0].m_lpFastFont_FullAdd == nullptr);
  EXPECT_TRUE(Fonts[1].m_lpFace == nullptr);
}

TEST_F(StartupTest, AFailedDirect3DStartFallsBackToTheSoftwareLayerOnce) {
  DDFailNextDeviceStart();
  ASSERT_TRUE(Start());
  EXPECT_EQ(SystemIni.Direct3D, 0);
  EXPECT_TRUE(lpDTCon == nullptr);
  EXPECT_TRUE(lpDDCon != nullptr);
  EXPECT_EQ(SystemIni.Bpp, 32);
  EXPECT_EQ(SceneManager.CurrentScene, SCENE_TITLE);
}

// Test play of a stage named on the command line or by FreeStage.
TEST_F(StartupTest, TestPlayLoadsTheHighestNumberedStageAndGoesStraightToPlay) {
  // A later version of stage 3 beside the first: the name given with any extension finds it.
  fs::copy_file("default/stg4/Stage03.stg4_000", "default/stg4/Stage03.stg4_007");
  ASSERT_TRUE(Start("data\\stg4\\Stage03.txt"));
  EXPECT_FALSE(HasErrorLine()) << log_.Text();
  EXPECT_EQ(CurrentStage.stagePath, "data\\stg4\\Stage03.stg4_007");
  EXPECT_EQ(CurrentStage.stageName, "さいごの城");
  EXPECT_GE(CurrentStage.FindHeroPlacement(), 0);
  EXPECT_EQ(StageOriginal.width, CurrentStage.width);
  EXPECT_TRUE(StageOriginal.placedBlocks.empty());
  EXPECT_EQ(TestPlay, 1);
  EXPECT_EQ(GameProgress.seriesFlag, 0);
  EXPECT_EQ(SceneManager.GameKind, 2);
  EXPECT_EQ(SceneManager.RankingsOn, 1);
  EXPECT_EQ(SceneManager.TitleItem, 3);
  EXPECT_EQ(SceneManager.CurrentScene, SCENE_PLAY);
  EXPECT_EQ(SceneManager.PreviousScene, 0);
}

TEST_F(StartupTest, TheCommandLineOverridesFreeStage) {
  WriteText("System.ini", SystemIniText(1, 1, 0, "data\\stg4\\Stage02.stg4"));
  ASSERT_TRUE(Start("data\\stg4\\Stage01.stg4"));
  EXPECT_EQ(CurrentStage.stagePath, "data\\stg4\\Stage01.stg4_000");
}

TEST_F(StartupTest, FreeStageAloneStartsTestPlay) {
  WriteText("System.ini", SystemIniText(1, 1, 0, "data\\stg4\\Stage02.stg4"));
  ASSERT_TRUE(Start());
  EXPECT_EQ(CurrentStage.stagePath, "data\\stg4\\Stage02.stg4_000");
  EXPECT_EQ(SceneManager.CurrentScene, SCENE_PLAY);
}

TEST_F(StartupTest, AMissingTestPlayFileIsReportedAndTheTitleFollows) {
  ExpectReportLine("「data\\stg4\\Nothing.stg4」の読み込みに失敗しました！");
  ASSERT_TRUE(Start("data\\stg4\\Nothing.stg4"));
  EXPECT_TRUE(log_.Contains(Cp932ToUtf8("「data\\stg4\\Nothing.stg4」の読み込みに失敗しました！"))) << log_.Text();
  EXPECT_STREQ(SystemIni.FreeStage, "");
  EXPECT_EQ(TestPlay, 0);
  EXPECT_EQ(SceneManager.CurrentScene, SCENE_TITLE);
  EXPECT_EQ(TakeCloseRequests(), 0);
}

// A replay given for test play is not swapped for a stage file of the same base name.
// (Stage01.stg4_000 exists beside the name, so a swapped name would start play.)
TEST_F(StartupTest, AReplayNameIsNotTurnedIntoAStageName) {
  ExpectReportLine("「default\\stg4\\Stage01.rpl4_001」の読み込みに失敗しました！");
  ASSERT_TRUE(Start("default\\stg4\\Stage01.rpl4_001"));
  EXPECT_TRUE(log_.Contains(Cp932ToUtf8("「default\\stg4\\Stage01.rpl4_001」の読み込みに失敗しました！"))) << log_.Text();
  EXPECT_TRUE(CurrentStage.stagePath.empty()) << CurrentStage.stagePath;
  EXPECT_EQ(TestPlay, 0);
}

TEST_F(StartupTest, AStageWithoutAHeroEndsStartUp) {
  ExpectReportLine("主人公が配置されていないのでプレイできません！");
  ExpectCloseRequest();
  StageData stage;
  stage.SetDefaults();
  stage.width = 20;
  stage.height = 15;
  fs::create_directories("default/stg4");
  ASSERT_EQ(stage.SaveFile("default\\stg4\\Empty.stg4_000"), 1);
  EXPECT_FALSE(Start("data\\stg4\\Empty.stg4"));
  EXPECT_TRUE(log_.Contains(Cp932ToUtf8("主人公が配置されていないのでプレイできません！"))) << log_.Text();
  EXPECT_EQ(TakeCloseRequests(), 1);
}

// Broken projects: each ends start-up with its own message.
struct BrokenProject {
  const char* name;
  void (*damage)();
  const char* message;
};

void RemoveFile(const char* path) { fs::remove(path); }

const BrokenProject kBrokenProjects[] = {
    {"NoProjectAtAll", [] { fs::remove_all("default"); },
     "「data」フォルダの作成に失敗…"},
    {"MissingSystemDat", [] { RemoveFile("default/System.dat"); }, "data\\System.dat の読み込みに失敗…"},
    {"TruncatedDatabaseTable",
     [] { fs::resize_file("default/database/Anime.dat", fs::file_size("default/database/Anime.dat") / 2); },
     "データベースの読み込みに失敗…"},
    {"MissingWorldMap", [] { RemoveFile("default/WorldMap.dat"); }, "data\\WorldMap.dat のロードに失敗！"},
    {"MissingCommonPalette", [] { RemoveFile("default/CommonPalette.cplt4"); },
     "data\\CommonPalette.cplt4 のロードに失敗！"},
    {"WindowDepthUnlikeTheDesktop", [] { WriteText("System.ini", SystemIniText(1, 1, 16)); },
     "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！"},
    {"ImpossibleDepth", [] { WriteText("System.ini", SystemIniText(0, 1, 24)); },
     "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！"},
};

class StartupBroken : public StartupTest, public ::testing::WithParamInterface<BrokenProject> {};

TEST_P(StartupBroken, EndsWithItsMessage) {
  AllowReportLines();  // each damage reports a chain of lines; the message is checked below
  GetParam().damage();
  EXPECT_FALSE(Start());
  EXPECT_TRUE(log_.Contains(Cp932ToUtf8(GetParam().message))) << log_.Text();
}

INSTANTIATE_TEST_SUITE_P(Projects, StartupBroken, ::testing::ValuesIn(kBrokenProjects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, AnUnreadableSystemIniIsReportedAndDefaultsAreUsed) {
  ExpectReportLine("System.ini の読み込みに失敗しました！");
  // Without its "Exit" line the file does not count as read, and even the values read are
  // dropped. Boot.dat answers the renderer question of the defaults, so no dialog is shown.
  WriteText("System.ini", "Direct3D=0\nWindowMode=1\nBpp=16\n");
  // version 693, two members: renderer 1 (Direct3D), don't ask 1; no strings
  game_.WriteFile("user_data/Boot.dat", Le32(693) + Le32(2) + Le32(1) + Le32(1) + Le32(0));
  ASSERT_TRUE(Start());
  EXPECT_TRUE(log_.Contains(Cp932ToUtf8("System.ini の読み込みに失敗しました！"))) << log_.Text();
  EXPECT_EQ(SystemIni.Direct3D, 1);
  EXPECT_EQ(SystemIni.WindowMode, 0);  // the project's default: full screen
  EXPECT_EQ(Windowed, 0);
  EXPECT_EQ(SystemIni.Bpp, 32);
}

// A close asked for during start-up (here before it began) stops it before the screen is set up.
TEST_F(StartupTest, ACloseRequestedDuringStartUpStopsIt) {
  ExpectCloseRequest();
  HWND window = run_.OpenWindow();
  ASSERT_TRUE(window);
  PostMessage(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(InitGame("", SW_SHOWNORMAL));
  EXPECT_EQ(DDInitialized, 0);
  EXPECT_EQ(TakeCloseRequests(), 1);  // still there for the main loop
}

// Option values from the user's file are kept in their ranges before they index anything.
TEST_F(StartupTest, OptionValuesOutOfRangeAreClamped) {
  fs::create_directories("user_data");
  OptionRecord options;
  options.SetDefaults();
  options.soundVolume = 57;
  options.paletteSet = -3;
  ASSERT_EQ(options.SaveFile("user_data\\Option.dat"), 1);
  ASSERT_TRUE(Start());
  EXPECT_EQ(OptionData.soundVolume, 10);
  EXPECT_EQ(OptionData.paletteSet, 0);
  EXPECT_EQ(TakeCloseRequests(), 0);
}

}  // namespace
