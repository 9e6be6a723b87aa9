/*
 * Files each line at next_, counting those overwritten or, with no capacity, turned away.
 */
#include "app/core/recent_lines.hpp"

namespace app {

void RecentLines::push(std::string_view line) {
  if (ring_.empty()) {
    ++dropped_;
    return;
  }
  if (kept_ == ring_.size()) {
    ++dropped_;
  } else {
    ++kept_;
  }
  ring_[next_].assign(line);
  next_ = (next_ + 1) % ring_.size();
}

}  // namespace app
