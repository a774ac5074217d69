#pragma once
// Timed sequences: C++20 coroutines owned by a component. A sequence runs at
// once up to its first wait when started, is resumed once a frame (or a
// physics step) when its wait is over, and ends when it returns, when its
// component is destroyed or when its object is deactivated.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace sky {

class World;

enum class WaitKind { None, NextFrame, EndOfFrame, FixedStep, GameSeconds, RealSeconds, Until };

struct Sequence {
  struct promise_type {
    World* world = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0;          // for the time waits: the clock value to reach
    long long frame = 0;       // frame (physics step for FixedStep) in which the wait began
    std::function<bool()> condition;

    Sequence get_return_object() { return Sequence{Handle::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle(h) {}
  Sequence(Sequence&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle) handle.destroy();
      handle = std::exchange(o.handle, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle) handle.destroy();
  }
  Handle release() { return std::exchange(handle, {}); }

  Handle handle;
};

namespace detail {
void begin_wait(Sequence::promise_type& p, WaitKind kind, double amount);
}

/// Awaitable for one of the engine's waits: co_await next_frame(), ...
struct SequenceWait {
  WaitKind kind;
  double amount = 0;
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    p.condition = std::move(condition);
    detail::begin_wait(p, kind, amount);
  }
  void await_resume() const noexcept {}
};

/// Resume in the next frame, after the delayed calls.
inline SequenceWait next_frame() { return {WaitKind::NextFrame, 0, {}}; }
/// Resume at the end of this frame, before deferred destroys.
inline SequenceWait end_of_frame() { return {WaitKind::EndOfFrame, 0, {}}; }
/// Resume at the next physics step, after FixedUpdate.
inline SequenceWait next_physics_step() { return {WaitKind::FixedStep, 0, {}}; }
/// Resume after `s` seconds of game time (waits while the clock is stopped).
inline SequenceWait wait_seconds(double s) { return {WaitKind::GameSeconds, s, {}}; }
/// Resume after `s` seconds of real time (goes on while the clock is stopped).
inline SequenceWait wait_real_seconds(double s) { return {WaitKind::RealSeconds, s, {}}; }
/// Resume in the first frame in which `condition` holds (checked once a frame).
inline SequenceWait wait_until(std::function<bool()> condition) {
  return {WaitKind::Until, 0, std::move(condition)};
}

}  // namespace sky
