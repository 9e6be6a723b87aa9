#pragma once
// Timed routines as C++20 coroutines. A component method returning Routine may
// `co_await wait_seconds(2)` (scaled time), `co_await wait_real_seconds(5)` or
// `co_await next_frame()`. The engine owns the coroutine once it is started and
// ends it when its component is destroyed or its object is hidden.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind : std::uint8_t { NextFrame, Scaled, Real };

struct Wait {
  WaitKind kind = WaitKind::NextFrame;
  double seconds = 0;
};

class Routine {
 public:
  struct promise_type {
    Wait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    // Frames come from a pool of freed ones, and the first of each size from a block made for
    // them, so a routine started in the middle of a game costs no allocation.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  /// Hands the coroutine to the caller (the engine's scheduler).
  handle release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(handle h) : h_(h) {}
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  handle h_;
};

struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle h) const noexcept { h.promise().wait = wait; }
  void await_resume() const noexcept {}
};

/// Suspends for `seconds` of scaled time (held while the time scale is 0).
inline WaitAwaiter wait_seconds(double seconds) { return {{WaitKind::Scaled, seconds}}; }
/// Suspends for `seconds` of real time, whatever the time scale.
inline WaitAwaiter wait_real_seconds(double seconds) { return {{WaitKind::Real, seconds}}; }
/// Suspends until the next frame's routine step.
inline WaitAwaiter next_frame() { return {{WaitKind::NextFrame, 0}}; }

}  // namespace engine
