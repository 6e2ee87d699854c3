/*
 * Runs the title menu and prepares the shared progress for the game that is chosen. Enter maps the
 * enabled items to rows and draws the menu once onto its own surface; TitleMenu then turns a
 * decide into a game kind, a ranking switch and a next scene. Continuing a story passes through
 * LoadList first, which loads a save slot or returns to the menu. NextScene is just noted at the
 * choice, and Leave makes it current after the fade. StartNewStory and StartFromStageFile reset
 * GameProgress before filling it, so anything set earlier is lost.
 */
#include "scenes/title_scene.h"

#include <algorithm>
#include <string>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "runtime/window_requests.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/draw_helpers.h"
#include "gfx/font.h"
#include "gfx/surface_table.h"
#include "scene/palette.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "play/replays.h"
#include "play/run_progress.h"
#include "records/stage_data.h"
#include "records/stage_loading.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/text_helpers.h"
#include "scenes/menu_cursor.h"

TitleLayoutData TitleLayout;

namespace {

enum TitleState { kFadeIn = 0, kMenu = 1, kLoadList = 2, kLeave = 3 };
// StartFromStageFile returns 1 for a stage and for a replay alike; this flag lets TitleMenu tell
// them apart afterwards.
bool lastStartWasReplay = false;

// Steps 1 to 7 of a new game on GameProgress.
void ResetProgressForNewGame() {
  // ClearFields comes first, because the lines below give the lists their sizes and set the
  // defaults that are not zero.
  GameProgress.ClearFields();
  GameProgress.carryFlags.assign(25, 0);
  ResizeCharacterRecords(GameProgress, 1);
  GameProgress.switches.assign(1000, 0);
  GameProgress.switches[0] = 1;
  GameProgress.variables.assign(256, 0);
  GameProgress.stageBests.clear();
  GameProgress.challengeResults.clear();
  GameProgress.unlockedChallenges = 1;
  // Slots are numbered from 0, so -1 names none of them.
  GameProgress.saveSlot = -1;
  // RegisterRanking offers this name in the entry dialog until the player enters another.
  GameProgress.rankingName = "aaa";
}

// A setting of 3 gives startingLives 3 and lives 2. The unlimited argument overrides the project's
// setting, and both counters then hold the same marker value.
void SetLivesFor(int gameKind, bool unlimited) {
  if (unlimited || CheckedAt(SystemData.infiniteLives, gameKind)) {
    GameProgress.startingLives = kUnlimitedLives;
    GameProgress.lives = kUnlimitedLives;
  } else {
    GameProgress.startingLives = CheckedAt(SystemData.startLives, gameKind);
    GameProgress.lives = GameProgress.startingLives - 1;
  }
}

bool IsReplayFileName(const std::string& path) {
  std::string extension;
  GetExtensionString(extension, path);
  // Accepts "rpl4" alone or anything starting with "rpl4_"; an extension such as "rpl45" is
  // refused. The comparison is case-sensitive.
  return extension.compare(0, 5, "rpl4_") == 0 || extension == "rpl4";
}

}  // namespace

// The map cursor and lives are set after the reset, which would otherwise wipe them.
void StartNewStory() {
  ResetProgressForNewGame();
  GameProgress.mapCursorX = WorldMap.startX;
  GameProgress.mapCursorY = WorldMap.startY;
  SetLivesFor(0, false);
}

int StartFromStageFile(const char* path, int mode) {
  const std::string file = path ? path : "";
  lastStartWasReplay = false;
  // The reset happens before the file is tried, so a return of 0 leaves the progress cleared, not
  // as it was. A null path is treated as an empty one.
  ResetProgressForNewGame();
  if (IsReplayFileName(file)) {
    // A replay chosen as a stage file (or named for test play) plays back as recorded, from
    // the progress it holds.
    if (!LoadReplayForRequest(file.c_str())) return 0;
    lastStartWasReplay = true;
    return 1;
  }
  if (!LoadStageFile(file.c_str(), mode, &StageOriginal)) return 0;
  // The menus' "stage number" is the clear number; "series part" the number of the stage in
  // its series, which the start banner shows.
  GameProgress.clearNumber = 1;
  GameProgress.stageNumber = 1;
  GameProgress.seriesPart = 1;
  // Test play always gets unlimited lives; otherwise the settings of game kind 2 apply.
  SetLivesFor(2, TestPlay != 0);
  std::string relative = file;
  MakeRelativePathString(relative);
  SetStageFileName(GameProgress, relative);
  return 1;
}

bool LastStartWasReplay() { return lastStartWasReplay; }

// The answer does not come from the request call but from FileRequestAccepted, read once the call
// has returned.
int RequestStageFileDialog() {
  SendDialogRequest(WindowRequest::LoadStageDialog, 0, FileRequestDone);
  return FileRequestAccepted.load();
}

