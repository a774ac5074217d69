#pragma once
// The bridge between a world and the renderer: the components that draw
// (MeshRenderer, CharacterLook, LineRenderer, Light) register themselves
// while they are active and enabled, and each frame the system turns them,
// the main camera and the scene's sky into a DrawList for the renderer.
// Headless runs keep the lists too (nothing is drawn), so what a frame would
// draw can be asked without a window.
#include <memory>
#include <vector>

#include "platform/engine/world.h"
#include "platform/render/draw_list.h"
#include "platform/render/particle_system.h"

namespace sky {

class Renderer;
class RenderWindow;
class MeshCache;
class MeshRenderer;
class LineRenderer;
class CharacterLook;
class Light;
class MaterialLibrary;
struct Pose;

class RenderSystem final : public System {
public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;
  static RenderSystem& of(World& world) { return world.system<RenderSystem>(); }

  /// In window mode the world's render step draws the frame with `renderer` and shows it in `window`.
  /// Set by the runner; game code never needs it.
  void attach(Renderer* renderer, RenderWindow* window);
  Renderer* renderer() const { return renderer_; }

  /// The world's frame for a `width` x `height` view: figures outside the view are
  /// left unposed (their groups stay empty). The list lives until the next collect.
  const DrawList& collect(int width, int height);
  /// Collects and draws the frame into the current framebuffer without showing it (screenshots, tests).
  void draw(int width, int height);
  void render() override;
  /// Particles age with game time (a paused game holds its sparks in the air).
  void animate(float dt) override { particles_.step(dt); }
  /// A new scene starts without the old one's sparks.
  void before_scene_unload() override { particles_.clear(); }

  /// The world's particles: game code emits bursts, every frame's list draws them.
  ParticleSystem& particles() { return particles_; }

  // Registration by the components themselves (OnEnable / OnDisable).
  void add(MeshRenderer& r) { renderers_.push_back(&r); }
  void remove(MeshRenderer& r) { std::erase(renderers_, &r); }
  void add(CharacterLook& l) { looks_.push_back(&l); }
  void remove(CharacterLook& l) { std::erase(looks_, &l); }
  void add(LineRenderer& l) { lines_.push_back(&l); }
  void remove(LineRenderer& l) { std::erase(lines_, &l); }
  void add(Light& l) { lights_.push_back(&l); }
  void remove(Light& l) { std::erase(lights_, &l); }

  /// What is registered now, in the order the components came.
  const std::vector<MeshRenderer*>& mesh_renderers() const { return renderers_; }
  const std::vector<CharacterLook*>& character_looks() const { return looks_; }
  const std::vector<LineRenderer*>& line_renderers() const { return lines_; }
  const std::vector<Light*>& lights() const { return lights_; }

private:
  MeshCache& meshes();
  void collect_meshes();
  void collect_figures(const Frustum& view);
  /// A look's skinned body in `pose`, when it has one that loads; false to draw the jointed figure.
  bool add_body(const CharacterLook& look, const Pose& pose, MaterialLibrary& materials, MeshCache& cache);
  void collect_lines();
  void collect_tube(const LineRenderer& line, const Material& material);
  void collect_lights();

  World& world_;
  Renderer* renderer_ = nullptr;
  RenderWindow* window_ = nullptr;
  std::unique_ptr<MeshCache> own_meshes_;  // headless: bounds without a renderer
  std::vector<MeshRenderer*> renderers_;
  std::vector<CharacterLook*> looks_;
  std::vector<LineRenderer*> lines_;
  std::vector<Light*> lights_;
  DrawList list_;
  std::vector<glm::mat4> skin_scratch_;
  ParticleSystem particles_;
};

}  // namespace sky
