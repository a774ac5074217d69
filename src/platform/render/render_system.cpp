/*
 * Each frame, render() calls draw(), which has collect() rebuild one reused DrawList from the
 * registered components and hands that list to the renderer. The view is settled first, because
 * the distance limits of meshes and the frustum test of figures read it. The helpers then append
 * to the shared list: meshes, figures and tubes go inside groups that carry world bounds for
 * culling, while skinned bodies also add their joint matrices and refer to them by index. Whatever
 * lacks a mesh or a usable material is left out, and the rest of the frame goes on.
 */
#include "platform/render/render_system.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/render/camera.h"
#include "platform/render/character_look.h"
#include "platform/render/material.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_window.h"
#include "platform/render/renderer.h"

namespace sky {

namespace {

// Scale applies first, then rotation, then the move, so a scaled object turns and stands without
// shear or a shifted position.
glm::mat4 model_matrix(const Transform& t) {
  glm::mat4 m = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::scale(m, t.lossy_scale());
}

/// A component registers from OnEnable to OnDisable; an object destroyed this
/// frame is still registered until the frame ends, but no longer drawn.
bool drawn(const Component& c) { return !c.game_object().is_destroy_pending(); }

}  // namespace

RenderSystem::RenderSystem(World& world) : world_(world) {}
// Defined here because the header only forward-declares MeshCache, and destroying own_meshes_
// needs the full type.
RenderSystem::~RenderSystem() = default;

// Both pointers are borrowed: this class frees neither, so they must outlive their use here or be
// replaced by null.
void RenderSystem::attach(Renderer* renderer, RenderWindow* window) {
  renderer_ = renderer;
  window_ = window;
  // A window's frames are drawn and swapped one after another, nobody waiting for each.
  if (renderer_) renderer_->set_frames_overlap(window_ != nullptr);
}

// The renderer's cache wins while one is attached; otherwise a cache of its own is made on first
// use and kept.
MeshCache& RenderSystem::meshes() {
  if (renderer_) return renderer_->meshes();
  if (!own_meshes_) own_meshes_ = std::make_unique<MeshCache>(world_.content_dir() / "meshes");
  return *own_meshes_;
}

const DrawList& RenderSystem::collect(int width, int height) {
  list_.clear();
  // The main camera, or a look at the origin from behind and above when a scene has none.
  if (const Camera* camera = Camera::main(world_)) list_.view = camera->view();
  // May be null: the renderer then clears to the view's background colour.
  list_.sky = world_.system<MaterialLibrary>().find(world_.render_settings().skybox);
  // Built by the same view_matrices() the renderer culls with, so a figure skipped here is one
  // whose group it would cull too.
  const Frustum view(view_matrices(list_.view, width, height).view_projection);
  collect_lights();
  collect_meshes();
  collect_figures(view);
  collect_lines();
  particles_.fill(list_.particles);
  return list_;
}

void RenderSystem::collect_lights() {
  for (const Light* l : lights_) {
    if (!drawn(*l)) continue;
    LightDraw d;
    // Every type other than Directional is drawn as a point light.
    d.kind = l->type == LightType::Directional ? LightKind::Directional : LightKind::Point;
    d.color = Vec3(l->color);
    d.intensity = l->intensity;
    d.range = l->range;
    if (d.kind == LightKind::Directional) d.direction = l->transform().forward();
    else d.position = l->transform().position();
    list_.lights.push_back(d);
  }
}

void RenderSystem::collect_meshes() {
  auto& materials = world_.system<MaterialLibrary>();
  MeshCache& cache = meshes();
  for (MeshRenderer* r : renderers_) {
    // An empty material list must stop here: the index below takes size() - 1, which would wrap
    // around.
    if (r->materials.empty() || !drawn(*r)) continue;
    // Zero switches a limit off. With drawFrom 50 and drawDistance 200, a mesh shows from 50 to
    // 200 inclusive and not at 49 or 201.
    if (r->drawDistance > 0 || r->drawFrom > 0) {
      const float d = glm::distance(r->transform().position(), list_.view.eye);
      if ((r->drawDistance > 0 && d > r->drawDistance) || d < r->drawFrom) continue;
    }
    auto mesh = cache.get(r->mesh.name);
    if (!mesh) continue;
    const glm::mat4 model = model_matrix(r->transform());
    Vec3 centre, extent;
    world_bounds(*mesh, model, centre, extent);
    // The group notes how many meshes the list holds now, and end_group() counts those added
    // since, so nothing foreign may be pushed in between.
    list_.begin_group(centre, extent);
    for (size_t s = 0; s < mesh->submeshes.size(); ++s) {
      // Sub-meshes beyond the last material reuse it: two materials on four sub-meshes give 0, 1,
      // 1, 1.
      const Material* m = materials.find(r->materials[std::min(s, r->materials.size() - 1)]);
      if (!m || m->shader == MaterialShader::Sky) continue;
      list_.meshes.push_back({mesh.get(), static_cast<int>(s), m, model, r->castShadows});
    }
    list_.end_group();
  }
}

void RenderSystem::collect_figures(const Frustum& view) {
  // Figures: posed from their animators, each part a built-in shape. Posing is the dear
  // part, so a figure outside the view is only counted (an empty group), not posed.
  auto& materials = world_.system<MaterialLibrary>();
  MeshCache& cache = meshes();
  // The order is the meaning of FigurePart's shape index: 0 cube, 1 capsule, 2 sphere.
  const MeshData* shapes[3] = {cache.get("cube").get(), cache.get("capsule").get(), cache.get("sphere").get()};
  for (CharacterLook* look : looks_) {
    if (!drawn(*look)) continue;
    const Vec3 at = look->transform().position();
    // The box is a cube with some room around the figure for its pose. A height of 1.8 at scale 1
    // puts the centre 0.9 up with a half size of 1.08, covering -0.18 to 1.98.
    const float reach = std::max(look->height, 0.1f) * look->transform().lossy_scale().y;
    const Vec3 centre = at + Vec3(0, reach * 0.5f, 0), extent(reach * 0.6f);
    list_.begin_group(centre, extent);
    if (view.sees(centre, extent)) {
      const Pose pose = look->current_pose();
      // A false return has added nothing to the list, so the jointed parts below can fill the same
      // group.
      if (add_body(*look, pose, materials, cache)) {
        list_.end_group();
        continue;
      }
      for (const FigurePart& part : look->parts(pose)) {
        const Material* m = materials.find(part.material);
        if (!m || m->shader == MaterialShader::Sky) continue;
        list_.meshes.push_back({shapes[part.shape], 0, m, part.model, true});
      }
    }
    list_.end_group();
  }
}

// All checks come before the first append, which is what lets the caller fall back cleanly. An
// unset suit takes the torso's material.
bool RenderSystem::add_body(const CharacterLook& look, const Pose& pose, MaterialLibrary& materials, MeshCache& cache) {
  if (!look.body.is_set()) return false;
  auto body = cache.get(look.body.name);
  const Material* suit = materials.find(look.suit.is_set() ? look.suit : look.torso);
  if (!body || !body->skin || !suit || suit->shader == MaterialShader::Sky) return false;
  // All bodies share one joint array, so each records where its own run starts: after a first body
  // of 24 matrices, the next starts at 24.
  const auto first = static_cast<int>(list_.joints.size());
  look.skin_matrices(pose, *body->skin, skin_scratch_);
  list_.joints.insert(list_.joints.end(), skin_scratch_.begin(), skin_scratch_.end());
  // The body's bounds at rest go where the character stands, for the shadow's culling.
  const glm::mat4 at = model_matrix(look.transform());
  // Every sub-mesh wears the suit and reads the same run of joints.
  for (size_t s = 0; s < body->submeshes.size(); ++s)
    list_.meshes.push_back({body.get(), static_cast<int>(s), suit, at, true, first, static_cast<int>(skin_scratch_.size())});
  return true;
}

void RenderSystem::collect_lines() {
  auto& materials = world_.system<MaterialLibrary>();
  for (const LineRenderer* line : lines_) {
    if (line->positions.size() < 2 || !drawn(*line)) continue;
    const Material* m = materials.find(line->material);
    if (!m) continue;
    if (line->tube) {
      collect_tube(*line, *m);
    } else {
      // A plain line joins no group, so the renderer draws it without a frustum test.
      list_.add_line(line->positions, line->width, m->color * line->color);
    }
  }
}

// One cylinder per segment (the cylinder mesh is 2 m tall and 1 m across,
// along its y axis), the whole line one group on screen.
void RenderSystem::collect_tube(const LineRenderer& line, const Material& material) {
  auto cylinder = meshes().get("cylinder");
  if (!cylinder || material.shader == MaterialShader::Sky) return;
  Vec3 lo = line.positions.front(), hi = lo;
  for (const Vec3& p : line.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // The width is the tube's diameter, so padding by all of it leaves room on every side whichever
  // way a segment runs.
  const Vec3 pad(line.width);
  list_.begin_group((lo + hi) * 0.5f, (hi - lo) * 0.5f + pad);
  for (size_t i = 0; i + 1 < line.positions.size(); ++i) {
    const Vec3 a = line.positions[i], b = line.positions[i + 1];
    const float length = glm::distance(a, b);
    // Repeated points would make the division below blow up, and glm::rotation needs unit vectors.
    if (length < 1e-5f) continue;
    const Quat along = glm::rotation(Vec3(0, 1, 0), (b - a) / length);
    glm::mat4 model = glm::translate(glm::mat4(1), (a + b) * 0.5f) * glm::mat4_cast(along);
    // Half the length, as the mesh is 2 m tall: a 3 m segment 0.1 wide scales by (0.1, 1.5, 0.1).
    model = glm::scale(model, Vec3(line.width, length * 0.5f, line.width));
    list_.meshes.push_back({cylinder.get(), 0, &material, model, false});
  }
  list_.end_group();
}

void RenderSystem::draw(int width, int height) {
  if (!renderer_) return;
  renderer_->render(collect(width, height), width, height);
}

// Needs both renderer and window; with a renderer alone, draw() still works when called directly.
void RenderSystem::render() {
  if (!renderer_ || !window_) return;
  draw(window_->width(), window_->height());
  window_->swap();
}

}  // namespace sky
