// Conditions that look at characters (state, pose, distance), the key condition, and the play
// random generator.
#include <gtest/gtest.h>

#include "actors/chara_conditions.h"
#include "actors/chara_drawing.h"
#include "flows/flow_commands.h"
#include "flows/running_flow.h"
#include "play/play_random.h"
#include "records/database.h"
#include "support/flow_test_records.h"
#include "support/play_harness.h"
#include "support/test_support.h"

namespace {

// Sets fields of a staged hero and character by hand and checks what the state, pose and distance
// conditions answer, then which picture a character shows while several animations run. SetUp lays
// a floor, puts both on the same cell, starts play and only then takes the character from the
// scene's list. The tests change those two objects or the stage directly and call the check
// functions without running frames. The key condition and the random generator need no scene and
// use plain tests.
class CharaConditions : public ::testing::Test {
 protected:
  void SetUp() override {
    play_.Stage(40, 15);
    play_.Block(0, 10, 40, 1);
    play_.Hero(10, 8);
    play_.Character(10, 8);
    play_.Start();
    chara_ = &play_.Scene().CharaList.front();
  }
  // Kind 5 goes to the state check, 6 to pose and 7 to distance. Only these five fields are filled
  // in; the distance test sets axis and constant itself afterwards.
  static ConditionRecord Condition(int kind, int subject, int item, int value, int op) {
    ConditionRecord c;
    c.kind = static_cast<std::int8_t>(kind);
    c.subject = static_cast<std::int8_t>(subject);
    c.item = static_cast<std::int8_t>(item);
    c.variableNumber = static_cast<std::int16_t>(value);
    c.comparison = static_cast<std::int8_t>(op);
    return c;
  }
  playtest::PlayHarness play_;
  EnemyChara* chara_ = nullptr;
};

TEST_F(CharaConditions, StateOfTheCharacterItsTargetOrTheStage) {
  chara_->Def.flying = 1;
  play_.Hero().Def.giantScale = 3;
  CurrentStage.autoScrollXSpeed = 15;
  EXPECT_TRUE(CheckStateCondition(*chara_, Condition(5, 0, 3, 1, 0)));
  EXPECT_TRUE(CheckStateCondition(*chara_, Condition(5, 1, 5, 2, 4))) << "the target's scale 3 > 2";
  EXPECT_TRUE(CheckStateCondition(*chara_, Condition(5, 2, 0, 15, 0)));
  EXPECT_FALSE(CheckStateCondition(*chara_, Condition(5, 2, 2, 0, 0))) << "no third stage item";
  // The compared value is 0 with the equality operator, so an unknown item that merely read as 0
  // would wrongly hold. The same goes for the missing target below.
  EXPECT_FALSE(CheckStateCondition(*chara_, Condition(5, 0, 9, 0, 0)));
  chara_->TargetSerial = kNoSerial;
  EXPECT_FALSE(CheckStateCondition(*chara_, Condition(5, 1, 3, 0, 0))) << "no target";
}

TEST_F(CharaConditions, Pose) {
  chara_->Facing = 0;
  EXPECT_TRUE(CheckPoseCondition(*chara_, Condition(6, 0, 0, 0, 0)));
  EXPECT_FALSE(CheckPoseCondition(*chara_, Condition(6, 0, 0, 0, 1))) << "operator 1 negates";
  EXPECT_TRUE(CheckPoseCondition(*chara_, Condition(6, 0, 2, 0, 5))) << "standing; other operators keep it";
  chara_->JumpStarted = 1;
  EXPECT_FALSE(CheckPoseCondition(*chara_, Condition(6, 0, 2, 0, 0)));
  // JumpStarted is still 1 here, so riding outranks the jump that made the previous check fail.
  chara_->Riding = 1;
  EXPECT_TRUE(CheckPoseCondition(*chara_, Condition(6, 0, 2, 0, 0))) << "riding counts as standing";
  // On screen: the hero is tested now, a computer-operated character by its last appearance pass.
  chara_->OnScreen = 0;
  EXPECT_FALSE(CheckPoseCondition(*chara_, Condition(6, 0, 3, 0, 0)));
  HeroChara& hero = play_.Hero();
  hero.TargetSerial = chara_->Serial;
  EXPECT_TRUE(CheckPoseCondition(hero, Condition(6, 0, 3, 0, 0)));
  hero.X += 2000;
  hero.Right += 2000;
  EXPECT_FALSE(CheckPoseCondition(hero, Condition(6, 0, 3, 0, 0)));
}

TEST_F(CharaConditions, DistanceFrontHoldsAtTheCentreLineInBothFacings) {
  ConditionRecord front = Condition(7, 0, 0, 0, 0);
  front.axis = 1;
  front.constant = 0;
  HeroChara& hero = play_.Hero();
  for (int facing : {0, 1}) {
    chara_->Facing = facing;
    chara_->X = hero.X;
    chara_->ComputeScreenRect();
    hero.HeroScreenRect();
    EXPECT_TRUE(CheckDistanceCondition(*chara_, front)) << "facing " << facing;
  }
  ConditionRecord back = front;
  // Axis 2 looks behind, and the constant counts units of 16 pixels: 2 gives 32, short of the 100
  // pixels between them, while 7 gives 112 and reaches.
  back.axis = 2;
  back.constant = 2;
  chara_->Facing = 1;
  chara_->X = hero.X + 100;  // the hero is 100 pixels behind
  EXPECT_FALSE(CheckDistanceCondition(*chara_, back));
  back.constant = 7;
  EXPECT_TRUE(CheckDistanceCondition(*chara_, back));
  back.comparison = 1;
  EXPECT_FALSE(CheckDistanceCondition(*chara_, back));
  back.comparison = 2;
  EXPECT_FALSE(CheckDistanceCondition(*chara_, back)) << "other operators never hold";
  // Copied from front, because the comparison in back is now 2, which never holds. The limit lies
  // between 6 units (96 pixels) and 7 (112) for a distance of 100.
  ConditionRecord circle = front;
  circle.axis = 6;
  circle.constant = 7;  // 112 pixels
  EXPECT_TRUE(CheckDistanceCondition(*chara_, circle));
  circle.constant = 6;
  EXPECT_FALSE(CheckDistanceCondition(*chara_, circle));
}

// The picture a character shows while animations run: a flow's scheduled ones outrank the
// anime command's, and among them the one with the fewest frames left to play shows; once
// every one has played its frames, the one that ran over the least.
struct AnimeChoiceCase {
  const char* what;
  std::vector<int> scheduled;  // frames to play of the flow's animations, started in this order
  bool commandAfter;           // the anime command starts one after them (the newest)
  // 9 is the command's picture, 3 and 4 those of the first and second scheduled animation.
  int wantImage;
};

TEST_F(CharaConditions, TheShownAnimationIsChosenByPriorityAndFramesLeft) {
  SavedGlobals saved;
  // Kept before the assignment below replaces the whole table.
  saved.Keep(AnimeFrames);
  // Anime 0 (image 9) for the command; anime 1, 2 (images 3, 4) for the flow's schedule.
  AnimeFrames = {{{9, 6, 0}, {-2, 0, 0}}, {{3, 6, 0}, {-2, 0, 0}}, {{4, 6, 0}, {-2, 0, 0}}};
  // Frames to play may be 0 or negative, which means already played out. With -1 and -2 the first
  // ran over by one frame and the second by two, so image 3 shows.
  const AnimeChoiceCase cases[] = {
      {"the_flows_animation_over_a_newer_anime_command", {10}, true, 3},
      {"an_ended_flow_animation_still_over_the_command", {0}, true, 3},
      {"fewer_frames_left_shows_though_older", {4, 10}, false, 3},
      {"fewer_frames_left_shows_when_newer", {10, 4}, false, 4},
      {"both_played_the_one_over_by_less", {-1, -2}, false, 3},
      {"the_anime_command_alone", {}, true, 9},
  };
  for (const AnimeChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyChara& chara = *chara_;
    // Every case reuses the same character, so animations and flows of the case before must go
    // first.
    chara.RunningAnimes.clear();
    chara.RunningFlows.clear();
    RunningFlow& flow = chara.RunningFlows.emplace_back();
    flow.Serial = 77;
    flow.Running = 1;
    for (std::size_t i = 0; i < c.scheduled.size(); ++i) {
      AnimeScheduleEntry e;
      // Anime 0 is reserved for the command, so the schedule counts from 1.
      e.Anime = static_cast<int>(i) + 1;
      e.FramesToPlay = c.scheduled[i];
      flow.AnimeSchedule.push_back(e);
    }
    StartFlowAnimations(chara);
    ASSERT_EQ(chara.RunningAnimes.size(), c.scheduled.size());
    for (const RunningAnime& a : chara.RunningAnimes) EXPECT_EQ(a.Priority, 1);
    if (c.commandAfter) {
      CommandRecord command = flowtest::Command(kCommandRunAnime);
      command.params = {0};
      RunAnimeCommand(chara, command);
      // The command's animation goes to the front of the list, yet the flow's picture is still
      // wanted: position alone does not decide.
      EXPECT_EQ(chara.RunningAnimes.front().Priority, 0);
    }
    EXPECT_EQ(CurrentCharaImage(chara, 1), c.wantImage);
  }
  chara_->RunningAnimes.clear();
  chara_->RunningFlows.clear();
}

TEST(KeyCondition, Rules) {
  PlayerInput input;
  input.PrepareKeyHistories();
  input.DirectionKeyHistories[2][0].state = 1;  // right held
  input.ButtonKeyHistories[1][0].state = 1;     // button 1 held
  // Slots left at 0 ask for nothing, 1 asks for a held key and 2 for one that is not held.
  auto rule = [](int r, std::vector<int8_t> states) {
    KeyConditionRecord k;
    k.Reset();
    for (size_t i = 0; i < states.size(); ++i) k.keyStates[i] = states[i];
    k.rule = static_cast<std::int8_t>(r);
    return k;
  };
  // Slots: 2 right, 1 left, 11 button 1, 12 button 2.
  std::vector<int8_t> rightAndButton(19, 0);
  rightAndButton[2] = 1;
  rightAndButton[11] = 1;
  // It asks for left as well, which is not held, so just one of its two slots matches.
  std::vector<int8_t> rightNotLeft(19, 0);
  rightNotLeft[2] = 1;
  rightNotLeft[1] = 1;
  std::vector<int8_t> none(19, 0);
  std::vector<int8_t> released(19, 0);
  released[12] = 2;
  // Rule 0 wants every asked slot to match, rule 1 at least one, rule 2 exactly one.
  EXPECT_TRUE(CheckKeyCondition(input, rule(0, rightAndButton)));
  EXPECT_FALSE(CheckKeyCondition(input, rule(0, rightNotLeft)));
  EXPECT_TRUE(CheckKeyCondition(input, rule(1, rightNotLeft)));
  EXPECT_FALSE(CheckKeyCondition(input, rule(2, rightAndButton))) << "two match";
  EXPECT_TRUE(CheckKeyCondition(input, rule(2, rightNotLeft)));
  EXPECT_TRUE(CheckKeyCondition(input, rule(0, released)));
  // With nothing asked, rule 0 holds and rules 1 and 2 fail for want of a match. Rules 3 and 255,
  // the latter stored as -1 in the signed byte, act like rule 0 here.
  for (int r : {0, 3, 255}) EXPECT_TRUE(CheckKeyCondition(input, rule(r, none))) << r;
  for (int r : {1, 2}) EXPECT_FALSE(CheckKeyCondition(input, rule(r, none))) << r;
}

// The numbers are those of the Windows C runtime's rand: from state 1, 1 * 214013 + 2531011 =
// 2745024, and shifted right by 16 bits that gives 41.
TEST(PlayRandom, FollowsTheWindowsRuntimeRule) {
  PlayRandom r;
  EXPECT_EQ(r.Next(), 41) << "unseeded, the runtime starts from 1";
  r.Seed(1);
  EXPECT_EQ(r.Next(), 41);
  EXPECT_EQ(r.Next(), 18467);
  EXPECT_EQ(r.Next(), 6334);
  EXPECT_EQ(r.Next(), 26500);
  // A seed with its top bit set would expose a result that comes out negative or beyond the
  // maximum.
  r.Seed(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const int v = r.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kPlayRandMax);
  }
}

}  // namespace
