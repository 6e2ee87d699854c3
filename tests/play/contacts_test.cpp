// Contacts between stage objects: shots against characters and shots, characters against
// characters, deaths (the defeat sound once, the carried item handed over) and item pick-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "actors/shot_object.h"
#include "flows/item_commands.h"
#include "flows/status_arithmetic.h"
#include "flows/status_host.h"
#include "platform/messages.h"
#include "play/play_calls.h"
#include "support/play_harness.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "support/param_names.h"

namespace {

// The log is a function-local static because the window procedure installed in SetUp is a lambda
// without captures and cannot reach fixture members. It outlives a single test, so SetUp has to
// empty it.
std::vector<int>& Sounds() {
  static std::vector<int> sounds;
  return sounds;
}

using playtest::AddScoreCommand;

class Contacts : public ::testing::Test {
 protected:
  // Builds a floor with the hero and two characters standing tiles apart. A test then makes its
  // own contact by laying a shot over a character or by copying one rectangle onto another.
  void SetUp() override {
    globals_.Keep(GameProgress);
    globals_.Keep(SystemData);
    play_.Stage(20, 15);
    play_.Block(0, 10, 20, 1);
    play_.Hero(2, 9);
    play_.Character(8, 9);   // group 1
    play_.Character(12, 9);  // group 1
    play_.Start();
    // The pointers refer to elements of the scene's list, so they are taken after Start and are
    // dead once that character is erased. Tests that expect an erasure keep the serial and look it
    // up instead.
    enemy_ = &play_.Scene().CharaList.front();
    other_ = &play_.Scene().CharaList.back();
    // Sound requests reach the window as WM_USER + 5 with the sound number in the WPARAM.
    // Recording that number lets CountSound check sounds without any being played.
    SetWindowProc(probe_.Window(), [](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
      if (m == WM_USER + 5) Sounds().push_back(static_cast<int>(w));
      return 0;
    });
    // Cleared last, so that whatever arrived while the stage was starting does not count towards a
    // test.
    Sounds().clear();
  }

  // A shot of group 0 whose hit rectangle covers the character's shot rectangle.
  ShotObject& ShotOver(const CharaObject& c, int power, int group = 0) {
    // The hit rectangle starts 2 pixels inside the character's shot rectangle and ends 10 pixels
    // from its corner, so the two overlap without sharing an edge.
    PlayScene& s = play_.Scene();
    // Callers hold references to several shots while more are added, so the list must not move its
    // elements when it grows.
    ShotObject& shot = s.ShotList.emplace_back();
    shot.Serial = s.ShotSerial++;
    shot.OwnerSerial = play_.Hero().Serial;
    shot.ShotGroup = group;
    shot.Settings.power = power;
    shot.OnScreen = 1;
    shot.Present = 1;
    shot.HitLeft = c.ShotLeft + 2;
    shot.HitTop = c.ShotTop + 2;
    shot.HitRight = c.ShotLeft + 10;
    shot.HitBottom = c.ShotTop + 10;
    // The outer rectangle starts out equal to the hit rectangle. The tests in which shots meet
    // shots move these edges, not the hit ones.
    shot.X = shot.HitLeft;
    shot.Y = shot.HitTop;
    shot.Right = shot.HitRight;
    shot.Bottom = shot.HitBottom;
    // Registered after ShotGroup is set. Tests later change edges, flags and settings, but not the
    // group.
    s.AddShotToGroupList(shot);
    s.MarkObjectsChanged();
    return shot;
  }
  // Asks by serial because a reference to a shot dangles once a pass has erased it.
  bool HasShot(int serial) { return play_.Scene().FindShotBySerial(serial) != nullptr; }
  // One contact pass over the characters. The tests expect 0 from an ordinary pass and 2 from one
  // in which the hero is defeated.
  int Hits() { return ResolveGroupHits(play_.Scene().CharaList); }
  int CountSound(int n) { return static_cast<int>(std::count(Sounds().begin(), Sounds().end(), n)); }

