// Flow stepping: 300 characters, each running a flow with a code command and a move every frame
// at hit-check level 1 (one sub-step), as the play scene's character pass drives them. The
// figure is the time of one frame of all 300.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/chara_object.h"
#include "flows/flow_runtime.h"
#include "play/play_scene.h"
#include "records/flow_records.h"
#include "records/stage_data.h"
#include "records/user_data.h"

namespace {

// The kind is set before Normalize, which works on the record as it then stands; the use time and
// parallel flag go in after it, so the caller's values are the ones that remain.
CommandRecord Command(int kind, int useTimeTenths, int parallel) {
  CommandRecord c;
  c.kind = static_cast<std::int8_t>(kind);
  c.Normalize();
  c.useTime = static_cast<std::int16_t>(useTimeTenths);
  c.parallel = static_cast<std::int8_t>(parallel);
  return c;
}

class Crowd {
 public:
  // The stage and progress globals are set before any flow is inserted. Both sub-step fields, the
  // integer and its floating-point twin, must hold the same count.
  Crowd(const std::string& code, int moveKind) {
    CurrentStage.subSteps = 1;
    CurrentStage.subStepsD = 1;
    GameProgress.variables.assign(256, 0);
    scene_ = std::make_unique<PlayScene>();
    CommandRecord run = Command(kCommandRunCode, 100, 1);
    run.text = code;
    CommandRecord move = Command(moveKind, 100, 0);
    move.move->direction = 3;
    move.move->speed = 20;
    FlowRecord flow;
    flow.trigger = kTriggerAlways;
    flow.commands = {run, move};
    // Full size is reached before InsertFlows sees an element, and nothing resizes the vector
    // later, so each character keeps its address.
    charas_.resize(300);
    for (std::size_t i = 0; i < charas_.size(); ++i) {
      CharaObject& c = charas_[i];
      c.Serial = static_cast<int>(i);
      c.Hp = 10;
      c.Def.mhp = 10;
      c.Def.fixedFacing = 0;
      c.X = 400 + static_cast<double>(i);
      c.Def.flows = {flow};
      InsertFlows(c);
    }
  }

  // Velocity is cleared before the flows step, so a frame's X advance holds only what that frame's
  // commands gave; without this, speeds could pile up. Vy is cleared too but never added to a
  // position.
  void Frame() {
    for (CharaObject& c : charas_) {
      ResetFlowTriggerFlags(c);
      c.Vx = c.Vy = 0;
      FireFlowTrigger(c, kTriggerAlways);
      StepRunningFlows(c, 0);
      FinishFlowPass(c);
      c.X += c.Vx;
    }
  }

  const CharaObject& First() const { return charas_.front(); }

 private:
  std::unique_ptr<PlayScene> scene_;
  // Declared after scene_, so the characters are destroyed while the scene still exists.
  std::vector<CharaObject> charas_;
};

void BM_ThreeHundredFlowsWithCodeAndMove(benchmark::State& state) {
  Crowd crowd("my.v1 = my.v1 + my.v2 * 3 - 1", kCommandStraightMove);
  for (auto _ : state) crowd.Frame();
  benchmark::DoNotOptimize(crowd.First().X);
  state.SetLabel("one frame, 300 characters, level 1");
}
BENCHMARK(BM_ThreeHundredFlowsWithCodeAndMove)->Unit(benchmark::kMicrosecond);

void BM_ThreeHundredFlowsWithParenthesesAndRand(benchmark::State& state) {
  // The remainder by 100 keeps the variable bounded however many frames run.
  Crowd crowd("my.v1 = (my.v1 + rand(1,6)) % 100", kCommandStraightMove);
  for (auto _ : state) crowd.Frame();
  benchmark::DoNotOptimize(crowd.First().X);
  state.SetLabel("one frame, 300 characters, level 1");
}
BENCHMARK(BM_ThreeHundredFlowsWithParenthesesAndRand)->Unit(benchmark::kMicrosecond);

}  // namespace
