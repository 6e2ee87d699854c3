// The user's own files: game progress (story slots, challenge file, replay snapshots) and options.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/definitions.h"
#include "records/record_base.h"

// Local time of a save, laid out like the 16-byte system time record of the files.
struct SaveTime {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t dayOfWeek = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;
};
static_assert(sizeof(SaveTime) == 16);

SaveTime CurrentLocalTime();

// The carried status of one hero: its definition and five run-time values.
class SavedCharacter : public DataRecord {
 public:
  SavedCharacter();
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;

  CharacterDefinition character;
  int32_t categoryValues[5] = {};  // carry-over categories 11, 12, 22, 23 and 24
};

class StageBest : public DataRecord {
 public:
  StageBest();
  void RegisterFields(DataVersion version) override;

  std::string stageName;
  int32_t best = 0;
};

class ChallengeResult : public DataRecord {
 public:
  ChallengeResult();
  void RegisterFields(DataVersion version) override;

  int32_t cleared = 0;
  int32_t best = 0;
};

class SaveData;

// One entry of the save-slot list shown by the menus; never written to a file.
class SaveSlotHeader : public DataRecord {
 public:
  SaveSlotHeader();
  void RegisterFields(DataVersion version) override;
  void SetFrom(const SaveData& progress);

  int32_t exists = 0;
  SaveTime saveTime;
};

// The game progress.
//
// Names used by the play and menu code for the members that the file layout only numbers
// (the file position decides, the play code gives the meaning):
//   value 5             -> cycleCounter     (playthroughs of the world map)
//   value 18            -> seriesPart
//   value 20            -> mapHeroFacing    (0 down, 1 up, 2 left, 3 right)
//   value 21            -> gaveUp           (the continue menu returned to the map)
//   value 28            -> rankingOverlay
//   stage clear kind    -> nextStartFlag    (set by the stage-clear command)
//   stage clear value 1 -> nextStartX       (tile)
//   stage clear value 2 -> nextStartY       (tile)
//   stage clear value 3 -> nextStartFacing
//   challenge stage     -> clearNumber      (the entry's clear switch in story play)
//   carry flags         -> carryFlags       (the "stored flags" of the 25 categories)
//   carried status stored -> carriedStatusStored (the "carry flag")
//   music               -> music; its loop value (musicLoop) is kept in memory only
class SaveData : public RecordOf<SaveData> {
 public:
  SaveData();
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;
  void Validate();

  // Returns 1 when the slot file was written; on failure the slot list is left as it was.
  int SaveToSlot(int slot);
  // Returns 1 when the slot file was read; otherwise the progress is unchanged.
  int LoadFromSlot(int slot);
  int LoadChallengeFile();
  // Writes the challenge progress; returns 1 on success.
  int SaveChallengeFile();

  int32_t carriedStatusStored = 0;
  std::vector<int32_t> carryFlags;
  std::vector<SavedCharacter> carriedCharacters;
  int32_t mapCursorX = 0;
  int32_t mapCursorY = 0;
  int32_t mapEntry = 0;
  std::vector<int32_t> switches;
  int32_t cycleCounter = 0;
  std::vector<int32_t> variables;
  std::string currentStageName;
  int32_t clearNumber = 0;
  int32_t stageNumber = 0;
  int32_t startingLives = 0;
  int32_t lives = 0;
  int32_t score = 0;
  int32_t totalScore = 0;
  int32_t bestTotal = 0;
  int32_t categoryTotals[4] = {};
  int32_t seriesFlag = 0;
  int32_t seriesPart = 0;
  int32_t music = 0;
  int32_t musicLoop = 0;  // not saved
  int32_t mapHeroFacing = 0;
  int32_t gaveUp = 0;
  int32_t previousCursorX = 0;
  int32_t previousCursorY = 0;
  std::vector<StageBest> stageBests;
  int32_t unlockedChallenges = 0;
  std::vector<ChallengeResult> challengeResults;
  std::vector<int32_t> retryVariables;  // not saved
  int32_t retryLives = 0;               // not saved
  int32_t retryTotalScore = 0;          // not saved
  int32_t saveSlot = -1;
  int32_t autoSave = 0;
  SaveTime saveTime;
  std::string rankingName;
  int32_t rankingCategory = 0;
  int32_t rankingOverlay = 0;
  int32_t nextStartFlag = 0;
  int32_t nextStartX = 0;
  int32_t nextStartY = 0;
  int32_t nextStartFacing = 0;
};

void ResetSaveData(SaveData& progress);
void ResizeCharacterRecords(SaveData& progress, int count);
// The story path of a slot: slot 0 is "user_data\story\Story01.dat".
std::string SlotPath(int slot);
void ScanSaveSlots(std::vector<SaveSlotHeader>& slots);

// The options of "user_data\Option.dat". The one instance is the global OptionData.
class OptionRecord : public RecordOf<OptionRecord> {
 public:
  OptionRecord();
  void RegisterFields(DataVersion version) override;
  // Values outside their ranges are clamped: they index fixed tables.
  void Load(RecordFile& file) override;
  void SetDefaults();

  int32_t paletteSet = 0;        // 0..23
  int32_t titleMusicOn = 1;
  int32_t soundVolume = 7;       // 0..10
  int32_t rankingEntryMode = 0;  // 0..3
  std::string rankingName;
};

constexpr int kSaveSlotCount = 99;
constexpr int32_t kUnlimitedLives = 999999;

extern SaveData GameProgress;
extern SaveData CurrentReplayStart;
extern SaveData PreviousReplayStart;
extern OptionRecord OptionData;
extern std::vector<SaveSlotHeader> SaveSlots;
