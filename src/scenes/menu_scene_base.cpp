/*
 * Gives the menu scenes their input step, music requests, fades and surfaces. Update prepares
 * player 1's input before the state handler runs, which is what Pressed depends on. A surface that
 * cannot be loaded or created posts WM_CLOSE; the message is only queued, so the scene goes on
 * running for a while and must cope with a null ScreenSurface.
 */
#include "scenes/menu_scene_base.h"

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "runtime/window_requests.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"
#include "gfx/effect_colour.h"
#include "gfx/surface_table.h"
#include "platform/messages.h"
#include "records/system_data.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"

std::vector<DDSURFACEDATA> ScreenSurfaces;
std::vector<DDSURFACEFILE> ScreenSurfaceFiles;

void MenuScene::Update() {
  PlayerInput& input = Input();
  input.ApplyKeyRepeat();
  input.LatchButtons(static_cast<uint16_t>(latchMask_));
  Scene::Update();
}

PlayerInput& MenuScene::Input() { return CheckedAt(PlayerInputs, 0); }

bool MenuScene::Pressed(int button) { return (Input().Buttons & button) != 0; }

// The message carries the screen index, not the music number. CurrentBgm is set first because
// SendMessage returns only after the window has handled the message.
void RequestScreenMusic(int screen) {
  const int n = CheckedAt(SystemData.screenMusic, screen);
  if (n != 0 && n == SceneManager.CurrentBgm) return;
  SceneManager.CurrentBgm = n;
  SendMessage(MainWindowHandle, WindowRequest::PlayMusic, static_cast<WPARAM>(screen), 0);
}

namespace {
// A FadeLength of 30 gives steps of 3.0; zero or less takes the whole 90 in one step and avoids
// the division.
double FadeStep() { return SceneManager.FadeLength > 0 ? 90.0 / SceneManager.FadeLength : 90.0; }
}  // namespace

bool MenuFadeInStep() { return DDFadeIn(WorkPalette, 0, 255, 0, 0, 0, FadeStep(), BasePalette, false); }
bool MenuFadeOutStep() { return DDFadeOut(WorkPalette, 0, 255, 0, 0, 0, FadeStep(), BasePalette, false); }

bool LoadScreenSurfaces(std::initializer_list<int> entries) {
  std::vector<int> list(entries);
  if (DDLoadSurfaceTable(SurfaceTable, list.data(), static_cast<int>(list.size()))) return true;
  PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
  return false;
}

void ReleaseScreenSurfaces(std::initializer_list<int> entries) {
  for (int i : entries)
    if (i >= 0 && i < kSurfaceTableSize) DDReleaseSurface(&SurfaceTable[i]);
}

void ClearScreenSurfaceList() {
  DDReleaseSurfaceVector(ScreenSurfaces);
  ScreenSurfaces.clear();
  ScreenSurfaceFiles.clear();
}

bool CreateScreenSurface(int width, int height, int key) {
  // Emptying the list first makes the new surface element 0, the one ScreenSurface returns.
  // Pointers taken from it earlier are no longer valid.
  ClearScreenSurfaceList();
  if (DDCreateSurfaceInVector(ScreenSurfaces, ScreenSurfaceFiles, width, height, key, 1, 0, 0)) return true;
  PostMessage(MainWindowHandle, WM_CLOSE, 0, 0);
  return false;
}

DDSURFACEDATA* ScreenSurface() { return ScreenSurfaces.empty() ? nullptr : &ScreenSurfaces[0]; }

// The position in the result is the menu row and the value is the item's index: items 0, 2 and 3
// enabled give {0, 2, 3}. The fallback to 0 also covers an empty item list.
std::vector<int> EnabledMenuItems(const std::vector<MenuItemRecord>& items, int limit) {
  std::vector<int> enabled;
  for (size_t i = 0; i < items.size() && static_cast<int>(enabled.size()) < limit; ++i)
    if (items[i].enabled) enabled.push_back(static_cast<int>(i));
  if (enabled.empty()) enabled.push_back(0);
  return enabled;
}

// Entry 49 has to be loaded by the scene's Enter before this is called.
void DrawAccessoryIcon(int sx, int sy, int size, int x, int y) {
  DDBltFast(&BackBuffer, x, y, size, size, &SurfaceTable[49], sx, sy, 1);
}
