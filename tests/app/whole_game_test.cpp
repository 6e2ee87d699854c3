// The sample game played from the title by the scripted player (whole_game_driver.h), on both
// back ends: the story to its end, saved and continued, then a challenge series with a ranking
// entry; and a replay saved in a stage plays back the same run from the title's replay item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gfx/dd_blit.h"
#include "gfx/graphics.h"
#include "platform/encoding.h"
#include "play/play_scene.h"
#include "play/replays.h"
#include "play/run_progress.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "scene/scene_manager.h"
#include "scenes/rankings.h"
#include "support/test_support.h"
#include "whole_game_driver.h"

namespace fs = std::filesystem;

namespace {

std::string OnDisk(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Whether the run looked at a screen whose name starts so ("options 1." the options list).
bool LookedAt(const wholegame::Session& game, const std::string& screen) {
  const std::vector<std::string>& looked = game.ScreensLookedAt();
  return std::any_of(looked.begin(), looked.end(), [&](const std::string& s) { return s.rfind(screen, 0) == 0; });
}

class WholeGame : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wholegame::PutSampleGame(VELMAROTH_GAME_DIR, GetParam())) << "build the sample_project target first";
    // The OGG module sits beside the program, and this test program is not in the game folder.
    AllowReportLine("oggの初期化に失敗");
  }
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

TEST_P(WholeGame, TheStoryToItsEndSavedAndContinued) {
  wholegame::Session game;
  ASSERT_TRUE(game.Started()) << game.Failure();
  wholegame::WholeGameRun run;
  ASSERT_TRUE(wholegame::PlayStory(game, &run)) << game.Failure();

  // Every story stage was played to its clear, in map order, each adding to the total.
  ASSERT_EQ(run.story.size(), WorldMap.nodes.size());
  int total = 0;
  for (const wholegame::StageOutcome& s : run.story) {
    EXPECT_TRUE(s.cleared) << s.stageFile;
    EXPECT_GT(s.score, 0) << s.stageFile << ": coins and enemies score";
    total += s.score;
  }
  // The save of slot 1 brought the whole story back: every stage cleared with its best, the
  // last run's total, and the bests' sum.
  EXPECT_EQ(run.clearedAfterContinue, std::vector<int>(WorldMap.nodes.size(), 1));
  EXPECT_EQ(run.scoreAfterContinue, run.story.back().score);
  SaveData slot;
  ASSERT_EQ(slot.LoadFile("user_data\\story\\Story01.dat"), 1);
  EXPECT_EQ(slot.autoSave, 1);
  for (const wholegame::StageOutcome& s : run.story) EXPECT_EQ(FindStageBest(slot, s.stageName), s.score) << s.stageName;
  EXPECT_EQ(slot.bestTotal, total);
  EXPECT_FALSE(run.replay.empty()) << "F1 on the first result saved no replay";
  EXPECT_TRUE(fs::is_regular_file(OnDisk(run.replay))) << run.replay;

  // Title, map, then play and map for each stage (the map menu twice after the first: save,
  // auto-save), the map menu to the title, the map continued, the map menu to the title.
  std::vector<int> expected = {SCENE_TITLE, SCENE_WORLD_MAP};
  for (size_t i = 0; i < run.story.size(); ++i) {
    expected.insert(expected.end(), {SCENE_PLAY, SCENE_WORLD_MAP});
    if (i == 0) expected.insert(expected.end(), {SCENE_MAP_MENU, SCENE_WORLD_MAP, SCENE_MAP_MENU, SCENE_WORLD_MAP});
  }
  expected.insert(expected.end(), {SCENE_MAP_MENU, SCENE_TITLE, SCENE_WORLD_MAP, SCENE_MAP_MENU, SCENE_TITLE});
  EXPECT_EQ(game.ScenesEntered(), expected);

  // Lives carry from stage to stage: each miss takes one, and each step of the extra-life score
  // a stage scores gives one.
  ASSERT_EQ(SystemData.infiniteLives.at(0), 0) << "the story has lives";
  ASSERT_NE(SystemData.extraLifeSwitch, 0);
  ASSERT_GT(SystemData.extraLifeScore, 0);
  int lives = SystemData.startLives.at(0) - 1, extra = 0;
  for (const wholegame::StageOutcome& s : run.story) {
    extra += s.score / SystemData.extraLifeScore;
    lives = std::min(99, lives - s.misses + s.score / SystemData.extraLifeScore);
    EXPECT_EQ(s.livesLeft, lives) << s.stageFile;
  }
  EXPECT_GT(extra, 0) << "the story's scores earn extra lives";

  // Each screen was looked at as the player met it: the title's menu and save list, the map, its
  // question and rankings, the map menu's lists and questions, the stage's banner, play and result.
  for (const char* screen :
       {"title 1.", "title 2.", "world map 1.", "world map 2.", "world map rankings", "map menu 1.", "map menu 2.",
        "map menu 3.", "map menu 5.", "play 1.", "play 2.", "play 4."})
    EXPECT_TRUE(LookedAt(game, screen)) << screen;
}

