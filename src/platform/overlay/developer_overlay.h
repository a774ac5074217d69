#pragma once
// The developer overlay (Dear ImGui): frame time, draw calls, objects drawn
// and a live scene inspector on the "DeveloperOverlay" button (F1); collider
// and navmesh wireframes on "DebugColliders" (F2). Window mode only.
#include <vector>

#include "platform/engine/math.h"

union SDL_Event;

namespace sky {

class World;
class RenderWindow;
class Renderer;
struct OverlayFrame;

class DeveloperOverlay {
public:
  DeveloperOverlay(RenderWindow& window, Renderer& renderer);
  ~DeveloperOverlay();
  DeveloperOverlay(const DeveloperOverlay&) = delete;
  DeveloperOverlay& operator=(const DeveloperOverlay&) = delete;

  /// Offers an event to the overlay; true when it used it (the game must not see it).
  bool handle(const SDL_Event& event);
  /// Reads the toggle buttons; remembers the world to draw.
  void after_input(World& world);

  bool visible() const { return visible_; }
  bool colliders() const { return colliders_; }

private:
  void draw(const OverlayFrame& frame);
  void draw_colliders(const OverlayFrame& frame);
  void inspector();

  RenderWindow& window_;
  Renderer& renderer_;
  World* world_ = nullptr;
  bool visible_ = false;
  bool colliders_ = false;
  bool imgui_ready_ = false;
  int pass_ = 0, wire_pass_ = 0;
  float frame_ms_ = 0;
  std::vector<Vec3> segments_;
};

}  // namespace sky
