/*
 * Runs the world-map menu and the save list, questions and notice behind its items, drawing them
 * straight onto the back buffer. Menu pushes a fresh cursor state when an item is chosen; the
 * chosen state works on it and pops it with mode 1 on the way back, so the menu cursor is where it
 * was. Step counts the phases inside such a state and has to be 0 on entry, because the setup runs
 * at 0. BackToMap and ToTitle choose NextScene, and Leave fades out and switches to it.
 */
#include "scenes/map_menu_scene.h"

#include <algorithm>

#include "scene/palette.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/draw_helpers.h"
#include "gfx/font.h"
#include "gfx/surface_table.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/window_requests.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/text_helpers.h"
#include "scenes/menu_cursor.h"

MapMenuLayoutData MapMenuLayout;

namespace {
// kSave to kToTitle follow the order of the project's menu items 0 to 3, shifted by 2; Menu relies
// on this to turn an item index into a state.
enum MenuState { kFadeIn = 0, kMenu = 1, kSave = 2, kAutoSave = 3, kBackToMap = 4, kToTitle = 5, kLeave = 6 };
}  // namespace

// The handlers are added in the order of MenuState. Mask 3 latches buttons 1 and 2, decide and
// cancel.
MapMenuScene::MapMenuScene() : MenuScene(3) {
  AddStateHandler(&MapMenuScene::FadeIn);
  AddStateHandler(&MapMenuScene::Menu);
  AddStateHandler(&MapMenuScene::Save);
  AddStateHandler(&MapMenuScene::AutoSave);
  AddStateHandler(&MapMenuScene::BackToMap);
  AddStateHandler(&MapMenuScene::ToTitle);
  AddStateHandler(&MapMenuScene::Leave);
}

MapMenuScene::~MapMenuScene() { ReleaseScreenSurfaces({45, 50, 49}); }

void MapMenuScene::Enter() {
  RequestScreenMusic(1);
  LoadScreenSurfaces({45, 50, 49});
  // The limit of 4 is the size of items, so the copy cannot run past it. The list has at least one
  // entry, which keeps itemCount - 1 from going below 0 in Menu.
  const std::vector<int> enabled = EnabledMenuItems(SystemData.mapMenu, 4);
  itemCount = static_cast<int>(enabled.size());
  std::copy(enabled.begin(), enabled.end(), items);
  ResetMenuCursor();
}

void MapMenuScene::DrawMapMenu() {
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
  int longest = 0;
  for (int i = 0; i < itemCount; ++i)
    longest = std::max(longest, CountCharacters(CheckedAt(SystemData.mapMenu, items[i]).label.c_str()));
  // The extra character is the column for the cursor icon: a longest label of 6 characters gives a
  // window 7 * 16 = 112 pixels wide.
  DDDrawWindow(&BackBuffer, MapMenuLayout.menuX, MapMenuLayout.menuY, (longest + 1) * 16, itemCount * 16,
               &SurfaceTable[45], 1, 240);
  // 280 is the default menuX of 264 plus the 16-pixel icon column, so the two have to be changed
  // together.
  for (int i = 0; i < itemCount; ++i)
    Fonts[1].DrawString(&BackBuffer, 280, MapMenuLayout.menuY + 16 * i,
                        CheckedAt(SystemData.mapMenu, items[i]).label.c_str());
  if (SystemData.totalScoreOnMapMenu && GameProgress.totalScore > 0) {
    const std::string& label = CheckedAt(SystemData.MessageTable, 4);
    // A label of 6 characters and a score of 3 digits take 9 * 16 = 144 pixels, which puts the
    // left edge at 320 - 72 = 248.
    const int w = (CountCharacters(label.c_str()) + CountDigits(GameProgress.totalScore)) * 16;
    const int x = 320 - w / 2;
    Fonts[1].DrawWindow(&BackBuffer, x, MapMenuLayout.totalScoreY, w, 16);
    Fonts[1].DrawStringF(&BackBuffer, x, MapMenuLayout.totalScoreY, "%s%d", label.c_str(), GameProgress.totalScore);
  }
  CyclePaletteColours();
}

