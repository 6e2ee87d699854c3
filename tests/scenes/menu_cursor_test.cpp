/*
 * Drives the menu cursor helpers directly, without a running scene. A move test writes a starting
 * cell into the top cursor, calls the grid or list move with a direction mask, and reads back both
 * the cell and the pixel position derived from it. The stack tests check what a push or pop does
 * to the state beneath. The cursor stack and SystemData are globals, so the tests reset or restore
 * them around their work.
 */
#include "scenes/menu_cursor.h"

#include <gtest/gtest.h>

#include "records/system_data.h"
#include "runtime/player_input.h"

namespace {

PlayerInput WithDirections(int bits) {
  PlayerInput input;
  input.Directions = static_cast<uint16_t>(bits);
  return input;
}

constexpr int L = 1, R = 2, U = 4, D = 8;

class MenuCursorTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMenuCursor(); }
  void TearDown() override { ResetMenuCursor(); }
};

TEST_F(MenuCursorTest, GridMovesWrapAndPlaceTheCursor) {
  // Starting cell, input and grid size, then the expected cell. The pixel position follows from
  // the cell: left from column 0 of 4 ends on column 3, so x is 100 + 10 * 3 = 130.
  struct Case {
    const char* name;
    int startColumn, startRow, directions, columns, rows;
    int column, row;
  };
  const Case cases[] = {
      {"down from the last row wraps to the first", 0, 2, D, 1, 3, 0, 0},
      {"up from the first row wraps to the last", 0, 0, U, 1, 3, 0, 2},
      {"a row out of range comes back without input", 0, 7, 0, 1, 3, 0, 0},
      {"left before right, up before down", 1, 1, L | R | U | D, 3, 3, 0, 0},
      {"horizontal and vertical in one call", 0, 0, R | D, 3, 3, 1, 1},
      {"left from column 0 wraps", 0, 0, L, 4, 1, 3, 0},
  };
  for (const Case& c : cases) {
    // The cursor outlives a case, so it is cleared before the next start cell is written.
    ResetMenuCursor();
    TopCursor().column = c.startColumn;
    TopCursor().row = c.startRow;
    MoveGridCursor(WithDirections(c.directions), 100, 200, 10, 16, c.columns, c.rows);
    EXPECT_EQ(TopCursor().column, c.column) << c.name;
    EXPECT_EQ(TopCursor().row, c.row) << c.name;
    EXPECT_EQ(TopCursor().x, 100 + 10 * c.column) << c.name;
    EXPECT_EQ(TopCursor().y, 200 + 16 * c.row) << c.name;
  }
}

TEST_F(MenuCursorTest, GridWithANegativeSizeDoesNothing) {
  TopCursor() = {5, 6, 7, 8};
  // Down is held, so a move would change row 6. Mere placing would also show, because y would
  // become 0 + 1 * 6 instead of staying 8.
  MoveGridCursor(WithDirections(D), 0, 0, 1, 1, 1, -1);
  EXPECT_EQ(TopCursor().row, 6);
  EXPECT_EQ(TopCursor().y, 8);
}

TEST_F(MenuCursorTest, ListScrollsPagesAndClamps) {
  struct Case {
    const char* name;
    int total, visible, top, index, directions;
    int newTop, newIndex;
  };
  // The index counts over the whole list and top is the first visible entry. A page is visible - 1
  // = 9 entries: right takes top 0, index 3 to 9 and 12. Left from top 5, index 8 would give -4
  // and -1, and both clamp to 0. With 25 entries the last top is 25 - 10 = 15, and there right
  // jumps to index 24.
  const Case cases[] = {
      {"down at the last visible row scrolls", 25, 10, 0, 9, D, 1, 10},
      {"up at the first visible row scrolls back", 25, 10, 5, 5, U, 4, 4},
      {"right on the last page goes to the end", 25, 10, 15, 17, R, 15, 24},
      {"right pages by visible - 1", 25, 10, 0, 3, R, 9, 12},
      {"left on the first page goes to the start", 25, 10, 0, 6, L, 0, 0},
      {"left pages back and clamps the top", 25, 10, 5, 8, L, 0, 0},
      {"a short list keeps its top at 0", 3, 10, 0, 2, D, 0, 2},
      {"the index stops at the end (no wrap)", 3, 3, 0, 2, D, 0, 2},
      {"the index stops at 0", 25, 10, 0, 0, U, 0, 0},
      {"99 slots: right on the last page", 99, 10, 89, 95, R, 89, 98},
      {"99 slots: right from the top", 99, 10, 0, 0, R, 9, 9},
  };
  for (const Case& c : cases) {
    ResetMenuCursor();
    TopCursor().row = c.index;
    int top = c.top;
    MoveListCursor(WithDirections(c.directions), 1, top, 160, 16, 152, c.visible, c.total, 1);
    EXPECT_EQ(top, c.newTop) << c.name;
    EXPECT_EQ(TopCursor().row, c.newIndex) << c.name;
    // The row on screen is the index minus the new top: index 10 with top 1 lies at 160 + 16 * 9 =
    // 304.
    EXPECT_EQ(TopCursor().y, 160 + 16 * (c.newIndex - c.newTop)) << c.name;
    EXPECT_EQ(TopCursor().x, 152) << c.name;
  }
}

