#include "play/play_scene.h"

PlayScene* CurrentPlayScene = nullptr;
