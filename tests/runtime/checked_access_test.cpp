#include "runtime/checked_access.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "support/test_support.h"

namespace {

struct Fixture : ::testing::Test {
  ReportLogCapture log;
  CloseRequestProbe probe;
};

using CheckedAccess = Fixture;

TEST_F(CheckedAccess, ValidIndexesTouchNothing) {
  std::vector<int> v{10, 20, 30};
  EXPECT_EQ(CheckedAt(v, 0), 10);
  EXPECT_EQ(CheckedAt(v, 2), 30);
  EXPECT_EQ(probe.TakeCloseRequests(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CheckedAccess, BadVectorIndexReportsClosesAndGivesElementZero) {
  ExpectReportLine("err V[");
  ExpectCloseRequest();
  struct Case {
    int index;
    const char* line;
  } cases[] = {{3, "err V[3] ( 3 , 4 )"}, {5, "err V[5] ( 3 , 4 )"}, {-1, "err V[-1] ( 3 , 4 )"}};
  for (const auto& c : cases) {
    std::vector<std::int32_t> v{7, 8, 9};
    CheckedAt(v, c.index) = 42;  // writes go to element 0
    EXPECT_EQ(v[0], 42);
    EXPECT_EQ(v[1], 8);
    EXPECT_EQ(probe.TakeCloseRequests(), 1) << c.index;
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), c.line);
  }
  std::vector<unsigned char> bytes{1, 2};
  CheckedAt(bytes, -1);
  EXPECT_EQ(log.Lines().back(), "err V[-1] ( 2 , 1 )");
}

TEST_F(CheckedAccess, EmptyVectorReportsThenThrows) {
  ExpectReportLine("err V[4] ( 0 , 8 )");
  std::vector<double> v;
  try {
    CheckedAt(v, 4);
    FAIL() << "no error raised";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
  }
  EXPECT_EQ(log.Lines().back(), "err V[4] ( 0 , 8 )");
  EXPECT_EQ(probe.TakeCloseRequests(), 1);
}

TEST_F(CheckedAccess, ListsWalkAndFallBackWithoutError) {
  ExpectReportLine("err L[");
  std::list<int> l{5, 6, 7};
  EXPECT_EQ(CheckedListAt(l, 1), 6);
  std::list<short> empty;
  short& fb = CheckedListAt(empty, 2);
  EXPECT_EQ(fb, 0);
  EXPECT_EQ(log.Lines().back(), "err L[2] ( 0 , 2 )");
  fb = 9;  // the fallback is shared by later bad accesses of the type, never part of a list
  EXPECT_EQ(CheckedListAt(empty, -3), 9);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(probe.TakeCloseRequests(), 2);
}

TEST_F(CheckedAccess, RemovePointerRemovesEveryCopy) {
  int a = 0, b = 0;
  std::vector<int*> v{&a, &b, &b, &a, &b};
  EXPECT_TRUE(RemovePointer(v, &b));
  EXPECT_EQ(v, (std::vector<int*>{&a, &a}));
  EXPECT_FALSE(RemovePointer(v, &b));
  EXPECT_EQ(v.size(), 2u);
}

}  // namespace
