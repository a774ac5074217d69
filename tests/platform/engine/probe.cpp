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
  while (n-- > 0) {
    ++counter;
    co_await wait_seconds(1);
  }
  note("Done");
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
      .sequence("Ticker", &Probe::Ticker)
      .sequence("Countdown", &Probe::Countdown);
  register_component<Counter>("Counter")
      .field("value", &Counter::value)
      .op("Increment", &Counter::Increment)
      .op("OnDeath", &Counter::OnDeath);
}

}  // namespace sky::test
