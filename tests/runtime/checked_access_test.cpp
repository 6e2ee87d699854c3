/*
 * Checks element access that survives a bad index. A valid index gives the real element; a bad one
 * gives a reference to a blank element outside the container and writes a line to the log, without
 * asking the game to close. Lines are limited in two ways, by dropping repeats and by a cap on
 * differing ones, so the tests depend on which accesses were reported earlier. Removing a pointer
 * from a vector is covered at the end.
 */
#include "runtime/checked_access.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "support/test_support.h"

namespace {

// The tests name this through the alias below, which gives the suite its name. The probe counts
// requests to close the game.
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

TEST_F(CheckedAccess, BadVectorIndexIsReportedAndTouchesNoElement) {
  ExpectReportLine("err V[");
  struct Case {
    int index;
    // The line gives the index, then the element count and the element size in bytes: three 4-byte
    // integers read at 5 give "err V[5] ( 3 , 4 )".
    const char* line;
  } cases[] = {{3, "err V[3] ( 3 , 4 )"}, {5, "err V[5] ( 3 , 4 )"}, {-1, "err V[-1] ( 3 , 4 )"}};
  for (const auto& c : cases) {
    std::vector<std::int32_t> v{7, 8, 9};
    std::int32_t& got = CheckedAt(v, c.index);
    EXPECT_EQ(got, 0) << c.index;  // a blank element, not element 0
    // The write lands in the blank element. The vector must keep its values, and the next bad
    // access must find the blank at 0 again.
    got = 42;
    EXPECT_EQ(v, (std::vector<std::int32_t>{7, 8, 9})) << c.index;
    EXPECT_EQ(CheckedAt(v, c.index), 0) << "a write through a bad index is never read back";
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), c.line);
  }
  std::vector<unsigned char> bytes{1, 2};
  CheckedAt(bytes, -1);
  EXPECT_EQ(log.Lines().back(), "err V[-1] ( 2 , 1 )");
  EXPECT_EQ(probe.TakeCloseRequests(), 0) << "data can not end the game";
}

TEST_F(CheckedAccess, EmptyVectorGivesABlankElement) {
  ExpectReportLine("err V[4] ( 0 , 8 )");
  std::vector<double> v;
  EXPECT_EQ(CheckedAt(v, 4), 0.0);
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(log.Lines().back(), "err V[4] ( 0 , 8 )");
  EXPECT_EQ(probe.TakeCloseRequests(), 0);
}

// A bad index met every frame is one line, not sixty a second; another index, size or kind is a
// line of its own.
TEST_F(CheckedAccess, EachBadAccessIsReportedOnce) {
  AllowReportLine("err ");
  std::vector<std::int32_t> v{1, 2, 3};
  for (int frame = 0; frame < 100; ++frame) CheckedAt(v, 7);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"err V[7] ( 3 , 4 )"}));
  CheckedAt(v, 8);
  // The same index 7 is reported again because the size went from 3 to 4, which makes it a
  // different access.
  v.push_back(4);
  CheckedAt(v, 7);
  std::list<std::int32_t> l{1};
  CheckedListAt(l, 7);
  CheckedListAt(l, 7);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"err V[7] ( 3 , 4 )", "err V[8] ( 3 , 4 )",
                                                   "err V[7] ( 4 , 4 )", "err L[7] ( 1 , 4 )"}));
  // Clears the memory of reported accesses, so index 7 with size 4 is logged a second time as the
  // fifth line.
  ForgetReportedBadIndexes();
  CheckedAt(v, 7);
  EXPECT_EQ(log.Lines().size(), 5u);
}

// An index that changes every frame (a counter gone wrong) stops adding lines after a while.
TEST_F(CheckedAccess, ChangingBadIndexesStopAddingLines) {
  AllowReportLine("err V[");
  std::vector<std::int32_t> v;
  // Each index is new, so dropping repeats cannot keep the log short here. The bounds below only
  // require that a cap exists somewhere between 100 and 5000 lines.
  for (int i = 0; i < 5000; ++i) CheckedAt(v, i);
  const size_t lines = log.Lines().size();
  EXPECT_GT(lines, 100u);
  EXPECT_LT(lines, 5000u);
}

TEST_F(CheckedAccess, ListsWalkAndFallBackWithoutError) {
  ExpectReportLine("err L[");
  std::list<int> l{5, 6, 7};
  EXPECT_EQ(CheckedListAt(l, 1), 6);
  std::list<short> empty;
  short& fb = CheckedListAt(empty, 2);
  EXPECT_EQ(fb, 0);
  EXPECT_EQ(log.Lines().back(), "err L[2] ( 0 , 2 )");
  fb = 9;  // the scratch element is blank again at the next bad access, never part of a list
  EXPECT_EQ(CheckedListAt(empty, -3), 0);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(probe.TakeCloseRequests(), 0);
}

TEST_F(CheckedAccess, RemovePointerRemovesEveryCopy) {
  int a = 0, b = 0;
  // Copies stand next to each other and at the end, where a removal loop that skips an element
  // after erasing would leave one behind. The result says whether something was removed, so the
  // second call returns false.
  std::vector<int*> v{&a, &b, &b, &a, &b};
  EXPECT_TRUE(RemovePointer(v, &b));
  EXPECT_EQ(v, (std::vector<int*>{&a, &a}));
  EXPECT_FALSE(RemovePointer(v, &b));
  EXPECT_EQ(v.size(), 2u);
}

}  // namespace
