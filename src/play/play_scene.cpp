#include "play/play_scene.h"

PlayScene* CurrentPlayScene = nullptr;

namespace {
const SceneKindRegistration kPlay(SCENE_PLAY, []() -> Scene* { return new PlayScene; });
}  // namespace

PlayScene::PlayScene() {
  AddStateHandler(&PlayScene::FadeIn);
  CurrentPlayScene = this;
}

PlayScene::~PlayScene() {
  if (CurrentPlayScene == this) CurrentPlayScene = nullptr;
}
