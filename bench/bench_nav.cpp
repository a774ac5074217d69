// Crowd cost of enemies pursuing moving targets through a city: a 200 x 200 m
// street grid of 10 x 10 building blocks. Every step each agent gets its
// target's new position (as the enemy brain does every frame), then the crowd
// steps at 60 Hz. Reported time is per step, in microseconds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <filesystem>
#include <string>

#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_world.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kBlocks = 10;
constexpr float kPitch = 20.0f;  // block plus street
constexpr float kHalfBlock = 7.0f;
constexpr int kTargets = 5;

sky::NavGeometry city() {
  sky::NavGeometry g;
  g.add_floor(-103.0f, -103.0f, 103.0f, 103.0f);
  for (int i = 0; i < kBlocks; ++i)
    for (int j = 0; j < kBlocks; ++j)
      g.add_box(glm::vec3{-90.0f + i * kPitch, 6.0f, -90.0f + j * kPitch}, glm::vec3{kHalfBlock, 6.0f, kHalfBlock});
  return g;
}

// The same street grid furnished as a level would be, about 20,400 triangles:
// every block stands on a kerbed pavement and holds four buildings of
// different heights (one turned), two rooftop huts, and along its pavement
// six lamp posts and four benches that walkers have to go around.
sky::NavGeometry furnished_city() {
  sky::NavGeometry g;
  g.add_floor(-103.0f, -103.0f, 103.0f, 103.0f);
  for (int i = 0; i < kBlocks; ++i)
    for (int j = 0; j < kBlocks; ++j) {
      const glm::vec3 c{-90.0f + i * kPitch, 0.0f, -90.0f + j * kPitch};
      const float height = 4.0f + static_cast<float>((i * 7 + j * 3) % 5) * 3.0f;
      g.add_box(c + glm::vec3{0, 0.075f, 0}, glm::vec3{kHalfBlock + 1.5f, 0.075f, kHalfBlock + 1.5f});
      for (int q = 0; q < 4; ++q) {
        const float sx = q % 2 ? 3.5f : -3.5f;
        const float sz = q / 2 ? 3.5f : -3.5f;
        const float h = height * (q == 3 ? 0.6f : 1.0f - 0.1f * static_cast<float>(q));
        const glm::vec3 at = c + glm::vec3{sx, 0.15f + h * 0.5f, sz};
        if (q == 1) {
          const glm::mat4 turned = glm::rotate(glm::translate(glm::mat4(1.0f), at), glm::radians(20.0f), {0, 1, 0});
          g.add_box(turned, glm::vec3{2.8f, h * 0.5f, 2.8f});
        } else {
          g.add_box(at, glm::vec3{3.2f, h * 0.5f, 3.2f});
        }
        if (q < 2) g.add_box(at + glm::vec3{0, h * 0.5f + 1.2f, 0}, glm::vec3{1.0f, 1.2f, 1.0f});
      }
      for (int k = 0; k < 6; ++k) {
        const float along = -6.0f + 4.0f * static_cast<float>(k % 3) + (k < 3 ? 0.0f : 2.0f);
        const glm::vec3 lamp = k < 3 ? glm::vec3{along, 2.0f, -kHalfBlock - 1.0f} : glm::vec3{kHalfBlock + 1.0f, 2.0f, along};
        g.add_box(c + lamp, glm::vec3{0.1f, 2.0f, 0.1f});
      }
      for (int k = 0; k < 4; ++k) {
        const float along = k % 2 ? 3.0f : -3.0f;
        const glm::vec3 bench = k < 2 ? glm::vec3{along, 0.4f, kHalfBlock + 0.9f} : glm::vec3{-kHalfBlock - 0.9f, 0.4f, along};
        const glm::vec3 half = k < 2 ? glm::vec3{0.9f, 0.25f, 0.3f} : glm::vec3{0.3f, 0.25f, 0.9f};
        g.add_box(c + bench, half);
      }
    }
  return g;
}

