// Effect runs: a value that moves from a start to an end by a fixed step per drawn frame, with
// a play mode (forward, reversed, there and back) and a loop flag. The play scene owns one for
// its screen effect and every character one for its character effect; both start as a copy of
// a template built at start-up (records/effect_templates.h).
#pragma once
#include <cstdint>

struct CharaEffectTemplate;
struct ScreenEffectTemplate;

struct EffectRun {
  int Effect = 0;  // CharaEffect or ScrEffect entry; 0 = idle
  // The record the run reads: params[0] the running time in tenths of a second, [1]..[4] the
  // first to fourth parameter; the mirrored copy's for a reversed pass. Never null.
  const std::int32_t* Params = nullptr;
  std::int32_t Type = 0;  // the record's type (draw kind of a character effect)
  std::int32_t Mode = 0;  // 0 forward, 1 reversed, 2 there and back
  std::int32_t Loop = 0;
  std::int32_t Mirrored = 0;  // 1 while the reversed template is in use
  // Value words of a character run.
  std::int32_t Start = 0;
  std::int32_t End = 0;
  double Current = 0.0;
  double Speed = 0.0;
  std::int32_t PhaseCounter = 0;
  std::int32_t Toggle = 0;
  // Value words of a screen run (Current and Speed shared).
  double ShakeOffset = 0.0;
  std::int32_t FirstCounter = 0;
  std::int32_t SecondCounter = 0;

  EffectRun();
  // The record's parameter i (0 = time) as stored.
  std::int32_t Param(int i) const { return Params[i]; }
  // The running time for divisions: below 1 counts as 1 (a record time of 0 would divide by
  // zero in the move formula).
  std::int32_t Time() const { return Params[0] < 1 ? 1 : Params[0]; }
};

void CopyEffectTemplate(EffectRun& run, const CharaEffectTemplate& source);
void CopyEffectTemplate(EffectRun& run, const ScreenEffectTemplate& source);

// Starts effect n (the reversed template for mode 1). A number outside the table is reported
// (the checked lookup asks the main window to close) and gives an idle run; 0 gives an idle run.
void StartCharaEffectRun(EffectRun& run, int effect, int mode, int loop);
void StartScreenEffectRun(EffectRun& run, int effect, int mode, int loop);
// The next pass: mode 2 flips between the forward and the reversed template.
void RestartCharaEffectRun(EffectRun& run);
void RestartScreenEffectRun(EffectRun& run);
// One step; true when the run has ended (the caller clears the effect).
bool StepCharaEffectRun(EffectRun& run);
bool StepScreenEffectRun(EffectRun& run, int from, int to, double speed);
// Makes the run idle (effect 0, every value word cleared).
void ClearEffectRun(EffectRun& run);
