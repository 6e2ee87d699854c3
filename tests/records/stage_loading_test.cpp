/*
 * Checks that a stage file is loaded into CurrentStage and that its settings part is copied to
 * StageOriginal when the caller passes it. Each test writes small stage files through the fixture,
 * calls LoadStageFile or CheckStageFile, then looks at the result code, the two globals, the
 * report log or the number of close requests. Failures differ in that last point: a bad end marker
 * or a missing hero asks for a close, while an unreadable body or a name with no numbered version
 * does not. A failed load has to leave StageOriginal as it was.
 */
#include "records/stage_loading.h"

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "records/stage_data.h"
#include "support/test_support.h"

namespace {

// From C++20 on a u8 literal consists of char8_t, which std::string cannot be built from, so the
// same bytes are read as char.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

const std::string kNoHero = Utf8(u8"主人公が配置されていないのでプレイできません！");
const std::string kCorrupt = Utf8(u8"が破損しています！");
const std::string kUnreadable = Utf8(u8"の読み込みに失敗しました！");

int dispatched = 0;
LRESULT CountingProc(HWND, UINT msg, WPARAM, LPARAM) {
  // Other messages the window receives are ignored, so the total counts just the posted test
  // message.
  if (msg == WM_USER + 77) ++dispatched;
  return 0;
}

class StageLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    globals_.Set(WriteVersion, 693);
    globals_.Keep(CurrentStage);
    globals_.Keep(StageOriginal);
    folder_.WriteFile("data/stg4/.keep", "");
  }
  // A stage with the given width and, when asked, a placed hero.
  std::string WriteStage(const std::string& relative, int32_t width, bool hero) {
    StageData s;
    s.width = width;
    // One above the width, so a stage of width 37 has speed 38 and a second settings field can be
    // checked against the same file.
    s.autoScrollXSpeed = width + 1;
    CharacterDefinition computer;
    computer.graphicNumber = 2;
    s.placedCharacters.push_back(computer);
    // Has operatedBy 0 like the hero but keeps the default graphic number. The hero search must
    // pass over it: the real hero is found at index 2, and a stage with only this entry counts as
    // having none.
    CharacterDefinition noPicture;
    noPicture.operatedBy = 0;
    s.placedCharacters.push_back(noPicture);
    if (hero) {
      CharacterDefinition h;
      h.graphicNumber = 3;
      h.operatedBy = 0;
      h.tileX = 5;
      s.placedCharacters.push_back(h);
    }
    EXPECT_EQ(s.SaveFile(relative), 1);
    return folder_.ReadFile(relative);
  }
  SavedGlobals globals_;
  ScopedGameFolder folder_;
  ReportLogCapture log_;
  CloseRequestProbe closes_;
};

TEST_F(StageLoadingTest, NamedStageLoadsItsHighestNumberedVersion) {
  WriteStage("data/stg4/a.stg4_001", 31, true);
  WriteStage("data/stg4/a.stg4_007", 37, true);
  WriteStage("data/stg4/a.stg4_003", 33, true);
  WriteStage("data/stg4/b.stg4_009", 39, true);
  // With flag 1 the given extension does not matter: a.xyz leads to a.stg4_007, the highest number
  // of the same stem, and the 009 of stage b is left out.
  ASSERT_EQ(LoadStageFile("data\\stg4\\a.xyz", 1, &StageOriginal), 1) << log_.Text();
  EXPECT_EQ(CurrentStage.stagePath, "data\\stg4\\a.stg4_007");
  EXPECT_EQ(CurrentStage.nameFlag, 1);
  EXPECT_EQ(CurrentStage.width, 37);
  EXPECT_EQ(CurrentStage.placedCharacters.size(), 3u);
  EXPECT_EQ(CurrentStage.FindHeroPlacement(), 2);
  // The copy holds the settings part only.
  EXPECT_EQ(StageOriginal.width, 37);
  EXPECT_EQ(StageOriginal.autoScrollXSpeed, 38);
  EXPECT_TRUE(StageOriginal.placedCharacters.empty());
  EXPECT_TRUE(StageOriginal.paletteBlocks.empty());
  EXPECT_TRUE(StageOriginal.paletteItems.empty());

  // Flag 0 opens exactly the named file, so 003 is loaded although 007 exists. With no target
  // passed, StageOriginal still holds 37 from the load before.
  ASSERT_EQ(LoadStageFile("data\\stg4\\a.stg4_003", 0, nullptr), 1);
  EXPECT_EQ(CurrentStage.width, 33);
  EXPECT_EQ(CurrentStage.nameFlag, 0);
  EXPECT_EQ(StageOriginal.width, 37);

  EXPECT_EQ(LoadStageFile("data\\stg4\\c.stg4", 1, &StageOriginal), 0);  // no numbered version
  EXPECT_EQ(CurrentStage.width, 33);
  EXPECT_EQ(CurrentStage.stagePath, "data\\stg4\\a.stg4_003");
  EXPECT_EQ(closes_.TakeCloseRequests(), 0);
  EXPECT_EQ(log_.Text(), "");
}

