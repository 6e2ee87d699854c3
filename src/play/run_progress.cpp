/*
 * Here are the rules for the progress kept between stages, nearly all working on the SaveData
 * passed in, with switches from SystemData. File names are reduced to stage names, and these are
 * the keys under which best scores are stored, found and totalled. Retry points and carried hero
 * values work in pairs of store and restore, with flags telling which carried categories hold a
 * value. Carried values return in two steps: definition and stage settings first, then HP and SP
 * once the hero is built. The rest steps the ranking category, clears the run's totals and tests
 * gauges against their warning level.
 */
#include "play/run_progress.h"

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "scene/scene_manager.h"
#include "platform/path_layer.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "runtime/checked_access.h"
#include "runtime/text_helpers.h"

namespace {

// Start of the file's own name: after the last separator that is not a trail byte.
size_t BaseNameStart(const std::string& file) {
  size_t start = 0;
  for (size_t i = 0; i < file.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(file[i]);
    // In Shift-JIS the second byte of a pair can equal a backslash, so pairs are skipped whole.
    // Otherwise such a character would be taken for a separator.
    if (IsSjisLeadByte(c) && i + 1 < file.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') start = i + 1;
  }
  return start;
}

// Positions of single-byte characters (never the second byte of a pair).
std::vector<size_t> CharacterStarts(const std::string& s, size_t from) {
  std::vector<size_t> starts;
  for (size_t i = from; i < s.size(); ++i) {
    // The first byte of a pair is listed too. It does no harm, since a lead byte is never '-' or
    // '.'.
    starts.push_back(i);
    if (IsSjisLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
  }
  return starts;
}

}  // namespace

// "cave-1.ext" gives "cave." with the series flag set, and "cave.ext" gives "cave." without it.
// The dot is kept in both cases, and MakeNextStageName takes it off again. A folder in front stays
// in the result, but its dots and dashes are not searched.
std::string StageNameOfFile(const std::string& file, int* seriesFlag) {
  if (seriesFlag) *seriesFlag = 0;
  const size_t base = BaseNameStart(file);
  const std::vector<size_t> starts = CharacterStarts(file, base);
  // The search runs from the end, so the last match counts. The test k-- > 0 lets the unsigned
  // index reach 0 and handles an empty list.
  for (size_t k = starts.size(); k-- > 0;) {
    const size_t i = starts[k];
    if (file[i] == '-' && i + 1 < file.size() && file[i + 1] == '1') {
      if (seriesFlag) *seriesFlag = 1;
      return file.substr(0, i) + ".";
    }
  }
  for (size_t k = starts.size(); k-- > 0;)
    if (file[starts[k]] == '.') return file.substr(0, starts[k] + 1);
  return file;
}

void SetStageFileName(SaveData& progress, const std::string& file) {
  int series = 0;
  progress.currentStageName = StageNameOfFile(file, &series);
  progress.seriesFlag = series;
}

bool SameStageName(const std::string& a, const std::string& b) { return a == b; }

// Keeps bestTotal in step with the list by adding only the gain. With a best of 300, a score of
// 500 adds 200 and a score of 200 changes nothing. A name not yet listed gets a new entry and adds
// its full value.
void RecordStageBest(SaveData& progress, const std::string& name, int32_t value) {
  for (StageBest& best : progress.stageBests) {
    if (!SameStageName(best.stageName, name)) continue;
    if (value > best.best) {
      progress.bestTotal += value - best.best;
      best.best = value;
    }
    return;
  }
  StageBest entry;
  entry.stageName = name;
  entry.best = value;
  progress.stageBests.push_back(entry);
  progress.bestTotal += value;
}

int32_t FindStageBest(const SaveData& progress, const std::string& name) {
  for (const StageBest& best : progress.stageBests)
    if (SameStageName(best.stageName, name)) return best.best;
  return 0;
}

bool IsStageOnWorldMap(const WorldMapRecord& map, const std::string& name) {
  for (const WorldMapNode& node : map.nodes)
    for (const WorldMapEntry& entry : node.entries) {
      // Only entries of kind 0 are compared by their stage file.
      if (entry.kind != 0) continue;
      // The entry holds a file name, so it is reduced in the same way as the stored names. A
      // series entry is thus found under its common name.
      std::string file = entry.stageFile;
      int series = 0;
      std::string stageName = StageNameOfFile(file, &series);
      if (SameStageName(stageName, name)) return true;
    }
  return false;
}

// Builds the total anew instead of adjusting it, so bests of stages that are not on the map drop
// out of the sum. Their entries stay in the list.
void RecountStageBestTotal(SaveData& progress, const WorldMapRecord& map) {
  int64_t total = 0;
  for (const StageBest& best : progress.stageBests)
    if (IsStageOnWorldMap(map, best.stageName)) total += best.best;
  progress.bestTotal = static_cast<int32_t>(total);
}

void SaveRetryPoint(SaveData& progress) {
  progress.retryVariables = progress.variables;
  progress.retryLives = progress.lives;
  progress.retryTotalScore = progress.totalScore;
}

// The score always goes back. Variables go back on a full restore or when the switch for the
// present mode allows it, with test play taking precedence over the game kind. Lives go back only
// on a full restore, so an ordinary retry keeps the present count.
void RestoreRetryPoint(SaveData& progress, int full) {
  progress.totalScore = progress.retryTotalScore;
  bool variables = full != 0;
  if (!full) {
    if (TestPlay)
      variables = SystemData.restoreVariablesTestPlay != 0;
    else if (SceneManager.GameKind == 0)
      variables = SystemData.restoreVariablesStory != 0;
    else if (SceneManager.GameKind == 1)
      variables = SystemData.restoreVariablesChallenge != 0;
    else if (SceneManager.GameKind == 2)
      variables = SystemData.restoreVariablesFree != 0;
    else
      variables = true;
  }
  if (variables) progress.variables = progress.retryVariables;
  if (full) progress.lives = progress.retryLives;
}

namespace {
// A list too short to hold the category counts as switched off; CategoryStored treats the flags
// the same way.
bool CategoryEnabled(int c) {
  return c < static_cast<int>(SystemData.carryOverSwitches.size()) && SystemData.carryOverSwitches[c] != 0;
}
bool CategoryStored(const SaveData& p, int c) {
  return c < static_cast<int>(p.carryFlags.size()) && p.carryFlags[c] != 0;
}

// Copies category c from one definition to another.
void CopyCategory(int c, CharacterDefinition& to, const CharacterDefinition& from) {
  switch (c) {
    case 0:
      to.graphicKind = from.graphicKind;
      to.graphicNumber = from.graphicNumber;
      to.graphicFrame = from.graphicFrame;
      break;
    case 1: to.baseAnimeSet = from.baseAnimeSet; break;
    case 2: to.z = from.z; break;
    case 3: to.transparent = from.transparent; break;
    case 4:
      to.charaEffectA = from.charaEffectA;
      to.charaEffectAMode = from.charaEffectAMode;
      to.charaEffectALoop = from.charaEffectALoop;
      break;
    case 5: to.fixedFacing = from.fixedFacing; break;
    case 6: to.flying = from.flying; break;
    case 7: to.invincible = from.invincible; break;
    case 8: to.giantScale = from.giantScale; break;
    case 9: to.scrollSync = from.scrollSync; break;
    case 10:
      to.viewShape = from.viewShape;
      to.sight = from.sight;
      break;
    case 13: to.mhp = from.mhp; break;
    case 14: to.msp = from.msp; break;
    case 15: to.hitBoxSource = from.hitBoxSource; break;
    case 16: to.power = from.power; break;
    case 17: to.imp = from.imp; break;
    case 18: to.def = from.def; break;
    case 19: to.impd = from.impd; break;
    case 20: to.stop = from.stop; break;
    case 21: to.flows = from.flows; break;
    default: break;
  }
}
}  // namespace

void StoreCarriedStatus(SaveData& progress, int heroIndex, const CharacterDefinition& definition,
                        const CarriedRunValues& values) {
  progress.carriedStatusStored = 1;
  // The flags are one list shared by all heroes, while the values are kept per hero.
  if (progress.carryFlags.size() < kCarryCategories) progress.carryFlags.resize(kCarryCategories, 0);
  if (heroIndex >= static_cast<int>(progress.carriedCharacters.size()))
    ResizeCharacterRecords(progress, heroIndex + 1);
  SavedCharacter& saved = CheckedAt(progress.carriedCharacters, heroIndex);
  for (int c = 0; c < kCarryCategories; ++c) {
    if (!CategoryEnabled(c)) continue;
    switch (c) {
      case 4:
        // The effect is taken from the run's values, because the definition passed in does not
        // supply the state it had reached.
        saved.character.charaEffectA = static_cast<int16_t>(values.effectNumber);
        saved.character.charaEffectAMode = static_cast<int8_t>(values.effectCounter);
        saved.character.charaEffectALoop = static_cast<uint8_t>(values.effectFlag);
        break;
      case 11: saved.categoryValues[0] = values.hp; break;
      case 12: saved.categoryValues[1] = values.sp; break;
      case 22: saved.categoryValues[2] = values.timeLeft; break;
      case 23: saved.categoryValues[3] = values.lives; break;
      case 24: saved.categoryValues[4] = values.music; break;
      default: CopyCategory(c, saved.character, definition); break;
    }
    // Storing only sets flags. A category switched off keeps its earlier flag and value until
    // ClearCarriedFlags drops the flag.
    progress.carryFlags[c] = 1;
  }
}

void RestoreCarriedStatus(SaveData& progress, int heroIndex, CharacterDefinition& definition, StageData& stage) {
  if (!progress.carriedStatusStored) return;
  if (heroIndex < 0 || heroIndex >= static_cast<int>(progress.carriedCharacters.size())) return;
  const SavedCharacter& saved = progress.carriedCharacters[static_cast<size_t>(heroIndex)];
  for (int c = 0; c < kCarryCategories; ++c) {
    // HP and SP are left to RestoreCarriedCounters, which needs the built hero. Only the stored
    // flag counts here; the carry switch is not asked again.
    if (!CategoryStored(progress, c) || c == 11 || c == 12) continue;
    switch (c) {
      // The time left at the end of the earlier stage becomes the time limit of this one.
      case 22: stage.timeLimit = saved.categoryValues[2]; break;
      case 23: progress.lives = saved.categoryValues[3]; break;
      case 24: stage.music = saved.categoryValues[4]; break;
      default:
        CopyCategory(c, definition, saved.character);
        if (c == 0 && definition.graphicNumber == 0) definition.graphicNumber = 1;
        break;
    }
  }
}

// Each counter needs both its switch and its stored flag. Otherwise hp and sp keep the values they
// came with.
void RestoreCarriedCounters(SaveData& progress, int heroIndex, int32_t& hp, int32_t& sp) {
  if (!progress.carriedStatusStored) return;
  if (heroIndex < 0 || heroIndex >= static_cast<int>(progress.carriedCharacters.size())) return;
  const SavedCharacter& saved = progress.carriedCharacters[static_cast<size_t>(heroIndex)];
  if (CategoryEnabled(11) && CategoryStored(progress, 11)) hp = saved.categoryValues[0];
  if (CategoryEnabled(12) && CategoryStored(progress, 12)) sp = saved.categoryValues[1];
}

void ClearCarriedFlags(SaveData& progress) {
  // Only the flags fall; the stored values stay but are no longer restored. The loop ends with the
  // shorter of the two lists.
  for (size_t c = 0; c < progress.carryFlags.size() && c < SystemData.missClearedSwitches.size(); ++c)
    if (SystemData.missClearedSwitches[c]) progress.carryFlags[c] = 0;
}

void ResetStageCounters(SaveData& progress, const WorldMapRecord& map) {
  ++progress.cycleCounter;
  for (int32_t& s : progress.switches) s = 0;
  progress.mapCursorX = map.startX;
  progress.mapCursorY = map.startY;
}

void StepRankingCategory(SaveData& progress, int gameKind, int n) {
  const RankingSettings& settings = CheckedAt(SystemData.rankingSettings, gameKind);
  auto on = [&](int c) { return c < static_cast<int>(settings.categories.size()) && settings.categories[c] != 0; };
  bool any = false;
  for (int c = 0; c < 5; ++c) any = any || on(c);
  // With no category on, the loops below would never end.
  if (!any) return;
  int c = progress.rankingCategory;
  if (c < 0 || c >= 5) c = 0;
  auto stepOnce = [&](int direction) {
    do {
      // Adding 5 keeps the remainder from going negative: one step back from 0 gives (0 - 1 + 5) %
      // 5 = 4. With only 0 and 3 on, a step forward from 0 passes 1 and 2 and stops at 3, and the
      // next returns to 0.
      c = (c + direction + 5) % 5;
    } while (!on(c));
  };
  if (n > 0) {
    // A positive n steps forward and a negative n back, counting only enabled categories. With 0
    // the choice stays if it is on, else it moves to the next one that is.
    for (int i = 0; i < n; ++i) stepOnce(1);
  } else if (n == 0) {
    while (!on(c)) c = (c + 1) % 5;
  } else {
    for (int i = 0; i < -n; ++i) stepOnce(-1);
  }
  progress.rankingCategory = c;
}

// The best scores and the retry point are not touched.
void ClearRunTotals(SaveData& progress) {
  progress.totalScore = 0;
  for (int32_t& t : progress.categoryTotals) t = 0;
}

bool IsGaugeLow(const StatusItemRecord& item, int32_t value, int32_t maximum) {
  if (item.thresholdInPercent) {
    if (maximum == 0) return false;  // no gauge to run low
    // Multiplying by 100.0 makes the division one of floating point. A value of 1 out of 3 is 33.3
    // percent, which is low for a threshold of 34 but not for 33. Reaching the threshold exactly
    // counts as low in both modes.
    return item.warningThreshold >= value * 100.0 / maximum;
  }
  return value <= item.warningThreshold;
}
