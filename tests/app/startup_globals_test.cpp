// The globals hold their program-start contents before the window entry runs: nothing here has
// called InitGame or any builder.
#include <gtest/gtest.h>

#include "gfx/font.h"
#include "gfx/surface_table.h"
#include "records/common_palette.h"
#include "records/user_data.h"
#include "runtime/player_input.h"

TEST(StartupGlobals, ExistWithTheirStartContentsBeforeTheWindowEntry) {
  EXPECT_EQ(PlayerInputs.size(), 1u);
  EXPECT_EQ(SaveSlots.size(), 99u);
  // The three font definitions (text, window text, large text) and their digit-image files.
  const int heights[3] = {9, 16, 30};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FontDefinitions[i].nFontHeight, heights[i]);
    EXPECT_GT(FontDefinitions[i].nPitch, 0);
    EXPECT_EQ(NumberImageFiles[i].bKey, 1);
  }
  EXPECT_STRNE(SurfaceFileTable[0].szFileName, "");
  EXPECT_EQ(CommonPalette.blocks.size(), 1u);
}