TEST_F(StageLoadingTest, EndMarkerIsTestedFromVersion174) {
  ExpectReportLine("が破損しています！");
  const std::string good = WriteStage("data/stg4/g.stg4_000", 20, true);
  const std::string body = good.substr(4, good.size() - 8);  // without version and marker
  struct Case {
    int32_t version;
    std::string tail;
    bool passes;
  } cases[] = {
      {693, Le32(StageEndMarker), true}, {693, Le32(0), false}, {174, Le32(1), false},
      {173, Le32(5), true},              // read but not tested
  };
  for (const Case& c : cases) {
    // The same body is used for the four cases, so only the version and the last four bytes can
    // decide the result.
    folder_.WriteFile("data/stg4/m.stg4_000", Le32(c.version) + body + c.tail);
    EXPECT_EQ(CheckStageFile("data\\stg4\\m.stg4_000"), c.passes ? 1 : 0) << c.version;
    // Taking the requests also resets their count, which lets each case expect 0 or 1 regardless
    // of the case before it.
    EXPECT_EQ(closes_.TakeCloseRequests(), c.passes ? 0 : 1) << c.version;
  }
  EXPECT_TRUE(log_.Contains("data\\stg4\\m.stg4_000 " + kCorrupt)) << log_.Text();
  folder_.WriteFile("data/stg4/short.stg4_000", Le32(693) + "ab");
  EXPECT_EQ(CheckStageFile("data\\stg4\\short.stg4_000"), 0);
  EXPECT_EQ(CheckStageFile("data\\stg4\\missing.stg4_000"), 1);  // the load reports it
  // The one request comes from the short file; the missing file passes the check and adds none.
  EXPECT_EQ(closes_.TakeCloseRequests(), 1);

  folder_.WriteFile("data/stg4/m.stg4_000", Le32(693) + body + Le32(0));
  CurrentStage.width = 55;
  // The marker is tested before the stage is replaced, so the width set above survives.
  EXPECT_EQ(LoadStageFile("data\\stg4\\m.stg4_000", 0, &StageOriginal), 0);
  EXPECT_EQ(CurrentStage.width, 55);
  EXPECT_EQ(closes_.TakeCloseRequests(), 1);
}

TEST_F(StageLoadingTest, UnreadableStageIsReportedAndChangesNothing) {
  ExpectReportLine("data\\stg4\\d.stg4_000 ");
  const std::string good = WriteStage("data/stg4/g.stg4_000", 20, true);
  // Cut in the middle but still ending in the marker, so only the reader finds the damage.
  folder_.WriteFile("data/stg4/d.stg4_000", good.substr(0, good.size() / 2) + Le32(StageEndMarker));
  CurrentStage.width = 55;
  StageOriginal.width = 66;
  EXPECT_EQ(LoadStageFile("data\\stg4\\d.stg4_000", 0, &StageOriginal), 0);
  EXPECT_EQ(CurrentStage.width, 55);
  EXPECT_EQ(StageOriginal.width, 66);
  EXPECT_TRUE(log_.Contains("data\\stg4\\d.stg4_000 " + kUnreadable)) << log_.Text();
  EXPECT_EQ(closes_.TakeCloseRequests(), 0);
}

TEST_F(StageLoadingTest, StageWithoutAHeroCannotBePlayed) {
  ExpectReportLine("主人公が配置されていないのでプレイできません！");
  WriteStage("data/stg4/n.stg4_000", 20, false);
  StageOriginal.width = 66;
  EXPECT_EQ(LoadStageFile("data\\stg4\\n.stg4_000", 0, &StageOriginal), 0);
  EXPECT_TRUE(log_.Contains(kNoHero)) << log_.Text();
  EXPECT_EQ(closes_.TakeCloseRequests(), 1);
  EXPECT_EQ(StageOriginal.width, 66);
}

TEST_F(StageLoadingTest, CallerKeepsDispatchingAndAQuitIsPassedOn) {
  WriteStage("data/stg4/q.stg4_000", 20, true);
  HWND window = CreateWindowHandle(CountingProc);
  dispatched = 0;
  PostMessage(window, WM_USER + 77, 0, 0);
  // The load handles waiting window messages itself, so the message posted above has already
  // reached CountingProc when it returns.
  ASSERT_EQ(LoadStageFile("data\\stg4\\q.stg4_000", 0, &StageOriginal), 1);
  EXPECT_EQ(dispatched, 1);

  StageOriginal.width = 66;
  PostQuitMessage(3);
  // A waiting quit ends the load with 0 although the file is good, and the copy is not made.
  EXPECT_EQ(LoadStageFile("data\\stg4\\q.stg4_000", 0, &StageOriginal), 0);
  EXPECT_EQ(StageOriginal.width, 66);
  MSG msg;
  // The quit must still be in the queue with its exit code 3, so that the caller's own message
  // loop can see it. Removing it here also keeps it from reaching later tests on this thread.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindowHandle(window);
}

}  // namespace
