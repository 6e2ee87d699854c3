// The common palette and the stage files of the sample project: three story stages named by
// the world map and the challenge series that the system data counts.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/stage_data.h"
#include "sample/sample_parts.h"

namespace {

// Common palette entries (entry 0 is reserved).
enum BlockEntry { kGround = 1, kBrick = 2, kPlatform = 3, kSpikes = 4 };
enum CharacterEntry { kHero = 1, kSlime = 2, kBat = 3 };
enum ItemEntry { kCoin = 1, kHeart = 2, kGoal = 3 };

// Chips of the block sheet the sample pictures draw: 1.. bricks, 8.. grass ground,
// 16.. bevelled blocks.
constexpr int kChipBrick = 1;
constexpr int kChipGround = 8;
constexpr int kChipPlatform = 20;
constexpr int kChipSpikes = 27;

BlockDefinition Block(const char* name, int chip, int hitKind) {
  BlockDefinition b;
  b.SetDefaults();
  b.name = name;
  b.graphicKind = 0;
  b.graphicNumber = static_cast<int16_t>(chip);
  b.hitKind = static_cast<uint8_t>(hitKind);
  return b;
}

// A ground move that turns back at walls and edges, started as soon as the character appears.
FlowRecord PatrolFlow(int speed) {
  FlowRecord flow;
  flow.name = "うろうろ";
  flow.flowId = 1;
  flow.trigger = 0;
  CommandRecord move;
  move.kind = 3;
  move.Normalize();  // gives the move its settings
  if (move.move) move.move->speed = static_cast<int16_t>(speed);
  flow.commands.push_back(move);
  return flow;
}

// Straight flight to one side and back, for a flying character.
FlowRecord FlightFlow() {
  FlowRecord flow;
  flow.name = "はばたき";
  flow.flowId = 1;
  flow.trigger = 0;
  for (int direction : {2, 3}) {
    CommandRecord move;
    move.kind = 2;
    move.useTime = 20;
    move.Normalize();
    if (move.move) {
      move.move->direction = static_cast<int8_t>(direction);
      move.move->speed = 15;
    }
    flow.commands.push_back(move);
  }
  return flow;
}

CharacterDefinition Character(const char* name, int sheet, int operatedBy) {
  CharacterDefinition c;
  c.SetDefaults();
  c.name = name;
  c.graphicKind = 1;
  c.graphicNumber = static_cast<int16_t>(sheet);
  c.operatedBy = static_cast<int8_t>(operatedBy);
  c.carriedItemIndex = -1;
  return c;
}

ItemDefinition Item(const char* name, int picture, int takeSound) {
  ItemDefinition i;
  i.SetDefaults();
  i.name = name;
  i.graphicKind = 2;
  i.graphicNumber = static_cast<int16_t>(picture);
  i.takeSound = static_cast<int16_t>(takeSound);
  return i;
}

CommandRecord ItemCommand(int kind, std::vector<int32_t> params) {
  CommandRecord c;
  c.itemFlag = 1;
  c.kind = static_cast<int8_t>(kind);
  c.params = std::move(params);
  c.Normalize();
  return c;
}

void FillCommonPalette(CommonPaletteRecord& palette) {
  palette.blocks.assign(1, BlockDefinition());
  palette.blocks.push_back(Block("地面", kChipGround, 1));
  palette.blocks.push_back(Block("レンガ", kChipBrick, 1));
  palette.blocks.push_back(Block("足場", kChipPlatform, 1));
  palette.blocks.push_back(Block("トゲ", kChipSpikes, 2));

  palette.characters.assign(1, CharacterDefinition());
  CharacterDefinition hero = Character("主人公", 1, 0);
  hero.startFacing = 1;
  hero.fixedFacing = 0;
  hero.collisionGroup = 0;
  hero.mhp = 3;
  palette.characters.push_back(hero);
  CharacterDefinition slime = Character("スライム", 2, 1);
  slime.fixedFacing = 0;
  slime.mhp = 1;
  slime.power = 1;
  slime.getsc = 100;
  slime.flows.push_back(PatrolFlow(10));
  palette.characters.push_back(slime);
  CharacterDefinition bat = Character("コウモリ", 3, 1);
  bat.flying = 1;
  bat.fixedFacing = 0;
  bat.mhp = 1;
  bat.power = 1;
  bat.getsc = 200;
  bat.flows.push_back(FlightFlow());
  palette.characters.push_back(bat);

  palette.items.assign(1, ItemDefinition());
  ItemDefinition coin = Item("コイン", 1, 2);
  coin.takeMode = 0;
  palette.items.push_back(coin);
  ItemDefinition heart = Item("ハート", 2, 2);
  palette.items.push_back(heart);
  ItemDefinition goal = Item("ゴールの旗", 3, 0);
  goal.takeMode = 0;
  // Item command 2: stage clear.
  goal.commands.push_back(ItemCommand(2, {}));
  palette.items.push_back(goal);
}

// A placed object is a copy of its common entry that links back to it and inherits every group.
template <class T>
T Placed(const std::vector<T>& palette, int entry, int x, int y) {
  T placed = palette[static_cast<size_t>(entry)];
  placed.paletteKind = 1;
  placed.paletteIndex = static_cast<int16_t>(entry);
  for (uint8_t& flag : placed.inheritFlags) flag = 1;
  placed.tileX = static_cast<int16_t>(x);
  placed.tileY = static_cast<int16_t>(y);
  return placed;
}

// A stage drawn as text, one line per row: '#' ground, 'B' brick, '=' platform, '^' spikes,
// 'H' hero, 'S' slime, 'V' bat, 'o' coin, '+' heart, 'G' goal.
struct StageLayout {
  std::string file;
  const char* name;
  int music;
  std::vector<std::string> rows;
};

StageData BuildStage(const StageLayout& layout, const CommonPaletteRecord& palette) {
  StageData stage;
  stage.SetDefaults();
  stage.stageName = layout.name;
  stage.height = static_cast<int32_t>(layout.rows.size());
  stage.width = 0;
  for (const std::string& row : layout.rows) stage.width = std::max(stage.width, static_cast<int32_t>(row.size()));
  // Objects may use the whole map: the stage and both 10-tile margins.
  stage.outerBoundX = stage.width * 32;
  stage.outerBoundY = stage.height * 32;
  stage.music = layout.music;
  stage.musicLoops = 1;
  stage.timeLimitOn = 1;
  stage.timeLimit = 300;
  stage.showStageBanner = 1;
  // The movement bounds are the stage's size in pixels (play adds 640): without them the map
  // ends 640 pixels from its top and a hero standing lower falls out at once.
  stage.outerBoundX = stage.width * 32;
  stage.outerBoundY = stage.height * 32;
  for (int y = 0; y < stage.height; ++y) {
    const std::string& row = layout.rows[static_cast<size_t>(y)];
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      auto block = [&](int entry) { stage.placedBlocks.push_back(Placed(palette.blocks, entry, x, y)); };
      auto chara = [&](int entry) { stage.placedCharacters.push_back(Placed(palette.characters, entry, x, y)); };
      auto item = [&](int entry) { stage.placedItems.push_back(Placed(palette.items, entry, x, y)); };
      switch (row[static_cast<size_t>(x)]) {
        case '#': block(kGround); break;
        case 'B': block(kBrick); break;
        case '=': block(kPlatform); break;
        case '^': block(kSpikes); break;
        case 'H': chara(kHero); break;
        case 'S': chara(kSlime); break;
        case 'V': chara(kBat); break;
        case 'o': item(kCoin); break;
        case '+': item(kHeart); break;
        case 'G': item(kGoal); break;
        default: break;
      }
    }
  }
  BackgroundLayer sky;
  sky.colourFill = 0;
  sky.pictureFile = "bmp\\back\\Sky.bmp";
  stage.backgrounds.assign(1, sky);
  return stage;
}

