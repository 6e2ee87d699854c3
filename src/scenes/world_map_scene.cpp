/*
 * Runs the world map as a state machine: fade in, walk, ask about a stage, fade out to the next
 * scene. Enter restores the hero's cell from GameProgress and renders the map into surface 67; the
 * states then copy that picture to the back buffer and render it again when the camera moves. The
 * cached node and variant describe the cell under the cursor, so LookUpCursorCell has to follow a
 * change of cell before they are used. GameProgress carries the position, facing and chosen stage
 * to the other scenes, and NextScene must be set before the state becomes kLeave.
 */
#include "scenes/world_map_scene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "scene/palette.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/font.h"
#include "gfx/surface_table.h"
#include "platform/messages.h"
#include "platform/path_layer.h"
#include "play/run_progress.h"
#include "records/stage_data.h"
#include "records/stage_loading.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"
#include "scenes/ranking_display.h"
#include "scenes/rankings.h"

WorldMapLayoutData WorldMapLayout;

namespace {

// The values follow the order in which the constructor adds the state handlers, so a new state has
// to be inserted at the same place in both.
enum MapState { kFadeIn = 0, kMapCursor = 1, kStageEntry = 2, kLeave = 3 };

// The camera the map image was last rendered for, the question's loaded flag and the hero's
// animation counter.
int renderedCameraX = -1, renderedCameraY = -1;
bool stageLoaded = false;
int heroAnimation = 0;

bool StoryRankingsOn() { return CheckedAt(SystemData.rankingSettings, 0).rankingsOn != 0; }

}  // namespace

bool CompareMapCondition(int32_t variable, int32_t value, int32_t op) {
  switch (op) {
    case 0: return variable == value;
    case 1: return variable != value;
    case 2: return variable >= value;
    case 3: return variable <= value;
    case 4: return variable > value;
    case 5: return variable < value;
    // Zero is tested first to avoid a division by zero. Widening to 64 bits lets even the smallest
    // int32_t have an absolute value, and signs don't matter: -6 against 3 gives 6 % 3 = 0 and
    // holds.
    case 6: return value == 0 || std::llabs(static_cast<long long>(variable)) % std::llabs(static_cast<long long>(value)) == 0;
    case 7: return value != 0 && std::llabs(static_cast<long long>(variable)) % std::llabs(static_cast<long long>(value)) != 0;
    default: return false;
  }
}

// The first entry that meets its conditions wins, so the order of entries within a node is its
// priority. Returns null for a null node or when no entry qualifies.
WorldMapEntry* SelectMapEntryVariant(WorldMapNode* node) {
  if (!node) return nullptr;
  for (WorldMapEntry& v : node->entries) {
    // A requiredSwitch of 0 or less sets no condition, while a number past the end of the switches
    // rules the entry out.
    if (v.requiredSwitch > 0) {
      if (v.requiredSwitch >= static_cast<int32_t>(GameProgress.switches.size()) ||
          !GameProgress.switches[static_cast<size_t>(v.requiredSwitch)])
        continue;
    }
    // Variable number 0 means no variable condition. A negative or too large number makes the
    // entry fail instead of being ignored.
    if (v.variableNumber != 0) {
      const int32_t n = v.variableNumber;
      if (n < 0 || n >= static_cast<int32_t>(GameProgress.variables.size())) continue;
      if (!CompareMapCondition(GameProgress.variables[static_cast<size_t>(n)], v.comparisonValue,
                               v.comparisonOperator))
        continue;
    }
    if (GameProgress.totalScore < v.requiredBestTotal) continue;
    return &v;
  }
  return nullptr;
}

// Unlike requiredSwitch above, a clearSwitch of 0 is looked up as a real switch; a number out of
// range counts as not cleared.
bool IsEntryCleared(const WorldMapEntry* v) {
  if (!v) return false;
  const int32_t s = v->clearSwitch;
  return s >= 0 && s < static_cast<int32_t>(GameProgress.switches.size()) &&
         GameProgress.switches[static_cast<size_t>(s)] != 0;
}

// An entry that isn't passable stops the hero: MapCursor opens the question as soon as he stands
// on it, without a button.
bool IsEntryPassable(const WorldMapEntry* v) { return v && (v->passFlag || IsEntryCleared(v)); }

