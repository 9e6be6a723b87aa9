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

// A size class with no freed frame yet takes its frame from this block, so that the first
// routine of each size in a fresh process costs no allocation either (a yard's chain, a
// dialog's timer): room for the 64 routines a busy scene runs at once, at up to 512 bytes.
constexpr std::size_t kBlock = 64 * 512;
alignas(std::max_align_t) constinit char first_frames[kBlock];
constinit std::size_t first_used = 0;

std::size_t size_class(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  if (kAddressSanitizer || size == 0 || size > kLargest) return ::operator new(size);
  const std::size_t k = size_class(size);
  FreeFrame*& head = free_frames[k];
  if (head) return std::exchange(head, head->next);
  const std::size_t bytes = (k + 1) * kStep;
  if (kBlock - first_used >= bytes) return first_frames + std::exchange(first_used, first_used + bytes);
  return ::operator new(bytes);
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
