/*
 * Runs the real play scene for tests, one frame at a time, without the program's main loop. The
 * constructor saves the globals it will touch, sets plain values and starts the graphics layer. A
 * test then calls Stage to get an empty stage, places blocks, characters and items in it, and
 * calls Start, which steps frames until play has begun. After that Frame feeds input and advances
 * the scene, and the accessors read the scene or the back buffer. Everything works on the
 * program's global stage and scene manager, so only one harness can be in use at a time.
 */
#include "support/play_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "runtime/program_state.h"
#include "flows/status_arithmetic.h"
#include "flows/status_host.h"
#include "scene/scene_manager.h"
#include "gfx/dd_blit.h"
#include "gfx/graphics.h"
#include "gfx/surface_table.h"
#include "play/replays.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/record_base.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/player_input.h"

namespace fs = std::filesystem;

namespace playtest {

PlayHarness::PlayHarness(int bpp) {
  // The pictures the stage surfaces are loaded from, as the built game has them.
  const fs::path game = VELMAROTH_GAME_DIR;
  // The error code keeps a failed copy from throwing, so the check below can say what to build.
  // The pictures must be in place before DDInit is given the surface tables.
  std::error_code ec;
  fs::copy(game / "bmp", "bmp", fs::copy_options::recursive, ec);
  EXPECT_FALSE(ec) << "build the sample_project target first";

  // The globals are recorded before any line below or any later method changes them, so what is
  // kept is the state from before the harness.
  globals_.Keep(CurrentStage);
  globals_.Keep(StageOriginal);
  globals_.Keep(GameProgress);
  globals_.Keep(CurrentReplayStart);
  globals_.Keep(PreviousReplayStart);
  globals_.Keep(CurrentReplay);
  globals_.Keep(PreviousReplay);
  globals_.Keep(PlayerInputs);
  globals_.Keep(SystemData.recordReplays);
  globals_.Keep(SystemData.deathTestSwitch);
  globals_.Keep(SystemData.mapCollisionSwitch);
  globals_.Keep(SystemData.blockChangeSwitch);
  globals_.Keep(SceneManager.CurrentScene);
  globals_.Keep(SceneManager.NextScene);
  globals_.Keep(SceneManager.PreviousScene);
  globals_.Keep(SceneManager.TitleItem);
  globals_.Keep(SceneManager.GameKind);
  globals_.Keep(SceneManager.RankingsOn);
  globals_.Keep(SceneManager.FrameRate);
  globals_.Keep(SceneManager.FadeLength);
  globals_.Keep(SceneManager.CurrentBgm);
  globals_.Keep(TestPlay);
  globals_.Keep(LaunchedByEditor);
  globals_.Set(SystemData.recordReplays, 0);
  globals_.Set(SceneManager.FadeLength, 10);
  globals_.Set(SceneManager.TitleItem, 3);
  globals_.Set(SceneManager.GameKind, 2);
  globals_.Set(SceneManager.RankingsOn, 0);
  globals_.Set(TestPlay, 0);
  globals_.Set(LaunchedByEditor, 0);
  // Frame writes to PlayerInputs[0], so at least one entry must exist.
  if (PlayerInputs.empty()) PlayerInputs.resize(1);
  GameProgress.startingLives = 3;

  layerStarted_ = DDInit(0, nullptr, 640, 480, bpp, 0, 1, 1, 60, 0, SurfaceTable, SurfaceFileTable,
                         kSurfaceTableSize) != 0;
  // gtest's fatal checks cannot be used in a constructor, so the result is also stored in
  // layerStarted_.
  EXPECT_TRUE(layerStarted_);
}

PlayHarness::~PlayHarness() {
  // The scenes go first, while the graphics layer is still up.
  SceneManager.DestroyAllScenes();
  DDUnInit();
}

// Starts over from default settings and clears everything placed, so it must come before Block,
// Hero, Character and Item. It returns the global stage itself, which lets a test adjust further
// settings before Start.
StageData& PlayHarness::Stage(int w, int h, int hitCheckLevel) {
  CurrentStage = StageData();
  CurrentStage.SetDefaults();
  CurrentStage.width = w;
  CurrentStage.height = h;
  CurrentStage.hitCheckLevel = hitCheckLevel;
  CurrentStage.showStageBanner = 0;
  CurrentStage.showSecondBanner = 0;
  CurrentStage.timeLimitOn = 0;
  CurrentStage.music = 0;
  // Sizes are in tiles of 32 pixels: a stage 20 tiles wide has its outer bound at 640.
  CurrentStage.outerBoundX = w * 32;
  CurrentStage.outerBoundY = h * 32;
  for (StageSettingGroup& g : CurrentStage.groups) g.Set(0, 0, 0, 0, 0, 0, 0, 0);
  CurrentStage.placedBlocks.clear();
  CurrentStage.placedCharacters.clear();
  CurrentStage.placedItems.clear();
  CurrentStage.backgrounds.clear();
  return CurrentStage;
}

// Places one definition per tile: Block(2, 5, 3, 2, kind) adds six, for x 2 to 4 and y 5 to 6. A
// width or height of 0 adds none.
void PlayHarness::Block(int tx, int ty, int w, int h, int hitKind) {
  for (int y = ty; y < ty + h; ++y) {
    for (int x = tx; x < tx + w; ++x) {
      BlockDefinition b;
      b.tileX = static_cast<std::int16_t>(x);
      b.tileY = static_cast<std::int16_t>(y);
      b.graphicNumber = 1;
      b.hitKind = static_cast<std::uint8_t>(hitKind);
      CurrentStage.placedBlocks.push_back(b);
    }
  }
}

namespace {
// A placed character carrying nothing, operated by the player (0) or the computer (1), in the
// collision group of the same number.
CharacterDefinition& PlaceCharacter(int tx, int ty, int operatedBy) {
  CharacterDefinition c;
  c.tileX = static_cast<std::int16_t>(tx);
  c.tileY = static_cast<std::int16_t>(ty);
  c.carriedItemIndex = -1;
  c.operatedBy = static_cast<std::int8_t>(operatedBy);
  c.graphicNumber = 1;
  c.collisionGroup = static_cast<std::int8_t>(operatedBy);
  CurrentStage.placedCharacters.push_back(c);
  // Refers to the entry in the stage's list, not to the local c, so what the caller changes
  // through it lands in the stage.
  return CurrentStage.placedCharacters.back();
}
}  // namespace

CharacterDefinition& PlayHarness::Hero(int tx, int ty) {
  CharacterDefinition& c = PlaceCharacter(tx, ty, 0);
  c.startFacing = 1;
  c.stop = 0;
  return c;
}

CharacterDefinition& PlayHarness::Character(int tx, int ty) { return PlaceCharacter(tx, ty, 1); }

ItemDefinition& PlayHarness::Item(int tx, int ty) {
  ItemDefinition i;
  i.tileX = static_cast<std::int16_t>(tx);
  i.tileY = static_cast<std::int16_t>(ty);
  i.graphicNumber = 1;
  CurrentStage.placedItems.push_back(i);
  return CurrentStage.placedItems.back();
}

void PlayHarness::Start(int limit) {
  // Copies the settings before the first frame, so changes the test made after Stage are included.
  StageOriginal.CopySettingsFrom(CurrentStage);
  // All scene numbers are set directly, as if play had just been entered from the title.
  SceneManager.PreviousScene = SCENE_TITLE;
  SceneManager.CurrentScene = SCENE_PLAY;
  SceneManager.NextScene = SCENE_PLAY;
  for (int i = 0; i < limit; ++i) {
    Frame();
    // Checked after each frame, so Start returns on the first frame that ends in the playing state
    // and the test's own frames count from there.
    if (CurrentPlayScene && CurrentPlayScene->State == PLAY_MAIN) return;
  }
  // Not fatal: the test continues with a scene that is not in the playing state.
  ADD_FAILURE() << "the play scene did not reach the playing state";
}

void PlayHarness::Frame(std::uint16_t directions, std::uint16_t buttons) {
  PlayerInput& input = PlayerInputs[0];
  // Input is overwritten on every call, so a key stays held only while successive calls pass it,
  // and a call without arguments releases everything if the defaults are 0.
  input.Directions = directions;
  input.Buttons = buttons;
  input.DirectionNumber = DirectionNumber(directions);
  SceneManager.EnsureScene(SceneManager.CurrentScene);
  // The leading :: names the scene type, which the member function Scene() would otherwise hide.
  // Only Update runs here; the harness does not ask the scene to draw.
  if (::Scene* scene = SceneManager.SceneOf(SceneManager.CurrentScene)) scene->Update();
}

void PlayHarness::Frames(int n, std::uint16_t directions, std::uint16_t buttons) {
  for (int i = 0; i < n; ++i) Frame(directions, buttons);
}

PlayScene& PlayHarness::Scene() {
  if (!CurrentPlayScene) {
    // Records the failure and then asks for the scene, because a reference has to be returned.
    ADD_FAILURE() << "no play scene";
    SceneManager.EnsureScene(SCENE_PLAY);
  }
  return *CurrentPlayScene;
}

HeroChara& PlayHarness::Hero() { return Scene().Heroes.at(0); }

std::vector<std::uint32_t> PlayHarness::BackBufferPixels() {
  std::vector<std::uint32_t> rgb(640 * 480);
  EXPECT_TRUE(DDReadSurfaceRgb(&BackBuffer, rgb.data(), 640, 480));
  return rgb;
}

// Reads the whole 640 by 480 picture for one value, so a test that needs many pixels should keep
// one BackBufferPixels result. Pixel (10, 2) is at index 1290.
std::uint32_t PlayHarness::Pixel(int x, int y) { return BackBufferPixels()[static_cast<std::size_t>(y) * 640 + x]; }

CommandRecord AddScoreCommand(int amount) {
  CommandRecord c;
  c.itemFlag = 1;
  c.kind = 7;
  // Slots not named below stay 0; slots 3 and 4 choose the target, 5 the operation and 7 its
  // operand.
  c.params.assign(18, 0);
  c.params[3] = 2;  // of the system
  c.params[4] = kSystemScore;
  c.params[5] = kAssignAdd;
  c.params[7] = amount;
  return c;
}

// The checks are fatal only for this function, so the caller must look for a failure itself before
// using the data. The copy goes to "data" under the current folder and throws if the files are
// already there.
void LoadSampleProject(SavedGlobals& globals) {
  const fs::path sample = fs::path(VELMAROTH_GAME_DIR) / "default";
  ASSERT_TRUE(fs::exists(sample / ".sample-built")) << "build the sample_project target first";
  fs::copy(sample, "data", fs::copy_options::recursive);
  globals.Keep(ProjectDatabase);
  globals.Keep(SystemData);
  globals.Keep(CommonPalette);
  globals.Keep(WriteVersion);
  globals.Keep(StripCR);
  // Both are set before the first load.
  WriteVersion = kCurrentDataVersion;
  StripCR = 1;
  ASSERT_EQ(LoadDatabase(ProjectDatabase), 1);
  ASSERT_EQ(SystemData.LoadFile(PathTable[kPathSystemData]), 1);
  ASSERT_EQ(CommonPalette.LoadFile(PathTable[kPathCommonPalette]), 1);
}

}  // namespace playtest
