// What the five menu scenes share: the frame's input latch, the screen music request, one fade
// step, the surface-table entries of a screen, the screen's own surfaces and the enabled items of
// a project menu.
#pragma once
#include <vector>

#include "scene/scene_manager.h"
#include "gfx/dd_types.h"

class MenuItemRecord;
struct PlayerInput;

// The current screen's own surfaces (the menus keep one: a menu picture, a list or an overlay)
// and their creation parameters, restored with the other groups after a surface loss.
extern std::vector<DDSURFACEDATA> ScreenSurfaces;
extern std::vector<DDSURFACEFILE> ScreenSurfaceFiles;

class MenuScene : public Scene {
 public:
  explicit MenuScene(int latchMask) : latchMask_(latchMask) {}
  // Key repeat and the button latch on player 1's input, then the scene's state.
  void Update() override;

 protected:
  static PlayerInput& Input();
  static bool Pressed(int button);  // newly pressed this frame (after the latch)

 private:
  int latchMask_;
};

// Screen music 0..3 (title, world map, challenge, options): requested from the main window when
// the screen's music number is 0 or differs from the scene manager's current one.
void RequestScreenMusic(int screen);
// One step of the fade over the scene manager's fade length; true on the step that completes.
bool MenuFadeInStep();
bool MenuFadeOutStep();
// Loads surface-table entries; false after posting WM_CLOSE.
bool LoadScreenSurfaces(std::initializer_list<int> entries);
void ReleaseScreenSurfaces(std::initializer_list<int> entries);
// Releases and empties ScreenSurfaces and ScreenSurfaceFiles.
void ClearScreenSurfaceList();
// Creates the screen's one surface (element 0); false after posting WM_CLOSE.
bool CreateScreenSurface(int width, int height, int key);
DDSURFACEDATA* ScreenSurface();
// The indices of the enabled items, at most `limit`; item 0 alone when none is enabled.
std::vector<int> EnabledMenuItems(const std::vector<MenuItemRecord>& items, int limit);
// Copies surface-table entry 49's 16x16 or 32x32 icon at (sx, sy) to the back buffer.
void DrawAccessoryIcon(int sx, int sy, int size, int x, int y);
