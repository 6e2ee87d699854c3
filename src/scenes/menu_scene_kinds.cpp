// The menu scene classes the scene manager builds for their kinds.
#include "scenes/menu_scenes.h"

namespace {
// Namespace-scope objects, constructed without a call from other code. Each pairs a scene kind
// with a lambda that builds a new scene when it is called, so no scene is created here.
const SceneKindRegistration kTitle(SCENE_TITLE, []() -> Scene* { return new TitleScene; });
const SceneKindRegistration kWorldMap(SCENE_WORLD_MAP, []() -> Scene* { return new WorldMapScene; });
const SceneKindRegistration kMapMenu(SCENE_MAP_MENU, []() -> Scene* { return new MapMenuScene; });
const SceneKindRegistration kChallengeSelect(SCENE_CHALLENGE_SELECT,
                                             []() -> Scene* { return new ChallengeSelectScene; });
const SceneKindRegistration kOptions(SCENE_OPTIONS, []() -> Scene* { return new OptionScene; });
}  // namespace
