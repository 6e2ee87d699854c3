// The character core: hit and skill points, damage, knock-back, invincibility with the recent
// attackers, the defeat sequence, and the one erase routine that clears every link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "actors/chara_object.h"
#include "actors/shot_object.h"
#include "support/play_harness.h"
#include "records/stage_data.h"
#include "records/user_data.h"
#include "support/param_names.h"

namespace {

// The stage timing the formulas read, at a given hit-check level.
class CharaCore : public ::testing::Test {
 protected:
  // Both globals are kept before Level writes to the stage, so what is kept is their state before
  // the test.
  void SetUp() override {
    globals_.Keep(CurrentStage);
    globals_.Keep(GameProgress);
    Level(1);
  }
  // The level is the number of sub-steps in a frame. Gravity is set again before each change, so
  // every level starts from the same value.
  void Level(int level) {
    CurrentStage.gravity = 0.4;
    CurrentStage.ApplyHitCheckLevel(level);
  }
  SavedGlobals globals_;
};

// A result of 1 means defeated. The gauge gets 120 frames when the hit points changed and the
// character lives on, and 0 in the other cases.
struct DamageCase {
  const char* what;
  int power, def, invincibleState, hp, mhp;
  int wantHp, wantResult, wantGaugeFrames;
};

// CharaCore is already a gtest Test, so the parameters come through WithParamInterface;
// TestWithParam would add a second Test base.
class Damage : public CharaCore, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(Damage, FromABodyHit) {
  const DamageCase& c = GetParam();
  CharaObject victim, attacker;
  victim.Def.def = c.def;
  victim.Def.invincible = static_cast<std::uint8_t>(c.invincibleState);
  victim.Def.mhp = c.mhp;
  victim.Hp = c.hp;
  attacker.Def.power = c.power;
  EXPECT_EQ(victim.TakeBodyHit(attacker), c.wantResult) << c.what;
  EXPECT_EQ(victim.Hp, c.wantHp) << c.what;
  EXPECT_EQ(victim.HpGauge.FramesLeft, c.wantGaugeFrames) << c.what;
}

// Damage is power minus defence: 12 - 2 = 10 takes 20 hit points to 10, but takes 10 to 0 and
// defeats. A negative power heals, so -3 raises 5 to 8 even in invincible state 1, and healing
// stops at the maximum.
INSTANTIATE_TEST_SUITE_P(Cases, Damage,
                         ::testing::Values(DamageCase{"no damage while invincible", 5, 5, 1, 10, 10, 10, 0, 0},
                                           DamageCase{"no damage, no gauge", 5, 5, 0, 10, 10, 10, 0, 0},
                                           DamageCase{"a heal reaches an invincible character", -3, 0, 1, 5, 10, 8, 0,
                                                      120},
                                           DamageCase{"a heal at full hp changes nothing", -10, 0, 0, 10, 10, 10, 0, 0},
                                           DamageCase{"defence taken from the power", 12, 2, 0, 20, 20, 10, 0, 120},
                                           DamageCase{"defence above the power", 3, 9, 0, 10, 10, 10, 0, 0},
                                           DamageCase{"defeated", 12, 2, 0, 10, 10, 0, 1, 0},
                                           DamageCase{"a hit while invincible", 4, 0, 2, 10, 10, 10, 0, 0}),
                         NameOfWhat{});

TEST_F(CharaCore, GaugeLengths) {
  CharaObject c;
  c.Def.mhp = 10;
  c.Hp = 10;
  // Going from 10 to 7 of 10 leaves a bar of 35, and the lost 3 make up 15, together a full length
  // of 50. The lost part shrinks by a sixtieth of itself per frame, 0.25 here.
  EXPECT_EQ(c.ChangeHp(-3, 0, 1), 0);
  EXPECT_EQ(c.HpGauge.BarLength, 35);
  EXPECT_DOUBLE_EQ(c.HpGauge.ChangeLength, -15.0);
  EXPECT_DOUBLE_EQ(c.HpGauge.ShrinkPerFrame, -15.0 * 0.016666666666666666);
  c.Def.msp = 0;
  EXPECT_EQ(c.ChangeSp(5, 1), 1) << "no skill points to show";
  EXPECT_EQ(c.SpGauge.FramesLeft, 0);
  c.Def.msp = 20;
  c.Sp = 5;
  EXPECT_EQ(c.ChangeSp(-5, 1), 0);
  EXPECT_EQ(c.Sp, 0);
  EXPECT_EQ(c.SpGauge.FramesLeft, 120) << "a drop to 0 still shows its gauge";
  // The gain is cut at the maximum: 0 + 100 becomes 20.
  EXPECT_EQ(c.ChangeSp(100, 0), 0);
  EXPECT_EQ(c.Sp, 20);
}

// The knock-back speed, losing 1/b per sub-step, covers the strength in hbl (16 pixels each).
TEST_F(CharaCore, KnockBackCoversItsStrength) {
  for (int level : {1, 2, 5, 13}) {
    // The level must be set before the impact, since the starting speed has to suit the number of
    // sub-steps.
    Level(level);
    for (int strength : {3, 10, 20}) {
      CharaObject c;
      // The direction 4.0 does not lengthen the push: strength 3 is still expected to cover 3 * 16
      // = 48 pixels.
      c.ApplyImpact(strength, 4.0, 0.0);
      ASSERT_GT(c.KnockbackX, 0);
      double travelled = 0;
      // The step limit ends the loop if the speed never reaches 0, and the exact check after it
      // then fails instead of the test hanging.
      for (int step = 0; step < 10000 && c.KnockbackX != 0; ++step) {
        travelled += c.KnockbackX;
        c.DecayKnockbackX();
      }
      EXPECT_EQ(c.KnockbackX, 0.0) << "stops at exactly 0";
      EXPECT_NEAR(travelled, strength * 16.0, 1.0) << "level " << level << " strength " << strength;
    }
  }
}

struct ImpactCase {
  const char* what;
  int strength, impd;
  double dx, dy;
  double startKnockX, ax;
  double wantKnockX;  // sign and zero only: +1, -1 or 0
  int wantKnocked;
  double wantAx;
};

class Impacts : public CharaCore, public ::testing::WithParamInterface<ImpactCase> {};

// Fresh objects get a knock-back and a speed of their own before the push, so each case shows
// which of the two the impact replaces, clears or leaves.
TEST_P(Impacts, ReducedByImpdAndClearingOpposingSpeeds) {
  const ImpactCase& c = GetParam();
  CharaObject v;
  v.Def.impd = static_cast<std::uint8_t>(c.impd);
  v.KnockbackX = c.startKnockX;
  v.Ax = c.ax;
  v.ApplyImpact(c.strength, c.dx, c.dy);
  EXPECT_EQ((v.KnockbackX > 0) - (v.KnockbackX < 0), static_cast<int>(c.wantKnockX)) << c.what;
  EXPECT_EQ(v.Knocked, c.wantKnocked) << c.what;
  EXPECT_DOUBLE_EQ(v.Ax, c.wantAx) << c.what;
}

// Three cases look alike but differ. Strength 5 against impd 7 leaves no push, so the old speed 2
// stays, yet the character counts as knocked and its opposing speed is cleared. A zero direction
// overwrites the old speed 3 with 0 and still knocks. Strength 0 changes nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, Impacts,
    ::testing::Values(ImpactCase{"plain", 5, 0, 1, 0, 0, 0, 1, 1, 0},
                      ImpactCase{"reduced to nothing keeps the old speed", 5, 7, 1, 0, 2, -1, 1, 1, 0},
                      ImpactCase{"negative strength pushes the other way", -5, 0, 1, 0, 0, 0, -1, 1, 0},
                      ImpactCase{"an own speed along the push stays", 5, 0, 1, 0, 0, 0.5, 1, 1, 0.5},
                      ImpactCase{"an opposing own speed is cleared", 5, 0, 1, 0, 0, -0.5, 1, 1, 0},
                      ImpactCase{"strength 0 does nothing", 0, 0, 1, 0, 0, -0.5, 0, 0, -0.5},
                      ImpactCase{"no direction gives no speed", 5, 0, 0, 0, 3, 0, 0, 1, 0}),
    NameOfWhat{});

