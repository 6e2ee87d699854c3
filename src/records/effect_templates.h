// Run templates of character and screen effects, computed once at start-up
// from the CharaEffect and ScrEffect tables so that starting an effect run is
// a copy. The run itself (stepping, restarting) belongs to stage play.
#pragma once

#include <cstdint>
#include <vector>

#include "records/database.h"

// The fields of an effect run; a template fills the entry number, the record
// and the value words.
struct CharaEffectTemplate {
  int16_t effectNumber = 0;
  CharaEffectRecord* record = nullptr;  // in CharaEffect, or CharaEffectMirrored
  int32_t playMode = 0;                 // 0 forward, 1 reversed, 2 there and back
  int32_t loop = 0;
  int32_t mirrored = 0;
  // value words of a character run
  int32_t start = 0;
  int32_t end = 0;
  double current = 0.0;
  double speed = 0.0;
  int32_t phaseCounter = 0;
  int32_t toggle = 0;
};

struct ScreenEffectTemplate {
  int16_t effectNumber = 0;
  ScrEffectRecord* record = nullptr;  // in ScrEffect, or ScrEffectMirrored
  int32_t playMode = 0;
  int32_t loop = 0;
  int32_t mirrored = 0;
  // value words of a screen run
  double current = 0.0;
  double shakeOffset = 0.0;
  double speed = 0.0;
  int32_t firstCounter = 0;
  int32_t secondCounter = 0;
};

extern std::vector<CharaEffectTemplate> CharaEffectTemplates;
extern std::vector<CharaEffectTemplate> CharaEffectTemplatesMirrored;
extern std::vector<ScreenEffectTemplate> ScreenEffectTemplates;
extern std::vector<ScreenEffectTemplate> ScreenEffectTemplatesMirrored;

// Fill one template from entry n of ProjectDatabase.CharaEffect (mirrored 0)
// or CharaEffectMirrored (mirrored 1). With mirrored 1 the start and end
// parameters of that mirrored entry are exchanged in place first, so each
// entry must be built exactly once per flag.
void BuildCharaEffectTemplate(CharaEffectTemplate& out, int16_t n, int mirrored);
void BuildScreenEffectTemplate(ScreenEffectTemplate& out, int16_t n, int mirrored);

void BuildCharaEffectTemplates(std::vector<CharaEffectTemplate>& normal,
                               std::vector<CharaEffectTemplate>& mirrored);
void BuildScreenEffectTemplates(std::vector<ScreenEffectTemplate>& normal,
                                std::vector<ScreenEffectTemplate>& mirrored);
