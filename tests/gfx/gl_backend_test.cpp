#include <gtest/gtest.h>
#include "gfx_fixture.h"
TEST(GlBackend, StartsFillsInPlaceAndPresents) {
  gfxtest::LayerSession s(true, 32);
  ASSERT_TRUE(s.Started());
  ASSERT_NE(lpDTCon, nullptr);
  DDFillRectColor(&BackBuffer, 10, 10, 5, 5, 0xFF123456);
  EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 11, 11) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(gfxtest::RawPixel(&BackBuffer, 9, 11) & 0xFFFFFF, 0u);
  EXPECT_EQ(DDPresent(60, 0, nullptr), 1);
}
