/*
 * Runs SceneManager one frame at a time and checks which scenes it creates, enters, updates and
 * deletes, and in what order. ProbeFactory supplies scenes that write each of these steps to
 * g_events, and the g_ variables make a chosen kind fail or take time. The clock reads g_fakeNow,
 * which gives the frame statistics exact expected values. Scene table, factory and clock are
 * shared by the whole process, so the fixture sets them up before each test and takes them down
 * after it. Two tests run the real GameLoop on a thread of its own.
 */
#include "scene/scene_manager.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/program_state.h"
#include "app/game_loop.h"
#include "scene/frame_steps.h"
#include "play/play_scene.h"
#include "scenes/menu_scenes.h"
#include "records/system_ini.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "runtime/frame_timing.h"
#include "runtime/thread.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> g_events;
int g_failingKind = -1;        // the factory throws bad_alloc for this kind
int g_throwingEnterKind = -1;  // this kind's Enter throws a text
int g_throwingUpdateKind = -1;  // this kind's Update throws what g_throwWhat says
// 0 throws out_of_range, 1 length_error, and any other value an int, which carries no text to
// report.
int g_throwWhat = 0;
// Milliseconds handed out by the clock override. Time stands still unless Run or a test adds to
// it.
DWORD g_fakeNow = 0;
int g_workPerUpdate = 0;       // ms the fake clock moves during an Update

void Note(const char* what, int kind) { g_events.push_back(std::string(what) + " " + std::to_string(kind)); }

// Base is a parameter so that the play kind is a true PlayScene, which the tests of
// CurrentPlayScene and its Fps need, while the other kinds get by with Scene.
template <class Base>
class Probe : public Base {
 public:
  explicit Probe(int kind) : kind_(kind) {
    Note("new", kind_);
    // Dropping whatever handlers Base registered makes Run the handler of state 0 and keeps Base's
    // own updates out of the tests.
    this->StateHandlers.clear();
    this->AddStateHandler(&Probe::Run);
  }
  ~Probe() override { Note("delete", kind_); }
  void Enter() override {
    // Noted before the throw, so that a failing Enter still shows among the events.
    Note("enter", kind_);
    if (kind_ == g_throwingEnterKind) throw "scene failed";
  }
  void Run() {
    Note("update", kind_);
    if (kind_ == g_throwingUpdateKind) {
      if (g_throwWhat == 0) throw std::out_of_range("invalid vector<T> subscript");
      if (g_throwWhat == 1) throw std::length_error("too long");
      throw 7;
    }
    g_fakeNow += g_workPerUpdate;
  }
  int kind_;
};

// The throw comes before an object is built, so a failing kind leaves no "new" event.
Scene* ProbeFactory(int kind) {
  if (kind == g_failingKind) throw std::bad_alloc();
  if (kind == SCENE_PLAY) return new Probe<PlayScene>(kind);
  return new Probe<Scene>(kind);
}

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    g_failingKind = g_throwingEnterKind = g_throwingUpdateKind = -1;
    g_workPerUpdate = 0;
    g_fakeNow = 50000;
    SetClockOverride([] { return g_fakeNow; });
    ResetFrameTiming();
    SetSceneFactory(ProbeFactory);
    SceneManager.CurrentScene = SCENE_TITLE;
    SceneManager.FrameRate = 60;
    SystemIni.ShowFps = 0;
    FrameStats = FrameStatistics{};
  }
  void TearDown() override {
    // The delete events noted here stay in g_events until the next SetUp clears them.
    SceneManager.DestroyAllScenes();
    SetSceneFactory(nullptr);
    SetClockOverride(nullptr);
    ResetFrameTiming();
    SceneManager.CurrentScene = SCENE_TITLE;
    SystemIni.ShowFps = 0;
  }
  // Returns the events of this one frame only. RunFrame has to report 1 even for a frame in which
  // a scene could not be created or entered.
  std::vector<std::string> Frame() {
    g_events.clear();
    EXPECT_EQ(SceneManager.RunFrame(), 1);
    return g_events;
  }
  using Events = std::vector<std::string>;
};

TEST_F(SceneManagerTest, TheFirstFrameCreatesAndEntersTheSceneOnce) {
  EXPECT_EQ(Frame(), (Events{"new 0", "enter 0", "update 0"}));
  EXPECT_EQ(Frame(), (Events{"update 0"}));
  EXPECT_EQ(SceneManager.SceneOf(SCENE_TITLE)->State, 0);
}

// The old scene is deleted before the new one is even constructed, so the two do not overlap.
TEST_F(SceneManagerTest, ASwitchDeletesTheOldSceneBeforeTheNewOneRuns) {
  Frame();
  SceneManager.CurrentScene = SCENE_WORLD_MAP;
  EXPECT_EQ(Frame(), (Events{"delete 0", "new 1", "enter 1", "update 1"}));
  EXPECT_EQ(SceneManager.SceneOf(SCENE_TITLE), nullptr);
  // Returning to the same kind keeps the object.
  Scene* kept = SceneManager.SceneOf(SCENE_WORLD_MAP);
  EXPECT_EQ(Frame(), (Events{"update 1"}));
  EXPECT_EQ(SceneManager.SceneOf(SCENE_WORLD_MAP), kept);
}

