#include "platform/routine.hpp"

#include <new>
#include <utility>

#include "platform/sanitizer.hpp"

namespace engine {

namespace {

// Freed coroutine frames by size, in steps of kStep bytes up to kLargest; larger ones go to
// the heap as they come.
constexpr std::size_t kStep = 64;
constexpr std::size_t kLargest = 4096;
constexpr std::size_t kClasses = kLargest / kStep;

struct FreeFrame {
  FreeFrame* next;
};

// The engine runs its routines on one thread. The freed frames stay reachable from here until
// the process ends.
constinit FreeFrame* free_frames[kClasses] = {};

std::size_t size_class(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  if (kAddressSanitizer || size == 0 || size > kLargest) return ::operator new(size);
  const std::size_t k = size_class(size);
  FreeFrame*& head = free_frames[k];
  if (head) return std::exchange(head, head->next);
  return ::operator new((k + 1) * kStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  if (kAddressSanitizer || size == 0 || size > kLargest) {
    ::operator delete(frame);
    return;
  }
  FreeFrame*& head = free_frames[size_class(size)];
  head = ::new (frame) FreeFrame{head};
}

}  // namespace engine
