// The menus of the sample game, stepped frame by frame with scripted input.
#include <gtest/gtest.h>

#include "platform/path_layer.h"
#include "play/play_scene.h"
#include "play/run_progress.h"
#include "records/project_paths.h"
#include "records/world_map.h"
#include "scenes/menu_scenes.h"
#include "scenes/program_fixture.h"

namespace program_test {
namespace {

class MenuFlowTest : public ProgramFixture {
 protected:
  // From the title's menu to the item at that row.
  void ChooseTitleItem(int row) {
    // A failed assert leaves only this helper, not the calling test. The caller's next RunUntil
    // then gives up after one frame, unless its condition already holds.
    ASSERT_TRUE(ReachScene(SCENE_TITLE, 1));
    while (TopCursor().row != row) Press(kDown);
    // The row must exist, because the loop above ends only on reaching it. Rows count enabled
    // items, so a row equals the item number only while no earlier item is disabled.
    Decide();
  }
  void WalkTo(int column) {
    while (GameProgress.mapCursorX != column || !InScene(SCENE_WORLD_MAP, 1)) {
      ASSERT_TRUE(InScene(SCENE_WORLD_MAP, 1)) << "stopped at column " << TopCursor().column;
      Press(column > TopCursor().column ? kRight : kLeft);
      GameProgress.mapCursorX = TopCursor().column;
    }
  }
};

TEST_F(MenuFlowTest, TitleMenuWrapsAndQuitAsksToClose) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(ReachScene(SCENE_TITLE, 1));
  auto* title = static_cast<TitleScene*>(SceneManager.SceneOf(SCENE_TITLE));
  EXPECT_EQ(title->itemCount, 7);
  Frame();
  EXPECT_EQ(TopCursor().row, 0);
  Press(kUp);
  EXPECT_EQ(TopCursor().row, 6) << "up on the first row wraps to the last";
  Press(kDown);
  EXPECT_EQ(TopCursor().row, 0);
  EXPECT_EQ(TopCursor().y, 240);

