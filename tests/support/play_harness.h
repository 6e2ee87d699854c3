// The play harness: plays a stage headless, frame by frame, the way the program does.
//
//   playtest::PlayHarness play;              // software back end in a fresh game folder
//   play.Stage(20, 15);                      // CurrentStage: 20 x 15 tiles, banners off, no limits
//   play.Block(0, 10, 20, 1);                // a floor of solid blocks (stage tiles)
//   play.Hero(5, 3);                         // the placed hero
//   play.Start();                            // the play scene, entered as from another scene,
//                                            // stepped until it reaches the playing state
//   play.Frames(60);                         // sixty displayed frames, no keys held
//   EXPECT_EQ(play.Hero().ContactBottom, 1);
//
// The stage is built with the project's own record classes into CurrentStage (its settings
// part is copied into StageOriginal at Start, as loading a stage file does). Start creates the
// scene through the scene manager and runs its Update once per frame, as RunFrame does without
// the wall-clock wait; Frame sets player 1's held keys for that frame first. The test reads
// positions, contacts and statuses from the scene and BackBufferPixels reads the picture.
//
// Every harness test is watched by the test support: a report-log line or a close request
// (an index out of range, a WM_CLOSE) that the test did not declare fails it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "actors/hero.h"
#include "play/play_scene.h"
#include "records/stage_data.h"
#include "support/test_support.h"

namespace playtest {

class PlayHarness {
 public:
  explicit PlayHarness(int bpp = 32);
  ~PlayHarness();
  PlayHarness(const PlayHarness&) = delete;
  PlayHarness& operator=(const PlayHarness&) = delete;

  // A fresh CurrentStage of w x h tiles at hit-check level 1 with no banners, time limit, music
  // or deletion areas.
  StageData& Stage(int w, int h, int hitCheckLevel = 1);
  // A rectangle of placed blocks (stage tiles) of one hit kind.
  void Block(int tx, int ty, int w = 1, int h = 1, int hitKind = 1);
  CharacterDefinition& Hero(int tx, int ty);
  CharacterDefinition& Character(int tx, int ty);
  ItemDefinition& Item(int tx, int ty);

  // Enters the play scene and steps it until it plays (at most `limit` frames).
  void Start(int limit = 400);
  // One displayed frame with these keys of player 1 held (direction and button bits).
  void Frame(std::uint16_t directions = 0, std::uint16_t buttons = 0);
  void Frames(int n, std::uint16_t directions = 0, std::uint16_t buttons = 0);

  PlayScene& Scene();
  HeroChara& Hero();
  // BackBuffer as 0x00RRGGBB, top row first (640 x 480), and one pixel of it.
  std::vector<std::uint32_t> BackBufferPixels();
  std::uint32_t Pixel(int x, int y);
  bool LayerStarted() const { return layerStarted_; }

 private:
  ScopedGameFolder folder_;
  SavedGlobals globals_;
  bool layerStarted_ = false;
};

// An item command that adds `amount` to the score.
CommandRecord AddScoreCommand(int amount);

// Copies the built sample project into "data" (the test's own folder) and loads its database,
// system data and common palette as the program's start does; `globals` keeps what this
// changes. Call it under ASSERT_NO_FATAL_FAILURE.
void LoadSampleProject(SavedGlobals& globals);

}  // namespace playtest
