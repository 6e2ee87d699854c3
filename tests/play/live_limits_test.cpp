// The bounds on the live lists of a played stage: a launch or a summon that asks for more objects
// than its list may hold stops at the bound with one report line per list and stage; the
// commands that add message windows, effects and pictures stop the same way; and a stage whose
// one shot command asks for millions of objects every few frames plays on at the bound.
#include "play/live_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "actors/hero.h"
#include "flows/flow_commands.h"
#include "flows/running_flow.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "support/flow_test_records.h"
#include "support/param_names.h"
#include "support/play_harness.h"

namespace {

const char* const kBoundLine = "の数が上限の";

int BoundLines() {
  const std::vector<std::string> lines = ObservedReportLines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.find(kBoundLine) != std::string::npos; }));
}

class LiveBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    globals_.Keep(CommonPalette);
    globals_.Keep(ProjectDatabase.Effect);
    globals_.Keep(ProjectDatabase.Picture);
    CharacterDefinition chara;
    chara.operatedBy = 1;
    chara.carriedItemIndex = -1;
    CommonPalette.characters.assign(1, chara);
    CommonPalette.items.assign(1, ItemDefinition());
    ProjectDatabase.Effect.assign(2, EffectRecord());
    PictureRecord picture;
    picture.fileName = "bmp\\Mark.bmp";
    ProjectDatabase.Picture.assign(2, picture);
    play_.Stage(40, 15);
    play_.Block(0, 12, 40, 1);
    play_.Hero(5, 11);
    play_.Start();
  }
  void Run(CommandRecord& command) {
    CommandRunState state;
    state.Command = &command;
    HeroChara& hero = play_.Hero();
    switch (command.kind) {
      case kCommandShot: ShotCommand(hero, state); break;
      case kCommandSword: SwordCommand(hero, state); break;
      case kCommandSummonChara: SummonCharaCommand(hero, state); break;
      case kCommandSummonItem: SummonItemCommand(hero, state); break;
      case kCommandMessage: MessageCommand(hero, command, 0); break;
      case kCommandRunEffect: RunEffectCommand(hero, command); break;
      case kCommandShowPicture: ShowPictureCommand(hero, command); break;
      default: FAIL() << "no such command in this test";
    }
  }

  SavedGlobals globals_;
  playtest::PlayHarness play_;
};

struct LaunchCase {
  const char* what;
  int kind;
  int pattern;
  int count;
  int lines;
  int repeat;
  int formation;  // members of a summoned character beyond the first
  int launches;
  LiveList list;
};

class LaunchBounds : public LiveBounds, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchBounds, StopAtTheBoundWithOneReportLine) {
  const LaunchCase& c = GetParam();
  const long long asked = 1LL * c.count * c.lines * (c.repeat + 1) * (c.formation + 1) * c.launches;
  ASSERT_GT(asked, static_cast<long long>(LiveLimit(c.list))) << "the case must ask for more than the bound";
  CommonPalette.characters[0].formationSize = static_cast<std::int8_t>(c.formation);
  CommandRecord command = flowtest::Command(c.kind);
  cEdShot& s = *command.shot;
  s.pattern = static_cast<std::int8_t>(c.pattern);
  s.count = static_cast<std::int8_t>(c.count);
  s.patternParams[1] = static_cast<std::int16_t>(c.lines);
  s.origin = 2;  // lightning round the firer
  s.repeat = static_cast<std::int8_t>(c.repeat);
  s.direction = 3;
  s.summonNumber = 0;
  ExpectReportLine(kBoundLine);
  PlayScene& scene = play_.Scene();
  for (int i = 0; i < c.launches; ++i) Run(command);
  EXPECT_EQ(LiveCount(scene, c.list), LiveLimit(c.list));
  Run(command);
  EXPECT_EQ(LiveCount(scene, c.list), LiveLimit(c.list));
  EXPECT_EQ(BoundLines(), 1) << "once per list and stage";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LaunchBounds,
    ::testing::Values(LaunchCase{"lightning_volleys", kCommandShot, 3, 127, 50, 5, 0, 1, LiveList::Shots},
                      LaunchCase{"explosions", kCommandShot, 4, 127, 1, 127, 0, 2, LiveList::Shots},
                      LaunchCase{"summoned_formations", kCommandSummonChara, 2, 127, 1, 0, 127, 1,
                                 LiveList::Characters},
                      LaunchCase{"summoned_items", kCommandSummonItem, 2, 127, 1, 0, 0, 70, LiveList::Items}),
    NameOfWhat());

