// Every story and challenge stage of the sample is finished by a simple player: hold right, jump
// before a gap, a wall, spikes or an enemy ahead, keep button 2 held for shots. Nothing waits,
// nothing turns back. A stage that needs more than that (a gap too wide, a wall too high, an
// enemy that cannot be passed) fails here with where the hero got stuck or fell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "play/live_limits.h"
#include "support/play_harness.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/stage_loading.h"
#include "records/system_data.h"
#include "support/param_names.h"

namespace {

constexpr std::uint16_t kRightKey = 2, kJumpButton = 1, kShotButton = 2;

struct RouteResult {
  bool goalTaken = false;
  int frames = 0;
  int deaths = 0;
  std::string log;
  std::size_t most[kLiveListCount] = {};  // the most live objects of each list at once
};

class SampleRoute : public ::testing::TestWithParam<std::string> {
 protected:
  // What lies ahead of the hero decides a jump: no floor under the next columns, a solid or
  // killing tile in front of its body, or an enemy close ahead at its height.
  static bool ObstacleAhead(PlayScene& s, const HeroChara& hero) {
    const int front = static_cast<int>(hero.Right) + 1;
    const int feetRow = (static_cast<int>(hero.Bottom) + 1) >> 5;
    for (int dx = 0; dx <= 40; dx += 8) {
      const int column = (front + dx) >> 5;
      const MapBlock& floor = s.BlockAt(s.CellOf(column, feetRow));
      if (floor.HitKind != 1) return true;
      for (int y = static_cast<int>(hero.Y); y <= static_cast<int>(hero.Bottom); y += 8) {
        if (dx > 40) break;
        if (s.BlockAt(s.CellOf(column, y >> 5)).HitKind != 0) return true;
      }
    }
    for (const EnemyChara& c : s.CharaList) {
      if (c.Dying || !c.Present || c.Def.blockCharacter) continue;
      if (c.X > hero.Right && c.X - hero.Right < 56 && c.Bottom >= hero.Y - 8 && c.Y <= hero.Bottom + 8) return true;
    }
    return false;
  }

  static RouteResult Play(playtest::PlayHarness& play, int limit) {
    RouteResult r;
    PlayScene& s = play.Scene();
    int jumpFrames = 0, restFrames = 0;
    double lastX = play.Hero().X;
    int stuck = 0;
    for (; r.frames < limit; ++r.frames) {
      for (int l = 0; l < kLiveListCount; ++l) r.most[l] = std::max(r.most[l], LiveCount(s, static_cast<LiveList>(l)));
      r.goalTaken = std::none_of(s.ItemList.begin(), s.ItemList.end(),
                                 [](const ItemObject& i) { return i.Def.name == "ゴールの旗"; });
      if (r.goalTaken) return r;
      if (s.State != PLAY_MAIN) {
        play.Frame();
        continue;
      }
      HeroChara& hero = play.Hero();
      if (hero.Dying) {
        ++r.deaths;
        std::ostringstream where;
        where << "died at column " << (static_cast<int>(hero.X) >> 5) - 10 << " row "
              << (static_cast<int>(hero.Y) >> 5) - 10 << " hp " << hero.Hp << " after " << r.frames << " frames; ";
        r.log += where.str();
        return r;
      }
      std::uint16_t buttons = (r.frames / 2) % 2 ? kShotButton : 0;
      if (jumpFrames > 0) {
        --jumpFrames;
        buttons |= kJumpButton;
        if (jumpFrames == 0) restFrames = 4;
      } else if (restFrames > 0) {
        --restFrames;
      } else if (!hero.JumpStarted && !hero.Airborne && ObstacleAhead(s, hero)) {
        jumpFrames = 16;
        buttons |= kJumpButton;
      }
      play.Frame(kRightKey, buttons);
      stuck = std::fabs(hero.X - lastX) < 0.5 ? stuck + 1 : 0;
      lastX = hero.X;
      if (stuck > 240) {
        std::ostringstream where;
        where << "stuck at column " << (static_cast<int>(hero.X) >> 5) - 10 << "; ";
        r.log += where.str();
        return r;
      }
    }
    r.log += "ran out of frames; ";
    return r;
  }
};

TEST_P(SampleRoute, HoldingRightJumpingAndShootingTakesTheGoal) {
  playtest::PlayHarness play;
  SavedGlobals g;
  ASSERT_NO_FATAL_FAILURE(playtest::LoadSampleProject(g));
  SystemData.recordReplays = 0;
  ASSERT_EQ(LoadStageFile(GetParam().c_str(), 1, &StageOriginal), 1) << GetParam();
  play.Start();
  const int startScore = GameProgress.score;
  RouteResult r = Play(play, 60 * 120);
  ASSERT_TRUE(r.goalTaken) << r.log;
  EXPECT_EQ(play.Hero().Dying, 0);
  // The bounds on what commands may create lie far beyond what the sample's play ever holds.
  for (int l = 0; l < kLiveListCount; ++l) EXPECT_LT(r.most[l] * 8, kLiveLimits[l]) << "list " << l;
  PlayScene& s = play.Scene();
  for (int f = 0; f < 300 && s.State != PLAY_RESULT; ++f) play.Frame();
  EXPECT_EQ(s.State, PLAY_RESULT) << "the goal clears the stage";
  EXPECT_GT(GameProgress.score, startScore) << "coins or enemies on the way give score";
}

INSTANTIATE_TEST_SUITE_P(Stages, SampleRoute,
                         ::testing::Values("data\\stg4\\Stage01.stg4", "data\\stg4\\Stage02.stg4",
                                           "data\\stg4\\Stage03.stg4", "data\\stg4\\c01-1.stg4",
                                           "data\\stg4\\c01-2.stg4", "data\\stg4\\c01-3.stg4", "data\\stg4\\c02-1.stg4",
                                           "data\\stg4\\c03-1.stg4"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           const std::string file = info.param.substr(info.param.rfind('\\') + 1);
                           return ParamName(file.substr(0, file.find('.')));
                         });

}  // namespace