TitleScene::TitleScene() : MenuScene(3) {
  // State takes the TitleState values, so the handlers must be added in that enum's order.
  AddStateHandler(&TitleScene::FadeIn);
  AddStateHandler(&TitleScene::TitleMenu);
  AddStateHandler(&TitleScene::LoadList);
  AddStateHandler(&TitleScene::Leave);
}

TitleScene::~TitleScene() {
  ReleaseScreenSurfaces({47, 48, 49, 45});
  ClearScreenSurfaceList();
}

void TitleScene::Enter() {
  RequestScreenMusic(0);
  LoadScreenSurfaces({47, 48, 49, 45});
  ResetMenuCursor();
  const std::vector<int> enabled = EnabledMenuItems(SystemData.titleMenu, 7);
  itemCount = static_cast<int>(enabled.size());
  std::copy(enabled.begin(), enabled.end(), items);
  // TitleItem is an item index, not a row, so the loop looks it up: with items 0, 2, 3, 5, 6 and
  // TitleItem 5 the cursor goes to row 3. The plain index stays as a fallback for a disabled item,
  // and TitleMenu clamps it.
  TopCursor().row = SceneManager.TitleItem;
  for (int i = 0; i < itemCount; ++i)
    if (items[i] == SceneManager.TitleItem) TopCursor().row = i;
  static bool pictureMenuPlaced = false;
  if (SystemData.pictureTitleMenu && !pictureMenuPlaced) {
    // The picture is drawn 32 pixels inside the menu, so 288 centres it on x 320: a width of 200
    // gives menuX 188 and a picture from 220 to 420. This needs surface 48 loaded and is done once
    // per program run.
    TitleLayout.menuX = 288 - SurfaceTable[48].nWidth / 2;
    pictureMenuPlaced = true;
  }
  BuildMenuSurface();
  Step = 0;
}

void TitleScene::BuildMenuSurface() {
  int width = 0;
  if (SystemData.pictureTitleMenu) {
    width = SurfaceTable[48].nWidth + 32;
  } else {
    int longest = 0;
    for (int i = 0; i < itemCount; ++i)
      longest = std::max(longest, CountCharacters(CheckedAt(SystemData.titleMenu, items[i]).label.c_str()));
    // Text starts at x 32 and takes 32 pixels per character, with 2 more for the border: five
    // characters give 194.
    width = 32 * longest + 34;
  }
  const int height = 32 * itemCount + 2;
  if (CreateScreenSurface(width, height, 1)) RenderMenu(ScreenSurface());
}

void TitleScene::RenderMenu(DDSURFACEDATA* surface) {
  if (!surface) return;
  if (SystemData.pictureTitleMenu) {
    DDFillRect(surface, 0, 0, surface->nWidth, surface->nHeight, 0);
    // Surface 48 holds one strip of 32 pixels per item index. Item 5 is cut from y 160 whichever
    // row it lands on, so disabled items leave no gap.
    for (int i = 0; i < itemCount; ++i)
      DDBltFast(surface, 32, 32 * i, SurfaceTable[48].nWidth, 32, &SurfaceTable[48], 0, 32 * items[i], 0);
    return;
  }
  DDDrawWindow(surface, 1, 1, surface->nWidth - 2, surface->nHeight - 2, &SurfaceTable[45], 1, 240);
  for (int i = 0; i < itemCount; ++i)
    Fonts[2].DrawString(surface, 32, 32 * i, CheckedAt(SystemData.titleMenu, items[i]).label.c_str());
}

void TitleScene::Draw() {
  DDBltFast(&BackBuffer, 0, 0, 640, 480, &SurfaceTable[47], 0, 0, 0);
  DDSURFACEDATA* menu = ScreenSurface();
  if (menu) {
    // After a loss the menu picture must be drawn again before copying, as its contents are gone.
    if (menu->bLost) {
      RenderMenu(menu);
      menu->bLost = 0;
    }
    DDBltFast(&BackBuffer, TitleLayout.menuX, TitleLayout.menuY, menu->nWidth, menu->nHeight, menu, 0, 0, 1);
  }
  CyclePaletteColours();
}

void TitleScene::FadeIn() {
  if (ScreenBpp == 8) RenderMenu(ScreenSurface());
  Draw();
  if (MenuFadeInStep()) State = kMenu;
}

