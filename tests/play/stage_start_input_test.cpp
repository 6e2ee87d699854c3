// A stage set-up starts player 1's input afresh: keys held in the attempt before (or on another
// screen) do not count as held in the new attempt, so a replay, which starts from set-up, sees
// the same history as the attempt it recorded.
#include <gtest/gtest.h>

#include "support/play_harness.h"
#include "runtime/player_input.h"

namespace {

bool AllEmpty(const std::vector<KeyHistory>& histories) {
  for (const KeyHistory& h : histories) {
    if (h.size() != static_cast<size_t>(kKeyHistoryLength)) return false;
    for (const KeyHistoryEntry& e : h)
      if (e.state != 0 || e.frames != 0) return false;
  }
  return true;
}

TEST(StageStartInput, ARestartForgetsTheKeysHeldBefore) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Block(0, 12, 20, 1);
  play.Hero(3, 11);
  play.Start();
  // Right and button 2 held for a while: both histories have a long current run.
  play.Frames(40, 2, 2);
  const PlayerInput& input = PlayerInputs.at(0);
  ASSERT_FALSE(AllEmpty(input.DirectionKeyHistories));
  ASSERT_GE(input.ButtonKeyHistories.at(2).at(0).frames, 40);

  play.Scene().SetStage(1, 0);
  EXPECT_TRUE(AllEmpty(input.DirectionKeyHistories));
  EXPECT_TRUE(AllEmpty(input.ButtonKeyHistories));
  EXPECT_EQ(input.InputValueFramesAgo(0, 1), 0);

  // The first frame after the restart counts right as held for one frame only.
  ASSERT_EQ(play.Scene().State, PLAY_MAIN);
  play.Frame(2, 0);
  EXPECT_EQ(input.DirectionKeyHistories.at(2).at(0).state, 1);
  EXPECT_EQ(input.DirectionKeyHistories.at(2).at(0).frames, 1);
}

}  // namespace