TEST_P(WholeGame, AChallengeSeriesEnteredInTheRankings) {
  wholegame::Session game;
  ASSERT_TRUE(game.Started()) << game.Failure();
  wholegame::WholeGameRun run;
  ASSERT_TRUE(wholegame::PlayChallenge(game, &run)) << game.Failure();

  // Each part of the series cleared one after the other; the last one's run entered under the
  // fixed name of the options.
  ASSERT_GE(run.challenge.size(), 2u) << "the first challenge is a series";
  int total = 0;
  for (const wholegame::StageOutcome& s : run.challenge) {
    EXPECT_TRUE(s.cleared) << s.stageFile;
    total += s.score;
  }
  for (size_t i = 0; i + 1 < run.challenge.size(); ++i) EXPECT_FALSE(run.challenge[i].rankingEntered);
  EXPECT_TRUE(run.challenge.back().rankingEntered);
  EXPECT_EQ(OptionData.rankingEntryMode, 1);
  SaveData challenge;
  ASSERT_EQ(challenge.LoadFile("user_data\\challenge\\Challenge.dat"), 1);
  ASSERT_FALSE(challenge.challengeResults.empty());
  EXPECT_EQ(challenge.challengeResults[0].cleared, 1);
  EXPECT_EQ(challenge.challengeResults[0].best, total) << "the series' total";
  RankingFileRecord ranking;
  ASSERT_EQ(LoadRankingFile(ranking, 1, "data\\stg4\\c01."), 1);
  ASSERT_FALSE(ranking.tables.empty());
  ASSERT_FALSE(ranking.tables[0].entries.empty());
  EXPECT_EQ(ranking.tables[0].entries[0].used, 1);
  EXPECT_EQ(ranking.tables[0].entries[0].name, OptionData.rankingName);
  EXPECT_EQ(ranking.tables[0].entries[0].score, total);
  EXPECT_EQ(ranking.tables[0].entries[1].used, 0);

  const std::vector<int> expected = {SCENE_TITLE, SCENE_OPTIONS,          SCENE_TITLE,
                                     SCENE_CHALLENGE_SELECT, SCENE_PLAY, SCENE_CHALLENGE_SELECT, SCENE_TITLE};
  EXPECT_EQ(game.ScenesEntered(), expected);
  for (const char* screen : {"options 1.1", "options 1.2", "challenge select 1.", "challenge select rankings"})
    EXPECT_TRUE(LookedAt(game, screen)) << screen;
}

// Runs that draw nothing the back ends draw apart, on the software one.
class WholeGameSoftware : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wholegame::PutSampleGame(VELMAROTH_GAME_DIR, 0)) << "build the sample_project target first";
    AllowReportLine("oggの初期化に失敗");
  }
  ScopedGameFolder folder_;
  ReportLogCapture log_;
};

