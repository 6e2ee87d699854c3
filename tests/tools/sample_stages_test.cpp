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
    if (y >= 0 && y < stage.height && x >= 0 && x < stage.width)
      rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
  };
  for (const BlockDefinition& b : stage.placedBlocks) {
    char c = '?';
    if (b.name == "草地" || b.name == "土") c = '#';
    if (b.name == "岩") c = 'R';
    if (b.name == "石垣") c = 'C';
    if (b.name == "レンガ") c = 'B';
    if (b.name == "足場") c = '=';
    if (b.name == "トゲ") c = '^';
    put(b.tileX, b.tileY, c);
  }
  for (const CharacterDefinition& ch : stage.placedCharacters)
    put(ch.tileX, ch.tileY, ch.operatedBy == 0 ? 'H' : ch.blockCharacter ? 'M' : ch.flying ? 'V' : 'S');
  for (const ItemDefinition& i : stage.placedItems) {
    char c = '?';
    if (i.name == "コイン") c = 'o';
    if (i.name == "ハート") c = '+';
    if (i.name == "ゴールの旗") c = 'G';
    if (i.name == "命の実") c = 'U';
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

// The stages keep to what a simple player can do (hold right, jump, shoot): the hero starts at
// the left, the goal stands at the right end, the ground never has a hole wider than three
// tiles and every hole has spikes at its bottom, a step is one tile high, and nothing hangs
// over the path low enough to cut a jump short.
TEST_F(SampleStages, EveryRouteKeepsToTheSimplePlayersRules) {
  std::vector<std::string> names = {"data\\stg4\\Stage01.stg4", "data\\stg4\\Stage02.stg4", "data\\stg4\\Stage03.stg4"};
  for (int part = 1; part <= 3; ++part) names.push_back("data\\stg4\\c01-" + std::to_string(part) + ".stg4");
  names.push_back("data\\stg4\\c02-1.stg4");
  names.push_back("data\\stg4\\c03-1.stg4");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    StageData stage;
    std::string found;
    ASSERT_TRUE(LoadStage(name, stage, found));
    const std::vector<std::string> rows = DrawStage(stage);
    ASSERT_EQ(rows.size(), 15u);
    const int hero = stage.FindHeroPlacement();
    ASSERT_GE(hero, 0);
    EXPECT_LE(stage.placedCharacters[static_cast<size_t>(hero)].tileX, 4);
    EXPECT_EQ(stage.placedCharacters[static_cast<size_t>(hero)].tileY, 11);
    int goals = 0;
    for (const ItemDefinition& i : stage.placedItems)
      if (i.name == "ゴールの旗") {
        ++goals;
        EXPECT_GE(i.tileX, stage.width - 5) << "the goal stands at the right end";
        EXPECT_EQ(i.tileY, 11);
      }
    EXPECT_EQ(goals, 1);
    auto solid = [](char c) { return c == '#' || c == 'B' || c == 'R' || c == 'C'; };
    int hole = 0, top = 12;
    for (int x = 1; x + 1 < stage.width; ++x) {
      const size_t cx = static_cast<size_t>(x);
      if (!solid(rows[12][cx])) {
        EXPECT_EQ(rows[13][cx], '^') << "column " << x << ": a hole shows its danger";
        EXPECT_LE(++hole, 3) << "column " << x;
        continue;
      }
      hole = 0;
      const int t = solid(rows[11][cx]) ? 11 : 12;
      EXPECT_FALSE(solid(rows[10][cx])) << "column " << x << ": a step two tiles high";
      EXPECT_LE(std::abs(t - top), 1) << "column " << x;
      top = t;
      // The path stays open three tiles above the ground (a full jump) but for enemies.
      for (int y = t - 3; y < t; ++y)
        EXPECT_TRUE(rows[static_cast<size_t>(y)][cx] != '=' && !solid(rows[static_cast<size_t>(y)][cx]))
            << "column " << x << " row " << y;
    }
  }
  EXPECT_TRUE(log_.Lines().empty()) << log_.Text();
}