  // Members are destroyed in reverse order, so declaring this first keeps the saved globals until
  // the harness and its scene are gone.
  SavedGlobals globals_;
  playtest::PlayHarness play_;
  CloseRequestProbe probe_;
  EnemyChara* enemy_ = nullptr;
  EnemyChara* other_ = nullptr;
};

// One shot against one character: the settings of both sides, then the expected outcome.
// wantInHitList is compared just for shots that stay, since a removed shot has no list left to
// read.
struct ShotCase {
  const char* what;
  int power;
  int shotGroup;
  int isShot;            // 1 shot, 0 sword
  int pierceCharacters;  // 1 flies on after a hit
  int blockCharacter;
  int pierceBlockCharacters;
  int invincibleSetting;
  int invincibleCounter;
  bool wantDamage;
  bool wantShotStays;
  bool wantInHitList;
};

class ShotHits : public Contacts, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShotHits, ByGroupInvincibilityAndPiercing) {
  const ShotCase& k = GetParam();
  enemy_->Hp = 10;
  enemy_->Def.invincible = static_cast<std::uint8_t>(k.invincibleSetting);
  enemy_->InvincibleCounter = k.invincibleCounter;
  enemy_->Def.blockCharacter = static_cast<std::uint8_t>(k.blockCharacter);
  ShotObject& shot = ShotOver(*enemy_, k.power, k.shotGroup);
  shot.IsShot = k.isShot;
  shot.Settings.pierceCharacters = static_cast<std::int8_t>(k.pierceCharacters);
  shot.Settings.pierceBlockCharacters = static_cast<std::int8_t>(k.pierceBlockCharacters);
  // Both serials are copied before the pass, because the shot may no longer exist after it.
  const int serial = shot.Serial, enemySerial = enemy_->Serial;
  EXPECT_EQ(Hits(), 0);
  // Only the fact of damage is compared, not its amount, so the table does not depend on the
  // damage formula.
  EXPECT_EQ(enemy_->Hp < 10, k.wantDamage);
  // A fatal assertion, because the lookup further down is dereferenced without a null check.
  ASSERT_EQ(HasShot(serial), k.wantShotStays);
  if (k.wantDamage) {
    EXPECT_EQ(CountSound(7), 1);
    // A hit starts the invincibility counter, which runs in sub-steps while the stage setting is
    // in frames. With 3 sub-steps and 20 frames it would start at 60.
    EXPECT_EQ(enemy_->InvincibleCounter, CurrentStage.subSteps * CurrentStage.computerInvincibleFrames);
  }
  if (!k.wantShotStays) return;
  ShotObject& again = *play_.Scene().FindShotBySerial(serial);
  // The shot remembers its victims by serial, not by pointer.
  const bool listed = std::find(again.HitList.begin(), again.HitList.end(), enemySerial) != again.HitList.end();
  EXPECT_EQ(listed, k.wantInHitList);
  if (listed) {
    // A character already hit is never hit again by the same shot, even when it can be hurt.
    enemy_->InvincibleCounter = 0;
    // With the counter back at 0 the hit list is the one thing left that can protect the
    // character, so unchanged hit points prove that the list works.
    const int hp = enemy_->Hp;
    Hits();
    EXPECT_EQ(enemy_->Hp, hp);
  }
}

