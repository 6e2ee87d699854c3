// Least forms of the run end, results, replays, rankings and the play-scene menus until those
// land (see play/play_calls.h). The pause menu resumes at once, a result or a game over leaves
// for the title.
#include "play/play_calls.h"
#include "records/user_data.h"

void EndRun() {}
int FinishStage() { return SCENE_TITLE; }
void RestoreRetryPoint(SaveData&, int) {}
void SaveRetryPoint(SaveData&) {}
void RestoreCarriedStatus(SaveData&, int, CharacterDefinition&, StageData&) {}
void RestoreCarriedCounters(HeroChara&) {}
void LoadRankingFileForRun() {}
void ResetPlayMenuCursor() {}

// Least form: the pause menu resumes where play stood.
void PlayScene::PlayPauseMenu() {
  DrawStageFrame(0, 1, 0, 0);
  State = SavedState;
  Step = SavedPhase;
}
// Least form: the result goes straight to the scene FinishStage names.
void PlayScene::PlayResult() {
  DrawStageFrame(0, 1, 0, 0);
  SceneManager.NextScene = FinishStage();
  State = PLAY_FADE_OUT;
}
// Least form: the continue menu retries.
void PlayScene::PlayContinueMenu() {
  DrawStageFrame(0, 1, 0, 0);
  SetStage(1, 0);
  State = PLAY_START_BANNER;
}
// Least form: game over returns to the title.
void PlayScene::PlayGameOver() {
  DrawStageFrame(0, 1, 0, 0);
  SceneManager.NextScene = SCENE_TITLE;
  State = PLAY_FADE_OUT;
}
// Least form: the scene changes without a fade; the frame rate goes back to 60.
void PlayScene::PlayFadeOut() {
  SceneManager.FrameRate = 60;
  SceneManager.PreviousScene = SCENE_PLAY;
  SceneManager.CurrentScene = SceneManager.NextScene;
  State = -1;
}

// Least form: the carried flags stay as they are.
void ClearCarriedFlagsAfterMiss(SaveData&) {}
