#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/effect_colour.h"
#include "records/database.h"
#include "records/system_data.h"
#include "records/world_map.h"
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
  ASSERT_EQ(ProjectDatabase.Bgm.size(), 8u);  // none, four screens, three stage songs
  EXPECT_EQ(SystemData.screenMusic, (std::vector<int32_t>{1, 2, 4, 5}));
  ASSERT_EQ(SystemData.systemSoundFiles.size(), 17u);
  for (const std::string& name : SystemData.systemSoundFiles)
    EXPECT_TRUE(fs::exists(fs::path(VELMAROTH_GAME_DIR) / ("wav/" + name.substr(4)))) << name;
  // Every song the screens and stages name exists in the game folder.
  for (size_t i = 1; i < ProjectDatabase.Bgm.size(); ++i)
    EXPECT_TRUE(fs::exists(fs::path(VELMAROTH_GAME_DIR) /
                           fs::path(std::string(ProjectDatabase.Bgm[i].fileName).replace(3, 1, "/"))))
        << ProjectDatabase.Bgm[i].fileName;
  EXPECT_EQ(ProjectDatabase.Bgm[1].fileName, "bgm\\Title.mid");
  WorldMapRecord map;
  ASSERT_EQ(map.LoadFile("data\\WorldMap.dat"), 1);
  ASSERT_EQ(map.nodes.size(), 3u);
  for (const auto& node : map.nodes) {
    ASSERT_FALSE(node.entries.empty());
    EXPECT_EQ(map.cells[static_cast<size_t>(map.CellIndex(node.column, node.row))], 5) << node.name;
  }
  EXPECT_EQ(map.nodes[0].entries[0].stageFile, "data\\stg4\\Stage01.stg4");
  EXPECT_TRUE(log.Lines().empty()) << log.Text();
}

// The 8-bit translucency reads one blend table per palette set from the game folder.
TEST(SampleProject, BlendTablesForEveryPaletteSet) {
  ReportLogCapture log;
  static BYTE table[kBlendTableSize];
  for (int n : {0, 11, 12, 23}) {
    char name[96];
    std::snprintf(name, sizeof name, "%s/bmp/hbt/hbt%02d.dat", VELMAROTH_GAME_DIR, n);
    ASSERT_TRUE(DDLoadBlendTable(table, name)) << name;
    // The key colour blended with itself stays the key colour.
    EXPECT_EQ(table[0], 0);
  }
  EXPECT_TRUE(log.Lines().empty()) << log.Text();
}