// The last two rows show that the target decides which piercing flag counts: against a block
// character pierceCharacters = 1 does not keep the shot, while pierceBlockCharacters = 1 does. The
// two invincible settings differ in the shot's fate: 1 uses it up and 2 lets it through, both
// without damage. A sword stays although its piercing flag is 0.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ShotHits,
    ::testing::Values(ShotCase{"plain", 3, 0, 1, 0, 0, 0, 0, 0, true, false, false},
                      ShotCase{"pierces characters", 3, 0, 1, 1, 0, 0, 0, 0, true, true, true},
                      ShotCase{"sword", 3, 0, 0, 0, 0, 0, 0, 0, true, true, true},
                      ShotCase{"own group", 3, 1, 1, 0, 0, 0, 0, 0, false, true, false},
                      ShotCase{"harmless", 0, 0, 1, 0, 0, 0, 0, 0, false, true, false},
                      ShotCase{"passes through the invincible", 3, 0, 1, 0, 0, 0, 2, 0, false, true, false},
                      ShotCase{"invincible, shots used up", 3, 0, 1, 0, 0, 0, 1, 0, false, false, false},
                      ShotCase{"invincibility running", 3, 0, 1, 0, 0, 0, 0, 20, false, true, false},
                      ShotCase{"block character, pierces blocks", 3, 0, 1, 0, 1, 1, 0, 0, true, true, true},
                      ShotCase{"block character, pierces others only", 3, 0, 1, 1, 1, 0, 0, 0, true, false, false}),
    [](const ::testing::TestParamInfo<ShotCase>& info) {
      std::string name = info.param.what;
      // GoogleTest accepts only letters, digits and underscores here, so "own group" becomes
      // "own_group".
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The death happens inside the contact pass itself: power 50 against 2 hit points. With the dying
// display switched on the enemy stays in the list, which keeps enemy_ valid for the checks that
// follow.
TEST_F(Contacts, AShotThatDefeatsAnEnemyPlaysTheDefeatSoundOnce) {
  SystemData.deathTestSwitch = 1;
  enemy_->Hp = 2;
  enemy_->Def.getsc = 100;
  GameProgress.score = 0;
  ShotObject& shot = ShotOver(*enemy_, 50);
  const int serial = shot.Serial;
  EXPECT_EQ(Hits(), 0);
  EXPECT_EQ(enemy_->Dying, 1);
  EXPECT_EQ(GameProgress.score, 100);
  EXPECT_FALSE(HasShot(serial));
  EXPECT_EQ(CountSound(9), 1);
  // The defeat sound takes the place of the hit sound, so a killing shot is not heard as sound 7.
  EXPECT_EQ(CountSound(7), 0);
  // Later hit-point checks leave a character that is already dying alone.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CheckHpDeaths(), 0);
  EXPECT_EQ(CountSound(9), 1);
  EXPECT_EQ(GameProgress.score, 100);
  EXPECT_EQ(play_.Scene().CharaList.size(), 2u);
}

TEST_F(Contacts, HpDeathsWithAndWithoutTheDyingDisplay) {
  for (int display : {1, 0}) {
    SCOPED_TRACE(display);
    SystemData.deathTestSwitch = display;
    // Each round uses a different character, because the first round leaves its own one dying and
    // a dying character is skipped by later checks.
    EnemyChara& c = display ? *enemy_ : *other_;
    const int serial = c.Serial;
    c.Hp = 0;
    Sounds().clear();
    EXPECT_EQ(CheckHpDeaths(), 0);
    // The switch doubles as the expected count: one defeat sound with the display, none without
    // it.
    EXPECT_EQ(CountSound(9), display);
    CharaObject* found = play_.Scene().FindCharaBySerial(serial);
    if (display) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->Dying, 1);
    } else {
      EXPECT_EQ(found, nullptr);
    }
  }
}

// CheckHpDeaths reports the hero's death as 1, whereas deaths of other characters give 0. The hero
// also has a defeat sound of its own, number 8.
TEST_F(Contacts, TheHeroOutOfHitPointsDies) {
  play_.Hero().Hp = 0;
  EXPECT_EQ(CheckHpDeaths(), 1);
  EXPECT_EQ(play_.Hero().Dying, 1);
  EXPECT_EQ(CountSound(8), 1);
}

// The item is not dropped on the stage: its commands run for the hero during the same check that
// finds the carrier without hit points.
TEST_F(Contacts, TheCarriedItemIsHandedToTheHeroWhenItsCarrierFalls) {
  ItemDefinition coin;
  coin.graphicNumber = 1;
  coin.takeSound = 3;
  coin.commands.push_back(AddScoreCommand(25));
  enemy_->Carried.InitItemObject(play_.Scene().ItemSerial++, coin, 1);
  GameProgress.score = 0;
  enemy_->Hp = 0;
  SystemData.deathTestSwitch = 1;
  EXPECT_EQ(CheckHpDeaths(), 0);
  EXPECT_EQ(GameProgress.score, 25);
  // The item's own take sound is offset by 16 on its way to the window, so 3 arrives as 19.
  EXPECT_EQ(CountSound(3 + 16), 1);
}

// Covers a chain within one call: the carrier dies, its item takes 100 from the hero's 5 hit
// points, and the hero's death must still be noticed before CheckHpDeaths returns.
TEST_F(Contacts, ACarriedItemThatEmptiesTheHerosHitPointsKillsTheHeroAtOnce) {
  ItemDefinition poison;
  poison.graphicNumber = 1;
  // Starts from a score command and overwrites the parameters that pick the target, the status,
  // the operation and the amount.
  CommandRecord drain = AddScoreCommand(0);
  drain.params[3] = 0;  // of the taker
  drain.params[4] = kStatusHp;
  drain.params[5] = kAssignSubtract;
  drain.params[7] = 100;
  poison.commands.push_back(drain);
  enemy_->Carried.InitItemObject(play_.Scene().ItemSerial++, poison, 1);
  play_.Hero().Hp = 5;
  enemy_->Hp = 0;
  SystemData.deathTestSwitch = 1;
  EXPECT_EQ(CheckHpDeaths(), 1);
  EXPECT_EQ(play_.Hero().Dying, 1);
  EXPECT_EQ(CountSound(8), 1);
}