void TitleScene::TitleMenu() {
  MoveGridCursor(Input(), TitleLayout.menuX, 240, 0, 32, 1, itemCount);
  PlayCursorSound(Input(), 2, 0);
  // Without a decide the frame is drawn and nothing else happens; all code below runs on the frame
  // of the choice.
  if (!Pressed(1)) {
    Draw();
    DrawAccessoryIcon(0, 0, 32, TopCursor().x, TopCursor().y);
    return;
  }
  RequestSound(1);
  const int item = items[std::clamp(TopCursor().row, 0, itemCount - 1)];
  // Kept beyond this scene: Enter places the cursor by it, and NameEntryTarget takes 5 to mean the
  // options screen.
  SceneManager.TitleItem = item;
  auto rankingsOf = [](int kind) { return CheckedAt(SystemData.rankingSettings, kind).rankingsOn; };
  int next = -1;
  switch (item) {
    case 0:
      SceneManager.GameKind = 0;
      SceneManager.RankingsOn = rankingsOf(0);
      StartNewStory();
      next = SCENE_WORLD_MAP;
      break;
    case 1:
      SceneManager.GameKind = 0;
      SceneManager.RankingsOn = rankingsOf(0);
      // The menu cursor stays below the list's cursor, so cancelling the list returns to the same
      // row.
      PushCursor(0);
      State = kLoadList;
      Step = 0;
      return;
    case 2:
      SceneManager.GameKind = 1;
      SceneManager.RankingsOn = rankingsOf(1);
      // Without a readable challenge file the progress starts fresh, with one empty result for
      // each challenge stage.
      if (!GameProgress.LoadChallengeFile()) {
        ResetSaveData(GameProgress);
        GameProgress.challengeResults.assign(static_cast<size_t>(SystemData.ChallengeStages()),
                                             ChallengeResult());
      }
      next = SCENE_CHALLENGE_SELECT;
      break;
    case 3:
      SceneManager.GameKind = 2;
      SceneManager.RankingsOn = rankingsOf(2);
      // When the dialog is not accepted the menu simply stays. The game kind and ranking switch
      // are already changed, but items 0 to 4 each set them again.
      if (!RequestStageFileDialog()) return;
      if (LastStartWasReplay()) {
        // The dialog's filter lists replay files too: such a file plays back.
        SceneManager.GameKind = 3;
        // Moves the remembered item to the replay row, in line with the game kind, so the title
        // cursor returns there.
        SceneManager.TitleItem = 4;
        SceneManager.RankingsOn = rankingsOf(3);
      }
      next = SCENE_PLAY;
      break;
    case 4:
      SceneManager.GameKind = 3;
      SceneManager.RankingsOn = rankingsOf(3);
      if (!RequestReplayLoad()) return;
      next = SCENE_PLAY;
      break;
    case 5:
      next = SCENE_OPTIONS;
      break;
    case 6:
      // Quitting goes through the main window's close message; no next scene is set and no fade
      // starts.
      PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
      return;
    default:
      return;
  }
  SceneManager.NextScene = next;
  State = kLeave;
}

void TitleScene::LoadList() {
  // The slots are scanned once on opening, not on each frame. The list's cursor starts from zero
  // while the menu's waits below it.
  if (Step == 0) {
    TopCursor() = CursorState{};
    listTop = 0;
    Step = 1;
    ScanSaveSlots(SaveSlots);
  } else if (Step != 1) {
    return;
  }
  const int total = static_cast<int>(SaveSlots.size());
  listRows = std::min(total, 10);
  MoveListCursor(Input(), 1, listTop, TitleLayout.listY, 16, TitleLayout.listX, listRows, total, 1);
  PlayCursorSound(Input(), 3, 0);
  // row counts over all slots, not just the ten visible ones, since it indexes SaveSlots and is
  // passed to LoadFromSlot directly.
  const int row = TopCursor().row;
  if (Pressed(1)) {
    // The range tests must come before the access, because the list may be empty. A bad row or an
    // empty slot sounds a refusal and keeps the list open.
    if (row < 0 || row >= total || !SaveSlots[static_cast<size_t>(row)].exists) {
      RequestSound(3);
    } else {
      if (!GameProgress.LoadFromSlot(row)) {
        // A slot that cannot be read (reported in the log) starts nothing.
        RequestSound(3);
        return;
      }
      RequestSound(1);
      SceneManager.NextScene = SCENE_WORLD_MAP;
      State = kLeave;
    }
    return;
  }
  if (Pressed(2)) {
    RequestSound(2);
    // Drops the list's cursor and uncovers the menu's. Step goes back to 0 so that the next
    // opening scans the slots again.
    PopCursor(1);
    State = kMenu;
    Step = 0;
    return;
  }
  DDBltFast(&BackBuffer, 0, 0, 640, 480, &SurfaceTable[47], 0, 0, 0);
  CyclePaletteColours();
  DrawSaveSlotList(&BackBuffer, TitleLayout.listX, TitleLayout.listY, SaveSlots, listTop, listRows);
  DrawAccessoryIcon(64, 0, 16, TopCursor().x, TopCursor().y);
}

void TitleScene::Leave() {
  // Returns each frame until the fade has ended. CurrentScene is set last, after PreviousScene
  // records where the player came from.
  if (!MenuFadeOutStep()) return;
  DDFillSurface(&BackBuffer, 16);
  ResetMenuCursor();
  SceneManager.PreviousScene = SCENE_TITLE;
  SceneManager.CurrentScene = SceneManager.NextScene;
}
