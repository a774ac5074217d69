/*
 * Coroutine bodies that leave notes in one process-wide trace as they resume, so a test can
 * compare the order of engine events with a list. A test starts the returned Sequence on its
 * component; Ticker and Countdown are also registered by name. Registration must come before
 * loading a scene that names these types, and tests clear the trace themselves.
 */
#include "probe.h"

namespace sky::test {

std::vector<std::string>& Probe::trace() {
  static std::vector<std::string> t;
  return t;
}

Sequence Probe::Ticker() {
  for (;;) {
    note("Tick");
    co_await next_frame();
  }
}

Sequence Probe::Countdown(int n) {
  // With n = 2 the counter rises, a second passes, it rises again, another second passes, and then
  // Done is noted. Zero or less goes straight to Done.
  while (n-- > 0) {
    ++counter;
    co_await wait_seconds(1);
  }
  note("Done");
}

Sequence Probe::Steps() {
  note("Steps");
  co_await next_frame();
  note("next_frame");
  co_await end_of_frame();
  note("end_of_frame");
  co_await next_physics_step();
  note("physics_step");
  co_await wait_seconds(0.03);
  note("game_seconds");
  co_await wait_real_seconds(0.03);
  note("real_seconds");
  co_await wait_until([this] { return ready; });
  note("until");
}

Sequence Probe::GameWait(float seconds) {
  co_await wait_seconds(seconds);
  note("GameWaitDone");
}

Sequence Probe::RealWait(float seconds) {
  co_await wait_real_seconds(seconds);
  note("RealWaitDone");
}

Sequence Probe::StopsItself() {
  co_await next_frame();
  note("Stopping");
  StopAll();
  note("AfterStop");  // runs on to its next wait, then it is gone
  co_await next_frame();
  note("NeverHere");
}

int& Probe::Sentinel::destroyed() {
  static int n = 0;
  return n;
}

Sequence Probe::Holds() {
  // The loop never ends, so this local is destroyed only when the coroutine frame itself is.
  Sentinel sentinel;
  for (;;) co_await next_frame();
}

void register_probe_types() {
  void (Probe::*add)(int) = &Probe::Add;
  register_component<Probe>("Probe")
      .field("counter", &Probe::counter)
      .field("speed", &Probe::speed)
      .field("label", &Probe::label)
      .field("other", &Probe::other)
      .field("peer", &Probe::peer)
      .field("anchor", &Probe::anchor)
      .field("numbers", &Probe::numbers)
      .field("prefab", &Probe::prefab)
      .op("Bump", &Probe::Bump)
      .op("Add", add)
      .op("SetLabel", &Probe::SetLabel)
      .op("OnDeath", &Probe::OnDeath)
      .op("SetSpeed", &Probe::SetSpeed)
      .op("Mark", &Probe::Mark)
      .op("Again", &Probe::Again)
      .field("ready", &Probe::ready)
      .sequence("Ticker", &Probe::Ticker)
      .sequence("Countdown", &Probe::Countdown);
  register_component<Counter>("Counter")
      .field("value", &Counter::value)
      .op("Increment", &Counter::Increment)
      .op("OnDeath", &Counter::OnDeath);
}

}  // namespace sky::test