TEST_F(Contacts, BodyHitsBetweenGroups) {
  // The enemy walks into the hero: both hurt each other once, one hit sound.
  HeroChara& hero = play_.Hero();
  hero.Def.power = 2;
  enemy_->Def.power = 3;
  hero.Hp = 10;
  enemy_->Hp = 10;
  // Copying the four edges makes the bodies coincide, so contact does not depend on character
  // sizes or on the stage layout.
  enemy_->BodyLeft = hero.BodyLeft;
  enemy_->BodyTop = hero.BodyTop;
  enemy_->BodyRight = hero.BodyRight;
  enemy_->BodyBottom = hero.BodyBottom;
  EXPECT_EQ(Hits(), 0);
  EXPECT_LT(hero.Hp, 10);
  EXPECT_LT(enemy_->Hp, 10);
  EXPECT_EQ(CountSound(7), 1);
  // The recent attacker makes them immune to each other for a while.
  const int heroHp = hero.Hp;
  // Without this reset the invincibility counter alone could explain the unchanged hit points, and
  // the memory of the recent attacker would go untested.
  hero.InvincibleCounter = 0;
  Hits();
  EXPECT_EQ(hero.Hp, heroHp);

  // Two characters of one group never hurt each other.
  hero.BodyLeft += 1000;
  // Moving the hero far to the right leaves the two characters of group 1 as the one overlapping
  // pair.
  hero.BodyRight += 1000;
  other_->Def.power = 5;
  other_->Hp = 10;
  other_->BodyLeft = enemy_->BodyLeft;
  other_->BodyTop = enemy_->BodyTop;
  other_->BodyRight = enemy_->BodyRight;
  other_->BodyBottom = enemy_->BodyBottom;
  Hits();
  EXPECT_EQ(other_->Hp, 10);
}

// Here the contact pass kills the hero, power 50 against 1 hit point, and answers 2. CheckHpDeaths
// answers 1 for the hero, so callers must not treat the two codes as the same.
TEST_F(Contacts, ADefeatedHeroEndsThePassWithTwo) {
  HeroChara& hero = play_.Hero();
  hero.Hp = 1;
  enemy_->Def.power = 50;
  enemy_->BodyLeft = hero.BodyLeft;
  enemy_->BodyTop = hero.BodyTop;
  enemy_->BodyRight = hero.BodyRight;
  enemy_->BodyBottom = hero.BodyBottom;
  EXPECT_EQ(Hits(), 2);
}

// The flag and strength of two shots from different groups, and which of them should survive the
// meeting.
struct DownCase {
  int downP, strengthP, downQ, strengthQ;
  bool pStays, qStays;
};

class ShootDown : public Contacts, public ::testing::WithParamInterface<DownCase> {};

// When both flags are set the stronger shot stays, and equal strengths remove both: 3 against 5
// leaves the 5, 3 against 3 leaves nothing. When one flag is set, the flagged shot goes and the
// other stays. With neither set both fly on.
TEST_P(ShootDown, ByFlagAndStrength) {
  const DownCase& k = GetParam();
  ShotObject& p = ShotOver(*other_, 0, 0);
  ShotObject& q = ShotOver(*other_, 0, 2);
  p.OnScreen = q.OnScreen = 0;  // no character hits: only the shots meet
  p.Settings.hitsShots = static_cast<std::int8_t>(k.downP);
  p.Settings.shotStrength = static_cast<std::int8_t>(k.strengthP);
  q.Settings.hitsShots = static_cast<std::int8_t>(k.downQ);
  q.Settings.shotStrength = static_cast<std::int8_t>(k.strengthQ);
  const int ps = p.Serial, qs = q.Serial;
  Hits();
  EXPECT_EQ(HasShot(ps), k.pStays);
  EXPECT_EQ(HasShot(qs), k.qStays);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ShootDown,
                         ::testing::Values(DownCase{1, 3, 1, 3, false, false}, DownCase{1, 3, 1, 5, false, true},
                                           DownCase{1, 5, 1, 3, true, false}, DownCase{1, 3, 0, 0, false, true},
                                           DownCase{0, 0, 1, 3, true, false}, DownCase{0, 0, 0, 0, true, true}),
                         [](const ::testing::TestParamInfo<DownCase>& info) {
                           const DownCase& k = info.param;
                           return "down" + NumberName(k.downP) + "_strength" + NumberName(k.strengthP) +
                                  "_against_down" + NumberName(k.downQ) + "_strength" + NumberName(k.strengthQ);
                         });

