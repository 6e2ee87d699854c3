// Conditions that look at characters (state, pose, distance), the key condition, and the play
// random generator.
#include <gtest/gtest.h>

#include "actors/chara_conditions.h"
#include "play/play_random.h"
#include "support/play_harness.h"

namespace {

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
  ConditionRecord circle = front;
  circle.axis = 6;
  circle.constant = 7;  // 112 pixels
  EXPECT_TRUE(CheckDistanceCondition(*chara_, circle));
  circle.constant = 6;
  EXPECT_FALSE(CheckDistanceCondition(*chara_, circle));
}

TEST(KeyCondition, Rules) {
  PlayerInput input;
  input.PrepareKeyHistories();
  input.DirectionKeyHistories[2][0].state = 1;  // right held
  input.ButtonKeyHistories[1][0].state = 1;     // button 1 held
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
  std::vector<int8_t> rightNotLeft(19, 0);
  rightNotLeft[2] = 1;
  rightNotLeft[1] = 1;
  std::vector<int8_t> none(19, 0);
  std::vector<int8_t> released(19, 0);
  released[12] = 2;
  EXPECT_TRUE(CheckKeyCondition(input, rule(0, rightAndButton)));
  EXPECT_FALSE(CheckKeyCondition(input, rule(0, rightNotLeft)));
  EXPECT_TRUE(CheckKeyCondition(input, rule(1, rightNotLeft)));
  EXPECT_FALSE(CheckKeyCondition(input, rule(2, rightAndButton))) << "two match";
  EXPECT_TRUE(CheckKeyCondition(input, rule(2, rightNotLeft)));
  EXPECT_TRUE(CheckKeyCondition(input, rule(0, released)));
  for (int r : {0, 3, 255}) EXPECT_TRUE(CheckKeyCondition(input, rule(r, none))) << r;
  for (int r : {1, 2}) EXPECT_FALSE(CheckKeyCondition(input, rule(r, none))) << r;
}

TEST(PlayRandom, FollowsTheWindowsRuntimeRule) {
  PlayRandom r;
  EXPECT_EQ(r.Next(), 41) << "unseeded, the runtime starts from 1";
  r.Seed(1);
  EXPECT_EQ(r.Next(), 41);
  EXPECT_EQ(r.Next(), 18467);
  EXPECT_EQ(r.Next(), 6334);
  EXPECT_EQ(r.Next(), 26500);
  r.Seed(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const int v = r.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kPlayRandMax);
  }
}

}  // namespace
