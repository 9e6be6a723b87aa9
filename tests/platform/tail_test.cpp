// The latest part of a long history: what stays, in what order, how items are numbered over
// the whole run, and that a million items take the memory a few thousand do.

#include "platform/tail.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/alloc_counter.hpp"

namespace {

using engine::Tail;

TEST(Tail, KeepsTheLatestItemsOldestFirstAndNumbersThemOverTheWholeRun) {
  struct Case {
    std::size_t keep;
    int pushed;
    std::vector<int> kept;
    std::uint64_t dropped;
  };
  const Case cases[] = {
      {3, 0, {}, 0},
      {3, 2, {1, 2}, 0},
      {3, 6, {1, 2, 3, 4, 5, 6}, 0},        // up to twice the keep, none dropped
      {3, 7, {4, 5, 6, 7}, 3},              // then the oldest block goes
      {3, 13, {10, 11, 12, 13}, 9},
      {1, 5, {4, 5}, 3},
      {0, 5, {}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keep) + " kept of " + std::to_string(c.pushed));
    Tail<int> t(c.keep);
    for (int i = 1; i <= c.pushed; ++i) t.push(i);
    EXPECT_EQ(t.items(), c.kept);
    EXPECT_EQ(t.dropped(), c.dropped);
    EXPECT_EQ(t.total(), static_cast<std::uint64_t>(c.pushed));
    EXPECT_GE(t.size(), std::min<std::size_t>(c.keep, static_cast<std::size_t>(c.pushed)));
    for (int n = 1; n <= c.pushed + 1; ++n) {
      const int* item = t.numbered(static_cast<std::uint64_t>(n));
      const bool kept = static_cast<std::uint64_t>(n) > c.dropped && n <= c.pushed;
      ASSERT_EQ(item != nullptr, kept) << n;
      if (item) {
        EXPECT_EQ(*item, n);
      }
    }
  }
}

// Once full, the storage is the same from then on: a long run holds what a short one does.
TEST(Tail, AMillionItemsTakeNoMoreMemoryThanTheFirstThousand) {
  Tail<std::string> t(500);
  const std::string line = "press \"BtnPlay\"";
  for (int i = 0; i < 1000; ++i) t.push(line);
  test_support::AllocationScope scope;
  for (int i = 0; i < 1'000'000; ++i) t.push(line);  // short text: held in the string itself
  EXPECT_EQ(scope.count(), 0u);
  EXPECT_LE(t.size(), 1000u);
  EXPECT_EQ(t.total(), 1'001'000u);
}

}  // namespace
