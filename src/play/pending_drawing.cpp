// Least forms of stage drawing, effects, overlays, pictures and the pause loop until those land
// (see play/play_calls.h): nothing is drawn and no effect runs.
#include "play/play_calls.h"

// Least form: the stage is not drawn; BackBuffer keeps what it held.
void DrawStageFrame(int, int, int, int) {}
void SelectSpriteSurfaces() {}
bool BuildPaddedShotSheets() { return true; }
bool LoadCharaExcBitmaps() { return true; }
bool LoadSwordImages() { return true; }
bool LoadEffectImages() { return true; }
void BuildViewMask(HeroChara&) {}
void ReleaseStagePictures() {}
void ResetScreenTint(ScreenTint& tint) { tint = ScreenTint{}; }
// Least form: the effect is recorded but never advances.
void StartCharaEffectRun(EffectRun& run, int effect, int mode, int loop) {
  run = EffectRun{};
  run.Effect = effect;
  run.Mode = mode;
  run.Loop = loop;
}
// Least form: no hit effect is shown.
void AddHitEffect(int, const double*, const double*, int) {}
// Least form: the wait ends at once.
void PauseLoop() {}
