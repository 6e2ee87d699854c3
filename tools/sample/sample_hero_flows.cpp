// The flows of the sample hero: walk left or right, run once a direction has been held for a
// third of a second, jump on button 1 (higher while held), shoot on button 2 (held: a shot every
// quarter second), a dash ahead on a double tap of a direction, and a stomp: while the hero is
// in the air an unseen shot just below its feet defeats what it lands on before the touch hurts.
// Written into the common palette entry after the palette part and before the stages copy it.
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "records/common_palette.h"
#include "records/project_paths.h"
#include "sample/sample_parts.h"
#include "sample/sample_records.h"

namespace {

using namespace sample;

constexpr int kWalkTenths = 30;  // 3 pixels per frame
constexpr int kRunTenths = 55;
constexpr int kDashTenths = 90;
constexpr int kJumpHbl = 4;
constexpr int kRunAfterFrames = 20;

// Switch letters: moves share one, so only one of them moves the hero at a time.
constexpr int kMoveSwitch = 1, kJumpSwitch = 2, kShotSwitch = 3, kStompSwitch = 4;

CommandRecord HeroShot() {
  CommandRecord c = Shot(kSampleShotHero, 90, 1);
  c.shot->hitsShots = 1;
  c.shot->shotStrength = 2;  // shoots down the enemies' plain shots
  c.sound = kSampleSoundShot;
  return c;
}

// Two unseen pieces side by side right under the feet, gone after a tenth of a second.
CommandRecord StompShot() {
  CommandRecord c = Shot(0, 0, 1);
  cEdShot& s = *c.shot;
  s.direction = kDown;
  s.count = 2;
  s.hidden = 1;
  s.rangeLimit = 0;
  s.timeLimit = 1;
  s.lifeTime = 1;
  s.passesBlocks = 1;
  return c;
}

std::vector<FlowRecord> HeroFlows() {
  // The direction counts with a diagonal held too (a pad's stick).
  const std::initializer_list<int> right = {kKeyRight, kKeyUpRight, kKeyDownRight};
  const std::initializer_list<int> left = {kKeyLeft, kKeyUpLeft, kKeyDownLeft};
  std::vector<FlowRecord> flows;
  // A quick double tap of the direction faced: a short dash ahead (the steps name right and are
  // mirrored while the hero faces left).
  KeyConditionRecord tap = Keys({kKeyRight}, 0, 1);
  tap.anyHold = 0;
  tap.minimumHold = 1;
  tap.maximumHold = 8;
  KeyConditionRecord gap = Keys({}, 0, 1);
  gap.keyStates[kKeyRight] = 2;  // released again
  FlowRecord dash =
      KeyFlow("ダッシュ", kMoveSwitch, 0, {tap, gap, Keys({kKeyRight}, 0, 1)}, {Move(kAhead, kDashTenths, 3)});
  dash.keyAllowance = 6;
  flows.push_back(dash);
  // Held long enough, a walk becomes a run.
  auto held = [](std::initializer_list<int> keys) {
    KeyConditionRecord k = Keys(keys, 1);
    k.anyHold = 0;
    k.minimumHold = kRunAfterFrames;
    k.maximumHold = 32767;
    return k;
  };
  flows.push_back(KeyFlow("走る（右）", kMoveSwitch, 1, {held(right)}, {Move(kRight, kRunTenths, 0)}));
  flows.push_back(KeyFlow("走る（左）", kMoveSwitch, 1, {held(left)}, {Move(kLeft, kRunTenths, 0)}));
  flows.push_back(KeyFlow("歩く（右）", kMoveSwitch, 1, {Keys(right, 1)}, {Move(kRight, kWalkTenths, 0)}));
  flows.push_back(KeyFlow("歩く（左）", kMoveSwitch, 1, {Keys(left, 1)}, {Move(kLeft, kWalkTenths, 0)}));
  // Jump on a press of button 1, higher while it is held.
  CommandRecord jump = Command(10, 0, {1, 0, kJumpHbl, 0, 0});
  jump.sound = kSampleSoundJump;
  flows.push_back(KeyFlow("ジャンプ", kJumpSwitch, 0, {Keys({kButton1}, 0)}, {jump}));
  // Button 2: a shot ahead; held, the flow starts again after its wait.
  flows.push_back(KeyFlow("ショット", kShotSwitch, 1, {Keys({kButton2}, 0)}, {HeroShot(), Wait(2)}));
  FlowRecord stomp = Flow("踏みつけ", 0, {StompShot()}, kStompSwitch);
  stomp.startConditions.list.push_back(Pose(2, true));  // not standing on anything
  flows.push_back(stomp);
  return flows;
}

bool WriteHeroFlows() {
  if (CommonPalette.characters.size() <= static_cast<size_t>(kSampleCharaHero)) {
    std::fprintf(stderr, "the common palette has no hero entry\n");
    return false;
  }
  CharacterDefinition& hero = CommonPalette.characters[kSampleCharaHero];
  hero.flows = HeroFlows();
  hero.fixedFacing = 0;
  if (!CommonPalette.SaveFile(PathTable[kPathCommonPalette + 1])) {
    std::fprintf(stderr, "cannot write %s\n", PathTable[kPathCommonPalette + 1].c_str());
    return false;
  }
  return true;
}

const SamplePart heroFlowsPart(44, "hero flows", &WriteHeroFlows);

}  // namespace
