#pragma once
// The frame a player waits for, measured the same way by every benchmark that draws a scene: drawn and
// finished (the rasteriser's work inside the time, since Mesa's llvmpipe runs on the CPU), wall time per
// frame, fps, every thread's CPU time per frame and what the renderer drew.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>

#include "platform/engine/world.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"

inline double process_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

/// Draws `world` at `width` x `height` through `renderer` once per iteration, waiting for each frame, and
/// sets the counters: all_threads_ms (steadier than wall time on a busy machine), fps, draw_calls,
/// triangles, shadow_casters and drawn (objects).
inline void measure_drawn_frames(benchmark::State& state, sky::World& world, sky::Renderer& renderer, int width,
                                 int height) {
  const double process_before = process_cpu_seconds();
  for (auto _ : state) {
    sky::RenderSystem::of(world).draw(width, height);
    renderer.finish();
  }
  const double process_cpu = process_cpu_seconds() - process_before;
  const sky::RenderStats& s = renderer.stats();
  state.counters["all_threads_ms"] = process_cpu * 1000.0 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = s.draw_calls;
  state.counters["triangles"] = s.triangles;
  state.counters["shadow_casters"] = s.shadow_casters;
  state.counters["drawn"] = s.objects_drawn;
}
