// One fixed physics step of a busy level: 300 upright characters walking
// the streets of a static city mesh (a ground grid with box buildings).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/physics_world.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kBlocks = 10;          // city of kBlocks x kBlocks blocks
constexpr float kBlock = 20.0f;      // m per block
constexpr float kBuilding = 12.0f;   // building footprint, m; the rest is street
constexpr float kGroundCell = 2.0f;  // ground grid resolution, m
constexpr int kCharacters = 300;

void add_quad(sky::TriangleMesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  auto base = uint32_t(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::shared_ptr<sky::TriangleMesh> make_city() {
  auto m = std::make_shared<sky::TriangleMesh>();
  const float size = kBlocks * kBlock;
  const int cells = int(size / kGroundCell);
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      float x = i * kGroundCell, z = j * kGroundCell;
      add_quad(*m, {x, 0, z}, {x, 0, z + kGroundCell}, {x + kGroundCell, 0, z + kGroundCell}, {x + kGroundCell, 0, z});
    }
  }
  for (int bx = 0; bx < kBlocks; ++bx) {
    for (int bz = 0; bz < kBlocks; ++bz) {
      float h = 10.0f + float((bx * 7 + bz * 3) % 5) * 6.0f;
      float x0 = bx * kBlock + (kBlock - kBuilding) * 0.5f, x1 = x0 + kBuilding;
      float z0 = bz * kBlock + (kBlock - kBuilding) * 0.5f, z1 = z0 + kBuilding;
      add_quad(*m, {x0, h, z0}, {x0, h, z1}, {x1, h, z1}, {x1, h, z0});  // roof
      add_quad(*m, {x0, 0, z0}, {x1, 0, z0}, {x1, h, z0}, {x0, h, z0});
      add_quad(*m, {x1, 0, z0}, {x1, 0, z1}, {x1, h, z1}, {x1, h, z0});
      add_quad(*m, {x1, 0, z1}, {x0, 0, z1}, {x0, h, z1}, {x1, h, z1});
      add_quad(*m, {x0, 0, z1}, {x0, 0, z0}, {x0, h, z0}, {x0, h, z1});
    }
  }
  return m;
}

void BM_PhysicsStepCityCrowd(benchmark::State& state) {
  sky::PhysicsWorld world;
  sky::BodyDesc city;
  city.shapes = {sky::Shape::triangle_mesh(make_city())};
  world.create_body(city);

  // Characters on the street crossings and along the streets.
  std::vector<sky::BodyId> crowd;
  for (int n = 0; n < kCharacters; ++n) {
    int street = n % kBlocks, along = n / kBlocks;
    sky::BodyDesc d;
    d.shapes = {sky::Shape::capsule(0.3f, 1.8f, {0, 0.9f, 0})};
    d.kind = sky::BodyKind::Dynamic;
    d.mass = 70;
    d.friction = 0;
    d.position = {street * kBlock + 1.5f, 0.02f, along * (kBlocks * kBlock / 31.0f) + 1.0f};
    sky::BodyId id = world.create_body(d);
    world.set_freeze_rotation(id, glm::bvec3(true));
    crowd.push_back(id);
  }

  // Every step each character gets its walking velocity, as the
  // locomotion does, so nobody falls asleep.
  // They turn back at the ends of their street.
  int tick = 0;
  std::vector<float> heading(crowd.size(), 1.0f);
  auto walk = [&] {
    for (size_t i = 0; i < crowd.size(); ++i) {
      float z = world.position(crowd[i]).z;
      if (z > kBlocks * kBlock - 5.0f) heading[i] = -1.0f;
      if (z < 5.0f) heading[i] = 1.0f;
      float sway = 0.2f * std::sin(0.05f * float(tick) + float(i));
      glm::vec3 v = world.linear_velocity(crowd[i]);
      world.set_linear_velocity(crowd[i], {sway, v.y, 1.5f * heading[i]});
    }
    ++tick;
  };
  for (int i = 0; i < 50; ++i) {
    walk();
    world.step(kStep);
  }

  double total_us = 0;
  for (auto _ : state) {
    walk();
    auto t0 = std::chrono::steady_clock::now();
    world.step(kStep);
    total_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(world.take_events());
  }
  state.counters["us_per_step"] = total_us / double(state.iterations());
  state.counters["bodies"] = double(world.body_count());
  int standing = 0;
  for (sky::BodyId id : crowd) standing += world.position(id).y > -0.1f ? 1 : 0;
  state.counters["standing"] = standing;  // all of them, or the scene is broken
}
BENCHMARK(BM_PhysicsStepCityCrowd)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
