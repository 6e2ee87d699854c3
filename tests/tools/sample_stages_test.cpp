#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "platform/path_layer.h"
#include "records/world_map.h"
#include "records/system_ini.h"
#include "runtime/text_helpers.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The sample project copied into a fresh game folder as "data", its shared records loaded.
class SampleStages : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path sample = fs::path(VELMAROTH_GAME_DIR) / "default";
    ASSERT_TRUE(fs::exists(sample / ".sample-built")) << "build the sample_project target first";
    fs::copy(sample, "data", fs::copy_options::recursive);
    WriteVersion = 693;
    StripCR = 1;
    ASSERT_EQ(LoadDatabase(ProjectDatabase), 1);
    ASSERT_EQ(SystemData.LoadFile(PathTable[kPathSystemData]), 1);
    ASSERT_EQ(CommonPalette.LoadFile(PathTable[kPathCommonPalette]), 1);
  }

  // Loads the highest numbered version of a stage name as the world map or a series names it.
  bool LoadStage(const std::string& name, StageData& stage, std::string& found) {
    if (!FindNumberedFileString(found, name, FileExtensions[1].c_str())) return false;
    return stage.LoadFile(found) == 1;
  }

  ScopedGameFolder game_;
  ReportLogCapture log_;
};

int32_t LastInt32(const std::string& path) {
  std::ifstream in(HostPath(path), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int32_t v = 0;
  if (bytes.size() >= 4) std::memcpy(&v, bytes.data() + bytes.size() - 4, 4);
  return v;
}

// The placed blocks and objects of a stage drawn back as rows of text.
std::vector<std::string> DrawStage(const StageData& stage) {
  std::vector<std::string> rows(static_cast<size_t>(stage.height), std::string(static_cast<size_t>(stage.width), ' '));
  auto put = [&](int x, int y, char c) {
    if (y >= 0 && y < stage.height && x >= 0 && x < stage.width) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
  };
  for (const BlockDefinition& b : stage.placedBlocks) {
    char c = '?';
    if (b.name == "地面") c = '#';
    if (b.name == "レンガ") c = 'B';
    if (b.name == "足場") c = '=';
    if (b.name == "トゲ") c = '^';
    put(b.tileX, b.tileY, c);
  }
  for (const CharacterDefinition& ch : stage.placedCharacters)
    put(ch.tileX, ch.tileY, ch.operatedBy == 0 ? 'H' : ch.flying ? 'V' : 'S');
  for (const ItemDefinition& i : stage.placedItems) {
    char c = '?';
    if (i.name == "コイン") c = 'o';
    if (i.name == "ハート") c = '+';
    if (i.name == "ゴールの旗") c = 'G';
    put(i.tileX, i.tileY, c);
  }
  return rows;
}

}  // namespace

// Every stage the world map and the challenge series name exists, reads back without a report
// line, ends with the end marker and has a playable hero.
TEST_F(SampleStages, EveryNamedStageLoadsWithAHero) {
  WorldMapRecord map;
  ASSERT_EQ(map.LoadFile(PathTable[kPathWorldMap]), 1);
  std::vector<std::string> names;
  for (const WorldMapNode& node : map.nodes)
    for (const WorldMapEntry& entry : node.entries)
      if (entry.kind == 0 && !entry.stageFile.empty()) names.push_back(entry.stageFile);
  ASSERT_EQ(names.size(), 3u);
  ASSERT_GT(SystemData.challengeStageCount, 0);
  for (int n = 1; n <= SystemData.challengeStageCount; ++n) names.push_back(ChallengeStageFileName(n));

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    StageData stage;
    std::string found;
    ASSERT_TRUE(LoadStage(name, stage, found));
    EXPECT_EQ(found, name + "_000");
    EXPECT_EQ(LastInt32(found), StageEndMarker);
    int hero = stage.FindHeroPlacement();
    ASSERT_GE(hero, 0);
    const CharacterDefinition& h = stage.placedCharacters[static_cast<size_t>(hero)];
    EXPECT_EQ(h.name, "主人公");
    EXPECT_EQ(h.paletteKind, 1);
    EXPECT_GE(stage.width, 20);
    EXPECT_EQ(stage.height, 15);
    EXPECT_FALSE(stage.placedBlocks.empty());
    EXPECT_GT(stage.placedCharacters.size(), 1u);  // the hero and at least one other
    EXPECT_FALSE(stage.placedItems.empty());
    EXPECT_FALSE(stage.stageName.empty());
    // A stage music that names no Bgm entry would have been reset to 0.
    EXPECT_NE(stage.music, 0);
  }
  EXPECT_TRUE(log_.Lines().empty()) << log_.Text();
}

