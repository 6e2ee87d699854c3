/*
 * Owns the scene objects and decides which one exists. EnsureScene clears the other slots and
 * fills the wanted one through CreateSceneOfKind, which uses the set factory or else the
 * registered makers. The scene's own Update then enters it once and dispatches on State.
 */
#include "scene/scene_manager.h"

#include <new>

#include "runtime/window_requests.h"
#include "runtime/checked_access.h"
#include "runtime/report_log.h"

SceneManagerData SceneManager;

namespace {

SceneFactory g_factory = nullptr;
// The constant initialiser takes effect before any registration constructor runs, so the order in
// which files are initialised cannot wipe an entry.
SceneMaker g_makers[SCENE_KIND_COUNT] = {};  // filled by static registrations, before main

// Kind -> slot: Title, WorldMap, MapMenu, ChallengeSelect, Options, Play.
constexpr int kSlotOfKind[SCENE_KIND_COUNT] = {0, 1, 2, 3, 5, 4};

Scene* ProgramScene(int kind) {
  if (kind < 0 || kind >= SCENE_KIND_COUNT || !g_makers[kind]) return nullptr;
  return g_makers[kind]();
}

}  // namespace

void RegisterSceneKind(int kind, SceneMaker maker) {
  if (kind >= 0 && kind < SCENE_KIND_COUNT) g_makers[kind] = maker;
}

void SetSceneFactory(SceneFactory factory) { g_factory = factory; }

Scene* CreateSceneOfKind(int kind) { return g_factory ? g_factory(kind) : ProgramScene(kind); }

void Scene::Update() {
  if (State == -1) {
    try {
      Enter();
    } catch (const char* text) {
      TraceAndClose(MainWindowHandle, "%s", text);
    }
    // Set after Enter, even one that threw, so Enter is not repeated and the handler of state 0
    // runs in this same call.
    State = 0;
  }
  if (StateHandlers.empty()) return;
  StateHandler handler = CheckedAt(StateHandlers, State);
  (this->*handler)();
}

SceneManagerData::~SceneManagerData() { DestroyAllScenes(); }

Scene** SceneManagerData::SlotOf(int kind) {
  if (kind < 0 || kind >= SCENE_KIND_COUNT) return nullptr;
  return &Slots[kSlotOfKind[kind]];
}

Scene* SceneManagerData::SceneOf(int kind) {
  Scene** slot = SlotOf(kind);
  return slot ? *slot : nullptr;
}

namespace {
// Taking the slot by reference lets it be nulled, so a repeated call does nothing.
void DeleteScene(Scene*& slot) {
  if (!slot) return;
  delete slot;
  slot = nullptr;
}
}  // namespace

// Other scenes are deleted before the new one is built, so their destructors finish before its
// constructor starts. An existing scene of this kind is kept with its State; a kind outside the
// range leaves no scene at all.
void SceneManagerData::EnsureScene(int kind) {
  static constexpr int kDeleteOrder[] = {SCENE_TITLE, SCENE_MAP_MENU, SCENE_WORLD_MAP, SCENE_CHALLENGE_SELECT,
                                         SCENE_PLAY, SCENE_OPTIONS};
  for (int k : kDeleteOrder)
    if (k != kind) DeleteScene(*SlotOf(k));
  Scene** slot = SlotOf(kind);
  if (!slot || *slot) return;
  try {
    *slot = CreateSceneOfKind(kind);
  } catch (const std::bad_alloc&) {
    *slot = nullptr;
    ReportOutOfMemory();
    return;
  }
}

void SceneManagerData::DestroyAllScenes() {
  static constexpr int kDeleteOrder[] = {SCENE_TITLE, SCENE_WORLD_MAP, SCENE_MAP_MENU, SCENE_CHALLENGE_SELECT,
                                         SCENE_OPTIONS, SCENE_PLAY};
  for (int k : kDeleteOrder) DeleteScene(*SlotOf(k));
}
