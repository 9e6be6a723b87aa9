#pragma once
// The last lines of a long run (the monkey's events, for the report of a fault): a ring of a
// fixed number, so a run of millions of events holds what a run of hundreds does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class RecentLines {
 public:
  explicit RecentLines(std::size_t capacity) : ring_(capacity) {}

  /// Keeps `line`; past the capacity the oldest goes (its storage is reused).
  void push(std::string_view line);
  /// Lines kept, at most the capacity.
  std::size_t size() const { return kept_; }
  /// Lines pushed that are no longer kept.
  std::uint64_t dropped() const { return dropped_; }
  /// The kept lines, oldest first.
  template <class F>
  void for_each(F&& f) const {
    const std::size_t first = kept_ < ring_.size() ? 0 : next_;
    for (std::size_t k = 0; k < kept_; ++k) f(ring_[(first + k) % ring_.size()]);
  }

 private:
  std::vector<std::string> ring_;
  std::size_t next_ = 0;  // where the next line goes
  std::size_t kept_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace app
