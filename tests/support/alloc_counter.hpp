#pragma once
// Counts heap allocations made through the global operator new, for tests that
// check a path allocates nothing in steady state.

#include <cstddef>

namespace test_support {

/// Allocations made by this process so far.
std::size_t allocation_count();

/// Allocations made between construction and count().
class AllocationScope {
 public:
  AllocationScope() : start_(allocation_count()) {}
  std::size_t count() const { return allocation_count() - start_; }

 private:
  std::size_t start_;
};

}  // namespace test_support
