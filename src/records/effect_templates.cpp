/*
 * Turns effect records into the start values of a run, once as stored and once mirrored. A list
 * builder sizes both of its lists by the normal table and fills them through the single-entry
 * builder, which looks up the record, exchanges parameters for the mirrored case and derives
 * position and step size from them. The templates point into the tables of ProjectDatabase, so
 * those tables must not be resized while templates are in use.
 */
#include "records/effect_templates.h"

#include <cstdlib>
#include <utility>

std::vector<CharaEffectTemplate> CharaEffectTemplates;
std::vector<CharaEffectTemplate> CharaEffectTemplatesMirrored;
std::vector<ScreenEffectTemplate> ScreenEffectTemplates;
std::vector<ScreenEffectTemplate> ScreenEffectTemplatesMirrored;

// Frames over which an interpolating run covers its distance. A running time
// below 1 (which no editor writes) would make the speed infinite or point the
// wrong way, so that the run never ends; it counts as 1.
static double RunFrames(int32_t time) { return (time < 1 ? 1 : time) * 6.0; }

template <class T>
static T* EntryOrNull(std::vector<T>& table, int16_t n) {
  // A number outside the table gives null; the builders then return early and the value words keep
  // their defaults.
  if (n < 0 || static_cast<size_t>(n) >= table.size()) return nullptr;
  return &table[static_cast<size_t>(n)];
}

void BuildCharaEffectTemplate(CharaEffectTemplate& out, int16_t n, int mirrored) {
  out.effectNumber = n;
  out.record = EntryOrNull(mirrored ? ProjectDatabase.CharaEffectMirrored : ProjectDatabase.CharaEffect, n);
  CharaEffectRecord* r = out.record;
  if (!r) return;
  int32_t* p = r->params;
  switch (r->type) {
    case 6:
    case 14:  // the run is a clock: 0 up to the running time
      out.start = 0;
      out.end = p[0];
      out.current = 0.0;
      // One sixth per frame makes the clock reach p[0] after p[0] * 6 frames, the same length
      // RunFrames gives: 10 takes 60 frames.
      out.speed = 1.0 / 6.0;
      out.phaseCounter = 0;
      out.toggle = 0;
      break;
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 10:
    case 11: case 12: case 13: case 15: case 16:
      // The record itself changes, so code reading params through out.record sees the same
      // exchanged ends as start and end.
      if (mirrored) std::swap(p[1], p[2]);
      out.start = p[1];
      out.end = p[2];
      out.current = p[1];
      // The step has no sign; direction must come from start and end. With p = {10, 100, 40} it is
      // 60 / 60 = 1.0 per frame. The 64-bit subtraction keeps ends that lie far apart from
      // overflowing.
      out.speed = static_cast<double>(std::llabs(static_cast<int64_t>(p[2]) - p[1])) / RunFrames(p[0]);
      if (r->type == 4 || r->type == 5) out.phaseCounter = 0;
      break;
    default:
      break;
  }
}

void BuildScreenEffectTemplate(ScreenEffectTemplate& out, int16_t n, int mirrored) {
  out.effectNumber = n;
  out.record = EntryOrNull(mirrored ? ProjectDatabase.ScrEffectMirrored : ProjectDatabase.ScrEffect, n);
  ScrEffectRecord* r = out.record;
  if (!r) return;
  int32_t* p = r->params;
  switch (r->type) {
    case 1:  // move: exchange the start and end points
      if (mirrored) {
        std::swap(p[1], p[3]);
        std::swap(p[2], p[4]);
      }
      out.current = 0.0;
      out.speed = 1.0 / 6.0;
      // Read after the exchange, so a mirrored run starts at the point stored as p[3], p[4].
      out.firstCounter = p[1];
      out.secondCounter = p[2];
      break;
    case 2:
    case 3:  // shakes
      out.current = 0.0;
      out.shakeOffset = 0.0;
      out.speed = 1.0 / 6.0;
      out.firstCounter = 0;
      break;
    case 4: case 5: case 6: case 7: case 9: case 10: case 11: case 12: case 13:
      if (mirrored) std::swap(p[1], p[2]);
      out.current = p[1];
      out.speed = static_cast<double>(std::llabs(static_cast<int64_t>(p[2]) - p[1])) / RunFrames(p[0]);
      if (r->type == 6 || r->type == 7) out.firstCounter = 0;  // wave phase
      break;
    case 8:  // blink
      out.current = 0.0;
      out.speed = 1.0 / 6.0;
      out.firstCounter = 0;
      out.secondCounter = 0;
      break;
    default:
      break;
  }
}

void BuildCharaEffectTemplates(std::vector<CharaEffectTemplate>& normal,
                               std::vector<CharaEffectTemplate>& mirrored) {
  size_t n = ProjectDatabase.CharaEffect.size();
  // Both lists take the normal table's size; where the mirrored table is shorter, the mirrored
  // templates keep a null record.
  normal.assign(n, CharaEffectTemplate{});
  mirrored.assign(n, CharaEffectTemplate{});
  for (size_t i = 0; i < n; ++i) {
    BuildCharaEffectTemplate(normal[i], static_cast<int16_t>(i), 0);
    BuildCharaEffectTemplate(mirrored[i], static_cast<int16_t>(i), 1);
  }
}

void BuildScreenEffectTemplates(std::vector<ScreenEffectTemplate>& normal,
                                std::vector<ScreenEffectTemplate>& mirrored) {
  size_t n = ProjectDatabase.ScrEffect.size();
  normal.assign(n, ScreenEffectTemplate{});
  mirrored.assign(n, ScreenEffectTemplate{});
  for (size_t i = 0; i < n; ++i) {
    BuildScreenEffectTemplate(normal[i], static_cast<int16_t>(i), 0);
    BuildScreenEffectTemplate(mirrored[i], static_cast<int16_t>(i), 1);
  }
}
