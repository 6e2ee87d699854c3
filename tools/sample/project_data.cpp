// System data and the ten database tables of the sample project.
#include <cstdio>

#include "records/database.h"
#include "records/system_data.h"
#include "sample/sample_parts.h"

namespace {

// Entry 0 stands for none; the defaults hold one more empty entry that the sample fills.
template <class T>
void SetEntry(std::vector<T>& table, size_t index, const char* name, const char* file) {
  if (table.size() <= index) table.resize(index + 1);
  table[index].name = name;
  table[index].fileName = file;
}

bool WriteSystemData() {
  SystemDataRecord system;
  system.SetDefaults();
  system.title = "ベルマロスの冒険";
  system.challengeStageCount = kSampleChallengeStages;
  if (!system.SaveFile("default\\System.dat")) {
    std::fprintf(stderr, "cannot write default/System.dat\n");
    return false;
  }
  return true;
}

bool WriteDatabase() {
  MakeSampleFolder("default\\database");
  ProjectDatabaseTables db;
  db.SetDefaults();
  // Music of the menu screens and the stages; the files come with the sound part.
  SetEntry(db.Bgm, 1, "タイトル", "bgm\\Title.mid");
  SetEntry(db.Bgm, 2, "ワールドマップ", "bgm\\WorldMap.mid");
  SetEntry(db.Bgm, 3, "ステージ", "bgm\\Stage.mid");
  SetEntry(db.Sound, 1, "ジャンプ", "wav\\jump.wav");
  SetEntry(db.Sound, 2, "コイン", "wav\\coin.wav");
  SetEntry(db.Picture, 1, "空", "bmp\\picture\\sky.bmp");
  if (!SaveDatabase(db, "default\\database")) {
    std::fprintf(stderr, "cannot write the database tables\n");
    return false;
  }
  return true;
}

const SamplePart systemPart(10, "system data", &WriteSystemData);
const SamplePart databasePart(20, "database tables", &WriteDatabase);

}  // namespace
