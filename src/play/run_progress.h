// What play does with the live progress record between runs: stage names and stage series,
// stage bests, the retry point, the carried statuses, a new cycle of the world map, the ranking
// category shown, and the low-gauge test of the status bar.
#pragma once
#include <cstdint>
#include <string>

class CharacterDefinition;
class SaveData;
class StageData;
class StatusItemRecord;
class WorldMapRecord;

// The stage name of a stage file: its name up to and including the last dot (the extension
// goes); a base name with "-1" in it starts a series and is cut right after a dot put in place of
// that '-' ("forest-1.stg4" -> "forest." and a series). Only the file's own name is scanned, so
// a "-1" in a folder name never makes a series.
std::string StageNameOfFile(const std::string& file, int* seriesFlag);
void SetStageFileName(SaveData& progress, const std::string& file);
bool SameStageName(const std::string& a, const std::string& b);

void RecordStageBest(SaveData& progress, const std::string& name, int32_t value);
int32_t FindStageBest(const SaveData& progress, const std::string& name);
bool IsStageOnWorldMap(const WorldMapRecord& map, const std::string& name);
void RecountStageBestTotal(SaveData& progress, const WorldMapRecord& map);

void SaveRetryPoint(SaveData& progress);
// full 1 (restart): variables, total score and lives back. full 0 (after a miss): the total
// score always, the variables only when the variable reset of the situation is on.
void RestoreRetryPoint(SaveData& progress, int full);

// Carry-over categories (25). The saved character holds categories 0..10 and 13..21 in its
// definition; the record's five run values are categories 11, 12, 22, 23 and 24. Category 4's
// "effect number, counter, flag" are stored in the definition's entry effect, its mode and its
// loop byte.
constexpr int kCarryCategories = 25;
struct CarriedRunValues {
  int32_t hp = 0;
  int32_t sp = 0;
  int32_t effectNumber = 0;
  int32_t effectCounter = 0;
  int32_t effectFlag = 0;
  int32_t timeLeft = 0;
  int32_t lives = 0;
  int32_t music = 0;
};
void StoreCarriedStatus(SaveData& progress, int heroIndex, const CharacterDefinition& definition,
                        const CarriedRunValues& values);
// Before the hero is built, when the stage takes the stored statuses over.
void RestoreCarriedStatus(SaveData& progress, int heroIndex, CharacterDefinition& definition, StageData& stage);
// HP and SP after the hero is built, each only when enabled and stored.
void RestoreCarriedCounters(SaveData& progress, int heroIndex, int32_t& hp, int32_t& sp);
void ClearCarriedFlags(SaveData& progress);

// A new cycle of the world map: cycle + 1, every switch off, back at the map's start.
void ResetStageCounters(SaveData& progress, const WorldMapRecord& map);
// Moves the current ranking category over the categories switched on for the game kind.
void StepRankingCategory(SaveData& progress, int gameKind, int n);
void ClearRunTotals(SaveData& progress);

bool IsGaugeLow(const StatusItemRecord& item, int32_t value, int32_t maximum);