// Entries are matched by address, so the pointer must point into WorldMap.nodes; a copy gives -1.
// With nodes of 2 and 3 entries, the first entry of the second node is number 2.
int MapEntryNumber(const WorldMapEntry* entry) {
  int number = 0;
  for (const WorldMapNode& n : WorldMap.nodes)
    for (const WorldMapEntry& e : n.entries) {
      if (&e == entry) return number;
      ++number;
    }
  return -1;
}

// The inverse of MapEntryNumber: each node passed takes its entry count off the number. With nodes
// of 2 and 3 entries, 3 becomes 1 at the second node and picks its entries[1]. Returns null when
// the number is negative or too large.
WorldMapEntry* MapEntryByNumber(int number) {
  if (number < 0) return nullptr;
  for (WorldMapNode& n : WorldMap.nodes) {
    if (number < static_cast<int>(n.entries.size())) return &n.entries[static_cast<size_t>(number)];
    number -= static_cast<int>(n.entries.size());
  }
  return nullptr;
}

int MapCellIndex(int x, int y) {
  // The inner max keeps the upper bound at 0 or more for an empty map, since std::clamp needs a
  // low bound that does not exceed the high one.
  x = std::clamp(x, 0, std::max(WorldMap.width - 1, 0));
  if (y < 0) return x;
  y = std::min(y, WorldMap.height - 1);
  return WorldMap.CellIndex(x, std::max(y, 0));
}

WorldMapScene::WorldMapScene() : MenuScene(15) {
  AddStateHandler(&WorldMapScene::FadeIn);
  AddStateHandler(&WorldMapScene::MapCursor);
  AddStateHandler(&WorldMapScene::StageEntry);
  AddStateHandler(&WorldMapScene::Leave);
}

WorldMapScene::~WorldMapScene() {
  // The same surface numbers as in Enter's load; the two lists have to stay equal.
  ReleaseScreenSurfaces({54, 52, 53, 49, 45, 67});
  ClearScreenSurfaceList();
}

// Puts the given cell 9 columns and 7 rows into the view, which is pixel 288, 224 at 32 pixels a
// cell, where the hero is drawn. Near the left or top edge the camera goes negative, and
// RenderWorldMap allows for that.
void WorldMapScene::SetMapCamera(const CursorState& state) {
  cameraX = state.column - 9;
  cameraY = state.row - 7;
}

void WorldMapScene::LookUpCursorCell() {
  node = WorldMap.FindNodeAt(TopCursor().column, TopCursor().row);
  variant = SelectMapEntryVariant(node);
}

void WorldMapScene::Enter() {
  RequestScreenMusic(1);
  // The background picture is project data: it may only name a file inside the game folder.
  const std::string& background = WorldMap.backgroundFile;
  DDSURFACEFILE& entry = SurfaceFileTable[54];
  // Clearing the buffer and copying at most its size less one keeps the name terminated; a longer
  // name is cut.
  std::memset(entry.szFileName, 0, sizeof entry.szFileName);
  if (IsConfinedDataName(background))
    std::strncpy(entry.szFileName, background.c_str(), sizeof entry.szFileName - 1);
  else
    WriteReport("%s の読み込みに失敗！", background.c_str());
  LoadScreenSurfaces({54, 52, 53, 49, 45, 67});
  ResetMenuCursor();
  // Done before the first LookUpCursorCell, whose choice of entry compares
  // GameProgress.totalScore, and before the automatic save below.
  RecountStageBestTotal(GameProgress, WorldMap);
  TopCursor().column = GameProgress.mapCursorX;
  TopCursor().row = GameProgress.mapCursorY;
  TopCursor().x = 288;
  TopCursor().y = 224;
  SetMapCamera(TopCursor());
  facing = GameProgress.mapHeroFacing;
  LookUpCursorCell();
  saved = TopCursor();
  CreateRankingOverlay();
  if (variant && variant->kind == 0) ShowMapEntryInfo();
  if (GameProgress.autoSave && SceneManager.PreviousScene == SCENE_PLAY && GameProgress.saveSlot >= 0)
    GameProgress.SaveToSlot(GameProgress.saveSlot);
  RenderWorldMap(&SurfaceTable[67]);
  renderedCameraX = cameraX;
  renderedCameraY = cameraY;
  Step = 0;
}

