// Frame cost of the engine layer itself: N behaviours with an empty Update,
// then the same with each also holding a pending delayed call and a
// sequence waiting on game seconds. The counter ns_per_behaviour is one
// frame's time divided by N; the goal is at most 25 ns of engine overhead
// per behaviour per frame (measured here, never asserted in tests).
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace {

using namespace sky;

class IdleBehaviour : public Behaviour {
public:
  void Update() override {}
  void Tick() {}
  Sequence WaitLong() {
    for (;;) co_await wait_seconds(1e9);
  }
};

void register_idle() {
  static bool done = false;
  if (done) return;
  done = true;
  register_component<IdleBehaviour>("IdleBehaviour").op("Tick", &IdleBehaviour::Tick);
}

void frame_cost(benchmark::State& state, bool with_waits) {
  register_idle();
  const int n = static_cast<int>(state.range(0));
  World world;
  for (int i = 0; i < n; ++i) {
    GameObject& g = world.create_object("B" + std::to_string(i));
    auto* b = g.add_component<IdleBehaviour>();
    if (with_waits) {
      b->invoke("Tick", 1e9f);
      b->start_sequence(b->WaitLong());
    }
  }
  world.step_frame(1.0f / 60);  // every Start has run
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) world.step_frame(1.0f / 60);
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  state.counters["ns_per_behaviour"] = ns / (static_cast<double>(state.iterations()) * n);
}

void BM_FrameEmptyUpdate(benchmark::State& state) { frame_cost(state, false); }
void BM_FrameUpdateInvokeAndSequence(benchmark::State& state) { frame_cost(state, true); }

BENCHMARK(BM_FrameEmptyUpdate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameUpdateInvokeAndSequence)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