sky::NavGeometry city_of_kind(int64_t kind) { return kind == 0 ? city() : furnished_city(); }
const char* city_name(int64_t kind) { return kind == 0 ? "blocks" : "furnished"; }

// Street lines run at -100 + 20 k on both axes.
float street(int k) { return -100.0f + k * kPitch; }

glm::vec3 target_at(int t, float time) {
  const float along = 90.0f * std::sin(time * 0.08f + t * 1.3f);
  return t % 2 ? glm::vec3{along, 0.0f, street(2 * t + 1)} : glm::vec3{street(2 * t + 1), 0.0f, along};
}

void BM_CrowdPursuit(benchmark::State& state) {
  const sky::NavGeometry geometry = city();
  sky::NavWorld nav;
  if (!nav.build(geometry.vertices, geometry.indices)) {
    state.SkipWithError("navmesh build failed");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  std::vector<sky::AgentId> agents;
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  sky::NavAgentParams params;
  params.speed = 4.0f;
  params.stopping_distance = 1.5f;
  for (int i = 0; i < count; ++i) {
    const float x = street(static_cast<int>(next() % 11)) + static_cast<float>(next() % 5) - 2.0f;
    const float z = -95.0f + static_cast<float>(next() % 190);
    agents.push_back(nav.add_agent(i % 2 ? glm::vec3{x, 0.0f, z} : glm::vec3{z, 0.0f, x}, params));
  }
  float time = 0.0f;
  auto step = [&] {
    time += kStep;
    glm::vec3 targets[kTargets];
    for (int t = 0; t < kTargets; ++t) targets[t] = target_at(t, time);
    for (size_t i = 0; i < agents.size(); ++i) nav.set_destination(agents[i], targets[i % kTargets]);
    for (sky::AgentId a : agents) benchmark::DoNotOptimize(nav.desired_velocity(a));
    nav.update(kStep);
  };
  for (int i = 0; i < 120; ++i) step();  // paths found, crowd under way
  for (auto _ : state) step();
  state.counters["agents"] = static_cast<double>(count);
}
BENCHMARK(BM_CrowdPursuit)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_BuildCityNavmesh(benchmark::State& state) {
  const sky::NavGeometry geometry = city_of_kind(state.range(0));
  state.SetLabel(city_name(state.range(0)));
  for (auto _ : state) {
    sky::NavWorld nav;
    benchmark::DoNotOptimize(nav.build(geometry.vertices, geometry.indices));
  }
  state.counters["triangles"] = static_cast<double>(geometry.indices.size() / 3);
}
// 0: the bare blocks; 1: the furnished city.
BENCHMARK(BM_BuildCityNavmesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a scene load costs with the city's navmesh baked: keying the collected
// triangles, reading the bake file and handing the tile to Detour.
void BM_LoadBakedCityNavmesh(benchmark::State& state) {
  const sky::NavGeometry geometry = city_of_kind(state.range(0));
  state.SetLabel(city_name(state.range(0)));
  const sky::NavBuildSettings settings;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bench_nav_" + std::to_string(getpid()) + ".navmesh");
  {
    sky::NavWorld built;
    if (!built.build(geometry.vertices, geometry.indices, settings) ||
        !sky::write_nav_bake(file, sky::nav_bake_key(geometry, settings), built.tile_data())) {
      state.SkipWithError("could not bake the city");
      return;
    }
  }
  std::vector<uint8_t> tile;
  for (auto _ : state) {
    sky::NavWorld nav;
    const bool loaded = sky::read_nav_bake(file, sky::nav_bake_key(geometry, settings), tile) ==
                            sky::NavBakeRead::Loaded &&
                        nav.load(tile, settings);
    if (!loaded) state.SkipWithError("the bake did not load");
    benchmark::DoNotOptimize(nav.polygon_count());
  }
  state.counters["triangles"] = static_cast<double>(geometry.indices.size() / 3);
  state.counters["bytes"] = static_cast<double>(tile.size());
  std::filesystem::remove(file);
}
BENCHMARK(BM_LoadBakedCityNavmesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
