// The menu side as the shell sees it: the five menu scene classes, the game start from a stage
// file (test play, the stage-file dialog) and the name-entry dialog of the main window.
#pragma once
#include "scenes/challenge_select_scene.h"
#include "scenes/map_menu_scene.h"
#include "scenes/name_entry_dialog.h"
#include "scenes/option_scene.h"
#include "scenes/title_scene.h"
#include "scenes/world_map_scene.h"
