// The monkey's memory of its events: the last few hundred, oldest first, and how many went
// before them; a million events hold what a few hundred do.

#include "app/core/recent_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/alloc_counter.hpp"

namespace {

std::vector<std::string> kept(const app::RecentLines& r) {
  std::vector<std::string> out;
  r.for_each([&out](const std::string& l) { out.push_back(l); });
  return out;
}

TEST(RecentLines, KeepsTheLastLinesOldestFirstAndCountsTheRest) {
  struct Case {
    std::size_t capacity;
    int pushed;
    std::vector<std::string> kept;
    std::uint64_t dropped;
  };
  const Case cases[] = {
      {3, 0, {}, 0},
      {3, 2, {"e1", "e2"}, 0},
      {3, 3, {"e1", "e2", "e3"}, 0},
      {3, 4, {"e2", "e3", "e4"}, 1},
      {3, 10, {"e8", "e9", "e10"}, 7},
      {1, 5, {"e5"}, 4},
      {0, 5, {}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.capacity) + " kept of " + std::to_string(c.pushed));
    app::RecentLines r(c.capacity);
    for (int i = 1; i <= c.pushed; ++i) r.push("e" + std::to_string(i));
    EXPECT_EQ(kept(r), c.kept);
    EXPECT_EQ(r.size(), c.kept.size());
    EXPECT_EQ(r.dropped(), c.dropped);
  }
}

// Once full, a line of a length seen before takes the storage of the one it replaces.
TEST(RecentLines, AMillionLinesTakeNoMoreMemoryThanTheFirstFewHundred) {
  app::RecentLines r(500);
  const std::string lines[] = {"frame 12", "press \"BtnPlay\"", "type \"" + std::string(3000, 'x') + "\"",
                               "backkey press", "slide \"Volume\" 1.2"};
  for (int i = 0; i < 5000; ++i) r.push(lines[i % 5]);
  test_support::AllocationScope scope;
  for (int i = 0; i < 1'000'000; ++i) r.push(lines[i % 5]);
  EXPECT_EQ(scope.count(), 0u);
  EXPECT_EQ(r.size(), 500u);
  EXPECT_EQ(r.dropped(), 1'004'500u);
}

}  // namespace
