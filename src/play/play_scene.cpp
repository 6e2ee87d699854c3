/*
 * Runs a stage from fade-in to the end of a run, one state handler per frame. PlayMain takes live
 * or replayed input, steps the clocks, then calls RunSubStep as often as the stage's subSteps says
 * and draws once at the end. Each sub-step settles who is present and active, then moves block
 * characters, the hero, the other characters and the shots in that order, and finally resolves
 * hits and pick-ups. A pass that returns false has changed the state or ended the frame, so
 * nothing after it runs. The object lists own their objects, while the group lists and serial
 * indexes hold plain pointers into them, so removals during play go through the erase routines.
 */
#include "play/play_scene.h"

#include <algorithm>

#include "actors/object_links.h"

#include "runtime/window_requests.h"
#include "runtime/program_state.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/draw_helpers.h"
#include "gfx/effect_colour.h"
#include "gfx/surface_table.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "play/map_collision.h"
#include "play/play_calls.h"
#include "play/replays.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/checked_access.h"
#include "runtime/frame_timing.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"
#include "platform/input_devices.h"
#include "runtime/text_helpers.h"

PlayScene* CurrentPlayScene = nullptr;

namespace {

// An object at namespace scope, so the factory is registered during static initialisation, before
// any code asks for SCENE_PLAY.
const SceneKindRegistration kPlay(SCENE_PLAY, []() -> Scene* { return new PlayScene; });

// Collision classes and shot groups index these lists directly, so their valid values are 0 to 7.
constexpr int kGroupLists = 8;
constexpr int kBannerFrames = 80;  // the frame on which a banner counter reaches this moves on
constexpr int kBannerSheet = 51;

// False when there is no hero at all, so callers that go on still have to handle a null
// PlayerHero.
bool HeroDying(PlayScene& scene) { return !scene.Heroes.empty() && scene.Heroes[0].Dying; }

}  // namespace

PlayScene::PlayScene()
    : CharaGroups(kGroupLists), ShotGroups(kGroupLists), RankingPositions(5, 0), CategoryValues(5, 0) {
  // The handlers are added in the order of the PlayState values, 0 to 7. A new state needs its
  // enum value and its handler at the same position.
  AddStateHandler(&PlayScene::PlayFadeIn);
  AddStateHandler(&PlayScene::PlayStartBanner);
  AddStateHandler(&PlayScene::PlayMain);
  AddStateHandler(&PlayScene::PlayPauseMenu);
  AddStateHandler(&PlayScene::PlayResult);
  AddStateHandler(&PlayScene::PlayContinueMenu);
  AddStateHandler(&PlayScene::PlayGameOver);
  AddStateHandler(&PlayScene::PlayFadeOut);
  GameProgress.music = 0;
  CurrentPlayScene = this;
}

PlayScene::~PlayScene() {
  ClearObjects();
  // Cleared only if it still names this scene: a play scene built before this one is deleted has
  // already put itself there.
  if (CurrentPlayScene == this) CurrentPlayScene = nullptr;
}

// ---- cameras ----

void ScrollAxis::ClampScroll() {
  if (Position < ScrollMinimum) {
    // The position had to be pulled back to the lower limit.
    Position = ScrollMinimum;
    Pinned = 1;
  } else if (Position + ViewSize >= ScrollMaximum) {
    Position = ScrollMaximum - ViewSize;
    // The lower limit wins when the range is narrower than the view. With limits 320 and 800 and a
    // view of 640, the upper limit gives 160, which is then raised to 320.
    if (Position < ScrollMinimum) Position = ScrollMinimum;
    Pinned = 1;
  } else {
    Pinned = 0;
  }
}

void ScrollAxis::StepAutoScroll() {
  // Runs in every sub-step for both cameras. With auto-scroll off the speed is 0 and the call
  // still clamps the position.
  Position += AutoScrollSpeed;
  ClampScroll();
}

void ScrollAxis::SetAutoScroll(int on, int speedTenths) {
  if (on) {
    // The speed comes in tenths of a pixel per frame and is spread over the sub-steps: 15 with 4
    // sub-steps gives 1.5 / 4 = 0.375 pixels each. It is worked out once here, so a changed
    // sub-step count needs another call.
    AutoScrollSpeed = speedTenths * 0.1 / CurrentStage.subStepsD;
    AutoScroll = 1;
  } else {
    AutoScrollSpeed = 0;
    AutoScroll = 0;
  }
}

void ScrollAxis::SetScrollLimits(int firstTile, int tileCount, int limitStart, int limitEnd) {
  // Both tile numbers count from StageStart, not from each other. With StageStart 320, firstTile 5
  // gives 320 + 160 = 480, and tileCount 24 gives 320 + 25 * 32 = 1120. An end before the start is
  // raised to the start. The position itself is not moved until the next ClampScroll.
  ScrollMinimum = limitStart ? StageStart + firstTile * 32 : StageStart;
  ScrollMaximum = limitEnd ? std::max(ScrollMinimum, StageStart + (tileCount + 1) * 32) : StageEnd;
}