// The careless player misses the first story stage until no life is left: a miss with lives left
// opens the continue menu (its retry plays the stage again, its other row goes back to the map),
// and one with none left ends the game, whose screen leads to the title.
TEST_F(WholeGameSoftware, TheStoryPlayedIntoAGameOverThroughTheContinueMenu) {
  wholegame::Session game;
  ASSERT_TRUE(game.Started()) << game.Failure();
  ASSERT_EQ(SystemData.infiniteLives.at(0), 0) << "the story has lives";
  wholegame::GameOverRun run;
  ASSERT_TRUE(wholegame::PlayIntoGameOver(game, &run)) << game.Failure();

  EXPECT_TRUE(run.gameOver);
  // One life is in play from the start; every miss takes one until none is left.
  std::vector<int> countdown;
  for (int left = SystemData.startLives.at(0) - 2; left >= 0; --left) countdown.push_back(left);
  EXPECT_EQ(run.livesAtContinue, countdown);
  EXPECT_EQ(run.livesAtGameOver, 0);
  ASSERT_GE(run.continueRows.size(), 2u);
  EXPECT_EQ(run.continueRows[0], 0);
  EXPECT_EQ(run.continueRows[1], 1);
  const std::vector<int> scenes = {SCENE_TITLE, SCENE_WORLD_MAP, SCENE_PLAY, SCENE_WORLD_MAP, SCENE_PLAY, SCENE_TITLE};
  EXPECT_EQ(game.ScenesEntered(), scenes);
  for (const char* screen : {"play 5.", "play 6."}) EXPECT_TRUE(LookedAt(game, screen)) << screen;
}

// Each row of the options screen changes the value its label names, and the row that reads
// "back" goes back.
TEST_F(WholeGameSoftware, TheOptionsRowsChangeTheValuesTheyName) {
  wholegame::Session game;
  ASSERT_TRUE(game.Started()) << game.Failure();
  std::vector<wholegame::OptionRow> rows;
  ASSERT_TRUE(wholegame::ReadOptionRows(game, &rows)) << game.Failure();

  // What a player takes a label to name, by a word in it (the first word found decides).
  const std::pair<const char*, const char*> kWords[] = {
      {"パレット", "palette set"}, {"BGM", "music"},           {"音楽", "music"},      {"効果音", "sound volume"},
      {"SE", "sound volume"},      {"登録名", "ranking name"}, {"登録", "entry mode"}, {"もどる", "back"}};
  std::set<std::string> reached;
  for (const wholegame::OptionRow& row : rows) {
    std::string named;
    for (const auto& [word, value] : kWords)
      if (named.empty() && row.label.find(word) != std::string::npos) named = value;
    EXPECT_EQ(row.changes, named) << "the row labelled \"" << Cp932ToUtf8(row.label) << "\"";
    reached.insert(row.changes);
  }
  EXPECT_EQ(reached,
            (std::set<std::string>{"palette set", "music", "sound volume", "entry mode", "ranking name", "back"}));
  EXPECT_TRUE(LookedAt(game, "options 1.2")) << "a value being edited";
}

// Positions and score by playing frame of one attempt; a new attempt starts a new trace.
struct Trace {
  int frame;
  double x, y;
  int score;
  int hp;
};

class AttemptTrace {
 public:
  void Add(const PlayScene& s) {
    if (s.PlayFrames == 0) return;  // the banner's last frame
    if (s.PlayFrames <= last_) frames_.clear();
    last_ = s.PlayFrames;
    const HeroChara& h = s.Heroes.at(0);
    frames_.push_back({s.PlayFrames, h.X, h.Y, GameProgress.score, h.Hp});
  }
  const std::vector<Trace>& Frames() const { return frames_; }

 private:
  std::vector<Trace> frames_;
  int last_ = 1 << 30;
};

