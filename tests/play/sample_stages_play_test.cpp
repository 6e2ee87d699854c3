// Every stage of the sample project sets up as a running stage and plays for a while with no
// keys held, without a report line or a close request.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/stage_loading.h"
#include "records/system_data.h"
#include "support/param_names.h"

namespace {

class SampleStagePlay : public ::testing::TestWithParam<std::string> {};

TEST_P(SampleStagePlay, SetsUpAndPlays) {
  playtest::PlayHarness play;
  SavedGlobals g;
  ASSERT_NO_FATAL_FAILURE(playtest::LoadSampleProject(g));
  SystemData.recordReplays = 0;
  ASSERT_EQ(LoadStageFile(GetParam().c_str(), 1, &StageOriginal), 1) << GetParam();

  int placedCharacters = 0;
  // A formation places its members beside the first (the moving platform is two tiles).
  for (const CharacterDefinition& c : CurrentStage.placedCharacters)
    if (c.operatedBy == 1) placedCharacters += 1 + std::max(0, static_cast<int>(c.formationSize));
  const size_t placedItems = CurrentStage.placedItems.size();
  play.Start();
  PlayScene& s = play.Scene();
  ASSERT_EQ(s.Heroes.size(), 1u);
  EXPECT_EQ(static_cast<int>(s.CharaList.size()), placedCharacters);
  EXPECT_EQ(s.ItemList.size(), placedItems);
  play.Frames(300);
  EXPECT_EQ(s.State, PLAY_MAIN);
  EXPECT_EQ(play.Hero().Dying, 0);
  EXPECT_EQ(static_cast<int>(play.Hero().Bottom) & 31, 31) << "the hero stands on a tile";
  EXPECT_EQ(s.PlayFrames, 300);
}

INSTANTIATE_TEST_SUITE_P(Stages, SampleStagePlay,
                         ::testing::Values("data\\stg4\\Stage01.stg4", "data\\stg4\\Stage02.stg4",
                                           "data\\stg4\\Stage03.stg4", "data\\stg4\\c01-1.stg4",
                                           "data\\stg4\\c01-2.stg4", "data\\stg4\\c01-3.stg4", "data\\stg4\\c02-1.stg4",
                                           "data\\stg4\\c03-1.stg4"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           const std::string file = info.param.substr(info.param.rfind('\\') + 1);
                           return ParamName(file.substr(0, file.find('.')));
                         });

}  // namespace