// 15 rows: the screen height.
const std::vector<StageLayout>& StoryLayouts() {
  static const std::vector<StageLayout> layouts = {
      {"default\\stg4\\Stage01.stg4_000", "はじまりの草原", 3,
       {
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
       }},
      {"default\\stg4\\Stage02.stg4_000", "うすぐらい洞窟", 3,
       {
           "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
           "B                                                          B",
           "B            V                   V                 V       B",
           "B                                                          B",
           "B                 o o o                  +                 B",
           "B                BBBBBBB               =====               B",
           "B                                                          B",
           "B       ====                 ====               ====       B",
           "B                                                          B",
           "B   o                 o                  o                GB",
           "B  ===               ===                ===             ===B",
           "B H        S                 S                  S          B",
           "B#######   ######  ######   ######  #######   #############B",
           "B#######^^^######^^######^^^######^^#######^^^#############B",
           "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
       }},
      {"default\\stg4\\Stage03.stg4_000", "さいごの城", 3,
       {
           "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
           "B                                                          B",
           "B                                                          B",
           "B         V              V              V                  B",
           "B                                                          B",
           "B                    BBBB      o o o     BBBB              B",
           "B                    B         =====        B              B",
           "B          ooo       B                      B       +      B",
           "B         =====      B    S          S      B     =====    B",
           "B                    BBBBBBBBBBBBBBBBBBBBBBBB              B",
           "B                                                         GB",
           "B  H          S                               S         ===B",
           "B#################   ########################   ###########B",
           "B#################^^^########################^^^###########B",
           "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
       }},
  };
  return layouts;
}