TEST_F(SampleStages, FirstStageHoldsTheMapAsDrawn) {
  StageData stage;
  std::string found;
  ASSERT_TRUE(LoadStage("data\\stg4\\Stage01.stg4", stage, found));
  const std::vector<std::string> expected = {
      "B                                                          B",
      "B                                                          B",
      "B                                                          B",
      "B                                                          B",
      "B                                                          B",
      "B                      o o o                               B",
      "B                     =======            V                 B",
      "B                                                          B",
      "B            o o                     o o o                 B",
      "B           =====                   =======                B",
      "B                                                         GB",
      "B  H             S            S                  S      ===B",
      "B######################   ###########   ###################B",
      "B######################^^^###########^^^###################B",
      "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
  };
  ASSERT_EQ(stage.width, 60);
  EXPECT_EQ(DrawStage(stage), expected);
  EXPECT_EQ(stage.stageName, "はじまりの草原");
  int hero = stage.FindHeroPlacement();
  ASSERT_GE(hero, 0);
  EXPECT_EQ(stage.placedCharacters[static_cast<size_t>(hero)].tileX, 3);
  EXPECT_EQ(stage.placedCharacters[static_cast<size_t>(hero)].tileY, 11);
  // Blocks took their picture and hit from the common palette entry they link to.
  for (const BlockDefinition& b : stage.placedBlocks) {
    SCOPED_TRACE(b.name);
    ASSERT_EQ(b.paletteKind, 1);
    const BlockDefinition& entry = CommonPalette.blocks.at(static_cast<size_t>(b.paletteIndex));
    EXPECT_EQ(b.graphicNumber, entry.graphicNumber);
    EXPECT_NE(b.graphicNumber, 0);
    EXPECT_EQ(b.hitKind, b.name == "トゲ" ? 2 : 1);
  }
  EXPECT_TRUE(log_.Lines().empty()) << log_.Text();
}

// Enemies move by their flows; the goal ends the stage; nothing was cut by the readers.
TEST_F(SampleStages, CommonPaletteCarriesFlowsAndCommands) {
  ASSERT_GE(CommonPalette.characters.size(), 4u);
  ASSERT_GE(CommonPalette.items.size(), 4u);
  EXPECT_EQ(CommonPalette.characters[1].operatedBy, 0);
  for (size_t i = 2; i < CommonPalette.characters.size(); ++i) {
    const CharacterDefinition& c = CommonPalette.characters[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.operatedBy, 1);
    ASSERT_EQ(c.flows.size(), 1u);
    ASSERT_FALSE(c.flows[0].commands.empty());
    for (const CommandRecord& cmd : c.flows[0].commands) EXPECT_TRUE(cmd.move != nullptr) << int(cmd.kind);
  }
  const ItemDefinition& goal = CommonPalette.items[3];
  EXPECT_EQ(goal.name, "ゴールの旗");
  ASSERT_EQ(goal.commands.size(), 1u);
  EXPECT_EQ(goal.commands[0].itemFlag, 1);
  EXPECT_EQ(goal.commands[0].kind, 2);
  EXPECT_EQ(goal.commands[0].params.size(), 9u);
  EXPECT_TRUE(log_.Lines().empty()) << log_.Text();
}

// The System.ini beside the program reads to its "Exit" and starts in a window without the
// start dialog.
TEST_F(SampleStages, SystemIniStartsWindowedWithoutAsking) {
  std::string path = (fs::path(VELMAROTH_GAME_DIR) / "System.ini").string();
  ASSERT_TRUE(fs::exists(path));
  SystemIniSettings s;
  SystemIniDefaults(s, SystemData.iniKeys);
  ASSERT_EQ(ReadSystemIni(path.c_str(), s, SystemData.iniKeys), 1);
  EXPECT_TRUE(s.Direct3D == 0 || s.Direct3D == 1);
  EXPECT_EQ(s.WindowMode, 1);
  EXPECT_STREQ(s.FreeStage, "");
}
