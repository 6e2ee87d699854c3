// The scene base every screen derives from and the scene manager: the six scene objects, the
// scene bookkeeping the scenes share, and the frame that runs the current scene on the game thread.
// The play and menu folders register their scene classes here (SceneKindRegistration).
#pragma once
#include <vector>

#include "platform/win_types.h"

enum SceneKind : int {
  SCENE_TITLE = 0,
  SCENE_WORLD_MAP = 1,
  SCENE_MAP_MENU = 2,
  SCENE_CHALLENGE_SELECT = 3,
  SCENE_PLAY = 4,
  SCENE_OPTIONS = 5,
};
constexpr int SCENE_KIND_COUNT = 6;

// Base of the scene classes. Update runs Enter once (State -1), then the handler of State;
// entry 0 of the handler table is the fade-in, the last one the fade-out-and-leave.
class Scene {
 public:
  using StateHandler = void (Scene::*)();

  Scene() = default;
  virtual ~Scene() = default;
  virtual void Update();
  virtual void Enter() {}
  virtual void FadeIn() {}
  virtual void Leave() {}
  // Every frame the scene manager tells the play scene the measured frames per second.
  virtual void FrameRateMeasured(int) {}

  int State = -1;  // -1: not entered yet
  int Step = 0;    // sub-state of the current state, 0 on the state's first frame
  std::vector<StateHandler> StateHandlers;

 protected:
  template <class Derived>
  void AddStateHandler(void (Derived::*handler)()) {
    StateHandlers.push_back(static_cast<StateHandler>(handler));
  }
};

// The one scene manager (global `SceneManager`); all members zero at construction.
struct SceneManagerData {
  // Slots in this order: Title, WorldMap, MapMenu, ChallengeSelect, Options, Play. The slot order
  // is not the kind order (Options is kind 5, Play kind 4): use SlotOf.
  Scene* Slots[SCENE_KIND_COUNT] = {};
  int CurrentScene = 0;
  int NextScene = 0;
  int PreviousScene = 0;
  int TitleItem = 0;
  int GameKind = 0;
  int ChallengeRow = 0;     // cursor row of the challenge-select list
  int ChallengeTopRow = 0;  // first shown row of that list
  int RankingsOn = 0;
  int FrameRate = 0;
  int FadeLength = 0;
  int CurrentBgm = 0;

  ~SceneManagerData();

  // The slot of a scene kind; null for kinds outside 0..5.
  Scene** SlotOf(int kind);
  Scene* SceneOf(int kind);
  // Creates the scene of `kind` when missing and deletes every other scene object.
  void EnsureScene(int kind);
  // Deletes every scene object and empties the slots.
  void DestroyAllScenes();
  // One frame; 0 when lost surfaces could not be restored.
  int RunFrame();
};

extern SceneManagerData SceneManager;

// Builds the scene object of a kind (0..5) with the class registered for it; null for a kind
// that nothing registered. Tests put their own factory in place; null restores the program's.
using SceneFactory = Scene* (*)(int kind);
void SetSceneFactory(SceneFactory factory);
Scene* CreateSceneOfKind(int kind);

// The program's class of a kind, registered at program start by the folder that defines it:
//   const SceneKindRegistration kTitle(SCENE_TITLE, [] () -> Scene* { return new TitleScene; });
using SceneMaker = Scene* (*)();
void RegisterSceneKind(int kind, SceneMaker maker);
struct SceneKindRegistration {
  SceneKindRegistration(int kind, SceneMaker maker) { RegisterSceneKind(kind, maker); }
};
