/*
 * Keeps the cursors of nested menus on a stack and moves, sounds and draws for whichever menu owns
 * the top state. The move functions read the direction bits (1 left, 2 right, 4 up, 8 down),
 * change the top state's index and then compute its pixel position, so a menu moves first and
 * draws its icon afterwards. The text boxes are measured from MessageTable lines at 16 pixels a
 * character, and their position and drawing share one measurement.
 */
#include "scenes/menu_cursor.h"

#include <algorithm>
#include <string>

#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/font.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/window_requests.h"
#include "runtime/checked_access.h"
#include "runtime/player_input.h"
#include "runtime/text_helpers.h"
#include "sound/sound_effects.h"

MenuCursorStackObject MenuCursorStack;

MenuCursorStackObject::MenuCursorStackObject() { Reset(); }

// Needs at least one state, since back() on an empty vector is undefined. Growing the vector can
// move its elements, which is why old pointers cannot be kept.
void MenuCursorStackObject::TakePointers() {
  Top = &States.back();
  Below = States.size() >= 2 ? &States[States.size() - 2] : nullptr;
}

// Erases the half-open range from first to last, with last cut to the size. It leaves Top and
// Below as they were, so the caller has to take them again.
void MenuCursorStackObject::EraseStates(size_t first, size_t last) {
  last = std::min(last, States.size());
  if (first < last) States.erase(States.begin() + static_cast<std::ptrdiff_t>(first),
                                 States.begin() + static_cast<std::ptrdiff_t>(last));
}

void MenuCursorStackObject::Reset() {
  if (States.size() > 1) EraseStates(1, States.size());
  // The vector is empty when the constructor calls this, so the first state is made here.
  if (States.empty()) States.emplace_back();
  States[0] = CursorState{};
  TakePointers();
}

CursorState* MenuCursorStackObject::Push(int mode) {
  // Copied by value because emplace_back may reallocate and leave a reference dangling.
  const CursorState previous = States.back();
  States.emplace_back();
  if (mode == 1) States.back() = previous;
  TakePointers();
  return Below;
}

void MenuCursorStackObject::Pop(int mode) {
  // Refusing to remove the last state keeps Top valid, so an unmatched pop has no effect.
  if (States.size() < 2) return;
  const CursorState removed = States.back();
  States.pop_back();
  if (mode == 0) States.back() = CursorState{};
  if (mode == 2) States.back() = removed;
  TakePointers();
}

void ResetMenuCursor() { MenuCursorStack.Reset(); }
CursorState* PushCursor(int mode) { return MenuCursorStack.Push(mode); }
void PopCursor(int mode) { MenuCursorStack.Pop(mode); }
// The reference holds until the next push, pop or reset; take it again after one of these.
CursorState& TopCursor() { return *MenuCursorStack.Top; }

void MoveGridCursor(const PlayerInput& input, int x0, int y0, int dx, int dy, int columns, int rows) {
  if (columns < 0 || rows < 0) return;
  CursorState& c = TopCursor();
  const int d = input.Directions;
  if (d & 1)
    --c.column;
  else if (d & 2)
    ++c.column;
  if (d & 4)
    --c.row;
  else if (d & 8)
    ++c.row;
  // Stepping past an edge wraps: with 4 rows, row 3 moved down becomes 4 and then 0, and row 0
  // moved up becomes 3.
  if (c.row < 0) c.row = rows - 1;
  if (c.row >= rows) c.row = 0;
  if (c.column < 0) c.column = columns - 1;
  if (c.column >= columns) c.column = 0;
  c.x = x0 + dx * c.column;
  c.y = y0 + dy * c.row;
}

