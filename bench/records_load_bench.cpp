// Start-up loading of the project database and the system data.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "records/database.h"
#include "records/system_data.h"

namespace {

// A project folder with a large database, made once for all runs.
class BigProject {
 public:
  // Enters the temporary folder before saving, since the saves here and the loads in the benchmark
  // use relative paths. It stays the working directory until the destructor runs.
  BigProject() {
    dir_ = std::filesystem::temp_directory_path() / ("velmaroth_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "data" / "database");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    WriteVersion = kCurrentDataVersion;
    StripCR = 1;
    ProjectDatabaseTables db;
    db.AnimeSet.assign(300, AnimeSetRecord());
    db.Anime.assign(2000, AnimeRecord());
    for (AnimeRecord& a : db.Anime) {
      a.name = "animation name";
      // 2000 animations of 12 frames make 24000 frame records; the 1000 effects of 16 frames below
      // add another 16000.
      a.frames.assign(12, AnimeFrameRecord());
    }
    db.Bmp_CharaExc.assign(500, BmpCharaExcRecord());
    db.SwordType.assign(200, SwordTypeRecord());
    for (SwordTypeRecord& s : db.SwordType) s.parts.assign(8, SwordPartRecord());
    db.Effect.assign(1000, EffectRecord());
    for (EffectRecord& e : db.Effect) e.frames.assign(16, EffectFrameRecord());
    db.CharaEffect.assign(500, CharaEffectRecord());
    db.ScrEffect.assign(500, ScrEffectRecord());
    db.Picture.assign(1000, PictureRecord());
    db.Sound.assign(1000, SoundRecord());
    db.Bgm.assign(300, BgmRecord());
    SaveDatabase(db, "data\\database");
    SystemDataRecord system;
    system.SaveFile("data\\System.dat");
  }
  // Goes back first, so that the process does not stand in the folder being removed.
  ~BigProject() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_, previous_;
};

// The static project is built on the first call and kept until the program exits, so repeated
// calls reuse its files and writing them stays out of the timed loop.
void BM_LoadDatabaseAndSystemData(benchmark::State& state) {
  static BigProject project;
  for (auto _ : state) {
    // Runs before each load and inside the timed loop, so its cost is part of the figure, as is
    // that of the derived tables.
    ProjectDatabase.SetDefaults();
    if (!LoadDatabase(ProjectDatabase)) state.SkipWithError("database did not load");
    BuildDatabaseDerivedTables();
    if (!SystemData.LoadFile("data\\System.dat")) state.SkipWithError("system data did not load");
    benchmark::DoNotOptimize(ProjectDatabase.Anime.size());
  }
}
BENCHMARK(BM_LoadDatabaseAndSystemData)->Unit(benchmark::kMillisecond);

}  // namespace
