// The sample hero against the sample's enemies on a small floor: its shot on button 2 defeats a
// slime for score, landing on one defeats it without a scratch, the golem takes several shots,
// and a cannon's shot hurts the hero unless a shot of the hero meets it first.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/system_data.h"

namespace {

constexpr std::uint16_t kShotButton = 2;
// Entries of the sample's common palette.
constexpr int kHero = 1, kSlime = 2, kCannon = 4, kGolem = 5;

class SampleCombat : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(playtest::LoadSampleProject(globals_));
    StageData& stage = play_.Stage(30, 15, 2);
    stage.playerInvincibleFrames = 60;
    play_.Block(0, 12, 30, 3);
  }

  // A copy of a palette character at a tile of the floor.
  CharacterDefinition& Place(int entry, int tx, int ty) {
    CharacterDefinition& c = entry == kHero ? play_.Hero(tx, ty) : play_.Character(tx, ty);
    const CharacterDefinition& source = CommonPalette.characters.at(static_cast<size_t>(entry));
    c = source;
    c.tileX = static_cast<std::int16_t>(tx);
    c.tileY = static_cast<std::int16_t>(ty);
    return c;
  }

  int Living() {
    int n = 0;
    for (const EnemyChara& c : play_.Scene().CharaList) n += !c.Dying && c.Present;
    return n;
  }

  playtest::PlayHarness play_;
  SavedGlobals globals_;
};

TEST_F(SampleCombat, AShotDefeatsASlimeForScore) {
  Place(kHero, 3, 11);
  Place(kSlime, 12, 11);
  play_.Start();
  const int score = GameProgress.score;
  int frames = 0;
  for (; frames < 120 && Living() > 0; ++frames) play_.Frame(0, (frames / 2) % 2 ? kShotButton : 0);
  EXPECT_EQ(Living(), 0) << "shot down in " << frames << " frames";
  EXPECT_EQ(GameProgress.score - score, CommonPalette.characters[kSlime].getsc);
  EXPECT_EQ(play_.Hero().Hp, CommonPalette.characters[kHero].mhp);
}

TEST_F(SampleCombat, LandingOnASlimeDefeatsItUnhurt) {
  Place(kHero, 10, 5);
  CharacterDefinition& slime = Place(kSlime, 10, 11);
  slime.flows.clear();  // stands still under the falling hero
  play_.Start();
  for (int f = 0; f < 90 && Living() > 0; ++f) play_.Frame();
  EXPECT_EQ(Living(), 0);
  EXPECT_EQ(play_.Hero().Hp, CommonPalette.characters[kHero].mhp) << "the stomp hurts only the slime";
}

TEST_F(SampleCombat, TheGolemTakesSeveralShots) {
  Place(kHero, 3, 11);
  CharacterDefinition& golem = Place(kGolem, 14, 10);
  golem.flows.clear();
  play_.Start();
  int shotsFired = 0, frames = 0;
  size_t before = play_.Scene().ShotList.size();
  for (; frames < 600 && Living() > 0; ++frames) {
    play_.Frame(0, (frames / 2) % 2 ? kShotButton : 0);
    const size_t now = play_.Scene().ShotList.size();
    if (now > before) shotsFired += static_cast<int>(now - before);
    before = now;
  }
  EXPECT_EQ(Living(), 0) << "after " << frames << " frames";
  EXPECT_GE(shotsFired, CommonPalette.characters[kGolem].mhp);
  EXPECT_GT(CommonPalette.characters[kGolem].mhp, 1);
}

// A cannon that outlasts the hero's shots (so it fires again and again), six tiles away: it
// fires when the hero comes within seven.
TEST_F(SampleCombat, ACannonShotHurtsAHeroThatStandsStill) {
  Place(kHero, 5, 11);
  Place(kCannon, 11, 11).mhp = 999;
  play_.Start();
  play_.Frames(300);
  EXPECT_LT(play_.Hero().Hp, CommonPalette.characters[kHero].mhp);
}

TEST_F(SampleCombat, ACannonWaitsForTheHeroToComeNear) {
  Place(kHero, 3, 11);
  Place(kCannon, 20, 11);
  play_.Start();
  play_.Frames(300);
  EXPECT_TRUE(play_.Scene().ShotList.empty());
  EXPECT_EQ(play_.Hero().Hp, CommonPalette.characters[kHero].mhp);
}

TEST_F(SampleCombat, TheHerosShotsShootTheCannonsShotsDown) {
  Place(kHero, 5, 11);
  Place(kCannon, 11, 11).mhp = 999;
  play_.Start();
  for (int f = 0; f < 300; ++f) play_.Frame(0, (f / 2) % 2 ? kShotButton : 0);
  EXPECT_EQ(play_.Hero().Hp, CommonPalette.characters[kHero].mhp);
}

}  // namespace