TEST_F(MenuCursorTest, HorizontalListMovesTheColumn) {
  int top = 0;
  TopCursor().column = 9;
  // Down, not right, steps this list too. Column 9 becomes 10, top follows to 1, and y keeps the
  // fixed 300.
  MoveListCursor(WithDirections(D), 0, top, 40, 20, 300, 10, 25, 0);
  EXPECT_EQ(TopCursor().column, 10);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(TopCursor().x, 40 + 20 * 9);
  EXPECT_EQ(TopCursor().y, 300);
}

TEST_F(MenuCursorTest, StackPushAndPopModes) {
  TopCursor() = {1, 2, 3, 4};
  CursorState* below = PushCursor(1);
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(below->row, 2);
  EXPECT_EQ(TopCursor().row, 2) << "mode 1 copies the parent";
  TopCursor() = {9, 8, 7, 6};
  PopCursor(1);
  EXPECT_EQ(TopCursor().row, 2) << "mode 1 gives the parent back untouched";
  EXPECT_EQ(MenuCursorStack.Below, nullptr);

  PushCursor(0);
  EXPECT_EQ(TopCursor().row, 0) << "mode 0 starts zeroed";
  TopCursor() = {9, 8, 7, 6};
  PopCursor(2);
  EXPECT_EQ(MenuCursorStack.States.size(), 1u);
  EXPECT_EQ(TopCursor().row, 8) << "mode 2 hands the popped values down";
  EXPECT_EQ(TopCursor().y, 6);

  PushCursor(0);
  TopCursor().row = 5;
  // The state below still holds row 8 from the earlier mode 2 pop, so a 0 here can come only from
  // the pop clearing it.
  PopCursor(0);
  EXPECT_EQ(TopCursor().row, 0) << "mode 0 zeroes the new top";

  PopCursor(2);
  EXPECT_EQ(MenuCursorStack.States.size(), 1u) << "a single state is never popped";
  EXPECT_EQ(MenuCursorStack.Top, &MenuCursorStack.States.back());
}

TEST_F(MenuCursorTest, PointersFollowTheVectorWhenItGrows) {
  for (int i = 0; i < 40; ++i) {
    PushCursor(1);
    TopCursor().row = i;
    // Growing the vector can move its elements, so Top and Below must be set again after a push.
    // The first push already makes two states, which keeps size() - 2 in range.
    ASSERT_EQ(MenuCursorStack.Top, &MenuCursorStack.States.back());
    ASSERT_EQ(MenuCursorStack.Below, &MenuCursorStack.States[MenuCursorStack.States.size() - 2]);
  }
  ResetMenuCursor();
  EXPECT_EQ(MenuCursorStack.States.size(), 1u);
  EXPECT_EQ(TopCursor().row, 0);
  EXPECT_EQ(MenuCursorStack.Below, nullptr);
}

TEST_F(MenuCursorTest, TextBoxLeftCentresTheLongestLine) {
  SystemDataRecord saved = SystemData;
  SystemData.SetDefaults();
  // Lines 10 and 11 are the stage question, seven characters each.
  EXPECT_EQ(TextBoxLeft(304, 10, 2, 1), 240);
  // The left edge lies 8 pixels per character of the longest line before the centre: 7 * 8 = 56. A
  // last argument of 1 takes 8 more, which gives the 240 above.
  EXPECT_EQ(TextBoxLeft(304, 10, 2, 0), 304 - 56);
  // Only the second line grows, so the result must come from the longest line and not the first:
  // 10 * 8 + 8 = 88.
  SystemData.MessageTable[11] = "abcdefghij";  // ten characters
  EXPECT_EQ(TextBoxLeft(320, 10, 2, 1), 320 - 88);
  SystemData = saved;
}

TEST_F(MenuCursorTest, EnabledRankingsCountTheSwitchedCategories) {
  SystemDataRecord saved = SystemData;
  SystemData.SetDefaults();
  RankingSettings& story = SystemData.rankingSettings[0];
  story.rankingsOn = 1;
  story.categories = {1, 0, 1, 1, 0};
  // Three of the five category flags are set, and they count only while rankingsOn is set.
  EXPECT_EQ(CountEnabledRankings(SystemData, 0), 3);
  story.rankingsOn = 0;
  EXPECT_EQ(CountEnabledRankings(SystemData, 0), 0) << "rankings off count nothing";
  SystemData = saved;
}

}  // namespace
