// Two sample stages played one after the other in one process: the second stage shows only its
// own background pictures, whichever way it is entered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "gfx/surface_table.h"
#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/stage_loading.h"
#include "records/system_data.h"
#include "scene/scene_manager.h"

namespace {

constexpr int kBackgroundSurface = 55;

class StagePicturesBetweenStages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(play_.LayerStarted());
    ASSERT_NO_FATAL_FAILURE(playtest::LoadSampleProject(globals_));
    SystemData.recordReplays = 0;
  }

  void Load(const char* stage) {
    ASSERT_EQ(LoadStageFile(stage, 1, &StageOriginal), 1) << stage;
    CurrentStage.showStageBanner = CurrentStage.showSecondBanner = 0;
    StageOriginal.showStageBanner = StageOriginal.showSecondBanner = 0;
  }

  // Steps until the scene plays again (at most `limit` frames).
  void PlayAgain(int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      play_.Frame();
      if (CurrentPlayScene && CurrentPlayScene->State == PLAY_MAIN) return;
    }
    ADD_FAILURE() << "the play scene did not reach the playing state";
  }

  // The first stage of the pair has two picture layers, the second one.
  void ExpectOnlyTheSecondStagesPictures() {
    ASSERT_EQ(CurrentStage.backgrounds.size(), 1u);
    EXPECT_GT(SurfaceTable[kBackgroundSurface].nWidth, 0) << "its one layer is loaded";
    for (int i = 1; i < 8; ++i) {
      EXPECT_EQ(SurfaceTable[kBackgroundSurface + i].nWidth, 0) << "background surface " << i;
      EXPECT_EQ(SurfaceFileTable[kBackgroundSurface + i].szFileName[0], 0) << "background file " << i;
    }
  }

  playtest::PlayHarness play_;
  SavedGlobals globals_;
};

TEST_F(StagePicturesBetweenStages, NextStageOfASeriesDropsTheLayersItLacks) {
  Load("data\\stg4\\Stage02.stg4");
  ASSERT_GE(CurrentStage.backgrounds.size(), 2u) << "stage 2 has two layers of cave walls";
  play_.Start();
  play_.Frames(30);
  ASSERT_GT(SurfaceTable[kBackgroundSurface + 1].nWidth, 0) << "the second layer is loaded";

  // The next stage of a series: loaded while the scene plays, entered from the play scene itself.
  Load("data\\stg4\\Stage03.stg4");
  globals_.Set(GameProgress.seriesFlag, 1);
  SceneManager.NextScene = SCENE_PLAY;
  CurrentPlayScene->State = PLAY_FADE_OUT;
  PlayAgain();
  ExpectOnlyTheSecondStagesPictures();
}

TEST_F(StagePicturesBetweenStages, StageEnteredFromAnotherSceneDropsTheLayersItLacks) {
  Load("data\\stg4\\Stage02.stg4");
  play_.Start();
  play_.Frames(30);
  SceneManager.DestroyAllScenes();
  Load("data\\stg4\\Stage03.stg4");
  play_.Start();
  ExpectOnlyTheSecondStagesPictures();
}

}  // namespace
