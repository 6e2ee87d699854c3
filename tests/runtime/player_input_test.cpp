/*
 * Drives a PlayerInput with simulated keys and joysticks and checks the steps between a device and
 * the game: reading into the Directions and Buttons bit masks, thinning held input by key repeat
 * and latch, and recording runs of past values. Repeat and latch change those two fields in place,
 * so held input has to be set again before every call. Key states, joystick overrides and
 * KeyConfig live outside the object, which is why the fixture resets them both before and after a
 * test. The last test loads a key configuration file over an existing record.
 */
#include "runtime/player_input.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/input_devices.h"
#include "support/test_support.h"

namespace {

struct Input : ::testing::Test {
  PlayerInput in;
  void SetUp() override {
    ReleaseAllKeys();
    DefaultKeyConfig(KeyConfig);
    for (int i = 0; i < 16; ++i) SetJoystickOverride(i, nullptr);
    in.InitPadButtonMasks();
    // A held direction shows again after 18 frames and then every 6; the repeat test counts on
    // these numbers.
    in.SetKeyRepeat(18, 6);
  }
  void TearDown() override {
    ReleaseAllKeys();
    DefaultKeyConfig(KeyConfig);
    for (int i = 0; i < 16; ++i) SetJoystickOverride(i, nullptr);
  }
};

// The numbers follow a keypad turned upside down: up (4) gives 2, down (8) gives 8, and neutral
// gives 5. Opposite bits do not cancel here: left with right (3) counts as left, up with down (12)
// as up.
TEST_F(Input, DirectionNumbers) {
  struct Case {
    std::uint16_t bits;
    int number;
  } cases[] = {{0, 5}, {1, 4}, {2, 6}, {4, 2}, {8, 8}, {5, 1}, {10, 9}, {3, 4}, {12, 2}};
  for (auto c : cases) EXPECT_EQ(DirectionNumber(c.bits), c.number) << c.bits;
}

TEST_F(Input, BuiltInKeyboardAndLeftRightTogether) {
  SetVirtualKeyHeld(VK_LEFT, true);
  SetVirtualKeyHeld(VK_RIGHT, true);
  SetVirtualKeyHeld('X', true);
  SetVirtualKeyHeld('F', true);
  EXPECT_EQ(in.ReadPadAndKeyboard(0, 3, 60), 1);
  EXPECT_EQ(in.Directions, 3);
  // The function DirectionNumber maps 3 to 4, but the member reads 5 after this direct read; it is
  // 4 below, once ReadAllPads has run.
  EXPECT_EQ(in.DirectionNumber, 5);
  EXPECT_EQ(in.Buttons, 2 | 128);
  // The configured mapping gives left precedence.
  KeyConfig.useConfiguration = 1;
  EXPECT_EQ(in.ReadPadAndKeyboard(0, 3, 60), 0);
  EXPECT_EQ(in.ReadAllPads(1, 60), 1);
  EXPECT_EQ(in.Directions, 1);
  EXPECT_EQ(in.DirectionNumber, 4);
}

// Twice 60 gives a countdown of 120. The 120 calls in the loop use it up without noticing the pad,
// although it is already connected, and the call after them finds it.
TEST_F(Input, MissingJoystickIsPolledAgainAfterTwiceTheFrameRate) {
  SetVirtualKeyHeld(VK_UP, true);
  in.ReadPadAndKeyboard(0, 3, 60);
  EXPECT_EQ(in.PadPresent, 0);
  EXPECT_EQ(in.PadRetryCountdown, 120);
  EXPECT_EQ(in.Directions, 4);  // the keyboard works meanwhile
  JoystickState pad;
  pad.x = 0;  // stick left
  pad.buttons = 1;
  SetJoystickOverride(0, &pad);
  for (int i = 0; i < 120; ++i) in.ReadPadAndKeyboard(0, 3, 60);
  EXPECT_EQ(in.PadPresent, 0);
  EXPECT_EQ(in.Directions, 4);
  in.ReadPadAndKeyboard(0, 3, 60);
  EXPECT_EQ(in.PadPresent, 1);
  EXPECT_EQ(in.Directions, 1);  // the joystick's direction wins
  EXPECT_EQ(in.Buttons, 1);
}

// The index of a binding picks the bit it sets: 3 is direction bit 1 << 3 = 8, and 5 is button bit
// 1 << (5 - 4) = 2.
TEST_F(Input, ConfiguredJoystickBindings) {
  KeyConfig.useConfiguration = 1;
  KeyConfig.joystickCount = 2;
  KeyConfig.bindings[3] = KeyBinding{1, 2048, 0};  // down: joystick 1 stick
  KeyConfig.bindings[5] = KeyBinding{1, 4, 0};     // button 2: joystick 1 button mask 4
  KeyConfig.bindings[6] = KeyBinding{5, 1, 0};     // joystick 5 is beyond the count: never fires
  JoystickState pad;
  pad.y = 65535;
  pad.buttons = 4 | 1;
  SetJoystickOverride(0, &pad);
  SetJoystickOverride(1, &pad);
  // This pad does have button bit 1 down, so only the joystickCount of 2 keeps binding 6 from
  // adding its bit to Buttons.
  SetJoystickOverride(5, &pad);
  in.ReadAllPads(1, 60);
  EXPECT_EQ(in.Directions, 8);
  EXPECT_EQ(in.Buttons, 2);
}

TEST_F(Input, KeyRepeatShowsFirstFrameThenEverySixthFromTheEighteenth) {
  std::vector<int> shown;
  for (int frame = 0; frame <= 30; ++frame) {
    // ApplyKeyRepeat clears the bits it hides, so the held direction is set afresh each frame.
    in.Directions = 2;
    in.ApplyKeyRepeat();
    if (in.Directions & 2) shown.push_back(frame);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 18, 24, 30}));
  // Adding a vertical direction shows it at once without disturbing the horizontal count.
  in.Directions = 2 | 8;
  in.ApplyKeyRepeat();
  EXPECT_EQ(in.Directions, 8);
}

