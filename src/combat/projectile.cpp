#include "combat/projectile.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/render/render_system.h"

namespace sky {

void Projectile::Start() {
  // Every copy ends: a lifetime of 0 or less, or not a number, ends it at the next frame.
  world().destroy(game_object(), lifetime > 0 ? lifetime : 0);
}

void Projectile::Update() {
  const Vec3 from = transform().position();
  transform().set_position(from + transform().transform_direction(Vec3{0, 0, 1}) * (speed * time().delta_time()));
  // A short glowing trail where the ball has just been (look only).
  ParticleBurst trail;
  trail.origin = from;
  trail.count = 2;
  trail.spread = 1;
  trail.speed = 0.4f;
  trail.speed_jitter = 0.2f;
  trail.life = 0.28f;
  trail.gravity = 0;
  trail.drag = 4;
  trail.size_start = 0.32f;
  trail.size_end = 0.04f;
  trail.color_start = {0.6f, 0.95f, 1, 0.8f};
  trail.color_end = {0.15f, 0.45f, 1, 0};
  RenderSystem::of(world()).particles().emit(trail);
}

void Projectile::OnTriggerEnter(Collider& other) {
  if (hitLayers.contains(other.game_object().layer())) world().destroy(game_object());
}

void register_projectile() {
  register_component<Projectile>("Projectile")
      .field("speed", &Projectile::speed, "metres per game second along its forward axis")
      .field("lifetime", &Projectile::lifetime, "game seconds until it ends on its own")
      .field("hitLayers", &Projectile::hitLayers, "what ends it on contact (its trigger's enter notice)");
}

}  // namespace sky
