// The ten project database tables ("data\database\*.dat"), read once at
// start-up, and the frame sequences derived from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/record_base.h"

// One frame of an animation.
class AnimeFrameRecord : public RecordOf<AnimeFrameRecord> {
 public:
  int32_t image = 0;     // cell of the character's picture
  int32_t duration = 1;  // tenths of a second
  int32_t lock = 0;      // no interrupt from this frame on

  void RegisterFields(DataVersion version) override;
};

// An entry of Anime, and each of the four animations of an AnimeSetRecord.
class AnimeRecord : public RecordOf<AnimeRecord> {
 public:
  AnimeRecord();
  // Reserved values (stored and copied, never read).
  int16_t reservedA = 0;
  int8_t reservedB = 1;
  int16_t reservedC = 0;
  std::string name;
  std::vector<AnimeFrameRecord> frames;

  void Reset();
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;
};

// An entry of AnimeSet: the four basic animations of a character.
class AnimeSetRecord : public RecordOf<AnimeSetRecord> {
 public:
  AnimeSetRecord();
  int32_t invincibleOffset = 4;  // added to the image number while invincible
  int32_t blockCharaOffset = 8;  // ... for a block character
  int32_t flyingOffset = 0;      // ... while flying
  std::string name;
  // 0 standing, 1 moving on the ground, 2 flying, 3 moving while flying.
  std::vector<AnimeRecord> animations;

  void SetDefaults();
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;
};

// An entry of Bmp_CharaExc: a dedicated bitmap of a character.
class BmpCharaExcRecord : public RecordOf<BmpCharaExcRecord> {
 public:
  int32_t reserved = 0;
  int32_t largeCellFlag = 0;
  int32_t cellSize = 2;  // in units of 32 pixels, while largeCellFlag is set
  std::string name;
  std::string fileName;

  // The cell size that drawing may use: 1 to 16 (a file can hold anything).
  int32_t UsableCellSize() const;
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
};

// One part of a sword swing.
class SwordPartRecord : public RecordOf<SwordPartRecord> {
 public:
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  int32_t xFlip = 1;  // facing right: subtract the x offset
  int32_t yFlip = 0;
  int32_t position = 0;  // 0 in front, 1 behind, 2 above, 3 below
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t duration = 0;  // tenths of a second

  void RegisterFields(DataVersion version) override;
};

class SwordTypeRecord : public RecordOf<SwordTypeRecord> {
 public:
  SwordTypeRecord();
  int32_t reserved = 0;
  std::string name;
  std::string leftFile;   // picture of a sword facing left
  std::string rightFile;  // ... facing right
  std::vector<SwordPartRecord> parts;

  void SetDefaults();
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;
};

class EffectFrameRecord : public RecordOf<EffectFrameRecord> {
 public:
  int32_t image = 0;
  int32_t duration = 1;  // tenths of a second

  void RegisterFields(DataVersion version) override;
};

// An entry of Effect: an animation drawn at a position.
class EffectRecord : public RecordOf<EffectRecord> {
 public:
  EffectRecord();
  int32_t reserved = 0;
  int32_t cellWidth = 32;
  int32_t cellHeight = 32;
  int32_t scaleWithHit = 0;  // drawn enlarged by a hit's size factor above 1
  std::string name;
  std::string fileName;
  std::vector<EffectFrameRecord> frames;

  void SetDefaults();  // leaves the frame list as it is
  void RegisterFields(DataVersion version) override;
  void Load(RecordFile& file) override;
  void Save(RecordFile& file) override;
};

// The members shared by CharaEffectRecord and ScrEffectRecord.
// params[0] is the running time in tenths of a second; params[1] to [4] are
// the first to fourth parameter of the effect type.
template <class Derived>
class EffectParamsRecord : public RecordOf<Derived> {
 public:
  int32_t type = 1;
  int32_t params[5] = {0, 0, 0, 0, 0};
  std::string name;

  void RegisterFields(DataVersion) override {
    this->ClearFieldTables();
    this->AddField32(&type);
    this->AddField32(params, 5);
    this->AddStringField(&name);
  }
};

class CharaEffectRecord : public EffectParamsRecord<CharaEffectRecord> {
 public:
  void Load(RecordFile& file) override;
};

class ScrEffectRecord : public EffectParamsRecord<ScrEffectRecord> {
 public:
  void Load(RecordFile& file) override;
};

// Picture, Sound and Bgm entries: a name and a file.
template <class Derived>
class NamedFileRecord : public RecordOf<Derived> {
 public:
  int32_t reserved = 0;
  std::string name;
  std::string fileName;

  void RegisterFields(DataVersion version) override {
    this->ClearFieldTables();
    if (version >= 151) this->AddField32(&reserved);
    this->AddStringField(&name);
    this->AddStringField(&fileName);
  }
  void Load(RecordFile& file) override {
    DataRecord::Load(file);
    if (ReadVersion < 153) reserved = 0;
  }
};

