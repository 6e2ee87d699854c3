/*
 * When a run ends, EndRun adds the run's values to the totals, grants extra lives and looks up
 * ranking positions, leaving the results in the play scene. FinishStage then stores what the
 * heroes carry over, records the result for the title item in use and returns the next scene.
 * EndRun has to come first, because FinishStage records the total score that it has just updated.
 * Stage series run through both: the ranking waits for the last stage, and FinishStage loads the
 * next stage if there is one.
 */
#include "play/run_end.h"

#include <algorithm>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "scene/scene_manager.h"
#include "actors/hero.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "play/play_calls.h"
#include "play/play_scene.h"
#include "play/replays.h"
#include "play/run_progress.h"
#include "records/project_paths.h"
#include "records/stage_data.h"
#include "records/stage_loading.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "runtime/checked_access.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"
#include "scenes/menu_cursor.h"
#include "play/overlays.h"
#include "play/pause_loop.h"
#include "scenes/rankings.h"
#include "scenes/world_map_scene.h"

namespace {

// CurrentPlayScene must not be null here; EndRun and FinishStage check it before they use this.
PlayScene& ThePlayScene() { return *CurrentPlayScene; }

// The extra-life notice: a pop-up over the hero while the pause loop waits 30 frames.
void ShowExtraLifeNotice(PlayScene& scene) {
  HeroChara* hero = scene.Heroes.empty() ? nullptr : &scene.Heroes[0];
  const int owner = hero ? hero->Serial : -1;
  OverlayEntry& notice = AddOverlay(scene, scene.OverlayList.end());
  SetUpOverlay(notice, 3, "", ExtraLifeSettings(owner));
  // The entry is found again by its serial after the pause, since it may be gone from the list by
  // then and the reference would no longer be valid.
  const int serial = notice.Serial;
  SetPauseRequest(scene.Pause, PAUSE_EXTRA_LIFE, 0, 30, 0);
  PauseLoop();
  // The drawing may have dropped the notice already; whatever is left of it goes now.
  auto it = FindOverlay(scene, serial);
  if (it != scene.OverlayList.end()) RemoveOverlay(scene, it);
}

}  // namespace

void AddRunTotals() {
  PlayScene& scene = ThePlayScene();
  SaveData& p = GameProgress;
  const int32_t old = p.totalScore;
  // The sum is made in 64 bits and cut to kMaxScore before it goes back into 32.
  p.totalScore = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(p.totalScore) + p.score, kMaxScore));
  if (CurrentStage.timeLimitOn) p.categoryTotals[0] += scene.TimeLeft;
  p.categoryTotals[1] += scene.PlayTime;
  if (!scene.Heroes.empty()) {
    p.categoryTotals[2] += scene.Heroes[0].Hp;
    p.categoryTotals[3] += scene.Heroes[0].Sp;
  }
  const int32_t step = SystemData.extraLifeScore;
  // This also keeps a step of 0 away from the divisions below.
  if (p.lives == kUnlimitedLives || !SystemData.extraLifeSwitch || step == 0) return;
  // Counts the multiples of the step passed by this run. With a step of 5000, going from 9500 to
  // 10500 gives 2 - 1 = 1 life. The capped total is used, so a score already at the maximum earns
  // nothing more.
  const int lives = p.totalScore / step - old / step;
  for (int i = 0; i < lives; ++i) {
    // At kMaxLives the count stays, but the sound and the notice still come.
    p.lives = std::min(p.lives + 1, kMaxLives);
    RequestSound(15);
    ShowExtraLifeNotice(scene);
    // The pause loop may have ended because the game is quitting. The window is then asked to
    // close and the remaining lives are skipped.
    if (scene.QuitFlag.load()) {
      PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
      return;
    }
    while (!AppActive.load()) Sleep(1);
  }
}

void EndRun() {
  if (!CurrentPlayScene) return;
  PlayScene& scene = ThePlayScene();
  RequestSound(14);
  AddRunTotals();
  scene.RankingRegistered = 0;
  scene.NewRecordFlag = 0;
  // A position of -1 means no place in the ranking. It is set before the early returns so that no
  // position from before is left standing.
  scene.RankingPositions.assign(kRankingCategoryCount, -1);
  scene.CategoryValues.resize(kRankingCategoryCount, 0);
  // Outside test play, positions are looked up only with rankings on and no further stage in the
  // series. Test play goes on to fill in the category values in either case.
  if (!TestPlay && (!SceneManager.RankingsOn || !IsLastStage(scene.NextSeriesStage))) return;
  scene.CategoryValues = {GameProgress.totalScore, GameProgress.categoryTotals[0], GameProgress.categoryTotals[1],
                          GameProgress.categoryTotals[2], GameProgress.categoryTotals[3]};
  if (LaunchedByEditor) return;
  const RankingSettings& settings = CheckedAt(SystemData.rankingSettings, SceneManager.GameKind);
  for (int i = 0; i < kRankingCategoryCount; ++i) {
    // A category counts only when both the game kind and the stage switch it on. A list too short
    // to hold it counts as off.
    const bool kindOn = i < static_cast<int>(settings.categories.size()) && settings.categories[i];
    const bool stageOn = i < static_cast<int>(CurrentStage.rankingSwitches.size()) && CurrentStage.rankingSwitches[i];
    if (!kindOn || !stageOn || RankingFile.tables.empty()) continue;
    scene.RankingPositions[i] = FindRankPosition(CheckedAt(RankingFile.tables, i), scene.CategoryValues[i]);
    if (scene.RankingPositions[i] != -1) scene.NewRecordFlag = 1;
  }
}

