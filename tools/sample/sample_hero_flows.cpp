// The flows of the sample hero: walk and run (left or right, faster with button 2), jump on
// button 1 (higher while held), and a dash ahead on a double tap of a direction. Written into
// the common palette entry after the palette part and before the stages copy it.
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "records/common_palette.h"
#include "records/project_paths.h"
#include "sample/sample_parts.h"

namespace {

constexpr int kHeroEntry = 1;
constexpr int kWalkTenths = 30;  // 3 pixels per frame
constexpr int kRunTenths = 55;
constexpr int kDashTenths = 90;
constexpr int kJumpHbl = 4;

// Key slots: 1 left, 2 right, 5 up-left, 6 down-left, 7 up-right, 8 down-right, 11 button 1,
// 12 button 2.
KeyConditionRecord Keys(std::initializer_list<int> pressed, int rule, int mirror = 0) {
  KeyConditionRecord k;
  for (int slot : pressed) k.keyStates[static_cast<size_t>(slot)] = 1;
  k.anyHold = 1;
  k.rule = static_cast<int8_t>(rule);
  k.facingRelative = static_cast<int8_t>(mirror);
  return k;
}

CommandRecord Command(int kind, int useTimeTenths) {
  CommandRecord c;
  c.kind = static_cast<int8_t>(kind);
  c.Normalize();
  c.useTime = static_cast<int16_t>(useTimeTenths);
  return c;
}

// Straight move (kind 2) in a direction code (2 left, 3 right, 0 ahead) at a speed.
CommandRecord Move(int direction, int speedTenths, int useTimeTenths) {
  CommandRecord c = Command(2, useTimeTenths);
  c.move->direction = static_cast<int8_t>(direction);
  c.move->speed = static_cast<int16_t>(speedTenths);
  return c;
}

FlowRecord KeyFlow(const char* name, int switchNumber, int repeat, std::vector<KeyConditionRecord> keys,
                   std::vector<CommandRecord> commands) {
  FlowRecord f;
  f.name = name;
  f.trigger = 0;
  f.switchLetter = static_cast<int8_t>(switchNumber);
  f.keyHoldMode = static_cast<int8_t>(repeat);
  f.keyConditions = std::move(keys);
  f.commands = std::move(commands);
  return f;
}

std::vector<FlowRecord> HeroFlows() {
  // The direction counts with a diagonal held too (a pad's stick).
  const std::initializer_list<int> right = {2, 7, 8};
  const std::initializer_list<int> left = {1, 5, 6};
  std::vector<FlowRecord> flows;
  // A quick double tap of the direction faced: a short dash ahead (the steps name right and are
  // mirrored while the hero faces left).
  KeyConditionRecord tap = Keys({2}, 0, 1);
  tap.anyHold = 0;
  tap.minimumHold = 1;
  tap.maximumHold = 8;
  KeyConditionRecord gap = Keys({}, 0, 1);
  gap.keyStates[2] = 2;  // right released again
  FlowRecord dash = KeyFlow("ダッシュ", 1, 0, {tap, gap, Keys({2}, 0, 1)}, {Move(0, kDashTenths, 3)});
  dash.keyAllowance = 6;
  flows.push_back(dash);
  // Button 2 held: run (mode 0: right or left and button 2, exactly those keys). Run, walk and
  // dash share the move switch, so only one of them moves the hero at a time.
  flows.push_back(KeyFlow("走る（右）", 1, 1, {Keys({2, 12}, 0)}, {Move(3, kRunTenths, 0)}));
  flows.push_back(KeyFlow("走る（左）", 1, 1, {Keys({1, 12}, 0)}, {Move(2, kRunTenths, 0)}));
  flows.push_back(KeyFlow("歩く（右）", 1, 1, {Keys(right, 1)}, {Move(3, kWalkTenths, 0)}));
  flows.push_back(KeyFlow("歩く（左）", 1, 1, {Keys(left, 1)}, {Move(2, kWalkTenths, 0)}));
  // Jump on a press of button 1, higher while it is held.
  CommandRecord jump = Command(10, 0);
  jump.params = {1, 0, kJumpHbl, 0, 0};
  jump.sound = 1;  // the sample's jump sound
  flows.push_back(KeyFlow("ジャンプ", 2, 0, {Keys({11}, 0)}, {jump}));
  return flows;
}

bool WriteHeroFlows() {
  if (CommonPalette.characters.size() <= static_cast<size_t>(kHeroEntry)) {
    std::fprintf(stderr, "the common palette has no hero entry\n");
    return false;
  }
  CharacterDefinition& hero = CommonPalette.characters[kHeroEntry];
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
