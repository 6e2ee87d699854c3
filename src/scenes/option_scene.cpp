/*
 * Shows the options as a list and changes them in place. Enter collects the enabled rows and draws
 * them once onto a screen surface, which DrawFrame then copies each frame. Options works in two
 * steps: step 1 moves over the rows, and step 2 changes the chosen value through the pointer
 * edited, straight in OptionData. A change is therefore live at once, and cancelling has to write
 * oldValue back. Leave waits for the fade, then applies the music switch, saves the options and
 * hands over to the next scene.
 */
#include "scenes/option_scene.h"

#include <algorithm>
#include <string>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "runtime/window_requests.h"
#include "scene/palette.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/font.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "records/project_paths.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"
#include "scenes/menu_cursor.h"
#include "sound/music_manager.h"
#include "sound/sound_effects.h"

namespace {
enum OptionState { kFadeIn = 0, kOptions = 1, kLeave = 2 };

// Gives an empty text for the back row and for an entry mode outside the project's name list;
// DrawOptionList then draws no value beside the label.
std::string ValueText(int item) {
  std::string text;
  switch (item) {
    case OPTION_PALETTE: FormatPaddedNumber(text, OptionData.paletteSet, 0, 0, 0); break;
    case OPTION_MUSIC: text = OptionData.titleMusicOn ? "ON" : "OFF"; break;
    case OPTION_VOLUME: FormatPaddedNumber(text, OptionData.soundVolume, 0, 0, 0); break;
    case OPTION_ENTRY_MODE:
      if (OptionData.rankingEntryMode >= 0 &&
          OptionData.rankingEntryMode < static_cast<int32_t>(SystemData.rankingEntryModeNames.size()))
        text = SystemData.rankingEntryModeNames[static_cast<size_t>(OptionData.rankingEntryMode)];
      break;
    case OPTION_RANKING_NAME: text = OptionData.rankingName; break;
    default: break;
  }
  return text;
}
}  // namespace

// Compares the switch with the real state of the music manager, so a call with nothing changed
// does nothing. CurrentBgm is cleared in both branches because the track it named no longer plays.
void ApplyTitleBgmOption() {
  const bool initialised = MusicManagerInitialised();
  if (initialised && !OptionData.titleMusicOn) {
    ShutdownMusicManager();
    SceneManager.CurrentBgm = 0;
  } else if (!initialised && OptionData.titleMusicOn) {
    ShutdownMusicManager();
    InitMusicManager(1, OggMusicFiles, MidiMusicFiles, 5);
    SceneManager.CurrentBgm = 0;
  }
}

OptionScene::OptionScene() : MenuScene(3) {
  // State takes the OptionState values, so the handlers are added in that enum's order.
  AddStateHandler(&OptionScene::FadeIn);
  AddStateHandler(&OptionScene::Options);
  AddStateHandler(&OptionScene::Leave);
}

OptionScene::~OptionScene() {
  ReleaseScreenSurfaces({49, 45});
  ClearScreenSurfaceList();
}

void OptionScene::Enter() {
  RequestScreenMusic(3);
  LoadScreenSurfaces({49, 45});
  ResetMenuCursor();
  // rows maps a screen row to its option index. With the music row disabled it holds 0, 2, 3, 4,
  // 5, so screen row 1 is the volume. The limit of 6 matches the size of rows.
  std::vector<int> enabled = EnabledMenuItems(SystemData.optionsMenu, 6);
  rowCount = static_cast<int>(enabled.size());
  std::copy(enabled.begin(), enabled.end(), rows);
  if (CreateScreenSurface(640, 480, 0)) DrawOptionList(ScreenSurface());
  Step = 0;
}

void OptionScene::DrawOptionList(DDSURFACEDATA* surface) {
  if (!surface) return;
  Fonts[2].DrawWindow(surface, 1, 1, 638, 478);
  const std::string& title = CheckedAt(SystemData.titleMenu, 5).label;
  // Starts 16 pixels left of the centre per character: a title of four characters begins at 320 -
  // 64 = 256.
  Fonts[2].DrawString(surface, 320 - 16 * CountCharacters(title.c_str()), 32, title.c_str());
  for (int i = 0; i < rowCount; ++i) {
    const int y = 96 + 16 * i;
    Fonts[1].DrawString(surface, 64, y, CheckedAt(SystemData.optionsMenu, rows[i]).label.c_str());
    const std::string value = ValueText(rows[i]);
    if (!value.empty()) Fonts[1].DrawString(surface, 208, y, value.c_str());
  }
}

void OptionScene::DrawFrame() {
  DDSURFACEDATA* list = ScreenSurface();
  if (list) {
    // A lost surface has no valid contents, so the list is drawn again before it is copied and the
    // mark is cleared.
    if (list->bLost) {
      DrawOptionList(list);
      list->bLost = 0;
    }
    DDBltFast(&BackBuffer, 0, 0, 640, 480, list, 0, 0, 0);
  }
  CyclePaletteColours();
}

void OptionScene::FadeIn() {
  if (ScreenBpp == 8) DrawOptionList(ScreenSurface());
  DrawFrame();
  if (MenuFadeInStep()) State = kOptions;
}