// For a series stored as "cave.", n = 2 asks for "cave-2." plus the stage extension. The output is
// emptied first, so it stays empty whenever 0 is returned.
int MakeNextStageName(std::string& out, int n) {
  out.clear();
  if (!GameProgress.seriesFlag || !CurrentPlayScene || CurrentPlayScene->NextSeriesStage == 0) return 0;
  std::string base = GameProgress.currentStageName;
  if (!base.empty()) base.pop_back();  // the dot
  std::string name;
  FormatString(name, "%s-%d.%s", base.c_str(), n, FileExtensions[1].c_str());
  std::string found;
  if (!FindNumberedFileString(found, name, FileExtensions[1].c_str())) return 0;
  out = found;
  return 1;
}

// Also 1 outside a series, because no next name can be made there.
int IsLastStage(int n) {
  std::string name;
  return MakeNextStageName(name, n) ? 0 : 1;
}

namespace {
// The next stage of the series, loaded; both replays start afresh for it.
bool GoOnWithSeries() {
  const int n = ThePlayScene().NextSeriesStage;
  std::string name;
  if (!GameProgress.seriesFlag || n == 0 || !MakeNextStageName(name, n)) return false;
  // A stage that fails to load is treated like the end of the series. The stage number and the
  // replays change only after a successful load.
  if (!LoadStageFile(name.c_str(), 1, &StageOriginal)) return false;
  GameProgress.stageNumber = n;
  ClearReplayRecord(CurrentReplay);
  ClearReplayRecord(PreviousReplay);
  return true;
}

void StoreHeroStatuses() {
  PlayScene& scene = ThePlayScene();
  for (size_t i = 0; i < scene.Heroes.size(); ++i) {
    const HeroChara& hero = scene.Heroes[i];
    // The effect comes from the hero's running state, not from its definition. Time, lives and
    // music belong to the whole run, so each hero's entry receives the same values.
    CarriedRunValues values;
    values.hp = hero.Hp;
    values.sp = hero.Sp;
    values.effectNumber = hero.CharaEffect.Effect;
    values.effectCounter = hero.CharaEffect.Mode;
    values.effectFlag = hero.CharaEffect.Loop;
    values.timeLeft = scene.TimeLeft;
    values.lives = GameProgress.lives;
    values.music = GameProgress.music;
    StoreCarriedStatus(GameProgress, static_cast<int>(i), hero.Def, values);
  }
}
}  // namespace

int FinishStage() {
  if (!CurrentPlayScene) return SCENE_TITLE;
  // This has to come before GoOnWithSeries, which loads the next stage.
  if (CurrentStage.storeCarried) StoreHeroStatuses();
  SaveData& p = GameProgress;
  const int old = p.stageNumber;
  switch (SceneManager.TitleItem) {
    case 0:
    case 1: {
      if (GoOnWithSeries()) return SCENE_PLAY;
      CheckedAt(p.switches, p.clearNumber) = 1;
      RecordStageBest(p, p.currentStageName, p.totalScore);
      const WorldMapEntry* entry = MapEntryByNumber(p.mapEntry);
      const int action = entry ? entry->afterClearing : 0;
      if (action == 2) {
        ResetMenuCursor();
        TopCursor().row = SceneManager.TitleItem;
        return SCENE_TITLE;
      }
      // This zeroes all switches, including the one set above for the stage just cleared.
      if (action == 1) ResetStageCounters(p, WorldMap);
      p.stageNumber = old;
      return SCENE_WORLD_MAP;
    }
    case 2: {
      if (GoOnWithSeries()) return SCENE_PLAY;
      // Clear numbers start at 1 and the results list at 0.
      ChallengeResult& result = CheckedAt(p.challengeResults, p.clearNumber - 1);
      result.cleared = 1;
      if (p.totalScore > result.best) {
        // Only the gain is added, so bestTotal remains in step with the single bests: 300 improved
        // to 500 adds 200.
        p.bestTotal += p.totalScore - result.best;
        result.best = p.totalScore;
      }
      // Clearing stage 4 of 10 unlocks up to 5. The outer max keeps a replayed early stage from
      // lowering the number, and the inner min stops at the last stage.
      p.unlockedChallenges = std::max(p.unlockedChallenges, std::min(p.clearNumber + 1, SystemData.ChallengeStages()));
      if (!p.SaveChallengeFile())
        ShowErrorBoxF("%s の保存に失敗しました", PathTable[kPathChallengeProgress].c_str());
      p.stageNumber = old;
      return SCENE_CHALLENGE_SELECT;
    }
    case 3:
      if (p.seriesFlag && !TestPlay) {
        if (GoOnWithSeries()) return SCENE_PLAY;
        p.stageNumber = old;
        return SCENE_TITLE;
      }
      p.nextStartFlag = 0;
      return SCENE_PLAY;
    case 4:
      // The full restore brings back score, variables and lives before playing again.
      RestoreRetryPoint(p, 1);
      return SCENE_PLAY;
    default:
      return SCENE_CHALLENGE_SELECT;
  }
}

void RestoreCarriedCounters(HeroChara& hero) { RestoreCarriedCounters(GameProgress, 0, hero.Hp, hero.Sp); }

void LoadRankingFileForRun() {
  LoadRankingFile(RankingFile, SceneManager.GameKind, GameProgress.currentStageName);
}

void ResetPlayMenuCursor() { ResetMenuCursor(); }