// ---- entering and the first two states ----

void PlayScene::Enter() {
  RankingPositions.resize(5, 0);
  CategoryValues.resize(5, 0);
  SelectSpriteSurfaces();
  for (int i = 0; i < 8; ++i) {
    // Entries 55 to 62 belong to the stage's first eight background layers. Each name is emptied
    // first so that a colour-fill layer, or a stage with fewer layers, does not keep the previous
    // stage's picture. This has to come before the loads below, which include these entries.
    DDSURFACEFILE& entry = SurfaceFileTable[55 + i];
    entry.szFileName[0] = 0;
    BackgroundTooLarge[i] = 0;
    if (static_cast<std::size_t>(i) < CurrentStage.backgrounds.size()) {
      const BackgroundLayer& layer = CurrentStage.backgrounds[static_cast<std::size_t>(i)];
      if (!layer.colourFill) {
        std::snprintf(entry.szFileName, sizeof entry.szFileName, "%s", layer.pictureFile.c_str());
        DDCheckBitmapSize(&BackgroundTooLarge[i], entry.szFileName, 640, 480);
      }
    }
  }
  // Coming from another scene starts a new run with all stage surfaces loaded. Coming from the
  // play scene itself continues the run, so only the backgrounds are reloaded, and score and lives
  // stay as they are.
  if (SceneManager.PreviousScene != SCENE_PLAY) {
    static constexpr int kStageSurfaces[] = {
        2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
        24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
        46, 47, 49, 50, 51, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
    if (!DDLoadSurfaceTable(SurfaceTable, kStageSurfaces, static_cast<int>(std::size(kStageSurfaces)))) {
      RequestClose();
      return;
    }
    BuildPaddedShotSheets();
    LoadCharaExcBitmaps();
    LoadSwordImages();
    LoadEffectImages();
    // ResetRunState refills the lives, so it must precede TakeLife, which pays for the first
    // attempt: 3 starting lives leave 2 in reserve. SetStage comes last, when the surfaces and run
    // values are in place.
    ResetRunState();
    TakeLife(GameProgress);
    SetStage(0, 1);
  } else {
    static constexpr int kBackgrounds[] = {55, 56, 57, 58, 59, 60, 61, 62};
    if (!DDLoadSurfaceTable(SurfaceTable, kBackgrounds, 8)) {
      RequestClose();
      return;
    }
    SetStage(1, 1);
  }
  ResetPlayMenuCursor();
  Step = 0;
}

void PlayScene::PlayFadeIn() {
  DrawStageFrame(0, 1, 0, 1);
  // The step is 90 divided by the fade length, so a length of 30 gives 3.0 per frame. A length of
  // 0 or less uses the whole 90 at once and avoids dividing by zero.
  const double step = SceneManager.FadeLength > 0 ? 90.0 / SceneManager.FadeLength : 90.0;
  if (DDFadeIn(WorkPalette, 0, 255, 0, 0, 0, step, BasePalette, false)) State = PLAY_START_BANNER;
}

void PlayScene::PlayStartBanner() {
  DrawStageFrame(0, 1, 0, 1);
  // A test play started by the editor skips the banners and begins on its first frame here.
  if (!(LaunchedByEditor && TestPlay)) {
    DDSURFACEDATA* sheet = &SurfaceTable[kBannerSheet];
    // Title item 4 is replay playback (PlayMain reads its input from CurrentReplay), which has one
    // banner of its own instead of the stage banners.
    if (SceneManager.TitleItem == 4) {
      if (++BannerCounter < kBannerFrames) {
        DDBltFast(&BackBuffer, 256, 224, 128, 32, sheet, 0, 32, 1);
        return;
      }
    } else {
      // The outer test stops the counter at 80 while the second banner is showing. With both
      // banners on, frames 1 to 79 show the first, frames 80 to 158 the second, and frame 159
      // enters PLAY_MAIN.
      if (CurrentStage.showStageBanner && BannerCounter < kBannerFrames) {
        if (++BannerCounter < kBannerFrames) {
          DDBltFast(&BackBuffer, 256, 224, 128, 32, sheet, 0, 0, 1);
          DDDrawNumber(&BackBuffer, 384, 224, 32, 32, sheet, 0, 128, 1, GameProgress.stageNumber, 1, 0);
          return;
        }
      }
      if (CurrentStage.showSecondBanner) {
        if (++SecondBannerCounter < kBannerFrames) {
          DDBltFast(&BackBuffer, 280, 224, 80, 32, sheet, 160, 0, 1);
          return;
        }
      }
    }
  }
  if (!Heroes.empty()) Heroes[0].Sequencer.StartAnimation(Heroes[0].Floating ? 2 : 0, 1);
  // The result display counts with the same member, so it has to start from 0 again.
  BannerCounter = 0;
  State = PLAY_MAIN;
}

// ---- run rules ----

void PlayScene::ResetRunState() {
  GameProgress.lives = GameProgress.startingLives;
  GameProgress.score = 0;
  GameProgress.totalScore = 0;
  std::fill(std::begin(GameProgress.categoryTotals), std::end(GameProgress.categoryTotals), 0);
  GameProgress.nextStartFlag = 0;
  HorizontalCamera.Position = VerticalCamera.Position = 0;
  Step = 0;
  BannerCounter = SecondBannerCounter = 0;
  SwallowButtons = 0;
  TimeLeft = 0;
  RankingRegistered = 0;
  OverlayList.clear();
  // During playback CurrentReplay is the source of the input, so it must survive the reset.
  if (SceneManager.TitleItem != 4) {
    ClearReplayRecord(CurrentReplay);
    ClearReplayRecord(PreviousReplay);
  }
  if (TestPlay) GameProgress.stageNumber = 1;
  if (SceneManager.RankingsOn) LoadRankingFileForRun();
}

int PlayScene::TakeLife(SaveData& progress) {
  if (TestPlay) return 1;
  // 999999 stands for unlimited lives and is never counted down.
  if (progress.lives == 999999) return 1;
  // The last life can still be spent: 1 becomes 0 and the call succeeds, and the next call returns
  // 0.
  if (progress.lives >= 1) {
    --progress.lives;
    return 1;
  }
  return 0;
}

int PlayScene::CheckPauseKey() {
  // The high bit of GetAsyncKeyState tells that the key is down now, so this answers 1 on every
  // call while the key is held.
  if (!(GetAsyncKeyState(VK_SPACE) & 0x8000)) return 0;
  RequestSound(4);
  // Saved before the caller changes State and Step, so the values are those of the interrupted
  // state.
  SavedState = State;
  SavedPhase = Step;
  return 1;
}

int PlayScene::StepTimeLimit(int delta) {
  if (TimeLimitOff) return 0;
  // The time changes only on calls where TickEveryN fires; other calls return 0 even if TimeLeft
  // is already 0.
  if (!TickEveryN(1, 60)) return 0;
  TimeLeft += delta;
  if (TimeLeft > 999) TimeLeft = 999;
  // Once the time is at 0, each further tick with a negative delta reports 1 again, so the caller
  // must check whether the hero is already dying.
  if (TimeLeft <= 0) {
    TimeLeft = 0;
    return 1;
  }
  return 0;
}

void PlayScene::StepPlayTime() {
  if (PlayTime >= 599999) return;
  ++PlayFrames;
  // Computed from the total frame count, so rounding never adds up: 1, 2 and 3 frames give 1, 3
  // and 5 hundredths, and 60 frames give exactly 100. The product is formed in 64 bits so it
  // cannot overflow. The cap of 599999 is 99 minutes 59.99 seconds.
  PlayTime = std::min(static_cast<int>(static_cast<long long>(PlayFrames) * 100 / 60), 599999);
}

void PlayScene::UpdateAppearance() {
  for (HeroChara& hero : Heroes) {
    hero.Present = 1;
    hero.OnScreen = 1;
  }
  // The activation bytes are rebuilt from nothing in each sub-step. All present characters go
  // through UpdateActivity before any CheckActivation, so the outcome does not depend on a
  // character's place in the list. Merging the two loops would let early characters see only part
  // of the bytes.
  std::fill(ActivationBytes.begin(), ActivationBytes.end(), 0);
  for (EnemyChara& c : CharaList) {
    c.Present = CharaConditionHolds(c) ? 1 : 0;
    if (c.Present) {
      c.OnScreen = c.IsOnScreen() ? 1 : 0;
      c.UpdateActivity(ActivationBytes);
    } else {
      c.OnScreen = 0;
    }
  }
  // An absent character is never active, and its CheckActivation is not called.
  for (EnemyChara& c : CharaList) c.Active = c.Present && c.CheckActivation(ActivationBytes) ? 1 : 0;
  for (ItemObject& item : ItemList) {
    item.Present = ItemConditionHolds(item) ? 1 : 0;
    item.OnScreen = item.Present && item.IsOnScreen() ? 1 : 0;
  }
  for (ShotObject& shot : ShotList) {
    shot.Present = 1;
    shot.OnScreen = shot.IsOnScreen() ? 1 : 0;
  }
}

// ---- the playing frame ----

void PlayScene::KillHero(const char* trace, bool restoreFirst) {
  HeroChara* hero = PlayerHero();
  if (!hero) return;
  // The contacts are traced before the position goes back, so the log shows what pressed the hero.
  // The restored position is the one SavePosition took at the start of the sub-step.
  if (restoreFirst) {
    TraceF("Player[P1].LRUD = %d,%d,%d,%d", hero->ContactLeft, hero->ContactRight, hero->ContactTop,
           hero->ContactBottom);
    hero->RestorePosition();
  }
  if (trace) TraceF("%s", trace);
  RequestSound(8);
  // With any other result the state stays PLAY_MAIN: later frames go on, and the HeroDying tests
  // hold back the character passes while the hero dies.
  if (hero->StartDying() == 1) {
    EndRun();
    State = PLAY_RESULT;
  }
}

void PlayScene::PlayMain() {
  if (QuitFlag.load()) {
    RequestClose();
    return;
  }
  // Pausing and replay hot keys return before the frame is counted, so such frames add nothing to
  // the play time or the recording.
  if (CheckPauseKey()) {
    Step = 0;
    State = PLAY_PAUSE_MENU;
    return;
  }
  if (ReplayHotKeys()) return;
  ++FrameCounter;

  PlayerInput& input = CheckedAt(PlayerInputs, 0);
  if (SceneManager.TitleItem == 4) {
    input.ClearDirections();
    input.ClearButtons();
    // A nonzero result puts the run back to its retry point and shows the start banner again; this
    // frame plays nothing.
    if (PlayReplayFrame(CurrentReplay, input)) {
      RestoreRetryPoint(GameProgress, 1);
      SetStage(1, 1);
      State = PLAY_START_BANNER;
      return;
    }
    // The direction number is derived from the directions just read from the replay, and must be
    // set before the histories are recorded.
    input.DirectionNumber = DirectionNumber(input.Directions);
    input.RecordInputHistory();
    input.RecordKeyHistories();
  } else {
    // While SwallowButtons is set, held buttons are ignored until a frame with no button down
    // clears it. This runs before the histories and the recording, so a replay holds the input
    // play acted on, not the raw keys.
    if (input.Buttons == 0) SwallowButtons = 0;
    else if (SwallowButtons) input.Buttons = 0;
    input.RecordInputHistory();
    input.RecordKeyHistories();
    if (SystemData.recordReplays) RecordReplayFrame(CurrentReplay, input);
  }

  StepPlayTime();
  // The time limit is called first so that the clock keeps running while the hero dies; only the
  // second death is held back.
  if (StepTimeLimit(-1) && !HeroDying(*this)) {
    KillHero(nullptr, false);
    return;
  }

  // Cleared once per frame rather than per sub-step, so a flag set in one sub-step stays visible
  // in the later ones.
  for (HeroChara& hero : Heroes) std::fill(std::begin(hero.FrameMoveFlags), std::end(hero.FrameMoveFlags), 0);
  for (EnemyChara& c : CharaList) std::fill(std::begin(c.FrameMoveFlags), std::end(c.FrameMoveFlags), 0);

  const int n = CurrentStage.subSteps;
  for (int s = 1; s <= n; ++s)
    if (!RunSubStep(s)) return;
  DrawStageFrame(1, 0, 1, 1);
}

bool PlayScene::RunSubStep(int s) {
  CurrentSubStep = s;
  ++SubStepCounter;
  // Flows may start in every sub-step: a flow's tried and started flags last one sub-step, so a
  // command of use time 0 on held keys acts in each sub-step and moves at the data's speed at
  // every hit-check level.
  for (HeroChara& hero : Heroes) ResetFlowTriggerFlags(hero);
  for (EnemyChara& c : CharaList)
    if (!c.Dying) ResetFlowTriggerFlags(c);
  UpdateAppearance();

  if (!HeroDying(*this)) {
    for (auto it = CharaList.begin(); it != CharaList.end();) {
      // Lifetimes count sub-steps, not frames. The test follows the decrement, so a lifetime of 3
      // lasts three sub-steps and goes in the fourth, and 0 goes in the first. They stand still
      // while the hero is dying.
      if (!it->Dying && it->Lifetime != kUnlimitedLifetime && --it->Lifetime < 0) it = EraseLiveObject(it);
      else ++it;
    }
    for (auto it = ItemList.begin(); it != ItemList.end();) {
      if (it->Lifetime != kUnlimitedLifetime && --it->Lifetime < 0) it = EraseItem(it);
      else ++it;
    }
  }

  // Contacts are cleared and positions saved for everyone before anything moves, because the
  // passes below collect contacts afresh and a crushed hero is put back to the saved position.
  for (EnemyChara& c : CharaList) {
    c.StepInvincibility();
    c.ClearBlockContacts();
    c.SavePosition();
  }
  for (HeroChara& hero : Heroes) {
    hero.StepInvincibility();
    hero.ClearBlockContacts();
    hero.SavePosition();
    hero.LatchFacing();
    hero.LatchRiddenObject();
    hero.PreviousLandedCell = hero.LandedCell;
  }

  HorizontalCamera.StepAutoScroll();
  VerticalCamera.StepAutoScroll();

  if (!HeroDying(*this)) {
    // Block characters move first, so that the hero and the others are carried by them and collide
    // with them at their new places.
    if (!BlockCharacterPass()) return false;
    if (!HeroPass()) return false;
    if (!OtherCharacterPass()) return false;
  }
  // Shots keep flying while the hero dies. The deletion areas are checked in the first sub-step
  // only, once per frame.
  ShotPass(s);
  if (s == 1 && !HeroDying(*this)) DeletionPass();

  if (!HeroDying(*this)) {
    HeroChara* hero = PlayerHero();
    if (!hero) return false;
    // Foot block item, then group hits, then pick-ups. Result 1 ends the run, 2 starts the hero's
    // death, and 0 goes on to the next step. Group hits can leave the hero dying, hence the extra
    // test before the pick-ups.
    for (int step = 0; step < 3; ++step) {
      int r = 0;
      if (step == 0) r = ApplyFootBlockItem(*hero);
      else if (step == 1) r = ResolveGroupHits(CharaList);
      else if (!hero->Dying) r = PickUpItems(*hero);
      if (r == 1) {
        EndRun();
        State = PLAY_RESULT;
        return false;
      }
      if (r == 2) {
        RequestSound(8);
        if (hero->StartDying() == 1) {
          EndRun();
          State = PLAY_RESULT;
        }
        return false;
      }
    }
  }
  return true;
}

// A character's flows or moves ended it: r of HandleCharaDeath decides. False stops the frame.
static bool DefeatedByDeath(PlayScene& scene, PlayScene::CharaListType::iterator& it, bool viaFlows) {
  // Every path that returns true has moved the iterator on, by erasing or by stepping, so callers
  // continue their loop without touching it. After false they must return at once.
  EnemyChara& c = *it;
  if (viaFlows && !SystemData.deathTestSwitch) {
    // Without the dying display the character leaves at once.
    const int r = HandleCharaDeath(c, scene.CharaList);
    it = scene.EraseLiveObject(it);
    return r == 0;
  }
  if (!viaFlows) RequestSound(9);
  const int r = HandleCharaDeath(c, scene.CharaList);
  if (r == 1) {
    it = scene.EraseLiveObject(it);
    return false;
  }
  if (viaFlows) RequestSound(9);
  if (r != 0) return false;
  // The character stays listed while it dies; the passes skip it by its Dying flag.
  ++it;
  return true;
}

bool PlayScene::BlockCharacterPass() {
  for (auto it = CharaList.begin(); it != CharaList.end();) {
    EnemyChara& c = *it;
    if (!c.Def.blockCharacter || c.Dying || !c.Present || !c.Active) {
      ++it;
      continue;
    }
    FireFlowTrigger(c, 0);
    if (c.RunFlows(0)) {
      // A block character that vanished leaves silently, as the other characters do.
      if (c.Vanished) {
        it = EraseLiveObject(it);
        continue;
      }
      if (!DefeatedByDeath(*this, it, true)) return false;
      continue;
    }
    // Tested after each character's flows, so deaths they cause stop the frame before this
    // character moves.
    if (HpTestFlag && CheckHpDeaths()) return false;
    bool remove = false, killed = false;
    // Move results and map hits are gathered first and judged together below. The X axis is moved
    // and collided before Y, so the vertical move starts from a position already corrected
    // sideways.
    if (c.MoveX() == 4) remove = true;
    if (CollideMapX(c) == 2) killed = true;
    c.ApplyCharaGravity();
    const int my = c.MoveY();
    if (my == 7) killed = true;
    else if (my == 8) remove = true;
    if (CollideMapY(c) == 2) killed = true;
    // Death wins over plain removal when both occur in one sub-step; removal alone skips the death
    // handling.
    if (killed) {
      if (!DefeatedByDeath(*this, it, false)) return false;
    } else if (remove) {
      it = EraseLiveObject(it);
    } else {
      c.DecayKnockbackX();
      c.DecayKnockbackY();
      ++it;
    }
  }
  return true;
}

bool PlayScene::HeroPass() {
  HeroChara* hero = PlayerHero();
  if (!hero) return false;
  HeroChara& h = *hero;
  FireFlowTrigger(h, 0);
  if (h.RunFlows(0)) {
    KillHero(nullptr, false);
    return false;
  }
  // Requests left by flows are acted on here, before the hero moves: 1 ends the run, 2 kills the
  // hero.
  if (RunOutcomeRequest == 1) {
    EndRun();
    State = PLAY_RESULT;
    return false;
  }
  if (RunOutcomeRequest == 2) {
    KillHero(nullptr, false);
    return false;
  }
  if (HpTestFlag && CheckHpDeaths()) return false;
  ApplyFootBlockEffect(h);
  // The rider takes over its carrier's movement before its own, so the map collisions below cover
  // both.
  if (h.Riding) CarryRider(h, CharaList);

  h.MoveX();
  ClampToScreenX(h);
  if (CollideMapX(h) == 2) {
    KillHero("Dead 1", false);
    return false;
  }
  // Clamped again because the map collision may have shifted the hero since the first clamp.
  ClampToScreenX(h);

  h.ApplyCharaGravity();
  // KillHero returns nothing, so the comma expression calls it and then returns false.
  if (h.MoveY() == 7) return KillHero("Dead 2", false), false;
  if (ClampToScreenY(h) == 2) return KillHero("Dead 3", false), false;
  if (CollideMapY(h) == 2) return KillHero("Dead 4", false), false;
  if (ClampToScreenY(h) == 2) return KillHero("Dead 5", false), false;

  // Pressed means contact on two opposite sides. It is tested after the map collisions and again
  // at the end, when block characters and the reprobes have had their turn.
  auto pressed = [&h] { return (h.ContactLeft && h.ContactRight) || (h.ContactTop && h.ContactBottom); };
  if (pressed() && h.CrushGrace == 0) return KillHero("Dead SP", true), false;
  // The collision call stands first in the condition so that it runs even during CrushGrace; the
  // grace only cancels the death. The two reprobes below need a contact on their own axis before
  // they run.
  if (CollideBlockCharas(h, CharaList) == 2 && !h.Dying && h.CrushGrace == 0)
    return KillHero("Dead 6", false), false;
  if ((h.ContactLeft || h.ContactRight) && ReprobeMapX(h) == 2 && !h.Dying && h.CrushGrace == 0)
    return KillHero("Dead 7", false), false;
  if ((h.ContactTop || h.ContactBottom) && ReprobeMapY(h) == 2 && !h.Dying && h.CrushGrace == 0)
    return KillHero("Dead 8", false), false;
  if (pressed() && h.CrushGrace == 0) return KillHero("Dead 9", true), false;
  h.DecayKnockbackX();
  h.DecayKnockbackY();
  return true;
}

bool PlayScene::OtherCharacterPass() {
  for (auto it = CharaList.begin(); it != CharaList.end();) {
    EnemyChara& c = *it;
    if (c.Def.blockCharacter || c.Dying || !c.Present || !c.Active) {
      ++it;
      continue;
    }
    FireFlowTrigger(c, 0);
    if (c.RunFlows(0)) {
      if (c.Vanished) {
        it = EraseLiveObject(it);
        continue;
      }
      if (!DefeatedByDeath(*this, it, true)) return false;
      continue;
    }
    if (HpTestFlag && CheckHpDeaths()) return false;
    if (c.Riding) CarryRider(c, CharaList);
    bool remove = false, killed = false;
    if (c.MoveX() == 4) remove = true;
    if (CollideMapX(c) == 2) killed = true;
    c.ApplyCharaGravity();
    const int my = c.MoveY();
    if (my == 7) killed = true;
    else if (my == 8) remove = true;
    if (CollideMapY(c) == 2) killed = true;
    if (CollideBlockCharas(c, CharaList) == 2) killed = true;
    // The reprobe results are not used for these characters; the contact flags read just below
    // decide. CrushGrace has no part here either.
    ReprobeMapX(c);
    ReprobeMapY(c);
    const bool pressed = (c.ContactLeft && c.ContactRight) || (c.ContactTop && c.ContactBottom);
    if (pressed || killed) {
      if (!DefeatedByDeath(*this, it, false)) return false;
    } else if (remove) {
      it = EraseLiveObject(it);
    } else {
      c.DecayKnockbackX();
      c.DecayKnockbackY();
      ++it;
    }
  }
  return true;
}

void PlayScene::ShotPass(int s) {
  for (auto it = ShotList.begin(); it != ShotList.end();) {
    ShotObject& shot = *it;
    // Result 1 removes the shot before it moves. Shots step Y before X, the reverse of the
    // characters.
    if (shot.UpdateShot() == 1) {
      it = EraseShot(it);
      continue;
    }
    shot.ApplyGravity();
    shot.ShotStepY();
    shot.ShotStepX();
    if (s == 1 && shot.IsShot) {
      // A shot whose firer can no longer be found is measured against area 4, the same as one
      // whose firer has a nonzero OperatedBy.
      const CharaObject* firer = FindCharaBySerial(shot.OwnerSerial);
      const int area = firer && firer->OperatedBy == 0 ? 3 : 4;
      if (IsOutsideArea(shot, area)) {
        it = EraseShot(it);
        continue;
      }
    }
    if (shot.ShotHitsBlock()) {
      it = EraseShot(it);
      continue;
    }
    ++it;
  }
}

void PlayScene::DeletionPass() {
  for (int pass = 0; pass < 2; ++pass) {
    if (!DeletionSwitches[pass]) continue;
    for (auto it = CharaList.begin(); it != CharaList.end();) {
      const bool block = it->Def.blockCharacter != 0;
      // Pass 0 handles ordinary characters and pass 1 block characters; the pass number also picks
      // the switch and the area. Dying and absent characters are spared.
      if (block == (pass == 1) && !it->Dying && it->Present && IsOutsideArea(*it, pass)) it = EraseLiveObject(it);
      else ++it;
    }
  }
  if (DeletionSwitches[2]) {
    for (auto it = ItemList.begin(); it != ItemList.end();) {
      if (IsOutsideArea(*it, 2)) it = EraseItem(it);
      else ++it;
    }
  }
}

// ---- objects and their links ----

void PlayScene::RebuildIndex() {
  // The serial is the slot number, so the index is sized by the highest serial given out plus one.
  // put enlarges it for a serial beyond that.
  charaIndex_.assign(static_cast<std::size_t>(std::max(CharaSerial, 0)) + 1, nullptr);
  auto put = [](auto& index, int serial, auto* object) {
    if (serial < 0) return;
    if (static_cast<std::size_t>(serial) >= index.size()) index.resize(static_cast<std::size_t>(serial) + 1, nullptr);
    index[static_cast<std::size_t>(serial)] = object;
  };
  // These pointers lead into a vector, so rebuilding Heroes makes them stale and the index has to
  // be marked as changed.
  for (HeroChara& h : Heroes) put(charaIndex_, h.Serial, static_cast<CharaObject*>(&h));
  for (EnemyChara& c : CharaList) put(charaIndex_, c.Serial, static_cast<CharaObject*>(&c));
  itemIndex_.assign(static_cast<std::size_t>(std::max(ItemSerial, 0)) + 1, nullptr);
  for (ItemObject& i : ItemList) put(itemIndex_, i.Serial, &i);
  shotIndex_.assign(static_cast<std::size_t>(std::max(ShotSerial, 0)) + 1, nullptr);
  for (ShotObject& s : ShotList) put(shotIndex_, s.Serial, &s);
  indexDirty_ = false;
}

namespace {
template <class T>
T* Lookup(std::vector<T*>& index, int serial) {
  if (serial < 0 || static_cast<std::size_t>(serial) >= index.size()) return nullptr;
  T* p = index[static_cast<std::size_t>(serial)];
  // The serial is compared again because an object's number may have changed since it was indexed;
  // a mismatch counts as a miss.
  return p && p->Serial == serial ? p : nullptr;
}

// An object that leaves drops out of its serial index, so that thousands of erasures in one
// pass do not each ask for a rebuild; false when it was not where its serial says.
template <class T>
bool DropFromIndex(std::vector<T*>& index, const T* object, int serial) {
  if (serial < 0 || static_cast<std::size_t>(serial) >= index.size()) return false;
  T*& slot = index[static_cast<std::size_t>(serial)];
  if (slot != object) return false;
  slot = nullptr;
  return true;
}
}  // namespace

template <class T>
T* PlayScene::FindIndexed(std::vector<T*> PlayScene::*index, int serial) {
  // A miss on a current index rebuilds all three indexes before giving up, so looking up serials
  // of objects that have left costs a pass over every list.
  if (serial < 0) return nullptr;
  if (indexDirty_) RebuildIndex();
  if (T* p = Lookup(this->*index, serial)) return p;
  // An object made since the last rebuild (its serial was given after it was listed).
  RebuildIndex();
  return Lookup(this->*index, serial);
}

CharaObject* PlayScene::FindCharaBySerial(int serial) { return FindIndexed(&PlayScene::charaIndex_, serial); }
ItemObject* PlayScene::FindItemBySerial(int serial) { return FindIndexed(&PlayScene::itemIndex_, serial); }
ShotObject* PlayScene::FindShotBySerial(int serial) { return FindIndexed(&PlayScene::shotIndex_, serial); }

HeroChara* PlayScene::PlayerHero() {
  if (Heroes.empty()) {
    ReportBadIndex('V', 0, 0, sizeof(HeroChara));
    return nullptr;
  }
  return &Heroes[0];
}

void PlayScene::UnlinkObject(ObjectKind kind, int serial) {
  if (serial < 0) return;
  auto dropAll = [serial](std::vector<int>& v) { v.erase(std::remove(v.begin(), v.end(), serial), v.end()); };
  auto eachChara = [this](auto&& f) {
    for (HeroChara& h : Heroes) f(static_cast<CharaObject&>(h));
    for (EnemyChara& c : CharaList) f(static_cast<CharaObject&>(c));
  };
  switch (kind) {
    case ObjectKind::Character:
      // Clears every serial by which characters, shots and overlays could refer to the leaving
      // character. Characters, items and shots are numbered separately, so RecentAttackers entries
      // must match in kind as well: shot 5 is not character 5.
      eachChara([&](CharaObject& c) {
        if (c.TargetSerial == serial) c.TargetSerial = kNoSerial;
        dropAll(c.TargetedBy);
        if (c.ObjectUnderFeet == serial) c.ObjectUnderFeet = kNoSerial;
        if (c.PreviousObjectUnderFeet == serial) c.PreviousObjectUnderFeet = kNoSerial;
        if (c.RiddenSerial == serial) c.RiddenSerial = kNoSerial;
        c.RecentAttackers.remove_if(
            [serial](const RecentAttacker& a) { return a.Kind == ObjectKind::Character && a.Serial == serial; });
      });
      for (ShotObject& s : ShotList) {
        if (s.TargetSerial == serial) s.TargetSerial = kNoSerial;
        if (s.OwnerSerial == serial) s.OwnerSerial = kNoSerial;
        dropAll(s.HitList);
      }
      for (OverlayEntry& o : OverlayList)
        if (o.OwnerSerial == serial) o.OwnerSerial = kNoSerial;
      break;
    case ObjectKind::Item:
      for (HeroChara& h : Heroes) dropAll(h.TouchedItems);
      break;
    case ObjectKind::Shot:
      eachChara([&](CharaObject& c) {
        dropAll(c.AimedShots);
        c.RecentAttackers.remove_if(
            [serial](const RecentAttacker& a) { return a.Kind == ObjectKind::Shot && a.Serial == serial; });
      });
      break;
  }
}

PlayScene::CharaListType::iterator PlayScene::EraseLiveObject(CharaListType::iterator it) {
  CharaObject* c = &*it;
  // Links and group pointers are removed while the object still exists; erasing first would leave
  // the groups with dangling pointers. All groups are searched, so a collision class changed since
  // listing does no harm. The returned iterator is the next element, which the passes rely on.
  UnlinkObject(ObjectKind::Character, c->Serial);
  for (std::list<CharaObject*>& group : CharaGroups) group.remove(c);
  if (!DropFromIndex<CharaObject>(charaIndex_, c, c->Serial)) indexDirty_ = true;
  return CharaList.erase(it);
}

PlayScene::ItemListType::iterator PlayScene::EraseItem(ItemListType::iterator it) {
  UnlinkObject(ObjectKind::Item, it->Serial);
  // If the index slot did not hold this item, the whole index is marked stale instead of leaving a
  // pointer to a destroyed object.
  if (!DropFromIndex<ItemObject>(itemIndex_, &*it, it->Serial)) indexDirty_ = true;
  return ItemList.erase(it);
}

PlayScene::ShotListType::iterator PlayScene::EraseShot(ShotListType::iterator it) {
  ShotObject* s = &*it;
  UnlinkObject(ObjectKind::Shot, s->Serial);
  // Where the shot stands in its group list, so leaving costs the same however many shots fly.
  auto place = shotGroupPlaces_.find(s);
  if (place != shotGroupPlaces_.end() && place->second.list) {
    place->second.list->erase(place->second.at);
  } else {
    for (std::list<ShotObject*>& group : ShotGroups) group.remove(s);
  }
  // The entry is keyed by address, so it must go before the shot is destroyed; a later shot built
  // at the same address would otherwise inherit an iterator that no longer exists.
  if (place != shotGroupPlaces_.end()) shotGroupPlaces_.erase(place);
  if (!DropFromIndex<ShotObject>(shotIndex_, s, s->Serial)) indexDirty_ = true;
  return ShotList.erase(it);
}

void PlayScene::AddToGroupList(CharaObject& chara) {
  CheckedAt(CharaGroups, chara.CollisionClass).push_back(&chara);
}

void PlayScene::AddShotToGroupList(ShotObject& shot) {
  std::list<ShotObject*>& group = CheckedAt(ShotGroups, shot.ShotGroup);
  group.push_back(&shot);
  // A std::list iterator stays valid while other shots come and go, so the place can be kept until
  // the shot leaves. The pointer to the group holds because ShotGroups keeps its size during play.
  auto [place, added] = shotGroupPlaces_.try_emplace(&shot, GroupPlace{&group, std::prev(group.end())});
  if (!added) place->second.list = nullptr;  // listed more than once: leaving searches every list
}

void PlayScene::ClearObjects() {
  // The lists of plain pointers and the recorded places are emptied before the objects they point
  // to. Everything goes at once without UnlinkObject, and Heroes is left as it is.
  ShotGroups.assign(kGroupLists, {});
  shotGroupPlaces_.clear();
  ShotList.clear();
  CharaGroups.assign(kGroupLists, {});
  CharaList.clear();
  ItemList.clear();
  indexDirty_ = true;
}

CharaObject* FindCharaBySerial(int serial) {
  // Without a play scene each of these three lookups gives null, the same answer as for an unknown
  // serial.
  return CurrentPlayScene ? CurrentPlayScene->FindCharaBySerial(serial) : nullptr;
}

ItemObject* FindItemBySerial(int serial) {
  return CurrentPlayScene ? CurrentPlayScene->FindItemBySerial(serial) : nullptr;
}

ShotObject* FindShotBySerial(int serial) {
  return CurrentPlayScene ? CurrentPlayScene->FindShotBySerial(serial) : nullptr;
}
