// Summons on a played stage: blocks in each change mode, characters by group mode and facing,
// items, from either palette, and the places and entries a summon refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "support/flow_test_records.h"
#include "flows/flow_commands.h"
#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/stage_data.h"

namespace {

using namespace flowtest;

// The hero stands at stage tile (5, 11) facing right; map tiles count ten more.
constexpr int kHeroColumn = 15, kHeroRow = 21;

// Shared ground for the summon tests. SetUp fills the common palette, Start builds and runs the
// stage, Use prepares a command and Summon executes it; between Use and Summon a test adjusts the
// record through Settings. Use replaces the whole record, so settings made before it are lost.
class Summons : public ::testing::Test {
 protected:
  void SetUp() override {
    // CommonPalette is a global, so it is handed to globals_ before the lines below change it.
    globals_.Keep(CommonPalette);
    BlockDefinition block;
    block.graphicNumber = 7;
    block.hitKind = 1;
    // Shrinking to one entry and then appending puts the definition at index 1, the summonNumber
    // that Use sets. Index 2 is then the first one past the end, which the refused cases rely on.
    // Characters and items follow the same pattern.
    CommonPalette.blocks.resize(1);
    CommonPalette.blocks.push_back(block);
    CharacterDefinition chara;
    chara.graphicNumber = 3;
    chara.collisionGroup = 4;
    chara.operatedBy = 1;
    chara.carriedItemIndex = -1;
    CommonPalette.characters.resize(1);
    CommonPalette.characters.push_back(chara);
    ItemDefinition item;
    item.graphicNumber = 2;
    CommonPalette.items.resize(1);
    CommonPalette.items.push_back(item);
  }
  void Start(int heroTileX = 5) {
    play_.Stage(30, 15);
    // The floor fills row 12, directly under the hero's row 11.
    play_.Block(0, 12, 30, 1);
    play_.Block(8, 11);  // a solid tile three to the right of the hero
    BlockDefinition stageBlock;
    stageBlock.graphicNumber = 9;
    // Two entries with graphic 9, unlike the common palette's 7, so a cell's Chip tells which
    // palette a block came from.
    CurrentStage.paletteBlocks.assign(2, stageBlock);
    play_.Hero(heroTileX, 11);
    play_.Start();
    play_.Frames(5);
  }
  // A summon of one object to the right of the firer, palette entry 1 of the common palette.
  void Use(int kind) {
    command_ = Command(kind);
    cEdShot& s = *command_.shot;
    s.count = 1;
    s.direction = 3;
    s.summonNumber = 1;
    state_ = CommandRunState();
    // Points at the member and not at a copy, so later edits through Settings reach the next
    // Summon.
    state_.Command = &command_;
  }
  void Summon(CharaObject& firer) {
    // Tests run the same state several times; the counter goes back to 0 so that each call starts
    // the command from its first step.
    state_.StepCounter = 0;
    switch (command_.kind) {
      case kCommandSummonBlock: SummonBlockCommand(firer, state_); break;
      case kCommandSummonChara: SummonCharaCommand(firer, state_); break;
      default: SummonItemCommand(firer, state_); break;
    }
  }
  cEdShot& Settings() { return *command_.shot; }
  // Takes map tiles, which count ten more than the stage tiles given to Start.
  const MapBlock& Cell(int column, int row) { return play_.Scene().BlockAt(play_.Scene().CellOf(column, row)); }
  int MapRightOfHero() {
    const HeroChara& hero = play_.Hero();
    // The camera position turns screen pixels into map pixels; the + 1 gives the first column
    // beyond the hero's right edge.
    return static_cast<int>(play_.Scene().HorizontalCamera.Position) + hero.ScreenRight + 1;
  }
  int MapTopOfHero() {
    // The hero's vertical centre less 16 pixels, which is the top of a 32-pixel object centred on
    // the hero.
    const HeroChara& hero = play_.Hero();
    return static_cast<int>(play_.Scene().VerticalCamera.Position) + hero.ScreenTop + (hero.PictureHeight >> 1) -
           16;
  }

