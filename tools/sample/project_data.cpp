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
  // Saving checks the screens' music against the live Bgm table, so read the written one.
  if (!LoadDatabaseTable(ProjectDatabase, kTableBgm, "default\\database\\Bgm.dat")) {
    std::fprintf(stderr, "cannot read back default/database/Bgm.dat\n");
    return false;
  }
  SystemDataRecord system;
  system.SetDefaults();
  system.title = "ベルマロスの冒険";
  system.challengeStageCount = kSampleChallengeStages;
  // Title, world map, challenge and options screens: entries of the Bgm table below.
  system.screenMusic = {1, 2, 4, 5};
  system.screenMusicLoop = {1, 1, 1, 1};
  system.systemSoundFiles.clear();
  for (int i = 0; i < kSampleSystemSounds; ++i) system.systemSoundFiles.push_back(SampleSystemSoundFile(i));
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
  SetEntry(db.Bgm, 4, "チャレンジ", "bgm\\Challenge.mid");
  SetEntry(db.Bgm, 5, "オプション", "bgm\\Option.ogg");
  SetEntry(db.Sound, 1, "ジャンプ", "wav\\jump.wav");
  SetEntry(db.Sound, 2, "コイン", "wav\\coin.wav");
  SetEntry(db.Picture, 1, "空", "bmp\\picture\\sky.bmp");
  if (!SaveDatabase(db, "default\\database")) {
    std::fprintf(stderr, "cannot write the database tables\n");
    return false;
  }
  return true;
}

const SamplePart databasePart(10, "database tables", &WriteDatabase);
const SamplePart systemPart(20, "system data", &WriteSystemData);

}  // namespace