void WorldMapScene::CreateRankingOverlay() {
  if (CreateScreenSurface(272, 352, 1)) DrawRankingOverlay();
}

void WorldMapScene::DrawRankingOverlay() {
  DDSURFACEDATA* overlay = ScreenSurface();
  if (!overlay) return;
  DDFillSurface(overlay, 0);
  DrawRanking(RankingFile, overlay, 0, 0, GameProgress.rankingCategory, -1);
}

// The stage name must be set first, because both the best score and the ranking file are looked up
// by GameProgress.currentStageName.
void WorldMapScene::ShowMapEntryInfo() {
  if (!variant) return;
  SetStageFileName(GameProgress, variant->stageFile);
  bestScore = FindStageBest(GameProgress, GameProgress.currentStageName);
  if (SceneManager.RankingsOn) {
    LoadRankingFile(RankingFile, SceneManager.GameKind, GameProgress.currentStageName);
    StepRankingCategory(GameProgress, SceneManager.GameKind, 0);
    if (ScreenSurface()) DrawRankingOverlay();
  }
}

void WorldMapScene::PrepareMapStageStart() {
  SetStageFileName(GameProgress, CurrentStage.stagePath);
  GameProgress.clearNumber = variant ? variant->clearSwitch : 0;
  GameProgress.stageNumber = 1;
  GameProgress.seriesPart = 1;
  // With carry-over the stage starts with one more than the lives held, so 3 lives give 4, unless
  // lives are infinite. Otherwise each stage starts with the project's fixed number.
  if (SystemData.mapLivesCarryOver) {
    if (CheckedAt(SystemData.infiniteLives, 0))
      GameProgress.startingLives = kUnlimitedLives;
    else
      GameProgress.startingLives = GameProgress.lives + 1;
  } else {
    GameProgress.startingLives = CheckedAt(SystemData.startLives, 0);
  }
  GameProgress.mapEntry = MapEntryNumber(variant);
}

void WorldMapScene::FadeIn() {
  if (ScreenBpp == 8) DrawRankingOverlay();
  DrawWorldMapScreen(!GameProgress.gaveUp);
  if (!MenuFadeInStep()) return;
  if (variant && variant->kind == 0) {
    // After giving up an uncleared stage the hero goes back to the cell he came from; left on the
    // entry, he could be asked about it again at once. From (5, 3) back to (4, 3) the camera
    // becomes (-5, -4). On a cleared entry he stays where he is.
    if (GameProgress.gaveUp) {
      GameProgress.gaveUp = 0;
      if (!IsEntryCleared(variant)) {
        TopCursor().column = GameProgress.previousCursorX;
        TopCursor().row = GameProgress.previousCursorY;
        GameProgress.mapCursorX = TopCursor().column;
        GameProgress.mapCursorY = TopCursor().row;
        SetMapCamera(TopCursor());
        RenderWorldMap(&SurfaceTable[67]);
        renderedCameraX = cameraX;
        renderedCameraY = cameraY;
        LookUpCursorCell();
      }
    } else if (SceneManager.PreviousScene != SCENE_MAP_MENU && !IsEntryCleared(variant) &&
               !IsEntryPassable(variant)) {
      // An uncleared, impassable entry under the hero starts its stage right after the fade,
      // without the question. A return from the map menu skips this and leaves the entry to
      // MapCursor.
      const std::string file = variant->stageFile;
      if (IsConfinedDataName(file) && LoadStageFile(file.c_str(), 1, &StageOriginal)) {
        PrepareMapStageStart();
        GameProgress.previousCursorX = TopCursor().column;
        GameProgress.previousCursorY = TopCursor().row;
        Step = 0;
        State = kLeave;
        SceneManager.NextScene = SCENE_PLAY;
        return;
      }
      ShowErrorBoxF("ステージファイル %s が読み込めません！", file.c_str());
      // A stage that fails to load here asks the main window to close, whereas in StageEntry it
      // only shows the error and makes "play" act as going back.
      PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
      return;
    }
  }
  State = kMapCursor;
}