TEST_F(SceneManagerTest, EveryKindRunsItsOwnScene) {
  // The slots are not in kind order (Options before Play); each kind must reach its own scene.
  for (int kind = 0; kind < SCENE_KIND_COUNT; ++kind) {
    SceneManager.CurrentScene = kind;
    std::string k = std::to_string(kind);
    Events events = Frame();
    ASSERT_FALSE(events.empty());
    // Only the last event is compared, because a switch puts the delete, new and enter events
    // before it.
    EXPECT_EQ(events.back(), "update " + k);
    EXPECT_EQ(CurrentPlayScene != nullptr, kind == SCENE_PLAY) << kind;
  }
}

// The pointer has to follow the object however it goes, by a switch or by DestroyAllScenes;
// otherwise it would point to a deleted scene.
TEST_F(SceneManagerTest, LeavingThePlaySceneClearsItsPointer) {
  SceneManager.CurrentScene = SCENE_PLAY;
  Frame();
  ASSERT_NE(CurrentPlayScene, nullptr);
  EXPECT_EQ(CurrentPlayScene, SceneManager.SceneOf(SCENE_PLAY));
  SceneManager.CurrentScene = SCENE_OPTIONS;
  EXPECT_EQ(Frame(), (Events{"delete 4", "new 5", "enter 5", "update 5"}));
  EXPECT_EQ(CurrentPlayScene, nullptr);

  SceneManager.CurrentScene = SCENE_PLAY;
  Frame();
  SceneManager.DestroyAllScenes();
  EXPECT_EQ(CurrentPlayScene, nullptr);
  for (int kind = 0; kind < SCENE_KIND_COUNT; ++kind) EXPECT_EQ(SceneManager.SceneOf(kind), nullptr);
}

TEST_F(SceneManagerTest, AKindOutsideTheTableDeletesAllAndRunsNothing) {
  Frame();
  // Kinds run from 0 to 5, so 6 is the first one past the end. In the second frame there is no
  // scene left to delete.
  SceneManager.CurrentScene = 6;
  EXPECT_EQ(Frame(), (Events{"delete 0"}));
  EXPECT_EQ(Frame(), (Events{}));
}

TEST_F(SceneManagerTest, AFailedSceneAllocationAsksForTheCloseAndTheFrameGoesOn) {
  ExpectReportLine("メモリが不足しています！");
  CloseRequestProbe probe;
  ReportLogCapture log;
  g_failingKind = SCENE_TITLE;
  EXPECT_EQ(Frame(), (Events{}));
  EXPECT_EQ(probe.TakeCloseRequests(), 1);
  // The log holds UTF-8, so a u8 literal is searched for; the cast is needed where such literals
  // consist of char8_t.
  EXPECT_TRUE(log.Contains(reinterpret_cast<const char*>(u8"メモリが不足しています！")));
  // The failure left no scene behind, so the next frame simply tries again.
  g_failingKind = -1;
  EXPECT_EQ(Frame(), (Events{"new 0", "enter 0", "update 0"}));
}

// Unlike a failed allocation, a failed Enter keeps the object: its update follows in the same
// frame, in state 0.
TEST_F(SceneManagerTest, ATextThrownOnEnteringAsksForTheCloseAndTheSceneRuns) {
  CloseRequestProbe probe;
  g_throwingEnterKind = SCENE_TITLE;
  EXPECT_EQ(Frame(), (Events{"new 0", "enter 0", "update 0"}));
  EXPECT_EQ(probe.TakeCloseRequests(), 1);
  EXPECT_EQ(SceneManager.SceneOf(SCENE_TITLE)->State, 0);
}

// The game loop catches whatever a frame throws: one report line, one close request, and the
// thread ends so the close sequence can join it.
TEST_F(SceneManagerTest, AnExceptionInAFrameEndsTheGameLoopWithACloseRequest) {
  ExpectReportLine("frame で例外が発生しました");
  CloseRequestProbe probe;
  SavedGlobals globals;
  // The loop runs no frame while AppActive is 0, and then nothing would throw.
  globals.Set(AppActive, 1);
  struct Case {
    int what;
    const char* text;
  } cases[] = {{0, "invalid vector<T> subscript"}, {1, "too long"}, {2, "unknown exception"}};
  for (Case c : cases) {
    g_throwingUpdateKind = SCENE_TITLE;
    g_throwWhat = c.what;
    Thread loop;
    ASSERT_EQ(loop.Start(GameLoop, nullptr), 1);
    // No quit message is sent, so Wait returns only because the exception ends the loop.
    loop.Wait();
    EXPECT_EQ(probe.TakeCloseRequests(), 1) << c.text;
    const std::vector<std::string> lines = ObservedReportLines();
    // Lines of the earlier cases are still in this list, which is why only the newest is compared.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(c.text), std::string::npos) << lines.back();
    // The scene is still there after its exception; deleting it gives the next case a new one.
    SceneManager.DestroyAllScenes();
  }
}

