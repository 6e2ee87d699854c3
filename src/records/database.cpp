/*
 * Reads, upgrades and writes the ten project tables and derives from them the frame sequences for
 * animations and effects. Each record names its stored members for a given file version in
 * RegisterFields; Load and Save handle nested lists after them, and Load fills in what older files
 * lacked. LoadDatabase goes through the tables in enum order, stops at the first failure and
 * otherwise ends in FixDatabaseAfterLoad. BuildDatabaseDerivedTables works on the global
 * ProjectDatabase, so that instance has to be loaded before it runs.
 */
#include "records/database.h"

#include <algorithm>
#include <limits>

#include "records/effect_templates.h"
#include "records/project_paths.h"
#include "records/tables/effect_tables.h"
#include "runtime/report_log.h"

ProjectDatabaseTables ProjectDatabase;
std::vector<FrameSequence> AnimeFrames;
std::vector<FrameSequence> EffectFrames;

// ---------------------------------------------------------------------------
// Records

void AnimeFrameRecord::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&image);
  AddField32(&duration);
  AddField32(&lock);
}

AnimeRecord::AnimeRecord() { Reset(); }

void AnimeRecord::Reset() {
  ClearFields();
  reservedA = 0;
  reservedB = 1;
  reservedC = 0;
  name.clear();
  frames.assign(1, AnimeFrameRecord());
}

void AnimeRecord::RegisterFields(DataVersion version) {
  ClearFieldTables();
  // Files before 55 store just the name; the three reserved values then keep what the entry
  // already held, 0, 1 and 0 in a fresh one.
  if (version >= 55) {
    AddField16(&reservedA);
    AddField8(&reservedB);
    AddField16(&reservedC);
  }
  AddStringField(&name);
}

void AnimeRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  if (file.Damaged()) return;
  LoadRecordList(file, frames, AnimeFrameRecord());
}

void AnimeRecord::Save(RecordFile& file) {
  DataRecord::Save(file);
  SaveRecordList(file, frames);
}

AnimeSetRecord::AnimeSetRecord() { SetDefaults(); }

// The names of the four basic animations.
static const char* const kBasicAnimeNames[4] = {"立ち", "立ち移動", "飛行", "飛行移動"};

void AnimeSetRecord::SetDefaults() {
  ClearFields();
  invincibleOffset = 4;
  blockCharaOffset = 8;
  flyingOffset = 0;
  name.clear();
  animations.assign(4, AnimeRecord());
  for (int i = 0; i < 4; ++i) animations[static_cast<size_t>(i)].name = kBasicAnimeNames[i];
}

void AnimeSetRecord::RegisterFields(DataVersion version) {
  ClearFieldTables();
  AddField32(&invincibleOffset);
  AddField32(&blockCharaOffset);
  if (version >= 119) AddField32(&flyingOffset);
  AddStringField(&name);
}

void AnimeSetRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  if (file.Damaged()) return;
  if (!LoadRecordList(file, animations, AnimeRecord())) return;
  // Files before the flying animations had fewer (or more) than four.
  if (ReadVersion < 119) animations.resize(4, AnimeRecord());
  // Files from 119 to 127 also pass here. The resize guarantees that indexes 2 and 3 exist before
  // they are written, and the stored names of the two flying animations are replaced by the
  // built-in ones.
  if (ReadVersion < 128) {
    animations.resize(4, AnimeRecord());
    animations[2].name = kBasicAnimeNames[2];
    animations[3].name = kBasicAnimeNames[3];
  }
}

void AnimeSetRecord::Save(RecordFile& file) {
  DataRecord::Save(file);
  SaveRecordList(file, animations);
}

// Clamps on use and leaves the stored value alone: 0 gives 1, 5 gives 5, 40 gives 16. The 0
// matters because ClearedBmpEntry appends entries with that cell size.
int32_t BmpCharaExcRecord::UsableCellSize() const {
  if (cellSize < 1) return 1;
  if (cellSize > 16) return 16;
  return cellSize;
}

void BmpCharaExcRecord::RegisterFields(DataVersion version) {
  ClearFieldTables();
  // Version 152 files do store this value, but Load sets it back to 0 for anything before 153. It
  // still has to be registered for 152 so that it is read from the file at all.
  if (version >= 152) AddField32(&reserved);
  if (version >= 172) {
    AddField32(&largeCellFlag);
    AddField32(&cellSize);
  }
  AddStringField(&name);
  AddStringField(&fileName);
}

void BmpCharaExcRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  if (ReadVersion < 153) reserved = 0;
}

