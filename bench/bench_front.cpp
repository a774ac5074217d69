// The front end's two waits a player feels, in milliseconds; the goal is
// under 200 ms each. Start to the menu: the runner started in-process at
// "Main Menu" (the splash's 5 s and the loading bar's ~500 frames are fixed
// waits of their own, left out) until its first frame has run. Level start:
// the menu's LoadScene, which loads the gameplay scene in the background,
// from the request until the switch to it at the end of a frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/register_types.h"
#include "app/runner.h"
#include "frontend/main_menu.h"
#include "platform/phone/services_system.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/store/kv_store.h"
#include "source_paths.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch(const char* what) {
  const fs::path p = fs::temp_directory_path() / ("skyrope-bench-front-" + std::to_string(::getpid())) / what;
  fs::create_directories(p);
  return p;
}

void BM_StartToFirstMenuFrame(benchmark::State& state) {
  const fs::path dir = scratch("start");
  for (auto _ : state) {
    sky::RunnerOptions o;
    o.headless = true;
    o.content_dir = SKY_SOURCE_CONTENT_DIR;
    o.scene = "Main Menu";
    o.frames = 1;
    o.data_dir = dir;
    o.log_file = dir / "run.log";
    if (sky::run_skyrope(o) != 0) {
      state.SkipWithError("the run failed");
      return;
    }
  }
  fs::remove_all(dir.parent_path());
}
BENCHMARK(BM_StartToFirstMenuFrame)->Unit(benchmark::kMillisecond);

void BM_LevelStartBackgroundLoad(benchmark::State& state) {
  sky::register_all_types();
  const fs::path dir = scratch("load");
  const sky::LogSink previous = sky::set_log_sink([](std::string_view) {});  // the level's own lines
  for (auto _ : state) {
    state.PauseTiming();
    sky::KeyValueStore store;
    store.open(dir / "progress.db");
    sky::WorldOptions wo;
    wo.content_dir = SKY_SOURCE_CONTENT_DIR;
    wo.store = &store;
    auto world = std::make_unique<sky::World>(wo);
    std::string error;
    world->scenes().load_build_list(wo.content_dir / "build.json", &error);
    world->system<sky::ServicesSystem>().configure(dir, dir / "progress.db");
    if (!world->scenes().load_now("Main Menu", &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    world->step_frame(1.0f / 60);
    auto* menu = world->find_object_of_type<sky::MainMenu>(true);
    state.ResumeTiming();

    menu->LoadScene(0);
    int frames = 0;
    while (world->scenes().active_name() != "GamePlay 2" && frames++ < 100) world->step_frame(1.0f / 60);

    state.PauseTiming();
    if (world->scenes().active_name() != "GamePlay 2") state.SkipWithError("the gameplay scene never came");
    world.reset();
    store.close();
    state.ResumeTiming();
  }
  sky::set_log_sink(previous);
  fs::remove_all(dir.parent_path());
}
BENCHMARK(BM_LevelStartBackgroundLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
