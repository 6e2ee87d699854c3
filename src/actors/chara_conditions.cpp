/*
 * Answers yes-or-no conditions about a character, its distance to another one and the player's
 * keys, and starts the animations that running flows schedule for their current frame. The
 * character checks return false for a missing subject or an unknown item or axis before they apply
 * the comparison, so negating a condition does not make a missing subject count as true. Distance
 * is tested on screen rectangles through SpanOverlaps, except for one axis that measures between
 * centres.
 */
#include "actors/chara_conditions.h"

#include <cmath>

#include "actors/hero.h"
#include "flows/status_arithmetic.h"
#include "play/map_collision.h"
#include "play/play_scene.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "runtime/checked_access.h"

namespace {

// Subject 1 is the character's target (none: no subject), any other the character itself.
CharaObject* SubjectOf(CharaObject& chara, int subject) {
  if (subject != 1) return &chara;
  return CurrentPlayScene ? CurrentPlayScene->FindCharaBySerial(chara.TargetSerial) : nullptr;
}

void RefreshScreenRect(CharaObject& c) {
  if (HeroChara* hero = dynamic_cast<HeroChara*>(&c)) hero->HeroScreenRect();
  else c.ComputeScreenRect();
}

}  // namespace

bool CheckStateCondition(CharaObject& chara, const ConditionRecord& c) {
  long long v = 0;
  if (c.subject == 2) {
    if (c.item == 0) v = CurrentStage.autoScrollXSpeed;
    else if (c.item == 1) v = CurrentStage.autoScrollYSpeed;
    else return false;
  } else {
    CharaObject* s = SubjectOf(chara, c.subject);
    if (!s) return false;
    switch (c.item) {
      case 1: v = s->Def.transparent; break;
      case 2: v = s->Def.fixedFacing; break;
      case 3: v = s->Def.flying; break;
      case 4: v = s->Def.invincible; break;
      case 5: v = s->Def.giantScale; break;
      case 6: v = s->Def.scrollSync; break;
      default: return false;
    }
  }
  return CompareValues(std::int64_t{v}, std::int64_t{c.variableNumber}, c.comparison);
}

bool CheckPoseCondition(CharaObject& chara, const ConditionRecord& c) {
  CharaObject* s = SubjectOf(chara, c.subject);
  if (!s) return false;
  bool result = false;
  switch (c.item) {
    case 0: result = s->Facing == 0; break;
    case 1: result = s->Facing == 1; break;
    // Riding counts as grounded even while a jump or airborne flag is set; flying does not,
    // whatever the other flags say.
    case 2: result = !s->Def.flying && (s->Riding || !(s->JumpStarted || s->Airborne)); break;
    case 3: result = s->OperatedBy == 0 ? s->IsOnScreen() : s->OnScreen != 0; break;
    default: return false;
  }
  // Only 1 negates here; other comparison values give the plain result, whereas the distance check
  // answers false for anything but 0 and 1.
  return c.comparison == 1 ? !result : result;
}

// Tests a span, widened by the reaches, against another span. With start 100 and size 32 the
// centre is 116 and the end 132: a front reach of 48 alone gives 116 to 180, a back reach of 48
// alone 52 to 116, and the two together 52 to 180. Two zero reaches leave just the centre point,
// unless the last argument asks for the whole span.
bool SpanOverlaps(int start, int size, int otherStart, int otherEnd, int inset, int backReach, int frontReach,
                  int both) {
  const int centre = start + (size >> 1);
  const int end = centre + (size >> 1);
  int upper = frontReach + (frontReach > 0 ? end : centre);
  int lower = centre - backReach;
  if (backReach > 0) lower = start - backReach;
  if (both && backReach == 0 && frontReach == 0) {
    lower = start;
    upper = end;
  }
  // The other span is shortened by inset at each end, and spans that just touch overlap: an upper
  // end of 180 meets a start of 180 with inset 0, but not with inset 4.
  return !(otherEnd - inset < lower || upper < otherStart + inset);
}