TEST_F(LiveBounds, ASwordIsNotMadeWhileTheShotListIsFull) {
  globals_.Keep(ProjectDatabase.SwordType);
  SwordTypeRecord type;
  type.parts.assign(1, SwordPartRecord());
  ProjectDatabase.SwordType.assign(1, type);
  CommandRecord explosion = flowtest::Command(kCommandShot);
  explosion.shot->pattern = 4;
  explosion.shot->count = 127;
  explosion.shot->repeat = 127;
  ExpectReportLine(kBoundLine);
  PlayScene& scene = play_.Scene();
  while (LiveCount(scene, LiveList::Shots) < LiveLimit(LiveList::Shots)) Run(explosion);
  CommandRecord sword = flowtest::Command(kCommandSword);
  Run(sword);
  EXPECT_EQ(LiveCount(scene, LiveList::Shots), LiveLimit(LiveList::Shots));
  EXPECT_EQ(BoundLines(), 1);
}

struct PresentationCase {
  const char* what;
  int kind;
  LiveList list;
};

class PresentationBounds : public LiveBounds, public ::testing::WithParamInterface<PresentationCase> {};

// Each run of these commands adds one object that lives until its timer or the stage ends.
TEST_P(PresentationBounds, StopAtTheBoundWithOneReportLine) {
  const PresentationCase& c = GetParam();
  CommandRecord command = flowtest::Command(c.kind);
  command.params.assign(17, 0);
  if (c.kind != kCommandMessage) {
    command.params[0] = 1;                                        // effect or picture 1
    command.params[c.kind == kCommandShowPicture ? 7 : 6] = 100;  // at its own size
  }
  command.text = "text";
  ExpectReportLine(kBoundLine);
  PlayScene& scene = play_.Scene();
  const std::size_t limit = LiveLimit(c.list);
  for (std::size_t i = 0; i < limit + 5; ++i) Run(command);
  EXPECT_EQ(LiveCount(scene, c.list), limit);
  EXPECT_EQ(BoundLines(), 1);
  play_.Frames(2);  // the stage draws and plays on
  EXPECT_EQ(scene.State, PLAY_MAIN);
}

INSTANTIATE_TEST_SUITE_P(Commands, PresentationBounds,
                         ::testing::Values(PresentationCase{"messages", kCommandMessage, LiveList::Messages},
                                           PresentationCase{"effects", kCommandRunEffect, LiveList::Effects},
                                           PresentationCase{"pictures", kCommandShowPicture, LiveList::Pictures}),
                         NameOfWhat());

// 127 objects on each of 32767 lines, 128 volleys: hundreds of millions of shots every six
// frames as stored. The stage plays on with its shot list at the bound, says so once, and again
// once after the stage is set up anew.
TEST(HostileStage, AShotCommandOfMillionsPlaysOnAtTheBound) {
  playtest::PlayHarness play;
  play.Stage(40, 15);
  play.Block(0, 12, 40, 1);
  play.Hero(5, 11);
  CharacterDefinition& cannon = play.Character(12, 11);
  CommandRecord shot = flowtest::Command(kCommandShot, 10);
  cEdShot& s = *shot.shot;
  s.pattern = 3;
  s.count = 127;
  s.patternParams[0] = 1;
  s.patternParams[1] = 32767;
  s.patternParams[2] = 1;
  s.origin = 2;
  s.direction = 0;
  s.repeat = 127;
  s.speed = 5;
  cannon.flows.push_back(flowtest::Flow(kTriggerAlways, {shot}));
  ExpectReportLine(kBoundLine);
  play.Start();
  PlayScene& scene = play.Scene();
  const std::size_t limit = LiveLimit(LiveList::Shots);
  for (int f = 0; f < 60; ++f) {
    play.Frame();
    ASSERT_LE(scene.ShotList.size(), limit) << "frame " << f;
  }
  EXPECT_EQ(scene.State, PLAY_MAIN);
  EXPECT_EQ(scene.PlayFrames, 60);
  EXPECT_EQ(BoundLines(), 1);

  scene.SetStage(1, 0);
  for (int f = 0; f < 12; ++f) play.Frame();
  EXPECT_LE(scene.ShotList.size(), limit);
  EXPECT_EQ(BoundLines(), 2) << "once more in the stage set up anew";
}

}  // namespace
