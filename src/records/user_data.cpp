/*
 * Keeps the player's progress, save slots and options, and moves them between memory and record
 * files. Each record registers its plain fields, some only from a certain data version on, while
 * SaveData reads and writes its save time and lists itself after them. A complete load and every
 * save pass through Validate, which fits the progress to WorldMap and SystemData, so both must
 * already hold the project's data. The slot and challenge loaders then apply the project's lives
 * rule.
 */
#include "records/user_data.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "records/project_paths.h"
#include "records/system_data.h"
#include "records/world_map.h"
#include "runtime/checked_access.h"
#include "runtime/report_log.h"

// Built before main, in no fixed order against globals of other source files, so SaveData's
// constructor must not call Validate, which reads WorldMap and SystemData.
SaveData GameProgress;
SaveData CurrentReplayStart;
SaveData PreviousReplayStart;
OptionRecord OptionData;
std::vector<SaveSlotHeader> SaveSlots(kSaveSlotCount);

namespace {

// The project's rules for a game kind (0 story, 1 challenge).
bool ProjectInfiniteLives(int gameKind) { return CheckedAt(SystemData.infiniteLives, gameKind) != 0; }
int32_t ProjectStartLives(int gameKind) { return CheckedAt(SystemData.startLives, gameKind); }
int32_t ProjectChallengeStageCount() { return SystemData.ChallengeStages(); }

const std::string& StoryPathPrefix() { return PathTable[kPathStorySlotPrefix]; }
const std::string& ChallengePath() { return PathTable[kPathChallengeProgress]; }

// Lives of a loaded progress follow the project's rule for the game kind (0 story, 1 challenge).
void ApplyLivesRule(SaveData& progress, int gameKind) {
  // Adapts progress saved under a different rule: an unlimited mark left over in a project with
  // counted lives becomes the starting number, while a normal count stays as saved.
  if (ProjectInfiniteLives(gameKind)) {
    progress.startingLives = kUnlimitedLives;
    progress.lives = kUnlimitedLives;
  } else if (progress.lives == kUnlimitedLives) {
    progress.lives = ProjectStartLives(gameKind);
  }
}

}  // namespace

SaveTime CurrentLocalTime() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  SaveTime t;
  // The C library counts years from 1900 and months from 0, so a tm_year of 100 is 2000 and a
  // tm_mon of 0 is January.
  t.year = static_cast<uint16_t>(local.tm_year + 1900);
  t.month = static_cast<uint16_t>(local.tm_mon + 1);
  t.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
  t.day = static_cast<uint16_t>(local.tm_mday);
  t.hour = static_cast<uint16_t>(local.tm_hour);
  t.minute = static_cast<uint16_t>(local.tm_min);
  t.second = static_cast<uint16_t>(local.tm_sec);
  t.milliseconds = static_cast<uint16_t>(now.tv_usec / 1000);
  return t;
}

// ---- SavedCharacter

SavedCharacter::SavedCharacter() { ClearFields(); }

void SavedCharacter::RegisterFields(DataVersion) {
  ClearFieldTables();
  for (int32_t& value : categoryValues) AddField32(&value, 1);
}

void SavedCharacter::Load(RecordFile& file) {
  DataRecord::Load(file);
  // The character follows the category values in the file, so after a damaged read its position is
  // unknown and it is left alone.
  if (!file.Damaged()) character.Load(file);
}

void SavedCharacter::Save(RecordFile& file) {
  DataRecord::Save(file);
  character.Save(file);
}

// ---- StageBest, ChallengeResult, SaveSlotHeader

StageBest::StageBest() { ClearFields(); }
void StageBest::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddStringField(&stageName, 1);
  AddField32(&best, 1);
}

ChallengeResult::ChallengeResult() { ClearFields(); }
void ChallengeResult::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&cleared, 1);
  AddField32(&best, 1);
}

SaveSlotHeader::SaveSlotHeader() { ClearFields(); }
// The save time is not registered; it reaches a header only through SetFrom.
void SaveSlotHeader::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&exists, 1);
}
void SaveSlotHeader::SetFrom(const SaveData& progress) {
  exists = 1;
  saveTime = progress.saveTime;
}

// ---- SaveData

SaveData::SaveData() { ResetSaveData(*this); }


