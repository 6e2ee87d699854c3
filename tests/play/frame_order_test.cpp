// The play scene's states and the order of one playing frame: banners, timers, lifetimes, the
// death tests of the hero and of characters, the deletion pass and the quit flag.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "runtime/program_state.h"
#include "support/play_harness.h"
#include "records/database.h"
#include "records/effect_templates.h"
#include "records/system_data.h"
#include "runtime/report_log.h"
#include "support/param_names.h"

namespace {

// Frames spent in the start banners: those that ended still in the banner state.
int BannerFrames(playtest::PlayHarness& play) {
  // This helper enters the play scene from the title instead of calling Start, so it copies the
  // prepared settings into StageOriginal and sets up the scene change itself.
  StageOriginal.CopySettingsFrom(CurrentStage);
  SceneManager.PreviousScene = SCENE_TITLE;
  SceneManager.CurrentScene = SceneManager.NextScene = SCENE_PLAY;
  int frames = 0;
  for (int i = 0; i < 1000; ++i) {
    play.Frame();
    // Tested before counting, so the frame that moves on to the main state is not taken for a
    // banner frame.
    if (play.Scene().State == PLAY_MAIN) break;
    if (play.Scene().State == PLAY_START_BANNER) ++frames;
  }
  return frames;
}

struct BannerCase {
  int first, second, editorTestPlay;
  int frames;
};

class Banners : public ::testing::TestWithParam<BannerCase> {};

// The expected count has one frame added for the fade-in: 80 for one banner, 159 for both, and 1
// when there is none. A test play from the editor skips both banners even when they are switched
// on.
TEST_P(Banners, EachShowsForSeventyNineFrames) {
  const BannerCase& c = GetParam();
  playtest::PlayHarness play;
  StageData& stage = play.Stage(20, 15);
  stage.showStageBanner = c.first;
  stage.showSecondBanner = c.second;
  play.Hero(5, 5);
  TestPlay = c.editorTestPlay;
  LaunchedByEditor = c.editorTestPlay;
  // The first frame of the banner state is the one the fade-in hands over on: count from it.
  EXPECT_EQ(BannerFrames(play), c.frames + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Banners,
                         ::testing::Values(BannerCase{1, 0, 0, 79}, BannerCase{0, 1, 0, 79}, BannerCase{1, 1, 0, 158},
                                           BannerCase{0, 0, 0, 0}, BannerCase{1, 1, 1, 0}),
                         [](const ::testing::TestParamInfo<BannerCase>& info) {
                           const BannerCase& c = info.param;
                           return std::string(c.first ? "stage" : "no_stage") + (c.second ? "_second" : "_no_second") +
                                  (c.editorTestPlay ? "_test_play" : "");
                         });

TEST(FrameOrder, TimeLimitCountsOncePerSixtyFramesAndKillsTheHero) {
  playtest::PlayHarness play;
  StageData& stage = play.Stage(20, 15);
  stage.timeLimitOn = 1;
  stage.timeLimit = 2;
  play.Block(0, 10, 20, 1);
  play.Hero(5, 8);
  play.Start();
  PlayScene& s = play.Scene();
  // The limit drops on the 60th frame, so 59 frames still show 2. The second drop, to 0, comes on
  // frame 120.
  play.Frames(59);
  EXPECT_EQ(s.TimeLeft, 2);
  play.Frame();
  EXPECT_EQ(s.TimeLeft, 1);
  play.Frames(59);
  EXPECT_EQ(play.Hero().Dying, 0);
  // Noted just before the time-out frame, to show that this frame adds no sub-step.
  const int subSteps = s.SubStepCounter;
  play.Frame();
  EXPECT_EQ(s.TimeLeft, 0);
  EXPECT_EQ(play.Hero().Dying, 1) << "time out starts the hero's death";
  EXPECT_EQ(s.SubStepCounter, subSteps) << "and the frame runs no logic";
  play.Frames(60);  // the dying display lasts one second of frames plus one
  EXPECT_EQ(s.State, PLAY_MAIN) << "a dying hero ignores the time-out";
  EXPECT_GT(s.SubStepCounter, subSteps) << "the sub-steps go on while the hero dies";
}

// Sixty frames make a second, so 90 frames are 150 hundredths.
TEST(FrameOrder, PlayTimeCountsHundredthsUpToItsCap) {
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(5, 5);
  play.Start();
  PlayScene& s = play.Scene();
  play.Frames(90);
  EXPECT_EQ(s.PlayFrames, 90);
  EXPECT_EQ(s.PlayTime, 150);
  // One frame short of the cap. The next makes 360000 frames, which would be 600000 hundredths,
  // but the time stops at 599999 and the frame count then stands still.
  s.PlayFrames = 359999;
  play.Frame();
  EXPECT_EQ(s.PlayTime, 599999);
  play.Frame();
  EXPECT_EQ(s.PlayFrames, 360000) << "no more counting at the cap";
}

TEST(FrameOrder, LifetimesCountSubSteps) {
  playtest::PlayHarness play;
  // The third argument selects a level with three sub-steps a frame, which is why 5 becomes 2
  // after one frame.
  play.Stage(20, 15, 3);
  play.Block(0, 10, 20, 1);
  play.Hero(5, 8);
  play.Character(10, 8);
  play.Character(12, 8);
  play.Character(14, 8);
  play.Start();
  PlayScene& s = play.Scene();
  auto it = s.CharaList.begin();
  EnemyChara& zero = *it++;
  EnemyChara& five = *it++;
  EnemyChara& unlimited = *it;
  zero.Lifetime = 0;
  five.Lifetime = 5;
  // Taken while both characters exist, since the references cannot be used after the erasure.
  const int zeroSerial = zero.Serial, fiveSerial = five.Serial;
  play.Frame();
  EXPECT_EQ(s.FindCharaBySerial(zeroSerial), nullptr) << "0 - 1 is below 0 in the first sub-step";
  ASSERT_NE(s.FindCharaBySerial(fiveSerial), nullptr);
  EXPECT_EQ(five.Lifetime, 2);
  play.Frame();
  // From 2 the count goes 1, 0, -1, so the character goes in the third sub-step of this frame.
  // Reaching 0 is not yet the end.
  EXPECT_EQ(s.FindCharaBySerial(fiveSerial), nullptr);
  EXPECT_EQ(unlimited.Lifetime, kUnlimitedLifetime);
  EXPECT_EQ(s.CharaList.size(), 1u);
}

// The hero stands between two walls in a gap narrower than its body. The grace value delays the
// death past the first frame, and the second frame kills.
TEST(FrameOrder, TheHeroPressedBetweenTwoWallsDiesAfterItsGrace) {
  playtest::PlayHarness play;
  StageData& stage = play.Stage(20, 15);
  stage.heroBodyW = 40;  // wider than the gap of one tile between the walls
  play.Block(0, 10, 20, 1);
  play.Block(4, 8, 1, 2);
  play.Block(6, 8, 1, 2);
  play.Hero(5, 9);
  play.Start();
  HeroChara& hero = play.Hero();
  hero.CrushGrace = 2;
  play.Frame();
  EXPECT_EQ(hero.Dying, 0) << "within two sub-steps of a change of floating state";
  const std::string trace = "trace_press.txt";
  // Tracing covers just the frame of the death and is switched off before the file is read.
  SetTraceLog(1, trace.c_str());
  play.Frame();
  SetTraceLog(0, nullptr);
  EXPECT_EQ(hero.Dying, 1);
  std::ifstream in(trace);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Player[P1].LRUD = "), std::string::npos) << text;
  EXPECT_NE(text.find("Dead SP"), std::string::npos);
  EXPECT_DOUBLE_EQ(hero.X, hero.Saved[0]) << "put back where it stood before the sub-step";
}

TEST(FrameOrder, CharactersEndedByTheirFlows) {
  SavedGlobals g;
  // A death effect that never ends keeps the defeated character on its dying display.
  g.Keep(ProjectDatabase);
  g.Keep(CharaEffectTemplates);
  g.Keep(CharaEffectTemplatesMirrored);
  ProjectDatabase.CharaEffect.resize(2);
  ProjectDatabase.CharaEffect[1].type = 1;
  // Equal start and end values give the effect a speed of 0, so it does not finish and cannot end
  // the dying display early.
  ProjectDatabase.CharaEffect[1].params[1] = ProjectDatabase.CharaEffect[1].params[2] = 0;
  CopyMirroredEffects(ProjectDatabase);
  BuildCharaEffectTemplates(CharaEffectTemplates, CharaEffectTemplatesMirrored);
  // Runs the four combinations of block character and dying display. Variant 2, for example, is a
  // block character without the display.
  for (int variant = 0; variant < 4; ++variant) {
    const int block = variant / 2, display = variant % 2;
    g.Set(SystemData.deathTestSwitch, display);
    playtest::PlayHarness play;
    play.Stage(20, 15);
    play.Block(0, 10, 20, 1);
    play.Hero(2, 8);
    play.Character(8, 8).blockCharacter = static_cast<std::uint8_t>(block);
    play.Character(10, 8).blockCharacter = static_cast<std::uint8_t>(block);
    play.Start();
    PlayScene& s = play.Scene();
    EnemyChara& vanishing = s.CharaList.front();
    EnemyChara& defeated = s.CharaList.back();
    defeated.Def.charaEffectB = 1;
    const int vanishingSerial = vanishing.Serial, defeatedSerial = defeated.Serial;
    // One character vanishes and the other runs out of hit points in the same frame, so both ways
    // of leaving are compared under equal conditions.
    vanishing.Vanished = 1;
    defeated.Hp = 0;
    play.Frame();
    EXPECT_EQ(s.FindCharaBySerial(vanishingSerial), nullptr) << "vanished silently, display " << display
                                                              << " block character " << block;
    CharaObject* still = s.FindCharaBySerial(defeatedSerial);
    if (display) {
      ASSERT_NE(still, nullptr) << "kept for its dying display";
      EXPECT_EQ(still->Dying, 1);
    } else {
      EXPECT_EQ(still, nullptr) << "erased at once without the dying display";
    }
  }
}

// The hero at tile 50 pulls the view to the right, which leaves the character at tile 1 far beyond
// the left margin while the one at tile 49 stays in view.
TEST(FrameOrder, DeletionPassErasesCharactersOutsideTheirArea) {
  playtest::PlayHarness play;
  StageData& stage = play.Stage(60, 15);
  stage.groups[0].Set(1, 0, 0, 0, 2, 0, 0, 0);  // characters: left side, 2 tiles of margin
  play.Block(0, 10, 60, 1);
  play.Hero(50, 8);
  play.Character(1, 8);   // far left of the view
  play.Character(49, 8);  // on screen
  play.Start();
  PlayScene& s = play.Scene();
  // Starting the stage turns the group settings into one switch per side. Only the left one was
  // asked for, so the next stays 0.
  EXPECT_EQ(s.DeletionSwitches[0], 1);
  EXPECT_EQ(s.DeletionSwitches[1], 0);
  play.Frame();
  ASSERT_EQ(s.CharaList.size(), 1u);
  // The starting tile tells which of the two survived.
  EXPECT_EQ(s.CharaList.front().Def.tileX, 49);
}

TEST(FrameOrder, TheQuitFlagTurnsTheNextFrameIntoAClose) {
  // Announced before the harness runs, because the frame below is meant to ask for a close.
  ExpectCloseRequest();
  playtest::PlayHarness play;
  play.Stage(20, 15);
  play.Hero(5, 5);
  play.Start();
  PlayScene& s = play.Scene();
  const int before = s.SubStepCounter;
  s.QuitFlag = 1;
  play.Frame();
  // The flag is looked at before any game logic, so neither the sub-steps nor the frame counter
  // advance.
  EXPECT_EQ(s.SubStepCounter, before);
  EXPECT_EQ(s.FrameCounter, 0);
}

}  // namespace

namespace {

TEST(FrameOrder, TheStageBannerIsDrawnIntoTheBackBuffer) {
  playtest::PlayHarness play;
  StageData& stage = play.Stage(20, 15);
  stage.showStageBanner = 1;
  play.Hero(5, 5);
  StageOriginal.CopySettingsFrom(CurrentStage);
  SceneManager.PreviousScene = SCENE_TITLE;
  SceneManager.CurrentScene = SceneManager.NextScene = SCENE_PLAY;
  // The scene pointer is tested first because no play scene may exist during the opening frames.
  // The limit of 100 ends the loop if the banner does not come.
  for (int i = 0; i < 100 && !(CurrentPlayScene && CurrentPlayScene->BannerCounter == 2); ++i) play.Frame();
  ASSERT_EQ(play.Scene().State, PLAY_START_BANNER);
  // The pixels form rows of 640, so (x, y) is found at y * 640 + x.
  const std::vector<std::uint32_t> picture = play.BackBufferPixels();
  // Counts pixels that differ from the top left corner, which serves as the background colour. The
  // area is 128 by 32 pixels, from (256, 224) up to (384, 256).
  int inside = 0;
  for (int y = 224; y < 256; ++y)
    for (int x = 256; x < 384; ++x) inside += picture[static_cast<size_t>(y) * 640 + x] != picture[0];
  EXPECT_GT(inside, 0) << "the banner sheet's picture at (256, 224)";
}

}  // namespace

namespace {

// Three sub-steps a frame: a character that leaves its area in the second sub-step is still
// there after the frame and goes in the first sub-step of the next one.
TEST(FrameOrder, TheDeletionPassRunsInTheFirstSubStepOnly) {
  for (int level : {3, 13}) {
    playtest::PlayHarness play;
    StageData& stage = play.Stage(60, 15, level);
    // No margin this time, so a character is outside as soon as its right edge passes the left
    // edge of the view.
    stage.groups[0].Set(1, 0, 0, 0, 0, 0, 0, 0);
    play.Block(0, 10, 60, 1);
    play.Hero(30, 8);
    CharacterDefinition& bat = play.Character(30, 4);
    // Flying and not stopped, so that the speed set below carries it along without the floor or a
    // halt interfering.
    bat.flying = 1;
    bat.stop = 0;
    play.Start();
    PlayScene& s = play.Scene();
    ASSERT_EQ(s.CharaList.size(), 1u);
    EnemyChara& c = s.CharaList.front();
    const double camera = static_cast<int>(s.HorizontalCamera.Position);
    const double v = 4;  // pixels per sub-step, to the left
    // Puts the right edge 5 pixels inside the view. At 4 pixels a sub-step it stands at +1, -3 and
    // -7 after the three sub-steps, so it leaves in the second, when this frame's deletion pass is
    // already over.
    c.X = camera - c.BoxWidth + 1.5 * v;
    c.Right = c.X + c.BoxWidth - 1;
    c.Ax = -v;
    play.Frame();
    ASSERT_EQ(s.CharaList.size(), 1u) << "level " << level;
    // Confirms that the character really was outside, so its survival of the first frame is due to
    // the timing of the pass.
    EXPECT_LT(c.Right, camera) << "outside its area after the frame";
    play.Frame();
    EXPECT_TRUE(s.CharaList.empty()) << "level " << level;
  }
}

}  // namespace
