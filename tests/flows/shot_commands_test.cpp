// The shot, sword and summon commands in running flows: when they act over their use time,
// their sound, and the hero's shot on button 2 defeating an enemy that carries an item.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "support/flow_test_records.h"
#include "flows/status_arithmetic.h"
#include "flows/status_host.h"
#include "platform/messages.h"
#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "support/param_names.h"

namespace {

using namespace flowtest;

constexpr std::uint16_t kButton2 = 2;

// The window procedure below is a lambda without captures and cannot reach the fixture, so the
// sounds are kept in a static list. It outlives each test, which is why SetUp empties it.
std::vector<int>& Sounds() {
  static std::vector<int> sounds;
  return sounds;
}

// A flow that runs its commands once: it starts while common variable 0 is 0 and its last
// command sets it to 1.
FlowRecord Once(CommandRecord command) {
  FlowRecord f = Flow(kTriggerAlways, {std::move(command), CountWithStatusOperation(0)});
  // With kTriggerAlways alone the flow could start again after its last command, and the object
  // counts would no longer belong to a single run.
  f.startConditions.list.push_back(CommonVariableIs(0, 0));
  return f;
}

// Shared by two fixtures whose parameters differ in type. Each calls this SetUp and then stores
// its own level in level_, which must happen before FramesThatMadeObjects builds the stage.
class ObjectCommandsBase : public ::testing::Test {
 protected:
  void SetUp() override {
    globals_.Keep(GameProgress);
    globals_.Keep(SystemData);
    globals_.Keep(CommonPalette);
    globals_.Keep(ProjectDatabase.SwordType);
    ItemDefinition item;
    item.graphicNumber = 2;
    // resize fills only the entries it adds; those already in the palette keep their values.
    CommonPalette.items.resize(2, item);
    SetWindowProc(probe_.Window(), [](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
      if (m == WM_USER + 5) Sounds().push_back(static_cast<int>(w));
      return 0;
    });
    Sounds().clear();
  }
  // The hero runs the command once; the frames on which an object was made, counted by the
  // serial counters.
  std::vector<int> FramesThatMadeObjects(CommandRecord command, int frames) {
    play_.Stage(60, 15, level_);
    play_.Block(0, 12, 60, 1);
    play_.Hero(5, 11).flows = {Once(std::move(command))};
    play_.Start();
    std::vector<int> made;
    PlayScene& scene = play_.Scene();
    // Taken after Start, so that objects made while the stage is set up are not counted.
    int count = Count(scene);
    for (int f = 0; f < frames; ++f) {
      play_.Frame();
      const int now = Count(scene);
      // A frame is listed once per object, so the size of the result counts objects, not frames: a
      // counter going from 3 to 5 on frame 7 adds 7 twice.
      for (int i = count; i < now; ++i) made.push_back(f);
      count = now;
    }
    return made;
  }
  // Adding the two counters lets one helper serve shots, swords and summoned items. Serials also
  // count an object that is already gone by the end of the frame, which the list sizes would miss.
  static int Count(const PlayScene& scene) { return scene.ShotSerial + scene.ItemSerial; }

  int level_ = 1;
  SavedGlobals globals_;
  CloseRequestProbe probe_;
  playtest::PlayHarness play_;
};

class ObjectCommands : public ObjectCommandsBase, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ObjectCommandsBase::SetUp();
    level_ = GetParam();
  }
};

struct RepeatCase {
  // Becomes part of the test name, so it must be unique and without spaces or punctuation.
  const char* what;
  int kind;
  int useTimeTenths;
  // One action every six frames is one per tenth of a second at 60 frames a second: 10 tenths give
  // 10 objects and 5 give 5. A use time of 0 still acts once.
  int want;  // objects made
};

class Repeats : public ObjectCommandsBase, public ::testing::WithParamInterface<std::tuple<int, RepeatCase>> {
 protected:
  void SetUp() override {
    ObjectCommandsBase::SetUp();
    level_ = std::get<0>(GetParam());
  }
};

TEST_P(Repeats, ShotsAndSummonsActEverySixFramesOfTheirUseTime) {
  const RepeatCase& c = std::get<1>(GetParam());
  CommandRecord command = Command(c.kind, c.useTimeTenths);
  cEdShot& s = *command.shot;
  s.count = 1;
  s.direction = 6;  // up, out of the hero's way
  s.speed = 10;
  s.summonNumber = 1;
  command.sound = 4;
  command.onScreenOnly = 1;
  // Ten actions span 9 * 6 = 54 frames, so 90 frames leave room to catch one too many.
  const std::vector<int> made = FramesThatMadeObjects(command, 90);
  ASSERT_EQ(static_cast<int>(made.size()), c.want);
  for (std::size_t i = 1; i < made.size(); ++i) EXPECT_EQ(made[i] - made[i - 1], 6) << i;
  // The window message carries the command's sound number plus 16, so sound 4 arrives as 20.
  EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), 4 + 16), c.want) << "a sound on every acting step";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Repeats,
    ::testing::Combine(::testing::Values(1, 3),
                       ::testing::Values(RepeatCase{"shot_for_a_second", kCommandShot, 10, 10},
                                         RepeatCase{"shot_of_use_time_0", kCommandShot, 0, 1},
                                         RepeatCase{"item_summon_for_half_a_second", kCommandSummonItem, 5, 5})),
    [](const ::testing::TestParamInfo<std::tuple<int, RepeatCase>>& info) {
      return std::string(std::get<1>(info.param).what) + "_level_" + std::to_string(std::get<0>(info.param));
    });

