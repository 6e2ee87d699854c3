// The hero's own rules outside a played stage: the camera clamp, the move mode switch, the
// hit-box display, the speed block, the touched items, and the status operation on states.
#include <gtest/gtest.h>

#include <memory>

#include "actors/hero.h"
#include "support/flow_test_records.h"
#include "flows/flow_commands.h"
#include "flows/movement_commands.h"
#include "play/play_scene.h"
#include "records/stage_data.h"
#include "records/user_data.h"
#include "support/test_support.h"

namespace {

using namespace flowtest;

// The hero is Heroes[0] of a scene built anew for each test. globals_ is declared before scene_,
// so the scene is destroyed first and the saved globals go last.
class HeroRules : public ::testing::Test {
 protected:
  void SetUp() override {
    globals_.Keep(CurrentStage);
    // The integer and the double hold the same count. With one sub-step per frame, a single call
    // moves by the whole speed, so the expected positions can be worked out by hand.
    CurrentStage.subSteps = 1;
    CurrentStage.subStepsD = 1;
    CurrentStage.terminalSpeedPerSubStep = 6;
    globals_.Keep(GameProgress.music);
    globals_.Keep(CurrentPlayScene);
    scene_ = std::make_unique<PlayScene>();
    // Both axes get one window, 320 to 4000, inside an extent of 5000; tests that need a tighter
    // one change it themselves.
    for (ScrollAxis* a : {&scene_->HorizontalCamera, &scene_->VerticalCamera}) {
      a->ScrollMinimum = 320;
      a->ScrollMaximum = 4000;
      a->StageStart = 320;
      a->StageEnd = 4000;
      a->OuterExtent = 5000;
    }
    scene_->Heroes.resize(1);
  }
  HeroChara& Hero() { return scene_->Heroes[0]; }
  SavedGlobals globals_;
  std::unique_ptr<PlayScene> scene_;
};

TEST_F(HeroRules, TheCameraFollowsWithinTheScrollWindow) {
  HeroChara& hero = Hero();
  hero.BoxWidth = 16;
  ScrollAxis& cam = scene_->HorizontalCamera;
  // The camera puts the middle of the hero's box at the middle of the 640 pixel screen: 320 less
  // half of the 16 pixel box gives 312. At x 1000 that is 688. At 400 it would be 88, so the
  // minimum 320 holds; at 3900 it would be 3588, so 4000 - 640 = 3360 holds. In the last case the
  // upper limit is 700 - 640 = 60, below the minimum, and the minimum must win.
  struct Case {
    int minimum, maximum;
    double x, camera;
  } cases[] = {
      {320, 4000, 1000, 1000 - 312},
      {320, 4000, 400, 320},         // held at the minimum
      {320, 4000, 3900, 4000 - 640},  // at the maximum even with the hero further right
      // A window narrower than the screen keeps its minimum, as the scene's own clamp does.
      {320, 700, 600, 320},
  };
  for (const Case& c : cases) {
    cam.ScrollMinimum = c.minimum;
    cam.ScrollMaximum = c.maximum;
    hero.X = c.x;
    hero.OnMovedX();
    EXPECT_DOUBLE_EQ(cam.Position, c.camera) << c.x;
  }
  // The window of the last case, 320 to 700, is still set. Following the hero would therefore put
  // the camera at 320, so an unchanged 500 shows that the axis was left alone.
  cam.AutoScroll = 1;
  cam.Position = 500;
  hero.X = 1500;
  hero.OnMovedX();
  EXPECT_EQ(cam.Position, 500) << "an auto-scrolling axis is not followed";
}

TEST_F(HeroRules, LandingFromFlightStopsTheHeroAndGivesTwoStepsOfGrace) {
  HeroChara& hero = Hero();
  hero.SetHeroMoveMode(1, 0);
  EXPECT_EQ(hero.Floating, 1);
  EXPECT_EQ(hero.CrushGrace, 2);
  hero.Vx = hero.Vy = hero.Ax = hero.Ay = 3;
  // Cleared by hand, because the switch to flight has already set it to 2; otherwise the check
  // after landing would pass without landing doing anything.
  hero.CrushGrace = 0;
  hero.SetHeroMoveMode(0, 0);
  EXPECT_EQ(hero.Vx + hero.Vy + hero.Ax + hero.Ay, 0);
  EXPECT_EQ(hero.CrushGrace, 2);
  // The boxes follow the walking settings; the display lists the largest first.
  EXPECT_EQ(hero.BoxWidth, CurrentStage.heroBodyW);
  EXPECT_EQ(hero.BoxHeight, CurrentStage.heroBodyH);
  ASSERT_EQ(hero.HitBoxDisplay.size(), 4u);
  // Neighbours are compared by area, and equal areas pass. The size is asserted first so that the
  // indices below are known to exist.
  for (std::size_t i = 1; i < hero.HitBoxDisplay.size(); ++i)
    EXPECT_GE(hero.HitBoxDisplay[i - 1].Width * hero.HitBoxDisplay[i - 1].Height,
              hero.HitBoxDisplay[i].Width * hero.HitBoxDisplay[i].Height);
}

// BodyBox holds the left and top offsets in 0 and 1, the width and height in 2 and 3. Offset plus
// half the size must come to 16, the middle of a 32 pixel cell: for kind 2, 22 wide and 14 high,
// the box starts 5 from the left and 9 from the top.
TEST_F(HeroRules, TheBodyBoxByHitBoxKindIsCentredOnTheCell) {
  HeroChara& hero = Hero();
  StageData& s = CurrentStage;
  s.playerShotW = 22;  // the range of the player's shots: the hero's kind 2
  s.playerShotH = 14;
  // The computer's shot size differs from the player's, so taking the wrong pair for kind 2 would
  // show as 6 instead of 22 or 14.
  s.computerShotW = 6;
  s.computerShotH = 6;
  const struct {
    int kind, width, height;
  } cases[] = {{0, s.heroCharaW, s.heroCharaH},
               {1, s.heroShotW, s.heroShotH},
               {2, 22, 14},
               {3, 32, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    hero.Def.hitBoxSource = static_cast<std::uint8_t>(c.kind);
    // The box is worked out during the mode switch, so the kind has to be set before this call and
    // the results read after it.
    hero.SetHeroMoveMode(0, 0);
    EXPECT_EQ(hero.BodyBox[2], c.width);
    EXPECT_EQ(hero.BodyBox[3], c.height);
    // Kind 0 is checked for its horizontal centre alone; its vertical place is not held to the
    // middle of the cell.
    if (c.kind != 0) {
      EXPECT_EQ(hero.PictureOffsetY + hero.BodyBox[1] + (c.height >> 1), 16);
    }
    EXPECT_EQ(hero.PictureOffsetX + hero.BodyBox[0] + (c.width >> 1), 16);
  }
}

// Factor 2 raises the own speed by one step's worth, and the move in the same call already uses
// the raised speed: X advances by the new Ax, not by the 1 it started with. Friction is zero so
// that nothing else changes the speed.
TEST_F(HeroRules, ASpeedBlockScalesTheOwnSpeed) {
  HeroChara& hero = Hero();
  hero.SpeedBlockStep = 4;
  hero.Ax = 1;
  hero.FootEffectKind = 3;
  hero.FootEffectActive = 1;
  hero.FootEffectFactor = 2;
  hero.FrictionX = 0;
  hero.X = 1000;
  hero.MoveX();
  EXPECT_DOUBLE_EQ(hero.Ax, 1 + StepsToSecondsOf(4) * 1);
  EXPECT_DOUBLE_EQ(hero.X, 1000 + hero.Ax);
  hero.Ax = 0.01;  // a slowing block that would turn the speed round stops it instead
  hero.FootEffectFactor = 0;
  // Any speed left from the first move is cleared, so the second starts from Ax alone.
  hero.Vx = 0;
  hero.MoveX();
  EXPECT_EQ(hero.Ax, 0);
}

// Serial 4 is listed twice on purpose. Forgetting it must remove both entries, which leaves 9
// alone; removing just the first would still report the item as touched.
TEST_F(HeroRules, TouchedItemsAreKeptBySerial) {
  HeroChara& hero = Hero();
  hero.TouchedItems = {4, 9, 4};
  EXPECT_FALSE(hero.IsItemUntouched(4));
  EXPECT_TRUE(hero.IsItemUntouched(5));
  hero.ForgetTouchedItem(4);
  EXPECT_TRUE(hero.IsItemUntouched(4));
  EXPECT_EQ(hero.TouchedItems.size(), 1u);
}

TEST_F(HeroRules, StatusOperationOnStates) {
  HeroChara& hero = Hero();
  hero.Serial = 0;
  hero.OperatedBy = 0;
  hero.Hp = 5;
  EnemyChara& enemy = scene_->CharaList.emplace_back();
  enemy.Serial = 1;
  enemy.OperatedBy = 1;
  enemy.TargetSerial = 0;
  // The enemy was added to the list by hand, so the scene is told before a command has to find the
  // hero through TargetSerial 0.
  scene_->MarkObjectsChanged();
  // The parameters are subject, state and value. Subject 0 is the character running the command, 1
  // its target, and 2 with state 0 switches the stage's horizontal scrolling.
  auto op = [](int subject, int state, int value) {
    CommandRecord c = Command(kCommandStatusOperation2);
    c.params = {subject, state, value};
    return c;
  };
  StatusOperation2Command(enemy, op(1, 3, 1));  // its target, the hero, flies
  EXPECT_EQ(hero.Floating, 1);
  StatusOperation2Command(enemy, op(0, 3, 1));  // flying is for player characters only
  EXPECT_EQ(enemy.Floating, 0);
  StatusOperation2Command(enemy, op(0, 2, 0));
  EXPECT_EQ(enemy.Def.fixedFacing, 0);
  StatusOperation2Command(enemy, op(0, 6, 1));
  EXPECT_EQ(enemy.ScrollSync, 1);
  EXPECT_EQ(enemy.Def.scrollSync, 1);
  StatusOperation2Command(enemy, op(0, 0, 1));  // vanish
  EXPECT_EQ(enemy.Vanished, 1);
  EXPECT_EQ(scene_->HpTestFlag, 0) << "itself: no death check";
  StatusOperation2Command(enemy, op(1, 0, 1));  // the hero cannot vanish: its hp goes
  EXPECT_EQ(hero.Hp, 0);
  EXPECT_EQ(scene_->HpTestFlag, 1);
  // States that belong to the definition are written in two places, the live field and Def, and
  // the two must agree.
  StatusOperation2Command(hero, op(0, 5, 2));
  EXPECT_EQ(hero.GiantScale, 2);
  EXPECT_EQ(hero.Def.giantScale, 2);
  StatusOperation2Command(hero, op(0, 5, 0));
  EXPECT_EQ(hero.GiantScale, 1) << "scale 0 counts as 1";
  // Cleared first, so that the 1 read at the end can come from the command alone.
  scene_->HorizontalCamera.AutoScroll = 0;
  CurrentStage.autoScrollXSpeed = 20;
  StatusOperation2Command(hero, op(2, 0, 1));
  EXPECT_EQ(CurrentStage.autoScrollXOn, 1);
  EXPECT_EQ(scene_->HorizontalCamera.AutoScroll, 1);
}

}  // namespace

namespace {

// The jump slot on its own: a flow whose last key step is button 1, its jump command state,
// the hero in the air (no map under it), one call per sub-step.
class HeroJump : public HeroRules {
 protected:
  void SetUp() override {
    // The base goes first because it creates the scene that Hero() reaches into.
    HeroRules::SetUp();
    CurrentStage.gravity = 0.4;
    CurrentStage.gravityPerSubStep = 0.4;
    input_.PrepareKeyHistories();
    HeroChara& hero = Hero();
    hero.Input = &input_;
  }
  // Builds the hero's flows afresh with the jump mode as first parameter and returns the state of
  // the new command. A second call replaces the running flows, so a reference from an earlier call
  // must not be used after it.
  CommandRunState& Give(int mode) {
    HeroChara& hero = Hero();
    FlowRecord f = Flow(kTriggerAlways, {Command(kCommandJump)});
    f.commands[0].params = {mode, 0, 3, 0, 0};
    f.keyConditions.push_back(KeysPressed({11}));
    hero.Def.flows = {f};
    InsertFlows(hero);
    scene_->CurrentRunningFlow = &hero.RunningFlows[0];
    CommandRunState& state = hero.RunningFlows[0].Commands[0];
    state.UseTime = 5;  // the hold limit
    return state;
  }
  // The buttons are recorded before the jump runs, so the newest history entry is this sub-step's
  // key. JumpHandled is cleared each time because one handled jump would otherwise stand for the
  // following calls too.
  void SubStep(CommandRunState& state, bool held) {
    input_.Buttons = held ? 1 : 0;
    input_.RecordKeyHistories();
    Hero().JumpHandled = 0;
    Hero().Jump(&state);
  }
  PlayerInput input_;
};

// With a limit of 5, calls 1 to 4 leave the rise uncut and the fifth cuts it. No move or gravity
// runs between the calls, so Vy can be compared exactly with the starting speed.
TEST_F(HeroJump, HeldToTheLimitTheRiseIsCutWithItsSpeed) {
  CommandRunState& state = Give(1);
  HeroChara& hero = Hero();
  SubStep(state, true);
  ASSERT_LT(hero.Vy, 0);
  EXPECT_EQ(hero.Vy, state.Speed);
  EXPECT_EQ(state.Started, 1);
  for (int h = 2; h < 5; ++h) {
    SubStep(state, true);
    EXPECT_EQ(hero.RiseCut, 0) << h;
  }
  SubStep(state, true);  // the fifth: the limit
  EXPECT_EQ(hero.RiseCut, 1);
  EXPECT_EQ(hero.Vy, state.Speed) << "the speed stays";
  EXPECT_EQ(hero.JumpReady, 0);
}

// Four held calls stay one below the limit, so the cut comes from letting go. The speed drops to
// 0.3 of itself, -10 to -3 for instance, and the jump is ready again, unlike after holding to the
// limit.
TEST_F(HeroJump, ReleasedBeforeTheLimitTheRiseIsCutShort) {
  CommandRunState& state = Give(1);
  HeroChara& hero = Hero();
  for (int h = 1; h <= 4; ++h) SubStep(state, true);
  SubStep(state, false);
  EXPECT_DOUBLE_EQ(hero.Vy, state.Speed * 0.3);
  EXPECT_EQ(hero.RiseCut, 1);
  EXPECT_EQ(hero.JumpHoldCount, 0);
  EXPECT_EQ(hero.JumpReady, 1);
}

TEST_F(HeroJump, ModeZeroJumpsWithoutTheKey) {
  CommandRunState& state = Give(0);
  SubStep(state, false);
  EXPECT_EQ(Hero().Vy, state.Speed);
  // The flows are rebuilt here, so the state is fetched again from the hero below instead of
  // through the older reference.
  EXPECT_EQ(Give(1).Started, 0);
  SubStep(Hero().RunningFlows[0].Commands[0], false);
  EXPECT_EQ(Hero().RunningFlows[0].Commands[0].Started, 0) << "mode 1 waits for the key";
}

// With three sub-steps, a held key does nothing on the first and jumps on the third, which also
// ends the ride.
TEST_F(HeroJump, FromABlockCharacterOnlyOnTheLastSubStepAndStronger) {
  CurrentStage.subSteps = 3;
  CommandRunState& state = Give(1);
  HeroChara& hero = Hero();
  hero.Riding = 1;
  scene_->CurrentSubStep = 1;
  SubStep(state, true);
  EXPECT_EQ(hero.Vy, 0);
  scene_->CurrentSubStep = 3;
  SubStep(state, true);
  // The factor is the single-precision value of 1.02 written out as a double. A plain 1.02 differs
  // by about 2e-8, too much for this comparison.
  EXPECT_DOUBLE_EQ(hero.Vy, state.Speed * 1.0199999809265137);
  EXPECT_EQ(hero.Riding, 0);
}

}  // namespace