// Takes at most one step per call, with left tested first, then right, up and down, so there are
// no diagonal moves. The step is made first and undone if the new cell turns out to be blocked.
void WorldMapScene::MoveMapCursor() {
  CursorState& top = TopCursor();
  const int d = Input().Directions;
  if (d & 15) {
    GameProgress.previousCursorX = top.column;
    GameProgress.previousCursorY = top.row;
    saved = top;
  } else {
    return;
  }
  if (d & 1) {
    facing = 2;
    top.column = std::max(top.column - 1, 0);
  } else if (d & 2) {
    facing = 3;
    top.column = std::min(top.column + 1, WorldMap.width - 1);
  } else if (d & 4) {
    facing = 1;
    top.row = std::max(top.row - 1, 0);
  } else if (d & 8) {
    facing = 0;
    top.row = std::min(top.row + 1, WorldMap.height - 1);
  }
  LookUpCursorCell();
  bool blocked = false;
  // A valid entry overrides the ground: kind 2 blocks, and any other kind lets the hero on even
  // where the chip is impassable. Without an entry the chip decides, and a chip number outside
  // chipKinds doesn't block.
  if (variant) {
    blocked = variant->kind == 2;
  } else {
    const int32_t kind = CheckedAt(WorldMap.cells, MapCellIndex(top.column, top.row));
    blocked = kind >= 0 && kind < static_cast<int32_t>(WorldMap.chipKinds.size()) &&
              WorldMap.chipKinds[static_cast<size_t>(kind)].impassable != 0;
  }
  if (blocked) {
    // The hero still turns towards the obstacle, but mapHeroFacing is stored only for a completed
    // step. node and variant still describe the refused cell at this point.
    top = saved;
  } else {
    SetMapCamera(top);
    GameProgress.mapHeroFacing = facing;
    if (cameraX != renderedCameraX || cameraY != renderedCameraY) RenderWorldMap(&SurfaceTable[67]);
    renderedCameraX = cameraX;
    renderedCameraY = cameraY;
  }
  // The cursor's screen position is fixed, because the map scrolls under the hero.
  top.x = 288;
  top.y = 224;
}

void WorldMapScene::HandleRankingButtons() {
  if (Pressed(4)) {
    if (StoryRankingsOn()) {
      RequestSound(6);
      // With story rankings off, the button can only hide an overlay that is still on.
      GameProgress.rankingOverlay = !GameProgress.rankingOverlay;
    } else if (GameProgress.rankingOverlay) {
      GameProgress.rankingOverlay = 0;
    }
    DrawRankingOverlay();
  } else if (Pressed(8) && StoryRankingsOn()) {
    if (CountEnabledRankings(SystemData, SceneManager.GameKind) >= 2) {
      RequestSound(6);
      StepRankingCategory(GameProgress, SceneManager.GameKind, 1);
    }
    DrawRankingOverlay();
  }
}

void WorldMapScene::MapCursor() {
  MoveMapCursor();
  PlayCursorSound(Input(), 3, 0);
  // Needed again after a blocked step, which leaves node and variant on the cell that was refused.
  LookUpCursorCell();
  if (variant && variant->kind == 0) {
    // Loads the entry's score and ranking only when the cell has changed, which avoids reading the
    // ranking file on each frame.
    if (TopCursor().column != lastShown.column || TopCursor().row != lastShown.row) {
      ShowMapEntryInfo();
      lastShown = TopCursor();
    }
    // The position is stored before PushCursor, since TopCursor then means the question's own
    // cursor.
    auto ask = [&] {
      GameProgress.mapCursorX = TopCursor().column;
      GameProgress.mapCursorY = TopCursor().row;
      PushCursor(0);
      Step = 0;
      State = kStageEntry;
    };
    if (!IsEntryPassable(variant)) {
      ask();
      return;
    }
    if (Pressed(1)) {
      // A cleared entry can be played again only if it is marked replayable.
      if (IsEntryCleared(variant) && !variant->replayable) return;
      ask();
      return;
    }
    HandleRankingButtons();
  }
  if (Pressed(2)) {
    RequestSound(4);
    GameProgress.mapCursorX = TopCursor().column;
    GameProgress.mapCursorY = TopCursor().row;
    Step = 0;
    State = kLeave;
    SceneManager.NextScene = SCENE_MAP_MENU;
    return;
  }
  DrawWorldMapScreen(true);
}