class PictureRecord : public NamedFileRecord<PictureRecord> {};
class SoundRecord : public NamedFileRecord<SoundRecord> {};
class BgmRecord : public NamedFileRecord<BgmRecord> {};

// The database as a whole registers nothing and has no file of its own.
// (The one global is `ProjectDatabase`; the class carries a longer name so
// that both can be spelled in C++.)
class ProjectDatabaseTables : public DataRecord {
 public:
  ProjectDatabaseTables();

  std::vector<AnimeSetRecord> AnimeSet;
  std::vector<AnimeRecord> Anime;
  std::vector<BmpCharaExcRecord> Bmp_CharaExc;
  std::vector<SwordTypeRecord> SwordType;
  std::vector<EffectRecord> Effect;
  std::vector<CharaEffectRecord> CharaEffect;
  std::vector<ScrEffectRecord> ScrEffect;
  std::vector<PictureRecord> Picture;
  std::vector<SoundRecord> Sound;
  std::vector<BgmRecord> Bgm;
  // Start-up copies of CharaEffect and ScrEffect whose start and end the
  // mirrored effect templates exchange.
  std::vector<CharaEffectRecord> CharaEffectMirrored;
  std::vector<ScrEffectRecord> ScrEffectMirrored;

  // Replaces the ten tables by their default entries.
  void SetDefaults();
};

extern ProjectDatabaseTables ProjectDatabase;

// The ten table files in loading order.
enum DatabaseTable {
  kTableAnimeSet,
  kTableAnime,
  kTableBmpCharaExc,
  kTableSwordType,
  kTableEffect,
  kTableCharaEffect,
  kTableScrEffect,
  kTablePicture,
  kTableSound,
  kTableBgm,
  kDatabaseTableCount
};
// "data\database\AnimeSet.dat" ... "data\database\Bgm.dat".
const std::string& DatabaseTablePath(int table);

// Reads the ten tables in their fixed order. Returns 0 after the first file
// that cannot be opened or is damaged (an error box names it); that table and
// the ones after it keep their previous content.
int LoadDatabase(ProjectDatabaseTables& db);
// Reads one of the ten tables (a DatabaseTable) from the path; 0 when the
// file cannot be opened or is damaged.
int LoadDatabaseTable(ProjectDatabaseTables& db, int table, const std::string& path);
// Entry 0 of CharaEffect and ScrEffect is always "no effect" (a table stored
// without entries gets one).
void FixDatabaseAfterLoad(ProjectDatabaseTables& db);
// Writes the ten tables into the folder ("data\database" style, no trailing
// separator). Returns 1 when all ten were written.
int SaveDatabase(ProjectDatabaseTables& db, const std::string& folder);

// One table file: int32 entry count, then each entry. Entries already in the
// table are kept and loaded over (members the file's version lacks keep their
// values), surplus ones removed, missing ones appended as the reader default.
// Returns 0 when the file cannot be opened or is damaged (then reported, and
// the table keeps its content).
template <class T>
int LoadTableFile(std::vector<T>& table, const std::string& path, const T& readerDefault) {
  RecordFile* file = OpenRecordFileForRead(path.c_str());
  if (!file) return 0;
  std::vector<T> work = table;
  int32_t count = 0;
  if (!file->Damaged() && file->ReadCount(count, kMinRecordBytes)) {
    work.resize(static_cast<size_t>(count), readerDefault);
    for (T& entry : work) {
      entry.Load(*file);
      if (file->Damaged()) break;
    }
  }
  if (file->Damaged()) {
    if (!file->Cancelled()) ReportDamagedFile(file->Path(), file->DamageReason());
    CloseRecordFile(file);
    return 0;
  }
  if (StripCR) {
    for (T& entry : work) entry.StripCarriageReturns();
  }
  CloseRecordFile(file);
  table.swap(work);
  return 1;
}

template <class T>
int SaveTableFile(std::vector<T>& table, const std::string& path) {
  RecordFile* file = OpenRecordFileForWrite(path.c_str());
  if (!file) return 0;
  SaveRecordList(*file, table);
  return CloseRecordFile(file);
}

// --- derived tables ---

// One step of a frame sequence as the animation sequencer plays it. Negative
// image codes: -1 hold, -2 restart at the first step, -3 jump to the animation
// in duration, -4 end.
struct FrameStep {
  int32_t image = 0;
  int32_t duration = 0;  // in frames
  int32_t noInterrupt = 0;
  bool operator==(const FrameStep&) const = default;
};
using FrameSequence = std::vector<FrameStep>;

extern std::vector<FrameSequence> AnimeFrames;   // one per Anime entry
extern std::vector<FrameSequence> EffectFrames;  // one per Effect entry

void BuildAnimeFrames(std::vector<FrameSequence>& destination);
void BuildEffectFrames(std::vector<FrameSequence>& destination);
// Fills CharaEffectMirrored and ScrEffectMirrored with copies of the tables.
void CopyMirroredEffects(ProjectDatabaseTables& db);
// After LoadDatabase, once: the mirrored copies, the frame sequences and the
// effect templates, in that order.
void BuildDatabaseDerivedTables();
