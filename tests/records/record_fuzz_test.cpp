// Mutation runs over the readers of the database tables and the system data:
// damaged copies of sound files must never crash a reader, and a load that
// fails must leave the live data exactly as it was.
//
// A short run is part of the suite (and of its sanitizer run). For a longer
// one: VELMAROTH_FUZZ_ITERATIONS=200000 ./build/test_records --gtest_filter='RecordFuzz*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "records/database.h"
#include "records/record_bytes.h"
#include "records/system_data.h"
#include "support/test_support.h"

namespace {

using records_test::Bytes;
using records_test::ReadAll;
using records_test::WriteAll;

int Iterations() {
  const char* env = std::getenv("VELMAROTH_FUZZ_ITERATIONS");
  int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 150;
}

Bytes Mutate(const Bytes& in, std::mt19937& rng) {
  Bytes b = in;
  static const int32_t kValues[] = {-1, 0, 1, 2, 255, 0x7FFFFFFF, static_cast<int32_t>(0x80000000), 65536, 1000000};
  int steps = 1 + static_cast<int>(rng() % 3);
  for (int s = 0; s < steps && !b.empty(); ++s) {
    size_t at = rng() % b.size();
    switch (rng() % 5) {
      case 0:
        b[at] ^= static_cast<unsigned char>(1u << (rng() % 8));
        break;
      case 1: {  // an interesting int32 over any four bytes
        int32_t v = kValues[rng() % (sizeof kValues / sizeof kValues[0])];
        for (int k = 0; k < 4 && at + static_cast<size_t>(k) < b.size(); ++k) {
          b[at + static_cast<size_t>(k)] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k));
        }
        break;
      }
      case 2:
        b.resize(at);
        break;
      case 3:
        b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(std::min(b.size(), at + 1 + rng() % 16)));
        break;
      default:
        b.insert(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at),
                 b.begin() + static_cast<long>(std::min(b.size(), at + 1 + rng() % 16)));
        break;
    }
  }
  // Keep the version of the file mostly in the known range, so upgrades run.
  if (b.size() >= 4 && rng() % 2) {
    uint32_t version = 50 + rng() % 660;
    for (int k = 0; k < 4; ++k) b[static_cast<size_t>(k)] = static_cast<unsigned char>(version >> (8 * k));
  }
  return b;
}

class RecordFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    AllowReportLine("fuzz.dat が壊れています");
    WriteVersion = 693;
    StripCR = 1;
    ProjectDatabase.SetDefaults();
    SystemData.SetDefaults();
  }
  void TearDown() override {
    StripCR = 0;
    ProjectDatabase.SetDefaults();
    SystemData.SetDefaults();
  }
  // Feeds mutations of the seed to the loader; snapshot writes the live data
  // so that a failed load can be compared with the state before it.
  void Run(const Bytes& seed, const std::function<int(const char*)>& load,
           const std::function<Bytes()>& snapshot, unsigned salt) {
    std::mt19937 rng(12345u + salt);
    int n = Iterations();
    for (int i = 0; i < n; ++i) {
      Bytes input = Mutate(seed, rng);
      WriteAll("fuzz.dat", input);
      Bytes before = snapshot();
      if (!load("fuzz.dat")) {
        ASSERT_EQ(snapshot(), before) << "iteration " << i << ": a failed load changed the live data";
      }
    }
  }
  template <class T>
  void RunTable(std::vector<T>& table, const T& readerDefault, unsigned salt) {
    SCOPED_TRACE(salt);
    ASSERT_EQ(SaveTableFile(table, "seed.dat"), 1);
    Bytes seed = ReadAll("seed.dat");
    auto snapshot = [&table]() {
      std::vector<T> copy = table;
      RecordFile* f = OpenRecordBufferForWrite();
      SaveRecordList(*f, copy);
      Bytes bytes = f->Contents();
      CloseRecordFile(f);
      return bytes;
    };
    Run(seed, [&](const char* path) { return LoadTableFile(table, path, readerDefault); }, snapshot, salt);
  }
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

TEST_F(RecordFuzz, DatabaseTablesSurviveDamage) {
  ProjectDatabaseTables& db = ProjectDatabase;
  db.Anime[1].frames.assign(3, AnimeFrameRecord());
  db.Effect[1].frames.assign(2, EffectFrameRecord());
  db.SwordType[0].parts.assign(2, SwordPartRecord());
  db.Sound[1].name = "sound";
  db.CharaEffect[1].type = 4;
  db.ScrEffect[1].type = 1;
  RunTable(db.AnimeSet, AnimeSetRecord(), 1);
  RunTable(db.Anime, AnimeRecord(), 2);
  RunTable(db.Bmp_CharaExc, BmpCharaExcRecord(), 3);
  RunTable(db.SwordType, SwordTypeRecord(), 4);
  RunTable(db.Effect, EffectRecord(), 5);
  RunTable(db.CharaEffect, CharaEffectRecord(), 6);
  RunTable(db.ScrEffect, ScrEffectRecord(), 7);
  RunTable(db.Picture, PictureRecord(), 8);
  RunTable(db.Sound, SoundRecord(), 9);
  RunTable(db.Bgm, BgmRecord(), 10);
  // The derived tables build from whatever loaded.
  FixDatabaseAfterLoad(db);
  BuildDatabaseDerivedTables();
}

TEST_F(RecordFuzz, SystemDataSurvivesDamage) {
  SystemData.title = "title";
  ASSERT_EQ(SystemData.SaveFile("seed.dat"), 1);
  Bytes seed = ReadAll("seed.dat");
  Run(seed, [](const char* path) { return SystemData.LoadFile(path); },
      []() {
        RecordFile* f = OpenRecordBufferForWrite();
        SystemData.Save(*f);
        Bytes bytes = f->Contents();
        CloseRecordFile(f);
        return bytes;
      },
      11);
}

}  // namespace