void MapMenuScene::FadeIn() {
  DrawMapMenu();
  // The cursor state has no screen position until Menu makes the first move, so the icon is placed
  // on the first row by hand.
  DrawAccessoryIcon(64, 0, 16, MapMenuLayout.menuX, MapMenuLayout.menuY);
  if (MenuFadeInStep()) State = kMenu;
}

void MapMenuScene::Menu() {
  // Called on frames without a direction too, since it also computes the x and y used for the icon
  // below.
  MoveGridCursor(Input(), MapMenuLayout.menuX, MapMenuLayout.menuY, 0, 16, 1, itemCount);
  PlayCursorSound(Input(), 2, 0);
  if (Pressed(1)) {
    RequestSound(1);
    // The row counts only enabled items, and items gives the real index: with items {0, 2}, row 1
    // becomes 2 + 2 = kBackToMap. An index above 3 would land past kToTitle and is sent to the map
    // instead.
    State = items[std::clamp(TopCursor().row, 0, itemCount - 1)] + 2;
    if (State > kToTitle) State = kBackToMap;
    // The push comes after the row has been read, because it puts a zeroed state on top.
    PushCursor(0);
    return;
  }
  if (Pressed(2)) {
    RequestSound(2);
    State = kBackToMap;
    return;
  }
  DrawMapMenu();
  DrawAccessoryIcon(64, 0, 16, TopCursor().x, TopCursor().y);
}

// Step 0 prepares the list and falls through to Step 1, the slot list, in the same frame. Step 2
// is the question about the chosen slot, with a cursor state of its own.
void MapMenuScene::Save() {
  const int total = static_cast<int>(SaveSlots.size());
  if (Step == 0) {
    TopCursor() = CursorState{};
    TopCursor().row = GameProgress.saveSlot;
    ScanSaveSlots(SaveSlots);
    listRows = std::min(total, 10);
    // The first MoveListCursor call brings this into range before anything is drawn: with 20 slots
    // and slot 15, top becomes 10 and the cursor sits on the sixth row. A saveSlot of -1 becomes
    // row 0.
    listTop = TopCursor().row;
    Step = 1;
  }
  if (Step == 1) {
    MoveListCursor(Input(), 1, listTop, MapMenuLayout.listY, 16, MapMenuLayout.listX, listRows, total, 1);
    PlayCursorSound(Input(), 3, 0);
    if (Pressed(1)) {
      RequestSound(1);
      PushCursor(0);
      // The question opens on its second answer, so pressing decide twice does not save; row 0
      // does.
      TopCursor().row = 1;
      Step = 2;
      return;
    }
    if (Pressed(2)) {
      RequestSound(2);
      // Removes the state Menu pushed. Step goes back to 0 so that the next visit scans the slots
      // again.
      PopCursor(1);
      State = kMenu;
      Step = 0;
      return;
    }
    DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
    DrawSaveSlotList(&BackBuffer, MapMenuLayout.listX, MapMenuLayout.listY, SaveSlots, listTop, listRows);
    DrawAccessoryIcon(64, 0, 16, TopCursor().x, TopCursor().y);
    return;
  }
  if (Step != 2) return;
  // The same lines and cursor column go to DrawTextBox below; if they differed, the box would no
  // longer be centred.
  const int x = TextBoxLeft(320, 12, 2, 1);
  MoveGridCursor(Input(), x, MapMenuLayout.saveQuestionY, 0, 16, 1, 2);
  PlayCursorSound(Input(), 2, 0);
  const bool decide = Pressed(1), cancel = Pressed(2);
  if (decide && TopCursor().row == 0) {
    RequestSound(5);
    // The top state belongs to the question, so the chosen slot is the row of the list cursor
    // beneath it.
    const int slot = MenuCursorStack.Below ? MenuCursorStack.Below->row : 0;
    GameProgress.saveSlot = slot;
    if (!GameProgress.SaveToSlot(slot)) RequestSound(3);
  } else if (decide) {
    RequestSound(1);
  } else if (cancel) {
    RequestSound(2);
  }
  if (decide || cancel) {
    PopCursor(1);
    Step = 1;
    return;
  }
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
  DrawSaveSlotList(&BackBuffer, MapMenuLayout.listX, MapMenuLayout.listY, SaveSlots, listTop, listRows);
  DrawTextBox(x, MapMenuLayout.saveQuestionY, 12, 2, 1);
  // The list cursor keeps the position of its last move, so the chosen slot stays marked while the
  // question is open.
  if (MenuCursorStack.Below) DrawAccessoryIcon(80, 0, 16, MenuCursorStack.Below->x, MenuCursorStack.Below->y);
  DrawAccessoryIcon(64, 0, 16, TopCursor().x, TopCursor().y);
}

