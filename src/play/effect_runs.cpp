/*
 * Starts, steps and restarts effect runs, which carry a value from a start to an end for character
 * and screen effects. Starting copies a template over the run and then records number, mode, loop
 * flag and direction. A step moves Current and, once it has passed the end, either copies a
 * template again for the next pass or reports that the run is over. A restart depends on the
 * Effect, Mode, Loop and Mirrored values that the start left in the run.
 */
#include "play/effect_runs.h"

#include <cmath>
#include <vector>

#include "records/effect_templates.h"
#include "runtime/checked_access.h"

namespace {

// What a run without a record reads: type 0, time 0, all parameters 0.
const std::int32_t kNoParams[5] = {0, 0, 0, 0, 0};

void CopyCommon(EffectRun& run, int effect, const std::int32_t* params, std::int32_t type) {
  run.Effect = effect;
  // Only the pointer is kept, so the template's record must outlive the run.
  run.Params = params ? params : kNoParams;
  run.Type = params ? type : 0;
}

// The template of effect n, or null (reported) when n lies outside the table; an empty table
// (no database loaded) has no templates at all.
template <class T>
const T* FindTemplate(const std::vector<T>& list, int n) {
  if (list.empty()) return nullptr;
  // Looked up before the range test so that a bad number gets reported; the test below then turns
  // it into null.
  const T& t = CheckedAt(list, n);
  if (n < 0 || static_cast<std::size_t>(n) >= list.size()) return nullptr;
  return &t;
}

template <class T>
void StartRun(EffectRun& run, const std::vector<T>& forward, const std::vector<T>& reversed, int n, int mode,
              int loop) {
  const T* t = n == 0 ? nullptr : FindTemplate(mode == 1 ? reversed : forward, n);
  if (!t) {
    ClearEffectRun(run);
    return;
  }
  CopyEffectTemplate(run, *t);
  // Set after the copy, which leaves Mirrored, Mode and Loop alone; RestartRun needs them to
  // choose its template.
  run.Mirrored = mode == 1 ? 1 : 0;
  run.Effect = n;
  run.Mode = mode;
  run.Loop = loop;
}

template <class T>
void RestartRun(EffectRun& run, const std::vector<T>& forward, const std::vector<T>& reversed) {
  // Mode 1 does not flip, so a looped reversed run stays on the reversed table.
  if (run.Mode == 2) run.Mirrored = run.Mirrored ? 0 : 1;
  const T* t = FindTemplate(run.Mirrored ? reversed : forward, run.Effect);
  if (t) CopyEffectTemplate(run, *t);
}

// Loop, or the first pass of there-and-back: begin the next pass. Otherwise the run ends.
template <class Restart>
bool EndRule(EffectRun& run, Restart restart) {
  // Without Loop, mode 2 restarts once: the first pass ends with Mirrored 0, the second with 1 and
  // is over.
  if (run.Loop || (run.Mode == 2 && run.Mirrored == 0)) {
    restart(run);
    return false;
  }
  return true;
}

}  // namespace

EffectRun::EffectRun() : Params(kNoParams) {}

void CopyEffectTemplate(EffectRun& run, const CharaEffectTemplate& t) {
  CopyCommon(run, t.effectNumber, t.record ? t.record->params : nullptr, t.record ? t.record->type : 0);
  run.Start = t.start;
  run.End = t.end;
  run.Current = t.current;
  run.Speed = t.speed;
  run.PhaseCounter = t.phaseCounter;
  run.Toggle = t.toggle;
}

void CopyEffectTemplate(EffectRun& run, const ScreenEffectTemplate& t) {
  CopyCommon(run, t.effectNumber, t.record ? t.record->params : nullptr, t.record ? t.record->type : 0);
  run.Current = t.current;
  run.ShakeOffset = t.shakeOffset;
  run.Speed = t.speed;
  run.FirstCounter = t.firstCounter;
  run.SecondCounter = t.secondCounter;
}

void ClearEffectRun(EffectRun& run) { run = EffectRun(); }

void StartCharaEffectRun(EffectRun& run, int effect, int mode, int loop) {
  StartRun(run, CharaEffectTemplates, CharaEffectTemplatesMirrored, effect, mode, loop);
}

void StartScreenEffectRun(EffectRun& run, int effect, int mode, int loop) {
  StartRun(run, ScreenEffectTemplates, ScreenEffectTemplatesMirrored, effect, mode, loop);
}

void RestartCharaEffectRun(EffectRun& run) { RestartRun(run, CharaEffectTemplates, CharaEffectTemplatesMirrored); }

void RestartScreenEffectRun(EffectRun& run) {
  RestartRun(run, ScreenEffectTemplates, ScreenEffectTemplatesMirrored);
}

bool StepCharaEffectRun(EffectRun& run) {
  bool goesOn;
  if (run.Start > run.End) {
    run.Current -= run.Speed;
    goesOn = run.Current >= run.End;
  } else {
    run.Current += run.Speed;
    // The end value itself still counts as running: from 0 to 10 at speed 4 the steps give 4, 8,
    // then 12, which ends the pass.
    goesOn = run.Current <= run.End;
  }
  if (goesOn) return false;
  return EndRule(run, RestartCharaEffectRun);
}

bool StepScreenEffectRun(EffectRun& run, int from, int to, double speed) {
  bool goesOn;
  if (from > to) {
    run.Current -= speed;
    // Truncation towards zero lets the value overshoot by a fraction: with to = 0, -0.9 still goes
    // on and -1.0 ends the pass.
    goesOn = std::trunc(run.Current) >= to;
  } else {
    run.Current += speed;
    goesOn = std::trunc(run.Current) <= to;
  }
  if (goesOn) return false;
  return EndRule(run, RestartScreenEffectRun);
}