void SwordPartRecord::RegisterFields(DataVersion version) {
  ClearFieldTables();
  AddField32(&xOffset);
  AddField32(&yOffset);
  // Parts from files before 138 keep the flips they were created with, which are 1 for x and 0 for
  // y in a fresh part.
  if (version >= 138) {
    AddField32(&xFlip);
    AddField32(&yFlip);
  }
  AddField32(&position);
  AddField32(&sourceX);
  AddField32(&sourceY);
  AddField32(&width);
  AddField32(&height);
  AddField32(&duration);
}

SwordTypeRecord::SwordTypeRecord() { SetDefaults(); }

void SwordTypeRecord::SetDefaults() {
  ClearFields();
  reserved = 0;
  name.clear();
  leftFile.clear();
  rightFile.clear();
  SwordPartRecord part;
  // A new sword type starts with one part lasting a tenth of a second, while the parts handed to
  // the list reader in Load start from the class default of 0.
  part.duration = 1;
  parts.assign(1, part);
}

void SwordTypeRecord::RegisterFields(DataVersion version) {
  ClearFieldTables();
  if (version >= 151) AddField32(&reserved);
  AddStringField(&name);
  AddStringField(&leftFile);
  AddStringField(&rightFile);
}

void SwordTypeRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  if (file.Damaged()) return;
  if (!LoadRecordList(file, parts, SwordPartRecord())) return;
  if (ReadVersion < 153) reserved = 0;
}

void SwordTypeRecord::Save(RecordFile& file) {
  DataRecord::Save(file);
  SaveRecordList(file, parts);
}

void EffectFrameRecord::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&image);
  AddField32(&duration);
}

EffectRecord::EffectRecord() { SetDefaults(); }

// A newly constructed effect therefore has no frames at all, and BuildEffectFrames gives it
// nothing but the closing step.
void EffectRecord::SetDefaults() {
  ClearFields();
  reserved = 0;
  cellWidth = 32;
  cellHeight = 32;
  scaleWithHit = 0;
  name.clear();
  fileName.clear();
}

void EffectRecord::RegisterFields(DataVersion version) {
  ClearFieldTables();
  if (version >= 151) AddField32(&reserved);
  AddField32(&cellWidth);
  AddField32(&cellHeight);
  AddField32(&scaleWithHit);
  AddStringField(&name);
  AddStringField(&fileName);
}

void EffectRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  if (file.Damaged()) return;
  if (!LoadRecordList(file, frames, EffectFrameRecord())) return;
  if (ReadVersion < 153) reserved = 0;
}

void EffectRecord::Save(RecordFile& file) {
  DataRecord::Save(file);
  SaveRecordList(file, frames);
}

// Files before 511 lacked one parameter of a few types; it gets the default of
// its row in the effect parameter table.
void CharaEffectRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  // The type decides which parameter is filled in, so this has to follow the base Load that reads
  // it. The tests on the type also keep the row index within the few rows used here.
  if (ReadVersion < 511) {
    if (type == 4 || type == 5) params[4] = CharaEffectParams[type][4].defaultValue;  // wave roughness
    if (type == 10) params[3] = CharaEffectParams[type][3].defaultValue;              // circle roughness
  }
}

void ScrEffectRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  if (ReadVersion < 511) {
    // The same upgrade as for characters, except that the wave types are numbered 6 and 7 here
    // instead of 4 and 5.
    if (type == 6 || type == 7) params[4] = ScrEffectParams[type][4].defaultValue;  // wave roughness
    if (type == 10) params[3] = ScrEffectParams[type][3].defaultValue;              // circle roughness
  }
}

// ---------------------------------------------------------------------------
// The database

ProjectDatabaseTables::ProjectDatabaseTables() { SetDefaults(); }

// AnimeSet and SwordType start with one entry, the other eight tables with two. The mirrored
// copies are not touched; CopyMirroredEffects refills them.
void ProjectDatabaseTables::SetDefaults() {
  AnimeSet.assign(1, AnimeSetRecord());
  Anime.assign(2, AnimeRecord());
  Anime[0].name = "なし";
  Anime[1].name = "アクションA";
  Bmp_CharaExc.assign(2, BmpCharaExcRecord());
  SwordType.assign(1, SwordTypeRecord());
  Effect.assign(2, EffectRecord());
  CharaEffect.assign(2, CharaEffectRecord());
  ScrEffect.assign(2, ScrEffectRecord());
  Picture.assign(2, PictureRecord());
  Sound.assign(2, SoundRecord());
  Bgm.assign(2, BgmRecord());
}

