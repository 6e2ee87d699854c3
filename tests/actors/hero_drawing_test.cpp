// The hero's hit-box display drawn over the hero on a played stage.
#include <gtest/gtest.h>

#include "gfx/gfx_fixture.h"
#include "gfx/graphics.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "support/play_harness.h"

namespace {

// The display colour is palette entry 208 + 4 x the stage's colour setting; the counter steps it
// through the group's four entries (counter >> 3) unless, in 8 bits, the rotating palette
// animates the group itself and the entry keeps its number.
TEST(HeroHitBoxDisplay, ThePaletteRotationKeepsTheColourNumberIn8Bits) {
  const struct {
    int rotation, wantColour;
  } cases[] = {{1, 216}, {0, 217}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    playtest::PlayHarness play(8);
    ASSERT_TRUE(play.LayerStarted());
    SavedGlobals saved;
    saved.Keep(SystemData.paletteRotationSwitch);
    SystemData.paletteRotationSwitch = c.rotation;
    StageData& stage = play.Stage(20, 15);
    stage.heroBodyDisplay = 1;  // filled
    stage.heroBodyColour = 2;   // 208 + 8
    play.Block(0, 10, 20, 1);
    play.Hero(5, 9);
    play.Start();
    HeroChara& hero = play.Hero();
    for (HitBoxDisplayEntry& e : hero.HitBoxDisplay) e.Counter = 8;
    play.Frame();
    const int x = hero.ScreenLeft + hero.PictureOffsetX + hero.BoxWidth / 2;
    const int y = hero.ScreenTop + hero.PictureOffsetY + hero.BoxHeight / 2;
    EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, x, y), static_cast<DWORD>(c.wantColour));
  }
}

}  // namespace
