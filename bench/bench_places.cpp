// The side-job places as a player first sees them: the showroom from the street and the garage's
// workshop, each drawn into a 1280x720 window and finished, so the rasteriser's work is inside the
// time (Mesa's llvmpipe runs on the CPU; LP_NUM_THREADS sets its threads). The time column is wall
// time; fps is frames drawn per second of it. Counters: draw calls, triangles and objects drawn.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/register_types.h"
#include "drawn_frames.h"
#include "offscreen_renderer.h"
#include "platform/engine/world.h"
#include "platform/render/render_system.h"
#include "platform/render/render_window.h"
#include "platform/render/renderer.h"
#include "source_paths.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
const char* const kPlaces[] = {"Showroom", "Garage"};

struct Stage {
  sky::RenderWindow window;
  std::unique_ptr<sky::Renderer> renderer;
  std::unique_ptr<sky::World> world;
  std::string error;
};

std::unique_ptr<Stage> place(const char* scene) {
  auto stage = std::make_unique<Stage>();
  const std::filesystem::path content = SKY_SOURCE_CONTENT_DIR;
  stage->renderer = open_offscreen_renderer(stage->window, kWidth, kHeight, content, &stage->error);
  if (!stage->renderer) return stage;
  sky::register_all_types();
  sky::WorldOptions options;
  options.content_dir = content;
  stage->world = std::make_unique<sky::World>(options);
  sky::World& w = *stage->world;
  if (!w.scenes().load_build_list(content / "build.json", &stage->error) || !w.scenes().load_now(scene, &stage->error)) {
    stage->renderer.reset();
    return stage;
  }
  // The garage's player first turns the camera round to the workshop (as its screenshot does).
  const bool turn = std::string(scene) == "Garage";
  for (int i = 0; i < 120; ++i) {
    if (turn) w.input().set_axis("LookHorizontal", i >= 18 && i < 102 ? 1.0f : 0.0f);
    w.step_frame(1.0f / 60);
  }
  sky::RenderSystem::of(w).attach(stage->renderer.get(), nullptr);
  return stage;
}

void BM_PlaceFrame(benchmark::State& state) {
  auto stage = place(kPlaces[state.range(0)]);
  if (!stage->renderer) {
    state.SkipWithError(("no frame to draw: " + stage->error).c_str());
    return;
  }
  state.SetLabel(kPlaces[state.range(0)]);
  measure_drawn_frames(state, *stage->world, *stage->renderer, kWidth, kHeight);
}
BENCHMARK(BM_PlaceFrame)->ArgName("place")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
