// The common palette and the stage files of the sample game: three story stages named by the
// world map, the challenge series of three stages ("c01-1" .. "c01-3") and two single-stage
// challenges ("c02-1", "c03-1").
//
// Routes, left to right (columns are stage tiles; the hero starts at column 3 on the ground,
// the ground's top is row 12 and the hero stands on row 11; the goal flag stands three tiles
// before the right wall). A simple player clears every stage: hold right (a walk becomes a run
// after a third of a second), keep button 2 held (a shot every 0.2 s), and press button 1 for
// about 16 frames when a gap, a wall, spikes or an enemy is within 40 pixels ahead and the hero
// stands on something. Gaps are at most three tiles, steps one tile, and obstacles ten tiles
// apart, so a running jump (six tiles long, two high) lands on open ground. Bats fly at row 7,
// above a jump. Enemies hurt by touch (1 HP of the hero's 3, then a second of blinking); all
// but the golem fall to one shot or one stomp.
//
// Stage01 "はじまりの草原" (100 tiles; a welcome message for four seconds at the start):
//   coins (6-12), a slime (17, patrols), a 2-tile spike pit (26-27), coins (30-34), a one-tile
//   step (40-49) with a slime on it (45), a 3-tile spike pit (60-62) in which a 2-tile moving
//   platform shuttles (riding it is optional), a bat (68), a heart (70), one spike on the
//   ground (80), a slime (88), coins (90-94), the goal (96).
// Stage02 "うすぐらい洞窟" (110 tiles, a rock roof; a screen shake, a notice board and a message
//   at the start): coins (6-12), a slime (15), a 3-tile spike pit (26-28), coins (32-36), a bat
//   (36), a cannon (44; fires left when the hero is within seven tiles), a one-tile step (54-65)
//   with coins and a bat over it, a life-up fruit on the path (72, max HP + 1), a 3-tile spike
//   pit (80-82), coins (86-88), a cannon (92), a spike (100), the goal (106).
// Stage03 "さいごの城" (120 tiles, a stone roof): coins (6-10), a cannon (14), a 3-tile spike
//   pit (24-26), bats (30, 36), coins (31-35), a slime (44), a brick step (54-61) with a cannon
//   on it (58), a 3-tile spike pit (70-72), a heart (78), a bat (84), coins (92-96), the golem
//   (106; 64x64, 8 hits, walks the arena and fires a three-way spread when the hero is within
//   nine tiles; touching it costs 1 HP and the hero runs through while blinking), the goal (116).
// c01-1 "チャレンジ１－１　はしれ！" (62 tiles): coins, slimes (21, 44), the goal (58); the series
//   goes on with c01-2 and c01-3.
// c01-2 "チャレンジ１－２　とべ！": 2-tile spike pits (14-15, 30-31, 46-47), bats, coins, the goal.
// c01-3 "チャレンジ１－３　うて！": a cannon (16), coins, a spike (30), a cannon (44), a slime
//   (52), the goal.
// c02-1 "チャレンジ２　コインラッシュ" (80 tiles, 60 seconds): rows of coins, a 2-tile pit
//   (24-25), a slime (48), the goal (76).
// c03-1 "チャレンジ３　ゴーレムたいじ" (50 tiles): a bat, the golem (36), the goal (46).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/stage_data.h"
#include "sample/sample_parts.h"
#include "sample/sample_records.h"