// Makes a palette or volume change take effect at once. It serves both a new value and the
// restored one after a cancel. The music switch is not handled here; it waits for
// ApplyTitleBgmOption in Leave.
void OptionScene::ApplyEditedValue() {
  if (editedItem == OPTION_PALETTE) ApplyPaletteVariant(OptionData.paletteSet);
  if (editedItem == OPTION_VOLUME) {
    // The clamp keeps a stored volume outside 0 to 10 from indexing past the step table.
    const int volume = SoundVolumeSteps[std::clamp(OptionData.soundVolume, 0, 10)];
    for (SoundSlot& slot : SoundSlots) SetSoundSlotVolume(slot, 0, volume, 0);
  }
}

void OptionScene::Options() {
  if (Step == 0) {
    TopCursor() = CursorState{};
    Step = 1;
  }
  if (Step == 1) {
    MoveGridCursor(Input(), 48, 96, 0, 16, 1, rowCount);
    PlayCursorSound(Input(), 2, 0);
    if (Pressed(1)) {
      RequestSound(1);
      editedItem = rows[std::clamp(TopCursor().row, 0, rowCount - 1)];
      switch (editedItem) {
        case OPTION_PALETTE:
        case OPTION_MUSIC:
        case OPTION_VOLUME:
        case OPTION_ENTRY_MODE: {
          // Both arrays are indexed by editedItem, so their order must follow OPTION_PALETTE to
          // OPTION_ENTRY_MODE, and the case labels above must stay within 0 to 3.
          static constexpr int32_t kMaximum[4] = {23, 1, 10, 3};
          int32_t* members[4] = {&OptionData.paletteSet, &OptionData.titleMusicOn, &OptionData.soundVolume,
                                 &OptionData.rankingEntryMode};
          edited = members[editedItem];
          minimum = 0;
          maximum = kMaximum[editedItem];
          oldValue = *edited;
          // The row's cursor stays on the stack below the new one; step 2 reads it for drawing and
          // PopCursor returns to it.
          PushCursor(0);
          Step = 2;
          return;
        }
        case OPTION_RANKING_NAME:
          // NameEntryTarget picks the options' name because TitleItem is 5 when the title menu led
          // here. The list is redrawn afterwards to show the new name.
          SendDialogRequest(WindowRequest::NameDialog, 0, NameDialogDone);
          DrawOptionList(ScreenSurface());
          DrawFrame();
          DrawAccessoryIcon(64, 0, 16, TopCursor().x, TopCursor().y);
          return;
        default:
          SceneManager.NextScene = SCENE_TITLE;
          Step = 0;
          State = kLeave;
          return;
      }
    }
    if (Pressed(2)) {
      RequestSound(2);
      SceneManager.NextScene = SCENE_TITLE;
      Step = 0;
      State = kLeave;
      return;
    }
    DrawFrame();
    DrawAccessoryIcon(64, 0, 16, TopCursor().x, TopCursor().y);
    return;
  }
  if (Step != 2 || !edited) return;
  const int d = Input().Directions;
  if (d & 12) {
    *edited += (d & 4) ? 1 : -1;
    // Stepping past one end wraps to the other: volume 10 goes up to 11 and becomes 0, and volume
    // 0 goes down to -1 and becomes 10. A stored value above the maximum also returns to the range
    // on the first step.
    if (*edited > maximum) *edited = minimum;
    if (*edited < minimum) *edited = maximum;
    ApplyEditedValue();
    DrawOptionList(ScreenSurface());
  }
  PlayCursorSound(Input(), 2, 0);
  if (Pressed(1)) {
    RequestSound(1);
    PopCursor(1);
    Step = 1;
    return;
  }
  if (Pressed(2)) {
    RequestSound(2);
    *edited = oldValue;
    // The edited value had already been applied, so restoring the number alone would leave the
    // palette or volume changed.
    ApplyEditedValue();
    PopCursor(1);
    Step = 1;
    DrawOptionList(ScreenSurface());
    return;
  }
  DrawFrame();
  // The row's cursor gives the height of both icons: one at the row itself, one at x 192, just
  // left of the values at 208.
  if (MenuCursorStack.Below) {
    DrawAccessoryIcon(80, 0, 16, MenuCursorStack.Below->x, MenuCursorStack.Below->y);
    DrawAccessoryIcon(64, 0, 16, 192, MenuCursorStack.Below->y);
  }
}

void OptionScene::Leave() {
  // Called each frame until the fade has ended; the rest then runs once, since the last line
  // switches scenes. A failed save is reported and the scene changes all the same.
  if (!MenuFadeOutStep()) return;
  DDFillSurface(&BackBuffer, 16);
  ApplyTitleBgmOption();
  if (!OptionData.SaveFile(PathTable[kPathOptions])) WriteReport("%s の保存に失敗しました", PathTable[kPathOptions].c_str());
  ResetMenuCursor();
  SceneManager.PreviousScene = SCENE_OPTIONS;
  SceneManager.CurrentScene = SceneManager.NextScene;
}
