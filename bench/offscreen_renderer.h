#pragma once
// The benchmarks that draw use an offscreen window (SDL's offscreen driver,
// Mesa's software rasteriser), so they run without a display.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/render_window.h"
#include "platform/render/renderer.h"

/// Opens `window` hidden at `width` x `height` without vsync (an OpenGL ES 3.0
/// context with `gles`) and a renderer on it; null (and `error` set) when either cannot be made.
inline std::unique_ptr<sky::Renderer> open_offscreen_renderer(sky::RenderWindow& window, int width, int height,
                                                              const std::filesystem::path& content_dir,
                                                              std::string* error, bool gles = false) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  sky::WindowOptions wo;
  wo.width = width;
  wo.height = height;
  wo.hidden = true;
  wo.vsync = false;
  wo.gles = gles;
  if (!window.open(wo, error)) return nullptr;
  auto renderer = std::make_unique<sky::Renderer>(content_dir);
  if (!renderer->init(error)) return nullptr;
  return renderer;
}
