/*
 * Checks replay records on their way from input frames to a file and back. Recording folds equal
 * frames into runs and playback unfolds them again; a file carries a version, a stage, the record
 * and a snapshot of the progress. The helpers build these parts as raw bytes, so that tests can
 * join, cut or damage them without the replay writer. Loading, saving and the hot keys work on
 * global state, which is why the fixture saves the stage and progress and empties CurrentReplay
 * and PreviousReplay around each test. Sounds and window requests are caught by a RequestProbe,
 * refusals by their report lines.
 */
#include "play/replays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scene/scene_manager.h"
#include "scenes/title_scene.h"
#include "platform/input_devices.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/player_input.h"
#include "support/request_probe.h"
#include "support/test_support.h"

namespace {

// The body of a stage (everything after the version) as the stage file layout stores it.
std::string StageBody(DataVersion version, int width) {
  // Save lays the stage out by the global WriteVersion, so it is switched for this one call and
  // must be put back before returning; otherwise later writes in the same test would use the old
  // layout.
  const DataVersion saved = WriteVersion;
  WriteVersion = version;
  StageData s;
  s.width = width;
  CharacterDefinition hero;
  hero.graphicNumber = 3;
  hero.operatedBy = 0;
  hero.tileX = 4;
  s.placedCharacters.push_back(hero);
  RecordFile* f = OpenRecordBufferForWrite();
  s.Save(*f);
  const auto& bytes = f->Contents();
  // Drops the 4 bytes of the version, so that a test can put its own in front. The copy is made
  // before the record is closed.
  std::string body(bytes.begin() + 4, bytes.end());
  CloseRecordFile(f);
  WriteVersion = saved;
  // Files before version 173 have no end marker.
  if (version <= 172) body.resize(body.size() - 4);
  return body;
}

// Builds the progress part of a file, again without its 4 leading version bytes. It takes no
// version argument: the layout follows the WriteVersion in force, which SetUp has set to the
// current one.
std::string SnapshotBody(int totalScore) {
  SaveData p;
  ResetSaveData(p);
  p.totalScore = totalScore;
  p.currentStageName = "forest.";
  RecordFile* f = OpenRecordBufferForWrite();
  p.Save(*f);
  const auto& bytes = f->Contents();
  std::string body(bytes.begin() + 4, bytes.end());
  CloseRecordFile(f);
  return body;
}

// Seed 0x12345678 and 100 frames of right with no button: 40 bytes.
std::string HundredFramesRight() {
  // After three leading words come four lists, each a count followed by its entries: direction
  // values, button values, direction runs, button runs. Values take 2 bytes, the rest 4, so nine
  // words and two values give 36 + 4 = 40 bytes.
  return Le32(1) + Le32(0x12345678) + Le32(0) + Le32(1) + Le16(2) + Le32(1) + Le16(0) + Le32(1) + Le32(100) +
         Le32(1) + Le32(100);
}

class ReplaysTest : public ::testing::Test {
 protected:
  // Keeps copies of the globals that loading a replay overwrites, and starts with both records
  // empty so that no test sees frames recorded by another.
  void SetUp() override {
    WriteVersion = kCurrentDataVersion;
    savedStage_ = CurrentStage;
    savedOriginal_ = StageOriginal;
    savedProgress_ = GameProgress;
    // An empty file is enough to make the replay folder exist, which the saving tests need.
    folder_.WriteFile("user_data/rpl4/.keep", "");
    ClearReplayRecord(CurrentReplay);
    ClearReplayRecord(PreviousReplay);
  }
  // Also lets go of the function keys and resets TitleItem, since the hot key test may stop on a
  // failed assertion before it does so itself.
  void TearDown() override {
    CurrentStage = savedStage_;
    StageOriginal = savedOriginal_;
    GameProgress = savedProgress_;
    ClearReplayRecord(CurrentReplay);
    ClearReplayRecord(PreviousReplay);
    ReleaseAllKeys();
    SceneManager.TitleItem = 0;
  }
  StageData savedStage_, savedOriginal_;
  SaveData savedProgress_;
  ScopedGameFolder folder_;
};

TEST_F(ReplaysTest, AFileWrittenByteByByteLoadsAndPlays) {
  ASSERT_EQ(HundredFramesRight().size(), 40u);
  // The order of the parts is fixed: version, stage, record, snapshot.
  folder_.WriteFile("user_data/rpl4/forest_00.rpl4_693",
                    Le32(693) + StageBody(693, 77) + HundredFramesRight() + SnapshotBody(4321));
  ReplayRecord record;
  StageData stage, settings;
  SaveData snapshot;
  ASSERT_EQ(ReadStageOrReplayFile(record, "user_data\\rpl4\\forest_00.rpl4_693", stage, settings, snapshot), 1);
  EXPECT_EQ(record.seed, 0x12345678);
  EXPECT_EQ(stage.width, 77);
  // The file stores one stage, yet two are filled from it: the full one and a settings copy that
  // has the same width but none of the placed lists.
  EXPECT_EQ(settings.width, 77);
  EXPECT_TRUE(settings.placedCharacters.empty()) << "the settings copy holds no placed lists";
  EXPECT_TRUE(settings.paletteBlocks.empty());
  EXPECT_EQ(stage.placedCharacters.size(), 1u);
  EXPECT_EQ(snapshot.totalScore, 4321);
  EXPECT_EQ(snapshot.currentStageName, "forest.");

  PlayerInput input;
  for (int frame = 0; frame < 100; ++frame) {
    // Cleared before each call, so the 2 found afterwards was set by this frame and not left over
    // from the one before.
    input.Directions = 0;
    input.Buttons = 0;
    ASSERT_EQ(PlayReplayFrame(record, input), 0) << frame;
    ASSERT_EQ(input.Directions, 2) << frame;
    ASSERT_EQ(input.Buttons, 0) << frame;
  }
  EXPECT_EQ(PlayReplayFrame(record, input), 1) << "the 101st frame is past the end";
}

TEST_F(ReplaysTest, RecordingMakesRunsAndAShorterStreamEndsPlayback) {
  ReplayRecord record;
  PlayerInput input;
  input.Directions = 2;
  // Equal frames only lengthen the last run: a hundred of them leave one value with a run of 100
  // in each stream.
  for (int i = 0; i < 100; ++i) RecordReplayFrame(record, input);
  ASSERT_EQ(record.directionValues, std::vector<int16_t>{2});
  ASSERT_EQ(record.directionRuns, std::vector<int32_t>{100});
  ASSERT_EQ(record.buttonValues, std::vector<int16_t>{0});
  ASSERT_EQ(record.buttonRuns, std::vector<int32_t>{100});
  // The two streams are cut into runs separately. Over the next two frames the direction stays 0,
  // one run of 2, while the buttons go from 1 to 3 and start a new run each time.
  input.Directions = 0;
  input.Buttons = 1;
  RecordReplayFrame(record, input);
  input.Buttons = 3;
  RecordReplayFrame(record, input);
  EXPECT_EQ(record.directionValues, (std::vector<int16_t>{2, 0}));
  EXPECT_EQ(record.directionRuns, (std::vector<int32_t>{100, 2}));
  EXPECT_EQ(record.buttonValues, (std::vector<int16_t>{0, 1, 3}));

  // The directions last 3 + 3 = 6 frames but the buttons only 2. Playback ends with the shorter
  // stream, so two frames are played.
  ReplayRecord shorter;
  shorter.directionValues = {1, 2};
  shorter.directionRuns = {3, 3};
  shorter.buttonValues = {4};
  shorter.buttonRuns = {2};
  int frames = 0;
  while (PlayReplayFrame(shorter, input) == 0) ++frames;
  EXPECT_EQ(frames, 2);
}

TEST_F(ReplaysTest, OurFileLoadsBackAndSavesByteIdentical) {
  CurrentStage = StageData();
  CharacterDefinition hero;
  hero.graphicNumber = 3;
  hero.operatedBy = 0;
  CurrentStage.placedCharacters.push_back(hero);
  CurrentStage.width = 40;
  StageOriginal.CopySettingsFrom(CurrentStage);
  // Set apart from the 40 in CurrentStage, so that the width read back shows which of the two
  // stages it was taken from.
  StageOriginal.width = 41;  // the settings part comes from the settings stage
  StageOriginal.Normalize();
  ReplayRecord record;
  record.seed = 99;
  PlayerInput input;
  for (int i = 0; i < 30; ++i) {
    // The divisors differ so that the streams change on different frames: 30 frames give direction
    // runs of 7, 7, 7, 7 and 2, and six button runs of 5.
    input.Directions = static_cast<uint16_t>(i / 7);
    input.Buttons = static_cast<uint16_t>(i / 5);
    RecordReplayFrame(record, input);
  }
  SaveData snapshot;
  ResetSaveData(snapshot);
  snapshot.totalScore = 777;
  ASSERT_EQ(WriteReplayFile(record, "user_data\\rpl4\\a.rpl4_693", CurrentStage, StageOriginal, snapshot), 1);
  const std::string first = folder_.ReadFile("user_data/rpl4/a.rpl4_693");

  ReplayRecord read;
  StageData stage, settings;
  SaveData readSnapshot;
  ASSERT_EQ(ReadStageOrReplayFile(read, "user_data\\rpl4\\a.rpl4_693", stage, settings, readSnapshot), 1);
  EXPECT_EQ(stage.width, 41);
  EXPECT_EQ(read.directionValues, record.directionValues);
  EXPECT_EQ(read.buttonRuns, record.buttonRuns);
  EXPECT_EQ(readSnapshot.totalScore, 777);
  // The second file is written purely from what was read. Equal bytes mean that nothing the writer
  // stores was lost or altered by the reader.
  ASSERT_EQ(WriteReplayFile(read, "user_data\\rpl4\\b.rpl4_693", stage, settings, readSnapshot), 1);
  EXPECT_EQ(folder_.ReadFile("user_data/rpl4/b.rpl4_693"), first);
}

TEST_F(ReplaysTest, OldFilesLoadWithoutTheSnapshot) {
  // A version 172 file ends right after the record: StageBody leaves out the end marker and no
  // snapshot follows.
  folder_.WriteFile("user_data/rpl4/old.rpl4_693", Le32(172) + StageBody(172, 55) + HundredFramesRight());
  ReportLogCapture log;
  ReplayRecord record;
  StageData stage, settings;
  SaveData snapshot;
  ResetSaveData(snapshot);
  // A value set beforehand, to show that loading such a file leaves the caller's progress alone
  // instead of resetting it.
  snapshot.totalScore = 12;
  ASSERT_EQ(ReadStageOrReplayFile(record, "user_data\\rpl4\\old.rpl4_693", stage, settings, snapshot), 1)
      << log.Text();
  EXPECT_EQ(stage.width, 55);
  EXPECT_EQ(record.seed, 0x12345678);
  EXPECT_EQ(snapshot.totalScore, 12) << "the progress keeps its values";
}

// Each case breaks one part of an otherwise complete file. The reader must refuse it as a whole,
// even when the parts before the damage could be read.
TEST_F(ReplaysTest, DamagedFilesAreRefusedWithAReportLineAndChangeNothing) {
  ExpectReportLine("user_data\\rpl4\\bad.rpl4_693 が壊れています");
  const std::string stage = StageBody(693, 66);
  const std::string snapshot = SnapshotBody(5);
  // Writes dirCount as given but at most 4 direction values and runs, so a count of 100000000
  // promises far more than the file holds. From 4 upwards the button run and the number of
  // direction runs are simply 1. A butRunCount of 0 leaves the one button value without a run.
  auto record = [](int32_t dirCount, int32_t dirRun, int32_t butRunCount) {
    std::string s = Le32(1) + Le32(7) + Le32(0) + Le32(dirCount);
    for (int i = 0; i < dirCount && i < 4; ++i) s += Le16(2);
    s += Le32(1) + Le16(0) + Le32(dirCount < 4 ? dirCount : 1);
    for (int i = 0; i < dirCount && i < 4; ++i) s += Le32(dirRun);
    s += Le32(butRunCount);
    for (int i = 0; i < butRunCount; ++i) s += Le32(5);
    return s;
  };
  std::string noMarker = stage;
  // The marker is the last 4 bytes of the stage part. It is overwritten and not cut off, so that
  // the record behind it still starts at the right place.
  std::memset(noMarker.data() + noMarker.size() - 4, 0, 4);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The cuts fall inside their part: the record is 40 bytes long, so keeping 30 ends it in the
  // middle of its direction run.
  const Case cases[] = {
      {"a run of 0 frames", Le32(693) + stage + record(1, 0, 1) + snapshot},
      {"a negative run", Le32(693) + stage + record(1, -4, 1) + snapshot},
      {"a count larger than the file", Le32(693) + stage + record(100000000, 1, 1) + snapshot},
      {"values without their runs", Le32(693) + stage + record(1, 5, 0) + snapshot},
      {"no end marker", Le32(693) + noMarker + HundredFramesRight() + snapshot},
      {"cut inside the record", Le32(693) + stage + HundredFramesRight().substr(0, 30)},
      {"cut inside the snapshot", Le32(693) + stage + HundredFramesRight() + snapshot.substr(0, 20)},
      {"cut inside the stage", Le32(693) + stage.substr(0, stage.size() / 2)},
  };
  for (const Case& c : cases) {
    ReportLogCapture log;
    folder_.WriteFile("user_data/rpl4/bad.rpl4_693", c.bytes);
    ReplayRecord target;
    // The targets hold values of their own (31, 3 and 9) before the call. A reader that filled
    // them while still checking the file would be caught by the comparisons below.
    target.seed = 31;
    StageData stageTarget, settings;
    stageTarget.width = 3;
    SaveData snapshotTarget;
    snapshotTarget.totalScore = 9;
    EXPECT_EQ(ReadStageOrReplayFile(target, "user_data\\rpl4\\bad.rpl4_693", stageTarget, settings, snapshotTarget),
              0)
        << c.name;
    EXPECT_EQ(target.seed, 31) << c.name;
    EXPECT_EQ(stageTarget.width, 3) << c.name;
    EXPECT_EQ(snapshotTarget.totalScore, 9) << c.name;
    EXPECT_TRUE(log.Contains("bad.rpl4_693")) << c.name;
  }
  ReplayRecord target;
  StageData stageTarget, settings;
  SaveData snapshotTarget;
  // A file that does not exist gives the same result of 0 as a damaged one.
  EXPECT_EQ(ReadStageOrReplayFile(target, "user_data\\rpl4\\none.rpl4_693", stageTarget, settings, snapshotTarget), 0);
}

TEST_F(ReplaysTest, ProposedNamesTakeTheFirstFreeSuffix) {
  struct Case {
    const char* name;
    int existing;  // files _00.. in proposal order already there
    const char* stageName;
    const char* proposal;
  };
  // Both digits run from 0 to 8, which makes 81 names. With _00 to _08 taken the next is _10; with
  // all of them taken the last, _88, is proposed although it exists. The folder and the closing
  // dot of the stage name are dropped, and an empty stage name gives an empty proposal.
  const Case cases[] = {
      {"empty folder", 0, "forest.", "forest_00.rpl4_693"},
      {"after the first", 1, "forest.", "forest_01.rpl4_693"},
      {"the second digit counts 0..8", 9, "forest.", "forest_10.rpl4_693"},
      {"all 81 taken", 81, "forest.", "forest_88.rpl4_693"},
      {"a stage name with a folder", 0, "data\\stg4\\castle.", "castle_00.rpl4_693"},
      {"no stage name", 0, "", ""},
  };
  for (const Case& c : cases) {
    // A folder for each case, so that the files of one case do not count in the next.
    ScopedGameFolder folder;
    folder.WriteFile("user_data/rpl4/.keep", "");
    int made = 0;
    // Creates the files in the order in which names are proposed; made stops both loops once
    // enough exist.
    for (int a = 0; a <= 8 && made < c.existing; ++a)
      for (int b = 0; b <= 8 && made < c.existing; ++b, ++made)
        folder.WriteFile("user_data/rpl4/forest_" + std::to_string(a) + std::to_string(b) + ".rpl4_693", "x");
    EXPECT_EQ(ProposeReplayFileName(c.stageName), c.proposal) << c.name;
  }
}

TEST_F(ReplaysTest, HotKeysSaveOrWarnOncePerSixtyFrames) {
  RequestProbe probe;
  // Not among the globals the fixture keeps, so this test restores it at its end.
  SystemDataRecord savedSystem = SystemData;
  SystemData.recordReplays = 1;
  SceneManager.TitleItem = 0;
  // Answers each request with 1, standing in for a window that accepts it.
  probe.onFileRequest = [](UINT, WPARAM) { return 1; };

  SetVirtualKeyHeld(VK_F1, true);
  int saved = 0;
  // Calls 0 to 120 with the key held throughout: 121 is the smallest number that includes the
  // third warning.
  for (int frame = 0; frame < 121; ++frame) saved += ReplayHotKeys();
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(probe.Count(3), 3) << "an empty record warns at frames 0, 60 and 120";
  EXPECT_TRUE(probe.requests.empty());

  PlayerInput input;
  RecordReplayFrame(CurrentReplay, input);
  probe.sounds.clear();
  // The key is still down and the last warning was one call ago, yet the save goes through at
  // once. The wait of sixty frames holds back a repeated warning, not a save.
  EXPECT_EQ(ReplayHotKeys(), 1);
  ASSERT_EQ(probe.requests.size(), 1u);
  EXPECT_EQ(probe.requests[0].first, WindowRequest::SaveReplay);
  // The second value tells which record to save: 0 for the current attempt, 1 for the previous
  // one.
  EXPECT_EQ(probe.requests[0].second, 0u);
  EXPECT_EQ(probe.sounds, std::vector<int>{1});

  SetVirtualKeyHeld(VK_F1, false);
  SetVirtualKeyHeld(VK_F2, true);
  RecordReplayFrame(PreviousReplay, input);
  EXPECT_EQ(ReplayHotKeys(), 1);
  EXPECT_EQ(probe.requests.back().second, 1u) << "F2 saves the previous attempt";

  SceneManager.TitleItem = 4;
  EXPECT_EQ(ReplayHotKeys(), 0) << "nothing while a replay plays back";
  SceneManager.TitleItem = 0;
  SystemData.recordReplays = 0;
  EXPECT_EQ(ReplayHotKeys(), 0) << "nothing with the replay switch off";
  // Neither of the two refused calls has sent a request; the two counted are those of F1 and F2.
  EXPECT_EQ(probe.requests.size(), 2u);
  SystemData = savedSystem;
}

TEST_F(ReplaysTest, AFailedSaveIsReportedAndPlayGoesOn) {
  ExpectReportLine("no_such_folder\\x.rpl4_693 の保存に失敗しました");
  RequestProbe probe;
  ReportLogCapture log;
  PlayerInput input;
  RecordReplayFrame(CurrentReplay, input);
  CharacterDefinition hero;
  hero.graphicNumber = 3;
  CurrentStage.placedCharacters = {hero};
  // The folder in this path was never made, so the file cannot be written. The player gets a sound
  // and a report line, and no request to close the program.
  EXPECT_FALSE(WriteReplayForRequest(0, "no_such_folder\\x.rpl4_693"));
  EXPECT_EQ(probe.sounds, std::vector<int>{3});
  EXPECT_TRUE(log.Contains("x.rpl4_693"));
  EXPECT_EQ(probe.TakeCloseRequests(), 0);

  // The same record and stage go to a folder that exists. That it works shows that the path alone
  // made the first call fail, and that the failure left the record usable.
  EXPECT_TRUE(WriteReplayForRequest(0, "user_data\\rpl4\\ok.rpl4_693"));
  EXPECT_FALSE(folder_.ReadFile("user_data/rpl4/ok.rpl4_693").empty());
}

TEST_F(ReplaysTest, LoadingAReplaySetsTheStagePathToTheReplayFile) {
  ExpectReportLine("user_data\\rpl4\\broken.rpl4_693 ");
  RequestProbe probe;
  folder_.WriteFile("user_data/rpl4/r.rpl4_693",
                    Le32(693) + StageBody(693, 21) + HundredFramesRight() + SnapshotBody(64));
  ASSERT_TRUE(LoadReplayForRequest("user_data\\rpl4\\r.rpl4_693"));
  EXPECT_EQ(CurrentStage.stagePath, "user_data\\rpl4\\r.rpl4_693");
  EXPECT_EQ(CurrentReplay.seed, 0x12345678);
  EXPECT_EQ(GameProgress.totalScore, 64);
  EXPECT_EQ(StageOriginal.width, 21);

  ReportLogCapture log;
  // This file stops after the stage, without record or snapshot. The path checked below is still
  // that of the first replay, so the refusal came before the globals were touched.
  folder_.WriteFile("user_data/rpl4/broken.rpl4_693", Le32(693) + StageBody(693, 21));
  EXPECT_FALSE(LoadReplayForRequest("user_data\\rpl4\\broken.rpl4_693"));
  EXPECT_EQ(CurrentStage.stagePath, "user_data\\rpl4\\r.rpl4_693") << "a refused file changes nothing";
  EXPECT_EQ(probe.TakeCloseRequests(), 0);
}

TEST_F(ReplaysTest, AReplayChosenAsAStageFilePlaysBackFromItsSnapshot) {
  RequestProbe probe;
  folder_.WriteFile("user_data/rpl4/r.rpl4_693",
                    Le32(693) + StageBody(693, 29) + HundredFramesRight() + SnapshotBody(77));
  // Emptied first, so that the 77 and the stage name found later can only come from the snapshot
  // in the file.
  ResetSaveData(GameProgress);
  ASSERT_EQ(StartFromStageFile("user_data\\rpl4\\r.rpl4_693", 0), 1);
  EXPECT_TRUE(LastStartWasReplay());
  EXPECT_EQ(GameProgress.totalScore, 77) << "the progress of the attempt's start";
  EXPECT_EQ(GameProgress.currentStageName, "forest.");
  EXPECT_EQ(CurrentReplay.seed, 0x12345678);
  EXPECT_EQ(StageOriginal.width, 29);
}

}  // namespace