TEST_F(Input, LatchLetsAPressCountOnItsFirstFrameOnly) {
  std::vector<std::uint16_t> seen;
  // The 0 in fifth place frees the latch: the 2 after it passes once and is hidden again in the
  // next frame.
  const std::uint16_t held[] = {1, 1, 1 | 2, 2, 0, 2, 2};
  for (auto h : held) {
    in.Buttons = h;
    in.LatchButtons(0);
    seen.push_back(in.Buttons);
  }
  // Button 2 pressed while 1 is held does not count; only after all are released.
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{1, 0, 0, 0, 0, 2, 0}));
  in.ButtonLatch = 0;
  in.Buttons = 1 | 4;
  in.LatchButtons(0);
  EXPECT_EQ(in.Buttons, 1 | 4);  // a later button held in the same frame reads as pressed too
}

// Equal values in a row form one run with a frame count. The runs here are 0 for two frames, 1 for
// three, 8 for one and 0 for one, so 4 frames ago is the oldest 1 and 5 frames ago the 0 before
// it.
TEST_F(Input, RingsRememberPastValues) {
  const std::uint16_t frames[] = {0, 0, 1, 1, 1, 8, 0};
  for (auto d : frames) {
    in.Directions = d;
    in.RecordInputHistory();
  }
  EXPECT_EQ(in.InputValueFramesAgo(0, 0), 0);
  EXPECT_EQ(in.InputValueFramesAgo(0, 1), 8);
  EXPECT_EQ(in.InputValueFramesAgo(0, 2), 1);
  EXPECT_EQ(in.InputValueFramesAgo(0, 4), 1);
  EXPECT_EQ(in.InputValueFramesAgo(0, 5), 0);
  // A run already at the largest int has to stay there, since one more increment would be a signed
  // overflow.
  in.InputRings[1][in.RingIndex[1]].frames = std::numeric_limits<std::int32_t>::max();
  in.RecordInputHistory();
  EXPECT_EQ(in.InputRings[1][in.RingIndex[1]].frames, std::numeric_limits<std::int32_t>::max());
}

// A direction history is picked by the exact bit mask, and its entry 0 is the newest run, so the
// release moves the held run of two frames to entry 1.
TEST_F(Input, KeyHistoriesTrackRunsAndCap) {
  in.PrepareKeyHistories();
  in.Directions = 5;  // up-left
  in.Buttons = 2;
  in.RecordKeyHistories();
  in.RecordKeyHistories();
  in.Directions = 0;
  in.RecordKeyHistories();
  const KeyHistory& upLeft = in.DirectionKeyHistories[5];
  ASSERT_EQ(upLeft.size(), 32u);
  EXPECT_EQ(upLeft[0].state, 0);
  EXPECT_EQ(upLeft[0].frames, 1);
  EXPECT_EQ(upLeft[1].state, 1);
  EXPECT_EQ(upLeft[1].frames, 2);
  EXPECT_EQ(in.DirectionKeyHistories[1][0].state, 0);  // exactly-left never matched
  EXPECT_EQ(in.ButtonKeyHistories[2][0].frames, 3);      // button 2 held for three frames
  in.ButtonKeyHistories[2][0].frames = std::numeric_limits<std::int32_t>::max();
  in.RecordKeyHistories();
  EXPECT_EQ(in.ButtonKeyHistories[2][0].frames, std::numeric_limits<std::int32_t>::max());
}

// The file's bytes are laid over the record, so a short file still succeeds and fields past its
// end keep their values. A missing file returns false.
TEST_F(Input, KeyConfigFileIsReadOverTheRecordAndBounded) {
  ScopedGameFolder game;
  KeyConfigData c;
  DefaultKeyConfig(c);
  EXPECT_FALSE(ReadKeyConfig("user_data\\KeyConfig.dat", c));
  // Ten bytes: the first binding's source and code, and the first bytes of the second.
  game.WriteFile("user_data/KeyConfig.dat", Le32(2) + std::string("\x00\x02", 2) + std::string("\x00\x00", 2) +
                                                std::string("\x03\x00", 2));
  EXPECT_TRUE(ReadKeyConfig("user_data\\KeyConfig.dat", c));
  EXPECT_EQ(c.bindings[0].source, 2);
  EXPECT_EQ(c.bindings[0].code, 512);
  // 8 has no bits above its low two bytes, so the mixed value is 3.
  EXPECT_EQ(c.bindings[1].source, (8 & ~0xFFFF) | 3);  // low two bytes replaced
  EXPECT_EQ(c.bindings[1].code, 39);                  // untouched
  EXPECT_EQ(c.bindingsInUse, 12);

  // Twelve bindings of eight bytes fill the first 96 bytes, and three integers follow. The 1000 is
  // cut to the 12 bindings there are, and the -4 is raised to 0.
  std::string full(96, '\0');
  full += Le32(1000) + Le32(-4) + Le32(1);
  game.WriteFile("user_data/KeyConfig.dat", full);
  EXPECT_TRUE(ReadKeyConfig("user_data\\KeyConfig.dat", c));
  EXPECT_EQ(c.bindingsInUse, 12);
  EXPECT_EQ(c.joystickCount, 0);
  EXPECT_EQ(c.useConfiguration, 1);
}

}  // namespace