TEST_P(WholeGame, AReplaySavedInAStagePlaysTheSameRunFromTheTitle) {
  wholegame::Session game;
  ASSERT_TRUE(game.Started()) << game.Failure();
  ASSERT_TRUE(game.ChooseTitleItem(0)) << game.Failure();
  ASSERT_TRUE(game.EnterMapStage(WorldMap.nodes.at(0).column)) << game.Failure();
  AttemptTrace live;
  game.onPlayingFrame = [&](const PlayScene& s) { live.Add(s); };
  wholegame::StageOutcome outcome;
  // F1 on the result: the attempt that cleared the stage.
  ASSERT_TRUE(game.PlayStage(12000, &outcome, true)) << game.Failure();
  ASSERT_EQ(game.SavedReplays().size(), 1u) << "F1 saved no replay";
  const std::string path = game.SavedReplays()[0];
  EXPECT_TRUE(fs::is_regular_file(OnDisk(path))) << path;
  const std::vector<Trace> attempt = live.Frames();
  ASSERT_GT(attempt.size(), 60u);
  EXPECT_GT(attempt.back().x - attempt.front().x, 640.0) << "the hero crossed the stage";
  EXPECT_EQ(attempt.back().score, outcome.score);
  ASSERT_TRUE(game.MapMenuToTitle()) << game.Failure();

  AttemptTrace replay;
  game.onPlayingFrame = [&](const PlayScene& s) { replay.Add(s); };
  game.ChooseReplayToLoad(path);
  ASSERT_TRUE(game.ChooseTitleItem(4)) << game.Failure();
  ASSERT_TRUE(game.ReachScene(SCENE_PLAY, PLAY_MAIN, 900)) << game.Failure();
  EXPECT_EQ(SceneManager.TitleItem, 4);
  const size_t n = attempt.size();
  ASSERT_TRUE(game.RunUntil([&] { return replay.Frames().size() >= n; }, static_cast<int>(n) + 900,
                            "the replay's frames"))
      << game.Failure();
  for (size_t i = 0; i < n; ++i) {
    const Trace& a = attempt[i];
    const Trace& b = replay.Frames()[i];
    ASSERT_EQ(a.frame, b.frame);
    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.score == b.score && a.hp == b.hp)
        << "playing frame " << a.frame << ": live (" << a.x << ", " << a.y << ") score " << a.score << " hp " << a.hp
        << ", replay (" << b.x << ", " << b.y << ") score " << b.score << " hp " << b.hp;
  }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, WholeGame, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("Software") : std::string("OpenGl");
                         });

