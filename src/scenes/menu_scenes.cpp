// Least forms of the menu side (see menu_scenes.h): a stage file is only loaded, and the
// name-entry dialog is not shown, so the name keeps its value, as a dialog does without a display.
#include "scenes/menu_scenes.h"

#include <string>

#include "records/stage_data.h"
#include "records/stage_loading.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"

namespace {
const SceneKindRegistration kTitle(SCENE_TITLE, []() -> Scene* { return new TitleScene; });
const SceneKindRegistration kWorldMap(SCENE_WORLD_MAP, []() -> Scene* { return new WorldMapScene; });
const SceneKindRegistration kMapMenu(SCENE_MAP_MENU, []() -> Scene* { return new MapMenuScene; });
const SceneKindRegistration kChallengeSelect(SCENE_CHALLENGE_SELECT,
                                             []() -> Scene* { return new ChallengeSelectScene; });
const SceneKindRegistration kOptions(SCENE_OPTIONS, []() -> Scene* { return new OptionScene; });
}  // namespace

// Until the menus start a game from a stage file, test play and the stage-file dialog only load
// the stage (the play scene stand-in then runs on it). A replay is not read yet.
int StartFromStageFile(const char* path, int mode) {
  std::string extension;
  GetExtensionString(extension, path ? path : "");
  if (extension.compare(0, 4, "rpl4") == 0) {
    TraceF("リプレイの再生は未対応 (%s)", path);
    return 0;
  }
  return LoadStageFile(path, mode == 1 ? 1 : 0, &StageOriginal);
}

bool RunNameEntryDialog() { return true; }
