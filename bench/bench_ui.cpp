// Cost of the widget pass for one frame at 1280 x 720, for the real "Main Menu"
// and for a busy HUD (rows of health bars, each a panel, a filled bar, a label
// whose number changes every frame and a button): the layout alone (no window
// needed); layout + batching; and layout + batching + drawing through the widget
// renderer under the offscreen driver (Mesa), waiting for the GPU outside the
// timed part. The CPU column is this thread's alone (Mesa rasterises on threads
// of its own, but transforms vertices on this one). Counters: widgets laid out,
// draw calls and vertices per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/register_types.h"
#include "offscreen_renderer.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/render_window.h"
#include "platform/render/renderer.h"
#include "platform/overlay/ui_renderer.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "source_paths.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::filesystem::path content_dir() { return SKY_SOURCE_CONTENT_DIR; }

/// A HUD of `rows` health-bar rows in columns of 20 (ten columns fill the screen), every row five widgets.
std::string busy_hud(int rows) {
  std::string s = R"({"objects": [{"id": "hud", "name": "HUD", "components": [{"type": "Canvas"}]})";
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    const int x = 10 + (i / 20) * 127, y = -20 - (i % 20) * 34;
    s += R"(,
  {"id": "row)" + n + R"(", "name": "Row)" + n + R"(", "parent": "#hud", "position": [)" + std::to_string(x) + ", " +
         std::to_string(y) + R"(, 0], "components": [
    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [122, 30]},
    {"type": "Image", "color": [0.1, 0.1, 0.12, 0.8]}]},
  {"id": "fill)" + n + R"(", "name": "Fill", "parent": "#row)" + n + R"(", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.6, 1], "sizeDelta": [-4, -4]},
    {"type": "Image", "color": [0.85, 0.1, 0.1, 1], "imageType": "Filled", "fillAmount": 0.7}]},
  {"id": "label)" + n + R"(", "name": "Label", "parent": "#row)" + n + R"(", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.6, 1], "sizeDelta": [0, 0]},
    {"type": "Text", "text": "HP 70", "fontSize": 14}]},
  {"id": "button)" + n + R"(", "name": "Heal", "parent": "#row)" + n + R"(", "components": [
    {"type": "RectTransform", "anchorMin": [0.65, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Image", "color": [0.16, 0.35, 0.75, 1]}, {"type": "Button"}]},
  {"id": "buttonlabel)" + n + R"(", "name": "Label", "parent": "#button)" + n + R"(", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Text", "text": "+", "fontSize": 18}]})";
  }
  return s + "]}";
}

struct Stage {
  sky::RenderWindow window;
  std::unique_ptr<sky::Renderer> renderer;
  std::unique_ptr<sky::UiRenderer> ui;
  std::unique_ptr<sky::World> world;
  std::vector<sky::Text*> counters;  // labels rewritten every frame
  std::string error;
};

/// rows < 0: the real "Main Menu"; otherwise a busy HUD of that many rows.
std::unique_ptr<Stage> stage(int rows, bool with_window) {
  auto s = std::make_unique<Stage>();
  if (with_window) {
    s->renderer = open_offscreen_renderer(s->window, kWidth, kHeight, content_dir(), &s->error);
    if (!s->renderer) return s;
  }
  sky::register_all_types();
  sky::WorldOptions options;
  options.content_dir = content_dir();
  s->world = std::make_unique<sky::World>(options);
  sky::World& w = *s->world;
  bool loaded = w.scenes().load_build_list(options.content_dir / "build.json", &s->error);
  if (loaded && rows < 0) {
    loaded = w.scenes().load_now("Main Menu", &s->error);
  } else if (loaded) {
    auto list = w.scenes().build_list();
    list.push_back("Busy HUD");
    w.scenes().set_build_list(list);
    loaded = w.scenes().load_text_now(busy_hud(rows), "Busy HUD", &s->error);
  }
  if (!loaded) {
    s->world.reset();
    return s;
  }
  w.system<sky::UiSystem>().set_screen_size({kWidth, kHeight});
  for (int i = 0; i < 120; ++i) w.step_frame(1.0f / 60);  // the menu's panels have slid in
  for (sky::Text* t : w.find_objects_of_type<sky::Text>())
    if (t->text.rfind("HP ", 0) == 0) s->counters.push_back(t);
  if (with_window) {
    s->ui = std::make_unique<sky::UiRenderer>(w, *s->renderer);
    if (!s->ui->init(&s->error)) s->ui.reset();
  }
  return s;
}

/// A HUD's numbers change every frame, as health does in a fight.
void tick(Stage& s, int frame) {
  for (size_t i = 0; i < s.counters.size(); ++i) s.counters[i]->text = "HP " + std::to_string((frame + i) % 100);
}

void BM_UiLayout(benchmark::State& state) {
  auto s = stage(static_cast<int>(state.range(0)), false);
  if (!s->world) {
    state.SkipWithError(("no scene: " + s->error).c_str());
    return;
  }
  sky::UiSystem& ui = s->world->system<sky::UiSystem>();
  size_t nodes = 0;
  for (auto _ : state) nodes = ui.layout().size();
  state.counters["widgets"] = static_cast<double>(nodes);
}

/// Layout and batching of the screens, and with `draw` the GL submission too.
void screens(benchmark::State& state, bool draw) {
  auto s = stage(static_cast<int>(state.range(0)), true);
  if (!s->ui || !s->world) {
    // No OpenGL context here (or the scene did not load): nothing to measure, said once.
    state.SkipWithError(("no widget pass: " + s->error).c_str());
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    tick(*s, frame++);
    if (!draw) {
      s->ui->batch_screens(kWidth, kHeight);
      continue;
    }
    s->ui->draw_screens(kWidth, kHeight);
    state.PauseTiming();
    s->renderer->finish();
    state.ResumeTiming();
  }
  state.counters["widgets"] = static_cast<double>(s->world->system<sky::UiSystem>().layout().size());
  state.counters["vertices"] = s->ui->screen_vertices();
  if (draw) state.counters["draw_calls"] = s->ui->draw_calls();
}

// Without the GL submission (and so without Mesa's vertex work on this thread).
void BM_UiBatchScreens(benchmark::State& state) { screens(state, false); }
void BM_UiDrawScreens(benchmark::State& state) { screens(state, true); }

// -1: the real "Main Menu"; 50 and 200: busy HUDs of 250 and 1000 widgets.
BENCHMARK(BM_UiLayout)->Arg(-1)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiBatchScreens)->Arg(-1)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiDrawScreens)->Arg(-1)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
