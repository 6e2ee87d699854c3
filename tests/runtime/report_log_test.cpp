#include "runtime/report_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "support/test_support.h"

TEST(ReportLog, LinesAreAppendedAsUtf8) {
  AllowReportLines();  // the log itself is under test
  ReportLogCapture log;
  EXPECT_EQ(WriteReport("App : ver %s", "693"), 1);
  EXPECT_EQ(WriteReport("%s", "エラー"), 1);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"App : ver 693", "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC"}));
}

TEST(ReportLog, OpeningEmptiesAndADeletedLogIsNotRecreated) {
  AllowReportLines();  // the log itself is under test
  ScopedGameFolder game;
  game.WriteFile("Report_Game.txt", "old run\n");
  ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
  EXPECT_EQ(game.ReadFile("Report_Game.txt"), "");
  std::filesystem::remove("Report_Game.txt");
  EXPECT_EQ(WriteReport("lost"), 0);
  EXPECT_FALSE(std::filesystem::exists("Report_Game.txt"));
  ReportLogCapture restore;  // leave a live log behind for other tests
}

TEST(ReportLog, BoxTextIsCutAndNeverUsedAsFormat) {
  AllowReportLines();  // the log itself is under test
  ReportLogCapture log;
  std::string big(2000, 'x');
  EXPECT_EQ(WriteReportAndTrace("%s", big.c_str()), 1);
  EXPECT_EQ(log.Lines().back().size(), 1023u);
  TraceLine("%s%n");  // trace is off; must not be formatted either way
}

TEST(ReportLog, TraceIsOffUntilEnabledAndCloseIsPostedAnyway) {
  AllowReportLines();  // the log itself is under test
  ScopedGameFolder game;
  CloseRequestProbe probe;
  SetTraceLog(0, "EC_Game.txt");
  TraceLine("nothing");
  TraceAndClose(probe.Window(), "x %d", 1);
  EXPECT_FALSE(std::filesystem::exists("EC_Game.txt"));
  EXPECT_EQ(probe.TakeCloseRequests(), 1);
  EXPECT_EQ(ShowDebugErrorBoxF("hidden"), 0);

  game.WriteFile("EC_Game.txt", "previous run\n");
  SetTraceLog(1, "EC_Game.txt");
  TraceLine("first");  // the first line of a run empties the file
  TraceF("n=%d", 2);
  EXPECT_EQ(game.ReadFile("EC_Game.txt"), "first\nn=2\n");
  SetTraceLog(0, "EC_Game.txt");
}

TEST(ReportLog, HeadlessErrorBoxGoesToTheLog) {
  AllowReportLines();  // the log itself is under test
  ReportLogCapture log;
  EXPECT_EQ(ShowErrorBox("ウインドウが生成出来ません！"), IDOK);
  EXPECT_EQ(ShowMessageBox("q", "c", MB_YESNO), IDYES);  // first button's answer
  EXPECT_TRUE(log.Contains("\xE3\x82\xA6\xE3\x82\xA4\xE3\x83\xB3\xE3\x83\x89\xE3\x82\xA6"));  // "ウインドウ"
}

TEST(ReportLog, ConcurrentWritersLoseNoLine) {
  AllowReportLines();  // the log itself is under test
  ReportLogCapture log;
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) WriteReport("t%d line %d", t, i);
    });
  for (auto& th : threads) th.join();
  auto lines = log.Lines();
  std::set<std::string> unique(lines.begin(), lines.end());
  EXPECT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  EXPECT_EQ(unique.size(), lines.size());
  EXPECT_TRUE(unique.count("t3 line 199"));
}

TEST(ReportLog, SystemReportLines) {
  ReportLogCapture log;
  WriteSystemReport();
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 7u);
  const char* prefixes[] = {"OS : ", "CPU : ", "Mem Total : ", "Mem Free : ", "Vir Total : ", "Vir Free : ",
                            "HD Free : "};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << lines[i];
  EXPECT_NE(lines[0].find(" PID "), std::string::npos);
  EXPECT_EQ(lines[2].substr(lines[2].size() - 2), "MB");
}

// The logs of the game folder never write through a link at their names: the report log's link is
// replaced when the log is opened, the trace log's when it starts, and what they pointed to
// outside the folder is left as it was.
TEST(ReportLog, LogsAreNeverWrittenThroughALink) {
  AllowReportLines();  // the log itself is under test
  ScopedGameFolder outside;
  outside.WriteFile("report.txt", "keep report");
  outside.WriteFile("trace.txt", "keep trace");
  ScopedGameFolder game;
  std::filesystem::create_symlink(outside.Path() + "/report.txt", "Report_Game.txt");
  std::filesystem::create_symlink(outside.Path() + "/trace.txt", "EC_Game.txt");
  ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
  SetTraceLog(1, "EC_Game.txt");
  EXPECT_EQ(WriteReportAndTrace("a line"), 1);
  SetTraceLog(0, "");
  EXPECT_EQ(outside.ReadFile("report.txt"), "keep report");
  EXPECT_EQ(outside.ReadFile("trace.txt"), "keep trace");
  for (const char* name : {"Report_Game.txt", "EC_Game.txt"}) {
    EXPECT_FALSE(std::filesystem::is_symlink(name)) << name;
    EXPECT_EQ(game.ReadFile(name), "a line\n") << name;
  }
  // A link put in place later is not followed either: the line is lost, not written outside.
  std::filesystem::remove("Report_Game.txt");
  std::filesystem::create_symlink(outside.Path() + "/report.txt", "Report_Game.txt");
  EXPECT_EQ(WriteReport("later"), 0);
  EXPECT_EQ(outside.ReadFile("report.txt"), "keep report");
  ReportLogCapture restore;  // leave a live log behind for other tests
}

// The watch over every test sees each line meant for the log (open or not), split at line feeds,
// without the normal start lines, and every close request, whichever thread makes it.
TEST(FaultWatch, SeesEveryFaultLineAndCloseRequestOfTheTest) {
  AllowReportLines();
  AllowCloseRequests();
  WriteReport("first\nsecond");
  WriteReport("App : ver %s", "693");  // a normal start line
  AppendReportRaw("third\n");
  EXPECT_EQ(ObservedReportLines(), (std::vector<std::string>{"first", "second", "third"}));
  EnsureMessageQueue();
  PostMessage(nullptr, WM_CLOSE, 0, 0);
  std::thread other([] { PostMessage(nullptr, WM_CLOSE, 0, 0); });
  other.join();
  EXPECT_EQ(ObservedCloseRequests(), 2);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}