TEST_F(Contacts, AShotDownedByOneGroupIsGoneForTheNextGroups) {
  ShotObject& p = ShotOver(*other_, 0, 0);
  ShotObject& q1 = ShotOver(*other_, 0, 2);
  ShotObject& q2 = ShotOver(*other_, 0, 3);
  for (ShotObject* s : {&p, &q1, &q2}) {
    s->OnScreen = 0;  // only the shots meet
    s->Settings.hitsShots = 1;
  }
  // p reaches over both; q1 and q2 do not meet each other.
  p.Right = p.X + 20;
  q1.Right = q1.X + 5;
  // Measured from the common left edge, p covers 0 to 20, q1 covers 0 to 5 and q2 covers 15 to 20.
  // Since p loses to q1 by 2 against 5, it must be out of play before group 3 is compared, or its
  // 2 would beat the 1 of q2.
  q2.X += 15;
  q2.Right = q2.X + 5;
  p.Settings.shotStrength = 2;
  q1.Settings.shotStrength = 5;  // downs p and stays
  q2.Settings.shotStrength = 1;  // p, were it still there, would down it
  const int ps = p.Serial, q1s = q1.Serial, q2s = q2.Serial;
  Hits();
  EXPECT_FALSE(HasShot(ps));
  EXPECT_TRUE(HasShot(q1s));
  EXPECT_TRUE(HasShot(q2s));
}

// The overlap is the same as in BodyHitsBetweenGroups. The block flag is what turns the damage and
// the hit sound off.
TEST_F(Contacts, BlockCharactersHaveNoBodyContact) {
  HeroChara& hero = play_.Hero();
  hero.Hp = 10;
  enemy_->Def.blockCharacter = 1;
  enemy_->Def.power = 5;
  enemy_->BodyLeft = hero.BodyLeft;
  enemy_->BodyTop = hero.BodyTop;
  enemy_->BodyRight = hero.BodyRight;
  enemy_->BodyBottom = hero.BodyBottom;
  EXPECT_EQ(Hits(), 0);
  EXPECT_EQ(hero.Hp, 10);
  EXPECT_EQ(CountSound(7), 0);
}

TEST_F(Contacts, AShotMeetsTheCharactersOfAGroupInListOrder) {
  // One plain shot over two characters of one group: both are hit in that sub-step (the shot
  // leaves after the group), the first in the list first.
  enemy_->Hp = other_->Hp = 10;
  other_->X = enemy_->X;
  other_->Y = enemy_->Y;
  // Assigning X and Y does not move the derived rectangles. These calls bring them along, so that
  // the shot placed over the first character covers the second as well.
  other_->OnMovedX();
  other_->OnMovedY();
  ShotObject& shot = ShotOver(*enemy_, 3);
  const int serial = shot.Serial;
  EXPECT_EQ(Hits(), 0);
  EXPECT_LT(enemy_->Hp, 10);
  EXPECT_LT(other_->Hp, 10);
  EXPECT_FALSE(HasShot(serial));
  // One sound for each character hit, although a single shot caused both.
  EXPECT_EQ(CountSound(7), 2);
}

class PickUps : public Contacts {
 protected:
  // Puts an item that adds a known amount to the score directly under the hero, ready to be taken
  // on the next PickUpItems call. The score then tells which items were taken.
  ItemObject& PlaceItem(int takeMode, int amount) {
    PlayScene& s = play_.Scene();
    ItemDefinition def;
    def.graphicNumber = 1;
    def.takeMode = static_cast<std::uint8_t>(takeMode);
    def.commands.push_back(AddScoreCommand(amount));
    ItemObject& item = s.ItemList.emplace_back();
    item.InitItemObject(s.ItemSerial++, def, 0);
    item.Present = 1;
    s.MarkObjectsChanged();
    Under(item);
    return item;
  }
  // Lays a 10 pixel square on the corner of the hero's item rectangle. Right and Bottom have to be
  // set along with X and Y, since they are stored separately.
  void Under(ItemObject& item) {
    HeroChara& hero = play_.Hero();
    item.X = hero.ItemLeft;
    item.Y = hero.ItemTop;
    item.Right = item.X + 10;
    item.Bottom = item.Y + 10;
  }
  void Away(ItemObject& item) {
    item.X += 1000;
    item.Right += 1000;
  }
};