TEST_F(CharaCore, StrengthIsCappedAtTwentyHbl) {
  CharaObject a, b;
  a.ApplyImpact(20, 1, 0);
  b.ApplyImpact(60, 1, 0);
  EXPECT_DOUBLE_EQ(a.KnockbackX, b.KnockbackX);
  // The second impact replaces the first one's speed instead of adding to it, so the result is the
  // exact mirror of a's.
  b.ApplyImpact(-60, 1, 0);
  EXPECT_DOUBLE_EQ(b.KnockbackX, -a.KnockbackX);
}

TEST_F(CharaCore, InvincibilityAndRecentAttackers) {
  // At level 2 the counters run in sub-steps: 30 player frames become 60 and 10 computer frames
  // become 20. OperatedBy 0 selects the player's figure, 1 the computer's.
  Level(2);
  CurrentStage.playerInvincibleFrames = 30;
  CurrentStage.computerInvincibleFrames = 10;
  CurrentStage.playerHitHold = 1;
  CharaObject hero, other;
  hero.OperatedBy = 0;
  other.OperatedBy = 1;
  hero.StartInvincibilityAfterHit(ObjectKind::Character, 7);
  other.StartInvincibility();
  EXPECT_EQ(hero.InvincibleCounter, 60);
  EXPECT_EQ(other.InvincibleCounter, 20);
  // With the counter cleared, only the recent attacker entry can still make the hero immune.
  hero.InvincibleCounter = 0;
  EXPECT_TRUE(hero.IsImmuneTo(ObjectKind::Character, 7));
  EXPECT_FALSE(hero.IsImmuneTo(ObjectKind::Shot, 7)) << "a shot's serial is not a character's";
  EXPECT_FALSE(hero.IsImmuneTo(ObjectKind::Character, 8));
  hero.StepInvincibility();
  EXPECT_TRUE(hero.IsImmuneTo(ObjectKind::Character, 7)) << "one frame is two sub-steps at b = 2";
  hero.StepInvincibility();
  EXPECT_FALSE(hero.IsImmuneTo(ObjectKind::Character, 7));
  hero.StepInvincibility();
  EXPECT_EQ(hero.InvincibleCounter, 0) << "never below 0";
}