namespace {

using namespace sample;

// Common palette entries (entry 0 is reserved).
enum BlockEntry { kGrass = 1, kDirt = 2, kBrick = 3, kPlatform = 4, kSpikes = 5, kRock = 6, kStone = 7 };
enum ItemEntry { kCoin = 1, kHeart = 2, kGoal = 3, kLifeUp = 4 };

BlockDefinition Block(const char* name, int chip, int hitKind) {
  BlockDefinition b;
  b.SetDefaults();
  b.name = name;
  b.graphicKind = 0;
  b.graphicNumber = static_cast<int16_t>(chip);
  b.hitKind = static_cast<uint8_t>(hitKind);
  return b;
}

CharacterDefinition Character(const char* name, int row, int operatedBy) {
  CharacterDefinition c;
  c.SetDefaults();
  c.name = name;
  c.graphicKind = 1;
  c.graphicNumber = static_cast<int16_t>(row);
  c.baseAnimeSet = static_cast<int16_t>(kSampleAnimeWalker);
  c.operatedBy = static_cast<int8_t>(operatedBy);
  c.carriedItemIndex = -1;
  c.fixedFacing = 0;
  c.flashNumber = 1;
  return c;
}

// Enemies: group 1, 1 HP, hurt the hero by touch, give score when defeated.
CharacterDefinition Enemy(const char* name, int row, int hp, int score) {
  CharacterDefinition c = Character(name, row, 1);
  c.collisionGroup = 1;
  c.mhp = hp;
  c.power = 1;
  c.getsc = score;
  return c;
}

// Walks ahead and turns back at walls and at edges, as long as it lives.
FlowRecord PatrolFlow(int speed) {
  CommandRecord move = Command(3);
  move.move->speed = static_cast<int16_t>(speed);
  FlowRecord flow = Flow("うろうろ", 0, {move});
  flow.flowId = 1;
  return flow;
}

// Straight flight to one side and back, for a flying character.
FlowRecord FlightFlow(int speed, int tenths) {
  FlowRecord flow = Flow("はばたき", 0, {Move(kLeft, speed, tenths), Move(kRight, speed, tenths)});
  flow.flowId = 1;
  return flow;
}

// An enemy shot: flies straight ahead, a shot of the hero shoots it down.
CommandRecord EnemyShot(int direction) {
  CommandRecord c = Shot(kSampleShotEnemy, 35, 1);
  c.shot->direction = static_cast<int8_t>(direction);
  c.shot->hitsShots = 1;
  c.shot->shotStrength = 1;
  c.sound = kSampleSoundEnemyShot;
  return c;
}

// Fires left every two seconds while the hero is within 14 hbl on either side.
FlowRecord CannonFlow() {
  FlowRecord flow = Flow("砲撃", 0, {Wait(12), EnemyShot(kAhead), Wait(8)});
  flow.flowId = 1;
  flow.startConditions.list.push_back(NearHero(0, 14));
  return flow;
}

// The golem fires a three-way spread ahead every two and a half seconds while the hero is near.
FlowRecord GolemFireFlow() {
  CommandRecord spread = EnemyShot(kAhead);
  spread.shot->count = 3;
  spread.shot->pattern = 2;
  spread.shot->patternParams[0] = 20;  // degrees between the shots
  spread.shot->graphic = kSampleShotBoss;
  spread.shot->shotStrength = 3;  // the hero's shots do not shoot these down
  FlowRecord flow = Flow("ばらまき", 0, {Wait(15), spread, Wait(10)});
  flow.flowId = 2;
  flow.startConditions.list.push_back(NearHero(0, 18));
  return flow;
}

// The moving platform: two tiles of block character sliding right and back, shots fly through.
CharacterDefinition MovingPlatform() {
  CharacterDefinition c = Character("動く床", kSampleRowPlatform, 1);
  c.baseAnimeSet = 0;
  c.collisionGroup = 2;
  c.blockCharacter = 1;
  c.flying = 1;
  c.invincible = 2;
  c.fixedFacing = 1;
  c.flashNumber = 0;
  c.mhp = 1;
  c.formationSize = 1;
  c.formationXStep = 32;
  c.activityRange = 3;  // moves even off screen, so it is where it should be when it comes into view
  CommandRecord right = Move(kRight, 10, 16), left = Move(kLeft, 10, 16);
  right.move->keepFacing = left.move->keepFacing = 1;
  FlowRecord flow = Flow("往復", 0, {right, left});
  flow.flowId = 1;
  c.flows.push_back(flow);
  return c;
}

ItemDefinition Item(const char* name, int picture, int takeSound) {
  ItemDefinition i;
  i.SetDefaults();
  i.name = name;
  i.graphicKind = 2;
  i.graphicNumber = static_cast<int16_t>(picture);
  i.takeSound = static_cast<int16_t>(takeSound);
  i.takeMode = 0;
  return i;
}

void FillCommonPalette(CommonPaletteRecord& palette) {
  palette.blocks.assign(1, BlockDefinition());
  palette.blocks.push_back(Block("草地", kSampleChipGrass, 1));
  palette.blocks.push_back(Block("土", kSampleChipDirt, 1));
  palette.blocks.push_back(Block("レンガ", kSampleChipBrick, 1));
  palette.blocks.push_back(Block("足場", kSampleChipPlatform, 1));
  palette.blocks.push_back(Block("トゲ", kSampleChipSpikes, 2));
  palette.blocks.push_back(Block("岩", kSampleChipRock, 1));
  palette.blocks.push_back(Block("石垣", kSampleChipStone, 1));

  palette.characters.assign(1, CharacterDefinition());
  CharacterDefinition hero = Character("主人公", kSampleRowHero, 0);
  hero.startFacing = 1;
  hero.collisionGroup = 0;
  hero.mhp = 3;
  palette.characters.push_back(hero);  // its flows come with the hero part

  CharacterDefinition slime = Enemy("スライム", kSampleRowSlime, 1, 100);
  slime.flows.push_back(PatrolFlow(10));
  palette.characters.push_back(slime);

  CharacterDefinition bat = Enemy("コウモリ", kSampleRowBat, 1, 200);
  bat.flying = 1;
  bat.flows.push_back(FlightFlow(15, 20));
  palette.characters.push_back(bat);

  CharacterDefinition cannon = Enemy("大砲", kSampleRowCannon, 1, 300);
  cannon.fixedFacing = 1;
  cannon.startFacing = 0;
  cannon.flows.push_back(CannonFlow());
  palette.characters.push_back(cannon);

  CharacterDefinition golem = Enemy("ゴーレム", kSampleRowGolem, 8, 3000);
  golem.giantScale = 2;
  golem.startFacing = 0;
  golem.flows.push_back(PatrolFlow(8));
  golem.flows.push_back(GolemFireFlow());
  palette.characters.push_back(golem);

  palette.characters.push_back(MovingPlatform());

  palette.items.assign(1, ItemDefinition());
  ItemDefinition coin = Item("コイン", kSampleItemCoin, kSampleSoundCoin);
  coin.commands.push_back(AddStatus(2, 3, 1, 100, true));  // score + 100
  palette.items.push_back(coin);
  ItemDefinition heart = Item("ハート", kSampleItemHeart, kSampleSoundHeal);
  heart.commands.push_back(AddStatus(0, 1, 1, 1, true));  // hp + 1 (up to the maximum)
  palette.items.push_back(heart);
  ItemDefinition goal = Item("ゴールの旗", kSampleItemGoal, 0);
  goal.popUpOnTake = 0;
  goal.commands.push_back(ItemCommand(2));  // stage clear, on to the next stage of a series
  palette.items.push_back(goal);
  ItemDefinition lifeUp = Item("命の実", kSampleItemLifeUp, kSampleSoundHeal);
  lifeUp.commands.push_back(AddStatus(0, 3, 1, 1, true));  // max hp + 1
  lifeUp.commands.push_back(AddStatus(0, 1, 1, 1, true));  // and the hp with it
  palette.items.push_back(lifeUp);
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

// Which common palette character a letter of a stage drawing places.
int CharacterOf(char c) {
  switch (c) {
    case 'H': return kSampleCharaHero;
    case 'S': return kSampleCharaSlime;
    case 'V': return kSampleCharaBat;
    case 'T': return kSampleCharaCannon;
    case 'K': return kSampleCharaGolem;
    case 'M': return kSampleCharaPlatform;
    default: return 0;
  }
}

StageData BuildStage(const SampleStageLayout& layout, const CommonPaletteRecord& palette) {
  StageData stage;
  stage.SetDefaults();
  stage.stageName = layout.name;
  stage.height = static_cast<int32_t>(layout.rows.size());
  stage.width = 0;
  for (const std::string& row : layout.rows) stage.width = std::max(stage.width, static_cast<int32_t>(row.size()));
  // The movement bounds are the stage's size in pixels (play adds 640): without them the map
  // ends 640 pixels from its top and a hero standing lower falls out at once.
  stage.outerBoundX = stage.width * 32;
  stage.outerBoundY = stage.height * 32;
  stage.music = layout.music;
  stage.musicLoops = 1;
  stage.timeLimitOn = 1;
  stage.timeLimit = layout.timeLimit;
  stage.showStageBanner = 1;
  // Two logic steps a frame are enough for these speeds and keep play cheap.
  stage.hitCheckLevel = 2;
  // A second of blinking after a hit, so a touch costs one heart and not all of them.
  stage.playerInvincibleFrames = 60;
  stage.computerInvincibleFrames = 8;
  auto at = [&](int x, int y) {
    if (y < 0 || y >= stage.height) return ' ';
    const std::string& row = layout.rows[static_cast<size_t>(y)];
    return x >= 0 && x < static_cast<int>(row.size()) ? row[static_cast<size_t>(x)] : ' ';
  };
  for (int y = 0; y < stage.height; ++y) {
    for (int x = 0; x < stage.width; ++x) {
      auto block = [&](int entry) { stage.placedBlocks.push_back(Placed(palette.blocks, entry, x, y)); };
      const char c = at(x, y);
      switch (c) {
        case '#': block(at(x, y - 1) == '#' ? kDirt : kGrass); break;  // grass only on top
        case 'B': block(kBrick); break;
        case '=': block(kPlatform); break;
        case '^': block(kSpikes); break;
        case 'R': block(kRock); break;
        case 'C': block(kStone); break;
        case 'o': stage.placedItems.push_back(Placed(palette.items, kCoin, x, y)); break;
        case '+': stage.placedItems.push_back(Placed(palette.items, kHeart, x, y)); break;
        case 'U': stage.placedItems.push_back(Placed(palette.items, kLifeUp, x, y)); break;
        case 'G': stage.placedItems.push_back(Placed(palette.items, kGoal, x, y)); break;
        default:
          if (int entry = CharacterOf(c)) stage.placedCharacters.push_back(Placed(palette.characters, entry, x, y));
          break;
      }
    }
  }
  BackgroundLayer sky;
  sky.colourFill = 0;
  sky.pictureFile = "bmp\\back\\Sky.bmp";
  stage.backgrounds.assign(1, sky);
  return stage;
}

// A stage drawn as rows of letters: '#' ground, 'B' brick, 'R' rock, 'C' castle stone,
// '=' platform, '^' spikes, 'H' hero, 'S' slime, 'V' bat, 'T' cannon, 'K' golem,
// 'M' moving platform, 'o' coin, '+' heart, 'U' life-up fruit, 'G' goal. 15 rows (the screen
// height): the ground is rows 12 and 13 over a bottom row, walls close both ends.
class Course {
 public:
  Course(int width, char ground, bool roof) : ground_(ground), rows_(15, std::string(static_cast<size_t>(width), ' ')) {
    for (int y = 12; y < 15; ++y) Fill(0, y, width, ground);
    for (std::string& row : rows_) row.front() = row.back() = ground == '#' ? 'B' : ground;
    if (roof) Fill(0, 0, width, ground);
    Put(3, 11, 'H');
  }
  // A gap in the ground with spikes at its bottom.
  Course& Pit(int x, int w) {
    Fill(x, 12, w, ' ');
    Fill(x, 13, w, '^');
    return *this;
  }
  // The ground raised by one tile.
  Course& Step(int x, int w, char c = 0) { return Fill(x, 11, w, c ? c : ground_); }
  Course& Coins(int x, int y, int n) {
    for (int i = 0; i < n; ++i) Put(x + 2 * i, y, 'o');
    return *this;
  }
  Course& Put(int x, int y, char c) {
    rows_[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
    return *this;
  }
  // The goal at the right end.
  std::vector<std::string> Finish() {
    Put(static_cast<int>(rows_[0].size()) - 4, 11, 'G');
    return rows_;
  }

 private:
  Course& Fill(int x, int y, int w, char c) {
    for (int i = x; i < x + w; ++i) rows_[static_cast<size_t>(y)][static_cast<size_t>(i)] = c;
    return *this;
  }
  char ground_;
  std::vector<std::string> rows_;
};

// Obstacles stand at least ten tiles apart: one running jump clears one of them and lands on
// open ground before the next.
std::vector<std::string> Meadow() {
  return Course(100, '#', false)
      .Coins(6, 11, 4)
      .Coins(7, 10, 3)
      .Put(17, 11, 'S')
      .Pit(26, 2)
      .Coins(30, 11, 3)
      .Coins(31, 10, 2)
      .Step(40, 10)
      .Put(45, 10, 'S')
      .Pit(60, 3)
      .Put(60, 12, 'M')
      .Put(68, 7, 'V')
      .Put(70, 11, '+')
      .Put(80, 11, '^')
      .Put(88, 11, 'S')
      .Coins(90, 11, 3)
      .Finish();
}

std::vector<std::string> Cave() {
  return Course(110, 'R', true)
      .Coins(6, 11, 4)
      .Put(15, 11, 'S')
      .Pit(26, 3)
      .Coins(32, 11, 3)
      .Put(36, 7, 'V')
      .Put(44, 11, 'T')
      .Step(54, 12)
      .Put(60, 7, 'V')
      .Coins(56, 10, 4)
      .Put(72, 11, 'U')
      .Pit(80, 3)
      .Put(92, 11, 'T')
      .Coins(86, 11, 2)
      .Put(100, 11, '^')
      .Finish();
}

std::vector<std::string> Castle() {
  return Course(120, 'C', true)
      .Coins(6, 11, 3)
      .Put(14, 11, 'T')
      .Pit(24, 3)
      .Put(30, 7, 'V')
      .Put(36, 7, 'V')
      .Coins(31, 11, 3)
      .Put(44, 11, 'S')
      .Step(54, 8, 'B')
      .Put(58, 10, 'T')
      .Pit(70, 3)
      .Put(78, 11, '+')
      .Put(84, 7, 'V')
      .Put(106, 10, 'K')
      .Coins(92, 11, 3)
      .Finish();
}

std::vector<std::string> ChallengeRun() {
  return Course(62, '#', false)
      .Coins(6, 11, 5)
      .Put(21, 11, 'S')
      .Coins(26, 11, 5)
      .Coins(27, 10, 4)
      .Put(44, 11, 'S')
      .Coins(48, 11, 4)
      .Finish();
}

std::vector<std::string> ChallengeJump() {
  return Course(62, '#', false)
      .Coins(6, 11, 3)
      .Pit(14, 2)
      .Put(20, 7, 'V')
      .Coins(21, 11, 3)
      .Pit(30, 2)
      .Put(38, 7, 'V')
      .Coins(37, 11, 3)
      .Pit(46, 2)
      .Coins(51, 11, 3)
      .Finish();
}

std::vector<std::string> ChallengeShoot() {
  return Course(62, '#', false)
      .Coins(6, 11, 3)
      .Put(16, 11, 'T')
      .Coins(20, 11, 2)
      .Put(30, 11, '^')
      .Coins(34, 11, 2)
      .Put(44, 11, 'T')
      .Put(52, 11, 'S')
      .Finish();
}

std::vector<std::string> CoinRush() {
  return Course(80, '#', false)
      .Coins(6, 11, 8)
      .Coins(7, 10, 7)
      .Pit(24, 2)
      .Coins(30, 11, 8)
      .Coins(31, 10, 7)
      .Put(48, 11, 'S')
      .Coins(52, 11, 10)
      .Coins(53, 10, 9)
      .Finish();
}

std::vector<std::string> GolemArena() {
  return Course(50, 'C', true).Coins(6, 11, 3).Put(14, 7, 'V').Put(36, 10, 'K').Finish();
}

const std::vector<SampleStageLayout> kStoryLayouts = {
    {"default\\stg4\\Stage01.stg4_000", "はじまりの草原", kSampleBgmMeadow, 300, Meadow()},
    {"default\\stg4\\Stage02.stg4_000", "うすぐらい洞窟", kSampleBgmCave, 300, Cave()},
    {"default\\stg4\\Stage03.stg4_000", "さいごの城", kSampleBgmCastle, 300, Castle()},
};

const std::vector<SampleStageLayout> kChallengeLayouts = {
    {"", "チャレンジ１－１　はしれ！", kSampleBgmChallenge, 120, ChallengeRun()},
    {"", "チャレンジ１－２　とべ！", kSampleBgmChallenge, 120, ChallengeJump()},
    {"", "チャレンジ１－３　うて！", kSampleBgmChallenge, 120, ChallengeShoot()},
    {"", "チャレンジ２　コインラッシュ", kSampleBgmChallenge, 60, CoinRush()},
    {"", "チャレンジ３　ゴーレムたいじ", kSampleBgmCastle, 120, GolemArena()},
};

bool WriteCommonPalette() {
  // Commands keep sound and animation numbers only when the live tables hold them.
  if (!LoadSampleDatabase()) return false;
  // The global instance is what placed definitions link to while the stages are written.
  FillCommonPalette(CommonPalette);
  if (!CommonPalette.SaveFile(PathTable[kPathCommonPalette + 1])) {
    std::fprintf(stderr, "cannot write %s\n", PathTable[kPathCommonPalette + 1].c_str());
    return false;
  }
  return true;
}

bool SaveStage(const SampleStageLayout& layout) {
  StageData stage = BuildStage(layout, CommonPalette);
  if (!stage.SaveFile(layout.file)) {
    std::fprintf(stderr, "cannot write %s\n", layout.file.c_str());
    return false;
  }
  return true;
}

bool WriteStages() {
  // Saving checks a stage's music against the Bgm table, so the written one must be live.
  if (!LoadSampleDatabase()) return false;
  MakeSampleFolder("default\\stg4");
  for (const SampleStageLayout& layout : SampleStoryLayouts())
    if (!SaveStage(layout)) return false;
  for (const SampleStageLayout& layout : SampleChallengeLayouts())
    if (!SaveStage(layout)) return false;
  return true;
}

const SamplePart commonPalettePart(40, "common palette", &WriteCommonPalette);
const SamplePart stagesPart(50, "stages", &WriteStages);

}  // namespace

const std::vector<SampleStageLayout>& SampleStoryLayouts() { return kStoryLayouts; }

const std::vector<SampleStageLayout>& SampleChallengeLayouts() {
  static const std::vector<SampleStageLayout> layouts = [] {
    std::vector<SampleStageLayout> v = kChallengeLayouts;
    for (size_t i = 0; i < v.size(); ++i) {
      // "data\stg4\c01-1.stg4" becomes "default\stg4\c01-1.stg4_000"; the series goes on
      // with -2 and -3, then come challenges 2 and 3.
      const int challenge = i < 3 ? 1 : static_cast<int>(i) - 1, part = i < 3 ? static_cast<int>(i) + 1 : 1;
      std::string file = ChallengeStageFileName(challenge);
      file.replace(0, 4, "default");
      const size_t dash = file.rfind("-1.");
      file.replace(dash + 1, 1, std::to_string(part));
      v[i].file = file + "_000";
    }
    return v;
  }();
  return layouts;
}
