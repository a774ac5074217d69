// One whole gameplay frame of a fight in the city: the player and N enemies
// copied from the game's templates, pursuing over the navmesh between
// building blocks and attacking once in reach. A frame is the engine's full
// frame (behaviours, one physics step, crowd, animators, delayed calls,
// triggers); the frame delta is the physics step, so every frame steps physics
// once. Health is set out of reach so that no death stops the clock. Reported
// time is per frame.
//
// A frame costs more as the enemies close in and crowd the player, so every
// run measures the same stretch of the fight (a fixed number of frames after
// the same start) rather than as many frames as fit in a time: otherwise a
// faster build would run further into the crowding and look slower than it is.
// Each case is run a few times and the fastest run is reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/register_types.h"
#include "combat/ai_character_control_type_two.h"
#include "combat/health_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"

namespace {

constexpr float kFrame = 0.02f;
constexpr int kBlocks = 6;          // kBlocks x kBlocks building blocks
constexpr float kPitch = 20.0f;     // block plus street, m
constexpr float kBuilding = 12.0f;  // block footprint, m
constexpr float kHalfCity = kBlocks * kPitch * 0.5f;

std::filesystem::path content_dir() { return std::filesystem::path(__FILE__).parent_path().parent_path() / "content"; }

void box(sky::World& w, const sky::Vec3& at, const sky::Vec3& size) {
  sky::GameObject& g = w.create_object("Block");
  g.add_component<sky::BoxCollider>()->size = size;
  g.transform().set_position(at);
}

// Streets run along x and z at -kHalfCity + k * kPitch.
float street(int k) { return -kHalfCity + static_cast<float>(k) * kPitch; }

std::unique_ptr<sky::World> city_fight(int enemies, sky::NavStepping stepping) {
  sky::register_all_types();
  sky::WorldOptions options;
  options.content_dir = content_dir();
  auto w = std::make_unique<sky::World>(options);
  std::string error;
  if (!w->scenes().load_build_list(options.content_dir / "build.json", &error)) return nullptr;
  box(*w, {0, -0.5f, 0}, {2 * kHalfCity + 10, 1, 2 * kHalfCity + 10});
  for (int i = 0; i < kBlocks; ++i)
    for (int j = 0; j < kBlocks; ++j)
      box(*w, {street(i) + kPitch * 0.5f, 5, street(j) + kPitch * 0.5f}, {kBuilding, 10, kBuilding});
  sky::NavSystem::of(*w).rebuild();
  sky::NavSystem::of(*w).nav().set_stepping(stepping);
  // The floating health bars face the main camera, as in a level.
  sky::GameObject& camera = w->create_object("Main Camera");
  camera.set_tag("MainCamera");
  camera.add_component<sky::Camera>();
  camera.transform().set_position({0, 30, -40});

  // The player at the crossing nearest the centre.
  sky::GameObject* player = w->instantiate(sky::TemplateRef{{"player"}}, {street(kBlocks / 2), 0, street(kBlocks / 2)},
                                           sky::Quat(1, 0, 0, 0));
  player->get_component<sky::HealthManager>()->Health = 1e9f;
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int i = 0; i < enemies; ++i) {
    const float across = street(static_cast<int>(next() % (kBlocks + 1))) + static_cast<float>(next() % 5) - 2.0f;
    const float along = -kHalfCity + 2.0f + static_cast<float>(next() % static_cast<uint32_t>(2 * kHalfCity - 4));
    const sky::Vec3 at = i % 2 ? sky::Vec3(across, 0, along) : sky::Vec3(along, 0, across);
    sky::GameObject* e = w->instantiate(sky::TemplateRef{{"enemy"}}, at, sky::Quat(1, 0, 0, 0));
    e->get_component<sky::HealthManager>()->Health = 1e9f;
    auto* brain = e->get_component<sky::AICharacterControlTypeTwo>();
    brain->Range = 1000;
    brain->SetTarget(&player->transform());
  }
  for (int i = 0; i < 120; ++i) w->step_frame(kFrame);  // started, paths found, under way
  return w;
}

void play_frames(benchmark::State& state, sky::NavStepping stepping) {
  auto world = city_fight(static_cast<int>(state.range(0)), stepping);
  if (!world) {
    state.SkipWithError("content/build.json could not be read");
    return;
  }
  for (auto _ : state) world->step_frame(kFrame);
  state.counters["enemies"] = static_cast<double>(state.range(0));
  state.counters["clock"] = world->clock().time_scale();
}

// As the game plays: a crowd this big is stepped on the nav world's worker
// while the next frame's physics runs. The reported Time is wall time; the
// CPU column counts the main thread only.
void BM_GameplayFrame(benchmark::State& state) { play_frames(state, sky::NavStepping::Automatic); }
// The same fight with the crowd stepped on the main thread, for what the worker gives.
void BM_GameplayFrameInlineCrowd(benchmark::State& state) { play_frames(state, sky::NavStepping::Inline); }

constexpr int kMeasuredFrames = 1000;  // 20 s of play: most enemies reach the player
double min_of_runs(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK(BM_GameplayFrame)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kMeasuredFrames)
    ->Repetitions(3)
    ->ComputeStatistics("min", min_of_runs)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GameplayFrameInlineCrowd)
    ->Arg(30)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kMeasuredFrames)
    ->Repetitions(3)
    ->ComputeStatistics("min", min_of_runs)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
