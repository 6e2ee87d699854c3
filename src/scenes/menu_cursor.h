// The shared menu cursor (a stack of cursor states, so a sub-menu gives its parent's cursor back
// untouched), the cursor-move sound, the centred text boxes of message lines and the save-slot
// list that every menu draws.
#pragma once
#include <vector>

#include "gfx/dd_types.h"

struct PlayerInput;
class SaveSlotHeader;
class SystemDataRecord;

struct CursorState {
  int column = 0;
  int row = 0;
  int x = 0;  // screen position computed by the last move
  int y = 0;
};

// The vector never becomes empty; Top is always its last element and Below the one under it
// (null while one state is held). Both are taken again after every change of the vector.
class MenuCursorStackObject {
 public:
  MenuCursorStackObject();
  MenuCursorStackObject(const MenuCursorStackObject&) = delete;
  MenuCursorStackObject& operator=(const MenuCursorStackObject&) = delete;

  void Reset();
  // Mode 1 copies the previous top into the new one; returns the state below the new top.
  CursorState* Push(int mode);
  // Only with two states or more. The new top is zeroed (0), kept (1) or given the removed
  // state's values (2).
  void Pop(int mode);
  void EraseStates(size_t first, size_t last);

  CursorState* Top = nullptr;
  CursorState* Below = nullptr;
  std::vector<CursorState> States;

 private:
  void TakePointers();
};

extern MenuCursorStackObject MenuCursorStack;

void ResetMenuCursor();
CursorState* PushCursor(int mode);
void PopCursor(int mode);
CursorState& TopCursor();

// Moves the top state in a grid (wrapping) and sets its x, y from the origin and the steps.
void MoveGridCursor(const PlayerInput& input, int x0, int y0, int dx, int dy, int columns, int rows);
// Moves the top state in a scrolling list (no wrap); top is the first visible index.
void MoveListCursor(const PlayerInput& input, int vertical, int& top, int start, int step, int fixed, int visible,
                    int total, int pageJumps);
// Axes bit 1 horizontal, bit 2 vertical: the sound slot plays once per axis that moved.
void PlayCursorSound(const PlayerInput& input, int axes, int sound);

int CountEnabledRankings(const SystemDataRecord& system, int gameKind);

// Left edge of a box of message lines first..first+count-1 centred on x.
int TextBoxLeft(int x, int first, int count, int cursorColumn);
void DrawTextBox(int x, int y, int first, int count, int cursorColumn);
void DrawSaveSlotList(DDSURFACEDATA* surface, int x, int y, std::vector<SaveSlotHeader>& slots, int first, int rows);
void DrawSaveSlotDate(const SaveSlotHeader& slot, DDSURFACEDATA* surface, int x, int y);
