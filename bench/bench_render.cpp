// CPU cost of drawing one frame of the gameplay city: culling, sorting into
// instanced batches and submitting to OpenGL, with 30 and 300 enemies near
// the player, under the offscreen driver (Mesa). The GPU's own work is waited
// for outside the timed part, and the CPU column is the calling thread's
// alone (Mesa rasterises on threads of its own), so the time is the
// renderer's, not the rasteriser's. Counters: draw calls, batches and objects drawn per frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/register_types.h"
#include "drawn_frames.h"
#include "offscreen_renderer.h"
#include "source_paths.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/overlay/ui_renderer.h"
#include "platform/render/camera.h"
#include "platform/render/render_window.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::filesystem::path content_dir() { return SKY_SOURCE_CONTENT_DIR; }

struct Stage {
  sky::RenderWindow window;
  std::unique_ptr<sky::Renderer> renderer;
  std::unique_ptr<sky::World> world;
  std::unique_ptr<sky::UiRenderer> widgets;
  std::string error;
};

/// With `window`, the world draws and shows each frame itself, widgets included, as a window run does.
std::unique_ptr<Stage> gameplay_city(int enemies, bool gles = false, bool window = false) {
  auto stage = std::make_unique<Stage>();
  stage->renderer = open_offscreen_renderer(stage->window, kWidth, kHeight, content_dir(), &stage->error, gles);
  if (!stage->renderer) return stage;
  sky::register_all_types();
  sky::WorldOptions options;
  options.content_dir = content_dir();
  options.window = window;
  stage->world = std::make_unique<sky::World>(options);
  sky::World& w = *stage->world;
  if (window) {
    w.system<sky::UiSystem>().set_screen_size({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    stage->widgets = std::make_unique<sky::UiRenderer>(w, *stage->renderer);
    if (!stage->widgets->init(&stage->error)) {
      stage->renderer.reset();
      return stage;
    }
    sky::RenderSystem::of(w).attach(stage->renderer.get(), &stage->window);
  }
  if (!w.scenes().load_build_list(options.content_dir / "build.json", &stage->error) ||
      !w.scenes().load_now("GamePlay 2", &stage->error)) {
    stage->renderer.reset();
    return stage;
  }
  w.step_frame(1.0f / 60);
  // The enemies stand in rows on the street where the camera looks, the first row 10 m ahead of it
  // (level 0 starts with the camera in front of the player, looking away from it).
  const sky::Camera* camera = sky::Camera::main(w);
  const sky::Vec3 eye = camera ? camera->transform().position() : sky::Vec3(0);
  sky::Vec3 ahead = camera ? camera->transform().forward() : sky::kForward;
  ahead.y = 0;
  ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : sky::kForward;
  const sky::Vec3 at(eye.x, 0, eye.z);
  const sky::Vec3 side = glm::cross(sky::kUp, ahead);
  for (int i = 0; i < enemies; ++i) {
    const float row = static_cast<float>(i / 10), column = static_cast<float>(i % 10) - 4.5f;
    const sky::Vec3 p = at + ahead * (10.0f + row * 2.0f) + side * (column * 1.2f);
    w.instantiate(sky::TemplateRef{{"enemy"}}, p, sky::Quat(1, 0, 0, 0));
  }
  for (int i = 0; i < 30; ++i) w.step_frame(1.0f / 60);  // cameras placed, animators under way
  if (!window) sky::RenderSystem::of(w).attach(stage->renderer.get(), nullptr);
  return stage;
}

void BM_RenderGameplayFrame(benchmark::State& state) {
  auto stage = gameplay_city(static_cast<int>(state.range(0)));
  if (!stage->renderer) {
    state.SkipWithError(("no frame to draw: " + stage->error).c_str());
    return;
  }
  for (auto _ : state) {
    sky::RenderSystem::of(*stage->world).draw(kWidth, kHeight);
    state.PauseTiming();
    stage->renderer->finish();
    state.ResumeTiming();
  }
  const sky::RenderStats& s = stage->renderer->stats();
  state.counters["enemies"] = static_cast<double>(state.range(0));
  state.counters["draw_calls"] = s.draw_calls;
  state.counters["batches"] = s.batches;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["drawn"] = s.objects_drawn;
  state.counters["culled"] = s.objects_culled;
}
// The renderer's own share: culling and batching, no GL calls (so none of Mesa's vertex work either).
void BM_CullAndSortGameplayFrame(benchmark::State& state) {
  auto stage = gameplay_city(static_cast<int>(state.range(0)));
  if (!stage->renderer) {
    state.SkipWithError(("no frame to draw: " + stage->error).c_str());
    return;
  }
  auto& system = sky::RenderSystem::of(*stage->world);
  for (auto _ : state) stage->renderer->cull_and_sort(system.collect(kWidth, kHeight), kWidth, kHeight);
  state.counters["enemies"] = static_cast<double>(state.range(0));
  state.counters["drawn"] = stage->renderer->stats().objects_drawn;
}
BENCHMARK(BM_CullAndSortGameplayFrame)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RenderGameplayFrame)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// The main thread's CPU time per game frame of a window run of level 0: the frame loop's steps
// (input, physics, behaviours, animators, the HUD's minimap and marker) and the drawing it
// hands to GL (the 3D passes, the widgets, the swap). Under llvmpipe the calling thread also
// shades and bins every vertex, so most of it is the frame's geometry; the rasteriser's
// threads are not in the CPU column.
void BM_GameFrame(benchmark::State& state) {
  auto stage = gameplay_city(0, false, true);
  if (!stage->renderer) {
    state.SkipWithError(("no frame to draw: " + stage->error).c_str());
    return;
  }
  // Past the mission statement: its PLAY button comes 3 s in, and play starts a second later.
  sky::World& w = *stage->world;
  while (w.clock().real_time() < 3.5) w.step_frame(1.0f / 60);
  sky::GameObject* play = w.find_path("Panels/MissionPanel/Play");
  sky::Button* button = play ? play->get_component<sky::Button>() : nullptr;
  if (!button || !button->click()) {
    state.SkipWithError("no PLAY button to start level 0 with");
    return;
  }
  for (int i = 0; i < 60; ++i) w.step_frame(1.0f / 60);
  const double process_before = process_cpu_seconds();
  for (auto _ : state) w.step_frame(1.0f / 60);
  const double process_cpu = process_cpu_seconds() - process_before;
  const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["all_threads_ms"] = process_cpu * 1000.0 / frames;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const sky::RenderStats& s = stage->renderer->stats();
  state.counters["draw_calls"] = s.draw_calls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["widget_draws"] = stage->widgets->draw_calls();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The whole frame as a player waits for it: the city of "GamePlay 2" as level 0 starts, drawn into
// a 1280x720 window and finished, so the rasteriser's work is inside the time (Mesa's llvmpipe runs
// on the CPU; LP_NUM_THREADS sets its threads). The time column is wall time; fps is frames drawn
// per second of it. The argument is the GL dialect: 0 OpenGL 3.3 core, 1 OpenGL ES 3.0 (a phone's).
void BM_CityFrame(benchmark::State& state) {
  auto stage = gameplay_city(0, state.range(0) == 1);
  if (!stage->renderer) {
    state.SkipWithError(("no frame to draw: " + stage->error).c_str());
    return;
  }
  measure_drawn_frames(state, *stage->world, *stage->renderer, kWidth, kHeight);
}
// The same frame with the camera on the run: it moves 8 m a second along the street and back
// (a sprinting hero), so the sun's shadow box keeps stepping and the still casters' shadows are
// redrawn at each step. Counters as above, `shadow_casters` averaged over the frames.
void BM_CityRun(benchmark::State& state) {
  auto stage = gameplay_city(0);
  if (!stage->renderer) {
    state.SkipWithError(("no frame to draw: " + stage->error).c_str());
    return;
  }
  auto& system = sky::RenderSystem::of(*stage->world);
  const double process_before = process_cpu_seconds();
  int64_t frame = 0, casters = 0;
  for (auto _ : state) {
    sky::DrawList list = system.collect(kWidth, kHeight);
    const sky::Vec3 ahead = glm::normalize(sky::Vec3(list.view.forward.x, 0, list.view.forward.z));
    // Out for four seconds and back for four.
    const float t = static_cast<float>(frame++ % 480) / 60.0f;
    list.view.eye += ahead * (8.0f * (t < 4 ? t : 8 - t));
    stage->renderer->render(list, kWidth, kHeight);
    stage->renderer->finish();
    casters += stage->renderer->stats().shadow_casters;
  }
  const double process_cpu = process_cpu_seconds() - process_before;
  const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["all_threads_ms"] = process_cpu * 1000.0 / frames;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["shadow_casters"] = static_cast<double>(casters) / frames;
}
BENCHMARK(BM_CityRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

BENCHMARK(BM_CityFrame)->ArgName("gles")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
