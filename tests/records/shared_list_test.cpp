/*
 * Checks that copies of a SharedList use one store until one of them is changed, and that the
 * change then stays out of the other. The first test runs a table of changes against fresh copies;
 * the second covers a list that shares with nobody, a moved list and empty lists.
 */
#include "records/shared_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using List = SharedList<std::string>;
using Store = std::vector<std::string>;

// Every way of changing a copy leaves the source as it was; reading through a const copy keeps
// the store shared.
TEST(SharedList, ACopyChangedInAnyWayLeavesTheSourceAlone) {
  struct Case {
    const char* what;
    std::function<void(List&)> change;
    Store after;
  };
  const Case cases[] = {
      {"element", [](List& l) { l[1] = "B"; }, {"a", "B", "c"}},
      {"iterator", [](List& l) { *l.begin() = "A"; }, {"A", "b", "c"}},
      {"back", [](List& l) { l.back() += "!"; }, {"a", "b", "c!"}},
      {"push_back", [](List& l) { l.push_back("d"); }, {"a", "b", "c", "d"}},
      {"insert", [](List& l) { l.insert(l.begin() + 1, "x"); }, {"a", "x", "b", "c"}},
      {"erase", [](List& l) { l.erase(l.begin()); }, {"b", "c"}},
      {"resize", [](List& l) { l.resize(1); }, {"a"}},
      {"clear", [](List& l) { l.clear(); }, {}},
      {"assign a vector", [](List& l) { l = Store{"z"}; }, {"z"}},
      {"write", [](List& l) { l.Write().pop_back(); }, {"a", "b"}},
  };
  // Source and copy are made anew for each case, so no change affects the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    List source(Store{"a", "b", "c"});
    List copy = source;
    // The const reference picks the reading overloads; indexing `copy` directly would pick the one
    // meant for writing.
    const List& reader = copy;
    EXPECT_EQ(reader[0], "a");
    EXPECT_EQ(reader.size(), 3u);
    EXPECT_TRUE(copy.SharesStoreWith(source)) << "reading made a copy";
    c.change(copy);
    EXPECT_EQ(copy.Read(), c.after);
    EXPECT_EQ(source.Read(), (Store{"a", "b", "c"}));
    EXPECT_FALSE(copy.SharesStoreWith(source));
  }
}

TEST(SharedList, AListOfItsOwnChangesInPlaceAndEmptyListsReadAsEmpty) {
  List own(Store{"a"});
  // The element's address shows whether the store was replaced: a copied store would hold its
  // string elsewhere.
  const std::string* first = &own.Read()[0];
  own[0] = "b";
  EXPECT_EQ(&own.Read()[0], first) << "a list that shares with nobody is not copied";
  List moved = std::move(own);
  EXPECT_EQ(moved.Read(), Store{"b"});
  List empty;
  EXPECT_TRUE(empty.empty());
  // as_const selects the reading begin and end, which must match although nothing was ever stored.
  EXPECT_EQ(std::as_const(empty).begin(), std::as_const(empty).end());
  EXPECT_FALSE(empty.SharesStoreWith(List()));
  empty.push_back("x");
  EXPECT_EQ(empty.size(), 1u);
}

}  // namespace