  SavedGlobals globals_;
  playtest::PlayHarness play_;
  CommandRecord command_;
  CommandRunState state_;
};

// The steps build on each other: each mode starts from the cells the one before left behind.
TEST_F(Summons, BlocksInEachChangeMode) {
  Start();
  Use(kCommandSummonBlock);
  HeroChara& hero = play_.Hero();
  const int column = kHeroColumn + 1;
  ASSERT_EQ(Cell(column, kHeroRow).Chip, 0);
  // The toggle step needs one empty and one filled cell, so both are confirmed before anything is
  // summoned.
  ASSERT_NE(Cell(column, kHeroRow + 1).Chip, 0) << "the floor";

  Settings().blockMode = 0;
  Summon(hero);
  EXPECT_EQ(Cell(column, kHeroRow).Chip, 7);
  EXPECT_EQ(Cell(column, kHeroRow).HitKind, 1);
  // With a count of 1, the next column must stay empty.
  EXPECT_EQ(Cell(column + 1, kHeroRow).Chip, 0);

  Settings().blockMode = 1;
  Summon(hero);
  EXPECT_EQ(Cell(column, kHeroRow).Chip, 0);

  // Toggle a column of two across the hero's centre line: its row is empty, the floor's is not.
  Settings().blockMode = 2;
  Settings().count = 2;
  Summon(hero);
  EXPECT_EQ(Cell(column, kHeroRow).Chip, 7);
  EXPECT_EQ(Cell(column, kHeroRow + 1).Chip, 0);
  Summon(hero);
  EXPECT_EQ(Cell(column, kHeroRow).Chip, 0);
  // Toggling back does not restore the old floor: the emptied cell is filled with the summoned
  // block, graphic 7.
  EXPECT_EQ(Cell(column, kHeroRow + 1).Chip, 7);

  Settings().blockMode = 0;
  Settings().count = 1;
  Settings().summonPalette = 1;  // the stage's palette
  Summon(hero);
  EXPECT_EQ(Cell(column, kHeroRow).Chip, 9);
}

// Group mode 0 keeps the definition's group 4, mode 1 gives 0 and mode 2 takes the command's group
// 6. The fourth row expects 4 again after rows that gave 0 and 6, so an override must not reach
// the palette entry. Facing is 1 like the hero's, or 0 when reversed.
TEST_F(Summons, CharactersByGroupModeAndFacing) {
  Start();
  Use(kCommandSummonChara);
  Settings().group = 6;
  struct Case {
    int groupMode;
    int reverse;
    int wantGroup;
    int wantFacing;
  } cases[] = {{0, 0, 4, 1}, {1, 0, 0, 1}, {2, 0, 6, 1}, {0, 1, 4, 0}, {2, 1, 6, 0}};
  PlayScene& scene = play_.Scene();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "group mode " << c.groupMode << ", reverse " << c.reverse);
    while (!scene.CharaList.empty()) scene.EraseLiveObject(scene.CharaList.begin());
    Settings().summonGroup = static_cast<std::int8_t>(c.groupMode);
    Settings().oppositeFacing = static_cast<std::int8_t>(c.reverse);
    // The new object takes the counter's current value, and the counter then moves on by one.
    const int serial = scene.CharaSerial;
    Summon(play_.Hero());
    ASSERT_EQ(scene.CharaList.size(), 1u);
    EnemyChara& summoned = scene.CharaList.front();
    EXPECT_EQ(summoned.Serial, serial);
    EXPECT_EQ(scene.CharaSerial, serial + 1);
    EXPECT_EQ(summoned.Def.collisionGroup, c.wantGroup);
    EXPECT_EQ(summoned.CollisionClass, c.wantGroup);
    EXPECT_EQ(summoned.Facing, c.wantFacing);
    // Where the pattern put it, in map pixels: just right of the hero, level with it.
    EXPECT_EQ(static_cast<int>(summoned.X), MapRightOfHero());
    EXPECT_EQ(static_cast<int>(summoned.Y), MapTopOfHero());
    const auto& group = scene.CharaGroups[static_cast<std::size_t>(c.wantGroup)];
    // The object has to be listed in its final group exactly once, not merely carry the group
    // number.
    EXPECT_EQ(std::count(group.begin(), group.end(), &summoned), 1);
  }
}