// A file of the game folder as bytes, with what the wall clock put in cleared: the time of a save
// (progress, or a replay's progress snapshot) and a replay's seed, which a stage draws from the
// clock and the replay keeps. Written again by the program's own writers.
std::string WithoutSaveTime(const std::string& file) {
  const std::string copy = "normalised.tmp";
  std::error_code ec;
  fs::remove(copy, ec);
  if (file.find("rpl4") != std::string::npos) {
    ReplayRecord record;
    StageData stage, settings;
    SaveData snapshot;
    if (!ReadStageOrReplayFile(record, file.c_str(), stage, settings, snapshot)) return "";
    snapshot.saveTime = SaveTime{};
    record.seed = 0;
    if (!WriteReplayFile(record, copy.c_str(), stage, settings, snapshot)) return "";
  } else if (file.size() > 4 && file.compare(file.size() - 4, 4, ".dat") == 0 && file.find("Option") == std::string::npos) {
    SaveData progress;
    if (!progress.LoadFile(file)) return "";
    progress.saveTime = SaveTime{};
    if (!progress.SaveFile(copy)) return "";
  } else {
    fs::copy_file(OnDisk(file), copy, ec);
  }
  std::ifstream in(copy, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole game's recorded keys, written by the run and read back, play the same game again in
// a fresh game folder: the same scenes, and byte for byte the same saves, rankings and replay
// (but for what the wall clock put in). The sample's play is decided by the keys alone.
TEST(WholeGameInput, TheRecordedKeysOfAWholeGamePlayItAgain) {
  AllowReportLine("oggの初期化に失敗");
  std::vector<std::string> files = {"user_data\\story\\Story01.dat", "user_data\\challenge\\Challenge.dat",
                                    "user_data\\Option.dat"};
  std::vector<std::string> bytes;
  std::vector<int> scenes;
  std::string recorded, rankingPath;
  {
    ScopedGameFolder first;
    ReportLogCapture log;
    ASSERT_TRUE(wholegame::PutSampleGame(VELMAROTH_GAME_DIR, 0)) << "build the sample_project target first";
    wholegame::Session game;
    ASSERT_TRUE(game.Started()) << game.Failure();
    wholegame::WholeGameRun run;
    ASSERT_TRUE(wholegame::PlayWholeGame(game, &run)) << game.Failure();
    first.WriteFile("whole_game_input.txt", wholegame::InputText(game.Input()));
    recorded = first.ReadFile("whole_game_input.txt");
    scenes = game.ScenesEntered();
    ASSERT_EQ(RankingFilePath(rankingPath, 1, "data\\stg4\\c01."), 1);
    files.push_back(rankingPath);
    files.push_back(run.replay);
    for (const std::string& f : files) bytes.push_back(WithoutSaveTime(f));
  }
  std::vector<std::uint32_t> keys;
  ASSERT_TRUE(wholegame::ParseInputText(recorded, &keys));
  ASSERT_GT(keys.size(), 1000u);

  ScopedGameFolder second;
  ReportLogCapture log;
  ASSERT_TRUE(wholegame::PutSampleGame(VELMAROTH_GAME_DIR, 0));
  wholegame::Session game;
  ASSERT_TRUE(game.Started()) << game.Failure();
  ASSERT_TRUE(game.PlayInput(keys)) << game.Failure();
  EXPECT_EQ(game.ScenesEntered(), scenes);
  EXPECT_EQ(game.Input(), keys);
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string again = WithoutSaveTime(files[i]);
    EXPECT_FALSE(again.empty()) << files[i];
    EXPECT_TRUE(again == bytes[i]) << files[i] << " differs";
  }
}

// The picture the README shows: the first story stage a few seconds into the scripted play.
TEST(WholeGameScreenshot, WritesASampleStageForTheReadme) {
  ScopedGameFolder folder;
  ReportLogCapture log;
  ASSERT_TRUE(wholegame::PutSampleGame(VELMAROTH_GAME_DIR, 0)) << "build the sample_project target first";
  AllowReportLine("oggの初期化に失敗");
  wholegame::Session game;
  ASSERT_TRUE(game.Started()) << game.Failure();
  ASSERT_TRUE(game.ChooseTitleItem(0)) << game.Failure();
  ASSERT_TRUE(game.EnterMapStage(WorldMap.nodes.at(0).column)) << game.Failure();
  game.PlayFrames(150);
  ASSERT_EQ(game.Failure(), "");
  ASSERT_EQ(CurrentPlayScene->State, PLAY_MAIN);
  const fs::path target = fs::path(VELMAROTH_GAME_DIR).parent_path() / "screenshots" / "sample_stage.png";
  fs::create_directories(target.parent_path());
  ASSERT_TRUE(DDSaveBackBufferPng(target.string().c_str())) << target;
  std::vector<std::uint32_t> rgb(640 * 480);
  ASSERT_TRUE(DDReadSurfaceRgb(&BackBuffer, rgb.data(), 640, 480));
  std::sort(rgb.begin(), rgb.end());
  const auto colours = std::unique(rgb.begin(), rgb.end()) - rgb.begin();
  EXPECT_GT(colours, 24) << "the frame shows a drawn stage, not a fill";
}

}  // namespace
