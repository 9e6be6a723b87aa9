#pragma once
// The latest part of a history that would otherwise grow for the whole run (the events a
// stand-in service was sent, the monkey's events): at least `keep` of the newest items stay,
// contiguous and oldest first; older ones are dropped a block at a time and counted, so a run
// of millions of items holds what a run of thousands does.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class Tail {
 public:
  explicit Tail(std::size_t keep) : keep_(keep) { items_.reserve(2 * keep); }

  void push(T item) {
    if (keep_ == 0) {
      ++dropped_;
      return;
    }
    if (items_.size() == 2 * keep_) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(keep_));
      dropped_ += keep_;
    }
    items_.push_back(std::move(item));
  }
  /// The items kept, oldest first: the newest `keep` at least (all while there are fewer).
  const std::vector<T>& items() const { return items_; }
  /// Items pushed in all, kept or not.
  std::uint64_t total() const { return dropped_ + items_.size(); }
  /// Items pushed that are no longer kept (the first ones).
  std::uint64_t dropped() const { return dropped_; }
  /// The item numbered `n` from 1 over all pushed; null when dropped or not pushed yet.
  const T* numbered(std::uint64_t n) const {
    if (n <= dropped_ || n > total()) return nullptr;
    return &items_[static_cast<std::size_t>(n - dropped_ - 1)];
  }
  // The kept items as a range.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  const T& operator[](std::size_t i) const { return items_[i]; }
  bool empty() const { return items_.empty(); }
  const T& back() const { return items_.back(); }

 private:
  std::size_t keep_;
  std::vector<T> items_;
  std::uint64_t dropped_ = 0;
};

}  // namespace engine