// Mode 0 is taken once and removed, mode 2 is not taken, and mode 1 is taken once per contact and
// stays. The amounts 10, 1000 and 5 differ, so a wrong pick-up shows in the total.
TEST_F(PickUps, EachTakeMode) {
  HeroChara& hero = play_.Hero();
  GameProgress.score = 0;

  ItemObject& once = PlaceItem(0, 10);
  const int onceSerial = once.Serial;
  EXPECT_EQ(PickUpItems(hero), 0);
  EXPECT_EQ(GameProgress.score, 10);
  EXPECT_EQ(play_.Scene().FindItemBySerial(onceSerial), nullptr);

  ItemObject& never = PlaceItem(2, 1000);
  EXPECT_EQ(PickUpItems(hero), 0);
  EXPECT_EQ(GameProgress.score, 10);
  // Moved off so that the passes below touch just the repeating item.
  Away(never);

  // Once per contact: standing on it takes it once, stepping off and on again takes it again.
  ItemObject& repeat = PlaceItem(1, 5);
  // Three passes in contact add 5 once, giving 10 + 5 = 15.
  for (int i = 0; i < 3; ++i) PickUpItems(hero);
  EXPECT_EQ(GameProgress.score, 15);
  Away(repeat);
  PickUpItems(hero);
  // A pass without contact empties the hero's list of touched items, and that is what allows the
  // item to be taken again.
  EXPECT_TRUE(hero.TouchedItems.empty());
  Under(repeat);
  PickUpItems(hero);
  EXPECT_EQ(GameProgress.score, 20);
  EXPECT_EQ(play_.Scene().ItemList.size(), 2u);
}

TEST_F(PickUps, ItemsNotPresentCarriedOrEmptyAreNotTaken) {
  HeroChara& hero = play_.Hero();
  GameProgress.score = 0;
  ItemObject& hidden = PlaceItem(0, 1);
  hidden.Present = 0;
  ItemObject& carried = PlaceItem(0, 1);
  carried.Carried = 1;
  ItemObject& empty = PlaceItem(0, 1);
  // Graphic number 0 marks the definition as empty, so the item is removed without its score
  // command being run.
  empty.Def.graphicNumber = 0;
  const int emptySerial = empty.Serial;
  PickUpItems(hero);
  EXPECT_EQ(GameProgress.score, 0);
  // The empty item is still taken away: it only does nothing.
  EXPECT_EQ(play_.Scene().FindItemBySerial(emptySerial), nullptr);
  // The hidden and the carried item remain.
  EXPECT_EQ(play_.Scene().ItemList.size(), 2u);
}

TEST_F(PickUps, AShotsItemGoesToTheHero) {
  GameProgress.score = 0;
  // Three entries, so that index 2, used by the shot below, exists.
  std::vector<ItemDefinition> palette(3);
  palette[2].graphicNumber = 1;
  palette[2].commands.push_back(AddScoreCommand(7));
  // The stage's list pointer is aimed at a local vector for the length of the pass and must be put
  // back before that vector goes out of scope.
  std::vector<ItemDefinition>* before = StagePaletteLists().items;
  StagePaletteLists().items = &palette;
  ShotObject& shot = ShotOver(*enemy_, 0);
  shot.Settings.itemPalette = 2;
  shot.Settings.itemNumber = 2;
  Hits();
  StagePaletteLists().items = before;
  EXPECT_EQ(GameProgress.score, 7);
}

// With hit points left the whole list runs and adds 1 + 2. With none left the first command still
// runs, taking the score from 3 to 4, and the result 2 tells the caller that the taker is dead.
TEST_F(Contacts, ItemListsStopAtAStopResultOrWhenTheTakerDies) {
  HeroChara& hero = play_.Hero();
  GameProgress.score = 0;
  hero.Hp = 10;
  std::vector<CommandRecord> list{AddScoreCommand(1), AddScoreCommand(2)};
  EXPECT_EQ(RunItemCommands(hero, list), 0);
  EXPECT_EQ(GameProgress.score, 3);
  hero.Hp = 0;
  EXPECT_EQ(RunItemCommands(hero, list), 2);
  EXPECT_EQ(GameProgress.score, 4) << "the list stops after the first command";
}

}  // namespace