// Fields that a version did not have yet are not registered for it: version 190 has gaveUp but
// neither the previous cursor (191) nor the map facing (194). The limits 166 to 194 appear again
// in Load, which fills in values for such fields, so change both places together.
void SaveData::RegisterFields(DataVersion version) {
  ClearFieldTables();
  AddField32(&carriedStatusStored, 1);  // 1
  AddField32(&mapCursorX, 1);
  AddField32(&mapCursorY, 1);
  AddField32(&mapEntry, 1);
  AddField32(&cycleCounter, 1);         // 5
  AddStringField(&currentStageName, 1);
  AddField32(&clearNumber, 1);
  AddField32(&stageNumber, 1);
  AddField32(&startingLives, 1);
  AddField32(&lives, 1);
  AddField32(&score, 1);                // 10
  AddField32(&totalScore, 1);
  AddField32(&bestTotal, 1);
  AddField32(&categoryTotals[0], 1);
  AddField32(&categoryTotals[1], 1);
  if (version >= 182) {
    AddField32(&categoryTotals[2], 1);  // 15
    AddField32(&categoryTotals[3], 1);
    AddField32(&seriesFlag, 1);
    AddField32(&seriesPart, 1);
  }
  if (version >= 166) AddField32(&music, 1);
  if (version >= 194) AddField32(&mapHeroFacing, 1);  // 20
  if (version >= 190) AddField32(&gaveUp, 1);
  if (version >= 191) {
    AddField32(&previousCursorX, 1);
    AddField32(&previousCursorY, 1);
  }
  AddField32(&unlockedChallenges, 1);
  AddField32(&saveSlot, 1);             // 25
  if (version >= 169) AddField32(&autoSave, 1);
  AddStringField(&rankingName, 1);
  AddField32(&rankingCategory, 1);
  AddField32(&rankingOverlay, 1);
  if (version >= 678) {
    AddField32(&nextStartFlag, 1);
    AddField32(&nextStartX, 1);         // 30
    AddField32(&nextStartY, 1);
  }
  if (version >= 679) AddField32(&nextStartFacing, 1);
}

// Replaces the whole list with blank records instead of keeping the old ones; a negative count
// gives an empty list.
void ResizeCharacterRecords(SaveData& progress, int count) {
  progress.carriedCharacters.assign(static_cast<size_t>(std::max(count, 0)), SavedCharacter());
}

// Also serves as the constructor's body. The lists are not registered fields, so each is reset by
// hand. Switch 0 starts on, the first challenge is open, and saveSlot is -1 because 0 is already a
// real slot.
void ResetSaveData(SaveData& progress) {
  progress.ClearFields();
  progress.carryFlags.assign(25, 0);
  ResizeCharacterRecords(progress, 1);
  progress.switches.assign(1000, 0);
  progress.switches[0] = 1;
  progress.variables.assign(256, 0);
  progress.stageBests.clear();
  progress.challengeResults.clear();
  progress.unlockedChallenges = 1;
  progress.saveSlot = -1;
  progress.rankingName = "aaa";
}

void SaveData::Load(RecordFile& file) {
  const DataVersion version = ReadVersion;
  DataRecord::Load(file);
  if (file.Damaged() || !file.ReadValue(saveTime)) return;
  // Files before 501 have no carry flags; reading them anyway would consume the start of the
  // character list.
  if (version >= 501 && !LoadValueList(file, carryFlags)) return;
  // The order must match Save. The chain stops at the first list that fails, so later lists are
  // not read from a wrong position.
  if (!LoadRecordList(file, carriedCharacters, SavedCharacter()) ||
      !LoadRecordList(file, stageBests, StageBest()) ||
      !LoadRecordList(file, challengeResults, ChallengeResult()) || !LoadValueList(file, switches) ||
      !LoadValueList(file, variables))
    return;
  if (version < 166) music = 1;
  if (version < 169) autoSave = 0;
  if (version < 182) categoryTotals[2] = categoryTotals[3] = 0;
  if (version < 190) gaveUp = 0;
  if (version < 191) previousCursorX = previousCursorY = 0;
  if (version < 194) mapHeroFacing = 0;
  // Old files get all 25 flags set, whereas fresh progress from ResetSaveData starts with them at
  // 0.
  if (version < 501) carryFlags.assign(25, 1);
  Validate();
}