// Positions in PathTable, indexed by DatabaseTable, so the order must match the enum: kTableAnime
// is 1 and takes path 17.
static const int kTablePathIndex[kDatabaseTableCount] = {15, 17, 19, 21, 23, 25, 27, 29, 31, 33};

// A table number outside the enum falls back to table 0 and returns the AnimeSet path, so the
// result is a valid reference for whatever number is passed.
const std::string& DatabaseTablePath(int table) {
  if (table < 0 || table >= kDatabaseTableCount) table = 0;
  return PathTable[kTablePathIndex[table]];
}

// The defaults of entries that the table reader appends, where they differ
// from the class defaults.
static BmpCharaExcRecord ClearedBmpEntry() {
  BmpCharaExcRecord e;
  e.reserved = 0;
  e.largeCellFlag = 0;
  e.cellSize = 0;
  return e;
}

template <class T>
static T EffectTypeEntry() {
  T e;
  e.type = 1;
  for (int32_t& p : e.params) p = 0;
  e.name.clear();
  return e;
}

// The last argument of each call is the entry used when the file holds more entries than the
// table. An unknown table number returns 0, the same result as a file that failed to load.
int LoadDatabaseTable(ProjectDatabaseTables& db, int table, const std::string& path) {
  switch (table) {
    case kTableAnimeSet: return LoadTableFile(db.AnimeSet, path, AnimeSetRecord());
    case kTableAnime: return LoadTableFile(db.Anime, path, AnimeRecord());
    case kTableBmpCharaExc: return LoadTableFile(db.Bmp_CharaExc, path, ClearedBmpEntry());
    case kTableSwordType: return LoadTableFile(db.SwordType, path, SwordTypeRecord());
    case kTableEffect: return LoadTableFile(db.Effect, path, EffectRecord());
    case kTableCharaEffect: return LoadTableFile(db.CharaEffect, path, EffectTypeEntry<CharaEffectRecord>());
    case kTableScrEffect: return LoadTableFile(db.ScrEffect, path, EffectTypeEntry<ScrEffectRecord>());
    case kTablePicture: return LoadTableFile(db.Picture, path, PictureRecord());
    case kTableSound: return LoadTableFile(db.Sound, path, SoundRecord());
    case kTableBgm: return LoadTableFile(db.Bgm, path, BgmRecord());
  }
  return 0;
}

static int SaveOneTable(ProjectDatabaseTables& db, int table, const std::string& path) {
  switch (table) {
    case kTableAnimeSet: return SaveTableFile(db.AnimeSet, path);
    case kTableAnime: return SaveTableFile(db.Anime, path);
    case kTableBmpCharaExc: return SaveTableFile(db.Bmp_CharaExc, path);
    case kTableSwordType: return SaveTableFile(db.SwordType, path);
    case kTableEffect: return SaveTableFile(db.Effect, path);
    case kTableCharaEffect: return SaveTableFile(db.CharaEffect, path);
    case kTableScrEffect: return SaveTableFile(db.ScrEffect, path);
    case kTablePicture: return SaveTableFile(db.Picture, path);
    case kTableSound: return SaveTableFile(db.Sound, path);
    case kTableBgm: return SaveTableFile(db.Bgm, path);
  }
  return 0;
}

int LoadDatabase(ProjectDatabaseTables& db) {
  for (int t = 0; t < kDatabaseTableCount; ++t) {
    const std::string& path = DatabaseTablePath(t);
    // Tables read before the failing one have already been replaced and stay so. The early return
    // also skips FixDatabaseAfterLoad.
    if (!LoadDatabaseTable(db, t, path)) {
      ShowErrorBoxF("%s のロードに失敗！", path.c_str());
      return 0;
    }
  }
  FixDatabaseAfterLoad(db);
  return 1;
}

void FixDatabaseAfterLoad(ProjectDatabaseTables& db) {
  // Play expects entry 0 ("no effect") to exist in both tables.
  if (db.CharaEffect.empty()) db.CharaEffect.push_back(EffectTypeEntry<CharaEffectRecord>());
  if (db.ScrEffect.empty()) db.ScrEffect.push_back(EffectTypeEntry<ScrEffectRecord>());
  // Type 0 is forced even when the file stored something else in entry 0. It is needed for the
  // entries added above too, because EffectTypeEntry creates them with type 1.
  db.CharaEffect[0].type = 0;
  db.ScrEffect[0].type = 0;
}