// Each character, item and block of a stage takes its picture and hit from the common palette
// entry it links to.
TEST_F(SampleStages, PlacedObjectsFollowTheirPaletteEntries) {
  StageData stage;
  std::string found;
  ASSERT_TRUE(LoadStage("data\\stg4\\Stage01.stg4", stage, found));
  for (const BlockDefinition& b : stage.placedBlocks) {
    SCOPED_TRACE(b.name);
    ASSERT_EQ(b.paletteKind, 1);
    const BlockDefinition& entry = CommonPalette.blocks.at(static_cast<size_t>(b.paletteIndex));
    EXPECT_EQ(b.graphicNumber, entry.graphicNumber);
    EXPECT_NE(b.graphicNumber, 0);
    EXPECT_EQ(b.hitKind, b.name == "トゲ" ? 2 : 1);
  }
  for (const CharacterDefinition& c : stage.placedCharacters) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.paletteKind, 1);
    const CharacterDefinition& entry = CommonPalette.characters.at(static_cast<size_t>(c.paletteIndex));
    EXPECT_EQ(c.graphicNumber, entry.graphicNumber);
    // The placed hero adds the stage's start to the palette hero's flows.
    EXPECT_EQ(c.flows.size(), entry.flows.size() + (c.operatedBy == 0 ? 1 : 0));
  }
  EXPECT_TRUE(log_.Lines().empty()) << log_.Text();
}

// Enemies move and fire by their flows, the moving platform is a block character that shots
// pass, and items do what their names say.
TEST_F(SampleStages, CommonPaletteCarriesFlowsAndCommands) {
  ASSERT_GE(CommonPalette.characters.size(), 7u);
  ASSERT_GE(CommonPalette.items.size(), 5u);
  EXPECT_EQ(CommonPalette.characters[1].operatedBy, 0);
  int shooters = 0, flyers = 0, walkers = 0, blockCharacters = 0;
  for (size_t i = 2; i < CommonPalette.characters.size(); ++i) {
    const CharacterDefinition& c = CommonPalette.characters[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.operatedBy, 1);
    ASSERT_FALSE(c.flows.empty());
    bool shoots = false, moves = false;
    for (const FlowRecord& flow : c.flows) {
      ASSERT_FALSE(flow.commands.empty());
      for (const CommandRecord& cmd : flow.commands) {
        if (cmd.kind == 11) {
          ASSERT_TRUE(cmd.shot != nullptr);
          EXPECT_GE(cmd.shot->count, 1);
          EXPECT_NE(cmd.shot->power, 0);
          shoots = true;
        } else if (cmd.kind == 2 || cmd.kind == 3) {
          ASSERT_TRUE(cmd.move != nullptr);
          EXPECT_GT(cmd.move->speed, 0);
          moves = true;
        } else {
          EXPECT_EQ(cmd.kind, 1) << "a wait";
        }
      }
    }
    shooters += shoots;
    if (c.blockCharacter) {
      ++blockCharacters;
      EXPECT_EQ(c.invincible, 2) << "shots fly through a platform";
    } else if (moves) {
      (c.flying ? flyers : walkers) += 1;
      EXPECT_EQ(c.collisionGroup, 1);
      EXPECT_GT(c.power, 0);
    }
  }
  EXPECT_GE(shooters, 2);
  EXPECT_GE(flyers, 1);
  EXPECT_GE(walkers, 2);
  EXPECT_EQ(blockCharacters, 1);
  // Items: 1 coin (score), 2 heart (hp), 3 goal (stage clear), 4 life-up (maximum hp).
  struct ItemCase {
    size_t entry;
    const char* name;
    int kind;     // first command
    int subject;  // of a status operation
    int status;
  } cases[] = {{1, "コイン", 7, 2, 3}, {2, "ハート", 7, 0, 1}, {3, "ゴールの旗", 2, -1, -1}, {4, "命の実", 7, 0, 3}};
  for (const ItemCase& k : cases) {
    const ItemDefinition& item = CommonPalette.items.at(k.entry);
    SCOPED_TRACE(item.name);
    EXPECT_EQ(item.name, k.name);
    ASSERT_FALSE(item.commands.empty());
    const CommandRecord& cmd = item.commands[0];
    EXPECT_EQ(cmd.itemFlag, 1);
    EXPECT_EQ(cmd.kind, k.kind);
    if (k.kind == 7) {
      ASSERT_EQ(cmd.params.size(), 18u);
      EXPECT_EQ(cmd.params[3], k.subject);
      EXPECT_EQ(cmd.params[4], k.status);
      EXPECT_EQ(cmd.params[5], 1) << "adds";
      EXPECT_GT(cmd.params[7], 0);
    } else {
      EXPECT_EQ(cmd.params.size(), 9u);
    }
  }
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