  ExpectCloseRequest();
  // Rows start at 0, so 6 is the last of the seven items.
  ChooseTitleItem(6);
  EXPECT_TRUE(InScene(SCENE_TITLE, 1)) << "quit stays in the menu until the program ends";
}

TEST_F(MenuFlowTest, OnlyEnabledItemsMakeRowsAndTheLastChoiceIsFound) {
  ASSERT_TRUE(Start());
  // With only items 1 and 6 enabled, the menu has two rows: item 1 on row 0 and item 6 on row 1.
  // The flags are set before the title is reached, since its rows are built from them.
  for (MenuItemRecord& item : SystemData.titleMenu) item.enabled = 0;
  SystemData.titleMenu[1].enabled = 1;
  SystemData.titleMenu[6].enabled = 1;
  // This is an item number, not a row. Taken as a row it would put the cursor on row 1, which is
  // item 6.
  SceneManager.TitleItem = 1;
  ASSERT_TRUE(ReachScene(SCENE_TITLE, 1));
  auto* title = static_cast<TitleScene*>(SceneManager.SceneOf(SCENE_TITLE));
  EXPECT_EQ(title->itemCount, 2);
  EXPECT_EQ(TopCursor().row, 0) << "continue is row 0 of the two";
}

TEST_F(MenuFlowTest, NewGameWalksTheMapAndEntersStageOne) {
  ASSERT_TRUE(Start());
  // Finite lives with a start value of 4 make the counts below predictable: startingLives keeps 4,
  // while lives holds 3 because one is already in play.
  SystemData.infiniteLives.at(0) = 0;
  SystemData.startLives.at(0) = 4;
  ChooseTitleItem(0);
  ASSERT_TRUE(ReachScene(SCENE_WORLD_MAP, 1));
  EXPECT_EQ(SceneManager.GameKind, 0);
  EXPECT_EQ(GameProgress.switches.at(0), 1);
  EXPECT_EQ(GameProgress.rankingName, "aaa");
  EXPECT_EQ(GameProgress.mapCursorX, WorldMap.startX);
  EXPECT_EQ(GameProgress.startingLives, 4);
  EXPECT_EQ(GameProgress.lives, 3);

  // The stage node is not cleared and not passable: stepping on it asks at once.
  Press(kRight);
  EXPECT_EQ(TopCursor().column, WorldMap.startX + 1);
  Press(kRight);
  // State 2 of the map is the yes/no question, with yes on row 0 and no on row 1.
  ASSERT_TRUE(InScene(SCENE_WORLD_MAP, 2)) << "the question comes without a key";
  Frame();
  EXPECT_EQ(TopCursor().row, 1) << "the question starts on no";
  Cancel();
  ASSERT_TRUE(InScene(SCENE_WORLD_MAP, 1));
  // The hero goes back to the cell before the node, so the next press to the right steps onto it
  // and raises the question again.
  EXPECT_EQ(TopCursor().column, WorldMap.startX + 1) << "declining steps the hero back";

  Press(kRight);
  ASSERT_TRUE(InScene(SCENE_WORLD_MAP, 2));
  Press(kUp);
  EXPECT_EQ(TopCursor().row, 0);
  Decide();
  ASSERT_TRUE(ReachScene(SCENE_PLAY, 0));
  // The clear number is also the index of the entry's switch: the later tests find stage one
  // cleared in switches.at(1).
  EXPECT_EQ(GameProgress.clearNumber, 1);
  EXPECT_EQ(GameProgress.currentStageName, "data\\stg4\\Stage01.");
  EXPECT_EQ(GameProgress.mapCursorX, 5);
  // The stage name ends in a dot, and the path continues it with the extension. Searching for a
  // part leaves the folder in front open.
  EXPECT_NE(CurrentStage.stagePath.find("Stage01.stg4_"), std::string::npos);
  // The same relation as on the map: 3 lives left and 1 in play make 4.
  EXPECT_EQ(GameProgress.startingLives, GameProgress.lives + 1) << "lives carried over to the stage";
}

TEST_F(MenuFlowTest, MapMenuSavesAutoSavesAndContinueReturnsThere) {
  ASSERT_TRUE(Start());
  ChooseTitleItem(0);
  ASSERT_TRUE(ReachScene(SCENE_WORLD_MAP, 1));
  Press(kRight);
  // A recognisable score, to be found again after continuing from the slot.
  GameProgress.totalScore = 1234;
  Cancel();
  ASSERT_TRUE(ReachScene(SCENE_MAP_MENU, 1));
  // Auto-save without a slot shows the notice.
  Press(kDown);
  Decide();
  Frame();
  EXPECT_EQ(SceneManager.SceneOf(SCENE_MAP_MENU)->State, 3);
  // State 3 is the auto-save item. Step 2 is the notice shown while no slot is chosen, and step 1,
  // met further down, is the on/off question.
  EXPECT_EQ(SceneManager.SceneOf(SCENE_MAP_MENU)->Step, 2);
  Decide();
  ASSERT_TRUE(InScene(SCENE_MAP_MENU, 1));
  // Save into slot 3 (row 2).
  Press(kUp);
  Decide();
  Frame();
  EXPECT_EQ(TopCursor().row, 0) << "no current slot: the list opens on slot 1";
  // From row 0, two presses reach row 2, which is slot 3.
  Press(kDown);
  Press(kDown);
  Decide();
  Frame();
  EXPECT_EQ(TopCursor().row, 1) << "the question starts on no";
  Press(kUp);
  Decide();
  // Slots are counted from 0 in memory and from 1 in the file name, so index 2 belongs to
  // Story03.dat.
  EXPECT_EQ(GameProgress.saveSlot, 2);
  EXPECT_TRUE(FileExists("user_data\\story\\Story03.dat"));
  EXPECT_EQ(SaveSlots.at(2).exists, 1);
  Cancel();
  ASSERT_TRUE(InScene(SCENE_MAP_MENU, 1));
  // Auto-save on now saves at once.
  Press(kDown);
  Decide();
  Frame();
  EXPECT_EQ(SceneManager.SceneOf(SCENE_MAP_MENU)->State, 3);
  EXPECT_EQ(SceneManager.SceneOf(SCENE_MAP_MENU)->Step, 1);
  EXPECT_EQ(TopCursor().row, 1) << "auto-save is off";
  Press(kUp);
  // The slot was first written with auto-save off. Continuing from it is expected to bring back 1,
  // so switching it on has to write the slot again.
  Decide();
  EXPECT_EQ(GameProgress.autoSave, 1);
  // Give up to the title.
  Press(kDown);
  Press(kDown);
  // Two presses down from the auto-save row 1 lead to row 3, the way back to the title.
  Decide();
  Frame();
  EXPECT_EQ(TopCursor().row, 1) << "to-title starts on no";
  Press(kUp);
  Decide();
  ASSERT_TRUE(ReachScene(SCENE_TITLE, 1));

  // The live values are wiped so that the saved column and score can come back only from the slot
  // file.
  GameProgress.mapCursorX = 0;
  GameProgress.totalScore = 0;
  ChooseTitleItem(1);
  Frame();
  // State 2 of the title is the slot list. It opens on slot 1, so one press down lands on the
  // empty slot 2 and the next on the saved slot 3.
  ASSERT_TRUE(InScene(SCENE_TITLE, 2));
  Press(kDown);
  Decide();
  EXPECT_TRUE(InScene(SCENE_TITLE, 2)) << "an empty slot refuses";
  Press(kDown);
  Decide();
  ASSERT_TRUE(ReachScene(SCENE_WORLD_MAP, 1));
  EXPECT_EQ(GameProgress.mapCursorX, WorldMap.startX + 1) << "continues at the saved cell";
  EXPECT_EQ(GameProgress.totalScore, 1234);
  EXPECT_EQ(GameProgress.autoSave, 1) << "the slot was saved with auto-save on";
}

TEST_F(MenuFlowTest, ReturningFromPlayAutoSavesAndAClearedEntryOpensTheWay) {
  ASSERT_TRUE(Start());
  ChooseTitleItem(0);
  ASSERT_TRUE(ReachScene(SCENE_WORLD_MAP, 1));
  Press(kRight);
  Press(kRight);
  Press(kUp);
  Decide();
  ASSERT_TRUE(ReachScene(SCENE_PLAY, 0));
  // The run ends cleared (as the play scene's finish does) with auto-save to slot 5.
  GameProgress.switches.at(1) = 1;
  // Slot index 4 is Story05.dat. Both the slot and the auto-save flag must be in place before the
  // map is entered, because the save happens on arrival.
  GameProgress.saveSlot = 4;
  GameProgress.autoSave = 1;
  // The score is stored under the stage name, and the map looks it up there for the node the hero
  // stands on.
  RecordStageBest(GameProgress, GameProgress.currentStageName, 500);
  // The stage is left by hand here. The previous scene has to read as play, since the map is
  // expected to save on a return from there.
  SceneManager.PreviousScene = SCENE_PLAY;
  SceneManager.CurrentScene = SCENE_WORLD_MAP;
  ASSERT_TRUE(ReachScene(SCENE_WORLD_MAP, 1));
  EXPECT_TRUE(FileExists("user_data\\story\\Story05.dat")) << "returning from play saves the slot";
  auto* map = static_cast<WorldMapScene*>(SceneManager.SceneOf(SCENE_WORLD_MAP));
  EXPECT_EQ(map->bestScore, 500);
  EXPECT_TRUE(IsEntryCleared(map->variant));
  // The cleared stage is passable now and the next node is no wall any more.
  for (int i = 0; i < 5; ++i) Press(kRight);
  // Five presses lead from the stage node at column 5 to the next node at column 10. That one is
  // not cleared, so its question opens at once.
  EXPECT_EQ(GameProgress.mapCursorX, 10);
  EXPECT_TRUE(InScene(SCENE_WORLD_MAP, 2));
}

TEST_F(MenuFlowTest, AClearedStageReturnsToTheMapWhichSavesAndContinuesThere) {
  ASSERT_TRUE(Start());
  ChooseTitleItem(0);
  ASSERT_TRUE(ReachScene(SCENE_WORLD_MAP, 1));
  Press(kRight);
  Press(kRight);
  Press(kUp);
  Decide();
  ASSERT_TRUE(ReachScene(SCENE_PLAY, PLAY_MAIN));
  auto* play = static_cast<PlayScene*>(SceneManager.SceneOf(SCENE_PLAY));
  // Set before the clear is requested, because the finish carries this score into both the total
  // and the stage's best.
  GameProgress.score = 120;
  // What the stage-clear command asks of the playing frame.
  play->RunOutcomeRequest = 1;
  ASSERT_TRUE(RunUntil([&] { return play->State == PLAY_RESULT; }, 10));
  // The result is confirmed only once the counter has reached 200. The limit of 120 counts frames,
  // not counter units.
  ASSERT_TRUE(RunUntil([&] { return play->BannerCounter >= 200; }, 120));
  Decide();
  ASSERT_TRUE(ReachScene(SCENE_WORLD_MAP, 1));
  EXPECT_EQ(GameProgress.switches.at(1), 1) << "the entry is cleared";
  EXPECT_EQ(GameProgress.totalScore, 120);
  EXPECT_EQ(FindStageBest(GameProgress, "data\\stg4\\Stage01."), 120);
  EXPECT_EQ(GameProgress.mapCursorX, 5) << "back on the stage's node";

  // Save to slot 1, give up to the title, continue from slot 1.
  Cancel();
  ASSERT_TRUE(ReachScene(SCENE_MAP_MENU, 1));
  // The first decide opens the slot list on slot 1 and the second picks that slot. The question
  // starts on no, so one press up is needed before the last decide.
  Decide();
  Frame();
  Decide();
  Frame();
  Press(kUp);
  Decide();
  ASSERT_TRUE(FileExists("user_data\\story\\Story01.dat"));
  Cancel();
  for (int i = 0; i < 3; ++i) Press(kDown);
  Decide();
  Frame();
  Press(kUp);
  Decide();
  ASSERT_TRUE(ReachScene(SCENE_TITLE, 1));
  // Clears the progress in memory, so the column and the cleared switch checked below must come
  // from the slot file.
  ResetSaveData(GameProgress);
  ChooseTitleItem(1);
  Frame();
  Decide();
  ASSERT_TRUE(ReachScene(SCENE_WORLD_MAP, 1));
  EXPECT_EQ(GameProgress.mapCursorX, 5);
  EXPECT_EQ(GameProgress.switches.at(1), 1);
  EXPECT_EQ(GameProgress.saveSlot, 0);
}

TEST_F(MenuFlowTest, ChallengeSelectStartsANumberedStage) {
  ASSERT_TRUE(Start());
  ChooseTitleItem(2);
  ASSERT_TRUE(ReachScene(SCENE_CHALLENGE_SELECT, 1));
  EXPECT_EQ(SceneManager.GameKind, 1);
  // The results list has one entry for each challenge stage in the system data, so a row can serve
  // as its index.
  EXPECT_EQ(GameProgress.challengeResults.size(), static_cast<size_t>(SystemData.challengeStageCount));
  auto* select = static_cast<ChallengeSelectScene*>(SceneManager.SceneOf(SCENE_CHALLENGE_SELECT));
  EXPECT_EQ(select->stageCount, SystemData.challengeStageCount);
  Press(kDown);
  EXPECT_EQ(GameProgress.currentStageName, "data\\stg4\\c02.") << "moving previews the stage";
  Press(kDown);
  // The sample has three challenge stages. The second press already reaches row 2, this one must
  // stay there, and the press up below then lands on row 1.
  Press(kDown);
  EXPECT_EQ(TopCursor().row, SystemData.challengeStageCount - 1) << "no wrap";
  Press(kUp);
  Decide();
  ASSERT_TRUE(ReachScene(SCENE_PLAY, 0));
  // The clear number counts from 1 and the row from 0, so row 1 is stage 2 and its file name
  // begins with c02.
  EXPECT_EQ(GameProgress.clearNumber, 2);
  EXPECT_EQ(GameProgress.seriesFlag, 1);
  EXPECT_EQ(SceneManager.ChallengeRow, 1);
  EXPECT_NE(CurrentStage.stagePath.find("c02-1.stg4"), std::string::npos);

  // The run is cleared: the result is saved in the challenge file and the select comes back with
  // the cursor on the same stage.
  ASSERT_TRUE(ReachScene(SCENE_PLAY, PLAY_MAIN));
  auto* play = static_cast<PlayScene*>(SceneManager.SceneOf(SCENE_PLAY));
  GameProgress.score = 80;
  play->RunOutcomeRequest = 1;
  ASSERT_TRUE(RunUntil([&] { return play->State == PLAY_RESULT && play->BannerCounter >= 200; }, 120));
  Decide();
  ASSERT_TRUE(ReachScene(SCENE_CHALLENGE_SELECT, 1));
  EXPECT_EQ(TopCursor().row, 1);
  EXPECT_EQ(GameProgress.challengeResults.at(1).cleared, 1);
  EXPECT_EQ(GameProgress.challengeResults.at(1).best, 80);
  // The file is read into a separate object, so the check does not lean on what GameProgress still
  // holds in memory.
  SaveData saved;
  ASSERT_EQ(saved.LoadFile("user_data\\challenge\\Challenge.dat"), 1);
  EXPECT_EQ(saved.challengeResults.at(1).cleared, 1);
  EXPECT_EQ(saved.unlockedChallenges, 3);
  Cancel();
  ASSERT_TRUE(ReachScene(SCENE_TITLE, 1));
}

TEST_F(MenuFlowTest, OptionsChangeWrapCancelAndAreSavedOnLeaving) {
  ASSERT_TRUE(Start());
  OptionData.soundVolume = 10;
  ChooseTitleItem(5);
  ASSERT_TRUE(ReachScene(SCENE_OPTIONS, 1));
  // Volume (row 2): up from 10 wraps to 0.
  Press(kDown);
  Press(kDown);
  Decide();
  // After a decide on a row, up and down change its value instead of moving the cursor. The next
  // decide keeps the change, while a cancel puts the old value back.
  Press(kUp);
  EXPECT_EQ(OptionData.soundVolume, 0);
  Decide();
  // Entry mode (row 3): changed and cancelled comes back.
  Press(kDown);
  Decide();
  Press(kUp);
  EXPECT_EQ(OptionData.rankingEntryMode, 1);
  Cancel();
  EXPECT_EQ(OptionData.rankingEntryMode, 0);
  // Palette set (row 0): down from 0 wraps to 23.
  Press(kUp);
  Press(kUp);
  Press(kUp);
  Decide();
  Press(kDown);
  // Palette sets run from 0 to 23, so stepping below 0 gives 23.
  EXPECT_EQ(OptionData.paletteSet, 23);
  Decide();
  Cancel();
  ASSERT_TRUE(ReachScene(SCENE_TITLE, 1));
  // Read only after the title is back, since the options are written on leaving their scene.
  const std::string bytes = game_.ReadFile("user_data/Option.dat");
  // After the two leading numbers come palette set, title music, volume and entry mode. The name's
  // length counts its closing zero byte, so a three-letter name is stored as 4.
  const std::string expected = Le32(693) + Le32(4) + Le32(23) + Le32(1) + Le32(0) + Le32(0) + Le32(1) +
                               Le32(static_cast<int32_t>(OptionData.rankingName.size() + 1)) +
                               OptionData.rankingName + std::string(1, '\0');
  EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace program_test

namespace program_test {
namespace {

TEST_F(MenuFlowTest, SavedOptionsAreUsedOnTheNextStart) {
  // The file a previous run left: palette 5, music off, volume 3, entry mode 2, name "xyz".
  game_.WriteFile("user_data/Option.dat", Le32(693) + Le32(4) + Le32(5) + Le32(0) + Le32(3) + Le32(2) + Le32(1) +
                                              Le32(4) + std::string("xyz", 3) + std::string(1, '\0'));
  // The option file has to be there before the start, which is when it is read.
  ASSERT_TRUE(Start());
  EXPECT_EQ(OptionData.paletteSet, 5);
  EXPECT_EQ(OptionData.titleMusicOn, 0);
  EXPECT_EQ(OptionData.soundVolume, 3);
  EXPECT_EQ(OptionData.rankingEntryMode, 2);
  EXPECT_EQ(OptionData.rankingName, "xyz");
  ChooseTitleItem(5);
  ASSERT_TRUE(ReachScene(SCENE_OPTIONS, 1));
  Press(kDown);
  Press(kDown);
  Decide();
  Press(kUp);
  // The saved 3 plus one step gives 4, so the menu edits the loaded value and not a default.
  EXPECT_EQ(OptionData.soundVolume, 4) << "the edit starts from the saved volume";
}

}  // namespace
}  // namespace program_test