void MapMenuScene::AutoSave() {
  if (Step == 0) {
    TopCursor() = CursorState{};
    TopCursor().row = GameProgress.autoSave ? 0 : 1;
    // A saveSlot of -1 means there is no slot to save into, so the notice of Step 2 is shown in
    // place of the question.
    Step = GameProgress.saveSlot == -1 ? 2 : 1;
  }
  if (Step == 1) {
    const int x = TextBoxLeft(320, 14, 2, 1);
    MoveGridCursor(Input(), x, MapMenuLayout.autoSaveQuestionY, 0, 16, 1, 2);
    PlayCursorSound(Input(), 2, 0);
    const bool decide = Pressed(1), cancel = Pressed(2);
    if (decide) {
      RequestSound(1);
      if (TopCursor().row == 0) {
        // Switched on before the save, so the slot keeps auto-save on when it is continued.
        GameProgress.autoSave = 1;
        if (!GameProgress.SaveToSlot(GameProgress.saveSlot)) RequestSound(3);
      } else {
        GameProgress.autoSave = 0;
      }
    } else if (cancel) {
      RequestSound(2);
    }
    if (decide || cancel) {
      PopCursor(1);
      Step = 0;
      State = kMenu;
      return;
    }
    DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
    DrawTextBox(x, MapMenuLayout.autoSaveQuestionY, 14, 2, 1);
    DrawAccessoryIcon(64, 0, 16, TopCursor().x, TopCursor().y);
    return;
  }
  if (Step != 2) return;
  const int x = TextBoxLeft(320, 16, 1, 0);
  if (Pressed(1) || Pressed(2)) {
    RequestSound(Pressed(1) ? 1 : 2);
    PopCursor(1);
    Step = 0;
    State = kMenu;
    return;
  }
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
  DrawTextBox(x, MapMenuLayout.noticeY, 16, 1, 0);
}

// Lasts one frame and needs no cursor state, so it serves both the menu item and the cancel
// button.
void MapMenuScene::BackToMap() {
  Step = 0;
  SceneManager.NextScene = SCENE_WORLD_MAP;
  State = kLeave;
}

void MapMenuScene::ToTitle() {
  if (Step == 0) {
    TopCursor() = CursorState{};
    // The second answer, staying in the menu, is selected at first.
    TopCursor().row = 1;
    Step = 1;
  }
  const int x = TextBoxLeft(320, 17, 2, 1);
  MoveGridCursor(Input(), x, MapMenuLayout.toTitleQuestionY, 0, 16, 1, 2);
  PlayCursorSound(Input(), 2, 0);
  if (Pressed(1)) {
    RequestSound(1);
    if (TopCursor().row == 0) {
      State = kLeave;
      SceneManager.NextScene = SCENE_TITLE;
    } else {
      PopCursor(1);
      Step = 0;
      State = kMenu;
    }
    return;
  }
  if (Pressed(2)) {
    RequestSound(2);
    PopCursor(1);
    Step = 0;
    State = kMenu;
    return;
  }
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
  DrawTextBox(x, MapMenuLayout.toTitleQuestionY, 17, 2, 1);
  DrawAccessoryIcon(64, 0, 16, TopCursor().x, TopCursor().y);
}

// Nothing is redrawn during the fade; the back buffer is filled once the last step is done.
void MapMenuScene::Leave() {
  if (!MenuFadeOutStep()) return;
  DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
  SceneManager.PreviousScene = SCENE_MAP_MENU;
  SceneManager.CurrentScene = SceneManager.NextScene;
  State = -1;
}
