#include "app/window_session.h"

#include <chrono>

#include "platform/phone/ad_overlay_system.h"
#include "platform/audio/audio_source.h"
#include "platform/base/log.h"
#include "platform/engine/json_file.h"
#include "platform/engine/world.h"
#include "platform/input/input_devices.h"
#include "platform/overlay/ads_overlay_renderer.h"
#include "platform/overlay/developer_overlay.h"
#include "platform/overlay/ui_renderer.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/render_window.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

namespace sky {

namespace {

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

WindowSession::WindowSession() = default;
WindowSession::~WindowSession() = default;

bool WindowSession::open(World& world, const WindowSessionOptions& options, std::string* error) {
  options_ = options;
  window_ = std::make_unique<RenderWindow>();
  WindowOptions wo;
  wo.width = options.width;
  wo.height = options.height;
  wo.fullscreen = options.fullscreen;
  wo.gles = options.gles;
  // A fixed frame delta is a recording run: no waiting on the display's refresh.
  wo.vsync = options.fixed_dt <= 0;
  if (!window_->open(wo, error)) return false;
  renderer_ = std::make_unique<Renderer>(options.content_dir);
  if (!renderer_->init(error)) return false;

  devices_ = std::make_unique<InputDevices>();
  InputBindings bindings;
  std::string bindings_error;
  nlohmann::json bindings_doc;
  if (read_json_file(options.content_dir / "config" / "input.json", "config/input.json", bindings_doc, &bindings_error) &&
      InputBindings::read(bindings_doc, "config/input.json", bindings, &bindings_error))
    devices_->set_bindings(std::move(bindings));
  else
    debug_log(bindings_error);  // play goes on without keys rather than not at all

  // Screens, ads and sound: a missing font or sound card costs its one line, not the window.
  world.system<UiSystem>().set_screen_size({static_cast<float>(window_->width()), static_cast<float>(window_->height())});
  widgets_ = std::make_unique<UiRenderer>(world, *renderer_);
  std::string widgets_error;
  if (!widgets_->init(&widgets_error)) debug_log("screens: " + widgets_error);
  world.system<AdOverlaySystem>().enable();
  ads_overlay_ = std::make_unique<AdsOverlayRenderer>(world, *renderer_, *widgets_);
  world.system<AudioSystem>().open_device();  // none here: one log line and a silent game

  overlay_ = std::make_unique<DeveloperOverlay>(*window_, *renderer_);
  world.system<RenderSystem>().attach(renderer_.get(), window_.get());
  world.add_frame_hook(FramePhase::AfterInput, [this, &world] {
    devices_->apply(world.input(), world.clock().unscaled_delta_time());
    overlay_->after_input(world);
    // Sounds are heard where the main camera is, before anything this frame plays.
    const Camera* camera = Camera::main(world);
    world.system<AudioSystem>().set_listener(camera ? &camera->transform() : nullptr);
  });
  world.add_frame_hook(FramePhase::EndOfFrame, [this, &world] { devices_->end_frame(world.input()); });
  return true;
}

bool WindowSession::frame(World& world) {
  auto handle = [&](const SDL_Event& e) {
    if (!overlay_->handle(e)) devices_->handle(e, world.input());
  };
  RenderWindow::Events events = suspended_ ? window_->wait(handle, 100) : window_->poll(handle);
  if (events.close) return false;
  if (events.focus_lost && !events.focus_gained && !suspended_) {
    devices_->release_all(world.input());
    world.system<AudioSystem>().set_suspended(true);
    suspended_ = true;
  }
  if (events.focus_gained && suspended_) {
    world.system<AudioSystem>().set_suspended(false);
    suspended_ = false;
    resume_clock_ = true;
  }
  if (suspended_) return true;  // like a phone app in the background: nothing advances

  devices_->set_window_size(window_->window_width(), window_->window_height(), window_->width(), window_->height());
  world.system<UiSystem>().set_screen_size({static_cast<float>(window_->width()), static_cast<float>(window_->height())});
  const double now = now_seconds();
  float dt = options_.fixed_dt;
  if (dt <= 0) {
    dt = resume_clock_ ? 1.0f / 60 : static_cast<float>(now - last_tick_);
    // A stall (a debugger, a slow load) counts as a short frame, not as a jump in real time.
    dt = std::clamp(dt, 1e-4f, Clock::kMaxDelta);
  }
  resume_clock_ = false;
  last_tick_ = now;
  world.step_frame(dt);
  return true;
}

bool WindowSession::screenshot(World& world, const std::filesystem::path& file, std::string* error) {
  const int w = window_->width(), h = window_->height();
  world.system<RenderSystem>().draw(w, h);
  return renderer_->write_png(file, w, h, error);
}

}  // namespace sky