void SaveData::Save(RecordFile& file) {
  // Changes the object in memory too, not just what is written.
  Validate();
  DataRecord::Save(file);
  file.WriteValue(saveTime);
  SaveValueList(file, carryFlags);
  SaveRecordList(file, carriedCharacters);
  SaveRecordList(file, stageBests);
  SaveRecordList(file, challengeResults);
  SaveValueList(file, switches);
  SaveValueList(file, variables);
}

void SaveData::Validate() {
  // A cursor outside the map (negative ones too) would index outside the cell grid.
  if (mapCursorX >= WorldMap.width || mapCursorX < 0) mapCursorX = WorldMap.startX;
  if (mapCursorY >= WorldMap.height || mapCursorY < 0) mapCursorY = WorldMap.startY;
  const int32_t stages = ProjectChallengeStageCount();
  // With 5 stages in the project, 3 saved results gain two blank ones and 8 saved results lose the
  // last three.
  challengeResults.resize(static_cast<size_t>(stages), ChallengeResult());
  if (unlockedChallenges > stages) unlockedChallenges = stages;
}

// Slots count from 0 but file names from 1: slot 0 ends in "01.dat", slot 9 in "10.dat".
std::string SlotPath(int slot) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", slot + 1);
  return StoryPathPrefix() + number + ".dat";
}

int SaveData::SaveToSlot(int slot) {
  const SaveTime previous = saveTime;
  // The time is part of the file, so it has to be set before writing and put back when writing
  // fails.
  saveTime = CurrentLocalTime();
  if (!SaveFile(SlotPath(slot))) {
    // The old slot file is kept, so the slot list keeps showing it.
    saveTime = previous;
    WriteReport("%s の保存に失敗しました", SlotPath(slot).c_str());
    return 0;
  }
  // Updated only after the file is written, so the list shows no save that did not happen.
  CheckedAt(SaveSlots, slot).SetFrom(*this);
  return 1;
}

int SaveData::LoadFromSlot(int slot) {
  if (!LoadFile(SlotPath(slot))) return 0;
  // Has to follow the load, since it corrects the lives just read from the file.
  ApplyLivesRule(*this, 0);
  return 1;
}

int SaveData::LoadChallengeFile() {
  if (!LoadFile(ChallengePath())) return 0;
  ApplyLivesRule(*this, 1);
  return 1;
}

// Does not stamp a new saveTime as SaveToSlot does, and has no slot header to update.
int SaveData::SaveChallengeFile() {
  if (SaveFile(ChallengePath())) return 1;
  WriteReport("%s の保存に失敗しました", ChallengePath().c_str());
  return 0;
}

// The length of the list decides how many slot files are looked for. A slot without a file gets
// just its exists mark cleared.
void ScanSaveSlots(std::vector<SaveSlotHeader>& slots) {
  for (size_t i = 0; i < slots.size(); ++i) {
    // A fresh work record per slot, so a damaged slot never shows the time of the one before.
    SaveData work;
    RecordFile* file = OpenRecordFileForRead(SlotPath(static_cast<int>(i)).c_str());
    if (!file) {
      slots[i].exists = 0;
      continue;
    }
    if (!file->Damaged()) work.Load(*file);
    // Asked again because Load itself can find damage. The report takes its path and reason from
    // the file, so it must come before the close.
    if (file->Damaged()) ReportDamagedFile(file->Path(), file->DamageReason());
    CloseRecordFile(file);
    // Runs for a damaged file as well, so that slot still counts as occupied.
    slots[i].SetFrom(work);
  }
}

// ---- OptionRecord

OptionRecord::OptionRecord() { SetDefaults(); }
void OptionRecord::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&paletteSet, 1);
  AddField32(&titleMusicOn, 1);
  AddField32(&soundVolume, 1);
  AddField32(&rankingEntryMode, 1);
  AddStringField(&rankingName, 1);
}
// Also the constructor's body, so options hold usable values even when no file is loaded.
void OptionRecord::SetDefaults() {
  ClearFields();
  paletteSet = 0;
  titleMusicOn = 1;
  soundVolume = 7;
  rankingEntryMode = 0;
  rankingName = "aaa";
}
void OptionRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  // Brings stored numbers back into range whatever the file held: a volume of 15 becomes 10, and
  // -1 becomes 0.
  paletteSet = std::clamp(paletteSet, 0, 23);
  soundVolume = std::clamp(soundVolume, 0, 10);
  rankingEntryMode = std::clamp(rankingEntryMode, 0, 3);
}