void WorldMapScene::StageEntry() {
  // Loads the stage once and goes straight on to the question in the same call; later calls find
  // Step at 1.
  if (Step == 0) {
    RequestSound(1);
    const std::string file = variant ? variant->stageFile : std::string();
    stageLoaded = IsConfinedDataName(file) && LoadStageFile(file.c_str(), 1, &StageOriginal);
    if (!stageLoaded) ShowErrorBoxF("ステージファイル %s が読み込めません！", file.c_str());
    // The cursor starts on row 1, the answer that goes back, so confirming without moving does not
    // start the stage.
    TopCursor().row = 1;
    Step = 1;
  } else if (Step != 1) {
    return;
  }
  WorldMapLayout.questionX = TextBoxLeft(304, 10, 2, 1);
  MoveGridCursor(Input(), WorldMapLayout.questionX, WorldMapLayout.questionY, 0, 16, 1, 2);
  PlayCursorSound(Input(), 2, 0);
  bool back = false;
  if (Pressed(1)) {
    RequestSound(1);
    if (TopCursor().row == 0 && stageLoaded) {
      GameProgress.mapHeroFacing = facing;
      PrepareMapStageStart();
      Step = 0;
      State = kLeave;
      SceneManager.NextScene = SCENE_PLAY;
      return;
    }
    back = true;
  } else if (Pressed(2)) {
    RequestSound(2);
    back = true;
  }
  if (back) {
    // The question's cursor has to go first, so that TopCursor is the map's cursor again when the
    // position is restored below.
    PopCursor(1);
    // Declining an impassable entry moves the hero back to the cell saved before his last step;
    // otherwise MapCursor would ask again at once. On a passable entry he stays.
    if (!IsEntryPassable(variant)) {
      TopCursor() = saved;
      GameProgress.mapCursorX = saved.column;
      GameProgress.mapCursorY = saved.row;
      SetMapCamera(TopCursor());
      if (cameraX != renderedCameraX || cameraY != renderedCameraY) RenderWorldMap(&SurfaceTable[67]);
      renderedCameraX = cameraX;
      renderedCameraY = cameraY;
      LookUpCursorCell();
      lastShown = TopCursor();
    }
    Step = 0;
    State = kMapCursor;
    return;
  }
  HandleRankingButtons();
  DrawWorldMapScreen(true);
  DrawTextBox(WorldMapLayout.questionX, WorldMapLayout.questionY, 10, 2, 1);
  DrawAccessoryIcon(64, 0, 16, TopCursor().x, TopCursor().y);
}

void WorldMapScene::Leave() {
  DrawWorldMapScreen(true);
  // The scene changes only once the fade has finished; until then the map is still drawn on each
  // call.
  if (!MenuFadeOutStep()) return;
  DDFillSurface(&BackBuffer, 16);
  ResetMenuCursor();
  SceneManager.PreviousScene = SCENE_WORLD_MAP;
  SceneManager.CurrentScene = SceneManager.NextScene;
}

