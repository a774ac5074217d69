// Loading the gameplay city: parsing "GamePlay 2", creating its objects and
// bodies and building its navmesh, as a level start does. The goal is a load
// under 200 ms. Reported time is per load into a fresh world; the second
// figure reloads the level in the same world (a restart) and runs the first
// second of play, the intro, to include the first frames' wake-ups.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/register_types.h"
#include "app/runner.h"
#include "source_paths.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_system.h"

namespace {

std::filesystem::path content_dir() { return SKY_SOURCE_CONTENT_DIR; }

std::unique_ptr<sky::World> new_world() {
  sky::register_all_types();
  sky::WorldOptions options;
  options.content_dir = content_dir();
  auto w = std::make_unique<sky::World>(options);
  std::string error;
  if (!w->scenes().load_build_list(options.content_dir / "build.json", &error)) return nullptr;
  return w;
}

void BM_LoadCity(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh world each time, as at a level start after the menu: nothing cached but the parsed files.
    state.PauseTiming();
    auto w = new_world();
    if (!w) {
      state.SkipWithError("no build list");
      return;
    }
    state.ResumeTiming();
    std::string error;
    if (!w->scenes().load_now("GamePlay 2", &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // The navmesh is part of the load: enemies switched on at play need it at once.
    sky::NavSystem::of(*w).ensure_mesh();
    benchmark::DoNotOptimize(sky::NavSystem::of(*w).nav());
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadCity)->Unit(benchmark::kMillisecond);

void BM_LoadCityAndPlayOneSecond(benchmark::State& state) {
  auto w = new_world();
  if (!w) {
    state.SkipWithError("no build list");
    return;
  }
  for (auto _ : state) {
    std::string error;
    if (!w->scenes().load_now("GamePlay 2", &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int i = 0; i < 60; ++i) w->step_frame(1.0f / 60);
  }
}
BENCHMARK(BM_LoadCityAndPlayOneSecond)->Unit(benchmark::kMillisecond);

// The bot winning level 0 headless through the shipped runner, from the intro
// to the success panel: wall time per run, and per simulated second of play.
void BM_BotWinsLevelZero(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "skyrope_bench_city";
  double simulated = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    sky::RunnerOptions o;
    o.headless = true;
    o.content_dir = content_dir();
    o.scene = "GamePlay 2";
    o.data_dir = dir;
    o.seconds = 120;
    o.bot = true;
    o.bot_levels = 1;
    o.log_file = dir.string() + ".log";
    o.log_times = true;
    if (sky::run_skyrope(o) != 0) {
      state.SkipWithError("the run failed");
      return;
    }
    // The last line's stamp: the simulated seconds the run lasted (it ends as the bot wins).
    std::ifstream log(o.log_file);
    std::string line, last;
    while (std::getline(log, line))
      if (!line.empty()) last = line;
    simulated += std::atof(last.c_str());
  }
  std::filesystem::remove(dir.string() + ".log");
  std::filesystem::remove_all(dir);
  state.counters["wall_ms_per_simulated_s"] =
      benchmark::Counter(simulated, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BotWinsLevelZero)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