// Work time is what passes inside the update, 5 ms and later 7 ms; the rest of each 16 ms frame
// passes between calls of RunFrame. After 32 frames the clock has moved 512 ms, too little for an
// fps value. The next 40 carry it past a second: the frame starting at 1008 ms closes the window,
// with 992 / 16 + 1 = 63 frames counted.
TEST_F(SceneManagerTest, FrameStatisticsReachThePlaySceneAndTheRing) {
  SceneManager.CurrentScene = SCENE_PLAY;
  g_workPerUpdate = 5;
  for (int i = 0; i < 16; ++i) {
    Frame();
    g_fakeNow += 11;  // 16 ms per frame
  }
  EXPECT_EQ(FrameStats.workTime, 5u);
  EXPECT_EQ(FrameStats.averageWorkTime, 0u);  // ShowFps 0: the ring is not filled

  SystemIni.ShowFps = 1;
  g_workPerUpdate = 7;
  for (int i = 0; i < 16; ++i) {
    Frame();
    g_fakeNow += 9;
  }
  EXPECT_EQ(FrameStats.averageWorkTime, 7u);
  EXPECT_EQ(CurrentPlayScene->Fps, 0);  // the first second has not closed yet
  for (int i = 0; i < 40; ++i) {
    Frame();
    g_fakeNow += 9;
  }
  // The frames at 0, 16, ..., 992 ms of the first second were counted (63); the frame that
  // closed the window is not.
  EXPECT_EQ(CurrentPlayScene->Fps, 63);
  EXPECT_EQ(static_cast<DWORD>(CurrentPlayScene->Fps), FrameStats.fps);
}

// When no scene is built for a kind, dynamic_cast of the null pointer gives null, so the answer is
// false, and delete ignores it.
template <class T>
bool MakesA(int kind) {
  Scene* scene = CreateSceneOfKind(kind);
  bool right = dynamic_cast<T*>(scene) != nullptr;
  delete scene;
  return right;
}

TEST_F(SceneManagerTest, TheProgramsFactoryBuildsTheClassTheFoldersRegistered) {
  // Without a factory set, CreateSceneOfKind builds the program's registered classes.
  SetSceneFactory(nullptr);
  EXPECT_TRUE(MakesA<TitleScene>(SCENE_TITLE));
  EXPECT_TRUE(MakesA<WorldMapScene>(SCENE_WORLD_MAP));
  EXPECT_TRUE(MakesA<MapMenuScene>(SCENE_MAP_MENU));
  EXPECT_TRUE(MakesA<ChallengeSelectScene>(SCENE_CHALLENGE_SELECT));
  EXPECT_TRUE(MakesA<PlayScene>(SCENE_PLAY));
  EXPECT_TRUE(MakesA<OptionScene>(SCENE_OPTIONS));
  for (int kind : {-1, SCENE_KIND_COUNT}) EXPECT_EQ(CreateSceneOfKind(kind), nullptr) << kind;
  // The play scene is reachable while it exists and not after.
  SceneManager.CurrentScene = SCENE_PLAY;
  // Creates the scene without running a frame, so no update of the real PlayScene takes place.
  SceneManager.EnsureScene(SCENE_PLAY);
  EXPECT_EQ(CurrentPlayScene, SceneManager.SceneOf(SCENE_PLAY));
  SceneManager.DestroyAllScenes();
  EXPECT_EQ(CurrentPlayScene, nullptr);
}

TEST_F(SceneManagerTest, GameLoopRunsFramesUntilItsQuitMessage) {
  // With g_workPerUpdate at 0 the fake time would stand still while the loop runs, so this test
  // uses the real clock.
  SetClockOverride(nullptr);
  AppActive.store(0);
  ASSERT_EQ(thGame.Start(GameLoop, nullptr), 1);
  while (!PostThreadMessage(thGame.m_threadId.load(), WM_APP, 0, 0)) Sleep(1);
  // The accepted message shows that the thread has reached its message calls. The pause then
  // leaves time for a wrongly run frame to create the title scene.
  Sleep(20);
  EXPECT_EQ(SceneManager.SceneOf(SCENE_TITLE), nullptr);  // inactive: no frame runs
  AppActive.store(1);
  // The wait is bounded, so a loop that runs no frame fails the test instead of hanging it.
  for (int i = 0; i < 2000 && !SceneManager.SceneOf(SCENE_TITLE); ++i) Sleep(1);
  thGame.Exit();
  EXPECT_FALSE(thGame.Running());
  // The scene outlives the thread that created it; TearDown deletes it.
  EXPECT_NE(SceneManager.SceneOf(SCENE_TITLE), nullptr);
}

}  // namespace
