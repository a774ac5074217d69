// Frame cost of the engine layer itself: N behaviours with an empty Update,
// then the same with each also holding a pending delayed call and a
// sequence waiting on game seconds. The counter ns_per_behaviour is one
// frame's time divided by N; the goal is at most 25 ns of engine overhead
// per behaviour per frame (measured here, never asserted in tests).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/base/log.h"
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

// Loading and unloading a scene of N flat objects, each with a behaviour,
// and of one chain N deep: both should grow linearly with N.
std::string flat_scene(int n) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < n; ++i)
    text += std::string(i ? "," : "") + R"({"id": "o)" + std::to_string(i) + R"(", "components": [{"type": "IdleBehaviour"}]})";
  return text + "]}";
}
std::string chain_scene(int n) {
  std::string text = R"({"objects": [{"id": "o0"})";
  for (int i = 1; i < n; ++i)
    text += R"(, {"id": "o)" + std::to_string(i) + R"(", "parent": "#o)" + std::to_string(i - 1) + "\"}";
  return text + "]}";
}

void load_and_unload(benchmark::State& state, const std::string& scene) {
  register_idle();
  LogCapture quiet;
  for (auto _ : state) {
    World world;
    world.scenes().load_text_now(scene, "Bench");
    world.scenes().load_text_now(R"({"objects": []})", "Empty");  // unloads the first
  }
  state.SetComplexityN(state.range(0));
}
void BM_LoadUnloadFlat(benchmark::State& state) { load_and_unload(state, flat_scene(static_cast<int>(state.range(0)))); }
void BM_LoadUnloadChain(benchmark::State& state) { load_and_unload(state, chain_scene(static_cast<int>(state.range(0)))); }

// One parent with N children, taken away one at a time, first child first
// (the order a wide parent's teardown and a scene's script both use): each
// removal should cost the same however many siblings are left.
void wide_parent(benchmark::State& state, bool destroy) {
  LogCapture quiet;
  const int n = static_cast<int>(state.range(0));
  std::unique_ptr<World> world;
  std::vector<GameObject*> kids;
  for (auto _ : state) {
    state.PauseTiming();
    world = std::make_unique<World>();  // the last round's teardown is not what is measured
    Transform& parent = world->create_object("Parent").transform();
    kids.clear();
    for (int i = 0; i < n; ++i) kids.push_back(&world->create_object("Child", &parent));
    state.ResumeTiming();
    if (destroy) {
      for (GameObject* k : kids) world->destroy(*k);
      world->step_frame(1.0f / 60);
    } else {
      for (GameObject* k : kids) k->transform().set_parent(nullptr);
    }
    benchmark::DoNotOptimize(parent.child_count());
  }
  state.SetComplexityN(state.range(0));
}
void BM_DetachChildrenOneByOne(benchmark::State& state) { wide_parent(state, false); }
void BM_DestroyChildrenOneByOne(benchmark::State& state) { wide_parent(state, true); }

BENCHMARK(BM_LoadUnloadFlat)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUnloadChain)->Arg(250)->Arg(500)->Arg(999)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetachChildrenOneByOne)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyChildrenOneByOne)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEmptyUpdate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameUpdateInvokeAndSequence)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