StageLayout ChallengeLayout(int number) {
  StageLayout layout;
  // "data\stg4\c01-1.stg4" becomes "default\stg4\c01-1.stg4_000".
  layout.file = ChallengeStageFileName(number);
  layout.file.replace(0, 4, "default");
  layout.file += "_000";
  static const char* const names[] = {"チャレンジ１　はしれ！", "チャレンジ２　とべ！", "チャレンジ３　あつめろ！"};
  layout.name = names[(number - 1) % 3];
  layout.music = 3;
  std::string floor = "B";
  for (int x = 1; x < 39; ++x) floor += (number > 1 && x % (12 - number) == 0) ? ' ' : '#';
  floor += "B";
  layout.rows.assign(15, "B                                      B");
  layout.rows[0] = layout.rows[14] = std::string(40, 'B');
  for (int x = 6; x < 34; x += 4) layout.rows[static_cast<size_t>(10 - (x / 4) % number)][static_cast<size_t>(x)] = 'o';
  layout.rows[11][2] = 'H';
  layout.rows[11][20] = 'S';
  layout.rows[11][37] = 'G';
  layout.rows[12] = floor;
  layout.rows[13] = floor;
  return layout;
}

bool WriteCommonPalette() {
  // The global instance is what placed definitions link to while the stages are written.
  FillCommonPalette(CommonPalette);
  if (!CommonPalette.SaveFile(PathTable[kPathCommonPalette + 1])) {
    std::fprintf(stderr, "cannot write %s\n", PathTable[kPathCommonPalette + 1].c_str());
    return false;
  }
  return true;
}

bool SaveStage(const StageLayout& layout) {
  StageData stage = BuildStage(layout, CommonPalette);
  if (!stage.SaveFile(layout.file)) {
    std::fprintf(stderr, "cannot write %s\n", layout.file.c_str());
    return false;
  }
  return true;
}

bool WriteStages() {
  // Saving checks a stage's music against the Bgm table, so the written one must be live.
  if (!LoadDatabaseTable(ProjectDatabase, kTableBgm, "default\\database\\Bgm.dat")) {
    std::fprintf(stderr, "cannot read back default/database/Bgm.dat\n");
    return false;
  }
  MakeSampleFolder("default\\stg4");
  for (const StageLayout& layout : StoryLayouts())
    if (!SaveStage(layout)) return false;
  for (int n = 1; n <= kSampleChallengeStages; ++n)
    if (!SaveStage(ChallengeLayout(n))) return false;
  return true;
}

const SamplePart commonPalettePart(40, "common palette", &WriteCommonPalette);
const SamplePart stagesPart(50, "stages", &WriteStages);

}  // namespace
