#pragma once
// The window half of the runner: the window, the renderer, the devices and
// the developer overlay around the same frame loop the headless runs use.
#include <filesystem>
#include <memory>
#include <string>

namespace sky {

class World;
class RenderWindow;
class Renderer;
class InputDevices;
class DeveloperOverlay;
class UiRenderer;
class AdsOverlayRenderer;

struct WindowSessionOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool gles = false;   ///< an OpenGL ES 3.0 context
  float fixed_dt = 0;  ///< > 0: every frame advances this much (repeatable screenshots); 0: real time
  std::filesystem::path content_dir;
};

class WindowSession {
public:
  WindowSession();
  ~WindowSession();

  /// Opens the window and hooks the world's frame to it; false with one message.
  bool open(World& world, const WindowSessionOptions& options, std::string* error);

  /// Runs one frame (events, then the world's frame with its render step). While the
  /// window is unfocused or minimised it waits instead, and neither game nor real time
  /// advances. False once the player closed the window.
  bool frame(World& world);

  /// Draws the world's current frame again and writes it as a PNG.
  bool screenshot(World& world, const std::filesystem::path& file, std::string* error);

private:
  WindowSessionOptions options_;
  std::unique_ptr<RenderWindow> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<InputDevices> devices_;
  std::unique_ptr<UiRenderer> widgets_;
  std::unique_ptr<AdsOverlayRenderer> ads_overlay_;
  std::unique_ptr<DeveloperOverlay> overlay_;
  bool suspended_ = false;
  bool resume_clock_ = true;  // the next frame's real delta starts from now
  double last_tick_ = 0;
};

}  // namespace sky
