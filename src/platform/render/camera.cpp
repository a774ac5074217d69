/*
 * Captures what a camera sees as a plain RenderView, picks the world's main camera and ties lights
 * to the render system. Lights add themselves when enabled and leave when disabled, whereas the
 * main camera is searched for on each call. Type registration for rendering also starts here and
 * goes on to materials, mesh renderers and character looks.
 */
#include "platform/render/camera.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/character_look.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"

namespace sky {

RenderView Camera::view() const {
  const Transform& t = transform();
  RenderView v;
  v.eye = t.position();
  v.forward = t.forward();
  v.up = t.up();
  v.field_of_view = fieldOfView;
  v.near_clip = nearClipPlane;
  v.far_clip = farClipPlane;
  v.background = backgroundColor;
  return v;
}

// The comparison is strict, so among equal depths the camera met first stays: depths 0, 2 and 2
// give the second one. Disabled cameras are passed over, and null means no candidate was found.
Camera* Camera::main(const World& world) {
  // Asked every physics step and by every spawned health bar: no list is built.
  Camera* best = nullptr;
  world.each_object_with_tag("MainCamera", [&](GameObject& g) {
    for (const auto& component : g.components())
      if (auto* c = dynamic_cast<Camera*>(component.get()); c && c->enabled() && (!best || c->depth > best->depth))
        best = c;
  });
  return best;
}

void Light::OnEnable() { RenderSystem::of(world()).add(*this); }

// The lookup may find no render system, and then there is nothing to leave.
void Light::OnDisable() {
  if (auto* s = world().find_system<RenderSystem>()) s->remove(*this);
}

void register_render_types() {
  // The guard lets several callers ask for these types without registering them twice.
  register_once([] {
    register_component<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView, "vertical, degrees")
        .field("nearClipPlane", &Camera::nearClipPlane, "metres: nothing nearer is drawn")
        .field("farClipPlane", &Camera::farClipPlane, "metres: nothing farther is drawn")
        .field("depth", &Camera::depth, "among several main cameras the highest wins")
        .field("backgroundColor", &Camera::backgroundColor, "the clear colour where no sky is drawn (RGBA, 0..1)");
    register_enum<LightType>({{"Directional", LightType::Directional}, {"Point", LightType::Point}});
    register_component<Light>("Light")
        .field("lightType", &Light::type, "Directional (the sun, with the shadow map) or Point (a lamp)")  // "type" names the component in scene files
        .field("color", &Light::color, "RGB, 0..1")
        .field("intensity", &Light::intensity, "brightness factor of the colour")
        .field("range", &Light::range, "Point lights: metres at which the light has faded out");
    register_material_types();
    register_mesh_renderer_types();
    register_character_look_types();
  });
}

}  // namespace sky