void WorldMapScene::DrawMapHero() {
  // Top left corner of each facing's first frame in surface 49, indexed by facing; the second
  // frame lies 32 pixels to the right.
  static const int kSource[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
  const int f = std::clamp(facing, 0, 3);
  // The counter runs from 1 to 80, with the first frame up to 40 and the second from 41. Facing 2
  // at 41 reads from x 64 + 32 = 96, y 96.
  if (++heroAnimation > 80) heroAnimation = 1;
  const int frame = heroAnimation > 40 ? 1 : 0;
  DDBltFast(&BackBuffer, 288, 224, 32, 32, &SurfaceTable[49], kSource[f][0] + 32 * frame, kSource[f][1], 1);
}

void WorldMapScene::DrawWorldMapScreen(bool withInfo) {
  DDSURFACEDATA* image = &SurfaceTable[67];
  // A lost surface no longer holds its picture, so the map is rendered again before it is copied.
  if (image->bLost) {
    image->bLost = 0;
    RenderWorldMap(image);
  }
  DDBltFast(&BackBuffer, 0, 0, 640, 480, image, 0, 0, 0);
  DrawMapHero();
  if (SystemData.livesOnWorldMap) {
    const bool unlimited = GameProgress.lives == kUnlimitedLives;
    const int n = unlimited ? 1 : std::min(CountDigits(GameProgress.lives), 10);
    // Keeps the right edge at 621 for any digit count: 12 lives give n = 2, x = 573 and a window
    // of 48 pixels, one 16-pixel column for the icon and two for digits.
    const int x = 605 - 16 * n;
    Fonts[1].DrawWindow(&BackBuffer, x, 17, (n + 1) * 16, 20);
    DDBltFast(&BackBuffer, x, 19, 16, 16, &SurfaceTable[49], 0, 48, 1);
    if (unlimited)
      Fonts[1].DrawString(&BackBuffer, x + 16, 19, "∞");
    else
      Fonts[1].DrawStringF(&BackBuffer, x + 16, 19, "%d", GameProgress.lives);
  }
  if (!withInfo || !variant || variant->kind != 0) return;
  DDSURFACEDATA* overlay = ScreenSurface();
  if (StoryRankingsOn() && GameProgress.rankingOverlay && overlay) {
    if (overlay->bLost) {
      overlay->bLost = 0;
      DrawRankingOverlay();
    }
    DDBltFast(&BackBuffer, WorldMapLayout.overlayX, WorldMapLayout.overlayY, overlay->nWidth, overlay->nHeight,
              overlay, 0, 0, 0);
  }
  const bool showBest = SystemData.bestScoreOnWorldMap && bestScore > 0;
  // The lowest line sits at 204, just above the hero at 224; a best score takes that place and
  // moves the caption up by 20.
  const int captionY = showBest ? 184 : 204;
  const int n = CountCharacters(variant->caption.c_str());
  if (n >= 1)
    Fonts[1].DrawStringInWindowF(&BackBuffer, 304 - 8 * n, captionY, 16 * n, 16, "%s", variant->caption.c_str());
  if (showBest) {
    const std::string& label = CheckedAt(SystemData.MessageTable, 2);
    // Centred on 304, the middle of the hero's cell. A label of 4 characters with the score 1500
    // is 16 * 8 = 128 wide and starts at 240.
    const int w = 16 * (CountCharacters(label.c_str()) + CountDigits(bestScore));
    Fonts[1].DrawStringInWindowF(&BackBuffer, 304 - w / 2, captionY + 20, w, 16, "%s%d", label.c_str(), bestScore);
  }
}

// Paints from back to front: colour, background picture, chips, then entry markers. Cleared states
// are fixed into the picture here, so a changed switch shows only after another render.
void WorldMapScene::RenderWorldMap(DDSURFACEDATA* image) {
  DDFillRect(image, 0, 0, 640, 480, static_cast<DWORD>(WorldMap.backgroundColour));
  // A negative camera moves the destination, a positive one the source. cameraX -3 draws the
  // picture from x 96, while cameraX 2 reads it from x 64.
  if (WorldMap.backgroundShown)
    DDBltFast(image, std::max(0, -32 * cameraX), std::max(0, -32 * cameraY), 640, 480, &SurfaceTable[54],
              std::max(0, 32 * cameraX), std::max(0, 32 * cameraY), 0);
  DDBeginBatch(0);
  for (int row = 0; row < 15; ++row)
    for (int column = 0; column < 20; ++column) {
      const int x = column + cameraX, y = row + cameraY;
      // Cells beyond the map's edge are left out, so the colour or background picture shows there.
      if (x < 0 || y < 0 || x >= WorldMap.width || y >= WorldMap.height) continue;
      const int32_t kind = CheckedAt(WorldMap.cells, WorldMap.CellIndex(x, y));
      if (kind < 0 || kind >= static_cast<int32_t>(WorldMap.chipKinds.size())) continue;
      const int p = WorldMap.chipKinds[static_cast<size_t>(kind)].pictureIndex;
      // The chip sheet has five pictures to a row: index 7 is column 2, row 1, read from (64, 32).
      DDBltFast(image, 32 * column, 32 * row, 32, 32, &SurfaceTable[52], 32 * (p % 5), 32 * (p / 5), 1);
    }
  DDEndBatch();
  DDBeginBatch(0);
  for (WorldMapNode& n : WorldMap.nodes) {
    const WorldMapEntry* v = SelectMapEntryVariant(&n);
    if (!v) continue;
    DDBltFast(image, 32 * (n.column - cameraX), 32 * (n.row - cameraY), 32, 32, &SurfaceTable[53],
              IsEntryCleared(v) ? 32 : 0, 32 * v->markerRow, 1);
  }
  DDEndBatch();
}