int SaveDatabase(ProjectDatabaseTables& db, const std::string& folder) {
  static const char* const kFileNames[kDatabaseTableCount] = {
      "AnimeSet.dat", "Anime.dat",       "Bmp_CharaExc.dat", "SwordType.dat", "Effect.dat",
      "CharaEffect.dat", "ScrEffect.dat", "Picture.dat",      "Sound.dat",     "Bgm.dat"};
  // One failed table does not stop the loop: the remaining ones are still written, and the result
  // is 0 if any of them failed. The file names above must stay in enum order, since the same index
  // selects table and name.
  int ok = 1;
  for (int t = 0; t < kDatabaseTableCount; ++t) {
    if (!SaveOneTable(db, t, folder + "\\" + kFileNames[t])) ok = 0;
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Derived tables

namespace {
// Tenths of a second in the tables to frames (six per tenth at 60 per second), computed wide and
// kept to what a frame step can hold: a long duration never wraps into a negative one.
int32_t FramesOfTenths(int32_t tenths) {
  // For example, 5 tenths become 30 frames, while 400000000 tenths would be 2400000000 frames and
  // are cut to 2147483647.
  const int64_t frames = static_cast<int64_t>(tenths) * 6;
  return static_cast<int32_t>(std::clamp<int64_t>(frames, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
}  // namespace

// Rebuilds the destination from the global ProjectDatabase, whatever it held before. Sequence i
// belongs to Anime entry i, so the indexes of both can be used interchangeably.
void BuildAnimeFrames(std::vector<FrameSequence>& destination) {
  const std::vector<AnimeRecord>& anime = ProjectDatabase.Anime;
  destination.clear();
  destination.resize(anime.size());
  for (size_t i = 0; i < anime.size(); ++i) {
    const std::vector<AnimeFrameRecord>& frames = anime[i].frames;
    FrameSequence& seq = destination[i];
    // One step more than there are frames: the extra one at the end holds the control code written
    // after the loop. An animation without frames still gets that step.
    seq.assign(frames.size() + 1, FrameStep{});
    bool lockSeen = false;
    for (size_t j = 0; j < frames.size(); ++j) {
      FrameStep& step = seq[j];
      step.image = frames[j].image;
      step.duration = FramesOfTenths(frames[j].duration);
      if (i == 0) {
        // The no-animation entry cycles without pause.
        step.duration = 0;
        step.noInterrupt = 1;
      } else {
        // The lock is sticky: frames with lock values 0, 1, 0 give noInterrupt 0, 1, 1.
        if (frames[j].lock != 0) lockSeen = true;
        step.noInterrupt = lockSeen ? 1 : 0;
      }
    }
    // Entry 0 closes with -2 and so restarts for ever; the other entries close with -4 and end.
    // The closing step of entry 0 keeps noInterrupt at 1 like its frames, while elsewhere it is 0
    // even after a locked frame.
    seq[frames.size()] = i == 0 ? FrameStep{-2, 0, 1} : FrameStep{-4, 0, 0};
  }
}

// Follows the pattern of BuildAnimeFrames, but effect frames have no lock, so noInterrupt is 1 for
// entry 0 and 0 for the rest.
void BuildEffectFrames(std::vector<FrameSequence>& destination) {
  const std::vector<EffectRecord>& effects = ProjectDatabase.Effect;
  destination.clear();
  destination.resize(effects.size());
  for (size_t i = 0; i < effects.size(); ++i) {
    const std::vector<EffectFrameRecord>& frames = effects[i].frames;
    FrameSequence& seq = destination[i];
    seq.assign(frames.size() + 1, FrameStep{});
    for (size_t j = 0; j < frames.size(); ++j) {
      seq[j].image = frames[j].image;
      seq[j].duration = i == 0 ? 0 : FramesOfTenths(frames[j].duration);
      seq[j].noInterrupt = i == 0 ? 1 : 0;
    }
    seq[frames.size()] = i == 0 ? FrameStep{-2, 0, 1} : FrameStep{-4, 0, 0};
  }
}

void CopyMirroredEffects(ProjectDatabaseTables& db) {
  db.CharaEffectMirrored = db.CharaEffect;
  db.ScrEffectMirrored = db.ScrEffect;
}

void BuildDatabaseDerivedTables() {
  // The copies are made before the template builders run, because the mirrored templates exchange
  // start and end in them. Calling this again overwrites the copies with the unexchanged tables.
  CopyMirroredEffects(ProjectDatabase);
  BuildAnimeFrames(AnimeFrames);
  BuildEffectFrames(EffectFrames);
  BuildCharaEffectTemplates(CharaEffectTemplates, CharaEffectTemplatesMirrored);
  BuildScreenEffectTemplates(ScreenEffectTemplates, ScreenEffectTemplatesMirrored);
}
