#include <gtest/gtest.h>

#include <filesystem>

#include "records/database.h"
#include "records/system_data.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

// The sample project the build wrote must load with the program's own readers.
TEST(SampleProject, LoadsWithTheProgramsReaders) {
  fs::path sample = fs::path(VELMAROTH_GAME_DIR) / "default";
  ASSERT_TRUE(fs::exists(sample / ".sample-built")) << "build the sample_project target first";
  ScopedGameFolder game;
  fs::copy(sample, "data", fs::copy_options::recursive);
  ReportLogCapture log;
  WriteVersion = 693;
  StripCR = 1;
  ASSERT_EQ(LoadDatabase(ProjectDatabase), 1);
  ASSERT_EQ(SystemData.LoadFile("data\\System.dat"), 1);
  EXPECT_EQ(SystemData.title, "ベルマロスの冒険");
  EXPECT_EQ(SystemData.iniKeys.size(), 10u);
  ASSERT_EQ(ProjectDatabase.Bgm.size(), 4u);
  EXPECT_EQ(ProjectDatabase.Bgm[1].fileName, "bgm\\Title.mid");
  EXPECT_TRUE(log.Lines().empty()) << log.Text();
}