TEST_F(CharaCore, GravityRules) {
  CharaObject c;
  c.ApplyCharaGravity();
  EXPECT_DOUBLE_EQ(c.Vy, 0.4);
  // A fresh object each time, so that each of the four holds is shown to stop gravity on its own.
  for (int which = 0; which < 4; ++which) {
    CharaObject held;
    held.Floating = which == 0;
    held.Riding = which == 1;
    held.GravityHold = which == 2;
    held.KnockbackY = which == 3 ? -1 : 0;
    held.ApplyCharaGravity();
    EXPECT_EQ(held.Vy, 0.0) << which;
  }
}

// ---- defeat and links, on a running stage ----

class Defeat : public ::testing::Test {
 protected:
  void SetUp() override {
    play_.Stage(20, 15);
    play_.Block(0, 10, 20, 1);
    play_.Hero(2, 8);
    play_.Character(6, 8);
    play_.Character(9, 8);
    play_.Item(12, 8);
    play_.Start();
    a_ = &play_.Scene().CharaList.front();
    b_ = &play_.Scene().CharaList.back();
  }
  // Makes a shot by hand with both halves of its links: the shot stores its owner's and target's
  // serials, and the target lists the shot. Callers keep the returned reference while adding
  // another shot, so ShotList must not move its elements as it grows.
  ShotObject& AddShot(CharaObject& owner, CharaObject* target) {
    PlayScene& s = play_.Scene();
    ShotObject& shot = s.ShotList.emplace_back();
    shot.Serial = s.ShotSerial++;
    shot.OwnerSerial = owner.Serial;
    if (target) {
      shot.TargetSerial = target->Serial;
      target->AimedShots.push_back(shot.Serial);
    }
    s.AddShotToGroupList(shot);
    s.MarkObjectsChanged();
    return shot;
  }

  playtest::PlayHarness play_;
  // Both point into CharaList and are taken after Start. Once the erase test removes the first
  // character, a_ dangles, while b_ must stay valid.
  EnemyChara* a_ = nullptr;
  EnemyChara* b_ = nullptr;
};

TEST_F(Defeat, StartDyingAddsTheScoreAndLetsGoOfEveryLink) {
  // 999990 + 50 would be 1000040, so the score stops at its cap of 999999.
  GameProgress.score = 999990;
  a_->Def.getsc = 50;
  // A link has two halves, the serial in the one aiming and the entry in the target's TargetedBy,
  // and both must be set for the test to see both cleared.
  b_->TargetSerial = a_->Serial;
  a_->TargetedBy.push_back(b_->Serial);
  ShotObject& shot = AddShot(play_.Hero(), a_);
  EXPECT_EQ(a_->StartDying(), 0);
  EXPECT_EQ(GameProgress.score, 999999);
  EXPECT_EQ(a_->Dying, 1);
  EXPECT_EQ(b_->TargetSerial, kNoSerial);
  EXPECT_TRUE(a_->TargetedBy.empty());
  EXPECT_EQ(a_->TargetSerial, kNoSerial);
  const std::vector<int>& heroTargets = play_.Hero().TargetedBy;
  // Counts a_ alone instead of asking for an empty list, since others may still be aiming at the
  // hero.
  EXPECT_EQ(std::count(heroTargets.begin(), heroTargets.end(), a_->Serial), 0);
  EXPECT_EQ(shot.TargetSerial, kNoSerial);
  EXPECT_TRUE(a_->AimedShots.empty());
}