TEST_P(ObjectCommands, ASwordCommandMakesOneSwordForItsWholeUseTime) {
  SwordTypeRecord type;
  type.parts.assign(2, SwordPartRecord());
  for (SwordPartRecord& p : type.parts) {
    p.width = 16;
    p.height = 16;
    p.duration = 10;
  }
  ProjectDatabase.SwordType.assign(1, type);
  // Two parts of duration 10 add up to the use time of 20 tenths, about 120 frames. Running 150
  // would also reveal a second sword made when the first one ends.
  CommandRecord command = Command(kCommandSword, 20);  // two seconds, the parts' whole time
  EXPECT_EQ(FramesThatMadeObjects(command, 150).size(), 1u);
}

TEST_P(ObjectCommands, TheHerosShotOnButtonTwoDefeatsAnEnemyThatHandsOverItsItem) {
  SystemData.deathTestSwitch = 1;
  play_.Stage(40, 15, GetParam());
  play_.Block(0, 12, 40, 1);
  FlowRecord shoot = Flow(kTriggerAlways, {Command(kCommandShot)});
  // The trigger is always on, so this key condition alone holds the flow back until kButton2 is
  // passed to Frame.
  shoot.keyConditions.push_back(KeysPressed({12}));
  cEdShot& s = *shoot.commands[0].shot;
  s.count = 1;
  s.direction = 0;  // ahead
  s.speed = 80;
  s.power = 10;
  play_.Hero(5, 11).flows = {shoot};
  CharacterDefinition& enemy = play_.Character(14, 11);
  // Below the shot's power of 10, so that a single hit is enough.
  enemy.mhp = 5;
  enemy.getsc = 100;
  // Index 0 is the coin added next, the only item this test adds to the stage.
  enemy.carriedItemIndex = 0;
  ItemDefinition& coin = play_.Item(20, 5);
  coin.commands = {playtest::AddScoreCommand(25)};
  play_.Start();
  // Set after Start, so the final score holds just what the defeat brings.
  GameProgress.score = 0;
  PlayScene& scene = play_.Scene();
  ASSERT_EQ(scene.CharaList.size(), 1u);
  const int enemySerial = scene.CharaList.front().Serial;
  ASSERT_TRUE(scene.ItemList.empty()) << "the coin is carried, not placed";

  // A new shot takes the counter's value from before it was made, so this number is also the
  // serial by which the shot is looked up below.
  const int shots = scene.ShotSerial;
  play_.Frame(0, kButton2);
  ASSERT_EQ(scene.ShotSerial, shots + 1) << "one shot per press";
  const int shot = shots;
  ASSERT_NE(scene.FindShotBySerial(shot), nullptr);
  const double startX = scene.FindShotBySerial(shot)->X;
  play_.Frame(0, kButton2);  // still held: no second shot
  EXPECT_EQ(scene.ShotSerial, shots + 1);
  ASSERT_NE(scene.FindShotBySerial(shot), nullptr);
  EXPECT_GT(scene.FindShotBySerial(shot)->X, startX) << "it flies the way the hero faces";

  int frames = 0;
  // The lookup gives null once the shot is gone. The limit of 120 frames makes a shot that never
  // ends fail the test instead of hanging it.
  while (scene.FindShotBySerial(shot) && frames < 120) {
    play_.Frame();
    ++frames;
  }
  EXPECT_LT(frames, 120) << "the shot reached the enemy";
  // Defeated: dying, or already gone when it has no dying display to show.
  const CharaObject* hit = scene.FindCharaBySerial(enemySerial);
  EXPECT_TRUE(hit == nullptr || hit->Dying == 1);
  // The hero never walks to the coin: its AddScoreCommand(25) has to run through the defeat
  // itself, on top of the enemy's 100.
  EXPECT_EQ(GameProgress.score, 100 + 25) << "the defeat's score and the carried coin";
  EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), 9), 1) << "the defeat sound, once";
}

INSTANTIATE_TEST_SUITE_P(Levels, ObjectCommands, ::testing::Values(1, 3), NameOfNumber{});

}  // namespace