void MoveListCursor(const PlayerInput& input, int vertical, int& top, int start, int step, int fixed, int visible,
                    int total, int pageJumps) {
  CursorState& c = TopCursor();
  int& index = vertical ? c.row : c.column;
  const int d = input.Directions;
  // The window scrolls only when the cursor is on its first or last visible line. With 10 visible
  // lines and top 0, moving down from index 9 gives top 1 and index 10.
  if (d & 4) {
    if (index - top < 1) --top;
    --index;
  } else if (d & 8) {
    if (index - top >= visible - 1) ++top;
    ++index;
  }
  // A page moves by visible - 1, so one line stays in view: from top 0 and index 3 with 10 lines,
  // right gives top 9 and index 12. When the list already shows its end or start, the cursor jumps
  // to the last or first item.
  if (pageJumps) {
    if (d & 2) {
      if (top == total - visible) {
        index = total - 1;
      } else {
        top += visible - 1;
        index += visible - 1;
      }
    } else if (d & 1) {
      if (top == 0) {
        index = 0;
      } else {
        top -= visible - 1;
        index -= visible - 1;
      }
    }
  }
  // The order matters for an empty list: total 0 gives -1 here, and the next check brings it back
  // to 0.
  if (index > total - 1) index = total - 1;
  if (index < 0) index = 0;
  if (top < 0)
    top = 0;
  else if (top > std::max(total - visible, 0))
    top = std::max(total - visible, 0);
  // The position depends on the line inside the window, not on the index: index 12 with top 9 is
  // the fourth line, start + 3 * step.
  const int along = start + step * (index - top);
  if (vertical) {
    c.y = along;
    c.x = fixed;
  } else {
    c.x = along;
    c.y = fixed;
  }
}

// Looks at the direction bits, not at the cursor, so the sound also plays when a list is already
// at its end.
void PlayCursorSound(const PlayerInput& input, int axes, int sound) {
  const int d = input.Directions;
  const bool horizontal = (axes & 1) && (d & 3);
  const bool verticalMove = (axes & 2) && (d & 12);
  if (!horizontal && !verticalMove) return;
  if (SoundSlots.empty()) return;
  SoundSlot& slot = CheckedAt(SoundSlots, sound);
  if (horizontal) PlaySoundSlot(slot, 0);
  if (verticalMove) PlaySoundSlot(slot, 0);
}

// Gives 0 when rankings are off for the kind, whatever its categories say, and looks at no more
// than the first five.
int CountEnabledRankings(const SystemDataRecord& system, int gameKind) {
  const RankingSettings& settings = CheckedAt(system.rankingSettings, gameKind);
  if (!settings.rankingsOn) return 0;
  int n = 0;
  for (size_t i = 0; i < settings.categories.size() && i < 5; ++i)
    if (settings.categories[i]) ++n;
  return n;
}

namespace {
int LongestLine(int first, int count) {
  int c = 0;
  for (int i = first; i < first + count; ++i)
    c = std::max(c, CountCharacters(CheckedAt(SystemData.MessageTable, i).c_str()));
  return c;
}
}  // namespace

// A longest line of 11 characters plus the cursor column is 12 * 16 = 192 pixels, so a box centred
// on 320 starts at 224.
int TextBoxLeft(int x, int first, int count, int cursorColumn) {
  const int c = LongestLine(first, count);
  return x - ((c + (cursorColumn ? 1 : 0)) * 16) / 2;
}

void DrawTextBox(int x, int y, int first, int count, int cursorColumn) {
  if (count <= 0) return;
  int c = LongestLine(first, count);
  if (cursorColumn) ++c;
  std::string text;
  for (int i = first; i < first + count; ++i) {
    const std::string& line = CheckedAt(SystemData.MessageTable, i);
    // The blank in front of each line leaves the column in which the caller draws its icon.
    text += cursorColumn ? " " : "";
    text += line;
    text += "\n";
  }
  // Passing the text through "%s" keeps a percent sign in a message from being read as a format.
  Fonts[1].DrawStringInWindowF(&BackBuffer, x, y, c * 16, count * 16, "%s", text.c_str());
}

void DrawSaveSlotList(DDSURFACEDATA* surface, int x, int y, std::vector<SaveSlotHeader>& slots, int first, int rows) {
  Fonts[1].DrawWindow(surface, x, y, 320, rows * 16);
  for (int i = 0; i < rows; ++i) {
    if (i != rows - 1) DDFillRect(surface, x, y + 16 * i + 15, 320, 1, 240);
    // Past the last slot the loop ends, but the window keeps the height of all the rows asked for.
    if (slots.empty() || first + i >= static_cast<int>(slots.size())) break;
    Fonts[1].DrawStringF(surface, x + 16, y + 16 * i, "%d", first + i + 1);
    DrawSaveSlotDate(CheckedAt(slots, first + i), surface, x + 64, y + 16 * i);
  }
}

void DrawSaveSlotDate(const SaveSlotHeader& slot, DDSURFACEDATA* surface, int x, int y) {
  // An unused slot shows just the number drawn by DrawSaveSlotList.
  if (!slot.exists) return;
  const SaveTime& t = slot.saveTime;
  Fonts[1].DrawStringF(surface, x, y, "%04d/%02d/%02d %02d:%02d\n", t.year, t.month, t.day, t.hour, t.minute);
}
