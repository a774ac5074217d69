#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context, or an
// OpenGL ES 3.0 one (what a phone's GPU and WebGL 2 speak) when asked. Under
// SDL_VIDEODRIVER=offscreen it is an offscreen surface (EGL on Mesa), so tests
// and CI draw without a display.
#include <functional>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace sky {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  ///< tests: nothing shows even with a display
  bool gles = false;    ///< an OpenGL ES 3.0 context instead of desktop OpenGL 3.3 core
  std::string title = "Skyrope";
};

class RenderWindow {
public:
  RenderWindow() = default;
  ~RenderWindow();
  RenderWindow(const RenderWindow&) = delete;
  RenderWindow& operator=(const RenderWindow&) = delete;

  /// Opens the window and its context; false with one message in `error`.
  bool open(const WindowOptions& options, std::string* error);
  bool is_open() const { return window_ != nullptr; }
  /// The context's GL and GLSL dialect (meaningful once open).
  bool gles() const { return gles_; }

  /// Drawable size in pixels (may differ from the window size on high-DPI screens).
  int width() const;
  int height() const;

  /// Shows the frame drawn since the last swap.
  void swap();

  /// What the window itself went through since the last poll.
  struct Events {
    bool close = false;         ///< the player closed the window
    bool focus_lost = false;    ///< focus lost or minimised: the game suspends
    bool focus_gained = false;  ///< back: the game resumes
    bool resized = false;
  };
  /// Hands every pending SDL event to `handler` (devices, overlay) and reports the window's own.
  Events poll(const std::function<void(const SDL_Event&)>& handler);
  /// Like poll, but first sleeps until an event comes (or `timeout_ms` passes): a suspended game idles here.
  Events wait(const std::function<void(const SDL_Event&)>& handler, int timeout_ms);
  /// Window size in event coordinates (mouse positions), which high-DPI screens scale to pixels.
  int window_width() const;
  int window_height() const;

  /// The SDL window and GL context, for the developer overlay's backends.
  void* sdl_window() const { return window_; }
  void* gl_context() const { return context_; }

  /// Whether a window can be opened at all here (a video driver and a GL context), with the reason when not.
  static bool can_open(std::string* reason);

private:
  void close();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool sdl_video_ = false;
  bool gles_ = false;
};

}  // namespace sky