TEST_F(Summons, ItemsLandWhereThePatternPutsThem) {
  Start();
  Use(kCommandSummonItem);
  PlayScene& scene = play_.Scene();
  const std::size_t before = scene.ItemList.size();
  const int serial = scene.ItemSerial;
  Summon(play_.Hero());
  ASSERT_EQ(scene.ItemList.size(), before + 1);
  const ItemObject& item = scene.ItemList.back();
  EXPECT_EQ(item.Serial, serial);
  EXPECT_EQ(scene.ItemSerial, serial + 1);
  // An item's position includes its picture offset; taking that off gives the picture's corner,
  // which is what the pattern places.
  EXPECT_EQ(static_cast<int>(item.X) - item.PictureOffsetX, MapRightOfHero());
  EXPECT_EQ(static_cast<int>(item.Y) - item.PictureOffsetY, MapTopOfHero());
}

struct RefusedCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  int kind;
  int palette;
  int index;
  int appear;  // the character's appear switch
  int xOffset;
};

class SummonsRefused : public Summons, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SummonsRefused, ChangeNothing) {
  const RefusedCase& c = GetParam();
  // Entry 1 is the character added by SetUp. The switch is set before the stage starts, and 0
  // forbids the appearance.
  CommonPalette.characters[1].value49 = static_cast<std::uint8_t>(c.appear);
  // At stage tile 0 the hero still has ten map columns to the left, 320 pixels at 32 a tile. An
  // offset of -400 therefore passes the map's edge from here, but would not from tile 5.
  Start(c.xOffset < 0 ? 0 : 5);
  Use(c.kind);
  Settings().summonPalette = static_cast<std::int8_t>(c.palette);
  Settings().summonNumber = static_cast<std::int16_t>(c.index);
  Settings().xOffset = static_cast<std::int16_t>(c.xOffset);
  Settings().mirrorXOffset = 0;
  PlayScene& scene = play_.Scene();
  // A full copy, since the summon would alter the scene's own blocks.
  const std::vector<MapBlock> blocks = scene.MapBlocks;
  const std::size_t charas = scene.CharaList.size(), items = scene.ItemList.size();
  Summon(play_.Hero());
  EXPECT_EQ(scene.CharaList.size(), charas);
  EXPECT_EQ(scene.ItemList.size(), items);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) changed += blocks[i].Chip != scene.MapBlocks[i].Chip;
  EXPECT_EQ(changed, 0u);
}

// Each row breaks one condition and keeps the others valid. The offset of 64 moves the character
// two tiles beyond the one next to the hero: 5 + 1 + 2 = 8, the solid tile placed by Start.
INSTANTIATE_TEST_SUITE_P(
    Summons, SummonsRefused,
    ::testing::Values(RefusedCase{"block_past_the_list", kCommandSummonBlock, 0, 2, 1, 0},
                      RefusedCase{"block_at_a_negative_index", kCommandSummonBlock, 0, -1, 1, 0},
                      RefusedCase{"block_past_the_stage_list", kCommandSummonBlock, 1, 2, 1, 0},
                      RefusedCase{"block_left_of_the_map", kCommandSummonBlock, 0, 1, 1, -400},
                      RefusedCase{"character_past_the_list", kCommandSummonChara, 0, 2, 1, 0},
                      RefusedCase{"character_that_may_not_appear", kCommandSummonChara, 0, 1, 0, 0},
                      RefusedCase{"character_left_of_the_map", kCommandSummonChara, 0, 1, 1, -400},
                      RefusedCase{"character_in_a_solid_tile", kCommandSummonChara, 0, 1, 1, 64},
                      RefusedCase{"item_past_the_stage_list", kCommandSummonItem, 1, 5, 1, 0},
                      RefusedCase{"item_left_of_the_map", kCommandSummonItem, 0, 1, 1, -400}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.what); });

}  // namespace