TEST_F(Defeat, WhenTheRunHasEndedTheLinksStay) {
  play_.Scene().RunOutcomeRequest = 1;
  b_->TargetSerial = a_->Serial;
  a_->TargetedBy.push_back(b_->Serial);
  // A return of 1 means the defeat did not start: Dying stays 0 and the link made above is
  // untouched.
  EXPECT_EQ(a_->StartDying(), 1);
  EXPECT_EQ(a_->Dying, 0);
  EXPECT_EQ(b_->TargetSerial, a_->Serial);
  play_.Scene().RunOutcomeRequest = 0;
}

TEST_F(Defeat, TheEraseRoutineLeavesNoLinkToTheObjectThatLeft) {
  PlayScene& s = play_.Scene();
  HeroChara& hero = play_.Hero();
  // Copied because the character is destroyed below, and later checks may use only its number.
  const int gone = a_->Serial;
  b_->TargetSerial = gone;
  a_->TargetedBy.push_back(b_->Serial);
  a_->TargetedBy.push_back(b_->Serial);  // twice: every occurrence goes
  // The leaving character is owner of one shot and target of the other, so both kinds of shot link
  // are covered.
  ShotObject& fired = AddShot(*a_, b_);
  ShotObject& aimed = AddShot(hero, a_);
  aimed.HitList.push_back(gone);
  hero.RecentAttackers.push_back({ObjectKind::Character, gone, 5});
  hero.RecentAttackers.push_back({ObjectKind::Shot, gone, 5});  // a shot with the same number stays
  hero.ObjectUnderFeet = gone;
  s.OverlayList.push_back(OverlayEntry{});
  s.OverlayList.back().OwnerSerial = gone;
  s.EraseLiveObject(s.CharaList.begin());
  EXPECT_EQ(s.FindCharaBySerial(gone), nullptr);
  EXPECT_EQ(b_->TargetSerial, kNoSerial);
  EXPECT_EQ(std::count(hero.TargetedBy.begin(), hero.TargetedBy.end(), gone), 0);
  EXPECT_EQ(fired.OwnerSerial, kNoSerial);
  EXPECT_EQ(aimed.TargetSerial, kNoSerial);
  EXPECT_TRUE(aimed.HitList.empty());
  ASSERT_EQ(hero.RecentAttackers.size(), 1u);
  EXPECT_EQ(hero.RecentAttackers.front().Kind, ObjectKind::Shot);
  EXPECT_EQ(hero.ObjectUnderFeet, kNoSerial);
  EXPECT_EQ(s.OverlayList.back().OwnerSerial, kNoSerial);
  // The groups hold pointers, not serials, so an entry left behind would point at a destroyed
  // character.
  for (const auto& group : s.CharaGroups)
    for (const CharaObject* c : group) EXPECT_EQ(c->Serial == gone, false);

  // A shot that leaves is dropped from its target's aimed list and its group list.
  const int firedSerial = fired.Serial;
  auto it = std::find_if(s.ShotList.begin(), s.ShotList.end(), [&](ShotObject& x) { return x.Serial == firedSerial; });
  s.EraseShot(it);
  EXPECT_TRUE(b_->AimedShots.empty());
  EXPECT_EQ(s.FindShotBySerial(firedSerial), nullptr);
  size_t grouped = 0;
  for (const auto& group : s.ShotGroups) grouped += group.size();
  // Two shots were added and one erased, so the hero's shot is the one left in the groups.
  EXPECT_EQ(grouped, 1u);

  // An item that leaves is forgotten by the hero that touched it.
  ItemObject& item = s.ItemList.front();
  hero.TouchedItems.push_back(item.Serial);
  const int itemSerial = item.Serial;
  s.EraseItem(s.ItemList.begin());
  EXPECT_TRUE(hero.TouchedItems.empty());
  EXPECT_EQ(s.FindItemBySerial(itemSerial), nullptr);
}

}  // namespace
