/*
 * Keeps two kinds of drawable component listed in their world's RenderSystem: they add themselves
 * on enabling and remove themselves on disabling. The slot and point setters touch only the
 * component's own vectors, growing or bounds-checking them. The registration function exposes the
 * public fields by name, each with a help text.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/engine/reflection.h"
#include "platform/render/render_system.h"

namespace sky {

void MeshRenderer::OnEnable() { RenderSystem::of(world()).add(*this); }

// The lookup here may give null, unlike the one in OnEnable; a world without a render system then
// has nothing to remove from.
void MeshRenderer::OnDisable() {
  if (auto* s = world().find_system<RenderSystem>()) s->remove(*this);
}

void LineRenderer::OnEnable() { RenderSystem::of(world()).add(*this); }

void LineRenderer::OnDisable() {
  if (auto* s = world().find_system<RenderSystem>()) s->remove(*this);
}

void MeshRenderer::set_material(int slot, const MaterialRef& material) {
  if (slot < 0) return;
  // Growing fills the gap with the new material too: with one entry, setting slot 3 makes four,
  // and slots 1 to 3 all hold it.
  if (static_cast<size_t>(slot) >= materials.size()) materials.resize(static_cast<size_t>(slot) + 1, material);
  materials[static_cast<size_t>(slot)] = material;
}

// Shrinking drops the tail for good: going from 5 points to 2 and back gives three points at the
// origin.
void LineRenderer::set_positionCount(int count) { positions.resize(count < 0 ? 0 : static_cast<size_t>(count), Vec3(0)); }

void LineRenderer::SetPosition(int index, const Vec3& position) {
  if (index < 0 || index >= positionCount()) return;
  positions[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vec3(0);
  return positions[static_cast<size_t>(index)];
}

void register_mesh_renderer_types() {
  register_component<MeshRenderer>("MeshRenderer")
      .field("mesh", &MeshRenderer::mesh, "the shape drawn (\"mesh:cube\", ..., or \"mesh:<file>.gltf\")")
      .field("materials", &MeshRenderer::materials, "one material per sub-mesh (\"material:...\")")
      .field("castShadows", &MeshRenderer::castShadows, "casts a shadow in the sun's shadow map")
      .field("drawDistance", &MeshRenderer::drawDistance, "metres from the camera past which it is not drawn; 0: any distance")
      .field("drawFrom", &MeshRenderer::drawFrom, "metres from the camera under which it is not drawn (a far model's start)");
  // positionCount has no storage of its own: writing it resizes `positions`.
  register_component<LineRenderer>("LineRenderer")
      .field("positions", &LineRenderer::positions, "world space")
      .property("positionCount", &LineRenderer::positionCount, &LineRenderer::set_positionCount, "how many of the positions are drawn")
      .field("width", &LineRenderer::width, "metres")
      .field("material", &LineRenderer::material, "the material drawn (\"material:...\")")
      .field("color", &LineRenderer::color, "multiplies the material's colour (flat lines)")
      .field("tube", &LineRenderer::tube, "Drawn as a lit round tube `width` across (a rope, a web) instead of a flat camera-facing band; the material's own colour and shading then");
}

}  // namespace sky