bool CheckDistanceCondition(CharaObject& chara, const ConditionRecord& c) {
  CharaObject* other = nullptr;
  if (c.subject == 0) other = CurrentPlayScene ? CurrentPlayScene->PlayerHero() : nullptr;
  else if (c.subject == 1) other = SubjectOf(chara, 1);
  if (!other) return false;  // other subjects name nothing to measure against
  const int r = c.constant * 16;
  RefreshScreenRect(chara);
  const bool right = chara.Facing == 1;
  bool result = false;
  auto horizontal = [&](int back, int front, int both) {
    return SpanOverlaps(chara.ScreenLeft, chara.PictureWidth, other->ScreenLeft, other->ScreenRight,
                        other->PictureOffsetX, back, front, both);
  };
  auto vertical = [&](int back, int front, int both) {
    return SpanOverlaps(chara.ScreenTop, chara.PictureHeight, other->ScreenTop, other->ScreenBottom,
                        other->PictureOffsetY, back, front, both);
  };
  switch (c.axis) {
    case 0: result = horizontal(r, r, 1); break;
    // Facing turns front and back into sides: axis 1 reaches toward larger x when Facing is 1 and
    // toward smaller x otherwise, and axis 2 does the opposite.
    case 1: result = right ? horizontal(0, r, 0) : horizontal(r, 0, 0); break;
    case 2: result = right ? horizontal(r, 0, 0) : horizontal(0, r, 0); break;
    case 3: result = vertical(r, r, 1); break;
    case 4: result = right ? vertical(0, r, 0) : vertical(r, 0, 0); break;
    case 5: result = right ? vertical(r, 0, 0) : vertical(0, r, 0); break;
    case 6: {
      const double dx = (chara.X + chara.BoxWidth / 2.0) - (other->X + other->BoxWidth / 2.0);
      const double dy = (chara.Y + chara.BoxHeight / 2.0) - (other->Y + other->BoxHeight / 2.0);
      result = std::sqrt(dx * dx + dy * dy) <= r;
      break;
    }
    default: return false;
  }
  if (c.comparison == 0) return result;
  if (c.comparison == 1) return !result;
  return false;
}

namespace {
bool KeyHeld(const std::vector<KeyHistory>& set, int key) {
  // A key without a history counts as up, so a slot that asks for an unheld key still matches.
  if (key < 0 || static_cast<std::size_t>(key) >= set.size()) return false;
  const KeyHistory& history = set[static_cast<std::size_t>(key)];
  return !history.empty() && history[0].state != 0;
}
}  // namespace

bool CheckKeyCondition(const PlayerInput& input, const KeyConditionRecord& condition) {
  int matches = 0, mismatches = 0;
  const int slots = std::min<int>(KeyConditionRecord::kKeyCount, static_cast<int>(condition.keyStates.size()));
  for (int slot = 0; slot < slots; ++slot) {
    const int state = condition.keyStates[static_cast<std::size_t>(slot)];
    if (state == 0) continue;
    // Slots 0 to 9 are direction keys and later ones are buttons counted from 10, so slot 12 reads
    // button 2.
    const bool held = slot < 10 ? KeyHeld(input.DirectionKeyHistories, slot)
                                : KeyHeld(input.ButtonKeyHistories, slot - 10);
    if ((state == 1 && held) || (state == 2 && !held)) {
      ++matches;
      if (condition.rule == 1) break;
    } else {
      ++mismatches;
    }
  }
  // With no slot in use, rule 0 holds and rules 1 and 2 fail.
  switch (condition.rule) {
    case 0: return mismatches == 0;
    case 1: return matches >= 1;
    case 2: return matches == 1;
    default: return true;
  }
}

void StartFlowAnimations(CharaObject& chara) {
  for (RunningFlow& flow : chara.RunningFlows) {
    if (!flow.Running || flow.Paused) continue;  // idle flows stay at step 0 and start nothing
    for (const AnimeScheduleEntry& entry : flow.AnimeSchedule) {
      // Equality ties the start to a single frame: a second call before CurrentFrame moves would
      // start the entry again, and a skipped frame would lose it.
      if (entry.Start != flow.CurrentFrame) continue;
      RunningAnime anime;
      std::vector<AnimStep> steps;
      for (const FrameStep& step : CheckedAt(AnimeFrames, entry.Anime))
        steps.push_back({step.image, step.duration, static_cast<std::uint8_t>(step.noInterrupt)});
      anime.Sequencer.Animations.push_back(std::move(steps));
      // A command's own animation outranks the one-shot anime command while it plays.
      anime.Priority = 1;
      anime.FramesToPlay = entry.FramesToPlay;
      anime.CommandTime = entry.CommandTime;
      anime.FlowSerial = flow.Serial;
      chara.RunningAnimes.push_front(std::move(anime));
      RunningAnime& started = chara.RunningAnimes.front();
      started.Sequencer.StartAnimation(0, 1);
      if (entry.SkippedFrames != 0) started.Sequencer.Tick += entry.SkippedFrames;
      if (entry.CommandTime > 1 && entry.Flag) {
        // The first step marked noInterrupt is held for the command's length: duration 4 with
        // CommandTime 10 becomes 13. Only this run's copy of the steps changes, not AnimeFrames.
        for (AnimStep& step : started.Sequencer.Animations[0]) {
          if (step.noInterrupt) {
            step.duration += entry.CommandTime - 1;
            break;
          }
        }
      }
    }
  }
}
